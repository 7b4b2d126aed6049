#pragma once

#include <QString>

// Where the program's read-only data lives: the help folder "KSVSAVE_32" and
// the product brochures.
//
// In the build tree (and in a program folder laid out by hand) the data lies
// beside the executable. An installed program keeps its executable in
// <prefix>/bin and its data in <prefix>/share/ksvsave. ProgramDataFolder
// answers the folder beside the executable when that folder holds the help
// folder, else <executable folder>/../share/ksvsave when that folder exists,
// else the folder beside the executable again, so that a missing document is
// looked for (and reported) where the program itself lives. The answer has
// no trailing separator.
QString ProgramDataFolder(const QString& executableFolder);

// The same for the running program, whose folder is GlobalState::ProgramPath.
QString ProgramDataFolder();
