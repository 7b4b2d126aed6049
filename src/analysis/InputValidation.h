#pragma once

#include <QChar>
#include <QString>

struct FieldCorrection;
struct ParameterDefinition;

// The key filter and the leave-field corrections of the numeric entry fields
// of the analysis form, as plain text rules. The form applies them to its
// fields; nothing here touches a widget, the parameter table or the project
// state.

// The key filter (KEYLOCK): true when a typed character may reach an entry
// field. Allowed are Backspace, "-", the digits and the two separators; every
// other character, letters and control characters included, is swallowed.
bool KeylockAllows(QChar c, QChar decimalSep, QChar thousandSep);

// The text with every character removed that the key filter would swallow
// (Backspace is no text character and goes too). Used on text that reaches a
// field by other means than typing, such as pasting.
QString KeylockFilter(const QString& text, QChar decimalSep, QChar thousandSep);

// Which leave-field check an entry field has.
enum class LeaveCheck
{
    CheckRange,
    A110Exit,
};

// A110Exit for the Reduced Speed Runtime Handicap A115 and the hidden fields
// A116 to A119 after it; CheckRange for every other entry field (A101 to
// A114 and A120; A110 too, despite the handler's name).
LeaveCheck LeaveCheckFor(const QString& fieldName);

// The leave-field check of the named field, applied to its text.
FieldCorrection LeaveField(const QString& fieldName, const QString& text, const ParameterDefinition& slot);

// The outcome of a leave-field check.
struct FieldCorrection
{
    QString text;          // the field's text after the check
    bool beep = false;     // the entry was outside the range and was set to a bound
    bool modified = false; // the check marks the project as modified
    // What the check changed beyond the standard writing of the number, in
    // words to show under the field after its caption, e.g. "24 is the most
    // (1 to 24)."; empty when the entry stood as typed.
    QString note;
};

// CheckRange: an empty text stays empty. Otherwise the text is read with
// ReadNumber (the separators of GlobalState) and rewritten with FormatNumber
// and the decimals of the slot's RangeStep; a value above Max or below Min is
// replaced by that bound and asks for a beep.
FieldCorrection CheckRange(const QString& text, const ParameterDefinition& slot);

// A110Exit: the text is read as a plain number ("." as decimal point, no
// thousands separator, an empty text giving 0), brought into the slot's range
// the same way and written in fixed-point notation with the slot's decimals,
// "." and no thousands separator. It always marks the project as modified.
FieldCorrection A110Exit(const QString& text, const ParameterDefinition& slot);

// The hint added to a correction note when the entry holds the thousands
// separator where no thousands group can be (as in "0,14" typed by someone
// used to a decimal comma); empty otherwise.
QString SeparatorHint(const QString& typed, QChar decimalSep, QChar thousandSep);
