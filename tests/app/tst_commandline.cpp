#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Runs the real program in its command-line mode, with no display, a settings
// location of its own and the given locale.
class TestCommandLine : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    struct Run
    {
        int status = -1;
        QString out;
        QString err;
    };

    Run run(const QStringList& arguments, const QString& locale = QStringLiteral("C.UTF-8"))
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("LC_ALL"), locale);
        env.insert(QStringLiteral("LANG"), locale);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KSV_BIN_DIR "/ksvsave"), arguments);
        Run r;
        if (!p.waitForFinished(30000)) {
            p.kill();
            return r;
        }
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    static QString example() { return QStringLiteral(KSV_TEST_DATA "/../../examples/Example.KSVProj"); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void theWorkedExample_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("point and comma")
            << "C.UTF-8"
            << "L001\t420\nL002\t110\nL003\t240\nL004\t240\nL005\t30\nL006\t120\n"
               "L007\t3,600\nL008\t1.00\nL009\t30.00\nP001\t20.00\nP002\t20.00\n"
               "P003\t1.33\nP004\t20.00\nP005\t0.61\nP006\t10.00\nP007\t353.89\n"
               "P008\t120.00\nP009\t89.52\nP010\t0.09\nP011\t89.43\nK001\t229.09\n"
               "K002\t199.09\nK003\t60.00\nK004\t30.00\nM001\t2,534\nM002\t3\n"
               "M003\t2,531.88\nM004\t1.580 Years\nM005\t5.529 Years\n";
        QTest::newRow("german") << "de_DE.UTF-8"
                                << "L001\t420\nL002\t110\nL003\t240\nL004\t240\nL005\t30\nL006\t120\n"
                                   "L007\t3.600\nL008\t1,00\nL009\t30,00\nP001\t20,00\nP002\t20,00\n"
                                   "P003\t1,33\nP004\t20,00\nP005\t0,61\nP006\t10,00\nP007\t353,89\n"
                                   "P008\t120,00\nP009\t89,52\nP010\t0,09\nP011\t89,43\nK001\t229,09\n"
                                   "K002\t199,09\nK003\t60,00\nK004\t30,00\nM001\t2.534\nM002\t3\n"
                                   "M003\t2.531,88\nM004\t1.580 Years\nM005\t5.529 Years\n";
    }
    void theWorkedExample()
    {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        const Run r = run({"--calc", example()}, locale);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out, expected);
        QCOMPARE(r.status, 0);
    }

    void messagesGoToStandardError_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("err");
        QTest::newRow("empty file") << QByteArray() << 1
                                    << "Application Information is Missing! Unable to load this file.\n"
                                       "Power Mode Information is Missing! Unable to load this file.\n"
                                       "Currency Mode Information is Missing! Unable to load this file.\n";
        QTest::newRow("out of range, answered OK")
            << QByteArray("[APPLICATION]\r\nFAN\r\n[POWER]\r\nHP\r\n[CURRENCY MODE]\r\n1\r\n"
                          "[DATA ENERGY SAVER]\r\nP005=A1-05=9999.0;\r\n")
            << 0 << "Parameter A1-05 out of range !\nParameter A1-05 does not match !\n";
        QTest::newRow("error line in both passes")
            << QByteArray("[APPLICATION]\r\nFAN\r\n[POWER]\r\nHP\r\n[CURRENCY MODE]\r\n1\r\n"
                          "[DATA ENERGY SAVER]\r\nP001=A1-01=5\r\n")
            << 0 << "Error in line : 8 !\nError in line : 8 !\n";
    }
    void messagesGoToStandardError()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, status);
        QFETCH(QString, err);
        const Run r = run({"--calc", writeFile(QStringLiteral("case.KSVProj"), file)});
        QCOMPARE(r.err, err);
        QCOMPARE(r.status, status);
        QCOMPARE(r.out.isEmpty(), status != 0);
    }

    void aMissingFile()
    {
        const Run r = run({"--calc", m_dir.filePath("nowhere.KSVProj")});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err, QStringLiteral("No such file or directory\n"));
        QCOMPARE(r.out, QString());
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("outStart");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: ksvsave";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "1.0.0.0\n";
        QTest::newRow("calc without file") << QStringList{"--calc"} << 2 << "";
        QTest::newRow("calc with two files") << QStringList{"--calc", "a", "b"} << 2 << "";
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 2 << "";
    }
    void usage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, outStart);
        const Run r = run(arguments);
        QCOMPARE(r.status, status);
        if (status == 2) {
            QCOMPARE(r.out, QString());
            QVERIFY(r.err.contains(QStringLiteral("Usage: ksvsave")));
        } else {
            QVERIFY2(r.out.startsWith(outStart), qPrintable(r.out));
        }
    }

    void writesNoSetting()
    {
        // An invalid currency mode would be repaired by the GUI; here the
        // settings stay exactly as they were.
        const QString ini = m_dir.filePath("config/NORVANE/KESTROVA/SETUP.ini");
        QDir().mkpath(QFileInfo(ini).path());
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[PROGRAM]\nCS=7\nPS=1\n");
        f.close();
        const Run r = run({"--calc", example()});
        QCOMPARE(r.status, 0);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("[PROGRAM]\nCS=7\nPS=1\n"));
        QCOMPARE(QDir(m_dir.filePath("config/NORVANE/KESTROVA")).entryList(QDir::Files),
                 QStringList{"SETUP.ini"});
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
