/*
 * Runs the real ksvsave program as a child process and checks its standard output, standard error,
 * exit status and the files it writes. The --calc mode prints result texts, and the --report mode
 * writes reports in several formats, with usage errors, unreadable inputs, pipes, output names, a
 * missing export module and an interrupted update also covered. Each run uses an environment with
 * no display, a settings folder inside the shared temporary folder m_dir, and a chosen locale.
 * Shell scripts run through bash with the program on the PATH, and PDF contents are read back with
 * pdfinfo and pdftotext. m_dir persists across test functions and rows, so tests that reuse a
 * subfolder clear it first.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The three sections every project needs, with CRLF line ends. The empty-file row shows one
// message for each that is missing.
const QByteArray requiredBlock = "[APPLICATION]\r\nFAN\r\n[POWER]\r\nHP\r\n[CURRENCY MODE]\r\n1\r\n";

// What a PDF holds, through poppler's tools; empty when they are missing.
QString pdfTool(const QString& tool, const QString& pdf)
{
    // pdftotext gets -layout and "-" so the text comes on standard output, while pdfinfo prints to
    // standard output with only the file name.
    QProcess p;
    p.start(tool, tool == QLatin1String("pdftotext") ? QStringList{"-layout", pdf, "-"} : QStringList{pdf});
    // A timeout or a failing tool gives an empty string, so the checks that follow fail on missing
    // text instead of on a crash.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Finds the value after "Field:" in pdfinfo's output, trimmed, and returns empty when the field is
// absent.
QString pdfInfo(const QString& info, const QString& field)
{
    // MultilineOption lets ^ and $ match at each line, since pdfinfo prints one field per line.
    const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(field),
                                  QRegularExpression::MultilineOption);
    return line.match(info).captured(1).trimmed();
}

} // namespace

// Runs the real program in its command-line mode, with no display, a settings
// location of its own and the given locale.
class TestCommandLine : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A run's exit code and its decoded output and error streams.
    struct Run
    {
        // Stays -1 when the program timed out or did not exit normally, which no expected status
        // matches.
        int status = -1;
        QString out;
        QString err;
    };

    // Removing the display variables keeps the program from any display server. XDG_CONFIG_HOME
    // sends its settings into the test folder, and LC_ALL and LANG choose the locale that decides
    // its number separators.
    static QProcessEnvironment headless(const QString& configFolder, const QString& locale)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder);
        env.insert(QStringLiteral("LC_ALL"), locale);
        env.insert(QStringLiteral("LANG"), locale);
        return env;
    }

    // Starts the program with its arguments, by default the built ksvsave, and waits up to 30
    // seconds. The environment built here is the same as headless with m_dir's config folder.
    Run run(const QStringList& arguments, const QString& locale = QStringLiteral("C.UTF-8"),
            const QString& program = QStringLiteral(KSV_BIN_DIR "/ksvsave"))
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
        p.start(program, arguments);
        Run r;
        if (!p.waitForFinished(30000)) {
            p.kill();
            return r;
        }
        // A crash is reported as -1 instead of whatever exit code Qt holds for it.
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // Bytes rather than text, so names that are not UTF-8 can be compared exactly as the program
    // wrote them.
    struct ShellRun
    {
        int status = -1;
        QByteArray out;
        QByteArray err;
    };

    // Runs a shell script (bash) in the test folder with the program on the
    // PATH and $EXAMPLE naming the example project; output kept as bytes.
    ShellRun shell(const QString& script)
    {
        QProcessEnvironment env =
            headless(m_dir.filePath(QStringLiteral("config")), QStringLiteral("C.UTF-8"));
        // The build's folder comes first on the PATH, so scripts call ksvsave by name and get the
        // build under test.
        env.insert(QStringLiteral("PATH"),
                   QStringLiteral(KSV_BIN_DIR ":") + env.value(QStringLiteral("PATH")));
        // Scripts read the example project through $EXAMPLE instead of embedding its path.
        env.insert(QStringLiteral("EXAMPLE"), example());
        QProcess p;
        p.setProcessEnvironment(env);
        // Relative names in scripts, such as fifo1 or piped.pdf, land in m_dir.
        p.setWorkingDirectory(m_dir.path());
        p.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), script});
        ShellRun r;
        if (!p.waitForFinished(30000)) {
            p.kill();
            // After kill, waiting reaps the process before the QProcess is destroyed.
            p.waitForFinished();
            return r;
        }
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

    // True only when the file opened and every byte was written.
    static bool writeBytes(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

    // The result of writeBytes is not checked here, and the path is returned either way.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        writeBytes(path, bytes);
        return path;
    }

    // A program folder of its own holding a copy of the program alone; the
    // path of the copied program.
    static QString copyProgramInto(const QTemporaryDir& folder)
    {
        // QFile::copy does not overwrite an existing file, so this expects a fresh folder and
        // returns an empty path on any failure.
        const QString program = folder.filePath(QStringLiteral("ksvsave"));
        return QFile::copy(QStringLiteral(KSV_BIN_DIR "/ksvsave"), program) ? program : QString();
    }

    static QString example() { return QStringLiteral(KSV_TEST_DATA "/../../examples/Example.KSVProj"); }

    // An empty array when the example cannot be read.
    static QByteArray exampleBytes()
    {
        QFile f(example());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Skips tests that read PDFs when either tool is missing from the PATH.
    void requirePoppler()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdfinfo and pdftotext (poppler-utils) are not installed");
    }

    // Settings as the program properties leave them: the dealer's company text.
    void writeSettings(const QByteArray& ini)
    {
        // The path lies under the config folder that run passes as XDG_CONFIG_HOME, so the program
        // reads this file as its settings.
        const QString path = m_dir.filePath("config/NORVANE/KESTROVA/SETUP.ini");
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        // A failing QVERIFY here leaves this helper early and marks the calling test as failed.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ini);
    }

private Q_SLOTS:
    // Every helper writes into m_dir, so nothing can run without it.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void theWorkedExample_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        // Each file prints 29 lines of name, a tab and the value.
        QTest::newRow("point and comma")
            << "C.UTF-8"
            << "L001\t420\nL002\t110\nL003\t240\nL004\t240\nL005\t30\nL006\t120\n"
               "L007\t3,600\nL008\t1.00\nL009\t30.00\nP001\t20.00\nP002\t20.00\n"
               "P003\t1.33\nP004\t20.00\nP005\t0.61\nP006\t10.00\nP007\t353.89\n"
               "P008\t120.00\nP009\t89.52\nP010\t0.09\nP011\t89.43\nK001\t229.09\n"
               "K002\t199.09\nK003\t60.00\nK004\t30.00\nM001\t2,534\nM002\t3\n"
               "M003\t2,531.88\nM004\t1.580 Years\nM005\t5.529 Years\n";
        // The German locale swaps the separators in every number, while the payback texts M004 and
        // M005 stay "1.580 Years" in both rows.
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
        // Standard error must be empty, and the output must match exactly, line by line.
        QCOMPARE(r.out, expected);
        QCOMPARE(r.status, 0);
    }

    void messagesGoToStandardError_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("err");
        // An empty file gives one message for each of the three required sections, and status 1
        // with no results.
        QTest::newRow("empty file") << QByteArray() << 1
                                    << "Application Information is Missing! Unable to load this file.\n"
                                       "Power Mode Information is Missing! Unable to load this file.\n"
                                       "Currency Mode Information is Missing! Unable to load this file.\n";
        // Out-of-range values are reported on standard error, but the run still succeeds with
        // status 0 and prints its results.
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
        // Results are printed exactly when the status is 0.
        QCOMPARE(r.out.isEmpty(), status != 0);
    }

    // With a single file, the system's reason comes without the file name, unlike the several-file
    // runs.
    void aMissingFile()
    {
        const Run r = run({"--calc", m_dir.filePath("nowhere.KSVProj")});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err, QStringLiteral("No such file or directory\n"));
        QCOMPARE(r.out, QString());
    }

    // Project files that can be read only once, or whose name is not UTF-8,
    // give the same results as the file itself.
    void inputsThatAreNotPlainNames_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QByteArray>(
            "leads"); // before the M004 line of each file, split by '|'; empty: one file
        // "-" reads the project from standard input, redirected from the file here.
        QTest::newRow("- is standard input") << "ksvsave --calc - < \"$EXAMPLE\"" << QByteArray();
        QTest::newRow("- from a pipe") << "cat \"$EXAMPLE\" | ksvsave --calc -" << QByteArray();
        QTest::newRow("/dev/stdin from a pipe")
            << "cat \"$EXAMPLE\" | ksvsave --calc /dev/stdin" << QByteArray();
        QTest::newRow("a process substitution") << "ksvsave --calc <(cat \"$EXAMPLE\")" << QByteArray();
        // The background writer blocks until ksvsave opens the fifo for reading.
        QTest::newRow("a named pipe, writer first")
            << "rm -f fifo1 && mkfifo fifo1 && { cat \"$EXAMPLE\" > fifo1 & } && ksvsave --calc fifo1"
            << QByteArray();
        // The program has to wait a second for its writer. s=$? keeps its status past the wait
        // that reaps the writer.
        QTest::newRow("a named pipe, writer later")
            << "rm -f fifo2; mkfifo fifo2; { sleep 1; cat \"$EXAMPLE\" > fifo2; } & "
               "ksvsave --calc fifo2; s=$?; wait; exit $s"
            << QByteArray();
        // printf writes the byte \351 into the name, which makes it Latin-1 and not valid UTF-8.
        QTest::newRow("a name in Latin-1") << "cp \"$EXAMPLE\" \"$(printf 'caf\\351.KSVProj')\" && ksvsave "
                                              "--calc \"$(printf 'caf\\351.KSVProj')\""
                                           << QByteArray();
        // With two inputs, each output line starts with its name and a tab, and grep -a keeps only
        // the M004 lines even though the non-UTF-8 bytes make the output look binary.
        QTest::newRow("two files, one of them standard input")
            << "cp \"$EXAMPLE\" \"$(printf 'caf\\351.KSVProj')\" && "
               "ksvsave --calc - \"$(printf 'caf\\351.KSVProj')\" < \"$EXAMPLE\" | grep -a M004"
            << QByteArray("-\t|caf\xe9"
                          ".KSVProj\t");
    }
    void inputsThatAreNotPlainNames()
    {
        QFETCH(QString, script);
        QFETCH(QByteArray, leads);
        // The plain run gives the reference output that every script's output is compared with.
        const Run plain = run({"--calc", example()});
        QCOMPARE(plain.status, 0);
        const ShellRun r = shell(script);
        QCOMPARE(QString::fromUtf8(r.err), QString());
        QCOMPARE(r.status, 0);
        if (leads.isEmpty()) {
            // One input prints no name prefix, so the output must equal the plain run's output
            // exactly.
            QCOMPARE(QString::fromUtf8(r.out), plain.out);
        } else {
            // The name is written as the system gave it, byte for byte.
            QByteArray expected;
            // Each lead, such as "-\t", is followed by the payback line that every copy of the
            // example shares.
            for (const QByteArray& lead : leads.split('|'))
                expected += lead + "M004\t1.580 Years\n";
            QCOMPARE(r.out, expected);
        }
    }

    void anInputThatIsAFolderOrNeverEnds()
    {
        // A folder fails with status 1 and the system's reason, without the file name since it is
        // the only input.
        const ShellRun folder = shell(QStringLiteral("ksvsave --calc ."));
        QCOMPARE(folder.status, 1);
        QCOMPARE(QString::fromUtf8(folder.err), QStringLiteral("Is a directory\n"));
        // /dev/zero never ends, so this only returns because the program stops reading at a size
        // limit and reports "File too large".
        const ShellRun zero = shell(QStringLiteral("ksvsave --calc /dev/zero"));
        QCOMPARE(zero.status, 1);
        QCOMPARE(QString::fromUtf8(zero.err), QStringLiteral("File too large\n"));
    }

    // Results that standard output cannot take are a failure, with the
    // system's reason.
    void standardOutputThatFails_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("err");
        // /dev/full makes every write fail with "No space left on device", which the program
        // reports under the name "standard output".
        QTest::newRow("calc, full disk") << "ksvsave --calc \"$EXAMPLE\" > /dev/full"
                                         << "ksvsave: standard output: No space left on device\n";
        // >&- closes descriptor 1 before the program starts, so writing to it fails with "Bad file
        // descriptor".
        QTest::newRow("calc, closed") << "ksvsave --calc \"$EXAMPLE\" >&-"
                                      << "ksvsave: standard output: Bad file descriptor\n";
        QTest::newRow("two files, full disk") << "ksvsave --calc \"$EXAMPLE\" \"$EXAMPLE\" > /dev/full"
                                              << "ksvsave: standard output: No space left on device\n";
        // --version and --help also check their writes, not only --calc.
        QTest::newRow("version, full disk") << "ksvsave --version > /dev/full"
                                            << "ksvsave: standard output: No space left on device\n";
        QTest::newRow("help, closed") << "ksvsave --help >&-"
                                      << "ksvsave: standard output: Bad file descriptor\n";
    }
    void standardOutputThatFails()
    {
        QFETCH(QString, script);
        QFETCH(QString, err);
        const ShellRun r = shell(script);
        QCOMPARE(QString::fromUtf8(r.err), err);
        QCOMPARE(r.status, 1);
    }

    // The report's project file and its output may be standard input and
    // output or pipes.
    void reportThroughPipes_data()
    {
        // Every row leaves the report in piped.pdf in m_dir.
        QTest::addColumn<QString>("script"); // leaves the report in piped.pdf
        QTest::newRow("standard input")
            << "cat \"$EXAMPLE\" | ksvsave --report --format pdf --out piped.pdf -";
        // "--out -" writes the report to standard output.
        QTest::newRow("standard output") << "ksvsave --report --format pdf --out - \"$EXAMPLE\" > piped.pdf";
        QTest::newRow("standard input to standard output")
            << "cat \"$EXAMPLE\" | ksvsave --report --format pdf --out - - | cat > piped.pdf";
        // A background cat drains out.fifo into piped.pdf, so the report has to be written to a
        // pipe, which cannot seek.
        QTest::newRow("a named pipe")
            << "rm -f out.fifo; mkfifo out.fifo; { cat out.fifo > piped.pdf & }; "
               "ksvsave --report --format pdf --out out.fifo \"$EXAMPLE\"; s=$?; wait; exit $s";
    }
    void reportThroughPipes()
    {
        requirePoppler();
        QFETCH(QString, script);
        // Removing the file first means an earlier row's piped.pdf cannot pass for this row's
        // output.
        QFile::remove(m_dir.filePath(QStringLiteral("piped.pdf")));
        const ShellRun r = shell(script);
        QCOMPARE(QString::fromUtf8(r.err), QString());
        QCOMPARE(r.status, 0);
        const QString text =
            pdfTool(QStringLiteral("pdftotext"), m_dir.filePath(QStringLiteral("piped.pdf"))).simplified();
        // The site name from the example project proves the file is a readable PDF of that
        // project.
        QVERIFY2(text.contains(QStringLiteral("Bright Wave Car Wash")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("5.529 Years")));
    }

    void reportToAFullStandardOutput()
    {
        // The same failure rule holds when the report itself goes to standard output.
        const ShellRun r =
            shell(QStringLiteral("ksvsave --report --format pdf --out - \"$EXAMPLE\" > /dev/full"));
        QCOMPARE(QString::fromUtf8(r.err),
                 QStringLiteral("ksvsave: standard output: No space left on device\n"));
        QCOMPARE(r.status, 1);
    }

    void usage_data()
    {
        // Status 2 marks a usage error. For the other rows, outStart is how standard output must
        // begin.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("outStart");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: ksvsave";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "1.0.0.0\n";
        QTest::newRow("calc without file") << QStringList{"--calc"} << 2 << "";
        // An empty file name is a usage error even after a valid one.
        QTest::newRow("calc with an empty file name") << QStringList{"--calc", "a", ""} << 2 << "";
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 2 << "";
        // out is built from m_dir here, at data time, and no row may create it.
        const QString out = m_dir.filePath("usage.pdf");
        const QString e = example();
        QTest::newRow("report without format") << QStringList{"--report", "--out", out, e} << 2 << "";
        QTest::newRow("report in an unknown format")
            << QStringList{"--report", "--format", "docx", "--out", out, e} << 2 << "";
        QTest::newRow("report without out") << QStringList{"--report", "--format", "pdf", e} << 2 << "";
        QTest::newRow("report without file")
            << QStringList{"--report", "--format", "pdf", "--out", out} << 2 << "";
        QTest::newRow("report, format twice")
            << QStringList{"--report", "--format", "pdf", "--format", "pdf", "--out", out, e} << 2 << "";
        QTest::newRow("report, unknown option")
            << QStringList{"--report", "--format", "pdf", "--out", out, "--pages", "1", e} << 2 << "";
        // Two inputs need a folder for --out, and a single file name is rejected.
        QTest::newRow("report of two files into a file")
            << QStringList{"--report", "--format", "pdf", "--out", out, e, e} << 2 << "";
        // A folder that does not exist is rejected too, before anything is written.
        QTest::newRow("report of two files into a missing folder")
            << QStringList{"--report", "--format", "pdf", "--out", m_dir.filePath("nowhere"), e, e} << 2
            << "";
    }
    void usage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, outStart);
        const Run r = run(arguments);
        QCOMPARE(r.status, status);
        // Usage errors print the usage text on standard error and nothing on standard output.
        if (status == 2) {
            QCOMPARE(r.out, QString());
            QVERIFY(r.err.contains(QStringLiteral("Usage: ksvsave")));
            // A usage error writes nothing.
            QVERIFY(!QFile::exists(m_dir.filePath("usage.pdf")));
        } else {
            QVERIFY2(r.out.startsWith(outStart), qPrintable(r.out));
        }
        // Help must show both command forms and the format list.
        if (arguments == QStringList{"--help"}) {
            QVERIFY(r.out.contains(QStringLiteral("ksvsave --calc FILE...\n")));
            QVERIFY(r.out.contains(QStringLiteral("ksvsave --report --format FORMAT --out PATH FILE...\n")));
            QVERIFY(r.out.contains(QStringLiteral("pdf, rtf, html, xlsx")));
        }
    }

    // bad.KSVProj has only a POWER section, so it yields two messages, for the application and the
    // currency mode. It prints no lines and makes the status 1, while the other three files still
    // print theirs.
    void calcOfSeveralFiles()
    {
        // Each file starts from the program's start-up values: the motor
        // power of the second file does not carry into the third.
        const QString a =
            writeFile("a.KSVProj", requiredBlock + "[DATA ENERGY SAVER]\r\nP005=A1-05=200.0;\r\n");
        // No results from this file are expected.
        const QString bad = writeFile("bad.KSVProj", "[POWER]\r\nHP\r\n");
        const QString b = writeFile("b.KSVProj", requiredBlock);
        const Run r = run({"--calc", example(), a, bad, b});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err, bad + ": Application Information is Missing! Unable to load this file.\n" + bad +
                            ": Currency Mode Information is Missing! Unable to load this file.\n");
        // Each line is the file name, a tab, the result name, a tab and the value.
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        // 29 lines for each of the three readable files.
        QCOMPARE(lines.size(), 3 * 29);
        QCOMPARE(lines.at(0), example() + "\tL001\t420");
        QCOMPARE(lines.at(28), example() + "\tM005\t5.529 Years");
        QVERIFY(lines.contains(a + "\tP008\t200.00"));
        // a's lines follow the example's 29, starting at index 29, and b's start at 58, in
        // argument order.
        QCOMPARE(lines.at(29), a + "\tL001\t420");
        QCOMPARE(lines.at(58), b + "\tL001\t420");
        // b sets no P005 value, so it gets P008 120.00 and not a's 200.00.
        QVERIFY(lines.contains(b + "\tP008\t120.00"));
        QVERIFY(lines.contains(b + "\tM004\t1.580 Years"));
    }

    void reportOfOneFile_data()
    {
        QTest::addColumn<QByteArray>("power");
        QTest::addColumn<QString>("motor"); // the motor power as the report shows it
        QTest::addColumn<QStringList>("results");
        QTest::newRow("HP") << QByteArray("HP") << "120.0 HP"
                            << QStringList{"2,531.88", "1.580 Years", "5.529 Years"};
        // 120 kW taken as kW: 119.88 kW saved over 353.89 hours at $0.08.
        QTest::newRow("kW") << QByteArray("KW") << "120.0 kW"
                            << QStringList{"3,393.94", "1.179 Years", "4.125 Years"};
    }
    // The HP row uses the example unchanged, and the kW row swaps its power section line to KW.
    void reportOfOneFile()
    {
        requirePoppler();
        QFETCH(QByteArray, power);
        QFETCH(QString, motor);
        QFETCH(QStringList, results);
        // The company text in the settings must appear in the report.
        writeSettings("[USER]\nCPINFO=Northgate Wash Supply\n");
        QByteArray project = exampleBytes();
        // Checked first so that replace cannot silently change nothing.
        QVERIFY(project.contains("\r\nHP\r\n"));
        project.replace("\r\nHP\r\n", QByteArray("\r\n" + power + "\r\n"));
        const QString file = writeFile("site.KSVProj", project);
        // The space in the name checks that the --out path is used exactly as given.
        const QString out = m_dir.filePath("one/site report.pdf");
        QDir().mkpath(m_dir.filePath("one"));
        const Run r = run({"--report", "--format", "pdf", "--out", out, file});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out, QString());
        QCOMPARE(r.status, 0);
        // Exactly one file is in the folder, with no hidden or temporary file left behind.
        QCOMPARE(QDir(m_dir.filePath("one")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"site report.pdf"});

        const QString info = pdfTool("pdfinfo", out);
        QCOMPARE(pdfInfo(info, "Pages"), QStringLiteral("2"));
        // 612 × 792 points is the US Letter page size.
        QVERIFY2(pdfInfo(info, "Page size").startsWith(QLatin1String("612 x 792 pts")), qPrintable(info));
        QCOMPARE(pdfInfo(info, "Title"), QStringLiteral("Energy Saving Estimator"));
        const QString text = pdfTool("pdftotext", out).simplified();
        for (const QString& expected :
             QStringList{QStringLiteral("Bright Wave Car Wash"), QStringLiteral("Tunnel dryer retrofit"),
                         QStringLiteral("Northgate Wash Supply"), motor} +
                 results)
            QVERIFY2(text.contains(expected), qPrintable(expected + " not in: " + text));
    }

    // An empty, a missing and a name-clashing input each give an error and status 1, while the
    // good inputs are still reported. The output folder is reached through a symbolic link.
    void reportOfAFolderWithAnUnreadableFile()
    {
        requirePoppler();
        // Cleared because m_dir and this folder may hold files from an earlier run of the test.
        QDir(m_dir.filePath("reports")).removeRecursively();
        QDir(m_dir.path()).mkpath("reports");
        QDir(m_dir.path()).mkpath("other");
        const QString good = writeFile("good.KSVProj", exampleBytes());
        const QString empty = writeFile("empty.KSVProj", "");
        // twin has the same base name as good, so both would map to reports/good.pdf.
        const QString twin = writeFile("other/good.KSVProj", exampleBytes());
        // Only the last suffix is replaced, so last.site.KSVProj becomes last.site.pdf.
        const QString last = writeFile("last.site.KSVProj", exampleBytes());
        const QString missing = m_dir.filePath("missing.KSVProj");
        // A report of an earlier run is replaced.
        const QString earlier = writeFile("reports/last.site.pdf", "earlier");
        // The folder reached through a link still sees the twin's report name.
        QFile::remove(m_dir.filePath("reports-link"));
        QVERIFY(QFile::link(m_dir.filePath("reports"), m_dir.filePath("reports-link")));
        const Run r = run({"--report", "--format", "pdf", "--out", m_dir.filePath("reports-link"), good,
                           empty, missing, twin, last});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out, QString());
        // Errors come in argument order. The twin is refused with the path as the program formed
        // it, through the link, and the first input keeps the name.
        QCOMPARE(r.err, empty + ": Application Information is Missing! Unable to load this file.\n" + empty +
                            ": Power Mode Information is Missing! Unable to load this file.\n" + empty +
                            ": Currency Mode Information is Missing! Unable to load this file.\n" + missing +
                            ": No such file or directory\n" + twin +
                            ": Not written: " + m_dir.filePath("reports-link/good.pdf") +
                            " is the report of " + good + " in this run\n");
        // Only the two reports are there, with no leftover or hidden files.
        QCOMPARE(QDir(m_dir.filePath("reports")).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"good.pdf", "last.site.pdf"}));
        for (const QString& name : {QStringLiteral("good.pdf"), QStringLiteral("last.site.pdf")})
            QCOMPARE(pdfInfo(pdfTool("pdfinfo", m_dir.filePath("reports/" + name)), "Pages"),
                     QStringLiteral("2"));
        // The file that held "earlier" now holds a full report of the example.
        QVERIFY(pdfTool("pdftotext", earlier).contains(QStringLiteral("Bright Wave Car Wash")));
    }

    // err holds %1 for m_dir's path, and it is filled in once the run is done.
    void reportOutputNames_data()
    {
        QTest::addColumn<QString>("out"); // relative to the test folder
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("err"); // after the project file's name and ": "
        QTest::newRow("a file") << "names/report.pdf"
                                << "report.pdf"
                                << "";
        // A folder as --out gives the project's name with only its last suffix replaced:
        // site.v2.KSVProj becomes site.v2.pdf.
        QTest::newRow("a folder: named after the project") << "names"
                                                           << "site.v2.pdf"
                                                           << "";
        // An output path equal to an input project file is refused, so the project would not be
        // overwritten.
        QTest::newRow("never over the project file")
            << "names/site.v2.KSVProj"
            << ""
            << "Not written: %1/names/site.v2.KSVProj is a project file of this run\n";
    }
    void reportOutputNames()
    {
        QFETCH(QString, out);
        QFETCH(QString, written);
        QFETCH(QString, err);
        // The folder is recreated for each row so earlier rows' reports do not show up in the
        // listing.
        QDir(m_dir.filePath("names")).removeRecursively();
        QDir(m_dir.path()).mkpath("names");
        const QString file = writeFile("names/site.v2.KSVProj", exampleBytes());
        const Run r = run({"--report", "--format", "pdf", "--out", m_dir.filePath(out), file});
        // On success, standard error must be empty. On failure, it holds one line, prefixed with
        // the project file's name.
        QCOMPARE(r.err, err.isEmpty() ? QString() : file + ": " + err.arg(m_dir.path()));
        QCOMPARE(r.status, err.isEmpty() ? 0 : 1);
        QStringList files{"site.v2.KSVProj"};
        if (!written.isEmpty())
            files << written;
        files.sort();
        QCOMPARE(QDir(m_dir.filePath("names")).entryList(QDir::Files | QDir::Hidden), files);
        // The project file itself is as it was.
        QFile project(file);
        QVERIFY(project.open(QIODevice::ReadOnly));
        QCOMPARE(project.readAll(), exampleBytes());
    }

    void reportInEveryFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("rtf") << "rtf"
                             << "r.rtf" << QStringList{"r.rtf"};
        QTest::newRow("html") << "html"
                              << "r.html" << QStringList{"r.html"};
        QTest::newRow("xlsx") << "xlsx"
                              << "r.xlsx" << QStringList{"r.xlsx"};
        // Formats with one image per page insert the page number before the suffix: report.gif
        // becomes report.1.gif and report.2.gif.
        QTest::newRow("gif") << "gif"
                             << "report.gif" << QStringList{"report.1.gif", "report.2.gif"};
        QTest::newRow("bmp") << "bmp"
                             << "report.bmp" << QStringList{"report.1.bmp", "report.2.bmp"};
        QTest::newRow("jpeg") << "jpeg"
                              << "report.jpg" << QStringList{"report.1.jpg", "report.2.jpg"};
        // TIFF writes a single file for the report.
        QTest::newRow("tiff") << "tiff"
                              << "report.tif" << QStringList{"report.tif"};
        // An empty out makes --out the folder itself, so names come from Example.KSVProj.
        QTest::newRow("jpeg into a folder") << "jpeg"
                                            << "" << QStringList{"Example.1.jpg", "Example.2.jpg"};
    }
    void reportInEveryFormat()
    {
        // Without a display, each format from the real program; the files'
        // contents are checked by the exporters' own test.
        QFETCH(QString, format);
        QFETCH(QString, out);
        QFETCH(QStringList, files);
        // The number records whether out is empty, so the two jpeg rows use separate folders,
        // formats-jpeg0 and formats-jpeg1.
        const QString folder = m_dir.filePath("formats-" + format + QString::number(out.isEmpty()));
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        const Run r = run({"--report", "--format", format, "--out", QDir(folder).filePath(out), example()});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        // Sorted by name, the listing must equal the expected list exactly.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), files);
        for (const QString& f : files)
            QVERIFY(QFileInfo(QDir(folder).filePath(f)).size() > 1000);
    }

    void reportWithoutTheExportModule_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("reason");
        // An empty module means no module file next to the copied program, since copyProgramInto
        // copies the program alone.
        QTest::newRow("missing, gif") << ""
                                      << "gif"
                                      << "is missing";
        QTest::newRow("missing, tiff") << ""
                                       << "tiff"
                                       << "is missing";
        QTest::newRow("missing, xlsx") << ""
                                       << "xlsx"
                                       << "is missing";
        // Arbitrary text written as the module file, so it exists but cannot load.
        QTest::newRow("damaged, gif") << "not a library"
                                      << "gif"
                                      << "cannot be loaded";
    }
    void reportWithoutTheExportModule()
    {
        // A program folder without its export module (or with a damaged
        // one): those formats fail with the reason and write nothing; the
        // program and its other formats work as before.
        QFETCH(QString, module);
        QFETCH(QString, format);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        const QString program = copyProgramInto(folder);
        QVERIFY(!program.isEmpty());
        if (!module.isEmpty())
            QVERIFY(writeBytes(folder.filePath(QStringLiteral("ksvsave-formats.so")), module.toUtf8()));
        const QString out = folder.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        const Run failed = run({"--report", "--format", format, "--out", out, example()}, "C.UTF-8", program);
        QCOMPARE(failed.status, 1);
        // The message starts with the project's name and then "The export module ", followed by a
        // reason that differs between missing and damaged.
        QVERIFY2(failed.err.startsWith(example() + ": The export module "), qPrintable(failed.err));
        QVERIFY2(failed.err.contains(reason), qPrintable(failed.err));
        // The failed format leaves the output folder empty.
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList());

        const Run pdf = run({"--report", "--format", "pdf", "--out", out, example()}, "C.UTF-8", program);
        QCOMPARE(pdf.status, 0);
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{"Example.pdf"});
        const Run calc = run({"--calc", example()}, "C.UTF-8", program);
        QCOMPARE(calc.status, 0);
        // The copied program's results must equal those of the build folder's program.
        QCOMPARE(calc.out, run({"--calc", example()}).out);
    }

    void updateCutShortIsUndoneFirst()
    {
        // An update was cut short while it replaced the export module: the
        // new module is half written, the old one kept as its backup, the
        // journal in the staging folder. The command-line start puts the old
        // one back before the export loads it.
        QTemporaryDir folder;
        const QString program = copyProgramInto(folder);
        QVERIFY(!program.isEmpty());
        const QString module = folder.filePath(QStringLiteral("ksvsave-formats.so"));
        // The installed module is copied in as the backup the update would have kept.
        QVERIFY(QFile::copy(QStringLiteral(KSV_BIN_DIR "/ksvsave-formats.so"), module + ".ksvsave-old"));
        // Stands in for the half-written new module in place of the real one.
        QVERIFY(writeBytes(module, "\x7f"
                                   "ELF half"));
        const QString staging = folder.filePath(QStringLiteral(".ksvsave-update"));
        QVERIFY(QDir().mkpath(staging));
        // The journal in the staging folder is what the start-up reads to find the step that was
        // cut short.
        QVERIFY(
            writeBytes(staging + QStringLiteral("/journal"), "KSVSAVE-INSTALL 1\nfile\tksvsave-formats.so\t" +
                                                                 QFile::encodeName(staging) + "/0\t1\n"));

        const QString out = folder.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        const Run r = run({"--report", "--format", "gif", "--out", out, example()}, "C.UTF-8", program);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        // GIF needs the export module, so two GIF pages show that the backup was put back before
        // the export.
        QCOMPARE(QDir(out).entryList(QDir::Files), (QStringList{"Example.1.gif", "Example.2.gif"}));
        // After recovery, the staging folder and the backup are both gone.
        QVERIFY(!QFileInfo::exists(staging));
        QVERIFY(!QFileInfo::exists(module + ".ksvsave-old"));
        // The module now has the installed module's size, not the few bytes of the half-written
        // one.
        QCOMPARE(QFileInfo(module).size(),
                 QFileInfo(QStringLiteral(KSV_BIN_DIR "/ksvsave-formats.so")).size());
    }

    void reportThatCannotBeWritten()
    {
        const QString file = writeFile("site.KSVProj", exampleBytes());
        const QString out = m_dir.filePath("no-such-folder/site.pdf");
        const Run r = run({"--report", "--format", "pdf", "--out", out, file});
        QCOMPARE(r.status, 1);
        // The error names the project and the path that could not be written, followed by the
        // system's reason on a single line.
        QVERIFY2(r.err.startsWith(file + ": Cannot write " + out + ": "), qPrintable(r.err));
        QCOMPARE(r.err.count('\n'), 1);
        // The program does not create missing folders for its output.
        QVERIFY(!QFileInfo::exists(m_dir.filePath("no-such-folder")));
    }

    void progressOnATerminal_data()
    {
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<int>("files");
        QTest::newRow("terminal, two files") << true << 2;
        QTest::newRow("terminal, one file") << true << 1;
        QTest::newRow("pipe, two files") << false << 2;
    }
    // Progress lines appear only when the output is a terminal and more than one file is reported.
    void progressOnATerminal()
    {
        // script(1) gives the program a terminal for its output streams.
        QFETCH(bool, terminal);
        QFETCH(int, files);
        // script runs the command on a pseudo-terminal, which gives the program a terminal.
        const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
        if (terminal && script.isEmpty())
            QSKIP("script (util-linux) is not installed to give the program a terminal");
        const QString a = writeFile("a.KSVProj", exampleBytes());
        const QString b = writeFile("b.KSVProj", exampleBytes());
        const QString out = m_dir.filePath("progress");
        QDir().mkpath(out);
        QStringList arguments = {"--report", "--format", "pdf", "--out", out, a};
        if (files == 2)
            arguments << b;
        QProcess p;
        p.setProcessEnvironment(headless(m_dir.filePath("config"), QStringLiteral("C.UTF-8")));
        if (terminal) {
            QStringList quoted;
            // Each argument is wrapped in single quotes because script passes the command to a
            // shell. That holds while the paths contain no single quote.
            for (const QString& argument : arguments)
                quoted << QLatin1Char('\'') + argument + QLatin1Char('\'');
            // -q drops script's own messages, -e returns the command's exit status and -c gives
            // the command. Sending the typescript to /dev/null keeps only the terminal's output.
            p.start(script,
                    {"-qec", QStringLiteral(KSV_BIN_DIR "/ksvsave ") + quoted.join(' '), "/dev/null"});
        } else {
            p.start(QStringLiteral(KSV_BIN_DIR "/ksvsave"), arguments);
        }
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        // script merges both streams onto one terminal, so they are compared together.
        const QString shown = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        // Each progress line gives the count so far, the total and the file name.
        const QString progress = "[1/2] " + a + "\r\n[2/2] " + b + "\r\n";
        if (terminal && files == 2)
            QCOMPARE(shown, progress);
        else
            QCOMPARE(shown, QString());
    }

    void readmeExamples()
    {
        // The examples of the README's command-line section, run as written
        // by a shell in a copy of the sources' examples folder.
        QFile readme(QStringLiteral(KSV_TEST_DATA "/../../README.md"));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        // The section runs from the "## Command-line mode" heading to the next level-two heading.
        const QString all = QString::fromUtf8(readme.readAll());
        const qsizetype begin = all.indexOf(QStringLiteral("## Command-line mode"));
        QVERIFY(begin >= 0);
        // Without a later heading this is -1, and mid then takes the rest of the file.
        const qsizetype end = all.indexOf(QStringLiteral("\n## "), begin + 1);
        const QStringList lines = all.mid(begin, end - begin).split('\n');

        QTemporaryDir work;
        QVERIFY(work.isValid());
        QVERIFY(QDir(work.path()).mkdir("examples"));
        // The examples refer to examples/Example.KSVProj relative to the working folder.
        QVERIFY(QFile::copy(example(), work.filePath("examples/Example.KSVProj")));
        QProcessEnvironment env = headless(work.filePath("config"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("PATH"),
                   QStringLiteral(KSV_BIN_DIR ":") + env.value(QStringLiteral("PATH")));

        int commands = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Commands are lines indented by four spaces and starting with "$ ".
            if (!lines[i].startsWith(QLatin1String("    $ ")))
                continue;
            const QString command = lines[i].mid(6);
            QString expected;
            // The indented lines after a command, up to the next command, are its expected output,
            // without their four spaces.
            for (qsizetype j = i + 1; j < lines.size() && lines[j].startsWith(QLatin1String("    ")) &&
                                      !lines[j].startsWith(QLatin1String("    $ "));
                 ++j)
                expected += lines[j].mid(4) + QLatin1Char('\n');
            QProcess shell;
            shell.setProcessEnvironment(env);
            shell.setWorkingDirectory(work.path());
            // /bin/sh and not bash, since the README's commands must work in a plain shell.
            shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
            QVERIFY2(shell.waitForFinished(60000), qPrintable(command));
            QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()), expected);
            QVERIFY2(shell.exitCode() == 0, qPrintable(command + ": " + shell.readAllStandardError()));
            ++commands;
        }
        // At least five commands must have run, so the test fails if the section is lost or its
        // layout changes.
        QVERIFY(commands >= 5);
    }

    void writesNoSetting()
    {
        // An invalid currency mode would be repaired by the GUI; here the
        // settings stay exactly as they were.
        const QString ini = m_dir.filePath("config/NORVANE/KESTROVA/SETUP.ini");
        QDir().mkpath(QFileInfo(ini).path());
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // CS=7 is a currency mode that is not valid, which the GUI would rewrite.
        f.write("[PROGRAM]\nCS=7\nPS=1\n");
        f.close();
        const Run r = run({"--calc", example()});
        QCOMPARE(r.status, 0);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file is byte for byte as written.
        QCOMPARE(f.readAll(), QByteArray("[PROGRAM]\nCS=7\nPS=1\n"));
        // No other file, temporary or new, appears beside the settings.
        QCOMPARE(QDir(m_dir.filePath("config/NORVANE/KESTROVA")).entryList(QDir::Files),
                 QStringList{"SETUP.ini"});
    }
};

// Only child processes are started here, so no GUI application object is created.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
