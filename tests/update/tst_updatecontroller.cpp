/*
 * Drives UpdateController against a local TestUpdateServer. A RecordingView stands in for the
 * dialog's widgets, and ScriptedDesktopServices stands in for real messages. init gives each test
 * function its own settings folder through XDG_CONFIG_HOME, plus a fresh server, desktop layer and
 * view. makeController builds a controller and initialises it with the server's description URL.
 * The cases are: refusing an older signed description after a restart, status texts, a single
 * report for several errors, a silent start-up check, and the dialog's opening page.
 */
#include "TestUpdateServer.h"
#include "common/TReg.h"
#include "support/ScriptedDesktopServices.h"
#include "update/UpdateController.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The tail that the expected error messages end with, after the status text and its code.
const QString Retry = QStringLiteral("\n\nPlease check your connection or retry at a later time.");

// A view without widgets: it records what the controller asks of it.
struct RecordingView : UpdateView
{
    // Only execOn, the opening of the dialog, is recorded here; showPage changes current without
    // recording.
    QList<UpdatePage> opened;
    UpdatePage current = UpdatePage::Check;
    QString caption;
    QString statusLine;
    int closes = 0;

    void execOn(UpdatePage page) override
    {
        opened << page;
        current = page;
    }
    void closeDialog() override { ++closes; }
    UpdatePage page() const override { return current; }
    void showPage(UpdatePage page) override { current = page; }
    void showCaption(const QString& text) override { caption = text; }
    void showStatusLine(const QString& text) override { statusLine = text; }
    void showNotificationChoice(bool) override {}
    void showStartupBoxes(bool) override {}
    void showProxy(const ProxySettings&) override {}
    void showProxyPortRefused() override {}
    void showWhatsNew(const QString&) override {}
    void showLicense(const QString&) override {}
    void showFiles(const QStringList&) override {}
    QList<bool> checkedFiles() const override { return {}; }
    void showProgress(const QString&, qint64, qint64) override {}
    void resetProgress() override {}
    void showUpdateRunning(bool) override {}
    QString allUsersNote;
    void showInstalledForAllUsers(const QString& text) override { allUsersNote = text; }
};

} // namespace

// The update controller without its dialog.
class TestUpdateController : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<TestUpdateServer> m_server;
    std::unique_ptr<ScriptedDesktopServices> m_services;
    RecordingView m_view;
    std::unique_ptr<UpdateController> m_controller;

    // Replaces any earlier controller, so a second call acts as a restart that keeps the same
    // settings folder.
    void makeController()
    {
        m_controller = std::make_unique<UpdateController>(m_view);
        m_controller->InitAutoUpdate(TReg::programKey(), QStringLiteral("Kestrova Energy Saving Estimator"),
                                     QStringLiteral("TLKOCDFTVQ_HPNQBHRJ"), QStringLiteral("FETCH_MOLBANKS"),
                                     m_server->url(TestUpdateServer::descriptionPath()).toString(),
                                     QStringLiteral("PLVSAVE01"));
        // On failure QVERIFY returns only from this helper, and the calling test goes on.
        QVERIFY(m_controller->Initialized());
    }

private Q_SLOTS:
    void init()
    {
        m_config = std::make_unique<QTemporaryDir>();
        // Set before any controller exists, so every settings access of the test uses the fresh
        // folder.
        qputenv("XDG_CONFIG_HOME", m_config->path().toLocal8Bit());
        m_server = std::make_unique<TestUpdateServer>();
        QVERIFY(m_server->start());
        // Constructing it installs it as the desktop layer until cleanup.
        m_services = std::make_unique<ScriptedDesktopServices>();
        // m_view is a plain member, so assignment clears the openings, closes and texts of the
        // previous test.
        m_view = RecordingView();
    }

    void cleanup()
    {
        // Torn down in the reverse order of init, the controller first.
        m_controller.reset();
        m_services.reset();
        m_server.reset();
        m_config.reset();
    }

    // The newest description accepted is kept with the update settings: after
    // a restart, an older description signed by the maker is refused.
    void olderDescriptionRefusedAfterRestart()
    {
        QByteArray publicKey, secretKey;
        // A fresh key pair each run; the controller is given the public half.
        QVERIFY(GenerateUpdateKeyPair(publicKey, secretKey));
        const QMap<QString, QByteArray> files{{QStringLiteral("ksvsave"), QByteArray("new program")}};
        m_server->publish(QStringLiteral("99.0"), files, secretKey);
        UpdateDescription older = m_server->published();
        // The copy is signed three days before now and expires 30 days after that, so it is still
        // valid; only its age makes it older than the first accepted description.
        older.signedAt = QDateTime::currentDateTimeUtc().addDays(-3);
        older.expires = older.signedAt.addDays(30);

        makeController();
        m_controller->webUpdate().setPublicKey(publicKey);
        // The first check accepts the newer description.
        QVERIFY(m_controller->CheckForUpdate());

        // The route now serves the older copy, signed with the same key.
        m_server->serve(TestUpdateServer::descriptionPath(), WriteUpdateDescription(older, secretKey));
        makeController();
        m_controller->webUpdate().setPublicKey(publicKey);
        // Code 11 is the signature error of statusTexts.
        const QString refused = "Update aborted : Signature Error #11" + Retry;
        m_services->answer(MessageButton::Ok, refused);
        QVERIFY(!m_controller->CheckForUpdate());
        // Exactly one message: the refusal.
        QCOMPARE(m_services->messageTexts(), QStringList{refused});
    }

    void statusTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // Each row pairs a code with its text prefix; code 0 and the unknown code 3 give an empty
        // text.
        QTest::newRow("1") << 1 << "Access Error #";
        QTest::newRow("2") << 2 << "Update Not Found Error #";
        QTest::newRow("8") << 8 << "CAB Error #";
        QTest::newRow("9") << 9 << "Spawning Error #";
        QTest::newRow("10") << 10 << "Incorrect Source Error #";
        QTest::newRow("11") << 11 << "Signature Error #";
        QTest::newRow("16") << 16 << "Post connection Failure Error #";
        QTest::newRow("17") << 17 << "Post Error #";
        QTest::newRow("19") << 19 << "File Replace Error #";
        QTest::newRow("255") << 255 << "Automatic Update Error Code: #";
        QTest::newRow("no error") << 0 << "";
        QTest::newRow("unknown code") << 3 << "";
    }
    void statusTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(UpdateController::StatusText(UpdateStatus(code)), text);
    }

    // Two errors arrive while one check waits for a silent server: the first
    // is reported, stops the check and closes the dialog; the second is not
    // reported. The check ends at once, not at the time-out.
    void oneErrorPerRunDuringTheRun()
    {
        makeController();
        // A 20 s receive timeout, so an elapsed time under 5 s shows the errors ended the check,
        // not the time-out.
        m_controller->webUpdate().setReceiveTimeout(20000);
        m_server->setBehaviour(TestUpdateServer::descriptionPath(), TestUpdateServer::Behaviour::Stall);
        const QString access = "Update aborted : Access Error #1" + Retry;
        m_services->answer(MessageButton::Ok, access);
        UpdateActivity during = UpdateActivity::Idle;
        // Runs after 100 ms inside the event loop in which CheckForUpdate waits; it records the
        // activity, then feeds two errors directly.
        QTimer::singleShot(100, this, [&] {
            during = m_controller->activity();
            m_controller->WebUpdate1Status(QString(), UpdateStatus::AccessError);
            m_controller->WebUpdate1Status(QString(), UpdateStatus::NotFound);
        });
        QElapsedTimer clock;
        clock.start();
        // CheckForUpdate returns false only after the check has ended.
        QVERIFY(!m_controller->CheckForUpdate());
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(during, UpdateActivity::Checking);
        // Two errors, yet only the first one, AccessError with code 1, was reported.
        QCOMPARE(m_services->messageTexts(), QStringList{access});
        QCOMPARE(m_services->messages()[0].kind, MessageKind::Error);
        QCOMPARE(m_view.closes, 1);
        QCOMPARE(m_controller->activity(), UpdateActivity::Idle);
        QVERIFY(!m_controller->webUpdate().Busy());
    }

    // The start-up check reports nothing, however it ends; its answer comes
    // with updateAvailableChanged.
    void startupCheckIsSilent()
    {
        // Writes the same id that makeController passes to InitAutoUpdate and turns notification
        // on, so the first-start question counts as answered.
        TReg reg(TReg::programKey());
        reg.WriteString(QStringLiteral("AutomaticUpdate\\UpdateNotification"),
                        QStringLiteral("FirstTimeStartID"), QStringLiteral("PLVSAVE01"));
        reg.WriteBool(QStringLiteral("AutomaticUpdate\\UpdateNotification"),
                      QStringLiteral("UpdateNotification"), true);
        // The check fails with 401 unless the controller sends exactly these credentials.
        m_server->setCredentials(QStringLiteral("someone"), QStringLiteral("else"));
        makeController();
        QSignalSpy answered(m_controller.get(), &UpdateController::updateAvailableChanged);
        // Returns false at once while the check goes on in the background.
        QVERIFY(!m_controller->CheckForUpdateAuto());
        QCOMPARE(m_controller->activity(), UpdateActivity::StartupCheck);
        QVERIFY(answered.wait(3000));
        // The signal's argument false means that no update is available.
        QCOMPARE(answered.at(0).at(0).toBool(), false);
        QCOMPARE(m_controller->activity(), UpdateActivity::Idle);
        // No dialog page was opened and no message shown.
        QVERIFY(m_view.opened.isEmpty());
        QVERIFY(m_services->messages().isEmpty());
    }

    // The dialog opens on the page that fits what is known, with its caption.
    void openingPage_data()
    {
        QTest::addColumn<QString>("firstTimeStartId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("caption");
        QTest::newRow("first start") << ""
                                     << "" << 0 << "Check for Update";
        QTest::newRow("question answered") << "PLVSAVE01"
                                           << "KSVSAVE" << 1 << "KSVSAVE - Check for Update";
        // An id other than the one given to InitAutoUpdate counts as unanswered.
        QTest::newRow("another program's answer") << "OTHER01"
                                                  << "" << 0 << "Check for Update";
    }
    void openingPage()
    {
        QFETCH(QString, firstTimeStartId);
        QFETCH(QString, name);
        QFETCH(int, page);
        QFETCH(QString, caption);
        // Rows with an empty id write nothing, so the settings are those of a first start.
        if (!firstTimeStartId.isEmpty())
            TReg(TReg::programKey())
                .WriteString(QStringLiteral("AutomaticUpdate\\UpdateNotification"),
                             QStringLiteral("FirstTimeStartID"), firstTimeStartId);
        makeController();
        m_controller->ShowUpdateDialog(name);
        QCOMPARE(m_view.opened, QList<UpdatePage>{UpdatePage(page)});
        QCOMPARE(m_view.caption, caption);
        // Every row expects the same status line whatever the page.
        QCOMPARE(m_view.statusLine, QStringLiteral("Updates might be available for this software."));
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication; the recording view needs no widgets.
QTEST_GUILESS_MAIN(TestUpdateController)
#include "tst_updatecontroller.moc"
