#pragma once

#include <QStringList>

// Starts the GUI: splash, forms, main window and the message loop. Returns
// the exit status. `arguments` exclude the program name.
int RunGui(int& argc, char** argv, const QStringList& arguments);

class QtDesktopServices;

// Shows the help topics that GetHelp asks for in the program's help window,
// a window of the main window: topic T is the page KSVSAVE_32/T.htm in the
// program's folder.
void InstallHelpViewer(QtDesktopServices& desktop);

// Whether a display can be reached before the GUI starts. The platform Qt
// will use is `platform` when given (the "-platform" option), otherwise
// QT_QPA_PLATFORM; for X11 and Wayland the usual variables (and, for a local
// X display, its socket) are checked. When there is none, `reason` tells why.
bool DisplayAvailable(QString* reason = nullptr, const QString& platform = QString());
