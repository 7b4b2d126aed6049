/*
 * Checks FitToScreen on single windows and KeepWindowsOnScreen for every window, on the primary
 * screen's available area. A window that fits keeps its size and gets no scroll area. Windows that
 * are too big end up inside the area: laid-out and fixed-size windows get a scroll area named
 * FitToScreenScroll that wraps their content, and a QMainWindow is shrunk with its central widget
 * unchanged. A control counts as reachable when the scroll area can scroll to it and it then has a
 * visible region.
 */
#include "common/FitToScreen.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

// Windows larger than the screen are brought inside its available area with
// every control still reachable; windows that fit are left alone.
class TestFitToScreen : public QObject
{
    Q_OBJECT

    QRect available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // A QVERIFY2 failure here only leaves this helper, but QTest still marks the calling test as
    // failed.
    static void verifyInside(const QWidget* window, const QRect& area)
    {
        QVERIFY2(area.contains(window->frameGeometry()),
                 qPrintable(QString("frame %1,%2 %3x%4 outside the available area %5x%6")
                                .arg(window->frameGeometry().x())
                                .arg(window->frameGeometry().y())
                                .arg(window->frameGeometry().width())
                                .arg(window->frameGeometry().height())
                                .arg(area.width())
                                .arg(area.height())));
    }

    // The control can be scrolled into view and is then really visible.
    static void verifyReachable(QWidget* window, QWidget* control)
    {
        // The scroll area is found by its object name, so FitToScreen must use exactly that name.
        auto* scroll = window->findChild<QScrollArea*>("FitToScreenScroll");
        QVERIFY(scroll);
        // Uses the default margins of ensureWidgetVisible, then lets the scroll happen before the
        // visible region is read.
        scroll->ensureWidgetVisible(control);
        QCoreApplication::processEvents();
        QVERIFY(!control->visibleRegion().isEmpty());
    }

private Q_SLOTS:
    void windowThatFitsIsLeftAlone()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel("A small window"));
        // 400 x 300 is taken to fit any test screen, so FitToScreen has nothing to change.
        window.resize(400, 300);
        FitToScreen(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), QSize(400, 300));
        QVERIFY(!window.findChild<QScrollArea*>());
    }

    void laidOutWindowTooTallScrolls()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* tall = new QLabel("Tall content");
        // The label's minimum height is 200 pixels taller than the available area, so the size
        // hint of the layout cannot fit on screen.
        tall->setMinimumSize(600, available().height() + 200);
        layout->addWidget(tall);
        auto* ok = new QPushButton("OK");
        layout->addWidget(ok);
        window.resize(window.sizeHint());
        FitToScreen(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        verifyInside(&window, available());
        verifyReachable(&window, ok);
        // A second call finds the scroll area in place and adds no other.
        FitToScreen(&window);
        // The OK button still belongs to the same top-level window, so the content was moved into
        // the scroll area and not into a window of its own.
        QCOMPARE(window.findChildren<QScrollArea*>().size(), 1);
        QCOMPARE(ok->window(), &window);
    }

    void fixedWindowPlacedByPositionScrolls()
    {
        QWidget window;
        // The fixed size is 300 pixels over on both axes. For example, with an available area of
        // 1366 x 728, big is 1666 x 1028 and the corner button sits at 1576,988.
        const QSize big(available().width() + 300, available().height() + 300);
        window.setFixedSize(big);
        auto* corner = new QPushButton("Corner", &window);
        corner->setGeometry(big.width() - 90, big.height() - 40, 80, 30);
        auto* hidden = new QLabel("Hidden", &window);
        hidden->hide();
        FitToScreen(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        verifyInside(&window, available());
        QVERIFY(hidden->isHidden()); // hidden controls stay hidden
        // A control placed by coordinates keeps them: the content is scrolled, not moved or laid
        // out again.
        QCOMPARE(corner->pos(), QPoint(big.width() - 90, big.height() - 40));
        verifyReachable(&window, corner);
    }

    void mainWindowShrinksWithoutScrolling()
    {
        QMainWindow window;
        auto* client = new QWidget;
        auto* status = new QLabel("Status", client);
        window.setCentralWidget(client);
        window.resize(available().width() + 200, available().height() + 200);
        // The label sits 60 pixels above the bottom of the oversized window.
        status->move(10, window.height() - 60);
        FitToScreen(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        verifyInside(&window, available());
        // The central widget is the same object, which shows that no scroll area was put around
        // it.
        QCOMPARE(window.centralWidget(), client);
    }

    // Once installed, every window is fitted as it is shown, without a call
    // of its own.
    void everyWindowIsFittedWhenShown()
    {
        // The second call must not install a second handler. The window below is never passed to
        // FitToScreen, so only the installed handler can fit it.
        KeepWindowsOnScreen();
        KeepWindowsOnScreen(); // a second installation adds nothing
        QWidget window;
        window.setFixedSize(available().width() + 100, available().height() + 100);
        auto* button = new QPushButton("Bottom", &window);
        button->move(20, window.height() - 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        verifyInside(&window, available());
        verifyReachable(&window, button);
    }
};

QTEST_MAIN(TestFitToScreen)
#include "tst_fittoscreen.moc"
