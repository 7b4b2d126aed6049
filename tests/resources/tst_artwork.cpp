// The program's artwork: every picture of the resource file is a valid SVG
// with the size the forms lay themselves out for.
#include <QDirIterator>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtTest>

// Each private slot is a test; pictureLoads runs once for every row that pictureLoads_data adds.
class TestArtwork : public QObject
{
    Q_OBJECT
private slots:
    void pictureLoads_data();
    void pictureLoads();
    void everyResourceIsListed();
};

void TestArtwork::pictureLoads_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    // Each row gives a resource path and the default size the SVG must declare, such as 570 x 180
    // for the splash picture.
    QTest::newRow("splash") << ":/artwork/splash.svg" << QSize(570, 180);
    QTest::newRow("welcome") << ":/artwork/welcome.svg" << QSize(570, 180);
    QTest::newRow("background") << ":/artwork/background.svg" << QSize(1000, 700);
    // A default-constructed QSize is invalid, so about and logo are only required to have a
    // non-empty size, not a particular one.
    QTest::newRow("about") << ":/artwork/about.svg" << QSize();
    QTest::newRow("logo") << ":/artwork/logo.svg" << QSize();
    QTest::newRow("new") << ":/artwork/new.svg" << QSize(32, 32);
    QTest::newRow("open") << ":/artwork/open.svg" << QSize(32, 32);
    QTest::newRow("save") << ":/artwork/save.svg" << QSize(32, 32);
    QTest::newRow("active") << ":/artwork/active.svg" << QSize(32, 32);
    QTest::newRow("report-preview") << ":/artwork/report-preview.svg" << QSize(72, 72);
    QTest::newRow("report-print") << ":/artwork/report-print.svg" << QSize(72, 72);
    QTest::newRow("report-export") << ":/artwork/report-export.svg" << QSize(72, 72);
    QTest::newRow("report-email") << ":/artwork/report-email.svg" << QSize(72, 72);
}

void TestArtwork::pictureLoads()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QVERIFY2(QFile::exists(path), qPrintable(path));
    QSvgRenderer renderer(path);
    QVERIFY2(renderer.isValid(), qPrintable(path));
    QVERIFY(!renderer.defaultSize().isEmpty());
    if (size.isValid())
        QCOMPARE(renderer.defaultSize(), size);

    // The picture really draws something: rendered over transparent pixels,
    // a fair part of the image is covered.
    QImage image(renderer.defaultSize(), QImage::Format_ARGB32);
    // Transparent fill means only pixels the renderer painted get a non-zero alpha, which the
    // count below relies on.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    // A pixel counts as covered if its alpha is above zero; a 32 x 32 icon has 1024 pixels and
    // needs more than 1024 / 5 = 204 of them covered.
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            covered += qAlpha(image.pixel(x, y)) > 0;
    QVERIFY2(covered > image.width() * image.height() / 5, qPrintable(path));
}

void TestArtwork::everyResourceIsListed()
{
    QStringList names;
    // Iteration order is not fixed, so the names are sorted before comparing.
    QDirIterator it(":/artwork");
    while (it.hasNext())
        names << QFileInfo(it.next()).fileName();
    names.sort();
    // Kept in sorted order and compared as a whole list, so both an extra and a missing file fail
    // the test.
    const QStringList expected{
        "about.svg", "active.svg",       "background.svg",    "logo.svg",           "new.svg",
        "open.svg",  "report-email.svg", "report-export.svg", "report-preview.svg", "report-print.svg",
        "save.svg",  "splash.svg",       "welcome.svg"};
    QCOMPARE(names, expected);
}

QTEST_MAIN(TestArtwork)
#include "tst_artwork.moc"
