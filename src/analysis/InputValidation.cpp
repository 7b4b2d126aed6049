#include "analysis/InputValidation.h"

#include "common/Formatting.h"
#include "model/ParameterTable.h"

#include <QStringList>

bool KeylockAllows(QChar c, QChar decimalSep, QChar thousandSep)
{
    if (c == QChar(8) || c == QLatin1Char('-'))
        return true;
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return true;
    return c == decimalSep || c == thousandSep;
}

QString KeylockFilter(const QString& text, QChar decimalSep, QChar thousandSep)
{
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text)
        if (c != QChar(8) && KeylockAllows(c, decimalSep, thousandSep))
            kept += c;
    return kept;
}

FieldCorrection CheckRange(const QString& text, const ParameterDefinition& slot)
{
    FieldCorrection result;
    if (text.isEmpty()) {
        result.text = text;
        return result;
    }
    const int decimals = DecimalsForStep(slot.RangeStep);
    const float v = ReadNumber(text);
    if (v > slot.Max) {
        result.beep = true;
        result.text = FormatNumber(decimals, slot.Max);
    } else if (v >= slot.Min) {
        result.text = FormatNumber(decimals, v);
    } else {
        result.beep = true;
        result.text = FormatNumber(decimals, slot.Min);
    }
    return result;
}

FieldCorrection A110Exit(const QString& text, const ParameterDefinition& slot)
{
    FieldCorrection result;
    result.modified = true;
    const int decimals = DecimalsForStep(slot.RangeStep);
    const float v = float(ReadPlainNumber(text));
    if (v > slot.Max) {
        result.beep = true;
        result.text = FixedPoint(decimals, slot.Max);
    } else if (v >= slot.Min) {
        result.text = FixedPoint(decimals, v);
    } else {
        result.beep = true;
        result.text = FixedPoint(decimals, slot.Min);
    }
    return result;
}

LeaveCheck LeaveCheckFor(const QString& fieldName)
{
    static const QStringList a110Fields{QStringLiteral("A115"), QStringLiteral("A116"),
                                        QStringLiteral("A117"), QStringLiteral("A118"),
                                        QStringLiteral("A119")};
    return a110Fields.contains(fieldName) ? LeaveCheck::A110Exit : LeaveCheck::CheckRange;
}

FieldCorrection LeaveField(const QString& fieldName, const QString& text, const ParameterDefinition& slot)
{
    return LeaveCheckFor(fieldName) == LeaveCheck::A110Exit ? A110Exit(text, slot) : CheckRange(text, slot);
}
