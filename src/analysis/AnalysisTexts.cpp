/*
 * Provides the map-backed texts of the analysis form, the fixed lists of result-label and
 * customer-field names, and the filling of the entry fields from the parameter table. Each name
 * list is built on the first call and then returned by reference.
 */
#include "analysis/AnalysisTexts.h"

#include "common/Formatting.h"
#include "common/GlobalState.h"
#include "model/ParameterTable.h"

#include <QStringList>

AnalysisTexts::~AnalysisTexts() = default;

AnalysisTextMap::AnalysisTextMap()
{
    for (const QString& name : ResultLabelNames())
        m_texts.insert(name, QStringLiteral("sec."));
}

const QStringList& ResultLabelNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (int i = 1; i <= 9; ++i)
            list << QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0'));
        for (int i = 1; i <= 11; ++i)
            list << QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'));
        for (int i = 1; i <= 4; ++i)
            list << QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0'));
        for (int i = 1; i <= 5; ++i)
            list << QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0'));
        return list;
    }();
    return names;
}

const QStringList& CustomerFieldNames()
{
    static const QStringList names = {
        QStringLiteral("PREPFOR"),     QStringLiteral("Titlefor"), QStringLiteral("Companyfor"),
        QStringLiteral("AddressFor"),  QStringLiteral("ZipFor"),   QStringLiteral("CountryFor"),
        QStringLiteral("Telfor"),      QStringLiteral("Faxfor"),   QStringLiteral("EmailFor"),
        QStringLiteral("PROJECTNAME"),
    };
    return names;
}

void ShowParameterValues(AnalysisTexts& texts, const ParameterList& table)
{
    for (int i = 1; i <= globalState().ParameterCount; ++i) {
        const ParameterDefinition& d = table[i];
        // Only parameters coded A1 with numbers 1 to 20 have an entry field; every other entry of
        // the table is skipped.
        if (d.CodeLetter != 'A' || d.CodeDigit != '1' || d.CodeNumber < 1 || d.CodeNumber > 20)
            continue;
        // Number 5 gives A105, written with the decimals that its range step implies.
        const QString field = QStringLiteral("A1%1").arg(d.CodeNumber, 2, 10, QLatin1Char('0'));
        texts.setText(field, FormatNumber(DecimalsForStep(d.RangeStep), d.Value));
    }
}
