#include "model/ParameterTable.h"

#include "common/DesktopServices.h"
#include "common/GlobalState.h"

#include <cstdlib>

QString ParameterDefinition::code() const
{
    return QString(QLatin1Char(CodeLetter)) + QLatin1Char(CodeDigit) + QLatin1Char('-') +
           QStringLiteral("%1").arg(CodeNumber, 2, 10, QLatin1Char('0'));
}

ParameterTable& parameterTable()
{
    static ParameterTable table;
    return table;
}

namespace {
[[noreturn]] void definitionFault(const QString& text)
{
    services().message(MessageKind::Error, text, MessageButton::Ok);
    services().terminate(1);
    std::abort(); // not reached: terminate() does not return
}
} // namespace

void DefineParameter(std::uint16_t listNo, char codeLetter, char codeDigit, std::uint16_t codeNumber,
                     const QString& name, const QString& unit, float defaultValue, float min, float max,
                     float rangeStep, std::uint8_t editType)
{
    GlobalState& g = globalState();
    ++g.ParameterCount;
    const QString number = QString::number(listNo).left(3);
    if (g.ParameterCount > ParameterList::Capacity)
        definitionFault(QStringLiteral("Maximum number of parameters exceeded !"));
    if (min >= max)
        definitionFault(QStringLiteral("PARAMETER LIST ERROR MIN>=MAX LIST NO. :") + number);
    if (rangeStep == 0)
        definitionFault(QStringLiteral("RANGE STEP LIST ERROR LIST NO. :") + number);
    if (rangeStep < 1)
        definitionFault(QStringLiteral("RANGE STEP LIST ERROR LIST < 1 NO. :") + number);
    if (defaultValue < min || defaultValue > max)
        definitionFault(QStringLiteral("DEFAULT VALUE VF not in Range LIST NO :") + number);
    if (editType != 0 && editType != 1)
        definitionFault(QStringLiteral("EDIT TYPE is not 0/1 LIST NO :") + number);
    // A slot outside the table is a fault of the definitions as well.
    if (listNo < 1 || listNo > ParameterList::Capacity)
        definitionFault(QStringLiteral("Maximum number of parameters exceeded !"));

    ParameterDefinition d;
    d.ListNo = listNo;
    d.CodeLetter = codeLetter;
    d.CodeDigit = codeDigit;
    d.CodeNumber = codeNumber;
    d.Name = name.left(38);
    d.Unit = unit.left(10);
    d.Value = defaultValue;
    d.Min = min;
    d.Max = max;
    d.RangeStep = rangeStep;
    d.EditType = editType;
    d.Defined = true;
    ParameterTable& table = parameterTable();
    table.Current[listNo] = d;
    table.Defaults[listNo] = d;
}

void BuildParameterTable()
{
    struct Row
    {
        float value, min, max, step;
    };
    // Default, Min, Max, RangeStep of A1-01 .. A1-20.
    static const Row rows[20] = {
        {11, 1, 24, 1},         // A1-01 hours per day of operation
        {260, 1, 365, 1},       // A1-02 days per year of operation
        {350, 1, 9999, 1},      // A1-03 average cars per day
        {0.08f, 0, 10, 100},    // A1-04 cost per kWh
        {120, 0.2f, 5000, 10},  // A1-05 total motor power
        {95, 50, 100, 10},      // A1-06 motor efficiency
        {97, 50, 100, 10},      // A1-07 drive efficiency (hidden)
        {0, 0, 100, 10},        // A1-08 rebate
        {4000, 0, 1000000, 1},  // A1-09 equipment cost of the Kestrova system
        {4, 1, 24, 1},          // A1-10 peak demand hours per day
        {60, 0, 1000, 1},       // A1-11 average cars per peak demand hour
        {30, 0, 1000, 1},       // A1-12 job spacing
        {20, 0, 1000, 1},       // A1-13 programmed look back distance
        {120, 0, 1000, 1},      // A1-14 chain speed
        {70, 0, 100, 1},        // A1-15 reduced speed runtime handicap
        {13, 0, 100, 1},        // A1-16 (hidden)
        {11, 0, 100, 1},        // A1-17 (hidden)
        {6, 0, 100, 1},         // A1-18 (hidden)
        {0, 0, 100, 1},         // A1-19 (hidden)
        {10000, 0, 1000000, 1}, // A1-20 other dryer equipment
    };
    for (std::uint16_t i = 1; i <= 20; ++i) {
        const Row& r = rows[i - 1];
        DefineParameter(i, 'A', '1', i, QString(), QString(), r.value, r.min, r.max, r.step, 0);
    }
}

int DecimalsForStep(float rangeStep)
{
    if (rangeStep <= 1)
        return 0;
    if (rangeStep <= 10)
        return 1;
    if (rangeStep <= 100)
        return 2;
    if (rangeStep <= 1000)
        return 3;
    return 4;
}
