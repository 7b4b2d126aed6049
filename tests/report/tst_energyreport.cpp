// The filling of the energy report: which text, picture and visibility each
// named object gets from the analysis texts and the report options, the
// preparation of the two pages, and what the page painter draws of them.
#include "ExampleReport.h"
#include "analysis/AnalysisTexts.h"
#include "analysis/EnergyCalculation.h"
#include "common/GlobalState.h"
#include "properties/ProgramOptions.h"
#include "report/EnergyReport.h"
#include "report/ReportArtwork.h"
#include "report/ReportPainter.h"
#include "support/GuiTestSupport.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Fills four of the eight customer fields (company, name, title, telephone). With the customer
// block shown, this gives three lines: the company, "title name", and "Tel: number".
void setCustomer(AnalysisTextMap& texts)
{
    texts.setText(QStringLiteral("Companyfor"), QStringLiteral("Bright Wave Car Wash"));
    texts.setText(QStringLiteral("PREPFOR"), QStringLiteral("Dana Whitfield"));
    texts.setText(QStringLiteral("Titlefor"), QStringLiteral("Site Manager"));
    texts.setText(QStringLiteral("Telfor"), QStringLiteral("555 0142"));
}

// The object of that name on either page of a prepared report.
const ReportObject& find(const PreparedReport& report, const QString& name)
{
    // Searches the pages in order, so a name found on page one wins. A missing name aborts the
    // whole run through qFatal instead of failing one test.
    for (const ReportPage& page : report.pages)
        if (const ReportObject* object = page.object(name))
            return *object;
    qFatal("no report object %s", qPrintable(name));
}

// Same lookup on a freshly loaded template. It returns a copy, so a test can change the object or
// pass it to EnergyReportBeforePrint without affecting later loads.
ReportObject templateObject(const QString& name)
{
    for (const ReportPage& page : LoadEnergyReportTemplate().pages)
        if (const ReportObject* object = page.object(name))
            return *object;
    qFatal("no template object %s", qPrintable(name));
}

// A page drawn on a white image at 4 pixels per millimetre.
constexpr double PixelsPerMm = 4;
// Sizes the image from the paper size at 4 pixels per millimetre, so US Letter (215.9 by 279.4 mm)
// becomes 864 by 1118 pixels after rounding. The whole image is the painting target.
QImage paint(const ReportPage& page)
{
    QImage image(qRound(page.paperSize.width() * PixelsPerMm), qRound(page.paperSize.height() * PixelsPerMm),
                 QImage::Format_RGB32);
    // 4 pixels per mm is 4000 per metre. Setting it gives the image a resolution that matches the
    // page, so point-sized text is drawn to scale.
    image.setDotsPerMeterX(qRound(PixelsPerMm * 1000));
    image.setDotsPerMeterY(qRound(PixelsPerMm * 1000));
    // A white background means any pixel that is not white was painted by the report.
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintReportPage(painter, page, QRectF(0, 0, image.width(), image.height()));
    return image;
}

// How many pixels inside a rectangle of the printable area (millimetres)
// are not white.
int inked(const QImage& image, const QRectF& mm)
{
    // Adds 10 mm to move from the printable area to paper coordinates, matching the template's 10
    // mm margins. For example, (9.5, 70, 1, 10) becomes pixels x 78 to 81 and y 320 to 359.
    // toAlignedRect rounds outward, so partly covered pixels count, and intersected clips to the
    // image.
    const QRect r = QRectF((mm.left() + 10) * PixelsPerMm, (mm.top() + 10) * PixelsPerMm,
                           mm.width() * PixelsPerMm, mm.height() * PixelsPerMm)
                        .toAlignedRect()
                        .intersected(image.rect());
    int count = 0;
    // The bounds are inclusive because QRect's right() and bottom() are the last pixel. A
    // rectangle clipped entirely off the image has right() below left(), so the loops do not run
    // and the count is 0.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            count += image.pixel(x, y) != qRgb(255, 255, 255);
    return count;
}

} // namespace

// Data-driven slots come in pairs: each _data function adds rows whose columns the slot of the
// same name fetches, and the slot runs once per row.
class TestEnergyReport : public QObject
{
    Q_OBJECT
private slots:
    void templateStyles_data();
    void templateStyles();
    void templateShapes_data();
    void templateShapes();
    void valueBoxesHoldPlaceholder();
    void importantNoteOnBothPages();

    void customerBlock_data();
    void customerBlock();
    void customerInfoSwitch_data();
    void customerInfoSwitch();
    void valueObjects_data();
    void valueObjects();
    void valueEdgeCases_data();
    void valueEdgeCases();
    void dealerTextsAndProject();
    void titles_data();
    void titles();
    void companyLogo_data();
    void companyLogo();
    void objectsWithoutRuleStayAsTemplate();

    void twoNumberedPagesPreparedAfresh();
    void optionsFromProgram();

    void hiddenObjectsAreNotDrawn_data();
    void hiddenObjectsAreNotDrawn();
    void customLogoIsDrawn();
    void memoWrapsOnlyInTallBoxes();

    void savingsChartOnPageTwo_data();
    void savingsChartOnPageTwo();
    void savingsChartAfterAStoppedCalculation();

    void artworkTexts_data();
    void artworkTexts();
};

// Each row names a template memo and its expected point size, bold, underline, colour and
// horizontal alignment.
void TestEnergyReport::templateStyles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("alignment");
    // Kept as int so the rows can be compared with the object's alignment cast to int.
    const int left = Qt::AlignLeft, right = Qt::AlignRight, centre = Qt::AlignHCenter;
    QTest::newRow("heading") << "NORMAL_OPERATION_TITLE" << 12.0 << true << true << QColor(Qt::blue) << left;
    QTest::newRow("block title") << "APPLICATION_TYPE" << 12.0 << true << false << QColor(Qt::black) << left;
    QTest::newRow("label") << "N001_LABEL" << 10.0 << false << false << QColor(Qt::black) << left;
    QTest::newRow("value") << "P006" << 10.0 << false << false << QColor(Qt::black) << right;
    QTest::newRow("caption") << "PREPARED_BY_FIELD" << 10.0 << true << false << QColor(Qt::black) << left;
    QTest::newRow("caption right") << "Memo14" << 10.0 << true << false << QColor(Qt::black) << right;
    QTest::newRow("caption centred") << "PRINT_TITLE_FIELD2" << 10.0 << true << false << QColor(Qt::black)
                                     << centre;
    QTest::newRow("note") << "Memo81" << 8.0 << false << false << QColor(0x80, 0x80, 0x80) << left;
    QTest::newRow("note in black") << "Memo18" << 8.0 << false << false << QColor(Qt::black) << left;
    QTest::newRow("page label") << "Memo33" << 10.0 << false << false << QColor(Qt::black) << right;
    QTest::newRow("page number") << "Memo29" << 10.0 << false << false << QColor(Qt::black) << left;
}

// Every row must name a memo. A label, value or note turning into another kind fails here before
// its style is checked.
void TestEnergyReport::templateStyles()
{
    QFETCH(QString, name);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(bool, underline);
    QFETCH(QColor, color);
    QFETCH(int, alignment);
    const ReportObject object = templateObject(name);
    QCOMPARE(object.kind, ReportObjectKind::Memo);
    QCOMPARE(object.font.pointSize, points);
    QCOMPARE(object.font.bold, bold);
    QCOMPARE(object.font.underline, underline);
    QCOMPARE(object.color, color);
    // An exact integer match: a value box must be plain AlignRight with no vertical flag added.
    QCOMPARE(int(object.alignment), alignment);
}

// Rectangles are in millimetres of the printable area. A zero height marks a horizontal line and a
// zero width a vertical one; for example, Line3 runs down from (96, 109) for 92 mm.
void TestEnergyReport::templateShapes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<ReportObjectKind>("kind");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QColor>("frame");
    const QColor black(Qt::black), silver(0xc0, 0xc0, 0xc0);
    const auto Line = ReportObjectKind::Line, Frame = ReportObjectKind::Rectangle;
    QTest::newRow("Line1") << "Line1" << Line << QRectF(3, 109, 187, 0) << black;
    QTest::newRow("Line2") << "Line2" << Line << QRectF(3, 200, 187, 0) << black;
    QTest::newRow("Line3") << "Line3" << Line << QRectF(96, 109, 0, 92) << black;
    QTest::newRow("Line4") << "Line4" << Line << QRectF(3, 10, 190, 0) << black;
    QTest::newRow("Line5") << "Line5" << Line << QRectF(83, 10, 0, 118) << black;
    QTest::newRow("Line6") << "Line6" << Line << QRectF(3, 128, 189, 0) << black;
    QTest::newRow("Line7") << "Line7" << Line << QRectF(3, 80, 80, 0) << black;
    QTest::newRow("Line8") << "Line8" << Line << QRectF(3, 192, 189, 0) << black;
    QTest::newRow("SHAPE2") << "SHAPE2" << Frame << QRectF(10, 56, 72, 30) << silver;
    QTest::newRow("PREPARED_BY_SHAPE") << "PREPARED_BY_SHAPE" << Frame << QRectF(117, 56, 72, 30) << silver;
    // For pictures the colour column is not used; templateShapes checks the fit and the artwork
    // instead.
    QTest::newRow("COMPANY_LOGO_FIELD")
        << "COMPANY_LOGO_FIELD" << ReportObjectKind::Picture << QRectF(3, 0, 66.1, 22.8) << black;
    // This is the same rectangle that hiddenObjectsAreNotDrawn probes for the title graphic.
    QTest::newRow("MAIN_LOGO") << "MAIN_LOGO" << ReportObjectKind::Picture << QRectF(123.5, 2, 69.3, 16.4)
                               << black;
}

void TestEnergyReport::templateShapes()
{
    QFETCH(QString, name);
    QFETCH(ReportObjectKind, kind);
    QFETCH(QRectF, rect);
    QFETCH(QColor, frame);
    const ReportObject object = templateObject(name);
    QCOMPARE(object.kind, kind);
    QCOMPARE(object.rect, rect);
    // Every listed shape must be visible in the template itself; only the preparation may hide it.
    QVERIFY(object.visible);
    if (kind == ReportObjectKind::Picture) {
        // The maker's logo sits at its own size, the title graphic fills
        // its box.
        QCOMPARE(object.fit,
                 name == QLatin1String("MAIN_LOGO") ? ReportPictureFit::Stretch : ReportPictureFit::Natural);
        // Our own artwork, at the size of the maker's bitmaps.
        QSvgRenderer artwork(object.pictureFile);
        // The picture file must be an SVG the renderer can load; an unreadable file fails here
        // with its path in the message.
        QVERIFY2(artwork.isValid(), qPrintable(object.pictureFile));
        QCOMPARE(artwork.defaultSize(), name == QLatin1String("MAIN_LOGO") ? QSize(262, 62) : QSize(198, 80));
    } else {
        QCOMPARE(object.frameColor, frame);
    }
}

void TestEnergyReport::valueBoxesHoldPlaceholder()
{
    // The template must be the two-page standard report by its name and description.
    const ReportTemplate report = LoadEnergyReportTemplate();
    QCOMPARE(report.name, QStringLiteral("Energy Saving Estimator"));
    QCOMPARE(report.description, QStringLiteral("Standard Report"));
    QCOMPARE(report.pages.size(), 2);
    QStringList values;
    // arg with width 3 and '0' padding gives N001 through N015.
    for (int i = 1; i <= 15; ++i)
        values << QStringLiteral("N%1").arg(i, 3, 10, QLatin1Char('0'));
    // All result labels except M001 and M002 are checked along with the entry boxes.
    for (const QString& name : ResultLabelNames())
        if (name != QLatin1String("M001") && name != QLatin1String("M002"))
            values << name;
    for (const QString& name : values) {
        const ReportObject object = templateObject(name);
        // Each value box holds the same placeholder text and is one 5 mm line, right-aligned, 24
        // to 28 mm wide.
        QCOMPARE(object.text, QStringLiteral("$ 0,000"));
        QCOMPARE(object.rect.height(), 5.0);
        QCOMPARE(object.alignment, Qt::AlignRight);
        QVERIFY2(object.rect.width() >= 24 && object.rect.width() <= 28, qPrintable(name));
    }
    for (const ReportPage& page : report.pages) {
        // 215.9 by 279.4 mm is US Letter. The 10 mm margins are what inked and the other pixel
        // probes add to every coordinate.
        QCOMPARE(page.paperSize, QSizeF(215.9, 279.4));
        QCOMPARE(page.margins, QMarginsF(10, 10, 10, 10));
    }
}

void TestEnergyReport::importantNoteOnBothPages()
{
    // Compared character for character, including the double spaces and the \r\n breaks, so any
    // change to the template's note must be made here too.
    const QString note = QStringLiteral("Important Note: This energy calculator does not consider possible "
                                        "savings from peak demand billing rate "
                                        "reduction, reduced  repair cost and increases in \r\n"
                                        "service life.  It only considers energy savings from reducing the "
                                        "fan speed during the \"Look Back\" "
                                        "periods.  It unrealistically spreads demand accross \r\n"
                                        "time evenly.  It provides a handicap input to allow the prospective "
                                        "operator to hypothetically handicap "
                                        "accuracy results.  This calculator is a tool to assist\r\n"
                                        "you in making a decision.  It does not represent actual savings nor "
                                        "should it be relied upon exclusively "
                                        "in the decision making process.  It represents a \r\n"
                                        "fairly accurate estimate of potential savings.\r\n");
    // An empty text map shows that the note depends on neither the analysis nor the customer.
    const PreparedReport report = PrepareEnergyReport(AnalysisTextMap(), ExampleOptions());
    // Both memos must carry the same text at the same rectangle. find looks on both pages, so each
    // name may sit on either page.
    for (const char* name : {"Memo27", "Memo18"}) {
        const ReportObject& object = find(report, QLatin1String(name));
        QCOMPARE(object.text, note);
        QCOMPARE(object.rect, QRectF(1, 230, 194, 20));
    }
}

// The eight fields follow the order of names in customerBlock. Each expected line ends in \r; the
// title comes before the name, and telephone and fax share one line joined by " / ".
void TestEnergyReport::customerBlock_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("fields"); // company, name, title, address, zip, country, tel, fax
    QTest::addColumn<QString>("expected");
    QTest::newRow("every field")
        << "" << QStringList{"Bright Wave", "Dana", "Mrs.",  "1420 Harbor Road",
                             "Springfield", "USA",  "555 1", "555 2"}
        << "Bright Wave\rMrs. Dana\r1420 Harbor Road\rSpringfield\rUSA\rTel: 555 1 / Fax: 555 2\r";
    QTest::newRow("name without title") << "" << QStringList{"", "Dana", "", "", "", "", "", ""} << "Dana\r";
    // A title without a name produces no line at all.
    QTest::newRow("title without name") << "" << QStringList{"", "", "Mrs.", "", "", "", "", ""} << "";
    QTest::newRow("telephone only") << "" << QStringList{"", "", "", "", "", "", "555 1", ""}
                                    << "Tel: 555 1\r";
    QTest::newRow("fax only") << "" << QStringList{"", "", "", "", "", "", "", "555 2"} << "Fax: 555 2\r";
    QTest::newRow("none") << "" << QStringList{"", "", "", "", "", "", "", ""} << "";
    // Empty fields leave no blank lines; only the filled ones appear, in their usual order.
    QTest::newRow("empty fields skipped")
        << "" << QStringList{"Bright Wave", "", "", "", "Springfield", "", "555 1", ""}
        << "Bright Wave\rSpringfield\rTel: 555 1\r";
    // The memo's existing text is kept and the block is appended after it.
    QTest::newRow("appended to the memo's text")
        << "Attn.\r" << QStringList{"Bright Wave", "", "", "", "", "", "", ""} << "Attn.\rBright Wave\r";
}

void TestEnergyReport::customerBlock()
{
    QFETCH(QString, start);
    QFETCH(QStringList, fields);
    QFETCH(QString, expected);
    // Index i of names pairs with column i of each row, so the two lists must keep the same order.
    const QStringList names{"Companyfor", "PREPFOR",    "Titlefor", "AddressFor",
                            "ZipFor",     "CountryFor", "Telfor",   "Faxfor"};
    AnalysisTextMap texts;
    for (int i = 0; i < names.size(); ++i)
        texts.setText(names.at(i), fields.at(i));
    ReportObject memo = templateObject(QStringLiteral("CUSTOMER_INFO_FIELD"));
    // The template memo starts empty, so everything in its text comes from the customer rule.
    QCOMPARE(memo.text, QString());
    memo.text = start;
    // Applies the rule to this one object in place, the same step PrepareEnergyReport performs for
    // each object.
    EnergyReportBeforePrint(memo, texts, ExampleOptions());
    QCOMPARE(memo.text, expected);
    // Visible because ExampleOptions switches the customer block on.
    QVERIFY(memo.visible);
}

void TestEnergyReport::customerInfoSwitch_data()
{
    QTest::addColumn<bool>("show");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

// Switches only the customer block, on a full preparation with the customer set by setCustomer.
void TestEnergyReport::customerInfoSwitch()
{
    QFETCH(bool, show);
    AnalysisTextMap texts;
    setCustomer(texts);
    ReportOptions options = ExampleOptions();
    options.showCustomerInfo = show;
    const PreparedReport report = PrepareEnergyReport(texts, options);
    QCOMPARE(find(report, QStringLiteral("TO_Field")).visible, show);
    QCOMPARE(find(report, QStringLiteral("SHAPE2")).visible, show);
    // Switched off, the text is emptied, not just hidden behind an invisible caption and frame.
    QCOMPARE(find(report, QStringLiteral("CUSTOMER_INFO_FIELD")).text,
             show ? QStringLiteral("Bright Wave Car Wash\rSite Manager Dana Whitfield\rTel: 555 0142\r")
                  : QString());
    // The dealer's block prints either way.
    QVERIFY(find(report, QStringLiteral("PREPARED_BY_FIELD")).visible);
    // The caption keeps the template's text; the dealer's own lines go into PREPBY_INFO_FIELD.
    QCOMPARE(find(report, QStringLiteral("PREPARED_BY_FIELD")).text, QStringLiteral("Prepared by:"));
    QVERIFY(find(report, QStringLiteral("PREPARED_BY_SHAPE")).visible);
    QCOMPARE(find(report, QStringLiteral("PREPBY_INFO_FIELD")).text,
             QStringLiteral("Chris Delaney\nSales Engineer"));
}

void TestEnergyReport::valueObjects_data()
{
    // Each row gives an object name and the exact text it should receive.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // Every control reads "v" or "u" and its own name, so a text taken from
    // the wrong control shows.
    const char* rows[][2] = {
        {"N001", "vA102 uA102Ext"}, {"N002", "vA101 uA101Ext"}, {"N003", "vA103 uA103Ext"},
        {"N004", "vA110 uA110Ext"}, {"N005", "vA111 uA111Ext"}, {"N006", "vA112 uA112Ext"},
        {"N007", "vA114 C/H"},      {"N008", "vA113 uA113Ext"}, {"N009", "vA105 uA105Ext"},
        {"N010", "vA106 uA106Ext"}, {"N011", "uA104Ext vA104"}, {"N012", "vA108 uA108Ext"},
        {"N013", "uA109Ext vA109"}, {"N014", "uA120Ext vA120"}, {"N015", "vA115 uA115Ext"},
        {"L001", "vL001 uL001E"},   {"L002", "vL002 CPD"},      {"L003", "vL003 uL003E"},
        {"L004", "vL004 CPD"},      {"L005", "vL005 uL005E"},   {"L006", "vL006 CPH"},
        {"L007", "vL007 Ft/H"},     {"L008", "vL008 Ft/s"},     {"L009", "vL009 uL009E"},
        {"P001", "vP001 uP001E"},   {"P002", "vP002 uP002E"},   {"P003", "vP003 uP003E"},
        {"P004", "vP004 uP004E"},   {"P005", "vP005 uP005E"},   {"P006", "vP006 uP006E"},
        {"P007", "vP007 Hr/Y"},     {"P008", "vP008 uP008E"},   {"P009", "vP009 uP009E"},
        {"P010", "vP010 uP010E"},   {"P011", "vP011 uP011E"},   {"K001", "vK001 uK001E"},
        {"K002", "vK002 uK001E"},   {"K003", "vK003 uK001E"},   {"K004", "vK004 uK001E"},
        {"M003", "uM003E vM003"},   {"M004", "vM004"},          {"M005", "vM005"},
    };
    // The object name is also the row's data tag, so a failure reports the object by name.
    for (const auto& row : rows)
        QTest::newRow(row[0]) << row[0] << row[1];
}

// Builds one text map in which every value and unit can be told apart, then checks a single object
// of the prepared report against its row.
void TestEnergyReport::valueObjects()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    AnalysisTextMap texts;
    QStringList controls;
    // arg with width 2 and '0' padding turns "A1" plus 1 into A101, and so on up to A120.
    for (int i = 1; i <= 20; ++i)
        controls << QStringLiteral("A1%1").arg(i, 2, 10, QLatin1Char('0'));
    controls << ResultLabelNames();
    for (const QString& control : controls) {
        // Each control gets a value "v" plus its name and unit entries under both suffixes. For
        // example, A104 gives vA104, uA104Ext and uA104E, so whichever suffix an object reads
        // shows in its text.
        texts.setText(control, QLatin1Char('v') + control);
        texts.setText(control + QStringLiteral("Ext"), QStringLiteral("u") + control + QStringLiteral("Ext"));
        texts.setText(control + QLatin1Char('E'), QStringLiteral("u") + control + QLatin1Char('E'));
    }
    const PreparedReport report = PrepareEnergyReport(texts, ExampleOptions());
    // Most objects read "value unit". N011, N013, N014 and M003 put the unit first, as with "$
    // 0.12". N007 and L002, L004, L006, L007, L008 and P007 add fixed suffixes instead of a unit
    // text, and K002 to K004 reuse K001's unit.
    QCOMPARE(find(report, name).text, expected);
}

void TestEnergyReport::valueEdgeCases_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("unitLabel");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("expected");
    // An empty value still keeps the separating space, giving " Hours".
    QTest::newRow("empty field") << "N002"
                                 << "A101"
                                 << ""
                                 << "A101Ext"
                                 << "Hours"
                                 << " Hours";
    // The value is printed as given, not reformatted: "0.12" stays "0.12" after the currency unit.
    QTest::newRow("cost per kWh") << "N011"
                                  << "A104"
                                  << "0.12"
                                  << "A104Ext"
                                  << "$"
                                  << "$ 0.12";
    QTest::newRow("rebate") << "N012"
                            << "A108"
                            << "50"
                            << "A108Ext"
                            << "$/HP"
                            << "50 $/HP";
    // The unit comes from the text map, so "kW" replaces whatever caption the form would normally
    // show.
    QTest::newRow("power in kW") << "N009"
                                 << "A105"
                                 << "90.0"
                                 << "A105Ext"
                                 << "kW"
                                 << "90.0 kW";
    // An empty unit label means no unit text is set. L002 still gets its fixed " CPD" suffix after
    // an empty value.
    QTest::newRow("empty result") << "L002"
                                  << "L002"
                                  << ""
                                  << ""
                                  << ""
                                  << " CPD";
}

void TestEnergyReport::valueEdgeCases()
{
    QFETCH(QString, name);
    QFETCH(QString, control);
    QFETCH(QString, value);
    QFETCH(QString, unitLabel);
    QFETCH(QString, unit);
    QFETCH(QString, expected);
    AnalysisTextMap texts;
    texts.setText(control, value);
    // Rows without a unit label leave the map holding only the control's value.
    if (!unitLabel.isEmpty())
        texts.setText(unitLabel, unit);
    ReportObject object = templateObject(name);
    // Goes through one template object, as in customerBlock, instead of a full preparation.
    EnergyReportBeforePrint(object, texts, ExampleOptions());
    QCOMPARE(object.text, expected);
}

void TestEnergyReport::dealerTextsAndProject()
{
    AnalysisTextMap texts;
    texts.setText(QStringLiteral("PROJECTNAME"), QStringLiteral("Tunnel dryer retrofit"));
    // PROJECT_NO_FIELD takes the PROJECTNAME text from the analysis; the two dealer fields come
    // from the options.
    const PreparedReport report = PrepareEnergyReport(texts, ExampleOptions());
    QCOMPARE(find(report, QStringLiteral("COMPANY_INFO_FIELD")).text,
             QStringLiteral("Northgate Wash Supply\n88 Mill Street\nSalem, OR 97301"));
    QCOMPARE(find(report, QStringLiteral("PREPBY_INFO_FIELD")).text,
             QStringLiteral("Chris Delaney\nSales Engineer"));
    QCOMPARE(find(report, QStringLiteral("PROJECT_NO_FIELD")).text, QStringLiteral("Tunnel dryer retrofit"));

    // Empty dealer texts replace the template's sample text.
    ReportOptions empty = ExampleOptions();
    empty.companyInfo.clear();
    QCOMPARE(find(PrepareEnergyReport(texts, empty), QStringLiteral("COMPANY_INFO_FIELD")).text, QString());
}

// Analysis kind 1 gives the first title field the fan title. The other kinds tested, 0 and 2,
// print the general title in both fields. showTitle changes only the graphic.
void TestEnergyReport::titles_data()
{
    QTest::addColumn<int>("analysisKind");
    QTest::addColumn<bool>("showTitle");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("fan analysis") << 1 << true << "Fan title"
                                  << "Print title";
    QTest::newRow("no analysis yet") << 0 << true << "Print title"
                                     << "Print title";
    QTest::newRow("vacuum analysis") << 2 << true << "Print title"
                                     << "Print title";
    QTest::newRow("title graphic off") << 1 << false << "Fan title"
                                       << "Print title";
}

// Both title fields must stay visible whatever the kind; only MAIN_LOGO follows showTitle.
void TestEnergyReport::titles()
{
    QFETCH(int, analysisKind);
    QFETCH(bool, showTitle);
    QFETCH(QString, first);
    QFETCH(QString, second);
    ReportOptions options = ExampleOptions();
    options.analysisKind = analysisKind;
    options.showTitle = showTitle;
    options.printTitle = QStringLiteral("Print title");
    options.fanPrintTitle = QStringLiteral("Fan title");
    const PreparedReport report = PrepareEnergyReport(AnalysisTextMap(), options);
    QCOMPARE(find(report, QStringLiteral("PRINT_TITLE_FIELD")).text, first);
    QCOMPARE(find(report, QStringLiteral("PRINT_TITLE_FIELD2")).text, second);
    QCOMPARE(find(report, QStringLiteral("MAIN_LOGO")).visible, showTitle);
    QVERIFY(find(report, QStringLiteral("PRINT_TITLE_FIELD")).visible);
    QVERIFY(find(report, QStringLiteral("PRINT_TITLE_FIELD2")).visible);
}

// A custom logo replaces the picture only when it is switched on, no letterhead is set and the
// file is a readable image. A switched-on logo that cannot be used hides the field instead.
void TestEnergyReport::companyLogo_data()
{
    QTest::addColumn<bool>("useCustomLogo");
    QTest::addColumn<bool>("letterhead");
    QTest::addColumn<QString>("file"); // "logo.png", "notes.png" (text), "missing.png", "folder" or ""
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("custom");
    QTest::newRow("custom logo") << true << false << "logo.png" << true << true;
    QTest::newRow("missing file") << true << false << "missing.png" << false << false;
    QTest::newRow("not a picture") << true << false << "notes.png" << false << false;
    QTest::newRow("a folder") << true << false << "folder" << false << false;
    QTest::newRow("no file name") << true << false << "" << false << false;
    // A preprinted letterhead keeps the maker's logo even with a usable custom file.
    QTest::newRow("letterhead keeps the maker's logo") << true << true << "logo.png" << true << false;
    QTest::newRow("custom logo off") << false << false << "logo.png" << true << false;
    // With the custom logo off, the file is not consulted, so a missing file still leaves the logo
    // visible.
    QTest::newRow("off, letterhead, missing") << false << true << "missing.png" << true << false;
}

void TestEnergyReport::companyLogo()
{
    QFETCH(bool, useCustomLogo);
    QFETCH(bool, letterhead);
    QFETCH(QString, file);
    QFETCH(bool, visible);
    QFETCH(bool, custom);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A solid red 80 by 40 image, recognisable by its size and colour once loaded.
    QImage logo(80, 40, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QVERIFY(logo.save(dir.filePath(QStringLiteral("logo.png"))));
    // A file with a picture's extension whose content is plain text.
    QFile notes(dir.filePath(QStringLiteral("notes.png")));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture at all");
    notes.close();
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));

    ReportOptions options = ExampleOptions();
    options.useCustomLogo = useCustomLogo;
    options.preprintedLetterhead = letterhead;
    // An empty name gives an empty file name instead of a path inside the temporary folder.
    options.logoFileName = file.isEmpty() ? QString() : dir.filePath(file);
    const ReportObject original = templateObject(QStringLiteral("COMPANY_LOGO_FIELD"));
    ReportObject object = original;
    EnergyReportBeforePrint(object, AnalysisTextMap(), options);
    QCOMPARE(object.visible, visible);
    // A custom logo must be the loaded image itself. Otherwise a visible field must equal the
    // template object in every field, so nothing else may change.
    if (custom) {
        QCOMPARE(object.picture.size(), QSize(80, 40));
        QCOMPARE(object.picture.pixel(10, 10), qRgb(255, 0, 0));
    } else if (visible) {
        QCOMPARE(object, original);
    }
}

// Compares every object that has no fill rule, page by page, with the freshly loaded template.
void TestEnergyReport::objectsWithoutRuleStayAsTemplate()
{
    // Labels, headings, lines and the static captions keep the template's
    // text and look, whatever the texts and options say.
    AnalysisTextMap texts;
    setCustomer(texts);
    // Label texts named like the objects are set to "wrong", so any label reading from the text
    // map would show.
    for (const QString& name : ResultLabelNames())
        texts.setText(name + QStringLiteral("_LABEL"), QStringLiteral("wrong"));
    const ReportTemplate original = LoadEnergyReportTemplate();
    const PreparedReport report = PrepareEnergyReport(texts, ExampleOptions());
    // Lists the objects with fill rules. The anchors require whole-name matches, so [NLPKM] and
    // three digits match N001 or M003 but not N001_LABEL, and PRINT_TITLE_FIELD2? covers both
    // title fields.
    static const QRegularExpression filled(QStringLiteral(
        "^([NLPKM]\\d\\d\\d|MAIN_LOGO|COMPANY_INFO_FIELD|PREPBY_INFO_FIELD|COMPANY_LOGO_FIELD|"
        "PROJECT_NO_FIELD|PRINT_TITLE_FIELD2?|CUSTOMER_INFO_FIELD|TO_Field|SHAPE2|Memo29|Memo32)$"));
    int compared = 0;
    for (int p = 0; p < 2; ++p) {
        for (const ReportObject& object : original.pages.at(p).objects) {
            if (filled.match(object.name).hasMatch())
                continue;
            // Looked up by name on the same page index, so an object moved to the other page fails
            // here.
            const ReportObject* prepared = report.pages.at(p).object(object.name);
            QVERIFY(prepared);
            QVERIFY2(*prepared == object, qPrintable(object.name));
            ++compared;
        }
    }
    // More than 60 comparisons guards against the pattern skipping nearly every object.
    QVERIFY(compared > 60);
    QCOMPARE(find(report, QStringLiteral("N001_LABEL")).text, QStringLiteral("Days per Year of Operation:"));
    QCOMPARE(find(report, QStringLiteral("L005_LABEL")).text, QStringLiteral("Jog Spacing:"));
    QVERIFY(
        find(report, QStringLiteral("Memo27")).text.contains(QStringLiteral("spreads demand accross \r\n")));
}

// Checks page names and page numbers, then that each call prepares from the template afresh.
void TestEnergyReport::twoNumberedPagesPreparedAfresh()
{
    AnalysisTextMap texts;
    setCustomer(texts);
    const PreparedReport first = PrepareEnergyReport(texts, ExampleOptions());
    QCOMPARE(first.name, QStringLiteral("Energy Saving Estimator"));
    QCOMPARE(first.pages.size(), 2);
    QCOMPARE(first.pages.at(0).name, QStringLiteral("Page1"));
    QCOMPARE(first.pages.at(1).name, QStringLiteral("Page2"));
    // Each page has a "Page:" caption and a number memo. Memo29 and Memo32 are filled with 1 and 2
    // by rule, which is why they are excluded in objectsWithoutRuleStayAsTemplate.
    QCOMPARE(first.pages.at(0).object(QStringLiteral("Memo31"))->text, QStringLiteral("Page:"));
    QCOMPARE(first.pages.at(0).object(QStringLiteral("Memo29"))->text, QStringLiteral("1"));
    QCOMPARE(first.pages.at(1).object(QStringLiteral("Memo33"))->text, QStringLiteral("Page:"));
    QCOMPARE(first.pages.at(1).object(QStringLiteral("Memo32"))->text, QStringLiteral("2"));

    // The same state gives the same report; a changed one leaves nothing of
    // the earlier preparation behind.
    QVERIFY(PrepareEnergyReport(texts, ExampleOptions()).pages == first.pages);
    ReportOptions off = ExampleOptions();
    off.showCustomerInfo = false;
    const PreparedReport second = PrepareEnergyReport(texts, off);
    QCOMPARE(second.pages.size(), 2);
    QCOMPARE(find(second, QStringLiteral("CUSTOMER_INFO_FIELD")).text, QString());
    // After a preparation with the customer block off, preparing again with the first options
    // still equals the first report, so no earlier call leaves anything behind.
    QVERIFY(PrepareEnergyReport(texts, ExampleOptions()).pages == first.pages);
}

void TestEnergyReport::optionsFromProgram()
{
    // Resets the globals, which the test then writes directly before reading them back through
    // ReportOptionsFromProgram.
    InitGlobalState();
    GlobalState& g = globalState();
    g.ShowCustomerInfo = false;
    g.ShowTitle = true;
    g.UseCustomLogo = true;
    g.PreprintedLetterhead = false;
    g.AnalysisKind = 1;
    g.FanPrintTitle = QStringLiteral("Fan title");
    // LogoFileName() returns something assignable; it is cleared at the end so later tests do not
    // see this path.
    LogoFileName() = QStringLiteral("/srv/logos/dealer.png");
    ProgramOptions program;
    // The company and prepared-by texts come from the program options' controls, not from the
    // global state.
    program.controls().CompanyInfo = QStringLiteral("Northgate Wash Supply\n88 Mill Street");
    program.controls().PRBY = QStringLiteral("Chris Delaney");

    const ReportOptions options = ReportOptionsFromProgram(program);
    QCOMPARE(options.companyInfo, QStringLiteral("Northgate Wash Supply\n88 Mill Street"));
    QCOMPARE(options.preparedBy, QStringLiteral("Chris Delaney"));
    QCOMPARE(options.showCustomerInfo, false);
    QCOMPARE(options.showTitle, true);
    QCOMPARE(options.useCustomLogo, true);
    QCOMPARE(options.preprintedLetterhead, false);
    QCOMPARE(options.logoFileName, QStringLiteral("/srv/logos/dealer.png"));
    QCOMPARE(options.analysisKind, 1);
    // printTitle is not set above, so this is the value after InitGlobalState, the same title
    // ExampleOptions uses.
    QCOMPARE(options.printTitle, QStringLiteral("Kestrova Energy Saving Estimator"));
    QCOMPARE(options.fanPrintTitle, QStringLiteral("Fan title"));
    QCOMPARE(options.showSavingsChart, true); // on unless the dealer switched it off
    // Changing the global after the program options were built changes the next result, so
    // ReportOptionsFromProgram reads the global state at each call.
    g.ShowSavingsChart = false;
    QCOMPARE(ReportOptionsFromProgram(program).showSavingsChart, false);
    LogoFileName().clear();
}

void TestEnergyReport::hiddenObjectsAreNotDrawn_data()
{
    QTest::addColumn<bool>("showCustomerInfo");
    QTest::addColumn<bool>("showTitle");
    QTest::newRow("both shown") << true << true;
    QTest::newRow("customer hidden") << false << true;
    QTest::newRow("title hidden") << true << false;
}

// Paints page one and probes small areas for ink. Areas tied to the customer and title switches
// must follow them; the dealer's block and the maker's logo must be inked in every row.
void TestEnergyReport::hiddenObjectsAreNotDrawn()
{
    QFETCH(bool, showCustomerInfo);
    QFETCH(bool, showTitle);
    AnalysisTextMap texts;
    setCustomer(texts);
    ReportOptions options = ExampleOptions();
    options.showCustomerInfo = showCustomerInfo;
    options.showTitle = showTitle;
    const QImage page = paint(PrepareEnergyReport(texts, options).pages.at(0));

    // The customer frame's left edge, the "To:" caption and the block.
    QCOMPARE(inked(page, QRectF(9.5, 70, 1, 10)) > 0, showCustomerInfo);
    QCOMPARE(inked(page, QRectF(1, 57, 7, 5)) > 0, showCustomerInfo);
    QCOMPARE(inked(page, QRectF(11, 57, 60, 12)) > 0, showCustomerInfo);
    // The probe is exactly MAIN_LOGO's template rectangle.
    QCOMPARE(inked(page, QRectF(123.5, 2, 69.3, 16.4)) > 0, showTitle);
    // The dealer's frame and caption, and the maker's logo, always.
    QVERIFY(inked(page, QRectF(116.5, 70, 1, 10)) > 0);
    QVERIFY(inked(page, QRectF(91, 57, 24, 5)) > 0);
    // More than 200 pixels, so the logo itself is drawn and not just a stray edge.
    QVERIFY(inked(page, QRectF(3, 0, 66.1, 22.8)) > 200);
}

void TestEnergyReport::customLogoIsDrawn()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // 96 by 48 pixels: 25.4 by 12.7 mm at the report's 96 per inch.
    QImage logo(96, 48, QImage::Format_RGB32);
    logo.fill(Qt::red);
    const QString file = dir.filePath(QStringLiteral("logo.png"));
    QVERIFY(logo.save(file));
    ReportOptions options = ExampleOptions();
    options.useCustomLogo = true;
    options.logoFileName = file;
    const QImage page = paint(PrepareEnergyReport(AnalysisTextMap(), options).pages.at(0));
    // Converts printable-area millimetres to the pixel at that point by adding the 10 mm margin.
    auto at = [&page](double x, double y) {
        return page.pixel(qRound((x + 10) * PixelsPerMm), qRound((y + 10) * PixelsPerMm));
    };
    // The logo is drawn from the field's top-left corner at (3, 0), so its middle is 12.7 mm right
    // and 6.35 mm down.
    QCOMPARE(at(3 + 12.7, 6.35), qRgb(255, 0, 0));         // its middle
    QCOMPARE(at(3 + 25.4 + 1, 6.35), qRgb(255, 255, 255)); // right of it: not stretched
    QCOMPARE(at(3 + 12.7, 12.7 + 1), qRgb(255, 255, 255)); // below it

    // A logo larger than its box is shrunk into it, proportions kept.
    QImage large(960, 240, QImage::Format_RGB32);
    large.fill(Qt::red);
    // The same file is overwritten and the report prepared again, so the logo is read at each
    // preparation.
    QVERIFY(large.save(file));
    const QImage second = paint(PrepareEnergyReport(AnalysisTextMap(), options).pages.at(0));
    // A point 65 mm into the field and 8 mm down lies inside the shrunk logo and must be red.
    QCOMPARE(second.pixel(qRound((10 + 3 + 65) * PixelsPerMm), qRound((10 + 8) * PixelsPerMm)),
             qRgb(255, 0, 0));
    // Nothing is drawn right of the box: the logo stays within its 66.1 mm width.
    QCOMPARE(inked(second, QRectF(70, 0, 50, 22.8)), 0);
    QCOMPARE(inked(second, QRectF(3, 17.5, 66, 5.3)), 0); // 66.1 wide gives 16.5 high
}

void TestEnergyReport::memoWrapsOnlyInTallBoxes()
{
    // A bare page with two memos that have the same text and width but differ in height.
    ReportPage page;
    ReportObject memo;
    memo.name = QStringLiteral("Sample");
    memo.text = QStringLiteral("Wide words make a long line that cannot fit here");
    // 40 mm wide and 20 mm tall, room for several lines.
    memo.rect = QRectF(20, 20, 40, 20);
    page.objects.append(memo);
    ReportObject oneLine = memo;
    // 5 mm tall, the height of one value box and so a single line.
    oneLine.rect = QRectF(20, 100, 40, 5);
    page.objects.append(oneLine);
    const QImage image = paint(page);

    // The tall box wraps inside its width onto further lines.
    QCOMPARE(inked(image, QRectF(60.5, 20, 50, 20)), 0);
    QVERIFY(inked(image, QRectF(20, 25, 40, 5)) > 0);
    // The one-line box keeps its text on one line and lets it run on.
    QVERIFY(inked(image, QRectF(60.5, 100, 30, 5)) > 0);
    // Nothing below the one-line box: its text did not wrap onto a second line.
    QCOMPARE(inked(image, QRectF(20, 105.5, 60, 10)), 0);
}

// The chart and its summary stand right of the savings and payback blocks,
// between the lines at 128 mm and 192 mm.
const QRectF SavingsArea(96, 128, 96, 64);

// Empty cars and power keep the example's figures. The other rows change both and recalculate, so
// the summary sentences must follow the new results.
void TestEnergyReport::savingsChartOnPageTwo_data()
{
    QTest::addColumn<QString>("cars");
    QTest::addColumn<QString>("power");
    QTest::addColumn<QString>("summary");
    QTest::newRow("example") << QString() << QString()
                             << "Saves $2,532 a year. Saves 31,648 kWh of energy a year. Saves $0.03 per car "
                                "washed. Kestrova only pays for itself in 19 months.";
    // So many cars that the fans never slow down: nothing is saved.
    QTest::newRow("large site") << "9,999"
                                << "1,000.0"
                                << "Saves nothing a year. Saves 0 kWh of energy a year.";
    // A large motor saves enough that a second payback sentence appears after the first.
    QTest::newRow("large motor")
        << "350"
        << "1,000.0"
        << "Saves $21,099 a year. Saves 263,737 kWh of energy a year. Saves $0.23 per car "
           "washed. Kestrova only pays for itself in 2 months. Kestrova + Equipment pays "
           "for itself in 8 months.";
}

// Prepares the same texts with the savings chart off and on, checks the chart and summary, then
// checks that nothing outside the savings area changes.
void TestEnergyReport::savingsChartOnPageTwo()
{
    QFETCH(QString, cars);
    QFETCH(QString, power);
    QFETCH(QString, summary);
    AnalysisTextMap texts;
    QString error;
    QVERIFY2(LoadExampleTexts(texts, &error), qPrintable(error));
    // A103 and A105 carry the "Cars" and "HP" captions. Recalculate is required, or the results
    // would still be the example's.
    if (!cars.isEmpty()) {
        texts.setText(QStringLiteral("A103"), cars);
        texts.setText(QStringLiteral("A105"), power);
        Recalculate(texts);
    }
    ReportOptions options = ExampleOptions();
    options.showSavingsChart = false;
    const PreparedReport without = PrepareEnergyReport(texts, options);
    options.showSavingsChart = true;
    const PreparedReport with = PrepareEnergyReport(texts, options);

    // Off, neither object shows; on, both do, with the figures of the calculation.
    for (const char* name : {"SAVINGS_CHART", "SAVINGS_SUMMARY"}) {
        QVERIFY(!find(without, QString::fromLatin1(name)).visible);
        QVERIFY(find(with, QString::fromLatin1(name)).visible);
    }
    const ReportObject& chart = find(with, QStringLiteral("SAVINGS_CHART"));
    // On, the chart object is calculated and holds two series in the "$" currency from the texts.
    QCOMPARE(chart.kind, ReportObjectKind::Chart);
    QVERIFY(chart.chart.calculated);
    QCOMPARE(chart.chart.series.size(), 2);
    QCOMPARE(chart.chart.currency, QStringLiteral("$"));
    QCOMPARE(find(with, QStringLiteral("SAVINGS_SUMMARY")).text, summary);

    // The option changes nothing else on the report.
    for (int p = 0; p < 2; ++p) {
        // Equal object counts on each page allow the index-by-index comparison below.
        QCOMPARE(with.pages.at(p).objects.size(), without.pages.at(p).objects.size());
        for (int i = 0; i < with.pages.at(p).objects.size(); ++i) {
            const ReportObject& on = with.pages.at(p).objects.at(i);
            if (!on.name.startsWith(QLatin1String("SAVINGS_")))
                QVERIFY2(on == without.pages.at(p).objects.at(i), qPrintable(on.name));
        }
    }
    // Page one must be pixel-identical, since the chart belongs to page two.
    QCOMPARE(paint(with.pages.at(0)), paint(without.pages.at(0)));

    // Drawn, the chart inks its area and nothing outside it: no text or line
    // of the page is covered or moved.
    const QImage on = paint(with.pages.at(1));
    const QImage off = paint(without.pages.at(1));
    // SavingsArea converted to pixels, with the 10 mm margin added.
    const QRectF inside((SavingsArea.left() + 10) * PixelsPerMm, (SavingsArea.top() + 10) * PixelsPerMm,
                        SavingsArea.width() * PixelsPerMm, SavingsArea.height() * PixelsPerMm);
    int changed = 0;
    for (int y = 0; y < on.height(); ++y) {
        for (int x = 0; x < on.width(); ++x) {
            if (on.pixel(x, y) == off.pixel(x, y))
                continue;
            ++changed;
            // Tests each changed pixel's centre, so a pixel on the border counts only if its
            // centre lies inside.
            QVERIFY2(inside.contains(x + 0.5, y + 0.5),
                     qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
        }
    }
    // More than 2000 changed pixels, so the chart really drew something.
    QVERIFY(changed > 2000);
    // The page as drawn, for looking at by eye (with KSV_SCREENSHOT_DIR set).
    QVERIFY(SaveScreenshot(QPixmap::fromImage(on),
                           QStringLiteral("report-page2-%1")
                               .arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'))));
    // Off, the area between the blocks and the right edge stays empty.
    QCOMPARE(inked(off, SavingsArea.adjusted(1, 1, 0, -1)), 0);
}

void TestEnergyReport::savingsChartAfterAStoppedCalculation()
{
    // Starts from the example, then sets A114, shown in N007 with "C/H", to zero and recalculates.
    AnalysisTextMap texts;
    QString error;
    QVERIFY2(LoadExampleTexts(texts, &error), qPrintable(error));
    texts.setText(QStringLiteral("A114"), QStringLiteral("0"));
    Recalculate(texts);
    ReportOptions options = ExampleOptions();
    options.showSavingsChart = true;
    const PreparedReport report = PrepareEnergyReport(texts, options);
    const ReportObject& chart = find(report, QStringLiteral("SAVINGS_CHART"));
    // The chart is left uncalculated with no series, and the summary is empty.
    QVERIFY(!chart.chart.calculated);
    QVERIFY(chart.chart.series.isEmpty());
    QCOMPARE(find(report, QStringLiteral("SAVINGS_SUMMARY")).text, QString());
    // The chart says in its area that there is nothing to draw.
    QVERIFY(inked(paint(report.pages.at(1)), chart.rect) > 0);
}

// Each row gives SVG bytes and the texts expected to be taken out for the painter. Plain text
// elements are taken even when anchored in the middle. Text in a transformed group, with a nested
// span or styled through a style attribute stays in the SVG drawing.
void TestEnergyReport::artworkTexts_data()
{
    QTest::addColumn<QByteArray>("svg");
    QTest::addColumn<QStringList>("texts"); // taken over as text; none: drawn wholly by the SVG renderer

    // Reads the artwork from the :/report/ resources. A missing resource gives empty bytes, which
    // artworkTexts rejects first.
    auto resource = [](const char* name) {
        QFile file(QStringLiteral(":/report/") + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Opens a 120 by 40 SVG with one filled square; each synthetic row appends a text element and
    // the closing tag.
    const QByteArray head =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="40" viewBox="0 0 120 40">)"
        R"(<rect x="2" y="2" width="20" height="20" fill="#1B4F8F"/>)";
    QTest::newRow("maker's logo") << resource("report-logo.svg") << QStringList{"KESTROVA"};
    QTest::newRow("title graphic") << resource("report-title.svg")
                                   << QStringList{"Energy Savings", "Estimator"};
    QTest::newRow("anchored in the middle")
        << head + R"(<text x="70" y="30" font-family="Liberation Sans" font-size="16.5" )"
                  R"(fill="#F2A33A" text-anchor="middle">Mid</text></svg>)"
        << QStringList{"Mid"};
    QTest::newRow("in a transformed group")
        << head +
               R"svg(<g transform="rotate(8)"><text x="30" y="30" font-size="16" fill="#000">Tilt</text></g></svg>)svg"
        << QStringList();
    QTest::newRow("with a nested span")
        << head +
               R"(<text x="30" y="30" font-size="16" fill="#000">A<tspan fill="#F00">B</tspan></text></svg>)"
        << QStringList();
    QTest::newRow("with a style sheet")
        << head + R"(<text x="30" y="30" style="font-size:16px" fill="#000">Styled</text></svg>)"
        << QStringList();
}

void TestEnergyReport::artworkTexts()
{
    // The picture looks as the SVG renderer draws it; only simple texts are
    // drawn by the painter.
    QFETCH(QByteArray, svg);
    QFETCH(QStringList, texts);
    // Fails first on a missing resource, before parsing.
    QVERIFY(!svg.isEmpty());
    const SvgArtwork artwork = ParseSvgArtwork(svg);
    QVERIFY(artwork.valid);
    QStringList taken;
    for (const ArtworkText& text : artwork.texts)
        taken << text.text;
    QCOMPARE(taken, texts);
    // The drawing keeps a text element only when nothing was taken, so taken texts are removed
    // from it and not drawn twice.
    QCOMPARE(artwork.drawing.contains("<text"), texts.isEmpty());

    // Drawn at 4 times its size, both ways: the ink covers the same area.
    const QSize size = artwork.defaultSize * 4;
    // Both ways draw on a white image with antialiasing, so only the drawing method differs.
    auto draw = [&](const std::function<void(QPainter&)>& paintIt) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paintIt(painter);
        return image;
    };
    const QRectF target(QPointF(0, 0), QSizeF(size));
    const QImage ours = draw([&](QPainter& p) { PaintSvgArtwork(p, artwork, target); });
    const QImage theirs = draw([&](QPainter& p) { QSvgRenderer(svg).render(&p, target); });
    int differing = 0, inked = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QRgb a = ours.pixel(x, y), b = theirs.pixel(x, y);
            // Counts the renderer's dark pixels, those with gray below 200, as the inked area.
            inked += qGray(b) < 200 ? 1 : 0;
            // The largest of the three channel differences; a pixel counts as differing above 64.
            const int channel =
                qMax(qMax(qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b))), qAbs(qBlue(a) - qBlue(b)));
            differing += channel > 64 ? 1 : 0;
        }
    }
    QVERIFY(inked > 0);
    // Antialiased edges may differ; a misplaced or missing word differs in
    // far more pixels.
    QVERIFY2(differing < inked / 50,
             qPrintable(QStringLiteral("%1 of %2 inked pixels differ").arg(differing).arg(inked)));
}

QTEST_MAIN(TestEnergyReport)
#include "tst_energyreport.moc"
