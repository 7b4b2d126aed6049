#pragma once

#include <QString>

// The program's title: the main window's title bar while no project file is
// open (followed by ": " and the file name while one is), and the program
// name the update dialog shows.
inline const QString MainTitle = QStringLiteral("Kestrova Energy Saving Estimator");
