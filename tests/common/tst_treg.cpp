/*
 * Checks TReg, which keeps named values in sections of an INI file below the folder given by
 * XDG_CONFIG_HOME. initTestCase points that variable at a temporary folder, and storeRaw from the
 * test support writes values TReg did not write, to test how they are read. Every value is written
 * as text. Values that are missing or cannot be read as the wanted kind give the caller's default,
 * and failed writes report nothing.
 */
#include "common/TReg.h"
#include "support/SettingsTestSupport.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestTReg : public QObject
{
    Q_OBJECT

    QTemporaryDir m_config;
    // Built before initTestCase changes XDG_CONFIG_HOME, yet its writes land in the temporary
    // folder, so the file location is worked out when values are read or written, not when the
    // object is built.
    TReg m_reg{TReg::programKey()};

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        // Must come before any read or write, and every later test relies on it.
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    }

    void storageFollowsTheConfigurationFolder()
    {
        // The file path is the configuration folder followed by a fixed subpath. The write then
        // creates the file, along with any folders it needs.
        QCOMPARE(TReg::storageFile(TReg::programKey()), m_config.path() + "/NORVANE/KESTROVA/SETUP.ini");
        m_reg.WriteString("PRG", "PROGRAMVERSION", "1.0.0.0");
        QVERIFY(QFile::exists(m_config.path() + "/NORVANE/KESTROVA/SETUP.ini"));
    }

    void readBool_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("defaultValue");
        QTest::addColumn<bool>("expected");
        // Numbers above zero read as true and 0 or -1 as false, while text that is not a number
        // gives the default.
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
        // The whole text must be a whole number that fits an int. Trailing letters, an overflow or
        // a decimal point give the default 99.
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
        // A byte array is not text, so both the string and the bool reads fall back to their
        // defaults.
        storeRaw("PRG", "BYTES", QByteArray("\x01\x02"));
        QCOMPARE(m_reg.ReadString("PRG", "BYTES", "d"), QStringLiteral("d"));
        QCOMPARE(m_reg.ReadBool("PRG", "BYTES", true), true);
    }

    void handEditedCommasAreKept()
    {
        // Written straight into the file, as a person editing it would. QSettings reads an
        // unquoted value with commas as a list, and ReadString still returns the text as written.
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
        // Read back through a plain QSettings to see the stored form: true is the text "1", false
        // is "0", and integers are their digits.
        QSettings raw(TReg::storageFile(TReg::programKey()), QSettings::IniFormat);
        QCOMPARE(raw.value("PRG/PLVSAVE01").typeId(), QMetaType::QString);
        QCOMPARE(raw.value("PRG/PLVSAVE01").toString(), QStringLiteral("1"));
        QCOMPARE(raw.value("PRG/RS").toString(), QStringLiteral("0"));
        QCOMPARE(raw.value("PROGRAM/CS").toString(), QStringLiteral("-3"));
        // A value with a comma written by TReg comes back unchanged.
        QCOMPARE(m_reg.ReadString("FHIS", "H1"), QStringLiteral("/home/dealer/My Site, Inc.KSVProj"));
        QCOMPARE(m_reg.ReadInteger("PROGRAM", "CS", 0), -3);
    }

    void nestedSectionsAndTrailingBackslash()
    {
        // A trailing backslash on the key or on the section is ignored, and backslashes nest
        // sections, so one object can write what the other reads.
        TReg withSlash(TReg::programKey() + "\\");
        withSlash.WriteString("AutomaticUpdate\\ProxySettings", "Port", "8080");
        QCOMPARE(m_reg.ReadString("AutomaticUpdate\\ProxySettings\\", "Port"), QStringLiteral("8080"));
        TReg section(TReg::programKey());
        section.setSection("AutomaticUpdate\\ProxySettings");
        // Open succeeds only for a section that exists.
        QVERIFY(section.Open());
        section.setSection("NOWHERE");
        QVERIFY(!section.Open());
    }

    void failedWritesAreSilent()
    {
        // A configuration folder that is a file cannot hold the settings.
        QTemporaryDir other;
        // A file stands where the configuration folder should be, so no settings can be stored
        // below it.
        const QString blocker = other.path() + "/blocked";
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        qputenv("XDG_CONFIG_HOME", blocker.toLocal8Bit());
        TReg reg(TReg::programKey());
        reg.WriteBool("PRG", "RS", false);
        // The write failed silently, so the read finds nothing and gives the default true.
        QCOMPARE(reg.ReadBool("PRG", "RS", true), true);
        // Restores the temporary configuration folder for anything that runs after this test.
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    }
};

QTEST_GUILESS_MAIN(TestTReg)
#include "tst_treg.moc"
