#pragma once

#include "app/Shell.h"

#include <QStringList>

// The program as the window tests drive it: one Shell at a time, started the
// way the program starts it, so that a test sees the same forms, the same
// connections and the same start-up steps as a user.

// Ends the running program, if any, and starts a new one with `arguments` on
// its command line. The main window is not shown yet, so that a test can
// arrange what happens in the modal windows of the start first.
Shell& StartProgram(const QStringList& arguments = {});

// The running program; a test without one ends the test program.
Shell& program();

// Shows the main window (its show handler runs) and waits until it is on
// screen. False when it did not get there.
bool ShowMainWindow();

// Destroys the running program's forms, last created first. Nothing happens
// when none is running.
void EndProgram();
