#include "BenchSupport.h"

#include "Formatting.h"
#include "GlobalState.h"
#include "ParameterTable.h"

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
