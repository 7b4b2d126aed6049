/*
 * Tests the energy-saving calculation and the payback display that sits on top of it. Most tests
 * build the default entry-field texts, change some of them, run Recalculate and compare the label
 * texts and colours it writes. The separators, the kW/HP choice, the inputs and the results all
 * live in the shared global state, so init resets them before each test function. Other tests call
 * CalculateEnergy or ShowPayback directly with inputs and results set by hand. They check which
 * results a guard leaves untouched and that zero, non-finite, extreme or random inputs never give
 * an unreadable label.
 */
#include "analysis/AnalysisTexts.h"
#include "analysis/EnergyCalculation.h"
#include "common/GlobalState.h"

#include <QRandomGenerator>
#include <QTest>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The entry field texts the analysis form shows for the default parameter
// values, written with the given separators.
AnalysisTextMap DefaultTexts(bool german = false)
{
    // The map starts empty, and only the twenty fields listed below are set.
    AnalysisTextMap texts;
    // Each entry is "NAME=text", written with a point as the decimal separator and a comma for
    // thousands, which matches the separators init sets.
    const QStringList fields = {
        "A101=11",  "A102=260",   "A103=350", "A104=0.08", "A105=120.0", "A106=95.0",   "A107=97.0",
        "A108=0.0", "A109=4,000", "A110=4",   "A111=60",   "A112=30",    "A113=20",     "A114=120",
        "A115=70",  "A116=13",    "A117=11",  "A118=6",    "A119=0",     "A120=10,000",
    };
    for (const QString& field : fields) {
        // With no end index, section takes everything after the first '=', so only the name part
        // is split off.
        QString value = field.section('=', 1);
        // The swap maps each character once in a single pass; two successive replace calls would
        // turn both separators into the same one.
        if (german) {
            // Swap the two separators: "4,000" becomes "4.000", "0.08" becomes "0,08".
            for (QChar& c : value)
                c = c == '.' ? QChar(',') : c == ',' ? QChar('.') : c;
        }
        // section('=', 0, 0) is the field name before the first '='.
        texts.setText(field.section('=', 0, 0), value);
    }
    return texts;
}

// Applies "NAME=text" pairs to the texts.
void Apply(AnalysisTexts& texts, const QStringList& changes)
{
    // A change with nothing after '=' sets the field to an empty text, which the "all empty" rows
    // rely on.
    for (const QString& change : changes)
        texts.setText(change.section('=', 0, 0), change.section('=', 1));
}

// Copies the results into a plain array so that a test can check every result without naming each
// field.
std::array<float, 28> ResultValues(const CalculationResults& results)
{
    // The copy is only valid while the struct is exactly 28 floats with no padding, so adding or
    // resizing a field fails the build here.
    static_assert(sizeof(CalculationResults) == 28 * sizeof(float));
    std::array<float, 28> values;
    std::memcpy(values.data(), &results, sizeof results);
    return values;
}

// Every label the calculation writes must hold a number or a payback text,
// never "inf" or "nan". When a guard stopped the calculation, the red note
// says why and no result label shows any figure at all.
void VerifyLabelsReadable(const AnalysisTexts& texts)
{
    // A non-empty CALCNOTE is how the calculation signals that a guard stopped it.
    const bool stopped = !texts.text("CALCNOTE").isEmpty();
    for (const QString& name : ResultLabelNames()) {
        const QString text = texts.text(name);
        // Even after a stop, M004 and M005 must read Never or Immediately. They then fall through
        // to the non-empty and no inf/nan checks below.
        if (name == "M004" || name == "M005") {
            if (stopped)
                QVERIFY2(text == "Never" || text == "Immediately", qPrintable(name + " reads " + text));
        } else if (stopped) {
            // After a stop every other result label must be blank; continue skips the non-empty
            // check, which would otherwise fail.
            QVERIFY2(text.isEmpty(), qPrintable(name + " still reads " + text));
            continue;
        }
        QVERIFY2(!text.isEmpty(), qPrintable(name + " is empty"));
        QVERIFY2(!text.contains("inf", Qt::CaseInsensitive), qPrintable(name + " reads " + text));
        QVERIFY2(!text.contains("nan", Qt::CaseInsensitive), qPrintable(name + " reads " + text));
    }
    // The FLOWM caption is written whether or not a guard stopped the calculation.
    QVERIFY(!texts.text("FLOWM").isEmpty());
    // The stored results must stay finite too, because a blank label could hide an inf or nan held
    // in the results.
    for (float value : ResultValues(globalState().Results))
        QVERIFY(std::isfinite(value));
}

} // namespace

// Registers TextColor so that it can be a QTest data column and go through QFETCH and QCOMPARE.
Q_DECLARE_METATYPE(TextColor)

class TestEnergyCalculation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest runs init before every test function and data row. Resetting the shared state here
    // keeps separators, the kW choice, inputs and results from leaking from one test to the next.
    void init()
    {
        // The first argument is the decimal separator and the second the thousands separator;
        // germanSeparators passes them the other way round.
        SetSeparators('.', ',');
        globalState().PowerInKW = false;
        globalState().Inputs = CalculationInputs{};
        globalState().Results = CalculationResults{};
    }

    // Each row pairs a label with the text the default inputs give. Some are easy to trace: L001 =
    // (11 − 4) × 60 = 420 off-peak minutes, L003 = 4 × 60 = 240, L004 = 4 × 60 = 240 peak cars and
    // L002 = 350 − 240 = 110. For the payback, M004 = 4,000 / 2,531.88 = 1.580 and M005 = (4,000 +
    // 10,000) / 2,531.88 = 5.529.
    void workedExample_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        const QStringList rows = {
            "L001=420",    "L002=110",    "L003=240",         "L004=240",         "L005=30",
            "L006=120",    "L007=3,600",  "L008=1.00",        "L009=30.00",       "P001=20.00",
            "P002=20.00",  "P003=1.33",   "P004=20.00",       "P005=0.61",        "P006=10.00",
            "P007=353.89", "P008=120.00", "P009=89.52",       "P010=0.09",        "P011=89.43",
            "K001=229.09", "K002=199.09", "K003=60.00",       "K004=30.00",       "M003=2,531.88",
            "M001=2,534",  "M002=3",      "M004=1.580 Years", "M005=5.529 Years",
        };
        for (const QString& row : rows) {
            const QString label = row.section('=', 0, 0);
            // The label doubles as the row name, so a failure names the label at once.
            QTest::newRow(qPrintable(label)) << label << row.section('=', 1);
        }
    }
    void workedExample()
    {
        QFETCH(QString, label);
        QFETCH(QString, expected);
        AnalysisTextMap texts = DefaultTexts();
        // Recalculate reads the field texts and writes the labels back into the same map.
        Recalculate(texts);
        QCOMPARE(texts.text(label), expected);
    }

    void workedExamplePaybackCaptionAndColours()
    {
        AnalysisTextMap texts = DefaultTexts();
        Recalculate(texts);
        // The caption is compared exactly, including its trailing blank.
        QCOMPARE(texts.text("FLOWM"), QString("Payback Estimation: Dryer Application "));
        // A payback given as a number of years is black; Never is red and Immediately is blue, as
        // colorOf in paybackRule spells out.
        QCOMPARE(texts.color("M004"), TextColor::Black);
        QCOMPARE(texts.color("M005"), TextColor::Black);
    }

    void inputsComeFromTheirFields()
    {
        // Starts from an empty map so that no default value can mask a field that was read from
        // the wrong place.
        AnalysisTextMap texts;
        // Field A1nn gets the value 100 + nn, so each input's value names its source: DaysPerYear
        // = 102 came from A102. The padding makes i = 1 give "A101".
        for (int i = 1; i <= 20; ++i)
            texts.setText(QString("A1%1").arg(i, 2, 10, QChar('0')), QString::number(100 + i));
        Recalculate(texts);
        const CalculationInputs& in = globalState().Inputs;
        QCOMPARE(in.DaysPerYear, 102.0f);
        QCOMPARE(in.HoursPerDay, 101.0f);
        QCOMPARE(in.CarsPerDay, 103.0f);
        QCOMPARE(in.SystemCost, 109.0f);
        QCOMPARE(in.OtherEquipmentCost, 120.0f);
        QCOMPARE(in.PeakHoursPerDay, 110.0f);
        QCOMPARE(in.PeakCarsPerHour, 111.0f);
        QCOMPARE(in.MotorPower, 105.0f);
        QCOMPARE(in.RebatePerPower, 108.0f);
        QCOMPARE(in.CostPerKwh, 104.0f);
        QCOMPARE(in.JobSpacing, 112.0f);
        QCOMPARE(in.ChainSpeed, 114.0f);
        QCOMPARE(in.LookBackDistance, 113.0f);
        // A115 holds 115, which arrives as 1.15.
        QCOMPARE(in.RuntimeHandicap, 1.15f); // the percentage as a fraction
    }

    void germanSeparators_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        // Under German separators the digits stay the same and only the separators swap, as in
        // 3,600 becoming 3.600.
        QTest::newRow("L007") << "L007"
                              << "3.600";
        QTest::newRow("L008") << "L008"
                              << "1,00";
        QTest::newRow("P007") << "P007"
                              << "353,89";
        QTest::newRow("M001") << "M001"
                              << "2.534";
        QTest::newRow("M003") << "M003"
                              << "2.531,88";
        QTest::newRow("M004 keeps the point") << "M004"
                                              << "1.580 Years";
        QTest::newRow("M005 keeps the point") << "M005"
                                              << "5.529 Years";
    }
    void germanSeparators()
    {
        QFETCH(QString, label);
        QFETCH(QString, expected);
        // This must be set before Recalculate so that "4.000" is read as four thousand and "0,08"
        // as a fraction.
        SetSeparators(',', '.');
        AnalysisTextMap texts = DefaultTexts(true);
        // Checks that DefaultTexts(true) really produced the German decimal comma.
        QCOMPARE(texts.text("A104"), QString("0,08"));
        Recalculate(texts);
        QCOMPARE(texts.text(label), expected);
    }

    // Each row starts from the default texts, optionally calculates them once,
    // then applies its changes and recalculates.
    void edgeCases_data()
    {
        QTest::addColumn<bool>("calculateDefaultsFirst");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<TextColor>("colorM004");
        QTest::addColumn<TextColor>("colorM005");

        // Prefixing "CALCNOTE=" makes the note one more expected pair. In every pair, nothing
        // after '=' means the label must be blank.
        const QString noteStart = "CALCNOTE=No savings can be calculated: ";
        // With no previous calculation, the guard on A111 alone has to leave these labels blank.
        QTest::newRow("no peak cars before any calculation")
            << false << QStringList{"A111=0"}
            << QStringList{"L001=",      "L004=",
                           "K003=",      "M003=",
                           "M001=",      "M004=Never",
                           "M005=Never", noteStart + "Average Cars per Peak Demand Hour must not be 0."}
            << TextColor::Red << TextColor::Red;
        QTest::newRow("no peak hours") << false << QStringList{"A110=0"}
                                       << QStringList{"L003=", "P007=", "M004=Never",
                                                      noteStart + "Peak Demand Hours per Day must not be 0."}
                                       << TextColor::Red << TextColor::Red;
        // The rebate is 120 × 1.0 = 120, well below the 4,000 system cost, so M004 cannot reach
        // Immediately.
        QTest::newRow("no peak cars, a rebate below the cost never pays back")
            << false << QStringList{"A111=0", "A108=1.0"}
            << QStringList{"L004=", "P007=", "M004=Never", "M005=Never"} << TextColor::Red << TextColor::Red;
        // The rebate is 120 × 40 = 4,800, which covers the 4,000 system cost, so M004 is
        // Immediately. M005 also counts the 10,000 of other equipment, so it stays Never.
        QTest::newRow("no peak cars, a rebate that covers the system cost")
            << false << QStringList{"A111=0", "A108=40.0"}
            << QStringList{"L004=", "M003=", "M004=Immediately", "M005=Never"} << TextColor::Blue
            << TextColor::Red;
        // The defaults are calculated first, so the results held in the global state must not
        // reappear in the labels after the guard stops.
        QTest::newRow("no peak cars after a calculation shows no earlier figure")
            << true << QStringList{"A111=0", "A109=8,000", "A103=500"}
            << QStringList{"L002=", "L004=", "M003=", "M001=", "M004=Never", "M005=Never"} << TextColor::Red
            << TextColor::Red;
        QTest::newRow("chain speed 0 after a calculation shows no earlier figure")
            << true << QStringList{"A114=0", "A101=12"}
            << QStringList{"L001=", "L006=",      "L009=",
                           "M001=", "M004=Never", noteStart + "Chain Speed must not be 0."}
            << TextColor::Red << TextColor::Red;
        QTest::newRow("job spacing 0 after a calculation shows no earlier figure")
            << true << QStringList{"A112=0"}
            << QStringList{"L005=", "L007=",      "L008=",
                           "P001=", "M005=Never", noteStart + "Job Spacing must not be 0."}
            << TextColor::Red << TextColor::Red;
        // A look-back of 0 zeroes every P figure, so there is no saving and both paybacks read
        // Never.
        QTest::newRow("look-back distance 0")
            << false << QStringList{"A113=0"}
            << QStringList{"P001=0.00", "P002=0.00", "P003=0.00", "P004=0.00",  "P005=0.00", "P007=0.00",
                           "M001=0",    "M002=0",    "M003=0.00", "M004=Never", "M005=Never"}
            << TextColor::Red << TextColor::Red;
        QTest::newRow("car spread equal to the look-back period")
            << false << QStringList{"A113=30"}
            << QStringList{"P001=30.00", "K004=30.00", "P002=30.00",  "P003=2.00",
                           "P004=30.00", "P005=0.92",  "P007=530.83", "M003=3,797.81"}
            << TextColor::Black << TextColor::Black;
        // These rows show that P002 is the smaller of the look-back and K004 (30), and P004 the
        // smaller of the look-back and K002 (199.09). At 100 that gives 30 and 100; at 250 it
        // gives 30 and 199.09.
        QTest::newRow("look-back period between the two car spreads")
            << false << QStringList{"A113=100"}
            << QStringList{"P001=100.00", "P002=30.00",  "P004=100.00",
                           "P005=3.06",   "P007=920.11", "M004=0.608 Years"}
            << TextColor::Black << TextColor::Black;
        QTest::newRow("look-back period longer than both car spreads")
            << false << QStringList{"A113=250"}
            << QStringList{"P001=250.00",   "P002=30.00",  "P004=199.09",    "P005=6.08",
                           "P007=1,471.17", "M001=10,536", "M003=10,525.37", "M002=11"}
            << TextColor::Black << TextColor::Black;
        // A zero handicap keeps P003 but zeroes P007 and with it the whole saving.
        QTest::newRow("runtime handicap 0")
            << false << QStringList{"A115=0"}
            << QStringList{"P003=1.33", "P007=0.00", "M001=0", "M003=0.00", "M004=Never", "M005=Never"}
            << TextColor::Red << TextColor::Red;
        // With no system cost M004 is Immediately, while M005 = 10,000 / 2,531.88 = 3.950 years.
        QTest::newRow("system cost 0 pays back immediately")
            << false << QStringList{"A109=0"} << QStringList{"M004=Immediately", "M005=3.950 Years"}
            << TextColor::Blue << TextColor::Black;
        // The rebate is 2 × 10 = 20, above the system cost of 1, so M004 is Immediately. A
        // look-back of 0 leaves no saving, so M005 is Never.
        QTest::newRow("rebate larger than the system cost pays back immediately")
            << false << QStringList{"A113=0", "A105=2.0", "A108=10.0", "A109=1"}
            << QStringList{"P008=2.00", "M003=0.00", "M004=Immediately", "M005=Never"} << TextColor::Blue
            << TextColor::Red;
        QTest::newRow("a rebate without any saving never pays back")
            << false << QStringList{"A113=0", "A108=1.0"}
            << QStringList{"M003=0.00", "M004=Never", "M005=Never"} << TextColor::Red << TextColor::Red;
        // The rebate is 120 × 10 = 1,200. M004 = (4,000 − 1,200) / 2,531.88 = 1.106 and M005 =
        // (14,000 − 1,200) / 2,531.88 = 5.056, so it is subtracted once in each.
        QTest::newRow("a rebate is taken off the cost once")
            << false << QStringList{"A108=10.0"}
            << QStringList{"M003=2,531.88", "M004=1.106 Years", "M005=5.056 Years"} << TextColor::Black
            << TextColor::Black;
        // 240 cars a day equals 4 × 60 peak cars, so L002 = 0 and the off-peak K and P figures are
        // 0.
        QTest::newRow("every car in the peak hours")
            << false << QStringList{"A103=240"}
            << QStringList{"L002=0",     "K001=0.00",     "K002=0.00",       "P004=0.00",
                           "P005=0.00",  "K003=60.00",    "P003=1.33",       "P007=242.67",
                           "M001=1,738", "M003=1,736.14", "M004=2.304 Years"}
            << TextColor::Black << TextColor::Black;
        // L002 = 200 − 240 = −40, and the negative values carry through to the later figures
        // instead of being clamped at 0.
        QTest::newRow("more peak cars than cars per day is not clamped")
            << false << QStringList{"A103=200"}
            << QStringList{"L002=-40",     "K001=-630.00", "K002=-660.00",
                           "P004=-660.00", "P005=7.33",    "P007=1,577.33"}
            << TextColor::Black << TextColor::Black;
        // L001 = (11 − 12) × 60 = −60, L003 = 12 × 60 = 720, L004 = 12 × 10 = 120 and L002 = 350 −
        // 120 = 230, which ends in a negative saving.
        QTest::newRow("more peak hours than hours per day is not clamped")
            << false << QStringList{"A110=12", "A111=10"}
            << QStringList{"L001=-60",    "L003=720",       "L004=120",    "L002=230",
                           "K001=-15.65", "K002=-45.65",    "P004=-45.65", "P007=-409.50",
                           "M001=-2,933", "M003=-2,929.74", "M004=Never"}
            << TextColor::Red << TextColor::Red;
    }
    void edgeCases()
    {
        QFETCH(bool, calculateDefaultsFirst);
        QFETCH(QStringList, changes);
        QFETCH(QStringList, expected);
        QFETCH(TextColor, colorM004);
        QFETCH(TextColor, colorM005);

        AnalysisTextMap texts = DefaultTexts();
        if (calculateDefaultsFirst) {
            Recalculate(texts);
            // Confirms that the first calculation reached the worked-example payback before the
            // row's changes are applied.
            QCOMPARE(texts.text("M004"), QString("1.580 Years"));
        }
        Apply(texts, changes);
        Recalculate(texts);
        for (const QString& pair : expected)
            QCOMPARE(pair.section('=', 0, 0) + "=" + texts.text(pair.section('=', 0, 0)), pair);
        QCOMPARE(texts.color("M004"), colorM004);
        QCOMPARE(texts.color("M005"), colorM005);
        QCOMPARE(texts.text("FLOWM"), QString("Payback Estimation: Dryer Application "));
        // Every row ends with the general readability checks as well.
        VerifyLabelsReadable(texts);
    }

    void calculationAfterAStopClearsTheNote()
    {
        AnalysisTextMap texts = DefaultTexts();
        texts.setText("A114", "0");
        Recalculate(texts);
        // The note is shown in red while the guard holds.
        QCOMPARE(texts.text("CALCNOTE"), QString("No savings can be calculated: Chain Speed must not be 0."));
        QCOMPARE(texts.color("CALCNOTE"), TextColor::Red);
        texts.setText("A114", "120");
        Recalculate(texts);
        // A complete calculation must clear the earlier note, otherwise VerifyLabelsReadable would
        // treat it as still stopped.
        QCOMPARE(texts.text("CALCNOTE"), QString());
        QCOMPARE(texts.text("L009"), QString("30.00"));
        QCOMPARE(texts.text("M004"), QString("1.580 Years"));
    }

    // The payback rule on its own: the rebate is paid once and lowers the
    // cost; the yearly benefit is the energy cost saved.
    void paybackRule_data()
    {
        QTest::addColumn<float>("noControl");
        QTest::addColumn<float>("withControl");
        QTest::addColumn<float>("rebateTotal"); // motor power 10 x rebate per unit
        QTest::addColumn<float>("systemCost");
        QTest::addColumn<float>("otherCost");
        QTest::addColumn<QString>("m004");
        QTest::addColumn<QString>("m005");
        // The numbers behind the rows: M004 = (system − rebate) / (noControl − withControl) and
        // M005 adds the other cost. Without a rebate that is 4,000 / 1,000 = 4 and 5,000 / 1,000 =
        // 5; a rebate of 1,000 gives 3 and 4.
        QTest::newRow("no rebate") << 1021.0f << 21.0f << 0.0f << 4000.0f << 1000.0f << "4.000 Years"
                                   << "5.000 Years";
        QTest::newRow("rebate taken off once")
            << 1021.0f << 21.0f << 1000.0f << 4000.0f << 1000.0f << "3.000 Years"
            << "4.000 Years";
        // A saving of 20 against a system cost of 1 gives 0.05 years, which the row expects to
        // read Immediately; M005 = 1,000 / 20 = 50.
        QTest::newRow("exactly 0.05 years is immediate")
            << 21.0f << 1.0f << 0.0f << 1.0f << 999.0f << "Immediately"
            << "50.000 Years";
        QTest::newRow("rebate equal to the cost")
            << 0.0f << 0.0f << 4000.0f << 4000.0f << 0.0f << "Immediately"
            << "Immediately";
        QTest::newRow("rebate larger than the system cost, no saving")
            << 10.0f << 10.0f << 5000.0f << 4000.0f << 2000.0f << "Immediately"
            << "Never";
        QTest::newRow("saving of 0 with no rebate") << 5.0f << 5.0f << 0.0f << 1.0f << 1.0f << "Never"
                                                    << "Never";
        QTest::newRow("negative saving") << 5.0f << 15.0f << 0.0f << 1.0f << 1.0f << "Never"
                                         << "Never";
    }
    void paybackRule()
    {
        QFETCH(float, noControl);
        QFETCH(float, withControl);
        QFETCH(float, rebateTotal);
        QFETCH(float, systemCost);
        QFETCH(float, otherCost);
        QFETCH(QString, m004);
        QFETCH(QString, m005);
        // Only the values ShowPayback reads are set here, and no calculation runs, so the payback
        // rule is tested on its own.
        GlobalState& g = globalState();
        g.Results.CostNoControlPerYear = noControl;
        g.Results.CostWithControlPerYear = withControl;
        g.Inputs.MotorPower = 10;
        // Motor power × RebatePerPower gives back rebateTotal.
        g.Inputs.RebatePerPower = rebateTotal / 10;
        g.Inputs.SystemCost = systemCost;
        g.Inputs.OtherEquipmentCost = otherCost;
        AnalysisTextMap texts;
        ShowPayback(texts);
        QCOMPARE(texts.text("M004"), m004);
        QCOMPARE(texts.text("M005"), m005);
        // Derives the expected colour from the expected text, so the rows need no colour columns.
        auto colorOf = [](const QString& text) {
            return text == "Never"         ? TextColor::Red
                   : text == "Immediately" ? TextColor::Blue
                                           : TextColor::Black;
        };
        QCOMPARE(texts.color("M004"), colorOf(m004));
        QCOMPARE(texts.color("M005"), colorOf(m005));
    }

    // With kW chosen the motor power is taken as kW; with HP it is converted.
    void motorPowerUnit_data()
    {
        QTest::addColumn<bool>("kW");
        QTest::addColumn<QString>("power");
        QTest::addColumn<QStringList>("expected");
        // A power of 120 HP becomes 120 × 0.746 = 89.52 kW in P009. P011 is P009 less P010: 89.52
        // − 0.09 = 89.43.
        QTest::newRow("HP") << false << "120.0"
                            << QStringList{"P008=120.00", "P009=89.52",    "P010=0.09",
                                           "P011=89.43",  "M003=2,531.88", "M004=1.580 Years"};
        // With kW chosen, P009 equals the entered 90.00 and P011 = 90.00 − 0.09 = 89.91.
        QTest::newRow("kW") << true << "90.0" << QStringList{"P008=90.00", "P009=90.00", "P010=0.09",
                                                             "P011=89.91", "M001=2,548", "M003=2,545.45"};
        QTest::newRow("kW 120") << true << "120.0"
                                << QStringList{"P009=120.00", "P010=0.12", "P011=119.88", "M001=3,397"};
    }
    void motorPowerUnit()
    {
        QFETCH(bool, kW);
        QFETCH(QString, power);
        QFETCH(QStringList, expected);
        // Set before Recalculate, because the unit is read from the shared state and not from a
        // field.
        globalState().PowerInKW = kW;
        AnalysisTextMap texts = DefaultTexts();
        texts.setText("A105", power);
        Recalculate(texts);
        for (const QString& pair : expected)
            QCOMPARE(pair.section('=', 0, 0) + "=" + texts.text(pair.section('=', 0, 0)), pair);
    }

    // A guard stops the calculation at the stored single-precision value and
    // leaves every later result as it was.
    // `written` lists the result numbers (1..28) computed before the guard.
    void guards_data()
    {
        // A guard stops the calculation at the first zero among peak cars, chain speed and job
        // spacing, and these rows set one at a time.
        QTest::addColumn<float>("peakCarsPerHour");
        QTest::addColumn<float>("chainSpeed");
        QTest::addColumn<float>("jobSpacing");
        QTest::addColumn<QList<int>>("written");
        QTest::newRow("no peak cars") << 0.0f << 120.0f << 30.0f << QList<int>{1, 3, 4};
        QTest::newRow("chain speed 0") << 60.0f << 0.0f << 30.0f << QList<int>{1, 2, 3, 4, 5, 6};
        QTest::newRow("job spacing 0") << 60.0f << 120.0f << 0.0f << QList<int>{1, 2, 3, 4, 5, 6, 7, 8};
        // Both values are nonzero as floats, yet this row expects the same stop as job spacing 0.
        QTest::newRow("chain feet per second below single precision")
            << 60.0f << 1e-30f << 1e-30f << QList<int>{1, 2, 3, 4, 5, 6, 7, 8};
    }
    void guards()
    {
        QFETCH(float, peakCarsPerHour);
        QFETCH(float, chainSpeed);
        QFETCH(float, jobSpacing);
        QFETCH(QList<int>, written);

        CalculationInputs in;
        in.DaysPerYear = 260;
        in.HoursPerDay = 11;
        in.CarsPerDay = 350;
        in.PeakHoursPerDay = 4;
        in.PeakCarsPerHour = peakCarsPerHour;
        in.MotorPower = 120;
        in.CostPerKwh = 0.08f;
        in.JobSpacing = jobSpacing;
        in.ChainSpeed = chainSpeed;
        in.LookBackDistance = 20;
        in.RuntimeHandicap = 0.7f;

        CalculationResults results;
        std::array<float, 28> marked;
        // Each result is first filled with −7 as a marker, so any result that still reads −7
        // afterwards was not written.
        marked.fill(-7.0f);
        // The struct is filled bytewise through void*, which the size check in ResultValues
        // covers.
        std::memcpy(static_cast<void*>(&results), marked.data(), sizeof results);

        // CalculateEnergy returns false when a guard stops it.
        QVERIFY(!CalculateEnergy(in, results));
        QCOMPARE(results.OffPeakMinutes, 420.0f);
        QCOMPARE(results.PeakMinutes, 240.0f);
        const std::array<float, 28> after = ResultValues(results);
        for (int number = 1; number <= 28; ++number) {
            // Exactly one must hold: a result listed in written has lost the marker, and any other
            // still has it.
            const bool untouched = after[number - 1] == -7.0f;
            QVERIFY2(
                untouched != written.contains(number),
                qPrintable(QString("result %1 %2").arg(number).arg(untouched ? "not written" : "written")));
        }
    }

    void everyCarInThePeakHoursGivesZeroOffPeakFigures()
    {
        CalculationInputs in;
        in.DaysPerYear = 260;
        in.HoursPerDay = 11;
        in.CarsPerDay = 240;
        in.PeakHoursPerDay = 4;
        in.PeakCarsPerHour = 60;
        in.JobSpacing = 30;
        in.ChainSpeed = 120;
        in.LookBackDistance = 20;
        in.RuntimeHandicap = 0.7f;
        CalculationResults results;
        // Stale values of 5 make sure the off-peak results are overwritten with 0, not just left
        // as they were.
        results.OffPeakTimePerCar = results.OffPeakCarSpread = 5;
        results.OffPeakReducedPerCar = results.OffPeakReducedHours = 5;
        QVERIFY(CalculateEnergy(in, results));
        QCOMPARE(results.OffPeakCarsPerDay, 0.0f);
        QCOMPARE(results.OffPeakTimePerCar, 0.0f);
        QCOMPARE(results.OffPeakCarSpread, 0.0f);
        QCOMPARE(results.OffPeakReducedPerCar, 0.0f);
        QCOMPARE(results.OffPeakReducedHours, 0.0f);
        // With no off-peak cars, the yearly reduced hours come only from the peak:
        // PeakReducedHours × 260 days × 0.7.
        QCOMPARE(results.ReducedHoursPerYear, float(double(results.PeakReducedHours) * 260 * double(0.7f)));
    }

    // Inputs the entry fields can never give still leave every result finite.
    void nonFiniteInputsGiveFiniteResults()
    {
        const float specials[] = {std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::quiet_NaN()};
        // Ties the 14-value table below to the struct's size, so the memcpy covers every input.
        static_assert(sizeof(CalculationInputs) == 14 * sizeof(float));
        for (int field = 0; field < 14; ++field) {
            for (float special : specials) {
                // The default inputs in the order the memcpy lays them onto the struct; each pass
                // replaces one of them with a special value.
                std::array<float, 14> values = {260, 11, 350,   4000, 10000, 4,  60,
                                                120, 0,  0.08f, 30,   120,   20, 0.7f};
                values[field] = special;
                CalculationInputs in;
                std::memcpy(static_cast<void*>(&in), values.data(), sizeof in);
                CalculationResults results;
                // The return value is ignored, since the results must be finite whether or not a
                // guard stopped.
                CalculateEnergy(in, results);
                for (float value : ResultValues(results))
                    QVERIFY2(std::isfinite(value),
                             qPrintable(QString("input %1 = %2").arg(field + 1).arg(special)));
            }
        }
    }

    // Whatever the fields hold, no label shows "inf", "nan" or nothing.
    void extremeInputsGiveReadableLabels_data()
    {
        QTest::addColumn<QStringList>("changes");
        const QString huge(38, '9');                        // just below the largest single value
        const QString tiny = "0." + QString(44, '0') + "1"; // below the smallest single value
        // The fields that feed the calculation; A116 to A119 keep their default texts.
        const QStringList fields = {"A101", "A102", "A103", "A104", "A105", "A108", "A109",
                                    "A110", "A111", "A112", "A113", "A114", "A115", "A120"};
        // Builds a row that writes the same text into all fourteen fields.
        auto all = [&fields](const QString& text) {
            QStringList changes;
            for (const QString& field : fields)
                changes << field + "=" + text;
            return changes;
        };
        QTest::newRow("all zero") << all("0");
        QTest::newRow("all empty") << all("");
        QTest::newRow("not numbers") << all("abc");
        QTest::newRow("huge") << all(huge);
        QTest::newRow("huge negative") << all("-" + huge);
        QTest::newRow("beyond single precision") << all("1" + QString(50, '0'));
        QTest::newRow("tiny") << all(tiny);
        QTest::newRow("six nines") << all("999999");
        // The rows below use the extremes of the parameter table, and then mixtures of them chosen
        // to make terms cancel or overflow.
        QTest::newRow("maxima of the table")
            << QStringList{"A101=24",    "A102=365",       "A103=9,999", "A104=10.00",    "A105=5,000.0",
                           "A108=100.0", "A109=1,000,000", "A110=24",    "A111=1,000",    "A112=1,000",
                           "A113=1,000", "A114=1,000",     "A115=100",   "A120=1,000,000"};
        QTest::newRow("minima of the table")
            << QStringList{"A101=1", "A102=1", "A103=1", "A104=0.00", "A105=0.2", "A108=0.0", "A109=0",
                           "A110=1", "A111=0", "A112=0", "A113=0",    "A114=0",   "A115=0",   "A120=0"};
        QTest::newRow("slow chain, long look-back, huge costs")
            << QStringList{"A114=0.0001", "A112=0.0001", "A113=999999", "A111=999999", "A110=999999",
                           "A102=999999", "A115=999999", "A104=999999", "A105=999999", "A103=1"};
        QTest::newRow("peak cars cancel huge cars per day")
            << QStringList{"A103=" + huge, "A110=" + huge, "A111=1", "A101=" + huge};
        QTest::newRow("rebate with huge power")
            << QStringList{"A105=" + huge, "A108=" + huge, "A109=" + huge};
    }
    void extremeInputsGiveReadableLabels()
    {
        QFETCH(QStringList, changes);
        // Once on top of a finished calculation and once before any.
        for (bool calculatedBefore : {true, false}) {
            // init runs only once per row, so the results are cleared here too; otherwise the
            // second pass would start from the first pass's results.
            globalState().Results = CalculationResults{};
            AnalysisTextMap texts = DefaultTexts();
            if (calculatedBefore)
                Recalculate(texts);
            Apply(texts, changes);
            Recalculate(texts);
            // A second run on top of the first checks that its own output and stored results do
            // not make a later run unreadable.
            Recalculate(texts);
            VerifyLabelsReadable(texts);
        }
    }

    // Random mixtures of extreme texts, with a fixed seed so that a failure
    // can be repeated.
    void randomExtremeMixturesGiveReadableLabels()
    {
        const QString huge(38, '9');
        const QStringList pool = {"0",    "",         "-0",
                                  "1",    "0.0001",   "999999",
                                  huge,   "-" + huge, "0." + QString(44, '0') + "1",
                                  "-1",   "9,999",    "1,000,000",
                                  "0.05", "20"};
        const QStringList fields = {"A101", "A102", "A103", "A104", "A105", "A108", "A109",
                                    "A110", "A111", "A112", "A113", "A114", "A115", "A120"};
        // A fixed seed makes every run draw the same sequence of texts.
        QRandomGenerator random(20261212);
        AnalysisTextMap texts = DefaultTexts();
        Recalculate(texts);
        for (int round = 0; round < 3000; ++round) {
            for (const QString& field : fields)
                texts.setText(field, pool.at(random.bounded(int(pool.size()))));
            Recalculate(texts);
            VerifyLabelsReadable(texts);
            // A failing QVERIFY inside VerifyLabelsReadable only returns from that helper, so the
            // test checks for the failure here. It then logs the inputs so the round can be
            // reproduced, and stops.
            if (QTest::currentTestFailed()) {
                QStringList state;
                for (const QString& field : fields)
                    state << field + "=" + texts.text(field);
                qWarning() << "inputs:" << state.join(' ');
                return;
            }
        }
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestEnergyCalculation)
#include "tst_energycalculation.moc"
