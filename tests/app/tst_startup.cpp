/*
 * Runs the built program as a child process and judges it only from outside: exit status and code,
 * the text on standard error and output, and the settings it leaves behind. Each test starts from
 * the system environment and changes just the display or settings variables it needs, then waits
 * for the child with a time limit. The first-start test reads the child's settings back through
 * TReg, so this process points XDG_CONFIG_HOME at the same temporary folder. The exception rows
 * run a separate child binary whose one argument picks where it throws.
 */
#include "common/TReg.h"
#include "support/GuiTestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The program as a process: start-up without a display, start-up on a fresh
// settings location, and the end after an unhandled exception.
class TestStartup : public QObject
{
    Q_OBJECT

    static QString program() { return QStringLiteral(KSV_BIN_DIR "/ksvsave"); }

private Q_SLOTS:
    void noDisplaySaysSoAndPointsToHelp_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("platform");
        QTest::newRow("no display variables") << ""
                                              << "";
        QTest::newRow("xcb without DISPLAY") << ""
                                             << "xcb";
        QTest::newRow("X display that does not answer") << ":917"
                                                        << "";
    }
    void noDisplaySaysSoAndPointsToHelp()
    {
        QFETCH(QString, display);
        QFETCH(QString, platform);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // All three are cleared first, so every row starts with no display whatever the runner's
        // own environment holds; a row's non-empty value is then put back.
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        if (!display.isEmpty())
            env.insert("DISPLAY", display);
        if (!platform.isEmpty())
            env.insert("QT_QPA_PLATFORM", platform);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program(), {});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        // Exit code 2 keeps the missing-display end apart from the exception abort, which the last
        // test expects to end with 1.
        QCOMPARE(p.exitCode(), 2);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        // Exactly one newline means the whole message is a single line.
        QCOMPARE(err.count('\n'), 1);
        QVERIFY2(err.startsWith("ksvsave: no display to connect to"), qPrintable(err));
        QVERIFY(err.contains("ksvsave --help"));
        QVERIFY(p.readAllStandardOutput().isEmpty());
    }

    // The real program on a fresh settings location, ended once its main
    // window is shown (before the welcome screen's timer fires).
    void firstStartWritesTheShellValues()
    {
        QTemporaryDir config;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", config.path());
        env.insert("KSV_QUIT_WHEN_SHOWN", "1");
        // The automatic update question of the first start is answered.
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        AnswerUpdateQuestion();
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program(), {});
        QVERIFY(p.waitForFinished(15000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(p.readAllStandardOutput(), QByteArray("shown\n"));
        // Set again right before TReg is built, so reading back uses the folder the child wrote
        // to.
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        TReg reg(TReg::programKey());
        QCOMPARE(reg.ReadString("PRG", "PLVSAVE01"), "0");
        QCOMPARE(reg.ReadString("PRG", "PROGRAMVERSION"), "1.0.0.0");
        // The stored path must be the folder the program was started from.
        QCOMPARE(reg.ReadString("PRG", "PROGRAMPATH"), QString(KSV_BIN_DIR));
    }

    void unhandledExceptionAbortsWithItsMessage_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::newRow("menu command") << "menu"
                                      << "EXCEPTION ERROR : menu command failed Program Aborted !";
        QTest::newRow("event handler") << "event"
                                       << "EXCEPTION ERROR : mouse handler failed Program Aborted !";
        QTest::newRow("not a std::exception") << "unknown"
                                              << "EXCEPTION ERROR : Unknown exception Program Aborted !";
    }
    void unhandledExceptionAbortsWithItsMessage()
    {
        QFETCH(QString, how);
        QFETCH(QString, message);
        QTemporaryDir config;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config.path());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KSV_BIN_DIR "/ksv_exception_child"), {how});
        QVERIFY(p.waitForFinished(15000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        // Empty lines are skipped and the message must match one whole line, so other output
        // around it does not matter.
        const QStringList lines =
            QString::fromLocal8Bit(p.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.contains(message), qPrintable(lines.join(" | ")));
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
