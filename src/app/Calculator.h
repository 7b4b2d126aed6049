#pragma once

#include <QString>
#include <QStringList>

// The desktop's calculator: the calculator programs looked for on PATH, in
// the order they are tried.
const QStringList& CalculatorPrograms();

// The full path of the first calculator program found on PATH, or an empty
// text when none is installed.
QString FindCalculator();

// Starts the calculator through the desktop services, or says in a message
// box that none is installed or that it could not be started.
void StartCalculator();
