/*
 * Tests TLink as a label that behaves like a link: its default look, what a left click does with
 * and without a target, and how hovering changes the colour and cursor until the mouse leaves.
 * Clicks go through ScriptedDesktopServices, which records every target it is asked to open, so no
 * real browser or viewer starts.
 */
#include "common/TLink.h"
#include "support/ScriptedDesktopServices.h"

#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>

class TestTLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void looksLikeALink()
    {
        TLink link("www.kestrova.com");
        QVERIFY(link.font().underline());
        QCOMPARE(link.textColor(), QColor(Qt::blue));
        QCOMPARE(link.HoverColor(), QColor(Qt::black));
    }

    void clickWithTargetOpensIt_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("web address") << "https://www.kestrova.com";
        QTest::newRow("document") << "/opt/ksvsave/KestrovaBrochure.pdf";
    }
    // With a target set, a left click hands it to the desktop services and clicked is not emitted,
    // so each click has one outcome or the other, never both.
    void clickWithTargetOpensIt()
    {
        QFETCH(QString, url);
        ScriptedDesktopServices desktop;
        TLink link("link");
        link.resize(100, 20);
        link.setURL(url);
        QSignalSpy clicked(&link, &TLink::clicked);
        // The click lands at 10,10, inside the 100 x 20 size set above, so the widget receives it.
        QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(desktop.openedTargets(), QStringList{url});
        QCOMPARE(clicked.count(), 0);
    }

    void clickWithoutTargetRaisesClicked()
    {
        ScriptedDesktopServices desktop;
        TLink link("Product Literature");
        link.resize(100, 20);
        QSignalSpy clicked(&link, &TLink::clicked);
        QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(clicked.count(), 1);
        QVERIFY(desktop.openedTargets().isEmpty());
        // The right button is no click.
        QTest::mouseClick(&link, Qt::RightButton, {}, QPoint(10, 10));
        QCOMPARE(clicked.count(), 1);
    }

    void hoverChangesColourAndCursorAndLeaveRestores()
    {
        TLink link("link");
        link.setHoverColor(Qt::red);
        // The cursor is changed first so the leave check can show that the cursor set before
        // hovering comes back, not a fixed default.
        link.setCursor(Qt::IBeamCursor);
        // The enter event is sent straight to the widget, so no real pointer or shown window is
        // needed.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&link, &enter);
        QCOMPARE(link.textColor(), QColor(Qt::red));
        QCOMPARE(link.cursor().shape(), Qt::PointingHandCursor);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&link, &leave);
        // The colour returns to the blue checked in looksLikeALink, not to the hover colour set
        // above.
        QCOMPARE(link.textColor(), QColor(Qt::blue));
        QCOMPARE(link.cursor().shape(), Qt::IBeamCursor);
    }
};

QTEST_MAIN(TestTLink)
#include "tst_tlink.moc"
