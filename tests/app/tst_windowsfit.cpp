/*
 * Starts the whole program once, shows each of its windows in turn and checks that the window's
 * frame lies inside the available area of its screen. It also checks that every visible, named
 * button and line edit can be brought into view, after scrolling through the fit-to-screen scroll
 * area when the window has one. The settings live in a temporary store, and the values the program
 * reads at start are written before StartProgram. Each window is returned to its earlier shown or
 * hidden state after its row. main copies the scale from the environment before the application is
 * built, so a second run can repeat every row at 150 %.
 */
#include "analysis/TFANFORM.h"
#include "app/TAboutBox.h"
#include "app/TForm1.h"
#include "app/TGuideIt.h"
#include "app/TWelc.h"
#include "common/TReg.h"
#include "properties/TMULTIP.h"
#include "support/GuiTestSupport.h"
#include "support/ScriptedDesktopServices.h"
#include "support/SettingsTestSupport.h"
#include "support/ShellTestSupport.h"
#include "update/TUpdateAvailableDialog.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>

// Every window of the program fits the screen it opens on, whatever its size
// and scale (the test runs at 1366 x 768 and at 1280 x 1024 scaled to 150 %),
// and every control the user can see on it is within reach.
class TestWindowsFit : public QObject
{
    Q_OBJECT

    TemporarySettings m_settings;

    // Any name not matched above gives the guide, so the "guide" row lands here, and every
    // analysis form row starts with the same prefix.
    static QWidget* windowNamed(const QString& name)
    {
        Shell& p = program();
        if (name == "main window")
            return p.mainWindow();
        if (name.startsWith("analysis form"))
            return p.analysisForm();
        if (name == "properties")
            return p.properties();
        if (name == "update dialog")
            return p.updateDialog();
        if (name == "about box")
            return p.aboutBox();
        if (name == "welcome screen")
            return p.welcomeScreen();
        return p.guide();
    }

    // The control is on screen inside its window, once scrolled to where
    // the window scrolls.
    static bool reachable(QWidget* window, QWidget* control)
    {
        // The 2-pixel margins keep the scroll to a minimum. A window with no such scroll area must
        // already show the control where it is.
        if (auto* scroll = window->findChild<QScrollArea*>("FitToScreenScroll"))
            scroll->ensureWidgetVisible(control, 2, 2);
        // Lets the scroll and the relayout happen before positions and visible regions are read.
        QCoreApplication::processEvents();
        const QRect inWindow(control->mapTo(window, QPoint(0, 0)), control->size());
        // Both conditions are needed: a control clipped by its parents has an empty visible
        // region, and a control beyond the window's edge lies outside its rect.
        return !control->visibleRegion().isEmpty() && window->rect().intersects(inWindow);
    }

private Q_SLOTS:
    // The settings are cleared and written before StartProgram because the program reads them as
    // it starts. ShowMainWindow must succeed, or every row would test a window the program never
    // showed.
    void initTestCase()
    {
        QVERIFY(m_settings.isValid());
        TemporarySettings::clear();
        AnswerUpdateQuestion();
        TReg reg(TReg::programKey());
        reg.WriteBool("PRG", "PLVSAVE01", false);
        reg.WriteBool("PROGRAM", "L6", false);
        StartProgram();
        QVERIFY(ShowMainWindow());
    }
    void cleanupTestCase() { EndProgram(); }

    void windowFits_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("step");
        // These rows use step -1, which leaves the tab pages alone.
        for (const char* name :
             {"main window", "properties", "update dialog", "about box", "welcome screen", "guide"})
            QTest::newRow(name) << name << -1;
        // Four analysis form rows use the step as a tab index from 0 to 3, with tags numbered 1 to
        // 4, for example step 0 gives "analysis form step 1".
        for (int step = 0; step < 4; ++step)
            QTest::newRow(qPrintable(QString("analysis form step %1").arg(step + 1)))
                << QString("analysis form") << step;
    }
    void windowFits()
    {
        QFETCH(QString, window);
        QFETCH(int, step);
        ScriptedDesktopServices desktop;
        desktop.setAcceptAll(true);
        QWidget* w = windowNamed(window);
        QVERIFY(w);
        // Remembered so that only windows this row opened are hidden again, and the main window
        // stays up for the rows after it.
        const bool wasVisible = w->isVisible();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        if (step >= 0) {
            // Takes the first QTabWidget found in the window. The row fails if there is none.
            auto* pages = w->findChild<QTabWidget*>();
            QVERIFY(pages);
            pages->setCurrentIndex(step);
        }
        // The tab change can resize the window, so events run before the geometry is measured.
        QCoreApplication::processEvents();

        const QRect available = w->screen()->availableGeometry();
        // The frame geometry includes the window decorations, so the title bar must also be on
        // screen.
        QVERIFY2(available.contains(w->frameGeometry()),
                 qPrintable(QString("%1: %2x%3 at %4,%5 on a screen of %6x%7")
                                .arg(window)
                                .arg(w->frameGeometry().width())
                                .arg(w->frameGeometry().height())
                                .arg(w->frameGeometry().x())
                                .arg(w->frameGeometry().y())
                                .arg(available.width())
                                .arg(available.height())));
        QStringList unreachable;
        const auto controls = w->findChildren<QWidget*>();
        for (QWidget* control : controls) {
            // Only buttons and line edits count as controls the user must reach.
            if (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QLineEdit*>(control))
                continue;
            // Unnamed controls are skipped because the failure message lists controls by name.
            // Controls hidden within the window are skipped too.
            if (!control->isVisibleTo(w) || control->objectName().isEmpty())
                continue;
            if (!reachable(w, control))
                unreachable << control->objectName();
        }
        QVERIFY2(unreachable.isEmpty(), qPrintable(window + ": out of reach: " + unreachable.join(' ')));
        // The file name joins the data tag, with spaces turned into dashes, and the size of the
        // available area. For example, an available area of 1366 x 728 gives
        // "fit-about-box-1366x728" for the about box.
        SaveScreenshot(w->grab(), QString("fit-%1-%2x%3")
                                      .arg(QString(QTest::currentDataTag()).replace(' ', '-'))
                                      .arg(available.width())
                                      .arg(available.height()));
        if (!wasVisible)
            w->hide();
    }
};

// QT_SCALE_FACTOR is read when the application object is created, so it has to be set before
// QApplication is built.
int main(int argc, char** argv)
{
    // The second run of this test scales the program to 150 %.
    if (qEnvironmentVariableIsSet("KSV_TEST_SCALE"))
        qputenv("QT_SCALE_FACTOR", qgetenv("KSV_TEST_SCALE"));
    QApplication app(argc, argv);
    TestWindowsFit test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_windowsfit.moc"
