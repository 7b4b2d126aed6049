// The report as a PDF file: the example project printed with a customer, a
// dealer text and every block on, read back with poppler's tools.
#include "ExampleReport.h"
#include "report/EnergyReport.h"
#include "report/ReportPainter.h"
#include "report/ReportPdf.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A word as pdftotext reports it, with its box converted to millimetres.
struct Word
{
    QString text;
    double left, top, right, bottom; // millimetres from the sheet's top-left corner
};

using PageWords = QList<QList<Word>>;

// The program gets up to 60 s. ok is true only if it finished in that time, exited normally and
// returned 0. Standard output is returned either way, so callers can print it when a check fails;
// standard error is not read.
QString run(const QString& program, const QStringList& arguments, bool* ok)
{
    QProcess process;
    process.start(program, arguments);
    *ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
          process.exitCode() == 0;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// "&amp;" is replaced last, so an escaped "&amp;lt;" turns into "&lt;" and not into "<".
QString unescape(QString text)
{
    return text.replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
}

// The words of every page as pdftotext -bbox finds them.
PageWords readWords(const QString& pdf, bool* ok)
{
    const QString html =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}, ok);
    PageWords pages;
    // One expression matches either the start of a page or a whole word tag. Each "<page " opens a
    // new list, and words that come before the first page are dropped.
    static const QRegularExpression tag(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    // pdftotext gives positions in points, 1/72 inch each. Multiplying by 25.4/72 (about 0.3528)
    // gives millimetres, so a width of 612 pt becomes 215.9 mm.
    constexpr double mm = 25.4 / 72;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            pages.append(QList<Word>());
            continue;
        }
        if (pages.isEmpty())
            continue;
        // Captures 1 to 4 are xMin, yMin, xMax and yMax; capture 5 is the word itself, still
        // escaped.
        pages.last().append({unescape(m.captured(5)), m.captured(1).toDouble() * mm,
                             m.captured(2).toDouble() * mm, m.captured(3).toDouble() * mm,
                             m.captured(4).toDouble() * mm});
    }
    return pages;
}

// Every run of consecutive words on one line that reads `text`.
QList<QList<Word>> findText(const QList<Word>& words, const QString& text)
{
    // The text is split on blanks, so the search compares whole words, not characters.
    const QStringList wanted = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<QList<Word>> found;
    // Every start index with room for all the wanted words is tried, so runs may overlap. The
    // inner loop stops at the first word that differs, or whose top is more than 0.5 mm away from
    // the first word's top. Only runs that reach full length are kept.
    for (qsizetype i = 0; i + wanted.size() <= words.size(); ++i) {
        QList<Word> match;
        for (qsizetype k = 0; k < wanted.size(); ++k) {
            const Word& w = words.at(i + k);
            if (w.text != wanted.at(k) || (k > 0 && qAbs(w.top - match.first().top) > 0.5))
                break;
            match.append(w);
        }
        if (match.size() == wanted.size())
            found.append(match);
    }
    return found;
}

} // namespace

// Tests of WriteReportPdf, RenderReport and AppendPdfInfo. initTestCase writes the example report
// once to m_pdf and reads its words into m_words. The metadata, font and position tests then share
// that one file.
class TestReportPdf : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void twoLetterPagesWithMetadata();
    void fontsEmbedded();
    void textAtItsPlace_data();
    void textAtItsPlace();
    void hiddenBlocksAreNotPrinted();
    void failedWriteLeavesNothing_data();
    void failedWriteLeavesNothing();
    void failedWriteKeepsExistingFile();
    void infoUpdateKeepsTheDocument();
    void printerGetsWholeLetterSheet();

private:
    // Every file these tests write goes in this folder, which lives for the whole test case.
    QTemporaryDir m_dir;
    QString m_pdf;
    // Holds one list per page, so page n is at index n - 1.
    PageWords m_words;
};

void TestReportPdf::initTestCase()
{
    // When any one of the three tools is missing, the whole test case is skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdffonts")).isEmpty())
        QSKIP("poppler-utils (pdftotext, pdfinfo, pdffonts) are not installed");
    QVERIFY(m_dir.isValid());
    AnalysisTextMap texts;
    QString error;
    QVERIFY2(LoadExampleTexts(texts, &error), qPrintable(error));
    m_pdf = m_dir.filePath(QStringLiteral("Example.pdf"));
    QVERIFY2(WriteReportPdf(PrepareEnergyReport(texts, ExampleOptions()), m_pdf, &error), qPrintable(error));
    // For looking at the pages by eye: KSV_REPORT_PDF=<file> keeps a copy.
    if (const QString keep = qEnvironmentVariable("KSV_REPORT_PDF"); !keep.isEmpty()) {
        // QFile::copy does not overwrite a file that already exists, so the old copy is removed
        // first.
        QFile::remove(keep);
        QFile::copy(m_pdf, keep);
    }
    bool ok = false;
    m_words = readWords(m_pdf, &ok);
    QVERIFY(ok);
}

void TestReportPdf::twoLetterPagesWithMetadata()
{
    bool ok = false;
    const QString info = run(QStringLiteral("pdfinfo"), {m_pdf}, &ok);
    QVERIFY2(ok, qPrintable(info));
    // Matches a line made of the name, a colon, up to 16 blanks and then the value. A field that
    // is not there yields "<missing>", so the failed comparison names what was absent.
    auto field = [&info](const char* name) {
        const QRegularExpression line(QStringLiteral("^%1: {0,16}(.*)$").arg(QLatin1String(name)),
                                      QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = line.match(info);
        return m.hasMatch() ? m.captured(1) : QStringLiteral("<missing>");
    };
    QCOMPARE(field("Pages"), QStringLiteral("2"));
    // 612 x 792 points is 8.5 x 11 inches, or 215.9 x 279.4 mm.
    QVERIFY2(field("Page size").startsWith(QLatin1String("612 x 792 pts (letter)")), qPrintable(info));
    QCOMPARE(field("Title"), QStringLiteral("Energy Saving Estimator"));
    QCOMPARE(field("Subject"), QStringLiteral("Kestrova Energy Saving Estimator report"));
    QCOMPARE(field("Producer"), QStringLiteral("KSVSAVE 1.0.0.0"));
    // Author and creator are a single blank each: pdfinfo prints the field
    // name, its padding and the blank.
    QVERIFY2(QRegularExpression(QStringLiteral("^Author: +$"), QRegularExpression::MultilineOption)
                 .match(info)
                 .hasMatch(),
             qPrintable(info));
    QVERIFY2(QRegularExpression(QStringLiteral("^Creator: +$"), QRegularExpression::MultilineOption)
                 .match(info)
                 .hasMatch(),
             qPrintable(info));
    // pdftotext must find the same two pages.
    QCOMPARE(m_words.size(), 2);
}

void TestReportPdf::fontsEmbedded()
{
    bool ok = false;
    const QString fonts = run(QStringLiteral("pdffonts"), {m_pdf}, &ok);
    QVERIFY2(ok, qPrintable(fonts));
    // pdffonts prints two header lines before the fonts, and mid(2) skips them.
    const QStringList lines = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    QVERIFY2(!lines.isEmpty(), qPrintable(fonts));
    for (const QString& line : lines) {
        // name type encoding emb sub uni object ID
        const QStringList columns = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QVERIFY2(columns.size() >= 7, qPrintable(line));
        QVERIFY2(line.contains(QLatin1String("Arial")) || line.contains(QLatin1String("Liberation")),
                 qPrintable(line));
        QCOMPARE(columns.at(columns.size() - 5), QStringLiteral("yes"));
    }
}

// Says which edge of the expected box, or its centre, the found text is measured against.
enum class Align
{
    Left,
    Right,
    Centre,
};
Q_DECLARE_METATYPE(Align)

void TestReportPdf::textAtItsPlace_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Align>("align");
    // Only the box's left, right, centre and top are checked; its 5 mm height is never used.
    QTest::addColumn<QRectF>("box"); // millimetres within the printable area

    struct Row
    {
        int page;
        const char* text;
        Align align;
        // These are the box's left, top and width in millimetres.
        double l, t, w;
    };
    const Align L = Align::Left, R = Align::Right, C = Align::Centre;
    // For a right-aligned row, the text must end at l + w. "260 Days" must end at 70 + 24 = 94 mm
    // in the printable area, which is 104 mm on the sheet. A centred row is measured at l + w / 2,
    // so the footer title is centred at 0.5 + 97.5 = 98 mm.
    const Row rows[] = {
        // page 1: the words of the logo (its text at x = 66 of 198 px, drawn
        // at 96 dpi from 3 mm) and of the title graphic (x = 62 of 262,
        // stretched over 69.3 mm from 123.5 mm) are text in the PDF
        {1, "KESTROVA", L, 20.5, 6.4, 40.0},
        {1, "Energy Savings", L, 139.9, 4.8, 40.0},
        {1, "Estimator", L, 139.9, 10.9, 40.0},
        // page 1: header blocks
        {1, "Northgate Wash Supply", L, 3.0, 24.0, 66.0},
        {1, "To:", L, 1.0, 57.0, 7.0},
        {1, "Bright Wave Car Wash", L, 11.0, 57.0, 70.0},
        {1, "Prepared by:", L, 91.0, 57.0, 24.0},
        {1, "Chris Delaney", L, 118.0, 57.0, 70.0},
        {1, "Project Name:", R, 10.0, 89.0, 25.0},
        {1, "Tunnel dryer retrofit", L, 36.0, 89.0, 32.0},
        {1, "Dryer Application", L, 3.0, 102.0, 37.0},
        // page 1: left column
        {1, "Normal Operation", L, 3.0, 111.0, 65.0},
        {1, "Days per Year of Operation:", L, 3.0, 118.0, 65.0},
        {1, "260 Days", R, 70.0, 118.0, 24.0},
        {1, "Hours per Day of Operation:", L, 3.0, 124.0, 65.0},
        {1, "11 Hours", R, 70.0, 124.0, 24.0},
        {1, "Average Cars per Day:", L, 3.0, 130.0, 65.0},
        {1, "350 Cars", R, 70.0, 130.0, 24.0},
        {1, "Peak Demand Operation", L, 3.0, 137.0, 65.0},
        {1, "Peak Demand Hours per Day:", L, 3.0, 143.0, 65.0},
        {1, "4 Hours", R, 70.0, 143.0, 24.0},
        {1, "Average Cars per Peak Demand Hour:", L, 3.0, 149.0, 65.0},
        {1, "60 Cars", R, 70.0, 149.0, 24.0},
        {1, "Job Information", L, 3.0, 156.0, 65.0},
        {1, "Job Spacing:", L, 3.0, 162.0, 65.0},
        {1, "30 Feet", R, 70.0, 162.0, 24.0},
        {1, "Chain Speed:", L, 3.0, 168.0, 65.0},
        {1, "120 C/H", R, 70.0, 168.0, 24.0},
        {1, "Programmed \"Look Back\" Distance:", L, 3.0, 174.0, 65.0},
        {1, "20 Feet", R, 70.0, 174.0, 24.0},
        {1, "Dryer Fan Motor Data", L, 3.0, 181.0, 65.0},
        {1, "Total Motor Power:", L, 3.0, 187.0, 65.0},
        {1, "120.0 HP", R, 70.0, 187.0, 24.0},
        {1, "Motor Efficiency:", L, 3.0, 193.0, 65.0},
        {1, "95.0 %", R, 70.0, 193.0, 24.0},
        // page 1: right column
        {1, "Utility Data / Rebate", L, 99.0, 111.0, 65.0},
        {1, "Cost per kWh:", L, 99.0, 118.0, 65.0},
        {1, "$ 0.08", R, 166.0, 118.0, 24.0},
        {1, "Rebate:", L, 99.0, 124.0, 65.0},
        {1, "0.0 $/HP", R, 166.0, 124.0, 24.0},
        {1, "Equipment Cost", L, 99.0, 137.0, 65.0},
        {1, "Kestrova:", L, 99.0, 143.0, 65.0},
        {1, "$ 4,000", R, 166.0, 143.0, 24.0},
        {1, "Other Dryer Equipment:", L, 99.0, 149.0, 65.0},
        {1, "$ 10,000", R, 166.0, 149.0, 24.0},
        {1, "Other", L, 99.0, 156.0, 65.0},
        {1, "Reduced Speed Runtime Handicap:", L, 99.0, 162.0, 65.0},
        {1, "70 %", R, 166.0, 162.0, 24.0},
        // page 1: footer
        {1, "Page:", R, 159.0, 215.0, 15.1},
        {1, "1", L, 174.8, 215.0, 13.2},
        {1, "Kestrova Energy Saving Estimator", C, 0.5, 220.0, 195.0},
        {1, "Important Note: This energy calculator does not consider", L, 1.0, 230.0, 194.0},
        // page 2
        {2, "Dryer Application", L, 3.0, 3.0, 37.0},
        {2, "Site Performance", L, 3.0, 12.0, 76.0},
        {2, "System", L, 86.0, 12.0, 76.0},
        {2, "Off-Peak Demand Time:", L, 3.0, 19.0, 47.0},
        {2, "\"Look Back\" Period:", L, 86.0, 19.0, 76.0},
        {2, "Off-Peak Demand (CPD):", L, 3.0, 25.0, 47.0},
        {2, "Runtime between Cars at Peak Demand:", L, 86.0, 25.0, 76.0},
        {2, "Peak Demand Time:", L, 3.0, 31.0, 47.0},
        {2, "Reduced Speed Runtime at Peak Demand:", L, 86.0, 31.0, 76.0},
        {2, "Peak Demand (CPD):", L, 3.0, 37.0, 47.0},
        {2, "Runtime between Cars at Off-Peak Demand:", L, 86.0, 37.0, 76.0},
        {2, "Jog Spacing:", L, 3.0, 43.0, 47.0},
        {2, "Reduced Speed Runtime at Off-Peak Demand:", L, 86.0, 43.0, 76.0},
        {2, "Chain Speed (CPH):", L, 3.0, 49.0, 47.0},
        {2, "Full Speed Operation during Reduced Speed Runtime:", L, 86.0, 49.0, 76.0},
        {2, "Chain Speed (Ft/Hr)", L, 3.0, 55.0, 47.0},
        {2, "Reduced Speed:", L, 86.0, 55.0, 76.0},
        {2, "Chain Speed (Ft/s)", L, 3.0, 61.0, 47.0},
        {2, "Total Fan Motor Power:", L, 86.0, 61.0, 76.0},
        {2, "Single Car Production Time:", L, 3.0, 67.0, 47.0},
        {2, "Power Consumption at Full Speed:", L, 86.0, 67.0, 76.0},
        {2, "Production time at selected chain speed", L, 3.0, 73.0, 76.0},
        {2, "Power Consumption at Reduced Speed:", L, 86.0, 73.0, 76.0},
        {2, "Energy Consumption Savings:", L, 86.0, 79.0, 76.0},
        {2, "Off-Peak Demand", L, 3.0, 82.0, 34.0},
        {2, "Single Car Production Time:", L, 3.0, 89.0, 51.0},
        {2, "Car Spread Average Time:", L, 3.0, 94.0, 51.0},
        {2, "Peak Demand", L, 3.0, 102.0, 34.0},
        {2, "Single Car Production Time:", L, 3.0, 109.0, 51.0},
        {2, "Car Spread Average Time:", L, 3.0, 114.0, 51.0},
        {2, "Note: Calculation is based on cars spread evenly", L, 3.0, 121.0, 72.0},
        {2, "Energy Cost Savings per Year", L, 3.0, 134.0, 88.0},
        {2, "No Control versus Kestrova:", L, 3.0, 143.0, 61.0},
        {2, "Payback Time", L, 3.0, 155.0, 88.0},
        {2, "Payback Time Kestrova only:", L, 3.0, 164.0, 61.0},
        {2, "Payback Time Kestrova + Equipment:", L, 3.0, 172.0, 61.0},
        // page 2: the results of the example
        {2, "420 Min.", R, 51.0, 19.0, 28.0},
        {2, "110 CPD", R, 51.0, 25.0, 28.0},
        {2, "240 Min.", R, 51.0, 31.0, 28.0},
        {2, "240 CPD", R, 51.0, 37.0, 28.0},
        {2, "30 Feet", R, 51.0, 43.0, 28.0},
        {2, "120 CPH", R, 51.0, 49.0, 28.0},
        {2, "3,600 Ft/H", R, 51.0, 55.0, 28.0},
        {2, "1.00 Ft/s", R, 51.0, 61.0, 28.0},
        {2, "30.00 sec.", R, 51.0, 67.0, 28.0},
        {2, "20.00 Sec.", R, 163.0, 19.0, 28.0},
        {2, "20.00 Sec.", R, 163.0, 25.0, 28.0},
        {2, "1.33 Hours", R, 163.0, 31.0, 28.0},
        {2, "20.00 Sec.", R, 163.0, 37.0, 28.0},
        {2, "0.61 Hours", R, 163.0, 43.0, 28.0},
        {2, "10.00 %", R, 163.0, 49.0, 28.0},
        {2, "353.89 Hr/Y", R, 163.0, 55.0, 28.0},
        {2, "120.00 HP", R, 163.0, 61.0, 28.0},
        {2, "89.52 kW", R, 163.0, 67.0, 28.0},
        {2, "0.09 kW", R, 163.0, 73.0, 28.0},
        {2, "89.43 kW", R, 163.0, 79.0, 28.0},
        {2, "229.09 Sec.", R, 55.0, 89.0, 24.0},
        {2, "199.09 Sec.", R, 55.0, 94.0, 24.0},
        {2, "60.00 Sec.", R, 55.0, 109.0, 24.0},
        {2, "30.00 Sec.", R, 55.0, 114.0, 24.0},
        {2, "$ 2,531.88", R, 65.0, 143.0, 26.0},
        {2, "1.580 Years", R, 65.0, 164.0, 26.0},
        {2, "5.529 Years", R, 65.0, 172.0, 26.0},
        {2, "Page:", R, 166.0, 215.0, 15.1},
        {2, "2", L, 181.8, 215.0, 13.2},
        {2, "Kestrova Energy Saving Estimator", C, 0.45, 220.0, 195.0},
        {2, "Important Note: This energy calculator does not consider", L, 1.0, 230.0, 194.0},
    };
    // The row name shows page, text and place, for example "p1 260 Days @70,118".
    for (const Row& row : rows)
        QTest::addRow("p%d %s @%g,%g", row.page, row.text, row.l, row.t)
            << row.page << QString::fromUtf8(row.text) << row.align << QRectF(row.l, row.t, row.w, 5.0);
}

void TestReportPdf::textAtItsPlace()
{
    QFETCH(int, page);
    QFETCH(QString, text);
    QFETCH(Align, align);
    QFETCH(QRectF, box);
    // Pages are numbered from 1; this checks the page exists before indexing m_words.
    QVERIFY(page <= m_words.size());
    // The printable area starts 10 mm from the sheet's edges.
    const QRectF sheetBox = box.translated(10.0, 10.0);
    const QList<QList<Word>> found = findText(m_words.at(page - 1), text);
    QVERIFY2(!found.isEmpty(), qPrintable(QStringLiteral("\"%1\" is not on page %2").arg(text).arg(page)));

    // A text may stand more than once on a page: the one nearest its place
    // counts.
    double best = 1e9;
    // Each occurrence's distance is the larger of its horizontal and vertical offsets, and the
    // nearest occurrence must be within 1 mm. The vertical offset uses the first word's top, since
    // findText already kept a run's tops within 0.5 mm of each other.
    for (const QList<Word>& words : found) {
        const double left = words.first().left, right = words.last().right;
        double dx = 0;
        switch (align) {
        case Align::Left:
            dx = left - sheetBox.left();
            break;
        case Align::Right:
            dx = right - sheetBox.right();
            break;
        case Align::Centre:
            dx = (left + right) / 2 - sheetBox.center().x();
            break;
        }
        const double dy = words.first().top - sheetBox.top();
        best = qMin(best, qMax(qAbs(dx), qAbs(dy)));
    }
    QVERIFY2(best <= 1.0,
             qPrintable(QStringLiteral("\"%1\" is %2 mm away from its place").arg(text).arg(best)));
}

// With showCustomerInfo and showTitle switched off, "To:" and the customer's name must be gone.
// "Prepared by:" must still appear once, and the footer title once on each of the two pages.
void TestReportPdf::hiddenBlocksAreNotPrinted()
{
    AnalysisTextMap texts;
    QString error;
    QVERIFY2(LoadExampleTexts(texts, &error), qPrintable(error));
    ReportOptions options = ExampleOptions();
    options.showCustomerInfo = false;
    options.showTitle = false;
    const QString pdf = m_dir.filePath(QStringLiteral("hidden.pdf"));
    QVERIFY2(WriteReportPdf(PrepareEnergyReport(texts, options), pdf, &error), qPrintable(error));
    bool ok = false;
    const PageWords pages = readWords(pdf, &ok);
    QVERIFY(ok);
    QCOMPARE(pages.size(), 2);
    const QList<Word>& first = pages.at(0);
    QVERIFY(findText(first, QStringLiteral("To:")).isEmpty());
    QVERIFY(findText(first, QStringLiteral("Bright Wave Car Wash")).isEmpty());
    QCOMPARE(findText(first, QStringLiteral("Prepared by:")).size(), 1);
    QCOMPARE(findText(first, QStringLiteral("Chris Delaney")).size(), 1);
    QCOMPARE(findText(first, QStringLiteral("Kestrova Energy Saving Estimator")).size(), 1);
    QCOMPARE(findText(pages.at(1), QStringLiteral("Kestrova Energy Saving Estimator")).size(), 1);
}

void TestReportPdf::failedWriteLeavesNothing_data()
{
    // "missing" does not exist, "plain-file" is an ordinary file, and "locked" is created without
    // write permission.
    QTest::addColumn<QString>("folder"); // relative to a fresh temporary folder
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("missing folder") << "missing" << false;
    QTest::newRow("folder is a file") << "plain-file" << false;
    QTest::newRow("read-only folder") << "locked" << true;
}

void TestReportPdf::failedWriteLeavesNothing()
{
    QFETCH(QString, folder);
    QFETCH(bool, readOnly);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile plain(dir.filePath(QStringLiteral("plain-file")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    if (readOnly) {
        QVERIFY(QDir(dir.path()).mkdir(folder));
        // The probe checks whether this user can still write into the locked folder. If it can,
        // the write would not fail, so the row is skipped.
        QFile::setPermissions(dir.filePath(folder), QFile::ReadOwner | QFile::ExeOwner);
        QFile probe(dir.filePath(folder + QStringLiteral("/probe")));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QSKIP("this user can write into read-only folders");
        }
    }
    AnalysisTextMap texts;
    QString error;
    QVERIFY(LoadExampleTexts(texts, &error));
    // For the "plain-file" row, the report's parent is a regular file, not a folder.
    const QString path = dir.filePath(folder + QStringLiteral("/report.pdf"));
    QVERIFY(!WriteReportPdf(PrepareEnergyReport(texts, ExampleOptions()), path, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY2(error.contains(QStringLiteral("report.pdf")), qPrintable(error));
    // Listing the temporary folder, hidden entries included, shows that the failed write left
    // neither a report nor any other file behind.
    QStringList left;
    for (const QFileInfo& info :
         QDir(dir.path()).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        left << info.fileName();
    const QStringList expected = readOnly ? QStringList{"locked", "plain-file"} : QStringList{"plain-file"};
    QCOMPARE(left, expected);
    if (readOnly) {
        QVERIFY(QDir(dir.filePath(folder))
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
        // Write permission is given back so that QTemporaryDir can delete the folder when dir goes
        // out of scope.
        QFile::setPermissions(dir.filePath(folder), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

void TestReportPdf::failedWriteKeepsExistingFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the earlier report");
    old.close();

    // A report that cannot be drawn fails before the file is touched.
    QString error;
    // An empty PreparedReport cannot be drawn. It must fail with a message, leave the old contents
    // as they were and add no other file to the folder.
    QVERIFY(!WriteReportPdf(PreparedReport(), path, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the earlier report"));
    old.close();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.pdf"});

    // A good one replaces it.
    AnalysisTextMap texts;
    QVERIFY(LoadExampleTexts(texts, &error));
    QVERIFY2(WriteReportPdf(PrepareEnergyReport(texts, ExampleOptions()), path, &error), qPrintable(error));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QVERIFY(old.readAll().startsWith("%PDF-"));
    // After a good report replaces the old file, report.pdf is still the only file in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.pdf"});
}

void TestReportPdf::infoUpdateKeepsTheDocument()
{
    // The update is appended: every byte of the document stays where it was,
    // and poppler reads the new information through the new trailer.
    QByteArray pdf;
    {
        // The scope ends the painter and then the writer, so the PDF is complete in pdf before it
        // is copied.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(QStringLiteral("Before"));
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 100), QStringLiteral("Hello"));
    }
    const QByteArray original = pdf;
    // The title is not plain ASCII and the author is a single blank, which tests both how text is
    // encoded and how a near-empty value survives.
    QVERIFY(AppendPdfInfo(pdf, {{"Title", QStringLiteral("Après")}, {"Author", QStringLiteral(" ")}}));
    QVERIFY(pdf.startsWith(original));
    QVERIFY(pdf.size() > original.size());
    const QString path = m_dir.filePath(QStringLiteral("update.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    file.close();
    bool ok = false;
    // "-enc UTF-8" makes pdfinfo print the accented title as UTF-8, so the expression can match
    // it.
    const QString info =
        run(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path}, &ok);
    QVERIFY2(ok, qPrintable(info));
    auto has = [&info](const QString& line) {
        return QRegularExpression(line, QRegularExpression::MultilineOption).match(info).hasMatch();
    };
    QVERIFY2(has(QStringLiteral("^Title: +Après$")), qPrintable(info));
    QVERIFY2(has(QStringLiteral("^Author: +$")), qPrintable(info));
    // The document is still read as having one page, and its text is still found.
    QVERIFY2(has(QStringLiteral("^Pages: +1$")), qPrintable(info));
    QVERIFY(
        run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}, &ok).contains(QStringLiteral("Hello")));

    // Something that is not a finished PDF is left alone.
    QByteArray truncated = original.left(original.lastIndexOf("trailer"));
    // A copy cut just before the last "trailer" has no trailer. AppendPdfInfo must refuse it and
    // leave every byte unchanged.
    const QByteArray before = truncated;
    QVERIFY(!AppendPdfInfo(truncated, {{"Title", QStringLiteral("x")}}));
    QCOMPARE(truncated, before);
}

void TestReportPdf::printerGetsWholeLetterSheet()
{
    // A printer set to another paper with margins of its own still gets the
    // report on a whole Letter sheet, each text at its place.
    AnalysisTextMap texts;
    QString error;
    QVERIFY(LoadExampleTexts(texts, &error));
    const QString path = m_dir.filePath(QStringLiteral("printer.pdf"));
    // The printer is set to A4 landscape with 25 mm margins on every side, and none of that may
    // move the report.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(25, 25, 25, 25), QPageLayout::Millimeter);
    QVERIFY2(RenderReport(PrepareEnergyReport(texts, ExampleOptions()), printer, &error), qPrintable(error));

    bool ok = false;
    const QString info = run(QStringLiteral("pdfinfo"), {path}, &ok);
    QVERIFY2(ok, qPrintable(info));
    QVERIFY2(QRegularExpression(QStringLiteral("^Pages: +2$"), QRegularExpression::MultilineOption)
                 .match(info)
                 .hasMatch(),
             qPrintable(info));
    // Even so, the pages come out as Letter size.
    QVERIFY2(info.contains(QLatin1String("612 x 792 pts (letter)")), qPrintable(info));
    const PageWords pages = readWords(path, &ok);
    QVERIFY(ok);
    QCOMPARE(pages.size(), 2);
    const QList<QList<Word>> to = findText(pages.at(0), QStringLiteral("To:"));
    QCOMPARE(to.size(), 1);
    // "To:" must sit at 11, 67 mm, the same sheet position textAtItsPlace expects: its box at 1,
    // 57 plus the 10 mm printable-area offset.
    QVERIFY2(qAbs(to.first().first().left - 11.0) <= 1.0 && qAbs(to.first().first().top - 67.0) <= 1.0,
             qPrintable(QStringLiteral("%1, %2").arg(to.first().first().left).arg(to.first().first().top)));
    // "2" may appear more than once on page 2, so any single occurrence at 192.3, 225 mm is
    // enough.
    const QList<QList<Word>> page = findText(pages.at(1), QStringLiteral("2"));
    QVERIFY(std::any_of(page.begin(), page.end(), [](const QList<Word>& w) {
        return qAbs(w.first().left - 192.3) <= 1.0 && qAbs(w.first().top - 225.0) <= 1.0;
    }));
}

// This is the full application macro, not the GUI-less one, because these tests paint text through
// QPdfWriter and QPrinter.
QTEST_MAIN(TestReportPdf)
#include "tst_reportpdf.moc"
