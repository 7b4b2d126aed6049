/*
 * Drives the program's start-up, the main window's Help and File menus and its update indicator
 * through Qt Test, against a local TestUpdateServer that publishes descriptions signed with a key
 * pair made in initTestCase. Each test writes its own settings with freshSettings or knownStart,
 * and points the program at a server through the KSVSAVE_UPDATE_URL environment variable. It then
 * calls start() and showMainWindow(), answering modal dialogs with callbacks registered through
 * whenModal before the action that opens them. cleanup() ends the program and unsets the URL, so
 * each test begins from a stopped program. The timing tests compare medians of three rounds
 * against a start with the check off, both in-process and in a separate process.
 */
#include "TestUpdateServer.h"
#include "analysis/AnalysisTexts.h"
#include "analysis/TFANFORM.h"
#include "app/ProjectCommands.h"
#include "app/TForm1.h"
#include "app/TWelc.h"
#include "common/GlobalState.h"
#include "common/TLink.h"
#include "common/TReg.h"
#include "properties/LimitedMemo.h"
#include "properties/TMULTIP.h"
#include "support/GuiTestSupport.h"
#include "support/ScriptedDesktopServices.h"
#include "support/SettingsTestSupport.h"
#include "support/ShellTestSupport.h"
#include "update/TUpdateAvailableDialog.h"
#include "update/UpdateDescription.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

// Settings section where the tests read and write the update switch UpdateNotification and the
// FirstTimeStartID marker.
const QString Notification = QStringLiteral("AutomaticUpdate\\UpdateNotification");

// Records the windows that are shown, in order; the update dialog with the
// page it shows.
class ShownWindows : public QObject
{
public:
    // Installed on the application object, so Show events of every widget pass through it, not
    // just those of one window; the destructor removes it so it stops recording when the test's
    // local goes out of scope.
    ShownWindows() { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }
    // Object names in the order shown; an update dialog entry carries its page, for example
    // "UpdateAvailableDialog page 0".
    QStringList shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* w = qobject_cast<QWidget*>(watched);
        // Only top-level windows count; menus and tool-tip labels are windows too but are skipped,
        // so the list holds just forms and dialogs.
        if (event->type() == QEvent::Show && w && w->isWindow() && !w->inherits("QMenu") &&
            !w->inherits("QTipLabel")) {
            QString name = w->objectName();
            // The page is read when the Show event arrives, so one dialog shown twice on different
            // pages gives two different entries.
            if (auto* update = qobject_cast<TUpdateAvailableDialog*>(w))
                name += QStringLiteral(" page %1").arg(update->currentPage());
            shown << name;
        }
        // Returning false passes the event on unchanged; the filter only observes.
        return false;
    }
};

QString stored(const QString& section, const QString& name)
{
    // An unwritten value reads back as "<absent>", so a comparison tells it apart from any value
    // the program did write.
    return TReg(TReg::programKey()).ReadString(section, name, QStringLiteral("<absent>"));
}

void store(const QString& section, const QString& name, const QString& value)
{
    // Writes under the program key, the same place stored() reads from.
    TReg(TReg::programKey()).WriteString(section, name, value);
}

// Finds a named child of the form, by default a push button; the type argument selects QCheckBox,
// QRadioButton, QLabel, LimitedMemo or TLink below.
template <typename T = QPushButton> T* control(QWidget* form, const char* name)
{
    return child<T>(form, QLatin1String(name));
}

// A click on a check box's square, as a user makes it.
void tick(QCheckBox* box)
{
    // The point (8, height/2) lies near the left edge where the square is drawn, rather than at
    // the widget's centre over its text.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

QAction* action(const char* name)
{
    // Actions are found by object name among all descendants of the main window; a missing one
    // stops the whole run with qFatal instead of dereferencing a null pointer later.
    auto* a = program().mainWindow()->findChild<QAction*>(QLatin1String(name));
    if (!a)
        qFatal("no action %s", name);
    return a;
}

TUpdateAvailableDialog* updateDialog()
{
    return program().updateDialog();
}

TLink* indicator()
{
    // The indicator is a TLink inside the main window's status bar, as
    // indicatorFollowsTheStartupCheck verifies.
    return program().mainWindow()->updateIndicator();
}

QString statusProjectName()
{
    // Text of the status label StatusPanel1, for example "Project Name: <No Name>" before the
    // project name is refreshed.
    return control<QLabel>(program().mainWindow(), "StatusPanel1")->text();
}

qint64 median(QList<qint64> values)
{
    // Sorts its own copy, then takes the element at size/2: three rounds {120, 90, 300} sort to
    // {90, 120, 300} and give 120. The list must not be empty.
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// A loopback port on which nobody listens.
quint16 closedPort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free loopback port; closing the server right away leaves
    // nothing listening there, so a request to it gets no answer from any server.
    probe.listen(QHostAddress(QHostAddress::LocalHost), 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

class TestMainWindowUpdate : public QObject
{
    Q_OBJECT

    TemporarySettings m_settings;
    // Public and secret halves of the key pair made in initTestCase; publish() signs with
    // m_secret, and start() gives m_public to the program's WebUpdate so those signatures are
    // accepted.
    QByteArray m_public;
    QByteArray m_secret;
    // One server for the whole run, started once in initTestCase; init() clears its request log
    // before each test.
    std::unique_ptr<TestUpdateServer> m_server;

    // Sets the update URL in this process's environment; cleanup() unsets it after each test.
    void useServer(const QString& url) { qputenv("KSVSAVE_UPDATE_URL", url.toUtf8()); }
    void useTestServer() { useServer(m_server->url(TestUpdateServer::descriptionPath()).toString()); }
    void useUnreachableServer()
    {
        // Same path shape as the test server's but on closedPort(), so the check finds no server.
        useServer(
            QStringLiteral("http://127.0.0.1:%1/update/NORVANE/KESTROVA/KESTROVA.INF").arg(closedPort()));
    }

    void publish(const QString& version)
    {
        m_server->publish(version, {{QStringLiteral("ksvsave"), QByteArray("new program")}}, m_secret,
                          QStringLiteral("Faster reports."), QStringLiteral("You may use this program."));
    }

    // Clears every setting, so the next start is a first start that asks the update question.
    static void freshSettings() { TemporarySettings::clear(); }

    // Settings of a later start: the start-up question answered, no welcome
    // screen.
    static void knownStart(bool checkOnStart)
    {
        freshSettings();
        // With FirstTimeStartID at this value the first-start question is not asked;
        // firstStartAsksFirst checks that answering it stores exactly this value.
        store(Notification, QStringLiteral("FirstTimeStartID"), QStringLiteral("PLVSAVE01"));
        store(Notification, QStringLiteral("UpdateNotification"), checkOnStart ? "1" : "0");
        // Tests starting this way register no handler for the welcome screen, so it must not open.
        store(QStringLiteral("PRG"), QStringLiteral("PLVSAVE01"), QStringLiteral("0"));
        store(QStringLiteral("PROGRAM"), QStringLiteral("L6"), QStringLiteral("0"));
    }

    // What the program does at start, up to the main window being shown; the
    // update component trusts the test's key and gives up quickly.
    void start(int receiveTimeoutMs = 1500)
    {
        // StartProgram creates the program's objects without showing the main window; the key and
        // timeout are set between it and showMainWindow(), which is where the start-up check
        // begins.
        StartProgram();
        WebUpdate& w = updateDialog()->webUpdate();
        w.setPublicKey(m_public);
        // Receive timeout in milliseconds; the timing tests pass 400 so a stalled server ends the
        // check well inside their 3000 ms wait.
        w.setReceiveTimeout(receiveTimeoutMs);
    }

    // Pictures of the forms as the user reaches them, to be looked at by eye
    // (with KSV_SCREENSHOT_DIR set).
    static void shot(QWidget* window, const QString& name)
    {
        if (!ScreenshotsWanted())
            return;
        // Lets pending layout and paint events run, so the grab shows the finished form.
        QCoreApplication::processEvents();
        QVERIFY(SaveScreenshot(window->grab(), name));
    }

    // "Check for update..." from the Help menu; `step` runs on the dialog.
    void checkForUpdate(std::function<void()> step)
    {
        bool done = false;
        // Registered before trigger(), because trigger() returns only after the modal dialog has
        // closed; done then proves that step ran.
        whenModal(updateDialog(), [&] {
            step();
            done = true;
        });
        action("CheckForUpdate")->trigger();
        QVERIFY(done);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The temporary settings store must be usable before any test writes to it.
        QVERIFY(m_settings.isValid());
        // One key pair serves the whole run: the secret signs every published description, and
        // each started program receives the public half.
        QVERIFY(GenerateUpdateKeyPair(m_public, m_secret));
        m_server = std::make_unique<TestUpdateServer>();
        QVERIFY(m_server->start());
    }
    // Each test compares the server's request list starting from empty.
    void init() { m_server->clearLog(); }
    void cleanup()
    {
        // Runs even after a failed check, so the next test's start() begins from a stopped
        // program.
        EndProgram();
        qunsetenv("KSVSAVE_UPDATE_URL");
    }

    // The very first start asks about the update check before anything else;
    // only "Yes" and "&Close" let the program ask the server.
    void firstStartAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        // "yes" clicks R1 before &Close; "no" closes with R2 still selected, as it is when the
        // question opens.
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void firstStartAsksFirst()
    {
        QFETCH(bool, yes);
        // Collects the messages the program shows the user; the second start expects none.
        ScriptedDesktopServices desktop;
        freshSettings();
        publish(QStringLiteral("1.0.1.0"));
        useTestServer();
        start();
        // Installed after start(), so only windows shown from showMainWindow() on are recorded.
        ShownWindows windows;
        QString storedDuringQuestion;
        // serverAskedEarly starts true, so the test fails if the question's handler never runs.
        bool r2Selected = false, serverAskedEarly = true, welcomeClosed = false;
        whenModal(updateDialog(), [&] {
            // Read while the question is still open: the stored switch must be "0" until the user
            // answers.
            storedDuringQuestion = stored(Notification, QStringLiteral("UpdateNotification"));
            r2Selected = control<QRadioButton>(updateDialog(), "R2")->isChecked();
            // Any request sent before the answer would already be in the server's log here.
            serverAskedEarly = !m_server->requests().isEmpty();
            shot(updateDialog(), QStringLiteral("update-page-0"));
            if (yes)
                QTest::mouseClick(control<QRadioButton>(updateDialog(), "R1"), Qt::LeftButton);
            QTest::mouseClick(visibleButton(updateDialog(), QStringLiteral("&Close")), Qt::LeftButton);
        });
        // The welcome screen follows the question; rejecting it ends its modal loop.
        whenModal(program().welcomeScreen(), [&] {
            program().welcomeScreen()->reject();
            welcomeClosed = true;
        });
        program().showMainWindow();
        // The welcome screen may open from a later event, so the flag is polled for up to 5 s.
        QTRY_VERIFY_WITH_TIMEOUT(welcomeClosed, 5000);

        // Only the first three entries are compared; windows shown after the welcome screen do not
        // matter here.
        QCOMPARE(windows.shown.mid(0, 3),
                 (QStringList{QStringLiteral("Form1"), QStringLiteral("UpdateAvailableDialog page 0"),
                              QStringLiteral("Welc")}));
        QCOMPARE(storedDuringQuestion, QStringLiteral("0"));
        QVERIFY(r2Selected);
        QVERIFY(!serverAskedEarly);
        // Only the answer decides the stored switch, while FirstTimeStartID is written for either
        // answer, so the next start asks nothing.
        QCOMPARE(stored(Notification, QStringLiteral("UpdateNotification")), yes ? "1" : "0");
        QCOMPARE(stored(Notification, QStringLiteral("FirstTimeStartID")), QStringLiteral("PLVSAVE01"));
        if (yes) {
            // After "yes" the check runs once the question closes, and the newer signed version
            // makes the indicator appear; exactly one description request is expected.
            QTRY_VERIFY_WITH_TIMEOUT(indicator()->isVisible(), 5000);
            QCOMPARE(m_server->requests(), QStringList{TestUpdateServer::descriptionPath()});
        } else {
            // There is no event to wait for, so a fixed 300 ms gives a late request time to reach
            // the server's log.
            QTest::qWait(300);
            QVERIFY(m_server->requests().isEmpty());
            QVERIFY(!indicator()->isVisible());
        }

        // The second start asks nothing.
        EndProgram();
        // Restarts with the settings the first start left behind; the question must not appear
        // again.
        start();
        windows.shown.clear(); // from the main window on; the splash came before it
        welcomeClosed = false;
        whenModal(program().welcomeScreen(), [&] {
            program().welcomeScreen()->reject();
            welcomeClosed = true;
        });
        program().showMainWindow();
        QTRY_VERIFY_WITH_TIMEOUT(welcomeClosed, 5000);
        // The whole list is compared, so an update dialog opening at this start would fail it even
        // when the switch is on.
        QCOMPARE(windows.shown, (QStringList{QStringLiteral("Form1"), QStringLiteral("Welc")}));
        QVERIFY(desktop.messages().isEmpty());
    }

    // The start-up check runs in the background; its answer shows the
    // indicator, which opens the update dialog on the "Updates are
    // available!" page.
    void indicatorFollowsTheStartupCheck_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("tamper");
        QTest::addColumn<bool>("available");
        QTest::newRow("newer signed version") << "1.0.1.0" << false << true;
        QTest::newRow("same version") << "1.0.0.0" << false << false;
        QTest::newRow("newer version, description altered") << "1.0.1.0" << true << false;
    }
    void indicatorFollowsTheStartupCheck()
    {
        QFETCH(QString, version);
        QFETCH(bool, tamper);
        QFETCH(bool, available);
        ScriptedDesktopServices desktop; // any message fails the test
        knownStart(true);
        publish(version);
        if (tamper) {
            TestUpdateServer::Route r = m_server->route(TestUpdateServer::descriptionPath());
            r.body.replace("1.0.1.0", "1.0.2.0");
            m_server->setRoute(TestUpdateServer::descriptionPath(), r);
        }
        useTestServer();
        start();
        program().showMainWindow();
        // The window is up before the server has answered.
        QVERIFY(updateDialog()->StartupCheckRunning());
        QVERIFY(!indicator()->isVisible());
        // In all three rows the check ends within 5 s, whether or not a version was accepted.
        QTRY_VERIFY_WITH_TIMEOUT(!updateDialog()->StartupCheckRunning(), 5000);
        QCOMPARE(m_server->requests(), QStringList{TestUpdateServer::descriptionPath()});
        QCOMPARE(indicator()->isVisible(), available);
        // Text, style, cursor and tool tip are checked in every row, so they are set up even while
        // the indicator stays hidden.
        QCOMPARE(indicator()->text(), QStringLiteral("Update Available"));
        QVERIFY(indicator()->font().bold());
        QCOMPARE(indicator()->textColor(), QColor(Qt::red));
        QCOMPARE(indicator()->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(indicator()->toolTip(), QStringLiteral("Click here to update software"));
        QVERIFY(program().mainWindow()->statusBar()->isAncestorOf(indicator()));

        // A click on the indicator opens the update dialog modally; the handler reads its page and
        // title, then cancels.
        if (available) {
            int page = -1;
            QString caption;
            whenModal(updateDialog(), [&] {
                page = updateDialog()->currentPage();
                caption = updateDialog()->windowTitle();
                shot(updateDialog(), QStringLiteral("update-page-2"));
                QTest::mouseClick(visibleButton(updateDialog(), QStringLiteral("&Cancel")), Qt::LeftButton);
            });
            QTest::mouseClick(indicator(), Qt::LeftButton);
            QCOMPARE(page, 2);
            QCOMPARE(caption, QStringLiteral("Check for Update"));
        }
        // "Check for update..." opens where the check left off.
        int page = -1;
        checkForUpdate([&] {
            page = updateDialog()->currentPage();
            updateDialog()->close(); // the close box
        });
        // Page 2 once an update was found, otherwise page 1, from which the user can start a check
        // by hand.
        QCOMPARE(page, available ? 2 : 1);
        // Only the start-up check asked the server.
        QCOMPARE(m_server->requests().size(), 1);
    }

    // With the check off: "Check for update..." opens page 1; "&Check Now"
    // finding an update goes to page 2 and shows the indicator as well.
    void checkNowFromTheHelpMenu()
    {
        ScriptedDesktopServices desktop;
        knownStart(false);
        publish(QStringLiteral("1.0.1.0"));
        useTestServer();
        start();
        program().showMainWindow();
        // With the switch off, showMainWindow starts no check and the server hears nothing until
        // &Check Now.
        QVERIFY(!updateDialog()->StartupCheckRunning());
        QList<int> pages;
        bool indicatorDuringDialog = false;
        checkForUpdate([&] {
            pages << updateDialog()->currentPage();
            shot(updateDialog(), QStringLiteral("update-page-1"));
            // The page read right after this click is expected to be 2 already, so &Check Now has
            // handled the answer by the time the click returns.
            QTest::mouseClick(visibleButton(updateDialog(), QStringLiteral("&Check Now")), Qt::LeftButton);
            pages << updateDialog()->currentPage();
            // isVisibleTo the main window, because the modal dialog is on top; the indicator is
            // already set while the dialog is still open.
            indicatorDuringDialog = indicator()->isVisibleTo(program().mainWindow());
            QTest::mouseClick(visibleButton(updateDialog(), QStringLiteral("&Cancel")), Qt::LeftButton);
        });
        QCOMPARE(pages, (QList<int>{1, 2}));
        QVERIFY(indicatorDuringDialog);
        QVERIFY(indicator()->isVisible());
        checkForUpdate([&] {
            pages << updateDialog()->currentPage();
            updateDialog()->close(); // the close box
        });
        // The dialog reopens where &Check Now left it, and still only one request was sent.
        QCOMPARE(pages.last(), 2);
        QCOMPARE(m_server->requests(), QStringList{TestUpdateServer::descriptionPath()});
    }

    // A dead or silent server does not hold up the main window: the time
    // from show() to the window being shown is that of a start without the
    // check. The check itself ends quietly afterwards.
    void silentServerDoesNotDelayTheStart()
    {
        ScriptedDesktopServices desktop;
        // Parented to the test object, so it is deleted with it and stays up across every round.
        auto* silent = new TestUpdateServer(this);
        QVERIFY(silent->start());
        TestUpdateServer::Route stall;
        // A stalling route accepts the connection but never answers, so only the receive timeout
        // ends the check.
        stall.behaviour = TestUpdateServer::Behaviour::Stall;
        silent->setRoute(TestUpdateServer::descriptionPath(), stall);

        // Starts the program in one mode, times show() until the main window's shown signal, waits
        // for the check to end and ends the program; returns -1 if shown never fired.
        auto timedStart = [&](const QString& mode) -> qint64 {
            knownStart(mode != QLatin1String("off"));
            if (mode == QLatin1String("unreachable"))
                useUnreachableServer();
            else
                useServer(silent->url(TestUpdateServer::descriptionPath()).toString());
            // A 400 ms receive timeout keeps each silent round short; the measured time is
            // unaffected as long as the check stays in the background.
            start(400);
            QElapsedTimer clock;
            qint64 shownAfter = -1;
            // Connected before clock.start() and showMainWindow(), so an emission during the show
            // is timed.
            connect(program().mainWindow(), &TForm1::shown, this, [&] { shownAfter = clock.elapsed(); });
            clock.start();
            program().showMainWindow();
            // Read straight after the show: a check started in the background is still running at
            // this point.
            const bool running = updateDialog()->StartupCheckRunning();
            if (mode == QLatin1String("off"))
                QTest::qWait(50);
            // The checks run in a lambda called at once, because a failing QCOMPARE or QTRY macro
            // returns from the enclosing function; returning from this inner one still lets
            // EndProgram run.
            [&] {
                QCOMPARE(running, mode != QLatin1String("off"));
                QTRY_VERIFY_WITH_TIMEOUT(!updateDialog()->StartupCheckRunning(), 3000);
                QVERIFY(!indicator()->isVisible());
            }();
            EndProgram();
            return shownAfter;
        };

        timedStart(QStringLiteral("off")); // the first start of the process loads fonts and styles
        QMap<QString, QList<qint64>> figures;
        const QStringList modes{QStringLiteral("off"), QStringLiteral("unreachable"),
                                QStringLiteral("silent")};
        // Three rounds with the modes interleaved, so a slowdown of the machine during the test
        // affects every mode alike.
        for (int round = 0; round < 3; ++round)
            for (const QString& mode : modes) {
                // Connection count before the round, compared afterwards to prove the silent
                // server was actually reached.
                const int connections = silent->connections();
                figures[mode] << timedStart(mode);
                // A failed check inside timedStart only marks the test as failed, so the loop
                // stops here instead of going on to compare timings.
                if (QTest::currentTestFailed())
                    return;
                if (mode == QLatin1String("silent"))
                    QCOMPARE(silent->connections(), connections + 1); // the server was really asked
            }
        // The median of the "off" rounds is the baseline every mode is held to.
        const qint64 off = median(figures.value(QStringLiteral("off")));
        for (const QString& mode : modes) {
            const qint64 ms = median(figures.value(mode));
            qInfo("show() to shown(), check %s: median %lld ms of %s", qPrintable(mode), ms, qPrintable([&] {
                      QStringList t;
                      for (qint64 v : figures.value(mode))
                          t << QString::number(v);
                      return t.join(QStringLiteral(", "));
                  }()));
            // Rules out -1 (shown never emitted) and any median of a second or more.
            QVERIFY2(ms >= 0 && ms < 1000, qPrintable(mode));
            // At most 150 ms slower than a start without the check: an "off" median of 120 ms
            // allows up to 270 ms.
            QVERIFY2(ms <= off + 150,
                     qPrintable(QStringLiteral("%1: %2 ms against %3 ms").arg(mode).arg(ms).arg(off)));
        }
        QVERIFY(desktop.messages().isEmpty());
    }

    // The same with the program itself, ended as soon as its main window is
    // shown.
    void programStartsAsQuicklyWithASilentServer()
    {
        auto* silent = new TestUpdateServer(this);
        QVERIFY(silent->start());
        TestUpdateServer::Route stall;
        stall.behaviour = TestUpdateServer::Behaviour::Stall;
        silent->setRoute(TestUpdateServer::descriptionPath(), stall);
        // Config directory for the child process; it is set here before the settings are written
        // and again in the child's environment below.
        QTemporaryDir config;
        QVERIFY(config.isValid());

        auto run = [&](const QString& mode, qint64& shownAfter, qint64& endedAfter) {
            qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
            knownStart(mode != QLatin1String("off"));
            m_settings.use();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // The offscreen platform lets the child run without a display.
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
            env.insert(QStringLiteral("KSV_QUIT_WHEN_SHOWN"), QStringLiteral("1"));
            env.insert(QStringLiteral("KSVSAVE_UPDATE_URL"),
                       mode == QLatin1String("unreachable")
                           ? QStringLiteral("http://127.0.0.1:%1/update/NORVANE/KESTROVA/KESTROVA.INF")
                                 .arg(closedPort())
                           : silent->url(TestUpdateServer::descriptionPath()).toString());
            QProcess p;
            p.setProcessEnvironment(env);
            QElapsedTimer clock;
            shownAfter = endedAfter = -1;
            // The child is expected to print "shown" on standard output; the first read containing
            // it sets shownAfter, and later output is ignored.
            connect(&p, &QProcess::readyReadStandardOutput, this, [&] {
                if (shownAfter < 0 && p.readAllStandardOutput().contains("shown"))
                    shownAfter = clock.elapsed();
            });
            clock.start();
            // KSV_BIN_DIR is a compile-time path to the built program, which is started with no
            // arguments.
            p.start(QStringLiteral(KSV_BIN_DIR "/ksvsave"), {});
            // The event loop runs meanwhile, so the silent server takes the
            // connection and holds it.
            QTRY_VERIFY_WITH_TIMEOUT(p.state() == QProcess::NotRunning, 10000);
            // Time from p.start() to the poll seeing the child finished, so it includes the poll's
            // last wait step.
            endedAfter = clock.elapsed();
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
            QCOMPARE(p.exitCode(), 0);
            QVERIFY(shownAfter >= 0);
        };

        QMap<QString, QList<qint64>> shown, ended;
        const QStringList modes{QStringLiteral("off"), QStringLiteral("unreachable"),
                                QStringLiteral("silent")};
        for (int round = 0; round < 3; ++round)
            for (const QString& mode : modes) {
                qint64 s = -1, e = -1;
                run(mode, s, e);
                if (QTest::currentTestFailed())
                    return;
                shown[mode] << s;
                ended[mode] << e;
            }
        const qint64 off = median(shown.value(QStringLiteral("off")));
        for (const QString& mode : modes) {
            const qint64 s = median(shown.value(mode));
            const qint64 e = median(ended.value(mode));
            qInfo("ksvsave, check %s: main window shown after %lld ms, program ended after %lld ms (medians)",
                  qPrintable(mode), s, e);
            // A margin of 300 ms over the "off" median: an "off" median of 400 ms allows up to 700
            // ms.
            QVERIFY2(s <= off + 300,
                     qPrintable(QStringLiteral("%1: %2 ms against %3 ms").arg(mode).arg(s).arg(off)));
            // Ending is not held up by the open request either.
            QVERIFY2(e < 5000, qPrintable(mode));
        }
    }

    // "Properties" in the File menu: the options are loaded first, the dialog
    // shows, the status line is refreshed afterwards; the proxy link opens
    // the update dialog's proxy page.
    void propertiesFromTheFileMenu()
    {
        ScriptedDesktopServices desktop;
        knownStart(false);
        // PS is stored as "1" before the dialog opens; after Save and Exit it must read "0".
        store(QStringLiteral("PROGRAM"), QStringLiteral("PS"), QStringLiteral("1"));
        useUnreachableServer();
        start();
        program().showMainWindow();
        TMULTIP* props = program().properties();

        // Changed behind the program's back: only a fresh load shows them.
        store(QStringLiteral("PROGRAM"), QStringLiteral("L1"), QStringLiteral("0"));
        store(QStringLiteral("USER"), QStringLiteral("CPINFO"), QStringLiteral("Norvane Dealer\r\n"));
        globalState().PowerInKW = true; // as after a project in kW
        program().analysisForm()->setText(QStringLiteral("PROJECTNAME"), QStringLiteral("Site 9"));
        // The new project name is not in the status line yet; it must appear only after the dialog
        // closes.
        QCOMPARE(statusProjectName(), QStringLiteral("Project Name: <No Name>"));

        bool l1 = true, kw = true, hp = false, l8Before = true, l8After = false, centred = false;
        QString statusDuringDialog, company;
        int proxyPage = -1;
        // Registered before the Properties action is triggered, which returns only once the dialog
        // has closed.
        whenModal(props, [&] {
            l1 = control<QCheckBox>(props, "L1")->isChecked();
            kw = control<QRadioButton>(props, "KW")->isChecked();
            hp = control<QRadioButton>(props, "HP")->isChecked();
            company = control<LimitedMemo>(props, "CompanyInfo")->memoText();
            statusDuringDialog = statusProjectName();
            l8Before = control<QCheckBox>(props, "L8")->isChecked();
            // Centred means the two frame centres lie within 40 pixels Manhattan distance: 25
            // across and 10 down gives 35 and passes.
            centred = (props->frameGeometry().center() - program().mainWindow()->frameGeometry().center())
                          .manhattanLength() < 40;
            shot(props, QStringLiteral("program-properties"));
            // The proxy page; its start-up box changes the update switch.
            whenModal(updateDialog(), [&] {
                proxyPage = updateDialog()->currentPage();
                shot(updateDialog(), QStringLiteral("update-page-8"));
                tick(control<QCheckBox>(updateDialog(), "AutoUpdateNoteCheckBox2"));
                QTest::mouseClick(visibleButton(updateDialog(), QStringLiteral("&Cancel")), Qt::LeftButton);
            });
            // click() returns after the update dialog has closed, so L8 is read afterwards to see
            // the change from its start-up box.
            control<TLink>(props, "ProxyLink")->click();
            l8After = control<QCheckBox>(props, "L8")->isChecked();
            tick(control<QCheckBox>(props, "L6"));
            control<LimitedMemo>(props, "PRBY")->setPlainText(QStringLiteral("J. Smith\nSales"));
            // Saves the options and closes the dialog, which ends this handler and lets the
            // trigger() below return.
            QTest::mouseClick(visibleButton(props, QStringLiteral("&Save and Exit")), Qt::LeftButton);
        });
        action("Properties")->trigger();

        QVERIFY(!l1);
        QVERIFY(!kw);
        QVERIFY(hp);
        // The stored CR LF reads back in the memo as a single newline.
        QCOMPARE(company, QStringLiteral("Norvane Dealer\n"));
        QCOMPARE(statusDuringDialog, QStringLiteral("Project Name: <No Name>"));
        QCOMPARE(statusProjectName(), QStringLiteral("Project Name: Site 9"));
        QVERIFY(centred);
        QCOMPARE(proxyPage, 8);
        QVERIFY(!l8Before);
        QVERIFY(l8After);
        QVERIFY(!props->isVisible());
        QCOMPARE(stored("PROGRAM", "L1"), QStringLiteral("0"));
        QCOMPARE(stored("PROGRAM", "L6"), QStringLiteral("1")); // it was "0"; the click turned it on
        QCOMPARE(stored("PROGRAM", "L8"), QStringLiteral("1"));
        QCOMPARE(stored("PROGRAM", "PS"), QStringLiteral("0"));
        QCOMPARE(stored("PROGRAM", "CS"), QStringLiteral("1"));
        // The two-line text entered above is stored with CR LF line ends, a trailing one included.
        QCOMPARE(stored("USER", "PREP"), QStringLiteral("J. Smith\r\nSales\r\n"));
        QCOMPARE(stored("USER", "CPINFO"), QStringLiteral("Norvane Dealer\r\n"));
        // The switch follows the box ticked on page 8, even though that page was left with
        // &Cancel, and the save that followed kept it.
        QCOMPARE(stored(Notification, "UpdateNotification"), QStringLiteral("1"));
        QVERIFY(updateDialog()->UpdateNotificationEnabled());
        QVERIFY(desktop.messages().isEmpty());
    }

    // From the analysis form ("&Report Layout") the properties are shown
    // without loading them: the kW of a loaded project stays, and is saved.
    // The File menu's Properties loads them and is back at HP.
    void propertiesFromTheAnalysisFormKeepKw()
    {
        ScriptedDesktopServices desktop;
        knownStart(false);
        useUnreachableServer();
        QTemporaryDir dir;
        // Works on a copy of the golden project in a temporary directory, so reopening it cannot
        // change the test data.
        const QString project = dir.filePath(QStringLiteral("Wash.KSVProj"));
        QVERIFY(QFile::copy(QStringLiteral(KSV_TEST_DATA "/projectfile/golden.KSVProj"), project));
        start();
        program().showMainWindow();
        TMULTIP* props = program().properties();
        TFANFORM* analysis = program().analysisForm();

        bool kwFromAnalysis = false, hpFromMenu = false, analysisShown = false;
        // Reopening the project opens the analysis form modally; its handler answers the
        // properties dialog that ReportLayout opens, then rejects the form so ReopenProjectFile
        // can return.
        whenModal(analysis, [&] {
            analysisShown = true;
            whenModal(props, [&] {
                kwFromAnalysis = control<QRadioButton>(props, "KW")->isChecked();
                QTest::mouseClick(visibleButton(props, QStringLiteral("&Save and Exit")), Qt::LeftButton);
            });
            control(analysis, "ReportLayout")->click();
            analysis->reject();
        });
        program().projects()->ReopenProjectFile(project);
        QVERIFY(analysisShown);
        QVERIFY(kwFromAnalysis);
        QVERIFY(globalState().PowerInKW);
        // Saving from the analysis form with kW still set stores PS as "1".
        QCOMPARE(stored("PROGRAM", "PS"), QStringLiteral("1"));

        whenModal(props, [&] {
            hpFromMenu = control<QRadioButton>(props, "HP")->isChecked();
            QTest::mouseClick(visibleButton(props, QStringLiteral("&Cancel")), Qt::LeftButton);
        });
        // Properties from the File menu reloads the options, which clears PowerInKW again, as the
        // next check shows.
        action("Properties")->trigger();
        QVERIFY(hpFromMenu);
        QVERIFY(!globalState().PowerInKW);
        QCOMPARE(stored("PROGRAM", "PS"), QStringLiteral("1")); // cancelled: nothing written
        QVERIFY(desktop.messages().isEmpty());
    }

    // Saving the properties never turns the update check on or off behind
    // the user's back: not before the update dialog has read its settings,
    // and not after the switch changed in the update dialog since the
    // properties were last loaded.
    void savingPropertiesKeepsTheUpdateSwitch_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("expected");
        QTest::newRow("saved before the update dialog is initialised") << "early" << true;
        QTest::newRow("first start, question answered yes") << "first start" << true;
        QTest::newRow("start-up box unticked on page 1") << "unticked" << false;
    }
    void savingPropertiesKeepsTheUpdateSwitch()
    {
        QFETCH(QString, how);
        QFETCH(bool, expected);
        ScriptedDesktopServices desktop;
        useUnreachableServer();
        TMULTIP* props = nullptr;
        // "early": the options are loaded and saved before the update dialog has read its settings
        // and before the main window is shown.
        if (how == QLatin1String("early")) {
            knownStart(true);
            start();
            props = program().properties();
            QVERIFY(!updateDialog()->Initialized());
            props->Load_OPT();
            QVERIFY(control<QCheckBox>(props, "L8")->isChecked());
            // The stored switch must stay "1" here, although the update dialog is not initialised
            // yet.
            props->Save_Opt();
            QCOMPARE(stored(Notification, "UpdateNotification"), QStringLiteral("1"));
            QCOMPARE(stored("PROGRAM", "L8"), QStringLiteral("1"));
            // The start that follows still checks.
            program().showMainWindow();
            QVERIFY(updateDialog()->StartupCheckRunning());
            QTRY_VERIFY_WITH_TIMEOUT(!updateDialog()->StartupCheckRunning(), 3000);
        } else if (how == QLatin1String("first start")) {
            freshSettings();
            start();
            props = program().properties();
            whenModal(updateDialog(), [&] {
                QTest::mouseClick(control<QRadioButton>(updateDialog(), "R1"), Qt::LeftButton);
                QTest::mouseClick(visibleButton(updateDialog(), QStringLiteral("&Close")), Qt::LeftButton);
            });
            bool welcomeClosed = false;
            whenModal(program().welcomeScreen(), [&] {
                program().welcomeScreen()->reject();
                welcomeClosed = true;
            });
            program().showMainWindow();
            QTRY_VERIFY_WITH_TIMEOUT(welcomeClosed, 5000);
            QCOMPARE(stored(Notification, "UpdateNotification"), QStringLiteral("1"));
        } else {
            knownStart(true);
            start();
            props = program().properties();
            program().showMainWindow();
            checkForUpdate([&] {
                tick(control<QCheckBox>(updateDialog(), "AutoUpdateNoteCheckBox"));
                updateDialog()->close(); // the close box
            });
            QCOMPARE(stored(Notification, "UpdateNotification"), QStringLiteral("0"));
        }
        if (how != QLatin1String("early")) {
            // The analysis form's "&Report Layout" does not load the options.
            bool l8 = !expected;
            whenModal(props, [&] {
                l8 = control<QCheckBox>(props, "L8")->isChecked();
                QTest::mouseClick(visibleButton(props, QStringLiteral("&Save and Exit")), Qt::LeftButton);
            });
            // Opens the properties modally from the analysis form without loading the options; the
            // L8 seen there and the values saved must already match the switch.
            program().analysisForm()->showProperties();
            QCOMPARE(l8, expected);
            QCOMPARE(stored(Notification, "UpdateNotification"), expected ? "1" : "0");
            QCOMPARE(stored("PROGRAM", "L8"), expected ? "1" : "0");
            QCOMPARE(updateDialog()->UpdateNotificationEnabled(), expected);
        }
        QVERIFY(desktop.messages().isEmpty());
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs each private slot, with init()
// before and cleanup() after each one.
QTEST_MAIN(TestMainWindowUpdate)
#include "tst_mainwindowupdate.moc"
