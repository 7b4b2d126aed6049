#pragma once

#include "analysis/AnalysisTexts.h"
#include "report/EnergyReport.h"

// The analysis texts of examples/Example.KSVProj as the analysis form shows
// them after opening it: the entry fields and customer fields from the file,
// the results calculated, and the form's unit captions (HP, dollars).
// False, with the reason, when the example cannot be read.
bool LoadExampleTexts(AnalysisTextMap& texts, QString* error);

// Report options with a dealer's texts and every block shown.
ReportOptions ExampleOptions();
