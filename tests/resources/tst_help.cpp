// The help pages installed beside the program: one page per topic in the
// folder KSVSAVE_32, readable by the program's help window, linked together.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtTest>

namespace {
// KSV_BIN_DIR comes from the build; the help pages sit in its KSVSAVE_32 subfolder.
QString helpFolder()
{
    return QStringLiteral(KSV_BIN_DIR "/KSVSAVE_32");
}

// Returns an empty string when the file cannot be opened, which topicPage reports as a missing
// page; an empty file looks the same.
QString readPage(const QString& topic)
{
    QFile file(helpFolder() + "/" + topic + ".htm");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Only double-quoted href values are found, in any letter case; a target with a colon anywhere is
// dropped.
QStringList localLinks(const QString& html)
{
    QStringList links;
    static const QRegularExpression href(QStringLiteral("href\\s*=\\s*\"([^\"]*)\""),
                                         QRegularExpression::CaseInsensitiveOption);
    for (auto it = href.globalMatch(html); it.hasNext();) {
        const QString target = it.next().captured(1);
        if (!target.contains(QLatin1Char(':'))) // http:, mailto: and the like are not local
            links << target;
    }
    return links;
}
} // namespace

class TestHelp : public QObject
{
    Q_OBJECT
private slots:
    void topicPage_data();
    void topicPage();
    void contentsLeadsToEveryTopic();
};

void TestHelp::topicPage_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QStringList>("mentions");
    // Each row gives the page name without ".htm", its expected title, and strings the page text
    // must contain.
    QTest::newRow("HLP_CONTENTS") << "HLP_CONTENTS"
                                  << "Kestrova Energy Saving Estimator Help"
                                  << QStringList{"New Project", "Open Project", "Program Setup",
                                                 "Product Literature", "Check for update..."};
    QTest::newRow("Program_Setup") << "Program_Setup"
                                   << "Program Properties"
                                   << QStringList{"Show Customer Information on final report",
                                                  "Welcome message",
                                                  "Automatically check for updates",
                                                  "Proxy Server Settings",
                                                  "Company Address Information:",
                                                  "Prepared by:",
                                                  "Save and Exit"};
    QTest::newRow("STEP1") << "STEP1"
                           << "Step 1: Customer Information"
                           << QStringList{"Project Name:", "City / State / Zip",
                                          "Telephone number:", "E-Mail Address:", "Report Layout"};
    // The mentions include the input ranges the page states, such as "1 to 365" days per year.
    QTest::newRow("STEP2") << "STEP2"
                           << "Step 2: System Data"
                           << QStringList{"Days per Year of Operation:",
                                          "1 to 365",
                                          "Average Cars per Day:",
                                          "1 to 9,999",
                                          "Programmed Look Back Distance:",
                                          "Total Motor Power:",
                                          "0.2 to 5,000",
                                          "Cost per kWh:",
                                          "0 to 10",
                                          "Reduced Speed Runtime Handicap",
                                          "0 to 1,000,000"};
    // The mentions include worked figures such as "$2,531.88" and payback times in years.
    QTest::newRow("STEP3") << "STEP3"
                           << "Step 3: Energy Savings Calculation Overview"
                           << QStringList{"\"Look Back\" Period:",
                                          "Energy Consumption Savings:",
                                          "Payback Time Kestrova Only:",
                                          "Never",
                                          "Immediately",
                                          "$2,531.88",
                                          "1.580 Years",
                                          "5.529 Years"};
    QTest::newRow("STEP4") << "STEP4"
                           << "Step 4: Energy Estimation Report"
                           << QStringList{"View Energy Estimation Report",
                                          "Print Energy Estimation Report",
                                          "PDF Format (Adobe Acrobat Reader)",
                                          "RTF Format (Word)",
                                          "HTML Format (Web browser)",
                                          "XLS (Excel)",
                                          "Tiff (Tagged Image File Format)",
                                          "Create E-Mail",
                                          "Save Estimation"};
}

void TestHelp::topicPage()
{
    QFETCH(QString, topic);
    QFETCH(QString, heading);
    QFETCH(QStringList, mentions);

    const QString html = readPage(topic);
    QVERIFY2(!html.isEmpty(), qPrintable(helpFolder() + "/" + topic + ".htm is missing"));
    QVERIFY(!html.contains(QLatin1String("<script"), Qt::CaseInsensitive));

    QTextDocument document;
    // setHtml turns the <title> element into the DocumentTitle meta information and decodes
    // entities, so the plain text holds only shown characters.
    document.setHtml(html);
    const QString text = document.toPlainText();
    // More than 1500 characters of plain text rules out a stub page.
    QVERIFY2(text.size() > 1500, qPrintable(QString::number(text.size())));
    QCOMPARE(document.metaInformation(QTextDocument::DocumentTitle), heading);
    QVERIFY(text.contains(heading));
    for (const QString& mention : mentions)
        QVERIFY2(text.contains(mention), qPrintable(topic + ": " + mention));

    // Markup the help window did not understand would show up as raw text.
    QVERIFY2(!text.contains(QLatin1Char('<')), qPrintable(topic));
    // Any entity left in the plain text was one the parser did not know; the failure message shows
    // the first one found.
    static const QRegularExpression rawEntity(QStringLiteral("&#?[A-Za-z0-9]+;"));
    QVERIFY2(!rawEntity.match(text).hasMatch(), qPrintable(rawEntity.match(text).captured()));

    // Shown as the help window shows it, the page takes the look of the
    // shared stylesheet: its main heading in the heading colour.
    QTextBrowser browser;
    // Loading through setSource resolves relative references, such as a linked stylesheet, against
    // the page's own folder.
    browser.setSource(QUrl::fromLocalFile(helpFolder() + "/" + topic + ".htm"));
    // find returns a null cursor when the heading is absent; otherwise its char format is read at
    // the end of the match.
    const QTextCursor found = browser.document()->find(heading);
    QVERIFY2(!found.isNull(), qPrintable(topic));
    QCOMPARE(found.charFormat().foreground().color(), QColor(0x1B, 0x4F, 0x8F));

    // Every page links back to the contents, and every link leads to a page.
    const QStringList links = localLinks(html);
    // The contents page is the link target itself, so it is exempt from linking back.
    if (topic != QLatin1String("HLP_CONTENTS"))
        QVERIFY(links.contains(QLatin1String("HLP_CONTENTS.htm")));
    for (const QString& link : links) {
        // Strips an anchor, so "STEP2.htm#days" is checked as "STEP2.htm"; a link of only "#x"
        // leaves an empty name and checks the folder.
        const QString file = link.section(QLatin1Char('#'), 0, 0);
        QVERIFY2(QFile::exists(helpFolder() + "/" + file), qPrintable(topic + " -> " + link));
    }
}

void TestHelp::contentsLeadsToEveryTopic()
{
    // If the contents page is missing, readPage returns an empty string, no links are found and
    // every topic check fails.
    const QStringList links = localLinks(readPage(QStringLiteral("HLP_CONTENTS")));
    // The topic pointer doubles as the failure message.
    for (const char* topic : {"Program_Setup", "STEP1", "STEP2", "STEP3", "STEP4"})
        QVERIFY2(links.contains(QLatin1String(topic) + ".htm"), topic);
}

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
