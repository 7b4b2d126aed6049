/*
 * Tests the rules applied to the analysis entry fields: which keys each separator pair lets
 * through, how pasted text is filtered, which fields are checked by A110Exit when left, and what
 * CheckRange and LeaveField return. initTestCase sets up the global state and the parameter table
 * once, and the table's Current entries give each field its limits. A test picks the entry by the
 * number after "A1". The rules hand back a FieldCorrection with the text, a beep flag, a modified
 * flag and a note.
 */
#include "ValidationCases.h"
#include "analysis/InputValidation.h"
#include "common/Formatting.h"
#include "common/GlobalState.h"
#include "model/ParameterTable.h"
#include "support/ScriptedDesktopServices.h"

#include <QTest>

class TestInputValidation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once before every test in this class, so all tests share one parameter table.
        InitGlobalState();
        BuildParameterTable();
    }

    void keylockCharacters_data()
    {
        // The first character is the decimal separator and the second the thousands separator.
        QTest::addColumn<QString>("separators");
        QTest::addColumn<QString>("allowed");
        QTest::addColumn<QString>("swallowed");
        // Accepted are the digits, minus, both separators and backspace; letters, blanks, plus and
        // control characters other than backspace are swallowed.
        QTest::newRow("point and comma") << ".," << QStringLiteral("0123456789-.,\b")
                                         << QStringLiteral("aZ+ e;\x03\x16\x18\r\t\x7f\u00E9");
        QTest::newRow("comma and point")
            << ",." << QStringLiteral("0123456789-.,\b") << QStringLiteral("'x ");
        // With a non-breaking space for thousands, the point and the ordinary blank are swallowed.
        QTest::newRow("blank as thousands")
            << ",\u00A0" << QStringLiteral("9,\u00A0") << QStringLiteral(". ");
    }
    void keylockCharacters()
    {
        QFETCH(QString, separators);
        QFETCH(QString, allowed);
        QFETCH(QString, swallowed);
        for (QChar c : allowed)
            QVERIFY2(KeylockAllows(c, separators[0], separators[1]),
                     qPrintable(QString::number(c.unicode())));
        for (QChar c : swallowed)
            QVERIFY2(!KeylockAllows(c, separators[0], separators[1]),
                     qPrintable(QString::number(c.unicode())));
    }

    void pastedTextKeepsNumberCharacters()
    {
        // Backspace and letters are dropped, while digits, both separators and minus are kept in
        // their order.
        QCOMPARE(KeylockFilter(QStringLiteral("1a2,5\b.x-"), QLatin1Char('.'), QLatin1Char(',')),
                 QStringLiteral("12,5.-"));
        QCOMPARE(KeylockFilter(QStringLiteral("abc"), QLatin1Char('.'), QLatin1Char(',')), QString());
    }

    void leaveCheckOfEachField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("a110Exit");
        QTest::newRow("A101") << "A101" << false;
        QTest::newRow("A110, despite the handler's name") << "A110" << false;
        QTest::newRow("A114") << "A114" << false;
        QTest::newRow("handicap A115") << "A115" << true;
        QTest::newRow("hidden A116") << "A116" << true;
        QTest::newRow("hidden A119") << "A119" << true;
        QTest::newRow("A120") << "A120" << false;
    }
    void leaveCheckOfEachField()
    {
        QFETCH(QString, field);
        QFETCH(bool, a110Exit);
        // Any field that does not use A110Exit is expected to use a different leave check.
        QCOMPARE(LeaveCheckFor(field) == LeaveCheck::A110Exit, a110Exit);
    }

    // The rows come from addValidationCases in ValidationCases.h.
    void leaveField_data() { addValidationCases(); }
    void leaveField()
    {
        QFETCH(QString, field);
        QFETCH(QString, separators);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, beep);
        QFETCH(bool, modified);
        QFETCH(double, value);

        SetSeparators(separators[0], separators[1]);
        // mid(2) turns "A101" into "01", which toInt reads as 1, the index into Current.
        const ParameterDefinition& slot = parameterTable().Current[field.mid(2).toInt()];
        // The typed text goes through KeylockFilter first, as keystrokes in the field would.
        const QString text = KeylockFilter(typed, separators[0], separators[1]);
        const FieldCorrection c = LeaveField(field, text, slot);
        QCOMPARE(c.text, shown);
        QCOMPARE(c.beep, beep);
        QCOMPARE(c.modified, modified);
        // The shown text must read back as the expected value.
        QCOMPARE(ReadNumber(c.text), float(value));
        QVERIFY(!globalState().ProjectModified); // the rules only report; the form marks the project
    }

    // Every correction beyond the standard writing of the number says what
    // happened, to be shown under the field after its caption.
    void correctionNotes_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("separators");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("note");
        QTest::newRow("above max") << "A101"
                                   << ".,"
                                   << "30"
                                   << "24 is the most (1 to 24).";
        QTest::newRow("below min") << "A101"
                                   << ".,"
                                   << "0"
                                   << "1 is the least (1 to 24).";
        // Under a decimal point the comma separates thousands, so "0,14" is read as 14 and clamped
        // to 10.00.
        QTest::newRow("decimal comma read as thousands")
            << "A104"
            << ".,"
            << "0,14"
            << "10.00 is the most (0.00 to 10.00). \",\" separates thousands; the decimal separator is "
               "\".\".";
        // Under a decimal comma the point separates thousands, so "1.5" becomes 15.
        QTest::newRow("decimal point under German separators")
            << "A103"
            << ",."
            << "1.5"
            << "1.5 was read as 15. \".\" separates thousands; the decimal separator is \",\".";
        QTest::newRow("thousands in place") << "A109"
                                            << ".,"
                                            << "4,000"
                                            << "";
        QTest::newRow("rounded only") << "A104"
                                      << ".,"
                                      << "0.123"
                                      << "";
        QTest::newRow("empty stays empty") << "A101"
                                           << ".,"
                                           << ""
                                           << "";
        QTest::newRow("empty handicap becomes 0") << "A115"
                                                  << ".,"
                                                  << ""
                                                  << "an empty entry counts as 0.";
        QTest::newRow("handicap above max") << "A115"
                                            << ".,"
                                            << "150"
                                            << "100 is the most (0 to 100).";
    }
    void correctionNotes()
    {
        QFETCH(QString, field);
        QFETCH(QString, separators);
        QFETCH(QString, typed);
        QFETCH(QString, note);
        SetSeparators(separators[0], separators[1]);
        const ParameterDefinition& slot = parameterTable().Current[field.mid(2).toInt()];
        // The names all have the same length, so a string comparison picks out exactly A115 to
        // A119. These are the fields leaveCheckOfEachField expects to use A110Exit.
        const bool a110 = field >= QLatin1String("A115") && field <= QLatin1String("A119");
        const FieldCorrection c = a110 ? A110Exit(typed, slot) : CheckRange(typed, slot);
        QCOMPARE(c.note, note);
    }
};

QTEST_GUILESS_MAIN(TestInputValidation)
#include "tst_inputvalidation.moc"
