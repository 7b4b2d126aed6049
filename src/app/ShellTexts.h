#pragma once

#include "common/ProgramTitle.h"

#include <QString>

// Texts of the application shell that several forms share.

// The maker's home page: the target of the main window's link, the Help
// menu's "Visit us on the web" and the about box's link.
inline const QString HomePage = QStringLiteral("https://www.kestrova.com");

// The program's title in the task bar and on its message boxes.
inline const QString ApplicationTitle = QStringLiteral("Kestrova Energy Savings Estimator");

// The folder of help pages beside the executable; topic T is the page T.htm.
inline const QString HelpFileName = QStringLiteral("KSVSAVE_32");
