#pragma once

#include <QString>

// Number-to-text and text-to-number helpers shared by the forms, the
// calculation and the project file. They use the separators of GlobalState.

// value with exactly `decimals` digits after DecimalSep and ThousandSep
// between groups of three digits (at most three separators are inserted).
QString FormatNumber(int decimals, double value);

// value with `decimals` digits after a "." followed by ";", padded with
// blanks on the right to `width` characters; never cut.
QString FormatField(int decimals, int width, double value);

// The number in a text typed with the program's separators. ThousandSep is
// dropped, DecimalSep is the decimal point. The longest well-formed leading
// number is read (optional blanks, sign, digits, "." and digits); the rest is
// ignored and a text without a leading number gives 0.
float ReadNumber(const QString& text);

// The longest well-formed leading decimal number of a text that uses "." as
// decimal point and no thousands separator, as a double; 0 when there is none.
double ReadPlainNumber(const QString& text);

// text padded with blanks on the right to `width`; longer texts unchanged.
QString PadText(const QString& text, int width);

// `value` in fixed-point notation with `decimals` digits after a "." and no
// thousands separator. A value exactly halfway is rounded away from zero
// (2.5 gives "3"); the point is "." whatever the process locale.
QString FixedPoint(int decimals, double value);
