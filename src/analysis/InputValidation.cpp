/*
 * Implements the key filter and the two leave-field checks of the numeric entry fields as
 * functions of a text and a parameter slot. LeaveField picks the check through LeaveCheckFor by
 * field name. Both checks bring the read value into the slot's Min..Max range, ask for a beep and
 * a note when they clamp, and return the rewritten text. CheckRange also adds a hint, using the
 * global separators, when the thousands separator stands where no thousands group can be.
 */
#include "analysis/InputValidation.h"

#include "common/Formatting.h"
#include "common/GlobalState.h"
#include "model/ParameterTable.h"

#include <QStringList>

bool KeylockAllows(QChar c, QChar decimalSep, QChar thousandSep)
{
    // QChar(8) is Backspace; it and the minus sign pass anywhere and any number of times.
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
    // Backspace passes KeylockAllows but is not text, so it is dropped before that call. For
    // example, "1a2,5" with "." and "," keeps "12,5".
    for (QChar c : text)
        if (c != QChar(8) && KeylockAllows(c, decimalSep, thousandSep))
            kept += c;
    return kept;
}

namespace {

// The note of an entry that was set to a bound of its range.
QString BoundNote(const QString& bound, bool isMax, const QString& minText, const QString& maxText)
{
    return QStringLiteral("%1 is the %2 (%3 to %4).")
        .arg(bound, isMax ? QStringLiteral("most") : QStringLiteral("least"), minText, maxText);
}

} // namespace

QString SeparatorHint(const QString& typed, QChar decimalSep, QChar thousandSep)
{
    // A thousands separator is in place only when exactly three digits follow
    // it before the next separator or the end.
    for (qsizetype i = 0; i < typed.size(); ++i) {
        if (typed.at(i) != thousandSep)
            continue;
        qsizetype digits = 0;
        qsizetype j = i + 1;
        while (j < typed.size() && typed.at(j).isDigit()) {
            ++digits;
            ++j;
        }
        // With "," as the thousands separator, "1,234.5" passes, while "0,14" (two digits) or
        // "1,2345" (four) gives the hint; the first misplaced separator ends the scan.
        if (digits != 3 || (j < typed.size() && typed.at(j) != thousandSep && typed.at(j) != decimalSep))
            return QStringLiteral("\"%1\" separates thousands; the decimal separator is \"%2\".")
                .arg(thousandSep)
                .arg(decimalSep);
    }
    return QString();
}

FieldCorrection CheckRange(const QString& text, const ParameterDefinition& slot)
{
    FieldCorrection result;
    // An empty field stays empty, with no clamp, no beep and no hint.
    if (text.isEmpty()) {
        result.text = text;
        return result;
    }
    const int decimals = DecimalsForStep(slot.RangeStep);
    const float v = ReadNumber(text);
    const QString minText = FormatNumber(decimals, slot.Min);
    const QString maxText = FormatNumber(decimals, slot.Max);
    // Max is tested first. For example, with Min 0 and Max 100, 150 becomes "100" with the note
    // "100 is the most (0 to 100).", and −5 becomes "0".
    if (v > slot.Max) {
        result.beep = true;
        result.text = maxText;
        result.note = BoundNote(maxText, true, minText, maxText);
    } else if (v >= slot.Min) {
        result.text = FormatNumber(decimals, v);
    } else {
        result.beep = true;
        result.text = minText;
        result.note = BoundNote(minText, false, minText, maxText);
    }
    const QString hint = SeparatorHint(text, globalState().DecimalSep, globalState().ThousandSep);
    // Without a clamp note, the hint is preceded by the typed text and the text it became, so the
    // way the entry was read is shown; with a clamp note, the hint is appended to it.
    if (!hint.isEmpty())
        result.note = result.note.isEmpty()
                          ? QStringLiteral("%1 was read as %2. %3").arg(text, result.text, hint)
                          : result.note + QLatin1Char(' ') + hint;
    return result;
}

FieldCorrection A110Exit(const QString& text, const ParameterDefinition& slot)
{
    FieldCorrection result;
    // Set even when the text does not change; CheckRange never sets it.
    result.modified = true;
    const int decimals = DecimalsForStep(slot.RangeStep);
    const float v = float(ReadPlainNumber(text));
    // The bounds use FixedPoint too, so the note and the text keep "." whatever the global
    // separators are.
    const QString minText = FixedPoint(decimals, slot.Min);
    const QString maxText = FixedPoint(decimals, slot.Max);
    if (v > slot.Max) {
        result.beep = true;
        result.text = maxText;
        result.note = BoundNote(maxText, true, minText, maxText);
    } else if (v >= slot.Min) {
        result.text = FixedPoint(decimals, v);
        // An empty text reads as 0, so this note appears only when 0 lies in the range; otherwise
        // the clamp note applies.
        if (text.isEmpty())
            result.note = QStringLiteral("an empty entry counts as %1.").arg(result.text);
    } else {
        result.beep = true;
        result.text = minText;
        result.note = BoundNote(minText, false, minText, maxText);
    }
    return result;
}

LeaveCheck LeaveCheckFor(const QString& fieldName)
{
    static const QStringList a110Fields{QStringLiteral("A115"), QStringLiteral("A116"),
                                        QStringLiteral("A117"), QStringLiteral("A118"),
                                        QStringLiteral("A119")};
    // Names are compared exactly, case included; any name not listed, unknown ones too, gets
    // CheckRange.
    return a110Fields.contains(fieldName) ? LeaveCheck::A110Exit : LeaveCheck::CheckRange;
}

FieldCorrection LeaveField(const QString& fieldName, const QString& text, const ParameterDefinition& slot)
{
    return LeaveCheckFor(fieldName) == LeaveCheck::A110Exit ? A110Exit(text, slot) : CheckRange(text, slot);
}
