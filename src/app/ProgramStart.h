#pragma once

#include <QStringList>

// Starts the GUI: the shell with its splash, forms and main window, then the
// message loop. Returns the exit status. `arguments` exclude the program name.
int RunGui(int& argc, char** argv, const QStringList& arguments);

class QtDesktopServices;
class QWidget;

// Shows the help topics that GetHelp asks for in the program's help window,
// a window of `mainWindow`: topic T is the page KSVSAVE_32/T.htm in the
// program's folder.
void InstallHelpViewer(QtDesktopServices& desktop, QWidget* mainWindow);

// Whether a display can be reached before the GUI starts. The platform Qt
// will use is `platform` when given (the "-platform" option), otherwise
// QT_QPA_PLATFORM; for X11 and Wayland the usual variables (and, for a local
// X display, its socket) are checked. When there is none, `reason` tells why.
bool DisplayAvailable(QString* reason = nullptr, const QString& platform = QString());
