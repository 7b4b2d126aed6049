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
    const ParameterList& current = parameterTable().Current;
    for (int listNo = 1; listNo <= globalState().ParameterCount; ++listNo) {
        const ParameterDefinition& p = current[listNo];
        if (p.CodeLetter != 'A' || p.CodeDigit != '1')
            continue;
        const QString field = QStringLiteral("A1%1").arg(int(p.CodeNumber), 2, 10, QLatin1Char('0'));
        texts.setText(field, FormatNumber(DecimalsForStep(p.RangeStep), p.Value));
    }
    return texts;
}
