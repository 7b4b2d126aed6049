#include "common/TReg.h"
#include "support/SettingsTestSupport.h"

#include "support/ScriptedDesktopServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs `body` in a child process as an ordinary user (the tests may run as
// the super-user, who writes anywhere). Its exit status: what `body`
// returned, or 3 when the child could not become an ordinary user.
int runAsOrdinaryUser(const std::function<int()>& body)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0))
            _exit(3);
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

} // namespace

class TestTReg : public QObject
{
    Q_OBJECT

    QTemporaryDir m_config;
    TReg m_reg{TReg::programKey()};

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    }

    void storageFollowsTheConfigurationFolder()
    {
        QCOMPARE(TReg::storageFile(TReg::programKey()), m_config.path() + "/NORVANE/KESTROVA/SETUP.ini");
        m_reg.WriteString("PRG", "PROGRAMVERSION", "1.0.0.0");
        QVERIFY(QFile::exists(m_config.path() + "/NORVANE/KESTROVA/SETUP.ini"));
    }

    void readBool_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("defaultValue");
        QTest::addColumn<bool>("expected");
        QTest::newRow("2 is true") << "2" << false << true;
        QTest::newRow("1 is true") << "1" << false << true;
        QTest::newRow("0 is false") << "0" << true << false;
        QTest::newRow("-1 is false") << "-1" << true << false;
        QTest::newRow("yes gives default true") << "yes" << true << true;
        QTest::newRow("yes gives default false") << "yes" << false << false;
        QTest::newRow("empty gives default") << "" << true << true;
    }
    void readBool()
    {
        QFETCH(QString, stored);
        QFETCH(bool, defaultValue);
        QFETCH(bool, expected);
        storeRaw("PRG", "B", stored);
        QCOMPARE(m_reg.ReadBool("PRG", "B", defaultValue), expected);
    }

    void readInteger_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain") << "42" << 42;
        QTest::newRow("negative") << "-7" << -7;
        QTest::newRow("5a gives default") << "5a" << 99;
        QTest::newRow("too large gives default") << "99999999999" << 99;
        QTest::newRow("decimal gives default") << "1.5" << 99;
    }
    void readInteger()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        storeRaw("PROGRAM", "CS", stored);
        QCOMPARE(m_reg.ReadInteger("PROGRAM", "CS", 99), expected);
    }

    void missingValuesGiveTheDefault()
    {
        QCOMPARE(m_reg.ReadString("FHIS", "NOPE", "fallback"), QStringLiteral("fallback"));
        QCOMPARE(m_reg.ReadString("FHIS", "NOPE"), QString());
        QCOMPARE(m_reg.ReadBool("NOSECTION", "X", true), true);
        QCOMPARE(m_reg.ReadInteger("NOSECTION", "X", 5), 5);
    }

    void valuesOfAnotherKindGiveTheDefault()
    {
        storeRaw("PRG", "NUMBER", 5);
        storeRaw("PRG", "BYTES", QByteArray("\x01\x02"));
        QCOMPARE(m_reg.ReadString("PRG", "BYTES", "d"), QStringLiteral("d"));
        QCOMPARE(m_reg.ReadBool("PRG", "BYTES", true), true);
    }

    void handEditedCommasAreKept()
    {
        QFile ini(TReg::storageFile(TReg::programKey()));
        QVERIFY(ini.open(QIODevice::Append));
        ini.write("\n[USER]\nCPINFO=Acme, Inc.\n");
        ini.close();
        QCOMPARE(m_reg.ReadString("USER", "CPINFO"), QStringLiteral("Acme, Inc."));
    }

    void everyValueIsWrittenAsText()
    {
        m_reg.WriteBool("PRG", "PLVSAVE01", true);
        m_reg.WriteBool("PRG", "RS", false);
        m_reg.WriteInteger("PROGRAM", "CS", -3);
        m_reg.WriteString("FHIS", "H1", "/home/dealer/My Site, Inc.KSVProj");
        QSettings raw(TReg::storageFile(TReg::programKey()), QSettings::IniFormat);
        QCOMPARE(raw.value("PRG/PLVSAVE01").typeId(), QMetaType::QString);
        QCOMPARE(raw.value("PRG/PLVSAVE01").toString(), QStringLiteral("1"));
        QCOMPARE(raw.value("PRG/RS").toString(), QStringLiteral("0"));
        QCOMPARE(raw.value("PROGRAM/CS").toString(), QStringLiteral("-3"));
        QCOMPARE(m_reg.ReadString("FHIS", "H1"), QStringLiteral("/home/dealer/My Site, Inc.KSVProj"));
        QCOMPARE(m_reg.ReadInteger("PROGRAM", "CS", 0), -3);
    }

    void nestedSectionsAndTrailingBackslash()
    {
        TReg withSlash(TReg::programKey() + "\\");
        withSlash.WriteString("AutomaticUpdate\\ProxySettings", "Port", "8080");
        QCOMPARE(m_reg.ReadString("AutomaticUpdate\\ProxySettings\\", "Port"), QStringLiteral("8080"));
        TReg section(TReg::programKey());
        section.setSection("AutomaticUpdate\\ProxySettings");
        QVERIFY(section.Open());
        section.setSection("NOWHERE");
        QVERIFY(!section.Open());
    }

    void failedWriteIsReportedOnceAndKeptForTheRun()
    {
        // A configuration folder that is a file cannot hold the settings.
        QTemporaryDir other;
        const QString blocker = other.path() + "/blocked";
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        qputenv("XDG_CONFIG_HOME", blocker.toLocal8Bit());
        ScriptedDesktopServices desktop;
        desktop.answer(MessageButton::Ok, "Settings cannot be saved: Not a directory");
        TReg reg(TReg::programKey());
        reg.WriteBool("PRG", "RS", false);
        reg.WriteString("FHIS", "H1", "/tmp/a.KSVProj");
        QCOMPARE(desktop.messages().size(), 1);
        QCOMPARE(desktop.messages().first().kind, MessageKind::Warning);
        QCOMPARE(reg.ReadBool("PRG", "RS", true), false);
        QCOMPARE(reg.ReadString("FHIS", "H1"), QString("/tmp/a.KSVProj"));
        QCOMPARE(QFileInfo(blocker).size(), 0);
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    }

    // A settings file that can be read but not written is still read, and
    // the failed write says why.
    void readOnlySettingsAreStillRead()
    {
        QTemporaryDir top;
        QVERIFY(::chmod(QFile::encodeName(top.path()).constData(), 0755) == 0);
        const QString file = top.path() + "/NORVANE/KESTROVA/SETUP.ini";
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[PRG]\nRS=0\n[FHIS]\nH1=/home/dealer/site.KSVProj\n");
        f.close();
        for (const QString& folder : QStringList{top.path() + "/NORVANE", top.path() + "/NORVANE/KESTROVA"})
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0444) == 0);
        const QByteArray before = fileBytes(file);

        const int status = runAsOrdinaryUser([&]() {
            qputenv("XDG_CONFIG_HOME", top.path().toLocal8Bit());
            ScriptedDesktopServices desktop;
            desktop.setAcceptAll(true);
            TReg reg(TReg::programKey());
            if (reg.ReadBool("PRG", "RS", true) != false)
                return 10;
            reg.WriteString("PRG", "PROGRAMVERSION", "1.0.0.0");
            reg.WriteString("PRG", "PROGRAMPATH", "/opt/ksvsave");
            // Still read after the failed writes, and reported once.
            if (reg.ReadString("FHIS", "H1") != "/home/dealer/site.KSVProj")
                return 11;
            if (desktop.messageTexts() != QStringList{"Settings cannot be saved: Permission denied"})
                return 12;
            return 0;
        });
        for (const QString& folder : QStringList{top.path() + "/NORVANE", top.path() + "/NORVANE/KESTROVA"})
            ::chmod(QFile::encodeName(folder).constData(), 0755);
        if (status == 3)
            QSKIP("cannot change to an ordinary user to test a read-only settings file");
        QCOMPARE(status, 0);
        QCOMPARE(fileBytes(file), before);
    }

    // A settings path that is no regular file is neither read nor replaced,
    // and never blocks.
    void settingsPathThatIsNoRegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to a FIFO") << "link to fifo";
        QTest::newRow("link to a device node") << "link to device";
        QTest::newRow("folder") << "folder";
    }
    void settingsPathThatIsNoRegularFile()
    {
        QFETCH(QString, kind);
        QTemporaryDir top;
        const QString folder = top.path() + "/NORVANE/KESTROVA";
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + "/SETUP.ini";
        const QByteArray target = QFile::encodeName(kind.startsWith("link") ? top.path() + "/target" : file);
        if (kind.endsWith("fifo")) {
            QVERIFY(::mkfifo(target.constData(), 0600) == 0);
        } else if (kind.endsWith("device")) {
            // A character device like the null device, made in the test's own folder.
            if (::mknod(target.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
                QSKIP("cannot make a device node here");
        } else {
            QVERIFY(QDir().mkdir(file));
        }
        if (kind.startsWith("link"))
            QVERIFY(QFile::link(QString::fromLocal8Bit(target), file));
        struct stat before
        {
        };
        QVERIFY(::stat(target.constData(), &before) == 0);

        qputenv("XDG_CONFIG_HOME", top.path().toLocal8Bit());
        ScriptedDesktopServices desktop;
        desktop.answer(MessageButton::Ok, "Settings cannot be saved: " + file + " is not a regular file.");
        TReg reg(TReg::programKey());
        QCOMPARE(reg.ReadBool("PRG", "PLVSAVE01", true), true);
        QVERIFY(!reg.Open());
        reg.WriteBool("PRG", "PLVSAVE01", false);
        reg.WriteString("PRG", "PROGRAMVERSION", "1.0.0.0");
        QCOMPARE(desktop.messages().size(), 1);
        // What the run wrote is kept in memory for the run.
        QCOMPARE(reg.ReadBool("PRG", "PLVSAVE01", true), false);
        struct stat after
        {
        };
        QVERIFY(::stat(target.constData(), &after) == 0);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_ino, before.st_ino);
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    }
};

QTEST_GUILESS_MAIN(TestTReg)
#include "tst_treg.moc"
