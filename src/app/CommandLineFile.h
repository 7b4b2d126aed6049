#pragma once

#include <QStringList>

// The project file named on the program's command line, collected while the
// splash is up: CommandLineFile := the arguments joined with single blanks
// (a path with a blank that arrives split in two is put back together), and
// CommandLineFileExists := it names an existing file. Without arguments the
// file name is left as it is.
void CollectCommandLine(const QStringList& arguments);
