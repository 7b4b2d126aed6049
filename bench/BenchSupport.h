#pragma once

#include "analysis/AnalysisTexts.h"

// Sets the process-wide state up as after start-up, once: "." and "," as
// separators and the parameter table built with its default values.
void PrepareProgramState();

// The analysis texts as the analysis form shows them for the current
// parameter values: every entry field A101..A120 formatted with the decimals
// of its parameter, every result label still "sec.".
AnalysisTextMap CurrentAnalysisTexts();
