#include "TestUpdateServer.h"
#include "common/TReg.h"
#include "support/GuiTestSupport.h"
#include "support/ScriptedDesktopServices.h"
#include "update/TUpdateAvailableDialog.h"
#include "update/UpdateSettings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Settings sections the dialog reads and writes; stored() and the tests use them to read back what
// the dialog saved, or to write settings before the dialog is built.
const QString Notification = QStringLiteral("AutomaticUpdate\\UpdateNotification");
const QString Proxy = QStringLiteral("AutomaticUpdate\\ProxySettings");
// Tail of every error message the dialog shows after a failed check or update; the expected texts
// in checkNow_data, updateFails_data and oneErrorPerRun are built by appending it.
const QString Retry = QStringLiteral("\n\nPlease check your connection or retry at a later time.");

QString stored(const QString& section, const QString& name)
{
    return TReg(TReg::programKey()).ReadString(section, name, QStringLiteral("<none>"));
}

// Works the modal dialog as a user would: each step waits until its page is
// showing (and its condition holds), then acts. Clicks are posted, so that a
// button whose handler runs for long (the update procedure) does not hold up
// the next step.
class PageDriver : public QObject
{
public:
    // One scripted user action: it runs once the dialog is visible, shows this page and ready (if
    // given) returns true. Steps run strictly in list order, so two steps in a row for the same
    // page are told apart only by ready, as in closeDuringCheckNow and checkNowTwice.
    struct Step
    {
        int page;
        std::function<void()> action;
        // Left empty, reaching the page alone is enough.
        std::function<bool()> ready = {};
    };

    // timeoutMs covers the whole script, not each step, because m_clock starts here and is never
    // restarted. Nothing polls until an event loop runs, which in these tests is the modal loop of
    // the dialog call made after the driver is built.
    PageDriver(TUpdateAvailableDialog& dialog, QList<Step> steps, int timeoutMs = 8000)
        : m_dialog(dialog), m_steps(std::move(steps)), m_timeout(timeoutMs)
    {
        // Page changes are recorded only from construction on, and a repeat of the last page is
        // dropped, so pagesSeen lists successive visits such as {2, 3, 4, 5, 6, 7} in fullUpdate.
        auto* pages = dialog.findChild<QStackedWidget*>(QStringLiteral("PageControl"));
        connect(pages, &QStackedWidget::currentChanged, this, [this](int page) {
            if (pagesSeen.isEmpty() || pagesSeen.constLast() != page)
                pagesSeen << page;
        });
        m_clock.start();
        // A 5 ms interval keeps the wait between a page appearing and its step running short
        // compared with the timeouts used in the tests.
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, &PageDriver::poll);
        m_timer.start();
    }

    // Tests check this after the modal call returns; when it is false, failure says which step
    // waited for which page.
    bool finished() const { return m_done == m_steps.size(); }
    QString failure;
    QList<int> pagesSeen;

private:
    void poll()
    {
        // After the last step the timer keeps firing but the driver no longer touches the dialog.
        if (finished())
            return;
        // On timeout the dialog is rejected so that the modal call returns and the test fails with
        // this message instead of hanging. Example: failure reads "step 1 waited in vain for page
        // 2; the dialog shows page 1" when a check never finds an update.
        if (m_clock.elapsed() > m_timeout) {
            failure = QStringLiteral("step %1 waited in vain for page %2; the dialog shows page %3")
                          .arg(m_done)
                          .arg(m_steps[m_done].page)
                          .arg(m_dialog.currentPage());
            m_timer.stop();
            m_dialog.done(QDialog::Rejected);
            return;
        }
        const Step& s = m_steps[m_done];
        // Each condition is re-tested on every tick; a step whose page is showing but whose ready
        // returns false simply waits for a later tick.
        if (!m_dialog.isVisible() || m_dialog.currentPage() != s.page || (s.ready && !s.ready()))
            return;
        // The step is counted before its action runs. An action that clicks a button directly may
        // spin a nested event loop; any poll during it then works on the next step and never runs
        // this one a second time.
        ++m_done;
        s.action();
    }

    TUpdateAvailableDialog& m_dialog;
    QList<Step> m_steps;
    int m_timeout;
    int m_done = 0;
    QElapsedTimer m_clock;
    QTimer m_timer;
};

} // namespace

// Each private slot is one test; the *_data slots give the rows that QFETCH reads in the slot of
// the same name.
class TestUpdateDialog : public QObject
{
    Q_OBJECT

    QByteArray m_public;
    // Private half of the key pair from initTestCase; publish() passes it to the server for the
    // published description, while m_public is handed to the dialog's WebUpdate in makeDialog.
    QByteArray m_secret;
    // Held by unique_ptr so that init() can build all of these afresh for each test and cleanup()
    // can drop them in a chosen order.
    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<QTemporaryDir> m_program;
    std::unique_ptr<TestUpdateServer> m_server;
    std::unique_ptr<ScriptedDesktopServices> m_services;
    // Created only by makeDialog() or directly in notInitialized, so a test uses child() and
    // m_dialog only after one of them has run.
    std::unique_ptr<TUpdateAvailableDialog> m_dialog;
    // Counts calls of the quit handler set in makeDialog; fullUpdate expects one call, the failing
    // and cancelled runs none.
    int m_quits = 0;

    // Files of every published version. The program file is "new program " (12 bytes) plus 50000
    // bytes, 50012 bytes in all, which fullUpdate expects as the progress bar maximum when that
    // file is the last one downloaded.
    const QMap<QString, QByteArray> m_files{
        {QStringLiteral("ksvsave"), QByteArray("new program ") + QByteArray(50000, 'p')},
        {QStringLiteral("help/index.html"), QByteArray("<html>new help</html>")},
        {QStringLiteral("brochure.pdf"), QByteArray("%PDF new brochure")},
    };

    // Finds a dialog widget by object name through the ::child helper, a push button unless
    // another type is given.
    template <typename T = QPushButton> T* child(const char* name)
    {
        return ::child<T>(m_dialog.get(), QLatin1String(name));
    }
    // Posts the click through a zero-delay timer, so the current step returns to the driver first;
    // used for buttons whose handlers run long, change page or close the dialog.
    void clickLater(const char* name) { QTimer::singleShot(0, child(name), &QPushButton::click); }

    void publish(const QString& version = QStringLiteral("1.0.1.0"))
    {
        m_server->publish(version, m_files, m_secret, QStringLiteral("Faster reports.\nNew brochures."),
                          QStringLiteral("You may use this program."));
    }

    // The settings a user has after answering the start-up question.
    void storeKnownStart(bool notification)
    {
        // FirstTimeStartID equal to the ID passed to InitAutoUpdate makes the start a known one,
        // so FirstStart() is false and page 0 is skipped (openingPage checks both).
        TReg reg(TReg::programKey());
        reg.WriteString(Notification, QStringLiteral("FirstTimeStartID"), QStringLiteral("PLVSAVE01"));
        reg.WriteBool(Notification, QStringLiteral("UpdateNotification"), notification);
    }

    // The two credential strings match those set on the server in init(), so description requests
    // are accepted until a test changes the server's credentials.
    void makeDialog()
    {
        m_dialog = std::make_unique<TUpdateAvailableDialog>();
        m_dialog->InitAutoUpdate(TReg::programKey(), QStringLiteral("Kestrova Energy Saving Estimator"),
                                 QStringLiteral("TLKOCDFTVQ_HPNQBHRJ"), QStringLiteral("FETCH_MOLBANKS"),
                                 m_server->url(TestUpdateServer::descriptionPath()).toString(),
                                 QStringLiteral("PLVSAVE01"));
        WebUpdate& w = m_dialog->webUpdate();
        w.setPublicKey(m_public);
        w.setProgramFolder(m_program->path());
        // 700 ms is the receive timeout behind the "0.7 seconds" in the stalled-server message of
        // checkNow_data.
        w.setReceiveTimeout(700);
        // The argument "a b" holds a space; fullUpdate checks that it reaches the started program
        // as one argument.
        w.setRestartCommand(m_program->filePath("ksvsave"),
                            {QStringLiteral("--open"), QStringLiteral("a b")});
        // Replaces quitting the test process with counting, so a finished update can be seen
        // through m_quits.
        w.setQuitHandler([this] { ++m_quits; });
    }

    void saveShot(const QString& name)
    {
        // The dialog has the fixed 704 x 400 size checked in dialogFrame, so every picture has
        // that size too.
        const QPixmap picture = m_dialog->grab();
        QCOMPARE(picture.toImage().size(), QSize(704, 400));
        // With KSV_SCREENSHOT_DIR set, kept there to be looked at by eye.
        QVERIFY(SaveScreenshot(picture, QStringLiteral("update-dialog-") + name));
    }

    // Checks that a run left the program as it was: all three files keep their old contents, the
    // staging folder is gone and no program was started.
    void checkUntouched()
    {
        QCOMPARE(readFile(m_program->filePath("ksvsave")), QByteArray("old program"));
        QCOMPARE(readFile(m_program->filePath("help/index.html")), QByteArray("<html>old help</html>"));
        QCOMPARE(readFile(m_program->filePath("brochure.pdf")), QByteArray("%PDF old brochure"));
        QVERIFY(!QFileInfo::exists(m_dialog->webUpdate().StagingFolder()));
        QVERIFY(m_services->startedPrograms().isEmpty());
    }

    // Counts requests for update files, whose paths contain "/files/", as opposed to requests for
    // the description.
    int fileRequests() const
    {
        int n = 0;
        for (const QString& r : m_server->requests())
            if (r.contains(QLatin1String("/files/")))
                ++n;
        return n;
    }

private Q_SLOTS:
    // One key pair serves every test; init() rebuilds everything else.
    void initTestCase() { QVERIFY(GenerateUpdateKeyPair(m_public, m_secret)); }

    void init()
    {
        m_config = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", m_config->path().toLocal8Bit());
        m_program = std::make_unique<QTemporaryDir>();
        // writeFile also creates the help folder, which a fresh temporary directory lacks.
        writeFile(m_program->filePath("ksvsave"), "old program");
        writeFile(m_program->filePath("help/index.html"), "<html>old help</html>");
        writeFile(m_program->filePath("brochure.pdf"), "%PDF old brochure");
        m_server = std::make_unique<TestUpdateServer>();
        // QVERIFY here fails the test before any of it runs when the server cannot start.
        QVERIFY(m_server->start());
        m_server->setCredentials(QStringLiteral("TLKOCDFTVQ_HPNQBHRJ"), QStringLiteral("FETCH_MOLBANKS"));
        publish(QStringLiteral("1.0.0.0"));
        m_services = std::make_unique<ScriptedDesktopServices>();
        m_quits = 0;
    }

    void cleanup()
    {
        // The dialog goes first, since its WebUpdate was handed the server's URL, the program
        // folder and the services it reports to.
        m_dialog.reset();
        m_services.reset();
        m_server.reset();
        m_program.reset();
        m_config.reset();
    }

    // Each row names one public entry point, all of which must refuse to run while the dialog is
    // not initialised.
    void notInitialized_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("start-up check") << "auto";
        QTest::newRow("dialog") << "show";
        QTest::newRow("proxy page") << "proxy";
        QTest::newRow("check") << "check";
    }
    void notInitialized()
    {
        QFETCH(QString, call);
        // Built directly rather than through makeDialog so that the password argument can be left
        // empty.
        m_dialog = std::make_unique<TUpdateAvailableDialog>();
        // One empty argument is enough to leave the dialog uninitialised.
        m_dialog->InitAutoUpdate(TReg::programKey(), QStringLiteral("Kestrova Energy Saving Estimator"),
                                 QStringLiteral("TLKOCDFTVQ_HPNQBHRJ"), QString(),
                                 m_server->url(TestUpdateServer::descriptionPath()).toString(),
                                 QStringLiteral("PLVSAVE01"));
        QVERIFY(!m_dialog->Initialized());
        // Prepared answer for the one error box each entry point is expected to show.
        m_services->answer(MessageButton::Ok, QStringLiteral("Automatic Update Not Initialized!"));
        if (call == "auto")
            QVERIFY(!m_dialog->CheckForUpdateAuto());
        else if (call == "show")
            m_dialog->ShowUpdateDialog();
        else if (call == "proxy")
            m_dialog->ShowProxySettingDialog();
        else
            QVERIFY(!m_dialog->CheckForUpdate());
        // Exactly one message, an error, and neither a server request nor a stored start-up
        // switch.
        QCOMPARE(m_services->messages().size(), 1);
        QCOMPARE(m_services->messages()[0].kind, MessageKind::Error);
        QVERIFY(m_server->requests().isEmpty());
        QCOMPARE(stored(Notification, "UpdateNotification"), QStringLiteral("<none>"));
    }

    // Rows: the close box on page 0 stores the switch off and leaves FirstTimeStartID unset; "No"
    // (R2) and "Yes" (R1) followed by Close store both, and only "Yes" leads to a server request.
    void firstStart_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("notification");
        QTest::addColumn<QString>("firstTimeStartId");
        QTest::addColumn<bool>("serverAsked");
        QTest::newRow("close box") << "closebox"
                                   << "0"
                                   << "<none>" << false;
        QTest::newRow("No and Close") << "R2"
                                      << "0"
                                      << "PLVSAVE01" << false;
        QTest::newRow("Yes and Close") << "R1"
                                       << "1"
                                       << "PLVSAVE01" << true;
    }
    void firstStart()
    {
        QFETCH(QString, answer);
        QFETCH(QString, notification);
        QFETCH(QString, firstTimeStartId);
        QFETCH(bool, serverAsked);
        makeDialog();
        // Initialising writes the start-up switch back, off on a first start.
        QCOMPARE(stored(Notification, "UpdateNotification"), QStringLiteral("0"));
        // With no FirstTimeStartID stored, the dialog starts as a first start with notifications
        // off.
        QVERIFY(m_dialog->FirstStart());
        QVERIFY(!m_dialog->UpdateNotificationEnabled());

        // Page 0 is the start-up question; its default answer is R2.
        PageDriver driver(*m_dialog,
                          {{0, [&] {
                                saveShot(QStringLiteral("page0"));
                                QVERIFY(child<QRadioButton>("R2")->isChecked());
                                QVERIFY(!child<QRadioButton>("R1")->isChecked());
                                QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Check for Update"));
                                if (answer == "closebox") {
                                    m_dialog->close();
                                    return;
                                }
                                // Choosing an answer sets both start-up check boxes to match it,
                                // R1 checked meaning on.
                                child<QRadioButton>(qPrintable(answer))->click();
                                const bool on = answer == "R1";
                                QCOMPARE(child<QCheckBox>("AutoUpdateNoteCheckBox")->isChecked(), on);
                                QCOMPARE(child<QCheckBox>("AutoUpdateNoteCheckBox2")->isChecked(), on);
                                // Nothing is stored before "&Close".
                                QCOMPARE(stored(Notification, "UpdateNotification"), QStringLiteral("0"));
                                // Posted so that this step returns before Close ends the modal
                                // run.
                                clickLater("CloseBtn");
                            }}});
        QSignalSpy answered(m_dialog.get(), &TUpdateAvailableDialog::updateAvailableChanged);
        // Returns false in every row; with "Yes" the check that follows answers later through
        // updateAvailableChanged.
        QVERIFY(!m_dialog->CheckForUpdateAuto());
        QVERIFY2(driver.finished(), qPrintable(driver.failure));
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(stored(Notification, "UpdateNotification"), notification);
        QCOMPARE(stored(Notification, "FirstTimeStartID"), firstTimeStartId);
        // FirstStart() stays true only when the question was closed with the close box.
        QCOMPARE(m_dialog->FirstStart(), answer == "closebox");
        // With "Yes" the test waits for the check's answer; otherwise 50 ms leaves time for a
        // request that must not come.
        if (serverAsked)
            QVERIFY(answered.wait(3000));
        else
            QTest::qWait(50);
        QCOMPARE(!m_server->requests().isEmpty(), serverAsked);
        QVERIFY(m_services->messages().isEmpty());
    }

    // Rows: without an update the dialog opens on page 1, with one found by the start-up check on
    // page 2 and with the name in front of the caption.
    void openingPage_data()
    {
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("caption");
        QTest::newRow("no update known") << false << "" << 1 << "Check for Update";
        QTest::newRow("update found at start-up") << true << "KSVSAVE" << 2 << "KSVSAVE - Check for Update";
    }
    void openingPage()
    {
        QFETCH(bool, available);
        QFETCH(QString, name);
        QFETCH(int, page);
        QFETCH(QString, caption);
        // A known start with notifications on, so CheckForUpdateAuto runs the start-up check
        // without asking the question.
        storeKnownStart(true);
        if (available)
            publish();
        makeDialog();
        QVERIFY(!m_dialog->FirstStart());
        QSignalSpy answered(m_dialog.get(), &TUpdateAvailableDialog::updateAvailableChanged);
        m_dialog->CheckForUpdateAuto();
        // The start-up check answers once, with true only when a newer version is published.
        QVERIFY(answered.wait(3000));
        QCOMPARE(answered.at(0).at(0).toBool(), available);
        QCOMPARE(m_dialog->UpdateAvailable(), available);

        PageDriver driver(*m_dialog, {{page, [&] {
                                           // pagesSeen is read through the captured driver, which
                                           // exists by the time the step runs; page 0 must never
                                           // have shown.
                                           QVERIFY(!driver.pagesSeen.contains(0));
                                           QCOMPARE(m_dialog->windowTitle(), caption);
                                           QVERIFY(child<QCheckBox>("AutoUpdateNoteCheckBox")->isChecked());
                                           saveShot(QStringLiteral("page%1").arg(page));
                                           m_dialog->close();
                                       }}});
        // name is put before " - Check for Update" in the caption; the empty name of the first row
        // gives the plain caption.
        m_dialog->ShowUpdateDialog(name);
        QVERIFY2(driver.finished(), qPrintable(driver.failure));
        QVERIFY(m_services->messages().isEmpty());
    }

    // Rows make the background check stall, find no server, be refused silently or find an update;
    // only the last reports an update.
    void startupCheckDoesNotWait_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("available");
        QTest::newRow("server accepts and never answers") << "stall" << false;
        QTest::newRow("nobody listening") << "refused" << false;
        QTest::newRow("wrong password, silently") << "password" << false;
        QTest::newRow("newer version") << "newer" << true;
    }
    void startupCheckDoesNotWait()
    {
        QFETCH(QString, server);
        QFETCH(bool, available);
        storeKnownStart(true);
        publish();
        makeDialog();
        if (server == "stall") {
            m_server->setBehaviour(TestUpdateServer::descriptionPath(), TestUpdateServer::Behaviour::Stall);
        } else if (server == "refused") {
            // The URL is set once more and the server is then destroyed, so nothing listens where
            // the check connects.
            m_dialog->webUpdate().setURL(m_server->url(TestUpdateServer::descriptionPath()).toString());
            m_server.reset();
        } else if (server == "password") {
            // Credentials other than the dialog's; the start-up check ends with no update and,
            // like every start-up failure here, no message.
            m_server->setCredentials(QStringLiteral("someone"), QStringLiteral("else"));
        }
        QSignalSpy answered(m_dialog.get(), &TUpdateAvailableDialog::updateAvailableChanged);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!m_dialog->CheckForUpdateAuto());
        const qint64 elapsed = clock.elapsed();
        // The start-up check runs in the background, so CheckForUpdateAuto must return within 250
        // ms even when the server never answers.
        QVERIFY2(elapsed < 250, qPrintable(QString::number(elapsed)));
        QVERIFY(m_dialog->StartupCheckRunning());
        // Every row ends with exactly one signal within 3 s; for the stalled server the 700 ms
        // receive timeout ends the check.
        QVERIFY(answered.wait(3000));
        QCOMPARE(answered.size(), 1);
        QCOMPARE(answered.at(0).at(0).toBool(), available);
        QCOMPARE(m_dialog->UpdateAvailable(), available);
        QVERIFY(!m_dialog->StartupCheckRunning());
        // Start-up errors are never reported.
        QVERIFY(m_services->messages().isEmpty());
    }

    // "&Check Now" while the start-up check still waits for a silent server:
    // the start-up check gives way and the user's check answers.
    void checkNowDuringStartupCheck()
    {
        storeKnownStart(true);
        makeDialog();
        m_server->setBehaviour(TestUpdateServer::descriptionPath(), TestUpdateServer::Behaviour::Stall);
        QSignalSpy answered(m_dialog.get(), &TUpdateAvailableDialog::updateAvailableChanged);
        m_dialog->CheckForUpdateAuto();
        QVERIFY(m_dialog->StartupCheckRunning());
        // Waits until the start-up request has reached the server, so it stays pending while the
        // server is switched to answering later requests.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->requests().size(), 1, 2000);
        m_server->setBehaviour(TestUpdateServer::descriptionPath(), TestUpdateServer::Behaviour::Answer);
        const QString none = QStringLiteral(
            "No update available, you are currently using the most recent version of this software.");
        m_services->answer(MessageButton::Ok, none);
        PageDriver driver(*m_dialog, {{1, [&] {
                                           // A direct click, so the user's check runs inside this
                                           // step; when it returns the start-up check has stopped.
                                           child("CheckNowBtn")->click();
                                           QVERIFY(!m_dialog->StartupCheckRunning());
                                           m_dialog->close();
                                       }}});
        m_dialog->ShowUpdateDialog();
        QVERIFY2(driver.finished(), qPrintable(driver.failure));
        QCOMPARE(m_services->messageTexts(), QStringList{none});
        // Two requests: the stalled start-up one and the user's. Neither check emits
        // updateAvailableChanged, since none found an update.
        QCOMPARE(m_server->requests().size(), 2);
        QCOMPARE(answered.size(), 0);
    }

    // With notifications stored off, CheckForUpdateAuto starts no check and the server receives
    // nothing, even with an update published.
    void startupCheckOff()
    {
        storeKnownStart(false);
        publish();
        makeDialog();
        QVERIFY(!m_dialog->CheckForUpdateAuto());
        QVERIFY(!m_dialog->StartupCheckRunning());
        QTest::qWait(50);
        QVERIFY(m_server->requests().isEmpty());
    }

    void checkNow_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("pageAfter"); // -1: the dialog closed
        QTest::newRow("no update") << "equal"
                                   << "No update available, you are currently using the most recent "
                                      "version of this software."
                                   << 1;
        QTest::newRow("update available") << "newer"
                                          << "" << 2;
        QTest::newRow("wrong password") << "password"
                                        << "Update aborted : Access Error #1" + Retry << -1;
        QTest::newRow("not found") << "404"
                                   << "Update aborted : Update Not Found Error #2" + Retry << -1;
        QTest::newRow("malformed") << "malformed"
                                   << "Update aborted : Incorrect Source Error #10" + Retry << -1;
        QTest::newRow("bad signature") << "signature"
                                       << "Update aborted : Signature Error #11" + Retry << -1;
        // 0.7 seconds is the 700 ms receive timeout set in makeDialog.
        QTest::newRow("silent server")
            << "stall"
            << "Update aborted : Automatic Update Error Code: #255 (the update server did not "
               "answer within 0.7 seconds)" +
                   Retry
            << -1;
    }
    void checkNow()
    {
        QFETCH(QString, server);
        QFETCH(QString, message);
        QFETCH(int, pageAfter);
        // Notifications off, so no start-up check runs; only "&Check Now" asks the server.
        storeKnownStart(false);
        makeDialog();
        const QString desc = TestUpdateServer::descriptionPath();
        if (server == "newer")
            publish();
        else if (server == "password")
            m_server->setCredentials(QStringLiteral("someone"), QStringLiteral("else"));
        else if (server == "404")
            m_server->setStatus(desc, 404);
        else if (server == "malformed")
            m_server->serve(desc, "KSVSAVE-UPDATE 2\nversion=9\n");
        else if (server == "signature")
            m_server->serve(desc, m_server->route(desc).body.replace("version=1.0.0.0", "version=9.0.0.0"));
        else if (server == "stall")
            m_server->setBehaviour(desc, TestUpdateServer::Behaviour::Stall);
        // The "newer" row expects no message box, so no answer is prepared for it.
        if (!message.isEmpty())
            m_services->answer(MessageButton::Ok, message);
        QSignalSpy answered(m_dialog.get(), &TUpdateAvailableDialog::updateAvailableChanged);

        bool closedDuringCheck = false;
        PageDriver driver(
            *m_dialog,
            {{1, [&] {
                  QCOMPARE(child<QLabel>("StatusLine")->text(),
                           QStringLiteral("Updates might be available for this software."));
                  // A direct click: the check finishes inside the step, after which the dialog is
                  // either closed by an error or shows pageAfter.
                  child("CheckNowBtn")->click();
                  closedDuringCheck = !m_dialog->isVisible();
                  if (pageAfter >= 0) {
                      QCOMPARE(m_dialog->currentPage(), pageAfter);
                      QCOMPARE(child<QLabel>("StatusLine")->text(),
                               pageAfter == 2
                                   ? QStringLiteral("Update Available")
                                   : QStringLiteral("Updates might be available for this software."));
                      m_dialog->close();
                  }
              }}});
        m_dialog->ShowUpdateDialog();
        QVERIFY2(driver.finished(), qPrintable(driver.failure));
        QCOMPARE(closedDuringCheck, pageAfter < 0);
        // Exactly one message: an error is not followed by "No update
        // available".
        QCOMPARE(m_services->messageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty())
            QCOMPARE(m_services->messages()[0].kind,
                     pageAfter < 0 ? MessageKind::Error : MessageKind::Information);
        // Only the "newer" row sets the update flag and emits the signal, and it does so once.
        QCOMPARE(m_dialog->UpdateAvailable(), server == "newer");
        QCOMPARE(answered.size(), server == "newer" ? 1 : 0);
    }

    // Closing the dialog while "&Check Now" waits for the server stops the
    // check; it is not taken for an answer that there is no update.
    void closeDuringCheckNow()
    {
        storeKnownStart(false);
        makeDialog();
        // A 20 s timeout, so that only closing the dialog can end the stalled check inside the 5 s
        // checked below.
        m_dialog->webUpdate().setReceiveTimeout(20000);
        m_server->setBehaviour(TestUpdateServer::descriptionPath(), TestUpdateServer::Behaviour::Stall);
        QElapsedTimer clock;
        // The first step posts the click; the second waits on the same page until the status line
        // shows the check running and the request has reached the server, then closes.
        PageDriver driver(*m_dialog, {{1, [&] { clickLater("CheckNowBtn"); }},
                                      {1, [&] { m_dialog->close(); },
                                       [&] {
                                           return child<QLabel>("StatusLine")->text() ==
                                                      QStringLiteral("Checking for updates...") &&
                                                  m_server->requests().size() > 0;
                                       }}});
        clock.start();
        m_dialog->ShowUpdateDialog();
        QVERIFY2(driver.finished(), qPrintable(driver.failure));
        // Closing ends the stalled request at once instead of after the 20 s timeout, with no
        // message and no update taken as found.
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(m_services->messageTexts(), QStringList());
        QVERIFY(!m_dialog->UpdateAvailable());
        QVERIFY(!m_dialog->webUpdate().Busy());
    }

    // A second press of "&Update Now" while the update runs (a double
    // click) is ignored; it neither closes the dialog under the running
    // update nor starts another.
    void updateNowTwice()
    {
        storeKnownStart(false);
        publish();
        makeDialog();
        PageDriver driver(*m_dialog, {{1, [&] { clickLater("CheckNowBtn"); }},
                                      {2,
                                       [&] {
                                           // Both clicks are posted before either runs, so the
                                           // second arrives while the handler of the first is
                                           // under way.
                                           clickLater("UpdateNowBtn");
                                           clickLater("UpdateNowBtn");
                                       }},
                                      {3, [&] { clickLater("WhatsNewCancelBtn"); }}});
        m_dialog->ShowUpdateDialog();
        QVERIFY2(driver.finished(), qPrintable(driver.failure));
        QVERIFY(!m_dialog->isVisible());
        QVERIFY(!m_dialog->webUpdate().Busy());
        QVERIFY(m_services->messages().isEmpty());
        // Two description requests, one from "&Check Now" and one from the first "&Update Now"; a
        // third would mean the second press started another update.
        QCOMPARE(m_server->requests().count(TestUpdateServer::descriptionPath()), 2);
        checkUntouched();
    }

    // A double click on "&Check Now" makes one check with one answer.
    void checkNowTwice()
    {
        storeKnownStart(false);
        publish();
        makeDialog();
        // The first check's request stalls and stays pending.
        m_server->setBehaviour(TestUpdateServer::descriptionPath(), TestUpdateServer::Behaviour::Stall);
        // The second step for page 1 runs once that first request has arrived; the click it makes
        // then gets the answered request, and the run ends on page 2 with an update and no
        // message.
        PageDriver driver(*m_dialog,
                          {{1, [&] { clickLater("CheckNowBtn"); }},
                           {1,
                            [&] {
                                // The server answers the second request.
                                m_server->setBehaviour(TestUpdateServer::descriptionPath(),
                                                       TestUpdateServer::Behaviour::Answer);
                                child("CheckNowBtn")->click();
                            },
                            [&] { return m_server->requests().size() == 1; }},
                           {2, [&] { QTimer::singleShot(100, m_dialog.get(), &QDialog::close); }}});
        m_dialog->ShowUpdateDialog();
        QVERIFY2(driver.finished(), qPrintable(driver.failure));
        QVERIFY(m_dialog->UpdateAvailable());
        QVERIFY(m_services->messages().isEmpty());
    }

    void oneErrorPerRun()
    {
        storeKnownStart(false);
        makeDialog();
        m_server->setCredentials(QStringLiteral("someone"), QStringLiteral("else"));
        const QString access = "Update aborted : Access Error #1" + Retry;
        m_services->answer(MessageButton::Ok, access);
        // The refused credentials end the check with the access error box.
        QVERIFY(!m_dialog->CheckForUpdate());
        // A second status in the same run is not reported, nor is a code
        // without a text.
        m_dialog->WebUpdate1Status(QString(), UpdateStatus::NotFound);
        m_dialog->WebUpdate1Status(QString(), UpdateStatus::FileReplaceError);
        QCOMPARE(m_services->messageTexts(), QStringList{access});
        // The next run reports again.
        m_services->answer(MessageButton::Ok, access);
        QVERIFY(!m_dialog->CheckForUpdate());
        QCOMPARE(m_services->messageTexts(), (QStringList{access, access}));
        // After the second run a status with no text still adds nothing, leaving two messages.
        m_dialog->WebUpdate1Status(QString(), UpdateStatus(3));
        QCOMPARE(m_services->messages().size(), 2);
    }

    void fullUpdate()
    {
        // Notifications on, so the start-up check finds the update and the dialog opens on page 2.
        storeKnownStart(true);
        publish();
        makeDialog();
        QSignalSpy answered(m_dialog.get(), &TUpdateAvailableDialog::updateAvailableChanged);
        m_dialog->CheckForUpdateAuto();
        QVERIFY(answered.wait(3000));
        QVERIFY(m_dialog->UpdateAvailable());
        // Clears the server log, so the request checks at the end see only what the update itself
        // fetched.
        m_server->clearLog();

        // Widgets looked up before the modal run; they belong to the dialog and stay valid for the
        // whole test.
        auto* next4 = child("LicenseNextBtn");
        auto* accept = child<QCheckBox>("AcceptLicenseCheckBox");
        auto* list = child<QListWidget>("FileList");
        auto* progress = child<QProgressBar>("ProgressBar");
        PageDriver driver(*m_dialog,
                          {{2,
                            [&] {
                                // Cancel on page 2 is enabled before "&Update Now" and disabled
                                // once the update has moved on to page 3.
                                QVERIFY(child("AvailableCancelBtn")->isEnabled());
                                clickLater("UpdateNowBtn");
                            }},
                           {3,
                            [&] {
                                QVERIFY(!child("AvailableCancelBtn")->isEnabled());
                                QCOMPARE(child<QPlainTextEdit>("WhatsNewMemo")->toPlainText(),
                                         QStringLiteral("Faster reports.\nNew brochures."));
                                QVERIFY(child<QPlainTextEdit>("WhatsNewMemo")->isReadOnly());
                                saveShot(QStringLiteral("page3"));
                                clickLater("WhatsNewNextBtn");
                            }},
                           {4,
                            [&] {
                                QCOMPARE(child<QPlainTextEdit>("LicenseMemo")->toPlainText(),
                                         QStringLiteral("You may use this program."));
                                QVERIFY(!accept->isChecked());
                                QVERIFY(!next4->isEnabled());
                                // Next on the licence page follows the acceptance box, on and off.
                                accept->click();
                                QVERIFY(next4->isEnabled());
                                accept->click();
                                QVERIFY(!next4->isEnabled());
                                accept->click();
                                saveShot(QStringLiteral("page4"));
                                clickLater("LicenseNextBtn");
                            }},
                           {5,
                            [&] {
                                // The list shows all three files checked, in the order
                                // brochure.pdf, help/index.html, ksvsave.
                                QCOMPARE(list->count(), 3);
                                QStringList shown;
                                for (int i = 0; i < list->count(); ++i) {
                                    shown << list->item(i)->text();
                                    QCOMPARE(list->item(i)->checkState(), Qt::Checked);
                                }
                                QCOMPARE(shown, (QStringList{"brochure.pdf", "help/index.html", "ksvsave"}));
                                QCOMPARE(child<QLabel>("FileCount")->text(), QStringLiteral("3"));
                                // Unchecking everything disables Next; the count follows.
                                for (int i = 0; i < 3; ++i)
                                    list->item(i)->setCheckState(Qt::Unchecked);
                                QVERIFY(!child("FilesNextBtn")->isEnabled());
                                QCOMPARE(child<QLabel>("FileCount")->text(), QStringLiteral("0"));
                                list->item(1)->setCheckState(Qt::Checked);
                                list->item(2)->setCheckState(Qt::Checked);
                                QVERIFY(child("FilesNextBtn")->isEnabled());
                                QCOMPARE(child<QLabel>("FileCount")->text(), QStringLiteral("2"));
                                saveShot(QStringLiteral("page5"));
                                clickLater("FilesNextBtn");
                            }},
                           {7, [&] {
                                // The bar stands at the end of the last file.
                                QCOMPARE(progress->maximum(), int(m_files["ksvsave"].size()));
                                QCOMPARE(progress->value(), progress->maximum());
                                QCOMPARE(child<QLabel>("ActiveFile")->text(),
                                         QStringLiteral("Downloading ksvsave"));
                                // Nothing is installed before "&Restart Now".
                                QCOMPARE(readFile(m_program->filePath("ksvsave")), QByteArray("old program"));
                                saveShot(QStringLiteral("page7"));
                                clickLater("RestartBtn");
                            }}});
        m_dialog->ShowUpdateDialog();
        QVERIFY2(driver.finished(), qPrintable(driver.failure));
        // Page 6, the download, shows between 5 and 7 although no step acts on it.
        QCOMPARE(driver.pagesSeen, (QList<int>{2, 3, 4, 5, 6, 7}));
        QVERIFY(!m_dialog->isVisible());
        QVERIFY(m_services->messages().isEmpty());
        // Installed, the unchecked file untouched and never downloaded.
        QCOMPARE(readFile(m_program->filePath("ksvsave")), m_files["ksvsave"]);
        QCOMPARE(readFile(m_program->filePath("help/index.html")), m_files["help/index.html"]);
        QCOMPARE(readFile(m_program->filePath("brochure.pdf")), QByteArray("%PDF old brochure"));
        // The unchecked brochure was never requested and kept its old contents.
        QVERIFY(!m_server->requests().contains(TestUpdateServer::filePath("brochure.pdf")));
        QVERIFY(!QFileInfo::exists(m_dialog->webUpdate().StagingFolder()));
        // The restart command was started with its arguments, "a b" still one argument, and the
        // quit handler ran once.
        QCOMPARE(m_services->startedPrograms(),
                 (QList<QStringList>{{m_program->filePath("ksvsave"), "--open", "a b"}}));
        QCOMPARE(m_quits, 1);
    }

    // A window that refuses to close, as the main window does when the user
    // keeps an unsaved project: the files are installed, but the new program
    // is not started beside this one.
    void restartWaitsForTheWindowsToClose()
    {
        // A window whose close event is always ignored.
        struct StaysOpen : QWidget
        {
            void closeEvent(QCloseEvent* event) override { event->ignore(); }
        } mainWindow;
        // Shown, so that it is open when "&Restart Now" is pressed.
        mainWindow.show();
        storeKnownStart(true);
        publish();
        makeDialog();
        QSignalSpy answered(m_dialog.get(), &TUpdateAvailableDialog::updateAvailableChanged);
        m_dialog->CheckForUpdateAuto();
        QVERIFY(answered.wait(3000));
        PageDriver driver(*m_dialog, {{2, [&] { clickLater("UpdateNowBtn"); }},
                                      {3, [&] { clickLater("WhatsNewNextBtn"); }},
                                      {4,
                                       [&] {
                                           child<QCheckBox>("AcceptLicenseCheckBox")->click();
                                           clickLater("LicenseNextBtn");
                                       }},
                                      {5, [&] { clickLater("FilesNextBtn"); }},
                                      {7, [&] { clickLater("RestartBtn"); }}});
        m_dialog->ShowUpdateDialog();
        QVERIFY2(driver.finished(), qPrintable(driver.failure));
        // The new program file is installed although the restart does not go ahead.
        QCOMPARE(readFile(m_program->filePath("ksvsave")), m_files["ksvsave"]);
        // The window is still open, no program was started and the quit handler never ran.
        QVERIFY(mainWindow.isVisible());
        QVERIFY(m_services->startedPrograms().isEmpty());
        QCOMPARE(m_quits, 0);
        QVERIFY(m_services->messages().isEmpty());
    }

    void updateFails_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("tampered file") << "tampered"
                                       << "Update aborted : Signature Error #11" + Retry;
        QTest::newRow("server gone mid-download") << "close"
                                                  << "Update aborted : Automatic Update Error Code: #255 "
                                                     "(the update server closed the connection)" +
                                                         Retry;
        QTest::newRow("replacement fails") << "replace"
                                           << "Update aborted : File Replace Error #19" + Retry;
    }
    void updateFails()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        storeKnownStart(false);
        publish();
        makeDialog();
        const QString file = TestUpdateServer::filePath("ksvsave");
        // Same size as the published file, but every 'p' becomes 'q', so the content no longer
        // matches what was published.
        if (fault == "tampered")
            m_server->serve(file, QByteArray(m_files["ksvsave"]).replace('p', 'q'));
        else if (fault == "close")
            m_server->setBehaviour(file, TestUpdateServer::Behaviour::CloseMidBody);
        else if (fault == "replace") {
            // Something that is not a file stands where the program goes, so
            // its replacement fails after the other files were replaced.
            QFile::remove(m_program->filePath("ksvsave"));
            // writeFile creates a folder named like the program file, holding one file.
            writeFile(m_program->filePath("ksvsave/x"), "in the way");
        }
        m_services->answer(MessageButton::Ok, message);
        QList<PageDriver::Step> steps{{1, [&] { clickLater("CheckNowBtn"); }},
                                      {2, [&] { clickLater("UpdateNowBtn"); }},
                                      {3, [&] { clickLater("WhatsNewNextBtn"); }},
                                      {4,
                                       [&] {
                                           child<QCheckBox>("AcceptLicenseCheckBox")->click();
                                           clickLater("LicenseNextBtn");
                                       }},
                                      {5, [&] { clickLater("FilesNextBtn"); }}};
        // Only the replacement fault reaches page 7, since it fails when "&Restart Now" installs;
        // the download faults end the run before then.
        if (fault == "replace")
            steps << PageDriver::Step{7, [&] { clickLater("RestartBtn"); }};
        PageDriver driver(*m_dialog, steps);
        m_dialog->ShowUpdateDialog();
        QVERIFY2(driver.finished(), qPrintable(driver.failure));
        if (fault == "replace") {
            // After the failed replacement the other two files end with their old contents, so
            // their replacement was undone, and the folder in the way is left as it was.
            QCOMPARE(readFile(m_program->filePath("brochure.pdf")), QByteArray("%PDF old brochure"));
            QCOMPARE(readFile(m_program->filePath("help/index.html")), QByteArray("<html>old help</html>"));
            QCOMPARE(readFile(m_program->filePath("ksvsave/x")), QByteArray("in the way"));
            QVERIFY(!QFileInfo::exists(m_dialog->webUpdate().StagingFolder()));
            QVERIFY(m_services->startedPrograms().isEmpty());
        } else {
            checkUntouched();
        }
        QVERIFY(!m_dialog->isVisible());
        // Each fault gives exactly one error message, and the dialog is closed.
        QCOMPARE(m_services->messageTexts(), QStringList{message});
        QCOMPARE(m_quits, 0);
    }

    // Rows stop on each page that waits for the user, by its Cancel button or by the close box.
    void stopWhileWaiting_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel on what's new") << 3 << "WhatsNewCancelBtn";
        QTest::newRow("close box on what's new") << 3 << "closebox";
        QTest::newRow("Cancel on licence") << 4 << "LicenseCancelBtn";
        QTest::newRow("Cancel on the file page") << 5 << "FilesCancelBtn";
        QTest::newRow("close box on the file page") << 5 << "closebox";
        QTest::newRow("Cancel before restart") << 7 << "RestartCancelBtn";
        QTest::newRow("close box before restart") << 7 << "closebox";
    }
    void stopWhileWaiting()
    {
        QFETCH(int, page);
        QFETCH(QString, how);
        storeKnownStart(false);
        publish();
        makeDialog();
        QList<PageDriver::Step> steps{{1, [&] { clickLater("CheckNowBtn"); }},
                                      {2, [&] { clickLater("UpdateNowBtn"); }}};
        // The steps leading to the target page are added in page order, only as far as they are
        // needed.
        if (page > 3)
            steps << PageDriver::Step{3, [&] { clickLater("WhatsNewNextBtn"); }};
        if (page > 4)
            steps << PageDriver::Step{4, [&] {
                                          child<QCheckBox>("AcceptLicenseCheckBox")->click();
                                          clickLater("LicenseNextBtn");
                                      }};
        if (page > 5)
            steps << PageDriver::Step{5, [&] { clickLater("FilesNextBtn"); }};
        // The last step stops the run on the target page.
        steps << PageDriver::Step{page, [&] {
                                      if (how == "closebox")
                                          m_dialog->close();
                                      else
                                          clickLater(qPrintable(how));
                                  }};
        // Every row ends with the dialog closed, no message, the program untouched and no quit.
        PageDriver driver(*m_dialog, steps);
        m_dialog->ShowUpdateDialog();
        QVERIFY2(driver.finished(), qPrintable(driver.failure));
        QVERIFY(!m_dialog->isVisible());
        QVERIFY(m_services->messages().isEmpty());
        checkUntouched();
        // Before the file page nothing is downloaded.
        if (page <= 5)
            QCOMPARE(fileRequests(), 0);
        QCOMPARE(m_quits, 0);
    }

    void abortDownload_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Abort Update button") << false;
        QTest::newRow("Esc") << true;
    }
    void abortDownload()
    {
        QFETCH(bool, byEscape);
        storeKnownStart(false);
        publish();
        makeDialog();
        m_dialog->webUpdate().setReceiveTimeout(5000);
        // The help file stalls, so the download waits on it for up to the 5 s receive timeout.
        m_server->setBehaviour(TestUpdateServer::filePath("help/index.html"),
                               TestUpdateServer::Behaviour::Stall);
        auto abort = [&] {
            if (byEscape)
                QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
            else
                child("AbortBtn")->click();
        };
        // Answers are used in order: the first confirmation is cancelled, the second confirmed.
        m_services->answer(MessageButton::Cancel, QStringLiteral("Abort update process?"));
        m_services->answer(MessageButton::Yes, QStringLiteral("Abort update process?"));
        PageDriver driver(*m_dialog, {{1, [&] { clickLater("CheckNowBtn"); }},
                                      {2, [&] { clickLater("UpdateNowBtn"); }},
                                      {3, [&] { clickLater("WhatsNewNextBtn"); }},
                                      {4,
                                       [&] {
                                           child<QCheckBox>("AcceptLicenseCheckBox")->click();
                                           clickLater("LicenseNextBtn");
                                       }},
                                      {5, [&] { clickLater("FilesNextBtn"); }},
                                      {6,
                                       [&] {
                                           saveShot(QStringLiteral("page6"));
                                           abort(); // Cancel: the download goes on
                                           QVERIFY(m_dialog->isVisible());
                                           QCOMPARE(m_dialog->currentPage(), 6);
                                           // The staging folder exists while the download runs;
                                           // checkUntouched later proves it is removed after the
                                           // abort.
                                           QVERIFY(QFileInfo::exists(m_dialog->webUpdate().StagingFolder()));
                                           abort(); // Yes
                                       },
                                       [&] { return fileRequests() == 2; }}});
        QElapsedTimer clock;
        clock.start();
        m_dialog->ShowUpdateDialog();
        QVERIFY2(driver.finished(), qPrintable(driver.failure));
        // The abort ends the run well inside the 5 s receive timeout.
        QVERIFY(clock.elapsed() < 4000);
        QCOMPARE(m_services->messageTexts(), (QStringList{QStringLiteral("Abort update process?"),
                                                          QStringLiteral("Abort update process?")}));
        QCOMPARE(m_services->messages()[0].kind, MessageKind::Confirmation);
        // The confirmation comes as a confirmation message with the buttons Yes and Cancel.
        QCOMPARE(m_services->messages()[0].buttons, MessageButton::Yes | MessageButton::Cancel);
        checkUntouched();
        QCOMPARE(m_quits, 0);
    }

    void startupBoxes()
    {
        storeKnownStart(false);
        makeDialog();
        // The start-up check boxes on page 1 and on the proxy page (8) mirror each other, and each
        // click is stored at once.
        auto* box1 = child<QCheckBox>("AutoUpdateNoteCheckBox");
        auto* box2 = child<QCheckBox>("AutoUpdateNoteCheckBox2");
        PageDriver driver(*m_dialog,
                          {{1,
                            [&] {
                                QVERIFY(!box1->isChecked());
                                box1->click();
                                // Stored on the click itself, unlike page 0, where nothing is
                                // stored before Close.
                                QCOMPARE(stored(Notification, "UpdateNotification"), QStringLiteral("1"));
                                QVERIFY(box2->isChecked());
                                QVERIFY(m_dialog->UpdateNotificationEnabled());
                                // The page 0 answer R1 follows the check box as well.
                                QVERIFY(child<QRadioButton>("R1")->isChecked());
                                clickLater("ProxySettingsBtn1");
                            }},
                           {8,
                            [&] {
                                box2->click();
                                QCOMPARE(stored(Notification, "UpdateNotification"), QStringLiteral("0"));
                                QVERIFY(!box1->isChecked());
                                saveShot(QStringLiteral("page8"));
                                clickLater("ProxyCancelBtn");
                            }},
                           // "&Cancel" on the proxy page goes back to the page it came from.
                           {1, [&] { clickLater("CheckCancelBtn"); }}});
        m_dialog->ShowUpdateDialog();
        QVERIFY2(driver.finished(), qPrintable(driver.failure));
        // Taken from the first visit of page 1 on, the pages run 1, 8, 1.
        QCOMPARE(driver.pagesSeen.mid(driver.pagesSeen.indexOf(1)), (QList<int>{1, 8, 1}));
        QVERIFY(!m_dialog->UpdateNotificationEnabled());
        QVERIFY(m_services->messages().isEmpty());
    }

    // Rows: with the proxy off, WebUpdate gets no address, port 21 and no user or password; with
    // it on, the stored values.
    void proxyTransfer_data()
    {
        QTest::addColumn<QString>("use");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port");
        QTest::newRow("proxy off") << "0"
                                   << "" << 21;
        QTest::newRow("proxy on") << "1"
                                  << "proxy.example" << 3128;
    }
    void proxyTransfer()
    {
        QFETCH(QString, use);
        QFETCH(QString, address);
        QFETCH(int, port);
        // All five proxy values are written and only USE differs between rows.
        TReg reg(TReg::programKey());
        reg.WriteString(Proxy, "USE", use);
        reg.WriteString(Proxy, "ADDR", "proxy.example");
        reg.WriteString(Proxy, "PORT", "3128");
        reg.WriteString(Proxy, "UN", "dealer");
        reg.WriteString(Proxy, "PW", "secret");
        makeDialog();
        const WebUpdate& w = m_dialog->webUpdate();
        QCOMPARE(w.Proxy(), address);
        QCOMPARE(w.ProxyPort(), port);
        QCOMPARE(w.ProxyUserID(), use == "1" ? QStringLiteral("dealer") : QString());
        QCOMPARE(w.ProxyPassword(), use == "1" ? QStringLiteral("secret") : QString());
        // The page shows what is stored, the port as a number.
        QCOMPARE(child<QLineEdit>("ProxyPort")->text(), QStringLiteral("3128"));
        // The address takes at most 60 characters, the port 5, and the password is shown in plain
        // text.
        QCOMPARE(child<QLineEdit>("ProxyAddress")->maxLength(), 60);
        QCOMPARE(child<QLineEdit>("ProxyPort")->maxLength(), 5);
        QCOMPARE(child<QLineEdit>("ProxyPassword")->echoMode(), QLineEdit::Normal);
    }

    // Rows: only whole numbers from 1 to 65535 are accepted; letters, zero, 70000, empty and
    // negative ports are refused.
    void proxyAccept_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("letters") << "80a" << false;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("too large") << "70000" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("negative") << "-80" << false;
        QTest::newRow("good") << "3128" << true;
        QTest::newRow("highest") << "65535" << true;
    }
    void proxyAccept()
    {
        QFETCH(QString, port);
        QFETCH(bool, accepted);
        storeKnownStart(false);
        makeDialog();
        const QString refused = QStringLiteral("The proxy port must be a whole number from 1 to 65535.");
        // A refused port shows this one error box.
        if (!accepted)
            m_services->answer(MessageButton::Ok, refused);
        PageDriver driver(*m_dialog, {{8, [&] {
                                           // Fills in every field of the proxy page before
                                           // pressing Accept.
                                           child<QCheckBox>("UseProxy")->setChecked(true);
                                           child<QLineEdit>("ProxyAddress")->setText("new.proxy");
                                           child<QLineEdit>("ProxyPort")->setText(port);
                                           child<QLineEdit>("ProxyUserName")->setText("dealer");
                                           child<QLineEdit>("ProxyPassword")->setText("pw");
                                           child("ProxyAcceptBtn")->click();
                                           // An accepted port closes the dialog; a refused one
                                           // keeps page 8 open and the step then cancels.
                                           QCOMPARE(m_dialog->isVisible(), !accepted);
                                           if (!accepted) {
                                               QCOMPARE(m_dialog->currentPage(), 8);
                                               child("ProxyCancelBtn")->click();
                                           }
                                       }}});
        m_dialog->ShowProxySettingDialog();
        QVERIFY2(driver.finished(), qPrintable(driver.failure));
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(m_services->messageTexts(), accepted ? QStringList() : QStringList{refused});
        const WebUpdate& w = m_dialog->webUpdate();
        if (accepted) {
            QCOMPARE(stored(Proxy, "USE"), QStringLiteral("1"));
            QCOMPARE(stored(Proxy, "ADDR"), QStringLiteral("new.proxy"));
            QCOMPARE(stored(Proxy, "PORT"), port);
            QCOMPARE(stored(Proxy, "UN"), QStringLiteral("dealer"));
            QCOMPARE(stored(Proxy, "PW"), QStringLiteral("pw"));
            QCOMPARE(w.Proxy(), QStringLiteral("new.proxy"));
            QCOMPARE(w.ProxyPort(), port.toInt());
        } else {
            // Nothing of the page is stored, and the cancelled page shows the
            // stored settings again.
            for (const char* name : {"USE", "ADDR", "PORT", "UN", "PW"})
                QCOMPARE(stored(Proxy, name), QStringLiteral("<none>"));
            // WebUpdate keeps no proxy and port 21, and the page's port field and check box are
            // set back to 8080 and off.
            QCOMPARE(w.Proxy(), QString());
            QCOMPARE(w.ProxyPort(), 21);
            QCOMPARE(child<QLineEdit>("ProxyPort")->text(), QStringLiteral("8080"));
            QVERIFY(!child<QCheckBox>("UseProxy")->isChecked());
        }
    }

    // Checks the fixed frame: 704 x 400, Arial 10, white background, nine pages and a close button
    // without minimise or maximise.
    void dialogFrame()
    {
        makeDialog();
        QCOMPARE(m_dialog->size(), QSize(704, 400));
        // Equal minimum and maximum sizes keep the dialog from being resized.
        QCOMPARE(m_dialog->minimumSize(), m_dialog->maximumSize());
        QCOMPARE(m_dialog->font().family(), QStringLiteral("Arial"));
        QCOMPARE(m_dialog->font().pointSize(), 10);
        QCOMPARE(m_dialog->palette().color(QPalette::Window), QColor(Qt::white));
        // Nine pages, numbered 0 to 8 as the page numbers in these tests use them.
        QCOMPARE(child<QStackedWidget>("PageControl")->count(), 9);
        QVERIFY(m_dialog->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(m_dialog->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(m_dialog->windowFlags() & Qt::WindowMaximizeButtonHint));
        // Every button of every page, with its text.
        const QMap<QString, QString> buttons{
            {"ProxySettingsBtn0", "&Proxy Settings"},
            {"CloseBtn", "&Close"},
            {"ProxySettingsBtn1", "&Proxy Settings"},
            {"CheckNowBtn", "&Check Now"},
            {"CheckCancelBtn", "&Cancel"},
            {"UpdateNowBtn", "&Update Now"},
            {"AvailableCancelBtn", "&Cancel"},
            {"WhatsNewNextBtn", "&Next"},
            {"WhatsNewCancelBtn", "&Cancel"},
            {"LicenseNextBtn", "&Next"},
            {"LicenseCancelBtn", "&Cancel"},
            {"FilesNextBtn", "&Next"},
            {"FilesCancelBtn", "&Cancel"},
            {"AbortBtn", "&Abort Update"},
            {"RestartBtn", "&Restart Now"},
            {"RestartCancelBtn", "&Cancel"},
            {"ProxyAcceptBtn", "&Accept"},
            {"ProxyCancelBtn", "&Cancel"},
        };
        // Every listed button must exist with exactly this text, including its "&" shortcut
        // marker.
        for (auto it = buttons.cbegin(); it != buttons.cend(); ++it)
            QCOMPARE(child(qPrintable(it.key()))->text(), it.value());
        QStringList labels;
        // Labels are gathered from all pages at once, so each fixed text only has to appear
        // somewhere in the dialog.
        for (QLabel* l : m_dialog->findChildren<QLabel*>())
            labels << l->text();
        for (const char* text :
             {"Automatic Update Notification",
              "Select \"Check for updates\" located under the help menu in the main window.",
              "Would you like to check for updates now?", "Updates are available!",
              "Click 'Update Now' button to start the update process", "1: What's new in this update",
              "5: Finalize Update", "Select files to update then press Next to start update process",
              "Downloading files from update server...", "Active file: ", "Number of files: ",
              "The automatic update will abort if the connection is lost for more than 20 sec.",
              "Download completed.",
              "Click the 'Restart Now' button to install the update and restart your program."})
            QVERIFY2(labels.contains(QString::fromUtf8(text)), text);
    }
};

// QTEST_MAIN builds the application object that the widgets, timers and network code need, then
// runs every private slot in turn.
QTEST_MAIN(TestUpdateDialog)
#include "tst_updatedialog.moc"
