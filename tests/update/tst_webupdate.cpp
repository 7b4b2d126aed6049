/*
 * Drives WebUpdate end to end against a local TestUpdateServer. Each slot publishes a signed
 * description and its files, points a WebUpdate at a temporary program folder, then checks what
 * was requested, installed, reported, started and left on disk. init gives every slot a fresh
 * server, a program folder holding three old files, a reset RecordingEvents that plays the user,
 * scripted desktop services and a configured WebUpdate; cleanup destroys them again, so only the
 * key pair made in initTestCase is shared. signRaw signs hand-made description text, and main
 * reruns this executable as an update client when an environment variable asks for it.
 */
#include "TestUpdateServer.h"
#include "common/QtDesktopServices.h"
#include "support/ScriptedDesktopServices.h"
#include "update/UpdateDescription.h"
#include "update/UpdateSettings.h"
#include "update/WebUpdate.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sodium.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Answers the update procedure's questions as a user would, and records them.
struct RecordingEvents : WebUpdateEvents
{
    // Returned by whatsNew and license; a slot sets Cancel to make the update stop at that step.
    StepAnswer whatsNewAnswer = StepAnswer::Next;
    StepAnswer licenseAnswer = StepAnswer::Next;
    // Returned by restart; false ends the update without starting anything, and the "restart
    // refused" row expects no status for that.
    bool allowRestart = true;
    QStringList skip; // install paths the user unchecks
    // Called once, on the first progress report whose position is above zero, so a slot can act in
    // the middle of a download.
    std::function<void()> onFirstProgress;

    // Step names in the order they were first reached; "progress" is entered only once however
    // many reports arrive, so this list shows the order of steps and not their count.
    QStringList calls;
    QString whatsNewText;
    QString licenseText;
    // The file list exactly as the update offered it, kept before any entry is blanked below.
    QStringList offered;
    // Every status code reported, in order; most slots expect it to be empty after a success and
    // to hold exactly one code after a failure.
    QList<int> statuses;
    // Last position seen for each file, so a slot can check that a download reached the file's
    // full size.
    QHash<QString, qint64> lastPosition;

    StepAnswer whatsNew(const QString& text) override
    {
        calls << QStringLiteral("whatsnew");
        whatsNewText = text;
        return whatsNewAnswer;
    }
    StepAnswer license(const QString& text) override
    {
        calls << QStringLiteral("license");
        licenseText = text;
        return licenseAnswer;
    }
    // A file is unchecked by blanking its entry rather than removing it; the update then skips it,
    // and blanking every entry ends the update with no status, as the "no file chosen" row of
    // updateStops shows.
    void fileList(QStringList& files) override
    {
        calls << QStringLiteral("files");
        offered = files;
        for (QString& f : files)
            if (skip.contains(f))
                f.clear();
    }
    void fileProgress(const QString& file, qint64 size, qint64 position) override
    {
        if (!calls.contains(QStringLiteral("progress")))
            calls << QStringLiteral("progress");
        // A position past the size would mean more bytes arrived than were announced; inside this
        // void handler QVERIFY only returns early, but the failure is still recorded against the
        // running slot.
        QVERIFY(position <= size);
        lastPosition[file] = position;
        if (position > 0 && onFirstProgress) {
            // The callback is moved out and cleared before it runs, so it fires only once even
            // when it triggers more progress reports, for example by cancelling the update.
            auto f = std::move(onFirstProgress);
            onFirstProgress = nullptr;
            f();
        }
    }
    bool restart() override
    {
        calls << QStringLiteral("restart");
        return allowRestart;
    }
    QStringList statusTexts;
    void status(const QString& text, UpdateStatus code) override
    {
        // Codes and texts are kept in two parallel lists, so a slot can compare the codes alone
        // or, for the general code, the wording too.
        statuses << int(code);
        statusTexts << text;
    }
};

// Signs text with a detached Ed25519 signature from libsodium and appends it as a base64
// "signature=" line; the "good with CR LF" row shows the reader accepts this layout. Slots use it
// to sign hand-made or deliberately broken descriptions that WriteUpdateDescription would never
// write.
QByteArray signRaw(const QByteArray& text, const QByteArray& secretKey)
{
    // crypto_sign_BYTES is the fixed signature length of 64 bytes.
    unsigned char sig[crypto_sign_BYTES];
    // The null length pointer is allowed because a detached signature always has crypto_sign_BYTES
    // bytes.
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(text.constData()),
                         quint64(text.size()), reinterpret_cast<const unsigned char*>(secretKey.constData()));
    // The signature line is simply appended, so text must already end with a newline for it to
    // start a line of its own.
    return text +
           "signature=" + QByteArray(reinterpret_cast<const char*>(sig), crypto_sign_BYTES).toBase64() + '\n';
}

// Every file below `folder`, relative to it.
QStringList filesBelow(const QString& folder)
{
    // Hidden entries are included, so a file left in a staging folder or backup whose name starts
    // with a dot is still found.
    QStringList files;
    // Only files are listed, never folders; an empty folder left behind would not show, which is
    // why failedReplacementRollsBack checks the data folder with QFileInfo::exists.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // Sorted, so comparisons with fixed lists do not depend on the order in which the directory is
    // read.
    files.sort();
    return files;
}

// A hash field with the length the reader demands (the "short hash" row with four characters is
// Malformed); it appears only in descriptions that are read or refused, never installed.
const QString Hash64 = QString(64, QLatin1Char('a'));

} // namespace

class TestWebUpdate : public QObject
{
    Q_OBJECT

    QByteArray m_public;
    // Pair made once in initTestCase; init gives m_public to each WebUpdate, so anything signed
    // with m_secret verifies, and a description signed with another key does not.
    QByteArray m_secret;
    // Held by pointer so init can build a new one per slot and cleanup can destroy it; checkStatus
    // also destroys the server early to leave nothing listening, and https replaces it with a TLS
    // server.
    std::unique_ptr<TestUpdateServer> m_server;
    std::unique_ptr<QTemporaryDir> m_program;
    std::unique_ptr<WebUpdate> m_update;
    // Records requested program starts and can be told to fail them; the two slots that need a
    // real start swap in QtDesktopServices for the length of DoUpdate.
    std::unique_ptr<ScriptedDesktopServices> m_services;
    RecordingEvents m_events;
    // Counts calls of the quit handler; 1 means the update asked this program to end after
    // starting the new one, 0 that it stays running.
    int m_quits = 0;

    // Contents of the new release keyed by install path, each differing from the old file init
    // writes; ksvsave is the largest at 12 + 3000 = 3012 bytes and is the file updateStops damages
    // or stalls.
    const QMap<QString, QByteArray> m_files{
        {QStringLiteral("ksvsave"), QByteArray("new program ") + QByteArray(3000, 'p')},
        {QStringLiteral("help/index.html"), QByteArray("<html>new help</html>")},
        {QStringLiteral("brochure.pdf"), QByteArray("%PDF new brochure")},
    };

    // Publishes m_files signed with m_secret, with a what's-new and a license text, so a full
    // update passes through every dialog step.
    void publishDefault(const QString& version = QStringLiteral("1.0.1.0"))
    {
        m_server->publish(version, m_files, m_secret, QStringLiteral("Faster reports."),
                          QStringLiteral("License text."));
    }

private Q_SLOTS:
    // Made once because generating keys is not needed per slot; GenerateUpdateKeyPair reports
    // success, and a false result fails the whole run here.
    void initTestCase() { QVERIFY(GenerateUpdateKeyPair(m_public, m_secret)); }

    void init()
    {
        // A new server per slot, so routes, behaviours, status overrides and the request log never
        // carry over from the previous slot.
        m_server = std::make_unique<TestUpdateServer>();
        QVERIFY(m_server->start());
        // The server's credentials must match the user name and password given to the update
        // below; the "wrong password" row of checkStatus changes only the update's side.
        m_server->setCredentials(QStringLiteral("TLKOCDFTVQ_HPNQBHRJ"), QStringLiteral("FETCH_MOLBANKS"));
        m_program = std::make_unique<QTemporaryDir>();
        // Old contents are short texts unlike m_files, so reading a file back tells an installed
        // file from an untouched one.
        writeFile(m_program->filePath("ksvsave"), "old program");
        writeFile(m_program->filePath("help/index.html"), "<html>old help</html>");
        writeFile(m_program->filePath("brochure.pdf"), "%PDF old brochure");
        // Assigning a new recorder clears the answers, callbacks and recorded calls a previous
        // slot left.
        m_events = RecordingEvents();
        m_services = std::make_unique<ScriptedDesktopServices>();
        m_quits = 0;
        m_update = std::make_unique<WebUpdate>();
        // The address includes the port the server started on, so it must be taken after start.
        m_update->setURL(m_server->url(TestUpdateServer::descriptionPath()).toString());
        m_update->setUserName(QStringLiteral("TLKOCDFTVQ_HPNQBHRJ"));
        m_update->setPassword(QStringLiteral("FETCH_MOLBANKS"));
        m_update->setPublicKey(m_public);
        m_update->setProgramFolder(m_program->path());
        // 700 ms keeps stalling rows short; the "server never answers" text "0.7 seconds" comes
        // from this value, and the dripping server is set to send more often than this.
        m_update->setReceiveTimeout(700);
        // The argument contains a space, so the restart slots can check it arrives as a single
        // argument.
        m_update->setRestartCommand(m_program->filePath("ksvsave"), {QStringLiteral("site one.KSVProj")});
        // Counts instead of quitting, so the slot keeps running and can check whether a quit was
        // asked for.
        m_update->setQuitHandler([this] { ++m_quits; });
        m_update->setEvents(&m_events);
    }

    void cleanup()
    {
        // The update goes first, before the services, server and program folder it was configured
        // with.
        m_update.reset();
        m_services.reset();
        m_server.reset();
        m_program.reset();
    }

    void compareVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("valid");
        QTest::newRow("last part newer") << "1.0.0.1"
                                         << "1.0.0.0" << 1 << true;
        QTest::newRow("equal") << "1.0.0.0"
                               << "1.0.0.0" << 0 << true;
        QTest::newRow("older") << "0.9.9.9"
                               << "1.0.0.0" << -1 << true;
        QTest::newRow("numeric not textual") << "1.0.0.10"
                                             << "1.0.0.9" << 1 << true;
        QTest::newRow("missing parts are zero") << "1.0"
                                                << "1.0.0.0" << 0 << true;
        QTest::newRow("longer and newer") << "1.0.0.0.1"
                                          << "1.0.0.0" << 1 << true;
        // Letters, an empty part or a minus sign make the version invalid; the expected column is
        // then not checked.
        QTest::newRow("letters") << "1.0.0.a"
                                 << "1.0.0.0" << 0 << false;
        QTest::newRow("empty part") << "1..0"
                                    << "1.0.0.0" << 0 << false;
        QTest::newRow("negative") << "-1.0"
                                  << "1.0.0.0" << 0 << false;
    }
    void compareVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QFETCH(bool, valid);
        bool ok = false;
        // ok is false when a version cannot be parsed; the result is only compared when the row
        // says a is valid.
        const int result = CompareVersions(a, b, &ok);
        QCOMPARE(ok, valid);
        if (valid) {
            QCOMPARE(result, expected);
            // Swapping the arguments must flip the sign, which also exercises the call without the
            // ok pointer.
            QCOMPARE(CompareVersions(b, a), -expected);
        }
    }

    void installPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "ksvsave" << true;
        QTest::newRow("subfolder") << "help/index.html" << true;
        // Two dots are refused only as a whole part, so "a..b" is an ordinary name.
        QTest::newRow("dots inside a name") << "a..b/x.txt" << true;
        QTest::newRow("parent") << "../ksvsave" << false;
        QTest::newRow("parent inside") << "help/../../etc/passwd" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        // Drive letters are refused on every platform, not only on Windows.
        QTest::newRow("drive") << "C:/Windows/x.dll" << false;
        // A backslash counts as a separator, so a parent hidden behind backslashes is refused like
        // "../".
        QTest::newRow("backslash parent") << "help\\..\\..\\x" << false;
        QTest::newRow("leading backslash") << "\\x" << false;
        // Even a harmless "./" part is refused, not just parents.
        QTest::newRow("dot") << "./x" << false;
        QTest::newRow("empty") << "" << false;
        // A path ending in a separator names no file and is refused, like an empty path.
        QTest::newRow("folder only") << "help/" << false;
        QTest::newRow("control character") << "a\tb" << false;
        // Names that Windows takes for another file or for a device.
        QTest::newRow("trailing dot") << "ksvsave.exe." << false;
        QTest::newRow("trailing space in a folder") << "help /index.html" << false;
        QTest::newRow("device") << "NUL" << false;
        QTest::newRow("device with extension") << "help/com1.txt" << false;
        // A device name counts only as the whole name before any extension; "console" merely
        // begins with one.
        QTest::newRow("device name inside a name") << "console.txt" << true;
        QTest::newRow("console input") << "CONIN$" << false;
        QTest::newRow("console output with extension") << "help/conout$.txt" << false;
        QTest::newRow("clock device") << "Clock$" << false;
        // Superscript one, two and three are taken like digits in port and printer names, so these
        // names are refused as devices.
        QTest::newRow("port with superscript one") << QString("COM") + QChar(0x00b9) << false;
        QTest::newRow("printer with superscript three") << QString("lpt") + QChar(0x00b3) + ".log" << false;
        // A port number of zero is refused like the other port digits.
        QTest::newRow("port zero") << "com0.txt" << false;
        // The dollar sign matters only in the exact console names; "conin$x" is an ordinary name.
        QTest::newRow("a dollar sign in a name") << "conin$x.txt" << true;
    }
    void installPaths()
    {
        QFETCH(QString, path);
        QFETCH(bool, safe);
        QCOMPARE(IsSafeInstallPath(path), safe);
    }

    // Builds one correctly signed description and derives broken variants from it; each row names
    // the single error ReadUpdateDescription must return.
    void readDescription_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("error");
        QByteArray otherPublic, otherSecret;
        // A second, unrelated key pair for the "other key" row.
        GenerateUpdateKeyPair(otherPublic, otherSecret);
        UpdateDescription d;
        d.version = QStringLiteral("1.2.0.0");
        // One entry with server path, install path, a size of 3 bytes and a 32-byte hash; the
        // spaces check that such names survive writing and reading.
        d.files << UpdateFileEntry{QStringLiteral("files/a b.txt"), QStringLiteral("a b.txt"), 3,
                                   QByteArray(32, '\x11')};
        const QByteArray good = WriteUpdateDescription(d, m_secret);
        QByteArray tampered = good;
        // The version changes after signing and the signature is not renewed, so verification must
        // fail.
        tampered.replace("version=1.2.0.0", "version=9.2.0.0");
        const QByteArray head = QByteArray(UpdateDescriptionHeader) + '\n';
        // head starts every hand-made description; file is the tail of an entry after its install
        // path, so "file=x|x" + file reads as server path x, install path x, size 3 and a
        // full-length hash.
        const QByteArray file = "|3|" + Hash64.toLatin1() + '\n';

        QTest::newRow("good") << good << int(DescriptionError::None);
        // Lines added to a signed description are never read as entries.
        const QByteArray signatureLine = good.mid(good.lastIndexOf("signature="));
        QTest::newRow("entry after the signature")
            << QByteArray(good + "file=x|evil" + file) << int(DescriptionError::BadSignature);
        // Repeating the valid signature line after the added entry still gives BadSignature, so an
        // appended entry is not accepted just because a valid signature line ends the text.
        QTest::newRow("entry and the old signature after the signature")
            << QByteArray(good + "file=x|evil" + file + signatureLine) << int(DescriptionError::BadSignature);
        // CR LF line ends are accepted, and a two-part version "1.2" is valid.
        QTest::newRow("good with CR LF")
            << signRaw(head + "version=1.2\r\nfile=x|x" + file, m_secret) << int(DescriptionError::None);
        QTest::newRow("tampered") << tampered << int(DescriptionError::BadSignature);
        QTest::newRow("other key") << WriteUpdateDescription(d, otherSecret)
                                   << int(DescriptionError::BadSignature);
        // Cutting off the signature line counts as BadSignature, not as Malformed.
        QTest::newRow("unsigned") << QByteArray(good.left(good.indexOf("signature=")))
                                  << int(DescriptionError::BadSignature);
        // A signature that is not base64 is a signature failure too.
        QTest::newRow("signature not base64")
            << QByteArray(good.left(good.indexOf("signature=")) + "signature=**\n")
            << int(DescriptionError::BadSignature);
        // Text without the header, even empty text, is Malformed although it is also unsigned.
        QTest::newRow("not a description")
            << QByteArray("<html>hello</html>") << int(DescriptionError::Malformed);
        QTest::newRow("empty") << QByteArray() << int(DescriptionError::Malformed);
        // The rows from here on are correctly signed, so each error comes from the content: a
        // missing or non-numeric version, an unknown key, a short hash or a size that is not a
        // plain number.
        QTest::newRow("no version") << signRaw(head + "file=x|x" + file, m_secret)
                                    << int(DescriptionError::Malformed);
        QTest::newRow("bad version") << signRaw(head + "version=1.x\n", m_secret)
                                     << int(DescriptionError::Malformed);
        QTest::newRow("unknown entry")
            << signRaw(head + "version=1.1\nrun=rm -rf\n", m_secret) << int(DescriptionError::Malformed);
        QTest::newRow("short hash") << signRaw(head + "version=1.1\nfile=x|x|3|abcd\n", m_secret)
                                    << int(DescriptionError::Malformed);
        QTest::newRow("size not a number")
            << signRaw(head + "version=1.1\nfile=x|x|3k|" + Hash64.toLatin1() + '\n', m_secret)
            << int(DescriptionError::Malformed);
        // Two entries installing to the same path x are Malformed although each is valid alone.
        QTest::newRow("same target twice")
            << signRaw(head + "version=1.1\nfile=x|x" + file + "file=y|x" + file, m_secret)
            << int(DescriptionError::Malformed);
        // Unsafe install paths get their own error, UnsafePath, and are not reported as Malformed.
        QTest::newRow("path traversal") << signRaw(head + "version=1.1\nfile=x|../../evil" + file, m_secret)
                                        << int(DescriptionError::UnsafePath);
        QTest::newRow("absolute path") << signRaw(head + "version=1.1\nfile=x|/usr/bin/evil" + file, m_secret)
                                       << int(DescriptionError::UnsafePath);
    }
    void readDescription()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, error);
        const DescriptionResult r = ReadUpdateDescription(data, m_public);
        QCOMPARE(int(r.error), error);
        // Only a description without errors has a file list to check; each good row holds exactly
        // one entry.
        if (error == int(DescriptionError::None))
            QCOMPARE(r.description.files.size(), 1);
    }

    // A correctly signed description is still refused when it has expired,
    // carries no signing times or is older than the newest one accepted: an
    // old release served again must not replace a newer one.
    void oldDescriptionsAreRefused_data()
    {
        QTest::addColumn<int>("signedDaysAgo"); // -1: no signing times at all
        QTest::addColumn<int>("validDays");
        QTest::addColumn<int>("newestDaysAgo"); // -1: none accepted yet
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("newestAfterDaysAgo"); // -1: none
        // Example: "older than the newest accepted" is signed 5 days ago while one signed 2 days
        // ago was accepted before, so it is refused and the newest stays at 2 days ago; "fresh" is
        // accepted and its own signing time, 1 day ago, becomes the newest.
        QTest::newRow("fresh") << 1 << 30 << -1 << true << 1;
        QTest::newRow("expired") << 40 << 30 << -1 << false << -1;
        QTest::newRow("older than the newest accepted") << 5 << 30 << 2 << false << 2;
        QTest::newRow("the newest accepted again") << 2 << 30 << 2 << true << 2;
        QTest::newRow("newer than the newest accepted") << 1 << 30 << 3 << true << 1;
        QTest::newRow("without signing times") << -1 << 30 << -1 << false << -1;
    }
    void oldDescriptionsAreRefused()
    {
        QFETCH(int, signedDaysAgo);
        QFETCH(int, validDays);
        QFETCH(int, newestDaysAgo);
        QFETCH(bool, accepted);
        QFETCH(int, newestAfterDaysAgo);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Seconds and milliseconds are dropped from now, so a time that goes into a description
        // and is read back compares equal with the values daysAgo gives.
        const QDateTime today(now.date(), QTime(now.time().hour(), now.time().minute()), Qt::UTC);
        // A negative count gives an invalid QDateTime, which stands for no time at all.
        auto daysAgo = [&](int days) { return days < 0 ? QDateTime() : today.addDays(-days); };
        publishDefault();
        UpdateDescription d = m_server->published();
        const QString desc = TestUpdateServer::descriptionPath();
        if (signedDaysAgo < 0) {
            // The description without signing times is cut from the published text: the signature
            // and everything from "signed=" up to "whatsnew=" are removed and the rest is signed
            // again; the check that no "expires=" remains shows the cut took both times.
            QByteArray text = m_server->route(desc).body;
            text = text.left(text.indexOf("signature="));
            text.replace(
                text.mid(text.indexOf("signed="), text.indexOf("whatsnew=") - text.indexOf("signed=")), "");
            QVERIFY(!text.contains("expires="));
            m_server->serve(desc, signRaw(text, m_secret));
        } else {
            // Signed the given number of days back and valid for validDays from then; for
            // "expired", 40 days back with 30 days valid ends 10 days ago.
            d.signedAt = daysAgo(signedDaysAgo);
            d.expires = d.signedAt.addDays(validDays);
            m_server->serve(desc, WriteUpdateDescription(d, m_secret));
        }
        // The newest signing time accepted so far; an invalid time means none has been accepted
        // yet.
        m_update->setNewestDescription(daysAgo(newestDaysAgo));
        QList<QDateTime> stored;
        // Records every time the update asks to store, so the slot can check it asks only when the
        // time moves forward.
        m_update->setNewestDescriptionHandler([&](const QDateTime& t) { stored << t; });

        QCOMPARE(m_update->CheckNewVersion(), accepted);
        // A refused description reports code 11 once; an accepted one reports nothing.
        QCOMPARE(m_events.statuses, accepted ? QList<int>{} : QList<int>{11});
        QCOMPARE(m_update->NewestDescription(), daysAgo(newestAfterDaysAgo));
        // Accepting the same time again stores nothing: the row with 2 and 2 is accepted without a
        // store, while the row with 1 and 3 stores the time one day ago.
        const bool newer = accepted && signedDaysAgo != newestDaysAgo;
        QCOMPARE(stored, newer ? QList<QDateTime>{daysAgo(signedDaysAgo)} : QList<QDateTime>{});
        if (!accepted) {
            // A refused check must also make DoUpdate fail, leaving the old program where it was.
            QVERIFY(!m_update->DoUpdate());
            QCOMPARE(readFile(m_program->filePath("ksvsave")), QByteArray("old program"));
        }
    }

    void writeThenRead()
    {
        publishDefault();
        // Reads back the exact bytes the server serves, so this checks writer and reader agree on
        // the format.
        const DescriptionResult r =
            ReadUpdateDescription(m_server->route(TestUpdateServer::descriptionPath()).body, m_public);
        QCOMPARE(int(r.error), int(DescriptionError::None));
        QCOMPARE(r.description.version, QStringLiteral("1.0.1.0"));
        QCOMPARE(r.description.files.size(), 3);
        QVERIFY(r.description.whatsNew.present);
        QVERIFY(r.description.license.present);
        // Entries are compared by index, so the reader must keep the order in which the writer put
        // them.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(r.description.files[i].installPath, m_server->published().files[i].installPath);
            QCOMPARE(r.description.files[i].sha256, m_server->published().files[i].sha256);
            QCOMPARE(r.description.files[i].size, m_server->published().files[i].size);
        }
    }

    void check_data()
    {
        QTest::addColumn<QString>("serverVersion");
        QTest::addColumn<bool>("withFiles");
        QTest::addColumn<bool>("available");
        QTest::newRow("newer") << "1.0.0.1" << true << true;
        QTest::newRow("newer, numerically") << "1.0.0.10" << true << true;
        QTest::newRow("equal") << "1.0.0.0" << true << false;
        QTest::newRow("equal, short") << "1.0" << true << false;
        QTest::newRow("older") << "0.9.9.9" << true << false;
        // A higher version with no file entries is not reported as an available update.
        QTest::newRow("newer without files") << "2.0.0.0" << false << false;
    }
    void check()
    {
        QFETCH(QString, serverVersion);
        QFETCH(bool, withFiles);
        QFETCH(bool, available);
        m_update->setCurrentVersion(QStringLiteral("1.0.0.9"));
        m_update->setCurrentVersion(QStringLiteral("1.0.0.0"));
        m_server->publish(serverVersion, withFiles ? m_files : QMap<QString, QByteArray>{}, m_secret);
        QCOMPARE(m_update->CheckNewVersion(), available);
        QCOMPARE(m_update->UpdateAvailable(), available);
        // NewVersion reports the server's version even when it is not newer than the current one.
        QCOMPARE(m_update->NewVersion(), serverVersion);
        // Finding no newer version is not a failure: no status is reported and LastStatus stays 0.
        QVERIFY(m_events.statuses.isEmpty());
        // A check fetches only the description; no file is requested.
        QCOMPARE(m_server->requests(), QStringList{TestUpdateServer::descriptionPath()});
        // Basic authentication is sent with the request.
        QCOMPARE(m_server->authorizations().value(0),
                 QByteArray("Basic " + QByteArray("TLKOCDFTVQ_HPNQBHRJ:FETCH_MOLBANKS").toBase64()));
        QCOMPARE(int(m_update->LastStatus()), 0);
    }

    void checkStatus_data()
    {
        // Each row breaks the check in one way and names the single status code it must report;
        // for code 255 the wording is compared as well.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("cause"); // in words, checked for the general code
        QTest::newRow("wrong password") << "password" << 1 << "";
        QTest::newRow("forbidden") << "403" << 1 << "";
        QTest::newRow("not found") << "404" << 2 << "";
        // An HTTP status with no code of its own, such as 500, falls under 255 and names the
        // status in words.
        QTest::newRow("server error") << "500" << 255 << "the update server answered with HTTP status 500";
        QTest::newRow("malformed") << "malformed" << 10 << "";
        QTest::newRow("not http") << "ftp" << 10 << "";
        // The real description followed by MaxDescriptionSize extra bytes, which exceeds the limit
        // whatever the description's own length.
        QTest::newRow("description too large") << "huge" << 10 << "";
        QTest::newRow("signed by another key") << "otherkey" << 11 << "";
        QTest::newRow("tampered") << "tampered" << 11 << "";
        QTest::newRow("path traversal") << "traversal" << 11 << "";
        QTest::newRow("server never answers")
            << "stall" << 255 << "the update server did not answer within 0.7 seconds";
        QTest::newRow("connection closed mid-body")
            << "close" << 255 << "the update server closed the connection";
        QTest::newRow("nobody listening") << "refused" << 255 << "the connection was refused";
    }
    void checkStatus()
    {
        QFETCH(QString, fault);
        QFETCH(int, status);
        QFETCH(QString, cause);
        publishDefault();
        const QString desc = TestUpdateServer::descriptionPath();
        // Taken before any change, so the tampered row edits a correctly signed text.
        QByteArray body = m_server->route(desc).body;
        if (fault == "password")
            m_update->setPassword(QStringLiteral("WRONG"));
        else if (fault == "403" || fault == "404" || fault == "500")
            m_server->setStatus(desc, fault.toInt());
        else if (fault == "malformed")
            m_server->serve(desc, "<html>Welcome to nginx</html>");
        else if (fault == "ftp")
            m_update->setURL(QStringLiteral("ftp://127.0.0.1/update/NORVANE/KESTROVA/KESTROVA.INF"));
        else if (fault == "huge")
            m_server->serve(desc, body + QByteArray(MaxDescriptionSize, '#'));
        else if (fault == "otherkey") {
            QByteArray p, s;
            GenerateUpdateKeyPair(p, s);
            // Signed with a key the update does not know, so verification fails.
            m_server->publish(QStringLiteral("1.0.1.0"), m_files, s);
        } else if (fault == "tampered")
            m_server->serve(desc, body.replace("help/index.html|", "../index.html|"));
        else if (fault == "traversal")
            m_server->serve(desc,
                            signRaw(QByteArray(UpdateDescriptionHeader) +
                                        "\nversion=2.0\nfile=x|../ksvsave|3|" + Hash64.toLatin1() + '\n',
                                    m_secret));
        else if (fault == "stall")
            m_server->setBehaviour(desc, TestUpdateServer::Behaviour::Stall);
        else if (fault == "close")
            m_server->setBehaviour(desc, TestUpdateServer::Behaviour::CloseMidBody);
        else if (fault == "refused") {
            // The address is taken while the server still exists, since url() needs it.
            const QUrl url = m_server->url(desc);
            m_server.reset(); // the port is closed again
            m_update->setURL(url.toString());
        }
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!m_update->CheckNewVersion());
        // Every failure, the stall included, must end well within five seconds; the stall ends
        // through the 700 ms receive time-out.
        QVERIFY(clock.elapsed() < 5000);
        // Exactly one status per failed check, never several.
        QCOMPARE(m_events.statuses, QList<int>{status});
        QCOMPARE(int(m_update->LastStatus()), status);
        QVERIFY(!m_update->UpdateAvailable());
        // The general code alone does not say what went wrong, so its text is compared for the 255
        // rows.
        if (status == 255)
            QCOMPARE(m_events.statusTexts, QStringList{cause});
    }

    // StartCheck runs the check in the background: it returns within 200 ms although the server
    // never answers, and checkFinished later carries the result.
    void startCheckReturnsAtOnce()
    {
        publishDefault();
        m_server->setBehaviour(TestUpdateServer::descriptionPath(), TestUpdateServer::Behaviour::Stall);
        QSignalSpy finished(m_update.get(), &WebUpdate::checkFinished);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(m_update->StartCheck());
        QVERIFY(clock.elapsed() < 200);
        QVERIFY(m_update->Busy());
        QVERIFY(!m_update->StartCheck()); // one operation at a time
        // The stalled check gives up after the 700 ms receive time-out, well inside the 3 s wait,
        // with false and code 255.
        QVERIFY(finished.wait(3000));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QCOMPARE(m_events.statuses, QList<int>{255});
        QVERIFY(!m_update->Busy());
    }

    // Cancelling a running check still emits checkFinished once, but reports no status and leaves
    // the update free for the next operation.
    void cancelledCheckReportsNothing()
    {
        publishDefault();
        m_server->setBehaviour(TestUpdateServer::descriptionPath(), TestUpdateServer::Behaviour::Stall);
        QSignalSpy finished(m_update.get(), &WebUpdate::checkFinished);
        QVERIFY(m_update->StartCheck());
        // Waiting until the server has logged the request makes sure the cancel arrives while a
        // download is under way.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->requests().size(), 1, 2000);
        m_update->Cancel();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 2000);
        QVERIFY(m_events.statuses.isEmpty());
        QVERIFY(!m_update->Busy());
    }

    void proxySettings()
    {
        m_update->setProxy(QStringLiteral("proxy.example"), 3128, QStringLiteral("u"), QStringLiteral("p"));
        // The getters return exactly what was set.
        QCOMPARE(m_update->Proxy(), QStringLiteral("proxy.example"));
        QCOMPARE(m_update->ProxyPort(), 3128);
        QCOMPARE(m_update->ProxyUserID(), QStringLiteral("u"));
        QCOMPARE(m_update->ProxyPassword(), QStringLiteral("p"));
        // A proxy that is really used: the request goes to the "proxy" (our
        // server) with the full address of the update server.
        publishDefault();
        // Names under .invalid never resolve, so the request can only arrive through the proxy.
        m_update->setURL(QStringLiteral("http://update.invalid/update/NORVANE/KESTROVA/KESTROVA.INF"));
        m_update->setProxy(QStringLiteral("127.0.0.1"), m_server->port(), QString(), QString());
        // The check's result does not matter here; the single connection to the server shows the
        // request went to the proxy.
        QVERIFY(!m_update->CheckNewVersion());
        QCOMPARE(m_server->connections(), 1);
    }

    void update()
    {
        publishDefault();
        // brochure.pdf is unchecked in the file list, so only the other two files should be
        // fetched and installed.
        m_events.skip << QStringLiteral("brochure.pdf");
        QVERIFY(m_update->CheckNewVersion());
        // The check lists every file of the description before any choice is made.
        QCOMPARE(m_update->FilesToUpdate(), (QStringList{"brochure.pdf", "help/index.html", "ksvsave"}));
        // Clearing the log makes the later request checks cover only DoUpdate.
        m_server->clearLog();

        QVERIFY(m_update->DoUpdate());
        // Each step is reached once and in this order: what's new, license, file choice, download
        // progress, restart.
        QCOMPARE(m_events.calls, (QStringList{"whatsnew", "license", "files", "progress", "restart"}));
        QCOMPARE(m_events.whatsNewText, QStringLiteral("Faster reports."));
        QCOMPARE(m_events.licenseText, QStringLiteral("License text."));
        QCOMPARE(m_events.offered, (QStringList{"brochure.pdf", "help/index.html", "ksvsave"}));
        QVERIFY(m_events.statuses.isEmpty());
        // Progress reached every downloaded file's size.
        QCOMPARE(m_events.lastPosition.value("ksvsave"), qint64(m_files["ksvsave"].size()));
        QCOMPARE(m_events.lastPosition.value("help/index.html"), qint64(m_files["help/index.html"].size()));
        // The unchecked file was neither downloaded nor touched.
        QVERIFY(!m_server->requests().contains(TestUpdateServer::filePath("brochure.pdf")));
        QCOMPARE(readFile(m_program->filePath("brochure.pdf")), QByteArray("%PDF old brochure"));
        QCOMPARE(readFile(m_program->filePath("ksvsave")), m_files["ksvsave"]);
        QCOMPARE(readFile(m_program->filePath("help/index.html")), m_files["help/index.html"]);
        // No staging folder and no backups are left behind.
        QCOMPARE(filesBelow(m_program->path()), (QStringList{"brochure.pdf", "help/index.html", "ksvsave"}));
        // Restarted with the same arguments, and this program quits.
        QCOMPARE(m_services->startedPrograms(),
                 (QList<QStringList>{{m_program->filePath("ksvsave"), "site one.KSVProj"}}));
        // One start and one quit: the update starts the new program and then asks this one to end.
        QCOMPARE(m_quits, 1);
    }

    // This program closes before the new one starts; when it stays open (the
    // user keeps an unsaved project), the files are installed but nothing is
    // started, and the new version runs at the next start.
    void restartWaitsForThisProgramToClose_data()
    {
        QTest::addColumn<bool>("closes");
        QTest::newRow("closes") << true;
        QTest::newRow("stays open") << false;
    }
    void restartWaitsForThisProgramToClose()
    {
        QFETCH(bool, closes);
        publishDefault();
        int startedWhenAsked = -1;
        // Called when the update asks this program to close; recording the number of started
        // programs at that moment shows it is asked after installing and before starting anything.
        m_update->setCloseHandler([this, closes, &startedWhenAsked] {
            startedWhenAsked = int(m_services->startedPrograms().size());
            return closes;
        });
        QVERIFY(m_update->DoUpdate());
        QCOMPARE(startedWhenAsked, 0); // asked before anything was started
        QCOMPARE(readFile(m_program->filePath("ksvsave")), m_files["ksvsave"]);
        // Staying open is not an error: no status is reported, and the new files are installed all
        // the same.
        QVERIFY(m_events.statuses.isEmpty());
        QCOMPARE(m_services->startedPrograms().size(), closes ? 1 : 0);
        QCOMPARE(m_quits, closes ? 1 : 0);
    }

    // The installed program really starts, with the arguments of this one.
    void restartStartsTheNewProgram()
    {
        // The new ksvsave is a shell script that writes each of its arguments on a line of
        // started.txt in its own folder.
        const QByteArray script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/started.txt\"\n";
        // The old file is made executable; the installed file keeps the old permissions, which
        // lets the script run.
        QFile::setPermissions(m_program->filePath("ksvsave"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_server->publish(QStringLiteral("1.0.1.0"), {{QStringLiteral("ksvsave"), script}}, m_secret);
        m_update->setRestartCommand(m_program->filePath("ksvsave"), {"site one.KSVProj", "--second"});
        QtDesktopServices desktop;
        // The real desktop services are installed only for DoUpdate and the previous ones put back
        // at once, before any check could end the slot and leave them in place.
        DesktopServices* scripted = setServices(&desktop);
        const bool updated = m_update->DoUpdate();
        setServices(scripted);
        QVERIFY(updated);
        // The script runs on its own, so the slot waits until started.txt has content, then a
        // little more for the last line.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(m_program->filePath("started.txt")).size() > 0, 5000);
        QTest::qWait(50);
        // Each argument arrives whole on its own line, the space in the first included.
        QCOMPARE(readFile(m_program->filePath("started.txt")), QByteArray("site one.KSVProj\n--second\n"));
        QCOMPARE(m_quits, 1);
    }

    void updateKeepsPermissionsAndMakesFolders()
    {
        // Permissions are set before the update; the installed file must still be executable by
        // its owner.
        QFile::setPermissions(m_program->filePath("ksvsave"), QFile::ReadOwner | QFile::WriteOwner |
                                                                  QFile::ExeOwner | QFile::ReadUser |
                                                                  QFile::WriteUser | QFile::ExeUser);
        QMap<QString, QByteArray> files = m_files;
        // A file two folders deep where neither folder exists yet, so the update must create them.
        files.insert(QStringLiteral("brochures/new/dryer.pdf"), "%PDF dryer");
        m_server->publish(QStringLiteral("1.1"), files, m_secret);
        QVERIFY(m_update->DoUpdate());
        QVERIFY(QFile::permissions(m_program->filePath("ksvsave")) & QFile::ExeOwner);
        QCOMPARE(readFile(m_program->filePath("brochures/new/dryer.pdf")), QByteArray("%PDF dryer"));
    }

    void updateStops_data()
    {
        // Each row stops the update at one point; statuses are the codes expected and lastCall the
        // last step the events saw. Stops by the user report nothing, while damaged, missing or
        // lost downloads report one code.
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<QString>("lastCall");
        QTest::newRow("what's new cancelled") << "whatsnew" << QList<int>{} << "whatsnew";
        QTest::newRow("licence cancelled") << "license" << QList<int>{} << "license";
        QTest::newRow("no file chosen") << "nofiles" << QList<int>{} << "files";
        QTest::newRow("restart refused") << "restart" << QList<int>{} << "restart";
        // Changed content and extra bytes both make the download of ksvsave fail with 11.
        QTest::newRow("file tampered") << "tampered" << QList<int>{11} << "progress";
        QTest::newRow("file longer than described") << "longer" << QList<int>{11} << "progress";
        QTest::newRow("file missing") << "missing" << QList<int>{2} << "progress";
        QTest::newRow("connection lost mid-file") << "close" << QList<int>{255} << "progress";
        QTest::newRow("server stops answering") << "stall" << QList<int>{255} << "progress";
        // Replacing the what's-new text on the server fails with 11 before the whatsNew step is
        // reached, so no step is recorded at all.
        QTest::newRow("what's new tampered") << "whatsnewtampered" << QList<int>{11} << "";
        QTest::newRow("cancel during download") << "cancel" << QList<int>{} << "progress";
    }
    void updateStops()
    {
        QFETCH(QString, stop);
        QFETCH(QList<int>, statuses);
        QFETCH(QString, lastCall);
        publishDefault();
        // Server path of ksvsave, the largest file, used by every row that breaks a download.
        const QString big = TestUpdateServer::filePath("ksvsave");
        if (stop == "whatsnew")
            m_events.whatsNewAnswer = StepAnswer::Cancel;
        else if (stop == "license")
            m_events.licenseAnswer = StepAnswer::Cancel;
        else if (stop == "nofiles")
            m_events.skip = m_files.keys();
        else if (stop == "restart")
            m_events.allowRestart = false;
        else if (stop == "tampered")
            m_server->serve(big, QByteArray(m_files["ksvsave"]).replace("new", "bad"));
        else if (stop == "longer")
            m_server->serve(big, m_files["ksvsave"] + "virus");
        else if (stop == "missing")
            m_server->setStatus(big, 404);
        else if (stop == "close")
            m_server->setBehaviour(big, TestUpdateServer::Behaviour::CloseMidBody);
        else if (stop == "stall")
            m_server->setBehaviour(big, TestUpdateServer::Behaviour::Stall);
        else if (stop == "whatsnewtampered")
            m_server->serve("/update/NORVANE/KESTROVA/whatsnew.txt", "Install our toolbar!");
        else if (stop == "cancel")
            m_events.onFirstProgress = [this] { m_update->Cancel(); };

        QVERIFY(!m_update->DoUpdate());
        QCOMPARE(m_events.statuses, statuses);
        // value() returns an empty string when no step was recorded, which is what the tampered
        // what's-new row expects.
        QCOMPARE(m_events.calls.value(m_events.calls.size() - 1), lastCall);
        // Nothing installed, nothing staged, nothing started.
        QCOMPARE(readFile(m_program->filePath("ksvsave")), QByteArray("old program"));
        QCOMPARE(readFile(m_program->filePath("help/index.html")), QByteArray("<html>old help</html>"));
        QCOMPARE(filesBelow(m_program->path()), (QStringList{"brochure.pdf", "help/index.html", "ksvsave"}));
        // The staging folder is removed even after a failure in the middle of a download.
        QVERIFY(!QFileInfo::exists(m_update->StagingFolder()));
        QVERIFY(m_services->startedPrograms().isEmpty());
        QCOMPARE(m_quits, 0);
        // When the user stops before the download starts, no file is requested at all.
        if (stop == "nofiles" || stop == "whatsnew" || stop == "license") {
            for (const QString& f : m_files.keys())
                QVERIFY(!m_server->requests().contains(TestUpdateServer::filePath(f)));
        }
    }

    // A server that sends a byte now and then never trips the receive
    // time-out; the transfer is still given up once it has taken longer than
    // its size needs at the slowest rate accepted.
    void drippingServerIsGivenUp_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("description") << "description";
        QTest::newRow("file") << "file";
    }
    void drippingServerIsGivenUp()
    {
        QFETCH(QString, what);
        publishDefault();
        // 1000 bytes a second is the slowest rate accepted; a transfer that runs longer than its
        // size needs at this rate is given up.
        m_update->setMinimumTransferRate(1000);
        const QString path = what == "description" ? TestUpdateServer::descriptionPath()
                                                   : TestUpdateServer::filePath("brochure.pdf");
        // Starts from the route already published, so only its behaviour changes.
        TestUpdateServer::Route drip = m_server->route(path);
        drip.behaviour = TestUpdateServer::Behaviour::Drip;
        // A drip every 300 ms never leaves the line silent for the 700 ms receive time-out, so
        // only the rate limit can end the transfer.
        drip.dripMs = 300; // the receive time-out is 700 ms
        m_server->setRoute(path, drip);
        QElapsedTimer clock;
        clock.start();
        if (what == "description")
            QVERIFY(!m_update->CheckNewVersion());
        else
            QVERIFY(!m_update->DoUpdate());
        // If the limit fails, the message shows how long the transfer was allowed to run.
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(m_events.statuses, QList<int>{255});
        QCOMPARE(m_events.statusTexts,
                 QStringList{"the update server sent the data too slowly (less than 1000 bytes a second)"});
        // In both rows the old brochure stays, and the staging folder is removed after the failed
        // file download.
        QCOMPARE(readFile(m_program->filePath("brochure.pdf")), QByteArray("%PDF old brochure"));
        QVERIFY(!QFileInfo::exists(m_update->StagingFolder()));
    }

    // A file of 1 GiB (sparse on the server's side) goes to its staging file
    // as it arrives: the memory of this process stays flat.
    void largeFileKeepsMemoryFlat()
    {
        QTemporaryDir site;
        const QString big = site.filePath("big.bin");
        {
            QFile f(big);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(qint64(1) << 30));
        }
        UpdateDescription d;
        d.version = QStringLiteral("1.0.1.0");
        // The entry names a server path, an install path, the exact size of 1 << 30 = 1073741824
        // bytes and the SHA-256 the download must match.
        d.files << UpdateFileEntry{QStringLiteral("files/big.bin"), QStringLiteral("big.bin"),
                                   qint64(1) << 30,
                                   QByteArray::fromHex("49bc20df15e412a64472421e13fe86ff"
                                                       "1c5165e18b2afccf160d4dc19fe68a14")};
        m_server->serve(TestUpdateServer::descriptionPath(), WriteUpdateDescription(d, m_secret));
        m_server->serveFile(TestUpdateServer::filePath("big.bin"), big);
        // Raised from 700 ms to 20 s, so a pause while a gigabyte is written does not count as a
        // silent server.
        m_update->setReceiveTimeout(20000);

        // The peak resident size is reset, so what follows is measured alone.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        // On Linux, writing 5 to clear_refs resets VmHWM, the peak resident size; where that fails
        // the measure is skipped rather than failed.
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
            QSKIP("the peak memory of this process cannot be measured here");
        clear.close();
        // Returns the number after key in /proc/self/status, in kB, or -1 when it is missing; for
        // "VmRSS:   12345 kB" it gives 12345.
        auto statusKb = [](const char* key) {
            QFile status(QStringLiteral("/proc/self/status"));
            if (!status.open(QIODevice::ReadOnly))
                return qint64(-1);
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith(key))
                    return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
            return qint64(-1);
        };
        const qint64 before = statusKb("VmRSS:");
        QVERIFY(before > 0);
        const bool updated = m_update->DoUpdate();
        // Read right after the update, so the peak covers the whole download and install.
        const qint64 peak = statusKb("VmHWM:");
        const qint64 installed = QFileInfo(m_program->filePath("big.bin")).size();
        QFile::remove(m_program->filePath("big.bin"));
        QVERIFY(updated);
        QCOMPARE(installed, qint64(1) << 30);
        // The peak may exceed the earlier resident size by less than 64 * 1024 kB, 64 MiB, a
        // sixteenth of the file.
        QVERIFY2(peak - before < 64 * 1024, qPrintable(QStringLiteral("grew by %1 kB").arg(peak - before)));
    }

    void failedReplacementRollsBack()
    {
        // The files are installed in the order of the description:
        // brochure.pdf, data/table.dat (new), help/index.html, ksvsave. A
        // folder stands where ksvsave should go, so the last replacement
        // fails after three have succeeded.
        QMap<QString, QByteArray> files = m_files;
        files.insert(QStringLiteral("data/table.dat"), "new table");
        m_server->publish(QStringLiteral("1.0.1.0"), files, m_secret);
        QFile::remove(m_program->filePath("ksvsave"));
        // ksvsave is now a folder holding a file, so installing the new ksvsave in its place
        // fails.
        writeFile(m_program->filePath("ksvsave/inside.txt"), "in the way");

        QVERIFY(!m_update->DoUpdate());
        // The failed replacement reports code 19 once.
        QCOMPARE(m_events.statuses, QList<int>{19});
        QCOMPARE(readFile(m_program->filePath("brochure.pdf")), QByteArray("%PDF old brochure"));
        QCOMPARE(readFile(m_program->filePath("help/index.html")), QByteArray("<html>old help</html>"));
        // The data folder created for the new file is removed again, not just emptied.
        QVERIFY(!QFileInfo::exists(m_program->filePath("data")));
        // No backups remain, and the folder in the way is left untouched.
        QCOMPARE(filesBelow(m_program->path()),
                 (QStringList{"brochure.pdf", "help/index.html", "ksvsave/inside.txt"}));
        QVERIFY(m_services->startedPrograms().isEmpty());
        QCOMPARE(m_quits, 0);
    }

    // Where a file goes is decided by the folders as they are on disk: a
    // link inside the program folder that leads out of it, or a name the
    // update keeps for its staging folder and backups, makes the update
    // refused before anything is downloaded, and nothing is written.
    void updateRefusesUnsafeTargets_data()
    {
        QTest::addColumn<QString>("trap");
        QTest::addColumn<QString>("installPath");
        QTest::newRow("replace through a linked folder") << "link"
                                                         << "help/index.html";
        QTest::newRow("new file in a linked folder") << "link"
                                                     << "help/new.html";
        QTest::newRow("new folder in a linked folder") << "link"
                                                       << "help/a/b.html";
        // The backup suffix is refused in upper case as well, as the folder row shows.
        QTest::newRow("backup name of another file") << ""
                                                     << "ksvsave.ksvsave-old";
        QTest::newRow("backup name of a folder") << ""
                                                 << "help.KSVSAVE-OLD/x";
        QTest::newRow("staging folder") << ""
                                        << ".ksvsave-update/0";
    }
    void updateRefusesUnsafeTargets()
    {
        QFETCH(QString, trap);
        QFETCH(QString, installPath);
        QTemporaryDir outside;
        writeFile(outside.filePath("index.html"), "<html>elsewhere</html>");
        if (trap == "link") {
            QVERIFY(QDir(m_program->filePath("help")).removeRecursively());
            // help becomes a link to a folder outside the program folder.
            QVERIFY(QFile::link(outside.path(), m_program->filePath("help")));
        }
        QMap<QString, QByteArray> files = m_files;
        // Adds or replaces one entry at installPath; the first row overwrites help/index.html with
        // the planted content.
        files.insert(installPath, "planted");
        m_server->publish(QStringLiteral("1.0.1.0"), files, m_secret);

        QVERIFY(!m_update->DoUpdate());
        QCOMPARE(m_events.statuses, QList<int>{11});
        // Nothing is downloaded, not even the entries that would have been safe.
        for (const QString& f : files.keys())
            QVERIFY(!m_server->requests().contains(TestUpdateServer::filePath(f)));
        QCOMPARE(filesBelow(outside.path()), QStringList{"index.html"});
        QCOMPARE(readFile(outside.filePath("index.html")), QByteArray("<html>elsewhere</html>"));
        QCOMPARE(readFile(m_program->filePath("ksvsave")), QByteArray("old program"));
        // No backup of ksvsave is made before the refusal.
        QVERIFY(!QFileInfo::exists(m_program->filePath("ksvsave.ksvsave-old")));
        QVERIFY(!QFileInfo::exists(m_update->StagingFolder()));
        QVERIFY(m_services->startedPrograms().isEmpty());
    }

    // A link that stays inside the program folder is an ordinary folder.
    // A folder of the program is replaced by a link to somewhere else while
    // the files download: nothing is written through the link, and the
    // program folder is left as it was.
    void folderSwappedForALinkDuringTheDownload()
    {
        publishDefault();
        QTemporaryDir outside;
        // Runs on the first progress report, after the folders were checked: help is moved aside
        // and a link to outside is put where it was.
        m_events.onFirstProgress = [&] {
            QVERIFY(QDir(m_program->path()).rename("help", "help-moved"));
            QVERIFY(QFile::link(outside.path(), m_program->filePath("help")));
        };
        QVERIFY(!m_update->DoUpdate());
        // The swap is found only while installing, after the restart question was answered.
        QVERIFY(m_events.calls.contains("restart"));
        QCOMPARE(m_events.statuses, QList<int>{19});
        QCOMPARE(filesBelow(outside.path()), QStringList{});
        // Files outside help are also left as they were, and the moved folder keeps the old help
        // file.
        QCOMPARE(readFile(m_program->filePath("brochure.pdf")), QByteArray("%PDF old brochure"));
        QCOMPARE(readFile(m_program->filePath("ksvsave")), QByteArray("old program"));
        QCOMPARE(readFile(m_program->filePath("help-moved/index.html")), QByteArray("<html>old help</html>"));
    }

    void updateThroughLinkInsideTheFolder()
    {
        // docs links to help inside the program folder, so the install path docs/index.html is
        // accepted and the new file lands in help/index.html.
        QVERIFY(QFile::link(m_program->filePath("help"), m_program->filePath("docs")));
        m_server->publish(QStringLiteral("1.0.1.0"),
                          {{QStringLiteral("docs/index.html"), "<html>docs</html>"}}, m_secret);
        QVERIFY(m_update->DoUpdate());
        QVERIFY(m_events.statuses.isEmpty());
        QCOMPARE(readFile(m_program->filePath("help/index.html")), QByteArray("<html>docs</html>"));
    }

    // A link standing where the staging folder goes (left by anyone) is
    // removed as a link: what it leads to is neither emptied nor written.
    void linkedStagingFolder()
    {
        QTemporaryDir outside;
        writeFile(outside.filePath("keep.txt"), "keep me");
        // The link is planted exactly where the update puts its staging folder, before anything is
        // published.
        QVERIFY(QFile::link(outside.path(), m_update->StagingFolder()));
        publishDefault();
        QVERIFY(m_update->DoUpdate());
        QVERIFY(m_events.statuses.isEmpty());
        QCOMPARE(filesBelow(outside.path()), QStringList{"keep.txt"});
        QCOMPARE(readFile(outside.filePath("keep.txt")), QByteArray("keep me"));
        QCOMPARE(readFile(m_program->filePath("ksvsave")), m_files["ksvsave"]);
        // QFileInfo::exists follows links and is false for a dangling one, so isSymLink is checked
        // too to rule out a leftover link.
        QVERIFY(!QFileInfo::exists(m_update->StagingFolder()) &&
                !QFileInfo(m_update->StagingFolder()).isSymLink());
    }

    void failedRestartIsReported()
    {
        publishDefault();
        // Every program start the scripted services are asked for now fails.
        m_services->setStartProgramResult(false);
        QVERIFY(!m_update->DoUpdate());
        // A failed start makes DoUpdate return false with code 9, but the new files stay installed
        // and no quit is asked for.
        QCOMPARE(m_events.statuses, QList<int>{9});
        QCOMPARE(readFile(m_program->filePath("ksvsave")), m_files["ksvsave"]);
        QCOMPARE(m_quits, 0);
    }

    // The same update over HTTPS. The test server's certificate is made a
    // trusted authority of this process only; an untrusted one is refused.
    void https_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::newRow("trusted certificate") << true;
        QTest::newRow("unknown certificate") << false;
    }
    void https()
    {
        QFETCH(bool, trusted);
        const QString cert = QStringLiteral(KSV_TEST_DATA "/update/loopback.crt");
        m_server = std::make_unique<TestUpdateServer>();
        // A server that cannot start TLS with this certificate and key skips the slot.
        if (!m_server->startTls(cert, QStringLiteral(KSV_TEST_DATA "/update/loopback.key")))
            QSKIP("no TLS support in this Qt");
        m_server->setCredentials(QStringLiteral("TLKOCDFTVQ_HPNQBHRJ"), QStringLiteral("FETCH_MOLBANKS"));
        publishDefault();
        m_update->setURL(m_server->url(TestUpdateServer::descriptionPath()).toString());
        QVERIFY(m_update->URL().startsWith("https://127.0.0.1:"));
        // The default SSL configuration is process-wide; it is saved, extended with the test
        // certificate for the trusted row only, and restored right after the update, before any
        // check can end the slot.
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        if (trusted) {
            QSslConfiguration config = before;
            config.addCaCertificates(cert);
            QSslConfiguration::setDefaultConfiguration(config);
        }
        const bool available = m_update->CheckNewVersion();
        // DoUpdate runs only when the check succeeded.
        const bool updated = available && m_update->DoUpdate();
        QSslConfiguration::setDefaultConfiguration(before);
        QCOMPARE(available, trusted);
        QCOMPARE(updated, trusted);
        if (trusted) {
            QVERIFY(m_events.statuses.isEmpty());
            QCOMPARE(readFile(m_program->filePath("ksvsave")), m_files["ksvsave"]);
        } else {
            QCOMPARE(m_events.statuses, QList<int>{255});
            // An unknown certificate gives 255 with this text, and nothing is installed.
            QCOMPARE(m_events.statusTexts, QStringList{"the server's certificate is not valid"});
            QCOMPARE(readFile(m_program->filePath("ksvsave")), QByteArray("old program"));
        }
    }

    void mirrorAddress()
    {
        // Removed before and after, so the result does not depend on the outer environment and
        // later slots see no override.
        qunsetenv("KSVSAVE_UPDATE_URL");
        QVERIFY(UpdateSetup::DescriptionURL().endsWith("/update/NORVANE/KESTROVA/KESTROVA.INF"));
        QVERIFY(UpdateSetup::DescriptionURL().startsWith("http"));
        // When set, the variable replaces the built-in description address word for word.
        qputenv("KSVSAVE_UPDATE_URL", "http://127.0.0.1:8/update/NORVANE/KESTROVA/KESTROVA.INF");
        QCOMPARE(UpdateSetup::DescriptionURL(),
                 QStringLiteral("http://127.0.0.1:8/update/NORVANE/KESTROVA/KESTROVA.INF"));
        qunsetenv("KSVSAVE_UPDATE_URL");
    }

    // The maker's tool makes a key pair and signs a folder; the program
    // accepts the result and installs it.
    void publishTool()
    {
        const QString tool = QStringLiteral(KSV_BIN_DIR "/ksvsave-publish");
        QTemporaryDir work;
        // Returns the tool's exit code, or -1 when it does not finish within 10 s.
        auto run = [&](const QStringList& args) {
            QProcess p;
            p.start(tool, args);
            if (!p.waitForFinished(10000))
                return -1;
            return p.exitCode();
        };
        QCOMPARE(run({"keygen", work.filePath("maker.secret"), work.filePath("maker.public")}), 0);
        const QByteArray publicKey =
            QByteArray::fromBase64(readFile(work.filePath("maker.public")).trimmed());
        // The public key file holds base64 text; 32 bytes is the size of an Ed25519 public key.
        QCOMPARE(publicKey.size(), 32);

        const QString site = work.filePath("site");
        const QString folder = site + "/update/NORVANE/KESTROVA";
        // The site copies the server's layout: the files below files/, the description beside them
        // at the path the update asks for.
        for (auto it = m_files.cbegin(); it != m_files.cend(); ++it)
            writeFile(folder + "/files/" + it.key(), it.value());
        writeFile(folder + "/files/two words.txt", "spaces in a name");
        writeFile(folder + "/whatsnew.txt", "Published by the tool.");
        // Install paths come from the paths below the files folder given last; the description
        // goes to the --out path.
        QCOMPARE(run({"sign", "--key", work.filePath("maker.secret"), "--version", "1.2.0.0", "--whatsnew",
                      folder + "/whatsnew.txt", "--out", folder + "/KESTROVA.INF", folder + "/files"}),
                 0);
        // A version that is not made of numbers is refused.
        QVERIFY(run({"sign", "--key", work.filePath("maker.secret"), "--version", "1.2beta", "--out",
                     work.filePath("x.INF"), folder + "/files"}) != 0);
        // A refused version leaves no output file behind.
        QVERIFY(!QFileInfo::exists(work.filePath("x.INF")));

        // Every file of the site is served at its path relative to the site folder.
        for (const QString& f : filesBelow(site))
            m_server->serve("/" + f, readFile(site + "/" + f));
        m_update->setPublicKey(publicKey);
        QVERIFY(m_update->CheckNewVersion());
        QCOMPARE(m_update->NewVersion(), QStringLiteral("1.2.0.0"));
        QCOMPARE(m_update->FilesToUpdate(),
                 (QStringList{"brochure.pdf", "help/index.html", "ksvsave", "two words.txt"}));
        QVERIFY(m_update->DoUpdate());
        QCOMPARE(m_events.whatsNewText, QStringLiteral("Published by the tool."));
        // No license was given to the tool, so the license step is skipped.
        QVERIFY(!m_events.calls.contains("license"));
        QCOMPARE(readFile(m_program->filePath("two words.txt")), QByteArray("spaces in a name"));
        QCOMPARE(readFile(m_program->filePath("ksvsave")), m_files["ksvsave"]);
        // Signed with the tool's key, the description is refused under the
        // maker's key built into the program.
        m_update->setPublicKey(BuiltInUpdatePublicKey());
        QVERIFY(!m_update->CheckNewVersion());
        // The refusal reports code 11, as for any description with a bad signature.
        QCOMPARE(m_events.statuses, QList<int>{11});
    }

    // The publishing example of the README, run word for word from the
    // maker's working folder: the install paths are those below the files
    // folder, the tool lists them, and the program installs the update from
    // the published site and starts the new version.
    void publishToolAsTheReadmeSays()
    {
        QTemporaryDir work;
        const QString folder = work.filePath("site/update/NORVANE/KESTROVA");
        // The same script as in restartStartsTheNewProgram: it writes its arguments to started.txt
        // beside itself.
        const QByteArray program = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/started.txt\"\n";
        writeFile(folder + "/files/ksvsave", program);
        writeFile(folder + "/files/help/index.html", "<html>new help</html>");
        writeFile(folder + "/whatsnew.txt", "Faster reports.");
        writeFile(folder + "/license.txt", "License text.");
        auto run = [&](const QStringList& args, QByteArray* output = nullptr) {
            QProcess p;
            // Run from the work folder, so the relative paths of the example resolve as written.
            p.setWorkingDirectory(work.path());
            p.start(QStringLiteral(KSV_BIN_DIR "/ksvsave-publish"), args);
            if (!p.waitForFinished(10000))
                return -1;
            if (output)
                *output = p.readAllStandardOutput();
            return p.exitCode();
        };
        QCOMPARE(run(QStringList{"keygen", "maker.secret", "maker.public"}), 0);
        QByteArray printed;
        QCOMPARE(run({"sign", "--key", "maker.secret", "--version", "1.0.1.0", "--whatsnew",
                      "site/update/NORVANE/KESTROVA/whatsnew.txt", "--license",
                      "site/update/NORVANE/KESTROVA/license.txt", "--out",
                      "site/update/NORVANE/KESTROVA/KESTROVA.INF", "site/update/NORVANE/KESTROVA/files"},
                     &printed),
                 0);
        const QList<QByteArray> lines = printed.trimmed().split('\n');
        // After the first line, the tool prints each install path indented by two spaces, in name
        // order.
        QCOMPARE(lines.mid(1), (QList<QByteArray>{"  help/index.html", "  ksvsave"}));

        for (const QString& f : filesBelow(work.filePath("site")))
            m_server->serve("/" + f, readFile(work.filePath("site/" + f)));
        m_update->setPublicKey(QByteArray::fromBase64(readFile(work.filePath("maker.public")).trimmed()));
        QVERIFY(m_update->CheckNewVersion());
        QCOMPARE(m_update->FilesToUpdate(), (QStringList{"help/index.html", "ksvsave"}));
        // The old file is made executable so the installed script keeps that bit and can run.
        QFile::setPermissions(m_program->filePath("ksvsave"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QtDesktopServices desktop;
        DesktopServices* scripted = setServices(&desktop);
        const bool updated = m_update->DoUpdate();
        setServices(scripted);
        QVERIFY(updated);
        QCOMPARE(readFile(m_program->filePath("ksvsave")), program);
        QCOMPARE(readFile(m_program->filePath("help/index.html")), QByteArray("<html>new help</html>"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(m_program->filePath("started.txt")).size() > 0, 5000);
        QTest::qWait(50);
        // Only the one argument set in init arrives.
        QCOMPARE(readFile(m_program->filePath("started.txt")), QByteArray("site one.KSVProj\n"));
    }

    // A program installed for all users (its folder belongs to the
    // administrator) is not updated by an ordinary user: the update stops
    // before anything is downloaded or written, and no error code is given.
    // The update runs in a child process as the user "nobody".
    void installedForAllUsersWritesNothing()
    {
        publishDefault();
        // 0755 lets only the owner write to the program folder.
        QVERIFY(chmod(QFile::encodeName(m_program->path()).constData(), 0755) == 0);
        const QStringList before = filesBelow(m_program->path());
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child gets the server, key and program folder through these variables; main
        // recognizes the first and runs the update instead of the tests.
        env.insert("KSV_UPDATE_AS_USER_URL", m_update->URL());
        env.insert("KSV_UPDATE_AS_USER_KEY", QString::fromLatin1(m_public.toBase64()));
        env.insert("KSV_UPDATE_AS_USER_FOLDER", m_program->path());
        child.setProcessEnvironment(env);
        // Runs in the child before the program starts: as root it switches group and user to 65534
        // and exits with 3 if that fails; when not root it changes nothing.
        child.setChildProcessModifier([] {
            if (geteuid() == 0 &&
                (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0))
                _exit(3);
        });
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted(10000));
        // QTRY keeps this process's event loop running while it waits, unlike waitForFinished.
        QTRY_VERIFY_WITH_TIMEOUT(child.state() == QProcess::NotRunning, 20000);
        // Exit code 3 comes only from the child process modifier, when the user could not be
        // changed.
        if (child.exitCode() == 3)
            QSKIP("cannot change to an ordinary user to test a program installed for all users");
        QCOMPARE(child.exitCode(), 0);
        // The check found the version, the update stopped because the program is installed for all
        // users, and no status was set.
        QCOMPARE(child.readAllStandardOutput().trimmed(),
                 QByteArray("available=1 updated=0 installedForAllUsers=1 status=0"));
        QCOMPARE(filesBelow(m_program->path()), before);
        QCOMPARE(readFile(m_program->filePath("ksvsave")), QByteArray("old program"));
        QVERIFY(!m_server->requests().contains(TestUpdateServer::filePath("ksvsave")));
    }

    // The tool refuses a folder whose files the program would refuse, rather
    // than publish a description that fails for every user.
    void publishToolRefuses_data()
    {
        QTest::addColumn<QStringList>("names");
        // Two names that differ only in case would collide on a file system that ignores case.
        QTest::newRow("names that differ only in case") << QStringList{"help/Index.html", "help/index.html"};
        QTest::newRow("device name") << QStringList{"ksvsave", "aux.txt"};
        QTest::newRow("console device") << QStringList{"ksvsave", "help/CONOUT$"};
        QTest::newRow("port with superscript two")
            << QStringList{"ksvsave", QString("com") + QChar(0x00b2) + ".txt"};
    }
    void publishToolRefuses()
    {
        QFETCH(QStringList, names);
        QTemporaryDir work;
        for (const QString& n : names)
            writeFile(work.filePath("files/" + n), n.toUtf8());
        QProcess keygen;
        keygen.start(QStringLiteral(KSV_BIN_DIR "/ksvsave-publish"),
                     {"keygen", work.filePath("maker.secret"), work.filePath("maker.public")});
        QVERIFY(keygen.waitForFinished(10000) && keygen.exitCode() == 0);
        QProcess sign;
        sign.start(QStringLiteral(KSV_BIN_DIR "/ksvsave-publish"),
                   {"sign", "--key", work.filePath("maker.secret"), "--version", "1.2", "--out",
                    work.filePath("KESTROVA.INF"), work.filePath("files")});
        QVERIFY(sign.waitForFinished(10000));
        // The tool fails, says why on standard error and writes no description.
        QVERIFY(sign.exitCode() != 0);
        QVERIFY(!sign.readAllStandardError().isEmpty());
        QVERIFY(!QFileInfo::exists(work.filePath("KESTROVA.INF")));
    }
};

// The update of installedForAllUsersWritesNothing, run as another user: the
// test starts this program again with the server, key and program folder in
// its environment.
int updateAsAnotherUser(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Answers yes to every step and records nothing; the printed line is the only report.
    struct Events : WebUpdateEvents
    {
        StepAnswer whatsNew(const QString&) override { return StepAnswer::Next; }
        StepAnswer license(const QString&) override { return StepAnswer::Next; }
        void fileList(QStringList&) override {}
        void fileProgress(const QString&, qint64, qint64) override {}
        bool restart() override { return true; }
        void status(const QString&, UpdateStatus) override {}
    } events;
    WebUpdate update;
    update.setURL(qEnvironmentVariable("KSV_UPDATE_AS_USER_URL"));
    update.setUserName(QStringLiteral("TLKOCDFTVQ_HPNQBHRJ"));
    update.setPassword(QStringLiteral("FETCH_MOLBANKS"));
    update.setPublicKey(QByteArray::fromBase64(qgetenv("KSV_UPDATE_AS_USER_KEY")));
    update.setProgramFolder(qEnvironmentVariable("KSV_UPDATE_AS_USER_FOLDER"));
    // The quit handler does nothing, so the process stays alive to print its result.
    update.setQuitHandler([] {});
    update.setEvents(&events);
    const bool available = update.CheckNewVersion();
    // DoUpdate runs whatever the check returned; the parent reads both results from the printed
    // line.
    const bool updated = update.DoUpdate();
    std::printf("available=%d updated=%d installedForAllUsers=%d status=%d\n", int(available), int(updated),
                int(update.InstalledForAllUsers()), int(update.LastStatus()));
    // Always 0, so the parent can tell a finished run from the exit code 3 of a failed user
    // change.
    return 0;
}

int main(int argc, char* argv[])
{
    // Checked before QTest runs, so the child started by installedForAllUsersWritesNothing runs
    // the update instead of the tests.
    if (qEnvironmentVariableIsSet("KSV_UPDATE_AS_USER_URL"))
        return updateAsAnotherUser(argc, argv);
    QCoreApplication app(argc, argv);
    TestWebUpdate test;
    // Lets QTest find test data relative to this source file.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_webupdate.moc"
