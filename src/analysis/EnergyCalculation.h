#pragma once

#include "common/GlobalState.h"

class AnalysisTexts;

// Computes every result of the energy calculation from the inputs. False when
// a guard stopped it (no peak cars, chain speed 0, job spacing 0); the results
// computed before the guard stay in `results`. Shows no message.
bool CalculateEnergy(const CalculationInputs& inputs, CalculationResults& results);

// Reads the 14 inputs from the entry fields of `texts` into
// globalState().Inputs, runs CalculateEnergy into globalState().Results,
// writes the result labels when it succeeded, then runs ShowPayback.
void Recalculate(AnalysisTexts& texts);

// Sets the texts and colours of M004 and M005 and the caption of FLOWM from
// the current inputs and results.
void ShowPayback(AnalysisTexts& texts);
