/*
 * Checks the parameter table. BuildParameterTable fills entries 1 to 20 of Current and Defaults
 * with the same definitions, and DefineParameter checks each definition before storing it. A
 * faulty definition shows one error message and throws ProgramTerminated, which the tests catch
 * instead of letting the program end. Definitions pile up in the table and in
 * globalState().ParameterCount, so init resets both before every test.
 */
#include "common/Formatting.h"
#include "common/GlobalState.h"
#include "model/ParameterTable.h"
#include "support/ScriptedDesktopServices.h"

#include <QTest>

class TestParameterTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        InitGlobalState();
        // Replacing the table with a default-built one drops the definitions of the earlier test.
        parameterTable() = ParameterTable{};
    }

    void buildsTwentyIdenticalDefinitions()
    {
        BuildParameterTable();
        QCOMPARE(globalState().ParameterCount, 20);
        const ParameterTable& t = parameterTable();
        // Entries are numbered from 1. Entry 21 must stay undefined, so exactly 20 are built.
        for (int i = 1; i <= 20; ++i) {
            const ParameterDefinition& c = t.Current[i];
            const ParameterDefinition& d = t.Defaults[i];
            QVERIFY(c.Defined && d.Defined);
            QCOMPARE(c.ListNo, i);
            QCOMPARE(c.CodeNumber, i);
            QCOMPARE(c.CodeLetter, 'A');
            QCOMPARE(c.CodeDigit, '1');
            QCOMPARE(c.Value, d.Value);
            QCOMPARE(c.Min, d.Min);
            QCOMPARE(c.Max, d.Max);
            QCOMPARE(c.RangeStep, d.RangeStep);
            QVERIFY(c.Min < c.Max && c.Min <= c.Value && c.Value <= c.Max);
        }
        QVERIFY(!t.Current[21].Defined);
        // The code joins the letter and the digit, a dash and the list number in two digits, so 5
        // gives "A1-05".
        QCOMPARE(t.Current[5].code(), QStringLiteral("A1-05"));
        QCOMPARE(t.Current[20].code(), QStringLiteral("A1-20"));
    }

    void definitionsAsBuilt_data()
    {
        QTest::addColumn<int>("listNo");
        QTest::addColumn<float>("value");
        QTest::addColumn<float>("min");
        QTest::addColumn<float>("max");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("shown");
        QTest::newRow("A1-01") << 1 << 11.0f << 1.0f << 24.0f << 0 << "11";
        QTest::newRow("A1-03") << 3 << 350.0f << 1.0f << 9999.0f << 0 << "350";
        QTest::newRow("A1-04") << 4 << 0.08f << 0.0f << 10.0f << 2 << "0.08";
        QTest::newRow("A1-05") << 5 << 120.0f << 0.2f << 5000.0f << 1 << "120.0";
        QTest::newRow("A1-09") << 9 << 4000.0f << 0.0f << 1000000.0f << 0 << "4,000";
        QTest::newRow("A1-15") << 15 << 70.0f << 0.0f << 100.0f << 0 << "70";
        QTest::newRow("A1-20") << 20 << 10000.0f << 0.0f << 1000000.0f << 0 << "10,000";
    }
    void definitionsAsBuilt()
    {
        QFETCH(int, listNo);
        QFETCH(float, value);
        QFETCH(float, min);
        QFETCH(float, max);
        QFETCH(int, decimals);
        QFETCH(QString, shown);
        // The shown text comes from FormatNumber, so the separators are fixed. A1-09, for example,
        // has 0 decimals and shows 4000 as "4,000".
        SetSeparators(QLatin1Char('.'), QLatin1Char(','));
        BuildParameterTable();
        const ParameterDefinition& d = parameterTable().Current[listNo];
        QCOMPARE(d.Value, value);
        QCOMPARE(d.Min, min);
        QCOMPARE(d.Max, max);
        QCOMPARE(DecimalsForStep(d.RangeStep), decimals);
        QCOMPARE(FormatNumber(DecimalsForStep(d.RangeStep), d.Value), shown);
    }

    void decimalsForStep_data()
    {
        QTest::addColumn<float>("step");
        QTest::addColumn<int>("decimals");
        // A step of 1 gives 0 decimals, 5 and 10 give 1, 100 gives 2 and 1000 gives 3. From 10000
        // on, including 1e6, it stays at 4.
        QTest::newRow("1") << 1.0f << 0;
        QTest::newRow("5") << 5.0f << 1;
        QTest::newRow("10") << 10.0f << 1;
        QTest::newRow("100") << 100.0f << 2;
        QTest::newRow("1000") << 1000.0f << 3;
        QTest::newRow("10000") << 10000.0f << 4;
        QTest::newRow("1e6") << 1e6f << 4;
    }
    void decimalsForStep()
    {
        QFETCH(float, step);
        QFETCH(int, decimals);
        QCOMPARE(DecimalsForStep(step), decimals);
    }

    void faultyDefinitionsEndTheProgram_data()
    {
        QTest::addColumn<float>("def");
        QTest::addColumn<float>("min");
        QTest::addColumn<float>("max");
        QTest::addColumn<float>("step");
        QTest::addColumn<int>("editType");
        QTest::addColumn<QString>("message");
        QTest::newRow("min equals max")
            << 1.0f << 1.0f << 1.0f << 1.0f << 0 << "PARAMETER LIST ERROR MIN>=MAX LIST NO. :7";
        QTest::newRow("min above max")
            << 1.0f << 5.0f << 1.0f << 1.0f << 0 << "PARAMETER LIST ERROR MIN>=MAX LIST NO. :7";
        QTest::newRow("step 0") << 1.0f << 0.0f << 2.0f << 0.0f << 0 << "RANGE STEP LIST ERROR LIST NO. :7";
        QTest::newRow("step below 1")
            << 1.0f << 0.0f << 2.0f << 0.5f << 0 << "RANGE STEP LIST ERROR LIST < 1 NO. :7";
        QTest::newRow("default below min")
            << -1.0f << 0.0f << 2.0f << 1.0f << 0 << "DEFAULT VALUE VF not in Range LIST NO :7";
        QTest::newRow("default above max")
            << 3.0f << 0.0f << 2.0f << 1.0f << 0 << "DEFAULT VALUE VF not in Range LIST NO :7";
        QTest::newRow("edit type 2") << 1.0f << 0.0f << 2.0f << 1.0f << 2
                                     << "EDIT TYPE is not 0/1 LIST NO :7";
        // Every value here is faulty, yet the message is the min >= max one, so that check comes
        // before the step, range and edit type checks.
        QTest::newRow("only the first fault")
            << 5.0f << 1.0f << 1.0f << 0.0f << 3 << "PARAMETER LIST ERROR MIN>=MAX LIST NO. :7";
    }
    void faultyDefinitionsEndTheProgram()
    {
        QFETCH(float, def);
        QFETCH(float, min);
        QFETCH(float, max);
        QFETCH(float, step);
        QFETCH(int, editType);
        QFETCH(QString, message);
        ScriptedDesktopServices desktop;
        // The scripted Ok answer comes with the expected message text.
        desktop.answer(MessageButton::Ok, message);
        bool ended = false;
        // DefineParameter throws instead of ending the process, so the test can catch it and go on
        // to check that entry 7 was never stored.
        try {
            DefineParameter(7, 'A', '1', 7, QString(), QString(), def, min, max, step,
                            std::uint8_t(editType));
        } catch (const ProgramTerminated&) {
            ended = true;
        }
        QVERIFY(ended);
        QCOMPARE(desktop.messages().size(), 1);
        QCOMPARE(desktop.messages().front().kind, MessageKind::Error);
        QVERIFY(!parameterTable().Current[7].Defined);
    }

    void boundsAreAcceptedAsDefaults()
    {
        ScriptedDesktopServices desktop; // any message fails the test
        // Both bounds are accepted as defaults (0 at min 0, 2 at max 2), and so are edit types 0
        // and 1.
        DefineParameter(1, 'A', '1', 1, QString(), QString(), 0.0f, 0.0f, 2.0f, 1.0f, 0);
        DefineParameter(2, 'A', '1', 2, QString(), QString(), 2.0f, 0.0f, 2.0f, 1.0f, 1);
        QCOMPARE(globalState().ParameterCount, 2);
        QVERIFY(desktop.messages().isEmpty());
    }

    void namesAndUnitsAreCut()
    {
        // Names are cut to 38 characters and units to 10.
        DefineParameter(1, 'B', '2', 3, QString(50, 'n'), QString(20, 'u'), 1, 0, 2, 1, 0);
        QCOMPARE(parameterTable().Defaults[1].Name.size(), 38);
        QCOMPARE(parameterTable().Defaults[1].Unit.size(), 10);
    }

    void the301stDefinitionEndsTheProgram()
    {
        // With 300 definitions already counted, the next one is rejected with the limit message,
        // whatever list number it uses.
        globalState().ParameterCount = 300;
        ScriptedDesktopServices desktop;
        desktop.answer(MessageButton::Ok, QStringLiteral("Maximum number of parameters exceeded !"));
        QVERIFY_THROWS_EXCEPTION(ProgramTerminated,
                                 DefineParameter(300, 'A', '1', 1, QString(), QString(), 1, 0, 2, 1, 0));
    }
};

QTEST_GUILESS_MAIN(TestParameterTable)
#include "tst_parametertable.moc"
