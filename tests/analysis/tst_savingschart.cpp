/*
 * Checks the savings chart built from a recalculated example project: its two cumulative series,
 * their payback labels, the summary sentences, money formatting, and the texts a painted chart
 * leaves in a PDF, read back with pdftotext. ExampleTexts builds the entry map, and ChartOf runs
 * Recalculate on it and turns the shared global inputs and results into chart data. The separators
 * and the power unit live in global state that outlasts a single test function, so init resets
 * them before each one. The painting tests skip themselves when pdftotext cannot be found.
 */
#include "analysis/AnalysisTexts.h"
#include "analysis/EnergyCalculation.h"
#include "analysis/SavingsChart.h"
#include "common/GlobalState.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The entry fields of the example project, with changes "NAME=text".
AnalysisTextMap ExampleTexts(const QStringList& changes)
{
    // Values such as "4,000" use a comma for thousands, which matches the point and comma
    // separators that init sets before each test.
    AnalysisTextMap texts;
    const QStringList fields = {"A101=11",  "A102=260",   "A103=350", "A104=0.08",  "A105=120.0",
                                "A108=0.0", "A109=4,000", "A110=4",   "A111=60",    "A112=30",
                                "A113=20",  "A114=120",   "A115=70",  "A120=10,000"};
    // The changes come after the defaults, so a change naming an existing field overrides it,
    // since setText on the same name replaces the earlier value.
    for (const QString& field : fields + changes)
        texts.setText(field.section('=', 0, 0), field.section('=', 1));
    return texts;
}

// Recalculate fills the global Inputs and Results and also writes result texts back into the map.
// The chart's flag is whether Recalculate left CALCNOTE empty.
SavingsChartData ChartOf(AnalysisTextMap& texts, const QString& currency)
{
    Recalculate(texts);
    const GlobalState& g = globalState();
    return SavingsChartFor(g.Inputs, g.Results, texts.text("CALCNOTE").isEmpty(), currency);
}

} // namespace

// Each test function builds its own text map, but the separators and PowerInKW are process-wide,
// which is why init resets them.
class TestSavingsChart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // moneyTexts switches to German separators and figures may turn on kW, so without this
        // reset a later test would parse "4,000" or format money differently.
        SetSeparators('.', ',');
        globalState().PowerInKW = false;
    }

    // The figures against hand-computed values: year 0 is minus the
    // investment less the rebate, each year adds the yearly saving.
    void figures_data()
    {
        // Each row lists its entry changes, the power unit, the currency, the starting values of
        // both series, the yearly saving, both payback labels and the expected summary lines.
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<bool>("kW");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("onlyStart");
        QTest::addColumn<double>("equipmentStart");
        QTest::addColumn<double>("yearly");
        QTest::addColumn<QString>("onlyPayback");
        QTest::addColumn<QString>("equipmentPayback");
        QTest::addColumn<QStringList>("summary");

        // Paybacks for this row are 4,000 / 2,531.88 = 1.580 and 14,000 / 2,531.88 = 5.529 years.
        // The months are 1.580 × 12 = 18.96, shown as 19.
        QTest::newRow("example project")
            << QStringList{} << false << "$" << -4000.0 << -14000.0 << 2531.88 << "1.580 Years"
            << "5.529 Years"
            << QStringList{"Saves $2,532 a year.", "Saves 31,648 kWh of energy a year.",
                           "Saves $0.03 per car washed.", "Kestrova only pays for itself in 19 months."};
        // 120 HP x 10 $/HP = 1,200 paid once: 2,800 and 12,800 are left to pay back.
        QTest::newRow("rebate") << QStringList{"A108=10.0"} << false << "$" << -2800.0 << -12800.0 << 2531.88
                                << "1.106 Years"
                                << "5.056 Years"
                                << QStringList{"Saves $2,532 a year.", "Saves 31,648 kWh of energy a year.",
                                               "Saves $0.03 per car washed.",
                                               "Kestrova only pays for itself in 13 months."};
        // A yearly saving of zero gives "Never" for both lines, and the summary keeps only the two
        // sentences that need no saving to divide by.
        QTest::newRow("zero saving") << QStringList{"A113=0"} << false << "$" << -4000.0 << -14000.0 << 0.0
                                     << "Never"
                                     << "Never"
                                     << QStringList{"Saves nothing a year.", "Saves 0 kWh of energy a year."};
        // With a first-series start of 0 the payback is "Immediately", while the second still
        // needs 10,000 / 2,531.88 = 3.950 years.
        QTest::newRow("immediately") << QStringList{"A109=0"} << false << "$" << 0.0 << -10000.0 << 2531.88
                                     << "Immediately"
                                     << "3.950 Years"
                                     << QStringList{"Saves $2,532 a year.",
                                                    "Saves 31,648 kWh of energy a year.",
                                                    "Saves $0.03 per car washed.",
                                                    "Kestrova only pays for itself immediately."};
        // More peak hours than hours per day, as a hand-edited file may hold.
        QTest::newRow("negative figures")
            << QStringList{"A110=12", "A111=10"} << false << "$" << -4000.0 << -14000.0 << -2929.74 << "Never"
            << "Never" << QStringList{"Saves nothing a year.", "Saves 0 kWh of energy a year."};
        // Here 4,000 / 2,545.45 = 1.571 and 14,000 / 2,545.45 = 5.500 years, and the months are
        // 1.571 × 12 = 18.86, shown as 19.
        QTest::newRow("kW and euro")
            << QStringList{"A105=90.0"} << true << QString(QChar(EuroSign)) << -4000.0 << -14000.0 << 2545.45
            << "1.571 Years"
            << "5.500 Years"
            << QStringList{QString("Saves %1 a year.").arg(QChar(EuroSign) + QString("2,545")),
                           "Saves 31,818 kWh of energy a year.",
                           QString("Saves %1 per car washed.").arg(QChar(EuroSign) + QString("0.03")),
                           "Kestrova only pays for itself in 19 months."};
    }
    void figures()
    {
        QFETCH(QStringList, changes);
        QFETCH(bool, kW);
        QFETCH(QString, currency);
        QFETCH(double, onlyStart);
        QFETCH(double, equipmentStart);
        QFETCH(double, yearly);
        QFETCH(QString, onlyPayback);
        QFETCH(QString, equipmentPayback);
        QFETCH(QStringList, summary);

        // Set before ExampleTexts and ChartOf so that Recalculate reads the row's power unit.
        globalState().PowerInKW = kW;
        AnalysisTextMap texts = ExampleTexts(changes);
        const SavingsChartData data = ChartOf(texts, currency);
        QVERIFY(data.calculated);
        QCOMPARE(data.series.size(), 2);
        const SavingsSeries& only = data.series.at(0);
        const SavingsSeries& equipment = data.series.at(1);
        QCOMPARE(only.name, QString("Kestrova only"));
        QCOMPARE(equipment.name, QString("Kestrova + Equipment"));
        // Eleven points: year 0 and then the ten years the chart's title covers.
        QCOMPARE(only.cumulative.size(), 11);
        QCOMPARE(only.cumulative.first(), onlyStart);
        QCOMPARE(equipment.cumulative.first(), equipmentStart);
        // The yearly saving in the row is rounded to the cent, so each year can differ by up to
        // 0.005. That is 0.05 over ten years, inside 0.06, and 0.025 over five, inside 0.03.
        QVERIFY(qAbs(only.cumulative.last() - (onlyStart + 10 * yearly)) < 0.06); // yearly to the cent
        QVERIFY(qAbs(equipment.cumulative.at(5) - (equipmentStart + 5 * yearly)) < 0.03);
        // The chart and the payback labels of the step agree.
        QCOMPARE(only.payback.text, onlyPayback);
        // The M004 and M005 texts that Recalculate writes must equal the chart's payback labels,
        // so the step page and the chart cannot disagree.
        QCOMPARE(texts.text("M004"), onlyPayback);
        QCOMPARE(equipment.payback.text, equipmentPayback);
        QCOMPARE(texts.text("M005"), equipmentPayback);
        QCOMPARE(SavingsSummary(data), summary);
    }

    void stoppedCalculationDrawsNoFigure()
    {
        // A114 at 0 stops the calculation, so no series and no summary are produced, only the
        // note.
        AnalysisTextMap texts = ExampleTexts({"A114=0"});
        const SavingsChartData data = ChartOf(texts, "$");
        QVERIFY(!data.calculated);
        QVERIFY(data.series.isEmpty());
        QVERIFY(SavingsSummary(data).isEmpty());
        QCOMPARE(data.note, QString("No savings can be calculated for these entries."));
    }

    void moneyTexts_data()
    {
        QTest::addColumn<QString>("separators");
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("thousands") << ".," << 2531.88 << 0 << "$2,532";
        QTest::newRow("negative") << ".," << -4000.0 << 0 << "-$4,000";
        // -0.2 rounds to 0 at no decimals, and the text carries no minus sign for it.
        QTest::newRow("no minus for a rounded zero") << ".," << -0.2 << 0 << "$0";
        // German separators give a point for thousands, and 21,318.8 rounds up to 21.319.
        QTest::newRow("German separators") << ",." << 21318.8 << 0 << "$21.319";
        QTest::newRow("cents") << ",." << 0.0278 << 2 << "$0,03";
    }
    void moneyTexts()
    {
        QFETCH(QString, separators);
        QFETCH(double, amount);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        // The first character of the row's string is the decimal separator and the second the
        // thousands separator, as in init's call.
        SetSeparators(separators[0], separators[1]);
        QCOMPARE(MoneyText("$", amount, decimals), text);
    }

    // Painted into a PDF, the chart carries its title, both lines with their
    // paybacks, the crossing's label and the money axis.
    void paintedChartCarriesItsTexts()
    {
        // Skipped rather than failed when pdftotext is not on the PATH.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext is not installed");
        AnalysisTextMap texts = ExampleTexts({});
        const SavingsChartData data = ChartOf(texts, "$");
        QTemporaryDir dir;
        const QString file = dir.filePath("chart.pdf");
        {
            QPdfWriter writer(file);
            // At 600 dots per inch, the 3000 × 2000 rectangle is 5 × 3.33 inches.
            writer.setResolution(600);
            QPainter painter(&writer);
            QFont font("Liberation Sans");
            font.setPointSizeF(10);
            PaintSavingsChart(painter, QRectF(0, 0, 3000, 2000), data, font);
        }
        QProcess p;
        // -layout keeps each label's words together on one line, so texts such as "-$20,000" can
        // be found whole.
        p.start("pdftotext", {"-layout", file, "-"});
        QVERIFY(p.waitForFinished(10000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        for (const char* expected : {"Cumulative savings over 10 years", "Kestrova only: 1.580 Years",
                                     "Kestrova + Equipment: 5.529 Years", "-$20,000", "-$10,000", "$0",
                                     "$10,000", "$20,000", "Years"})
            QVERIFY2(text.contains(expected), qPrintable(QString(expected) + " missing in:\n" + text));
        // The crossing of the first line is labelled with its payback alone.
        QCOMPARE(text.count("1.580 Years"), 2);
    }

    void stoppedChartSaysSo()
    {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext is not installed");
        // A112 at 0 makes the chart report that nothing can be calculated.
        AnalysisTextMap texts = ExampleTexts({"A112=0"});
        const SavingsChartData data = ChartOf(texts, "$");
        QTemporaryDir dir;
        const QString file = dir.filePath("stopped.pdf");
        {
            QPdfWriter writer(file);
            QPainter painter(&writer);
            PaintSavingsChart(painter, QRectF(0, 0, 3000, 2000), data, QFont("Liberation Sans", 10));
        }
        QProcess p;
        p.start("pdftotext", {file, "-"});
        QVERIFY(p.waitForFinished(10000));
        // Without -layout, words may be broken over lines, and simplified joins them so the note
        // is found as one phrase.
        const QString text = QString::fromUtf8(p.readAllStandardOutput()).simplified();
        QVERIFY2(text.contains("No savings can be calculated for these entries."), qPrintable(text));
        QVERIFY(!text.contains("Years"));
    }
};

// QTEST_MAIN creates the GUI application object that font handling and painting need.
QTEST_MAIN(TestSavingsChart)
#include "tst_savingschart.moc"
