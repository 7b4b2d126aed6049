// The hand-over of an e-mail to the desktop's mail program, against a fake
// xdg-email put first on PATH.
#include "report/ReportMail.h"
#include "support/ScriptedDesktopServices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Tests of SendMapiMail and MapiErrorName. Each send runs a shell script named xdg-email that
// installFakeMailer writes into the temporary folder, so the test sets both the exit status the
// code sees and the file where its arguments end up. ScriptedDesktopServices records every message
// the code shows and supplies the scripted answers, so a test can check how many boxes appeared
// and of what kind.
class TestReportMail : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // PATH as it was before any test ran. installFakeMailer puts its folder in front of it, and
    // cleanup restores it after every data row.
    QByteArray m_path;

    // The fake records its arguments, one a line, and ends with `status`.
    void installFakeMailer(int status)
    {
        // mkpath accepts a folder that already exists, so every data row reuses the same bin
        // folder and overwrites the script it holds.
        QDir().mkpath(m_dir.filePath(QStringLiteral("bin")));
        QFile script(m_dir.filePath(QStringLiteral("bin/xdg-email")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The redirection covers the whole loop, so each run truncates the args file and then
        // writes one argument per line. The script then exits with the given status, for example
        // "exit 5".
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                     QFile::encodeName(m_dir.filePath(QStringLiteral("args"))) + "\"\nexit " +
                     QByteArray::number(status) + "\n");
        script.close();
        // A file written with QFile has no execute bit, and the shell refuses to run the script
        // through its first line without one.
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        // With bin first, this script is found before any other xdg-email. The old PATH follows
        // the colon, so other programs are still found.
        qputenv("PATH", QFile::encodeName(m_dir.filePath(QStringLiteral("bin"))) + ':' + m_path);
    }
    // When the args file is missing because the script never ran, the result is an empty list.
    // SkipEmptyParts drops the empty part after the last newline, and it also drops any argument
    // that was an empty string.
    QStringList arguments() const
    {
        QFile f(m_dir.filePath(QStringLiteral("args")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private slots:
    // This is saved once, before the first test function, so every later restore returns to the
    // same search path.
    void initTestCase() { m_path = qgetenv("PATH"); }
    void cleanup()
    {
        qputenv("PATH", m_path);
        // This removes the args file, so a row that never runs the script cannot read the
        // arguments of the row before it.
        QFile::remove(m_dir.filePath(QStringLiteral("args")));
    }

    // Codes 15 and 16 share one text. Codes 7, 27 and -1 all give "UNKNOWN", so codes past either
    // end of the table fall back to that text.
    void names_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        const QList<QPair<int, QString>> table = {
            {0, "SUCCESS"},
            {1, "USER_ABORT"},
            {2, "EMAIL FAILURE"},
            {3, "LOGON FAILURE"},
            {4, "DISK FULL"},
            {5, "INSUFFICIENT MEMORY"},
            {6, "ACCESS DENIED"},
            {7, "UNKNOWN"},
            {8, "TOO MANY SESSIONS"},
            {9, "TOO MANY FILES"},
            {10, "TOO MANY RECIPIENTS"},
            {11, "ATTACHMENT NOT FOUND"},
            {12, "ATTACHMENT OPEN FAILURE"},
            {13, "ATTACHMENT WRITE FAILURE"},
            {14, "UNKNOWN RECIPIENT"},
            {15, "NO MESSAGES / BAD RECIPIENT"},
            {16, "NO MESSAGES / BAD RECIPIENT"},
            {17, "INVALID MESSAGE"},
            {18, "MESSAGE TOO BIG"},
            {19, "INVALID SESSION"},
            {20, "MAIL TYPE NOT SUPPORTED"},
            {21, "AMBIGUOUS RECIPIENT"},
            {22, "MESSAGE IN USE"},
            {23, "NETWORK FAILURE"},
            {24, "INVALID EDIT FIELDS"},
            {25, "INVALID RECIPIENTS"},
            {26, "NO SUPPORTED"},
            {27, "UNKNOWN"},
            {-1, "UNKNOWN"},
        };
        // Each row is named by its code, for example "-1".
        for (const auto& [code, name] : table)
            QTest::addRow("%d", code) << code << name;
    }
    void names()
    {
        QFETCH(int, code);
        QFETCH(QString, name);
        QCOMPARE(MapiErrorName(code), name);
    }

    // In every expected list "--utf8" comes first. The subject and body appear only when they are
    // not empty, then comes the attachment, and the recipient is last.
    void argumentsCarryTheMessage_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("expected");
        const QString pdf = QStringLiteral("/tmp/report.pdf");
        QTest::newRow("everything") << "Savings"
                                    << "Hi"
                                    << "a@b.example"
                                    << QStringList{"--utf8", "--subject", "Savings", "--body",
                                                   "Hi",     "--attach",  pdf,       "a@b.example"};
        // An empty "To:" hands over a message without a recipient.
        QTest::newRow("no recipient, no texts") << ""
                                                << ""
                                                << "" << QStringList{"--utf8", "--attach", pdf};
        // A recipient that starts with "--" is left out entirely rather than passed on as an
        // option, and the send still returns 0.
        QTest::newRow("an address that looks like an option")
            << "S"
            << ""
            << "--help" << QStringList{"--utf8", "--subject", "S", "--attach", pdf};
        // A subject of "--body" and a body of "-x" are kept, because each follows its own flag as
        // that flag's value.
        QTest::newRow("texts that look like options")
            << "--body"
            << "-x"
            << "" << QStringList{"--utf8", "--subject", "--body", "--body", "-x", "--attach", pdf};
    }
    void argumentsCarryTheMessage()
    {
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QString, to);
        QFETCH(QStringList, expected);
        installFakeMailer(0);
        ScriptedDesktopServices services;
        QCOMPARE(SendMapiMail(subject, body, QStringLiteral("/tmp/report.pdf"), QString(), QString(),
                              QString(), to),
                 0);
        QCOMPARE(arguments(), expected);
        // A successful send shows no message at all.
        QVERIFY(services.messages().isEmpty());
    }

    // Each row maps the script's exit status to the code SendMapiMail must return. The message
    // reads "Error detected while sending mail [" followed by MapiErrorName of that code and "]".
    // For example, status 5 gives code 12, so the text ends in "[ATTACHMENT OPEN FAILURE]". Status
    // 9 has no entry of its own and gives 2, the same as status 4.
    void exitStatusToMessage_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("sent") << 0 << 0 << "";
        QTest::newRow("not understood") << 1 << 17 << "Error detected while sending mail [INVALID MESSAGE]";
        QTest::newRow("attachment missing")
            << 2 << 11 << "Error detected while sending mail [ATTACHMENT NOT FOUND]";
        QTest::newRow("action failed") << 4 << 2 << "Error detected while sending mail [EMAIL FAILURE]";
        QTest::newRow("attachment unreadable")
            << 5 << 12 << "Error detected while sending mail [ATTACHMENT OPEN FAILURE]";
        QTest::newRow("other status") << 9 << 2 << "Error detected while sending mail [EMAIL FAILURE]";
    }
    void exitStatusToMessage()
    {
        QFETCH(int, status);
        QFETCH(int, code);
        QFETCH(QString, message);
        installFakeMailer(status);
        ScriptedDesktopServices services;
        // An answer is queued only when a box is expected. A successful row scripts none, and
        // messages() would reveal any box shown anyway.
        if (!message.isEmpty())
            services.answer(MessageButton::Ok, message);
        QCOMPARE(SendMapiMail(QStringLiteral("S"), QString(), QStringLiteral("/tmp/report.pdf"), QString(),
                              QString(), QString(), QStringLiteral("a@b.example")),
                 code);
        // Each failure shows exactly one box, and it is of the error kind.
        QCOMPARE(services.messages().size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QCOMPARE(services.messages().constFirst().kind, MessageKind::Error);
    }

    // Both rows must end in MailProgramMissing: either no xdg-email is on PATH, or the script
    // exits with status 3.
    void noMailProgram_data()
    {
        QTest::addColumn<bool>("fakeSaysNoClient");
        QTest::newRow("no xdg-email") << false;
        QTest::newRow("xdg-email finds no mail client") << true;
    }
    void noMailProgram()
    {
        QFETCH(bool, fakeSaysNoClient);
        // Otherwise PATH holds a single folder that is never created, so no xdg-email can be
        // found.
        if (fakeSaysNoClient)
            installFakeMailer(3);
        else
            qputenv("PATH", QFile::encodeName(m_dir.filePath(QStringLiteral("nothing-here"))));
        ScriptedDesktopServices services;
        // Both rows expect one information box, answered with Ok.
        services.answer(MessageButton::Ok);
        QCOMPARE(SendMapiMail(QString(), QString(), QStringLiteral("/tmp/x/report.pdf"), QString(), QString(),
                              QString(), QString()),
                 MailProgramMissing);
        QCOMPARE(services.messages().size(), 1);
        QCOMPARE(services.messages().constFirst().kind, MessageKind::Information);
        // The text of that box must include the attachment's path, here /tmp/x/report.pdf.
        QVERIFY(services.messages().constFirst().text.contains(QStringLiteral("/tmp/x/report.pdf")));
    }
};

// These tests draw nothing, so a GUI-less application object is enough.
QTEST_GUILESS_MAIN(TestReportMail)
#include "tst_reportmail.moc"
