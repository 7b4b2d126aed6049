// The product brochures written at build time beside the program, and the
// build tool that writes them.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The exit code stays -1 when the process times out or does not end normally, so checks against 0
// or 1 fail in that case.
struct Run
{
    int exitCode = -1;
    QString output;
    QString errors;
};

Run run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets tools that use the GUI run without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    Run result;
    // Waits up to 20000 ms, that is 20 seconds; on a timeout or crash the output and error texts
    // are left empty.
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.output = QString::fromUtf8(process.readAllStandardOutput());
    result.errors = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Checks a PDF: exactly one US Letter page whose text holds `expected`.
void checkOnePageLetterPdf(const QString& path, const QString& expected)
{
    QVERIFY2(QFile::exists(path), qPrintable(path + " is missing"));
    // Relies on the pdfinfo and pdftotext tools being found on the path.
    const Run info = run(QStringLiteral("pdfinfo"), {path});
    QCOMPARE(info.exitCode, 0);
    // Static, so each pattern is compiled once; MultilineOption makes ^ and $ match at every line
    // of the pdfinfo output.
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)$"),
                                          QRegularExpression::MultilineOption);
    static const QRegularExpression size(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                         QRegularExpression::MultilineOption);
    // Without a Pages line the capture is empty and the comparison with "1" fails.
    QCOMPARE(pages.match(info.output).captured(1), QStringLiteral("1"));
    const QRegularExpressionMatch pageSize = size.match(info.output);
    QVERIFY2(pageSize.hasMatch(), qPrintable(info.output));
    // A point is 1/72 inch, so 8.5 x 11 inches gives 612 x 792; rounding accepts outputs such as
    // "612.0".
    QCOMPARE(qRound(pageSize.captured(1).toDouble()), 612);
    QCOMPARE(qRound(pageSize.captured(2).toDouble()), 792);

    const Run text = run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    QCOMPARE(text.exitCode, 0);
    // simplified() turns line breaks into single spaces, so a name split over two lines, such as
    // "Orvanta" then "Vacuum Systems", still matches.
    QVERIFY2(text.output.simplified().contains(expected), qPrintable(text.output));
}

// A failed open records a test failure and returns from this helper without writing.
void writeFile(const QString& path, const QString& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}
} // namespace

class TestBrochures : public QObject
{
    Q_OBJECT
private slots:
    void installedBrochure_data();
    void installedBrochure();
    void toolWritesBrochure();
    void toolRejectsBadSource_data();
    void toolRejectsBadSource();
};

void TestBrochures::installedBrochure_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("product");
    // The second value is the text the PDF must hold; for some products it is a longer name than
    // the file name.
    QTest::newRow("Plenvor") << "PlenvorBrochure.pdf"
                             << "Plenvor";
    QTest::newRow("Kestrova") << "KestrovaBrochure.pdf"
                              << "Kestrova";
    QTest::newRow("Orvanta") << "OrvantaBrochure.pdf"
                             << "Orvanta Vacuum Systems";
    QTest::newRow("Bellwyn") << "BellwynBrochure.pdf"
                             << "Bellwyn Vacuum Systems";
    QTest::newRow("Quillon") << "QuillonBrochure.pdf"
                             << "Quillon";
}

void TestBrochures::installedBrochure()
{
    QFETCH(QString, file);
    QFETCH(QString, product);
    // KSV_BIN_DIR is a string literal from the build, joined to "/" at compile time.
    checkOnePageLetterPdf(QStringLiteral(KSV_BIN_DIR "/") + file, product);
}

void TestBrochures::toolWritesBrochure()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Header lines of the form "Key: value", a blank line, then the body with bold text, a heading
    // and a list.
    writeFile(dir.filePath("Sample.txt"),
              "Title: Sample Dryer Line\nTagline: A short line\nLogo: logo.svg\n\n"
              "Opening paragraph with **bold** words.\n\n## Heading\n\n- first point\n- second point\n");
    const QString pdf = dir.filePath("Sample.pdf");
    // The tool gets the artwork folder through --artwork, where it looks up logo.svg from the
    // header.
    const Run result = run(QStringLiteral(KSV_BROCHURE_TOOL),
                           {"--artwork", KSV_ARTWORK_DIR, dir.filePath("Sample.txt"), pdf});
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
    checkOnePageLetterPdf(pdf, "Sample Dryer Line");
    // Checks that the last list item reached the page as well, not only the title.
    const Run text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(text.output.contains("second point"));
}

void TestBrochures::toolRejectsBadSource_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("message");
    // Each row is a source text and a fragment that the tool's error output must contain.
    QTest::newRow("no title") << "Tagline: nothing else\n\nBody.\n"
                              << "the header has no Title";
    // The expected message has the key in lower case although the source writes "Colour".
    QTest::newRow("unknown key") << "Title: X\nColour: red\n\nBody.\n"
                                 << "unknown header key \"colour\"";
    QTest::newRow("no body") << "Title: X\n\n\n"
                             << "the brochure has no body text";
    QTest::newRow("missing logo") << "Title: X\nLogo: nowhere.svg\n\nBody.\n"
                                  << "cannot read the logo";
    QString tooLong = "Title: Long\n\n";
    // Eighty paragraphs, each followed by a blank line, give far more text than one page holds.
    for (int i = 0; i < 80; ++i)
        tooLong += "A paragraph that keeps the page filling up line after line.\n\n";
    QTest::newRow("more than a page") << tooLong << "does not fit on one page";
}

void TestBrochures::toolRejectsBadSource()
{
    QFETCH(QString, source);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath("Bad.txt"), source);
    const QString pdf = dir.filePath("Bad.pdf");
    const Run result =
        run(QStringLiteral(KSV_BROCHURE_TOOL), {"--artwork", KSV_ARTWORK_DIR, dir.filePath("Bad.txt"), pdf});
    // A rejected source must end with exit code exactly 1 and leave no PDF file behind.
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.errors.contains(message), qPrintable(result.errors));
    QVERIFY(!QFile::exists(pdf));
}

QTEST_GUILESS_MAIN(TestBrochures)
#include "tst_brochures.moc"
