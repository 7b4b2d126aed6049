// The report's export formats, each written from the example project and read
// back by a real reader of the format: an XML parser for the HTML, unzip for
// the workbook, ImageMagick's identify for the pictures, poppler for the PDF
// and an RTF reader below for the RTF.
#include "ExampleReport.h"
#include "report/EnergyReport.h"
#include "report/ReportExport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

const QString Page1Text = QStringLiteral("Days per Year of Operation:");
const QString Page2Text = QStringLiteral("Payback Time Kestrova only:");
const QString DealerText = QStringLiteral("Northgate Wash Supply");

// Runs a program to completion and returns its standard output. `ok` is set only when the program
// finished within 60 seconds, did not crash and exited with 0. A program that cannot be started,
// times out or fails leaves `ok` false, but whatever it printed is still returned.
QString run(const QString& program, const QStringList& arguments, bool* ok)
{
    QProcess process;
    process.start(program, arguments);
    *ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
          process.exitCode() == 0;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of an RTF document, page by page: groups that are not text
// (destinations marked \*, the font, colour and info tables, pictures) are
// skipped, \par and \line end a line, \page starts the next page, \uN is
// read as its character and its replacement skipped.
QStringList rtfPages(const QByteArray& rtf, QString* problem)
{
    // Text gathers into the last entry; `\page` appends a new one. A document with one page
    // therefore yields one entry, and an empty input yields a single empty string.
    QStringList pages{QString()};
    // One flag per open group, with the outermost level at the bottom. A new group inherits its
    // parent's flag, so everything inside a skipped group stays skipped until its closing brace
    // pops it.
    QList<bool> skipStack{false};
    bool skipNextChar = false;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf.at(i);
        if (c == '{') {
            skipStack.append(skipStack.last());
            continue;
        }
        if (c == '}') {
            // A closing brace with only the bottom level left has no matching opening brace, so
            // parsing stops with an empty result.
            if (skipStack.size() <= 1) {
                *problem = QStringLiteral("unbalanced brace at %1").arg(i);
                return {};
            }
            skipStack.removeLast();
            continue;
        }
        const bool skipping = skipStack.last();
        if (c == '\\') {
            const char next = i + 1 < rtf.size() ? rtf.at(i + 1) : '\0';
            // Escaped backslashes and braces are literal text, and both characters are consumed.
            if (next == '\\' || next == '{' || next == '}') {
                if (!skipping)
                    pages.last() += QLatin1Char(next);
                ++i;
                continue;
            }
            // `\*` marks the current group as an ignorable destination, so the whole group is
            // skipped whatever control word follows.
            if (next == '*') {
                skipStack.last() = true;
                ++i;
                continue;
            }
            // A control word is a run of letters and an optional signed number. A single space
            // after it is a delimiter and is consumed. `i` is left on the last consumed byte so
            // the loop's `++i` lands on the next token.
            qsizetype j = i + 1;
            while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf.at(j))))
                ++j;
            const QByteArray word = rtf.mid(i + 1, j - i - 1);
            qsizetype k = j;
            if (k < rtf.size() && rtf.at(k) == '-')
                ++k;
            while (k < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf.at(k))))
                ++k;
            const QByteArray number = rtf.mid(j, k - j);
            if (k < rtf.size() && rtf.at(k) == ' ')
                ++k;
            i = k - 1;
            // These tables and pictures hold no page text. The group is marked skipped before the
            // word itself is handled.
            if (word == "fonttbl" || word == "colortbl" || word == "info" || word == "pict")
                skipStack.last() = true;
            if (skipping)
                continue;
            if (word == "par" || word == "line")
                pages.last() += QLatin1Char('\n');
            else if (word == "page")
                pages.append(QString());
            else if (word == "tab")
                pages.last() += QLatin1Char('\t');
            else if (word == "u") {
                pages.last() += QChar(ushort(number.toShort()));
                skipNextChar = true;
            }
            continue;
        }
        // Raw line breaks in RTF source are formatting only; text lines come from `\par` and
        // `\line`.
        if (c == '\r' || c == '\n')
            continue;
        if (skipNextChar) {
            skipNextChar = false;
            continue;
        }
        if (!skipping)
            pages.last() += QLatin1Char(c);
    }
    // After the outer `{\rtf1 … }` group closes, only the bottom level remains; anything else
    // means a group was left open. In that case the pages are still returned, along with the
    // problem.
    if (skipStack.size() != 1)
        *problem = QStringLiteral("unbalanced braces at the end");
    return pages;
}

// The texts of each page element (div class "page") of an HTML export, read
// by an XML parser, so the file must also be well-formed.
QStringList htmlPages(const QByteArray& html, QString* problem)
{
    QXmlStreamReader xml(html);
    QStringList pages;
    // Start elements raise `depth` and end elements lower it. `pageDepth` holds the depth of the
    // open page div, or −1 outside any page, so text outside the pages is ignored.
    int depth = 0;
    int pageDepth = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (xml.name() == QLatin1String("div") &&
                xml.attributes().value(QLatin1String("class")) == QLatin1String("page")) {
                pages.append(QString());
                pageDepth = depth;
            } else if (xml.name() == QLatin1String("br") && pageDepth > 0) {
                // A `<br>` is read as a line end. The end of a nested div also ends a line, so
                // blocks inside a page do not run together.
                pages.last() += QLatin1Char('\n');
            }
        } else if (xml.isEndElement()) {
            if (depth == pageDepth)
                pageDepth = -1;
            else if (pageDepth > 0 && xml.name() == QLatin1String("div"))
                pages.last() += QLatin1Char('\n');
            --depth;
        } else if (xml.isCharacters() && pageDepth > 0) {
            pages.last() += xml.text();
        }
    }
    // Any XML error, including one from HTML that is not well-formed, is reported with its line,
    // even if some pages were already collected.
    if (xml.hasError())
        *problem = xml.errorString() + QStringLiteral(" at line ") + QString::number(xml.lineNumber());
    return pages;
}

// The cell texts of each sheet of a workbook, read with unzip: shared
// strings put in place, numbers as written.
QStringList workbookSheets(const QString& path, QString* problem, QStringList* numbers)
{
    // `unzip -p` prints a member of the archive to standard output. A workbook without a shared
    // strings part is reported as a problem.
    bool ok = false;
    const QString strings = run(QStringLiteral("unzip"),
                                {QStringLiteral("-p"), path, QStringLiteral("xl/sharedStrings.xml")}, &ok);
    if (!ok) {
        *problem = QStringLiteral("no shared strings");
        return {};
    }
    QStringList shared;
    QXmlStreamReader sx(strings);
    // Collects the text of each `<t>` in order, so the list index matches the index that string
    // cells store in their `<v>`.
    while (sx.readNextStartElement() || !sx.atEnd()) {
        if (sx.isStartElement() && sx.name() == QLatin1String("t"))
            shared << sx.readElementText();
        else if (!sx.isStartElement())
            sx.readNext();
    }
    QStringList sheets;
    // Sheets are read as sheet1, sheet2, and so on, until unzip fails or prints nothing, so they
    // must be numbered without gaps.
    for (int n = 1;; ++n) {
        const QString sheet =
            run(QStringLiteral("unzip"),
                {QStringLiteral("-p"), path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(n)}, &ok);
        if (!ok || sheet.isEmpty())
            break;
        QString cells;
        QXmlStreamReader x(sheet);
        QString type;
        while (!x.atEnd()) {
            x.readNext();
            // A cell's `t` attribute is remembered until its value arrives. `"s"` means the value
            // is an index into the shared strings; a cell without `t` gets an empty type and is
            // taken as a number.
            if (x.isStartElement() && x.name() == QLatin1String("c"))
                type = x.attributes().value(QLatin1String("t")).toString();
            else if (x.isStartElement() && x.name() == QLatin1String("v")) {
                const QString v = x.readElementText();
                // For example, `<c t="s"><v>3</v></c>` becomes the fourth shared string, while
                // `<c><v>365</v></c>` is kept as "365" and also goes to `numbers`. Each cell ends
                // with a tab and each row with a line break.
                if (type == QLatin1String("s"))
                    cells += shared.value(v.toInt()) + QLatin1Char('\t');
                else {
                    cells += v + QLatin1Char('\t');
                    *numbers << v;
                }
            } else if (x.isEndElement() && x.name() == QLatin1String("row"))
                cells += QLatin1Char('\n');
        }
        sheets << cells;
    }
    return sheets;
}

} // namespace

class TestReportExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writesEveryFormat_data();
    void writesEveryFormat();
    void imagesAtTheChosenResolution_data();
    void imagesAtTheChosenResolution();
    void unwritableFolderLeavesNothing_data();
    void unwritableFolderLeavesNothing();
    void existingFileReplaced();
    void pageNumbersInImageNames_data();
    void pageNumbersInImageNames();
    void documentTextsEscaped();

private:
    // Prepared once in `initTestCase` from the example project and used by every test.
    PreparedReport m_report;
};

void TestReportExport::initTestCase()
{
    AnalysisTextMap texts;
    QString error;
    QVERIFY2(LoadExampleTexts(texts, &error), qPrintable(error));
    m_report = PrepareEnergyReport(texts, ExampleOptions());
    // Every later check expects exactly two pages, one with the first-page captions and one with
    // the second.
    QCOMPARE(m_report.pages.size(), 2);
}

void TestReportExport::writesEveryFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("pdf") << "pdf" << QStringList{"report.pdf"};
    QTest::newRow("rtf") << "rtf" << QStringList{"report.rtf"};
    QTest::newRow("html") << "html" << QStringList{"report.html"};
    QTest::newRow("xlsx") << "xlsx" << QStringList{"report.xlsx"};
    QTest::newRow("gif") << "gif" << QStringList{"report.1.gif", "report.2.gif"};
    QTest::newRow("bmp") << "bmp" << QStringList{"report.1.bmp", "report.2.bmp"};
    QTest::newRow("jpeg") << "jpeg" << QStringList{"report.1.jpg", "report.2.jpg"};
    QTest::newRow("tiff") << "tiff" << QStringList{"report.tif"};
}

void TestReportExport::writesEveryFormat()
{
    QFETCH(QString, format);
    QFETCH(QStringList, files);
    QTemporaryDir dir;
    const auto kind = ExportFormatFromName(format);
    QVERIFY(kind);
    // The target takes its suffix from the first expected file. For example, "report.1.gif" gives
    // "report.gif", and the writer is expected to number the pages itself.
    const QString target =
        dir.filePath(QStringLiteral("report.") + files.first().section(QLatin1Char('.'), -1));
    QString error;
    QList<int> steps;
    // The progress callback records each reported step; it only has to be called at least once.
    QVERIFY2(WriteReportFile(m_report, *kind, target, {}, &error, [&](int done, int) { steps << done; }),
             qPrintable(error));
    QVERIFY(!steps.isEmpty());
    // Hidden files are listed too, so a leftover temporary file beside the output would make the
    // comparison fail.
    QStringList written = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    written.sort();
    QCOMPARE(written, files);
    // Every file is as readable to others as any new file of the user.
    QFile fresh(dir.filePath(QStringLiteral("fresh")));
    QVERIFY(fresh.open(QIODevice::WriteOnly));
    fresh.close();
    for (const QString& f : files)
        QCOMPARE(QFile::permissions(dir.filePath(f)), fresh.permissions());

    const QString first = dir.filePath(files.first());
    bool ok = false;
    QStringList pages;
    QString problem;
    if (format == QLatin1String("pdf")) {
        const QString info = run(QStringLiteral("pdfinfo"), {first}, &ok);
        QVERIFY(ok);
        // pdfinfo must report exactly two pages. pdftotext then extracts one page at a time,
        // keeping the layout, and writes it to standard output ("-").
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
        for (int p = 1; p <= 2; ++p)
            pages << run(QStringLiteral("pdftotext"),
                         {QStringLiteral("-f"), QString::number(p), QStringLiteral("-l"), QString::number(p),
                          QStringLiteral("-layout"), first, QStringLiteral("-")},
                         &ok);
    } else if (format == QLatin1String("rtf")) {
        QFile file(first);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray rtf = file.readAll();
        // The file must open as an RTF document whose generator group is present. That group is
        // marked `\*`, so `rtfPages` skips it.
        QVERIFY(rtf.startsWith("{\\rtf1"));
        QVERIFY(rtf.contains("{\\*\\generator KSVSAVE"));
        pages = rtfPages(rtf, &problem);
    } else if (format == QLatin1String("html")) {
        QFile file(first);
        QVERIFY(file.open(QIODevice::ReadOnly));
        pages = htmlPages(file.readAll(), &problem);
    } else if (format == QLatin1String("xlsx")) {
        QStringList numbers;
        pages = workbookSheets(first, &problem, &numbers);
        QVERIFY2(!numbers.isEmpty(), "no cell holds a number");
        // The dealer block is the first row of the first sheet.
        QVERIFY2(pages.value(0).section(QLatin1Char('\n'), 0, 0).contains(DealerText),
                 qPrintable(pages.value(0)));
        // A caption and its value share a row, the value right beside it.
        QVERIFY(
            pages.value(0).contains(QRegularExpression(QStringLiteral("Days per Year of Operation:\\t\\d"))));
    } else {
        // For each image frame, identify prints its width, height and mean intensity (0 black, 1
        // white). Each of the two paged formats writes two one-frame files, and the TIFF holds
        // both pages as two frames, so either way there are two lines.
        QStringList arguments{QStringLiteral("-format"), QStringLiteral("%w %h %[fx:mean]\\n")};
        for (const QString& f : files)
            arguments << dir.filePath(f);
        const QStringList lines =
            run(QStringLiteral("identify"), arguments, &ok).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(ok);
        QCOMPARE(lines.size(), 2);
        for (const QString& line : lines) {
            const QStringList v = line.split(QLatin1Char(' '));
            QCOMPARE(v.value(0).toInt(), 1275); // 8.5 in at 150 dpi
            QCOMPARE(v.value(1).toInt(), 1650); // 11 in
            // White paper with print on it: mostly white, not blank.
            QVERIFY2(v.value(2).toDouble() > 0.8 && v.value(2).toDouble() < 0.999, qPrintable(line));
        }
        // Images carry no readable text, so the page-text checks below are skipped.
        return;
    }
    // PDF, RTF, HTML and XLSX all end here: each must give two pages or sheets, with the
    // first-page caption and the dealer block only on the first and the second-page caption on the
    // second.
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(pages.size(), 2);
    QVERIFY2(pages.at(0).contains(Page1Text) && pages.at(0).contains(DealerText), qPrintable(pages.at(0)));
    QVERIFY2(!pages.at(0).contains(Page2Text), qPrintable(pages.at(0)));
    QVERIFY2(pages.at(1).contains(Page2Text), qPrintable(pages.at(1)));
}

void TestReportExport::imagesAtTheChosenResolution_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("dpi");
    QTest::newRow("bmp 96") << "bmp" << 96;
    QTest::newRow("jpeg 200") << "jpeg" << 200;
    QTest::newRow("tiff 150") << "tiff" << 150;
    QTest::newRow("tiff 72") << "tiff" << 72;
}

void TestReportExport::imagesAtTheChosenResolution()
{
    QFETCH(QString, format);
    QFETCH(int, dpi);
    QTemporaryDir dir;
    const auto kind = ExportFormatFromName(format);
    QVERIFY(kind);
    // `ExportFormatSuffix` names the target, and `ExportTargetFiles` lists the files the writer
    // produces for two pages, so one loop covers both per-page files and a single TIFF.
    const QString target = dir.filePath(QStringLiteral("r.") + ExportFormatSuffix(*kind));
    ReportExportSettings settings;
    settings.dpi = dpi;
    QString error;
    QVERIFY2(WriteReportFile(m_report, *kind, target, settings, &error), qPrintable(error));
    // With `-units PixelsPerInch`, `%x` prints the stored resolution in pixels per inch. It is
    // rounded because identify may print a fraction.
    QStringList arguments{QStringLiteral("-units"), QStringLiteral("PixelsPerInch"),
                          QStringLiteral("-format"), QStringLiteral("%w %h %x\\n")};
    for (const QString& f : ExportTargetFiles(*kind, target, 2))
        arguments << f;
    bool ok = false;
    const QStringList lines =
        run(QStringLiteral("identify"), arguments, &ok).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(ok);
    QCOMPARE(lines.size(), 2);
    for (const QString& line : lines) {
        const QStringList v = line.split(QLatin1Char(' '));
        // US Letter at the chosen resolution: at 96 dpi that is 816 × 1056 pixels, at 200 dpi 1700
        // × 2200, and at 72 dpi 612 × 792.
        QCOMPARE(v.value(0).toInt(), qRound(8.5 * dpi));
        QCOMPARE(v.value(1).toInt(), 11 * dpi);
        QCOMPARE(qRound(v.value(2).toDouble()), dpi);
    }
}

void TestReportExport::unwritableFolderLeavesNothing_data()
{
    QTest::addColumn<QString>("format");
    // One row for each format name the export offers, so a newly added format is covered
    // automatically.
    for (const QString& name : ExportFormatNameList())
        QTest::newRow(qPrintable(name)) << name;
}

void TestReportExport::unwritableFolderLeavesNothing()
{
    QFETCH(QString, format);
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("locked"));
    QString folder = dir.filePath(QStringLiteral("locked"));
    // The owner may read and enter the folder but not create files in it.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    if (QFile probe(folder + QStringLiteral("/probe")); probe.open(QIODevice::WriteOnly)) {
        // This user writes into read-only folders (root): a "folder" that is
        // a file cannot be written by anyone.
        probe.remove();
        folder = dir.filePath(QStringLiteral("plain-file"));
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QStringList before =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const auto kind = ExportFormatFromName(format);
    QVERIFY(kind);
    QString error;
    QVERIFY(!WriteReportFile(m_report, *kind, folder + QStringLiteral("/report.") + ExportFormatSuffix(*kind),
                             {}, &error));
    // The export must fail with a message and must leave no file or temporary file either beside
    // the folder or inside it.
    QVERIFY(!error.isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    if (QFileInfo(folder).isDir())
        QVERIFY(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    // Gives the owner write permission on "locked" again, in both branches, before `QTemporaryDir`
    // removes the tree.
    QFile::setPermissions(dir.filePath(QStringLiteral("locked")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestReportExport::existingFileReplaced()
{
    // Written over an existing file without a question; only the new file
    // stays, no temporary file beside it.
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("report.xlsx"));
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QString error;
    // The `Xls` format writes the ".xlsx" target given. A file larger than 1000 bytes shows that
    // the three-byte old content was replaced, and the listing shows that no temporary file
    // remains.
    QVERIFY2(WriteReportFile(m_report, ExportFormat::Xls, target, {}, &error), qPrintable(error));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.xlsx"});
    QVERIFY(QFileInfo(target).size() > 1000);
}

void TestReportExport::pageNumbersInImageNames_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("gif") << "gif"
                         << "/out/report.gif" << QStringList{"/out/report.1.gif", "/out/report.2.gif"};
    QTest::newRow("no suffix") << "bmp"
                               << "/out/report" << QStringList{"/out/report.1", "/out/report.2"};
    QTest::newRow("dot in folder") << "jpeg"
                                   << "/out.d/report" << QStringList{"/out.d/report.1", "/out.d/report.2"};
    QTest::newRow("two dots") << "jpeg"
                              << "/out/a.b.jpg" << QStringList{"/out/a.b.1.jpg", "/out/a.b.2.jpg"};
    QTest::newRow("hidden name") << "gif"
                                 << "/out/.gif" << QStringList{"/out/.gif.1", "/out/.gif.2"};
    QTest::newRow("tiff keeps one file") << "tiff"
                                         << "/out/r.tif" << QStringList{"/out/r.tif"};
}

void TestReportExport::pageNumbersInImageNames()
{
    QFETCH(QString, format);
    QFETCH(QString, path);
    QFETCH(QStringList, files);
    // `ExportTargetFiles` only computes names, so "/out" does not need to exist. The page number
    // goes before the last suffix of the file name, or at its end when there is none. A dot in a
    // folder name or at the start of a hidden name does not count as a suffix, and TIFF keeps one
    // file.
    QCOMPARE(ExportTargetFiles(*ExportFormatFromName(format), path, 2), files);
}

void TestReportExport::documentTextsEscaped()
{
    // Markup characters a dealer may type come out as text, never as markup.
    PreparedReport report = m_report;
    // The text holds HTML tags and an ampersand, RTF braces around a control word, and accented
    // letters. Both readers decode escapes, so the text can appear verbatim only if the writers
    // escaped it. For example, an unescaped `{\par}` would be read as a line break.
    const QString typed = QStringLiteral("<b>Smith & Sons</b> {\\par} \u00e9t\u00e9");
    report.pages[0].object(QStringLiteral("COMPANY_INFO_FIELD"))->text = typed;
    QTemporaryDir dir;
    QString error;
    QVERIFY2(WriteReportHtml(report, dir.filePath(QStringLiteral("r.html")), &error), qPrintable(error));
    QVERIFY2(WriteReportRtf(report, dir.filePath(QStringLiteral("r.rtf")), &error), qPrintable(error));
    QFile html(dir.filePath(QStringLiteral("r.html")));
    QFile rtf(dir.filePath(QStringLiteral("r.rtf")));
    QVERIFY(html.open(QIODevice::ReadOnly) && rtf.open(QIODevice::ReadOnly));
    QString problem;
    const QStringList htmlText = htmlPages(html.readAll(), &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(htmlText.value(0).contains(typed));
    const QStringList rtfText = rtfPages(rtf.readAll(), &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // Escaping must not add or lose pages; an RTF `\page` taken from the typed text would show up
    // here as a third page.
    QCOMPARE(rtfText.size(), 2);
    QVERIFY(rtfText.value(0).contains(typed));
}

QTEST_MAIN(TestReportExport)
#include "tst_reportexport.moc"
