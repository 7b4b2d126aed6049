#include "common/Formatting.h"

#include "common/GlobalState.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// True when `value` lies exactly halfway between two numbers of `decimals`
// decimals (2.5 for 0 decimals, 0.125 for 2). Only such values, whose binary
// form ends within a few dozen decimal digits, can be exact ties.
bool IsExactTie(double value, int decimals)
{
    char digits[512];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals + 60);
    if (end.ec != std::errc{})
        return false;
    const char* last = end.ptr;
    const char* point = std::find(static_cast<const char*>(digits), last, '.');
    const char* next = point + 1 + decimals; // the first digit past the ones that are kept
    if (point == last || next >= last || *next != '5')
        return false;
    return std::all_of(next + 1, last, [](char c) { return c == '0'; });
}

} // namespace

QString FixedPoint(int decimals, double value)
{
    if (decimals < 0)
        decimals = 0;
    if (!std::isfinite(value))
        value = 0; // a number the program cannot show is shown as zero, never as "inf" or "nan"
    if (value == 0)
        value = 0.0; // no "-0"
    // A value halfway between two results is rounded away from zero (2.5
    // gives 3, 0.125 gives 0.13), as people round; to_chars alone would round
    // such ties to the even digit.
    if (IsExactTie(value, decimals))
        value = std::nextafter(value, value > 0 ? HUGE_VAL : -HUGE_VAL);
    // std::to_chars writes "." whatever locale the process runs under.
    char buffer[400];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return QString::fromLatin1(buffer, end.ec == std::errc{} ? end.ptr - buffer : 0);
}

QString FormatNumber(int decimals, double value)
{
    const GlobalState& g = globalState();
    QString sign;
    if (value < 0) {
        sign = QStringLiteral("-");
        value = -value;
    }
    QString s = FixedPoint(decimals, value);
    // Positions below count from 1 as in the description of the format:
    // inserting at position p puts the character before the p-th character.
    auto insertAt = [&s, &g](int position) {
        if (position >= 1 && position <= s.size() + 1)
            s.insert(position - 1, g.ThousandSep);
    };
    if (decimals >= 1) {
        const int L = int(s.size());
        const int point = L - decimals; // 1-based position of the point
        if (point >= 1)
            s[point - 1] = g.DecimalSep;
        if (value >= 1000)
            insertAt(int(s.size()) - 3 - decimals);
        if (value >= 1000000)
            insertAt(int(s.size()) - 7 - decimals);
        if (value >= 1000000000)
            insertAt(int(s.size()) - 11 - decimals);
    } else {
        if (value >= 1000)
            insertAt(int(s.size()) - 2);
        if (value >= 1000000)
            insertAt(int(s.size()) - 6);
        if (value >= 1000000000)
            insertAt(int(s.size()) - 10);
    }
    // A value that rounds to zero keeps no sign ("-0.00" is never shown).
    bool allZero = true;
    for (QChar c : s)
        if (c.isDigit() && c != QLatin1Char('0'))
            allZero = false;
    if (allZero)
        sign.clear();
    return sign + s;
}

QString FormatField(int decimals, int width, double value)
{
    QString s = FixedPoint(decimals, value) + QLatin1Char(';');
    while (s.size() < width)
        s += QLatin1Char(' ');
    return s;
}

double ReadPlainNumber(const QString& text)
{
    // Longest well-formed prefix: blanks, sign, digits, optional "." and digits.
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    QByteArray number;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        number += char(text[i++].unicode());
    int digits = 0;
    while (i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) {
        number += char(text[i++].unicode());
        ++digits;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        QByteArray fraction;
        qsizetype j = i + 1;
        while (j < n && text[j] >= QLatin1Char('0') && text[j] <= QLatin1Char('9'))
            fraction += char(text[j++].unicode());
        if (!fraction.isEmpty() || digits > 0) {
            number += '.';
            number += fraction;
            digits += int(fraction.size());
        }
    }
    if (digits == 0)
        return 0.0;
    // std::from_chars reads "." whatever locale the process runs under
    // (strtod would follow LC_NUMERIC). It takes no leading "+".
    const char* first = number.constData();
    if (*first == '+')
        ++first;
    double v = 0;
    const auto result = std::from_chars(first, number.constData() + number.size(), v);
    if (result.ec != std::errc{})
        return 0.0; // out of the range of a double
    return std::isfinite(v) ? v : 0.0;
}

float ReadNumber(const QString& text)
{
    const GlobalState& g = globalState();
    QString plain;
    plain.reserve(text.size());
    for (QChar c : text) {
        if (c == g.ThousandSep)
            continue;
        plain += (c == g.DecimalSep) ? QLatin1Char('.') : c;
    }
    const double v = ReadPlainNumber(plain);
    const float f = float(v);
    return std::isfinite(f) ? f : 0.0f;
}

QString PadText(const QString& text, int width)
{
    if (text.size() >= width)
        return text;
    return text + QString(width - text.size(), QLatin1Char(' '));
}
