/*
 * Prepares the process-wide state only once, through a function-local static set by a lambda, and
 * fills the analysis texts from the current parameter values after that.
 */
#include "BenchSupport.h"

#include "common/Formatting.h"
#include "common/GlobalState.h"
#include "model/ParameterTable.h"

void PrepareProgramState()
{
    static const bool prepared = [] {
        InitGlobalState();
        SetSeparators(QLatin1Char('.'), QLatin1Char(','));
        BuildParameterTable();
        return true;
    }();
    (void)prepared;
}

AnalysisTextMap CurrentAnalysisTexts()
{
    PrepareProgramState();
    AnalysisTextMap texts;
    ShowParameterValues(texts, parameterTable().Current);
    return texts;
}
