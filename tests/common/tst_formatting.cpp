/*
 * Checks the number helpers that depend on the global decimal and thousands separators: formatting
 * with grouping and rounding, a fixed-width field, padding, reading numbers back, reporting I/O
 * errors through scripted desktop services, and the values InitGlobalState sets. SetSeparators
 * writes global state, so init restores '.' and ',' before every test function.
 */
#include "common/Formatting.h"
#include "common/GlobalState.h"
#include "support/ScriptedDesktopServices.h"

#include <QTest>

class TestFormatting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function, undoing the separators that the data-driven tests set.
    void init() { SetSeparators(QLatin1Char('.'), QLatin1Char(',')); }

    void formatNumber_data()
    {
        QTest::addColumn<QString>("dec");
        QTest::addColumn<QString>("thousand");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("millions with decimals") << "."
                                                << "," << 2 << 1234567.891 << "1,234,567.89";
        QTest::newRow("millions whole") << "."
                                        << "," << 0 << 1234567.0 << "1,234,567";
        QTest::newRow("negative") << "."
                                  << "," << 2 << -1234.5 << "-1,234.50";
        // Grouping depends on the value before rounding: 999.6 and 999.5 round to 1000 with no
        // separator, while 1000.0 gives "1,000".
        QTest::newRow("rounds up past 1000, no separator") << "."
                                                           << "," << 0 << 999.6 << "1000";
        // At most three separators are put in, so with 1234567890123 the highest group keeps the
        // four leading digits.
        QTest::newRow("at most three separators") << "."
                                                  << "," << 0 << 1234567890123.0 << "1234,567,890,123";
        QTest::newRow("billions with decimals") << "."
                                                << "," << 2 << 1234567890.5 << "1,234,567,890.50";
        QTest::newRow("small") << "."
                               << "," << 2 << 0.08 << "0.08";
        QTest::newRow("zero") << "."
                              << "," << 0 << 0.0 << "0";
        // A zero result is never printed with a minus sign, even from -0.0.
        QTest::newRow("negative zero has no sign") << "."
                                                   << "," << 2 << -0.0 << "0.00";
        QTest::newRow("exactly 1000") << "."
                                      << "," << 0 << 1000.0 << "1,000";
        QTest::newRow("german") << ","
                                << "." << 2 << 1234.5 << "1.234,50";
        QTest::newRow("one decimal") << "."
                                     << "," << 1 << 120.0 << "120.0";
        // Halves round away from zero in both directions: 2.5 gives 3 and -2.5 gives -3.
        QTest::newRow("half rounds away from zero") << "."
                                                    << "," << 0 << 2.5 << "3";
        QTest::newRow("negative half too") << "."
                                           << "," << 0 << -2.5 << "-3";
        // 0.125 is exact in binary and rounds up to 0.13, while the double nearest 1.005 lies just
        // below it and gives 1.00.
        QTest::newRow("exact half of a cent") << "."
                                              << "," << 2 << 0.125 << "0.13";
        QTest::newRow("just below a half stays below") << "."
                                                       << "," << 2 << 1.005 << "1.00";
        QTest::newRow("half to a thousand") << "."
                                            << "," << 0 << 999.5 << "1000";
    }
    void formatNumber()
    {
        QFETCH(QString, dec);
        QFETCH(QString, thousand);
        QFETCH(int, decimals);
        QFETCH(double, value);
        QFETCH(QString, expected);
        // Only the first character of each column is used as a separator.
        SetSeparators(dec.front(), thousand.front());
        QCOMPARE(FormatNumber(decimals, value), expected);
    }

    void equalSeparatorsBecomePointAndComma()
    {
        // Equal separators are not kept: the pair falls back to '.' and ','.
        SetSeparators(QLatin1Char(','), QLatin1Char(','));
        QCOMPARE(globalState().DecimalSep, QLatin1Char('.'));
        QCOMPARE(globalState().ThousandSep, QLatin1Char(','));
    }

    void formatField_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        // The value, a ';' and then spaces make up the width, with the ';' counted: "3.50;" is 5
        // characters, so 7 spaces make 12. A value longer than the width is never cut.
        QTest::newRow("padded") << 2 << 12 << 3.5 << "3.50;       ";
        QTest::newRow("never cut") << 0 << 3 << 12345.0 << "12345;";
        QTest::newRow("no thousands separator") << 0 << 15 << 10000.0 << "10000;         ";
        QTest::newRow("half rounds away from zero") << 2 << 0 << 0.125 << "0.13;";
    }
    void formatField()
    {
        QFETCH(int, decimals);
        QFETCH(int, width);
        QFETCH(double, value);
        QFETCH(QString, expected);
        // The separators are set the other way round from init to show that the field always uses
        // '.' and never groups thousands.
        SetSeparators(QLatin1Char(','), QLatin1Char('.')); // the field ignores the locale
        QCOMPARE(FormatField(decimals, width, value), expected);
    }

    void padText()
    {
        // Text is padded on the right with spaces, never cut, and an empty string becomes all
        // spaces.
        QCOMPARE(PadText(QStringLiteral("abc"), 2), QStringLiteral("abc"));
        QCOMPARE(PadText(QStringLiteral("ab"), 4), QStringLiteral("ab  "));
        QCOMPARE(PadText(QString(), 7), QStringLiteral("       "));
    }

    void readNumber_data()
    {
        QTest::addColumn<QString>("dec");
        QTest::addColumn<QString>("thousand");
        QTest::addColumn<QString>("text");
        QTest::addColumn<float>("expected");
        // Thousands separators are skipped while reading, so "1.234,5" with German separators
        // gives 1234.5.
        QTest::newRow("german thousands") << ","
                                          << "."
                                          << "1.234,5" << 1234.5f;
        QTest::newRow("german decimals") << ","
                                         << "."
                                         << "0,08" << 0.08f;
        QTest::newRow("empty") << "."
                               << ","
                               << "" << 0.0f;
        QTest::newRow("thousands") << "."
                                   << ","
                                   << "1,000,000" << 1000000.0f;
        QTest::newRow("negative") << "."
                                  << ","
                                  << "-5" << -5.0f;
        // Reading stops at the first character that cannot continue the number: a second point, a
        // minus after digits, or a minus in the middle. The number read so far is kept.
        QTest::newRow("two points: leading number") << "."
                                                    << ","
                                                    << "1.2.3" << 1.2f;
        QTest::newRow("minus after digits") << "."
                                            << ","
                                            << "5-" << 5.0f;
        // A separator or minus with no digits reads as 0, like empty text.
        QTest::newRow("lone separator") << "."
                                        << ","
                                        << "." << 0.0f;
        QTest::newRow("lone minus") << "."
                                    << ","
                                    << "-" << 0.0f;
        QTest::newRow("minus in the middle") << "."
                                             << ","
                                             << "1-2" << 1.0f;
        QTest::newRow("leading point") << "."
                                       << ","
                                       << ".5" << 0.5f;
        // Sixty nines are far beyond the largest float, and such text reads as 0 rather than
        // infinity.
        QTest::newRow("too large for a float") << "."
                                               << "," << QString(60, QLatin1Char('9')) << 0.0f;
    }
    void readNumber()
    {
        QFETCH(QString, dec);
        QFETCH(QString, thousand);
        QFETCH(QString, text);
        QFETCH(float, expected);
        SetSeparators(dec.front(), thousand.front());
        QCOMPARE(ReadNumber(text), expected);
    }

    void reportIOError()
    {
        ScriptedDesktopServices desktop;
        // Error code 0 is no error: it returns false and shows nothing.
        QVERIFY(!ReportIOError(0));
        QVERIFY(desktop.messages().isEmpty());
        // An Ok answer is scripted before the call so that the warning it shows has a reply.
        desktop.answer(MessageButton::Ok);
        // A nonzero code shows one warning with only an Ok button, whose text is the message for
        // that code, and returns true.
        QVERIFY(ReportIOError(ENOSPC));
        QCOMPARE(desktop.messages().size(), 1);
        QCOMPARE(desktop.messages().front().kind, MessageKind::Warning);
        QCOMPARE(desktop.messages().front().text, QStringLiteral("No space left on device"));
        QCOMPARE(desktop.messages().front().buttons, MessageButtons(MessageButton::Ok));
    }

    void initialState()
    {
        // Set first so the check below shows that InitGlobalState clears it.
        globalState().ProjectActive = true;
        InitGlobalState();
        const GlobalState& g = globalState();
        QCOMPARE(g.FileHeader, QStringLiteral("KESTROVA Energy Saving Estimator FILE"));
        // The length is checked on its own so that a header with extra padding or a terminator
        // would fail even if the text matched.
        QCOMPARE(g.FileHeader.size(), 37);
        QCOMPARE(g.PrintTitle, QStringLiteral("Kestrova Energy Saving Estimator"));
        QCOMPARE(g.ApplicationName, QStringLiteral("FAN"));
        QCOMPARE(g.CurrencySymbol, QStringLiteral("$"));
        QCOMPARE(g.CurrencyMode, 1);
        QVERIFY(!g.ProjectActive);
        // The temporary folder is kept without a trailing slash.
        QVERIFY(!g.TempPath.endsWith(QLatin1Char('/')));
        QVERIFY(g.DecimalSep != g.ThousandSep);
    }
};

QTEST_GUILESS_MAIN(TestFormatting)
#include "tst_formatting.moc"
