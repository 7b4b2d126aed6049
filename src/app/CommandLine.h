#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// The headless mode for scripts and batch work. It creates no window and
// needs no display.

// True when the arguments ask for the command-line mode rather than the GUI
// (an argument that starts with "--").
bool IsCommandLineMode(const QStringList& arguments);

// True when the command-line mode must paint (the report): it then runs on a
// QGuiApplication of the "offscreen" platform, which needs no display;
// otherwise a QCoreApplication is enough.
bool CommandLineNeedsGraphics(const QStringList& arguments);

// Runs the command-line mode; the arguments, as the system gave them (any
// bytes), exclude the program name. Project files are taken by these bytes;
// "-" names standard input. Every file is read once, so pipes work. Returns
// the exit status: also 1 when standard output could not take the results.
int RunCommandLine(const QList<QByteArray>& arguments);
