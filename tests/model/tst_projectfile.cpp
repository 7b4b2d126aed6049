/*
 * Checks the project file writer and reader of the model: the writer is compared byte for byte
 * with a golden file, the reader is driven by crafted rows, real example files and hundreds of
 * random inputs, and saves are made to fail through permissions, file size limits and a full disk.
 * QTest calls init() before every test function and data row, so the global state and parameter
 * table start fresh each time and only the temporary folder m_dir lives on. Each test creates a
 * ScriptedDesktopServices, queues the answers it expects and compares the recorded messages in
 * describe()'s short spelling. Saves that need a user switch, a resource limit or a private mount
 * run in a forked child through runInChild, which reports back over a pipe.
 */
#include "common/GlobalState.h"
#include "model/ParameterTable.h"
#include "model/ProjectFile.h"
#include "support/ScriptedDesktopServices.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Gives a marker instead of empty bytes when the file cannot be opened, so a missing file does not
// match an expected empty content.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

// A failing QVERIFY or QCOMPARE here returns from this helper only; the calling test goes on.
void putFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The customer of the golden file.
const QStringList goldenCustomer = {
    "Dana Whitfield",           "Site Manager",
    "Bright Wave Car Wash",     "17 Café Row",
    "Springfield / OR / 97477", "USA",
    "+1 541 555 0142",          "",
    "dana@brightwave.example",  "Tunnel dryer retrofit",
};

// The values of the golden file that differ from the defaults, by ListNo.
const QList<QPair<int, float>> goldenValues = {{1, 12.0f}, {4, 0.12f},   {5, 0.2f},     {6, 92.5f},
                                               {8, 1.5f},  {9, 4500.0f}, {20, 12345.0f}};

// The three required values and the header of the parameter section: the
// first line after this block is line 8 of the file.
const QByteArray requiredBlock = "[APPLICATION]\r\nFAN\r\n[POWER]\r\nHP\r\n[CURRENCY MODE]\r\n1\r\n"
                                 "[DATA ENERGY SAVER]\r\n";

// A message as the tests spell it: a kind letter, "|", the exact text.
// C confirmation with OK and Cancel, E error with OK and Cancel, e error with
// OK, W warning with OK, I information with OK.
QString describe(const ScriptedDesktopServices::Message& m)
{
    // "?" stays for any kind and button pairing not listed below, so an unexpected pairing shows
    // up in a failed comparison.
    QString kind = QStringLiteral("?");
    // The flags must equal the set exactly; OK alone does not match this, and OK with Cancel does
    // not match the OK-only cases.
    const MessageButtons okCancel = MessageButton::Ok | MessageButton::Cancel;
    if (m.kind == MessageKind::Confirmation && m.buttons == okCancel)
        kind = QStringLiteral("C");
    else if (m.kind == MessageKind::Error && m.buttons == okCancel)
        kind = QStringLiteral("E");
    else if (m.kind == MessageKind::Error && m.buttons == MessageButtons(MessageButton::Ok))
        kind = QStringLiteral("e");
    else if (m.kind == MessageKind::Warning && m.buttons == MessageButtons(MessageButton::Ok))
        kind = QStringLiteral("W");
    else if (m.kind == MessageKind::Information && m.buttons == MessageButtons(MessageButton::Ok))
        kind = QStringLiteral("I");
    // For example, a warning with OK alone whose text is "Disk full" becomes "W|Disk full".
    return kind + QLatin1Char('|') + m.text;
}

QStringList describeAll(const ScriptedDesktopServices& s)
{
    // Keeps the order in which the messages were shown, so tests also check their sequence.
    QStringList all;
    for (const auto& m : s.messages())
        all << describe(m);
    return all;
}

QString systemText(int code)
{
    // Saves and reads that fail are expected to show the C library's text for the error code, in
    // the local 8-bit encoding.
    return QString::fromLocal8Bit(std::strerror(code));
}

// Runs `work` in a child process and hands back what it wrote to the pipe
// and its exit status. The child never returns into the test framework.
struct ChildResult
{
    // Stays -1 when the pipe could not be made and no child ran, which no test accepts as success.
    int status = -1;
    QByteArray output;
};

// `work` receives the output buffer and returns the exit status; the parent reads the pipe until
// end of file before waiting, so a child output larger than the pipe buffer cannot block both
// sides.
template <typename Work> ChildResult runInChild(Work work)
{
    ChildResult result;
    int fds[2];
    if (pipe(fds) != 0)
        return result;
    // Flushes pending output so the child does not start with copies of the parent's unwritten
    // buffers.
    fflush(stdout);
    fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        // The child only writes, so it drops the read end.
        close(fds[0]);
        QByteArray out;
        const int status = work(out);
        qsizetype done = 0;
        // Loops because write() may take only part of the bytes; it gives up on an error or a zero
        // write.
        while (done < out.size()) {
            const ssize_t n = write(fds[1], out.constData() + done, size_t(out.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        close(fds[1]);
        // _exit skips atexit handlers and static destructors, so the child runs no test framework
        // teardown and does not flush the copied stdio buffers.
        _exit(status);
    }
    // The parent must close its write end, or read() would never see end of file after the child
    // exits.
    close(fds[1]);
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        result.output.append(buffer, n);
    }
    close(fds[0]);
    int status = 0;
    // Reaps the child so its status is known and no zombie is left.
    waitpid(pid, &status, 0);
    // An exit code passes through as it is; a death by signal becomes 128 plus the signal, for
    // example 9 gives 137, so it can never look like success (0) or a skip code (3).
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// Saves as the project commands do: the writer, then what it came to in a
// message box.
bool save(const ParameterList& table, const QString& path, const QStringList& customer,
          const QDate& date = QDate(), const QLocale& locale = QLocale::system())
{
    // The writer itself shows nothing; the result is reported separately, as the project commands
    // do.
    const ProjectWriteResult result = WriteProjectFile(table, path, customer, date, locale);
    // The tests expect "I|Estimation Saved!" after a successful save and "W|" with the system
    // error text after a failed one.
    ReportProjectWrite(result);
    return result.written();
}

// In a child: writes the golden project and reports its result and messages,
// one per line ("result" first).
int writeAndReport(const QString& path, QByteArray& out, const QStringList& customer = goldenCustomer)
{
    // Accepting everything means the child needs no queued answers for whatever the save shows.
    ScriptedDesktopServices s;
    s.setAcceptAll(true);
    // A fixed date and locale make the bytes equal to a parent-side save with the same table,
    // customer, date and locale.
    const bool ok = save(parameterTable().Current, path, customer, QDate(2026, 3, 14),
                         QLocale(QLocale::English, QLocale::UnitedStates));
    // The parent splits the output on '\n', so the result must come first and each message on its
    // own line.
    out += ok ? "true\n" : "false\n";
    for (const auto& m : s.messages())
        out += describe(m).toUtf8() + '\n';
    // Exit status 0 only says the helper ran to the end; whether the save worked is in the first
    // output line.
    return 0;
}

// Files of a folder with their contents, to see that a failed save left
// nothing behind and changed nothing.
QMap<QString, QByteArray> folderContents(const QString& folder)
{
    // A map sorted by file name, so comparing two snapshots catches both changed bytes and any
    // file added or removed.
    QMap<QString, QByteArray> contents;
    const QDir dir(folder);
    // Hidden and system entries are listed too, so a leftover dot file would also show up.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        contents.insert(name, fileBytes(dir.filePath(name)));
    return contents;
}

// A desktop layer for the robustness runs: answers Cancel or OK as told and
// checks that nothing is asked after a Cancel but the one message that
// belongs to the same line.
class CountingServices : public ScriptedDesktopServices
{
public:
    // When set, every message that offers Cancel is answered with Cancel.
    bool cancelAll = false;
    // Counts messages shown after the first Cancel; the one answered with Cancel is not counted.
    int messagesAfterCancel = 0;
    // Number of Cancel answers given so far.
    int cancels = 0;
    MessageButton message(MessageKind kind, const QString& text, MessageButtons buttons,
                          const QString& title) override
    {
        // Counted before recording and before this message may itself be cancelled, so the first
        // Cancel is not among those after it.
        if (cancels > 0)
            ++messagesAfterCancel;
        ScriptedDesktopServices::message(kind, text, buttons, title);
        // Messages that offer OK alone are still answered with OK, even in cancel mode.
        if (cancelAll && buttons.testFlag(MessageButton::Cancel)) {
            ++cancels;
            return MessageButton::Cancel;
        }
        return MessageButton::Ok;
    }
};

} // namespace

// Test functions run in declaration order; m_dir holds every file the tests create and is removed
// when the object is destroyed.
class TestProjectFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Every name resolves inside the temporary folder.
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // What the last readBytes() or readFile() read.
    ProjectFileContents m_read;

    // Reads a file in `mode` against the Current table, every problem in the
    // program's message box; a successful read is applied to the table.
    bool readFile(const QString& file, ReadMode mode, ParameterList& table = parameterTable().Current)
    {
        // Routes each problem the reader finds to a message box, where the scripted services
        // record it.
        MessageBoxProblemHandler problems;
        // Kept in m_read so the test can inspect the outcome, values and sections after the call.
        m_read = ReadProjectFile(file, table, mode, problems);
        // Only a successful read changes the table; a failed or cancelled read leaves every value
        // as it was.
        if (m_read.succeeded())
            ApplyParameterValues(m_read, table);
        return m_read.succeeded();
    }

    // Writes `bytes` to a file and reads it as readFile() does.
    bool readBytes(const QByteArray& bytes, ReadMode mode, const QString& name = QStringLiteral("t.KSVProj"))
    {
        // Rows that keep the default name overwrite the same file, so each read sees only the
        // given bytes.
        putFile(path(name), bytes);
        return readFile(path(name), mode);
    }

private Q_SLOTS:
    // Without a usable temporary folder no test could run.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Also called directly by the random input test, once per input.
    void init()
    {
        InitGlobalState();
        // Replacing the whole table before rebuilding it drops values changed by the previous
        // test.
        parameterTable() = ParameterTable{};
        BuildParameterTable();
    }

    void writerReproducesGoldenFile()
    {
        // Only the values listed in goldenValues differ from the defaults.
        for (const auto& [listNo, value] : goldenValues)
            parameterTable().Current[listNo].Value = value;
        // These three settings go into the header sections of the written file.
        globalState().PowerInKW = true;
        globalState().CurrencyMode = 2;
        globalState().CustomCurrency = QStringLiteral("€uro");

        ScriptedDesktopServices s;
        // The save must show exactly this information message, and the queued answer closes it.
        s.answer(MessageButton::Ok, QStringLiteral("Estimation Saved!"));
        QVERIFY(save(parameterTable().Current, path("golden.KSVProj"), goldenCustomer, QDate(2026, 3, 14),
                     QLocale(QLocale::English, QLocale::UnitedStates)));
        QCOMPARE(describeAll(s), QStringList{"I|Estimation Saved!"});

        const QByteArray written = fileBytes(path("golden.KSVProj"));
        const QByteArray golden = fileBytes(KSV_TEST_DATA "/projectfile/golden.KSVProj");
        // The golden file has 55 lines, each ended by CR LF.
        QCOMPARE(written.count("\r\n"), 55);
        QCOMPARE(written.split('\n'), golden.split('\n')); // shows the first differing line
        QCOMPARE(written, golden);
    }

    void goldenFileReadsBack()
    {
        const QString golden = QStringLiteral(KSV_TEST_DATA "/projectfile/golden.KSVProj");
        // Set to a value other than the file's 2, so the checks below show that reading leaves the
        // program's state alone.
        globalState().CurrencyMode = 0;
        ScriptedDesktopServices s;

        // The check pass takes no values.
        QVERIFY(readFile(golden, ReadMode::CheckOnly, parameterTable().Defaults));
        // A1-05 of the golden file is 0.2, yet the check pass leaves the Defaults table at 120.
        QVERIFY(m_read.values.isEmpty());
        QCOMPARE(parameterTable().Defaults[5].Value, 120.0f);

        // Loads the same file into the Current table; a golden file needs no message.
        QVERIFY(readFile(golden, ReadMode::LoadValues));
        QVERIFY(s.messages().isEmpty());
        const ParameterList& current = parameterTable().Current;
        const ParameterList& defaults = parameterTable().Defaults;
        // Each value must be the golden one where listed, else the default: i = 9 expects 4500, i
        // = 2 its default.
        for (int i = 1; i <= 20; ++i) {
            float expected = defaults[i].Value;
            for (const auto& [listNo, value] : goldenValues)
                if (listNo == i)
                    expected = value;
            QCOMPARE(current[i].Value, expected);
        }
        // The ten customer fields come back in order; the eleventh information line is empty.
        for (int i = 0; i < 10; ++i)
            QCOMPARE(m_read.infoLines[std::size_t(i)], goldenCustomer[i]);
        QVERIFY(m_read.infoLines[10].isEmpty());
        QCOMPARE(m_read.applicationKind, 1);
        QCOMPARE(m_read.powerInKW, true);
        QCOMPARE(m_read.customCurrency, QStringLiteral("€uro"));
        // The reader gives the mode as the file has it; putting the dollar
        // in its place belongs to applying a successful read.
        QCOMPARE(m_read.currencyMode, 2);
        // Reading changes nothing of the program's state.
        const GlobalState& g = globalState();
        QCOMPARE(g.CurrencyMode, 0);
        QCOMPARE(g.PowerInKW, false);
        QCOMPARE(g.LoadedApplicationKind, 0);
        QVERIFY(g.CustomCurrency.isEmpty());
        QVERIFY(g.InfoLines[0].isEmpty());
    }

    void boundsSurviveRoundTrip_data()
    {
        QTest::addColumn<bool>("atMax");
        QTest::newRow("every value at its Min") << false;
        QTest::newRow("every value at its Max") << true;
    }

    // Saves every value at one bound, resets to the defaults and loads, so a value that does not
    // survive its text form fails the exact comparison.
    void boundsSurviveRoundTrip()
    {
        // A1-05 has the Min 0.2, which single precision cannot hold exactly.
        QFETCH(bool, atMax);
        ParameterList& current = parameterTable().Current;
        for (int i = 1; i <= 20; ++i)
            current[i].Value = atMax ? current[i].Max : current[i].Min;
        ScriptedDesktopServices s;
        s.answer(MessageButton::Ok, QStringLiteral("Estimation Saved!"));
        // An empty customer list is enough here; only the parameter lines matter.
        QVERIFY(save(current, path("bounds.KSVProj"), QStringList()));
        // Resets to the defaults so the values seen afterwards can only come from the file.
        for (int i = 1; i <= 20; ++i)
            current[i].Value = parameterTable().Defaults[i].Value;
        QVERIFY(readFile(path("bounds.KSVProj"), ReadMode::LoadValues));
        // The only message is the saved one: no bound is reported out of range when read back.
        QCOMPARE(s.messages().size(), 1);
        for (int i = 1; i <= 20; ++i)
            QCOMPARE(current[i].Value, atMax ? current[i].Max : current[i].Min);
    }

    void savedMessageFollowsLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("expected");
        QTest::newRow("English") << 0 << "Estimation Saved!";
        QTest::newRow("Italian") << 1 << "FILE SALVATO !";
        QTest::newRow("Spanish") << 2 << "FICHERO MEMORIZADO !";
        QTest::newRow("French") << 3 << "FICHIER  SAUVEGARDÉ !";
        QTest::newRow("German") << 4 << "DATEI GESPEICHERT !";
        QTest::newRow("other: no message") << 5 << "";
    }

    void savedMessageFollowsLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, expected);
        // Index 5 is beyond the languages listed, and the row expects the save to show nothing.
        globalState().LanguageIndex = std::int16_t(language);
        ScriptedDesktopServices s;
        // Nothing is queued for the silent case, so any message would show up in the comparison
        // below.
        if (!expected.isEmpty())
            s.answer(MessageButton::Ok, expected);
        QVERIFY(save(parameterTable().Current, path("lang.KSVProj"), QStringList()));
        QCOMPARE(describeAll(s), expected.isEmpty() ? QStringList() : QStringList{"I|" + expected});
    }

    void writerLinesAndCodePage()
    {
        ScriptedDesktopServices s;
        s.setAcceptAll(true);
        // The application name goes into the file as the first value line after its header.
        globalState().ApplicationName = QStringLiteral("VACUUM");
        globalState().CurrencyMode = 0;
        globalState().CustomCurrency = QString();
        // Holds characters outside the file's code page, a CR LF and a Ctrl-Z inside a text, and a
        // field that looks like a section header.
        const QStringList customer = {"Zoë 日本 😀", "line\r\nbreak\x1a", "[info]"};
        QVERIFY(save(parameterTable().Current, path("cp.KSVProj"), customer, QDate(2026, 12, 1),
                     QLocale(QLocale::German, QLocale::Germany)));
        // Splitting on '\n' leaves the CR at the end of each piece and one empty piece after the
        // final line end.
        const QList<QByteArray> lines = fileBytes(path("cp.KSVProj")).split('\n');
        QCOMPARE(lines.size(), 56); // 55 lines, each ended by CR LF
        QVERIFY(lines.last().isEmpty());
        // The German short date format gives day, month and two-digit year separated by dots.
        QCOMPARE(lines[3], QByteArray("DATE       : 01.12.26\r"));
        QCOMPARE(lines[7], QByteArray("VACUUM\r"));
        QCOMPARE(lines[11], QByteArray("HP\r"));
        // Currency mode 0 as set above; the custom currency line that follows is empty.
        QCOMPARE(lines[15], QByteArray("0\r"));
        QCOMPARE(lines[19], QByteArray("\r"));
        // The value and its semicolon are padded with blanks to 26 columns, then the unit to 7
        // more, then the name; with no unit or name this gives 33 characters.
        QCOMPARE(lines[23], QByteArray("P001=A1-01=11;                   \r"));
        QCOMPARE(lines[26], QByteArray("P004=A1-04=0.08;                 \r"));
        QCOMPARE(lines[27], QByteArray("P005=A1-05=120.0;                \r"));
        // The information section starts here; the customer fields follow it one per line.
        QCOMPARE(lines[44], QByteArray("[INFO]\r"));
        // A character outside the code page is a "?"; a line end inside a
        // text would break the layout and is written as a blank.
        QCOMPARE(lines[45], QByteArray("Zo\xEB ?? ?\r"));
        // CR, LF and Ctrl-Z each become one blank, so "line", CR LF, "break", Ctrl-Z gives "line
        // break ".
        QCOMPARE(lines[46], QByteArray("line  break \r"));
        // The header lookalike is written as typed; informationLines() shows what reading makes of
        // it.
        QCOMPARE(lines[47], QByteArray("[info]\r"));
        // The last of the 55 lines is an empty information line.
        QCOMPARE(lines[54], QByteArray("\r"));

        // Today's date in the system's short format when no date is given.
        QVERIFY(save(parameterTable().Current, path("cp.KSVProj"), customer));
        const QByteArray dateLine = fileBytes(path("cp.KSVProj")).split('\n')[3];
        QCOMPARE(dateLine, "DATE       : " +
                               EncodeProjectText(
                                   QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)) +
                               "\r");
    }

    // The range step picks the decimals: 1 gives none, 10 gives one, 100 two, 1000 three, 10000
    // and any other step four.
    void parameterLineLayout_data()
    {
        QTest::addColumn<float>("step");
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("step 1") << 1.0f << 1.23456f << ""
                                << "" << QByteArray("P001=A1-01=1;" + QByteArray(20, ' '));
        QTest::newRow("step 10") << 10.0f << 1.23456f << ""
                                 << "" << QByteArray("P001=A1-01=1.2;" + QByteArray(18, ' '));
        QTest::newRow("step 100") << 100.0f << 1.23456f << ""
                                  << "" << QByteArray("P001=A1-01=1.23;" + QByteArray(17, ' '));
        QTest::newRow("step 1000") << 1000.0f << 1.23456f << ""
                                   << "" << QByteArray("P001=A1-01=1.235;" + QByteArray(16, ' '));
        QTest::newRow("step 10000") << 10000.0f << 0.05f << ""
                                    << "" << QByteArray("P001=A1-01=0.0500;" + QByteArray(15, ' '));
        QTest::newRow("other step: 4 decimals")
            << 20.0f << 1.23456f << ""
            << "" << QByteArray("P001=A1-01=1.2346;" + QByteArray(15, ' '));
        QTest::newRow("negative value") << 10.0f << -2.5f << ""
                                        << "" << QByteArray("P001=A1-01=-2.5;" + QByteArray(17, ' '));
        QTest::newRow("unit and name")
            << 100.0f << 0.08f << "kWh"
            << "Cost" << QByteArray("P001=A1-01=0.08;" + QByteArray(10, ' ') + "kWh    Cost");
        QTest::newRow("long value and unit stay whole")
            << 10000.0f << 123456789.0f << "abcdefghij"
            << "N" << QByteArray("P001=A1-01=123456792.0000;abcdefghijN");
    }

    void parameterLineLayout()
    {
        QFETCH(float, step);
        QFETCH(float, value);
        QFETCH(QString, unit);
        QFETCH(QString, name);
        QFETCH(QByteArray, line);
        // A copy, so the layout changes stay out of the global table the other tests use.
        ParameterList table = parameterTable().Current;
        table[1].RangeStep = step;
        table[1].Value = value;
        table[1].Unit = unit;
        table[1].Name = name;
        ScriptedDesktopServices s;
        s.answer(MessageButton::Ok, QStringLiteral("Estimation Saved!"));
        QVERIFY(save(table, path("layout.KSVProj"), QStringList()));
        // The piece at index 23 is the first parameter line of the file.
        QCOMPARE(fileBytes(path("layout.KSVProj")).split('\n')[23], line + "\r");
    }

    void readerMessages_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("mode");
        // Every other message is answered with OK.
        QTest::addColumn<int>("cancelAt"); // index of the message answered with Cancel, -1 none
        QTest::addColumn<QStringList>("expected");
        // In every row, one beep goes with each "Error in line" confirmation and none with the
        // other messages.
        QTest::addColumn<int>("beeps");
        QTest::addColumn<bool>("result");

        // These three always come in this order, whatever order the sections have in the file.
        const QString app = "e|Application Information is Missing! Unable to load this file.";
        const QString power = "e|Power Mode Information is Missing! Unable to load this file.";
        const QString currency = "e|Currency Mode Information is Missing! Unable to load this file.";
        const QByteArray r = requiredBlock; // the next line is line 8
        auto err = [](int line) { return QStringLiteral("C|Error in line : %1 !").arg(line); };

        // An empty file lacks all three required values.
        QTest::newRow("empty file") << QByteArray() << 1 << -1 << QStringList{app, power, currency} << 0
                                    << false;
        // A header's value must be on the very next line; here those lines are empty or headers,
        // and the values under [INFO] count as information.
        QTest::newRow("headers only")
            << QByteArray("[APPLICATION]\r\n\r\n[POWER]\r\n[CURRENCY MODE]\r\n[INFO]\r\nFAN\r\nHP\r\n1\r\n")
            << 0 << -1 << QStringList{app, power, currency} << 0 << false;
        // Only the power units HP and KW are accepted by these rows.
        QTest::newRow("WATTS is no power unit")
            << QByteArray("[APPLICATION]\r\nFAN\r\n[POWER]\r\nWATTS\r\n[CURRENCY MODE]\r\n1\r\n") << 1 << -1
            << QStringList{power} << 0 << false;
        // Currency modes run from 0 to 2; the sections may come in any order.
        QTest::newRow("currency mode 3 is none")
            << QByteArray("[CURRENCY MODE]\r\n3\r\n[POWER]\r\nKW\r\n[APPLICATION]\r\nCOOLING TOWER\r\n") << 0
            << -1 << QStringList{currency} << 0 << false;
        // A line holding only Ctrl-Z ends the file, so the "1" after it is never read.
        QTest::newRow("Ctrl-Z ends the file")
            << QByteArray("[APPLICATION]\r\nFAN\r\n[POWER]\r\nHP\r\n[CURRENCY MODE]\r\n\x1a\r\n1\r\n") << 1
            << -1 << QStringList{currency} << 0 << false;
        // Text before a Ctrl-Z on the same line is still taken, so the mode reads as 2.
        QTest::newRow("a line ended by Ctrl-Z is read")
            << QByteArray("[APPLICATION]\r\nFAN\r\n[POWER]\r\nHP\r\n[CURRENCY MODE]\r\n2\x1a\r\nP") << 0 << -1
            << QStringList{} << 0 << true;
        // Headers and values are matched without regard to case, with leading and trailing blanks
        // removed.
        QTest::newRow("headers in any case, with blanks")
            << QByteArray("  [power]  \r\n  kw \r\n [Application]\r\nvacuum\r\n[currency mode] \r\n 2\r\n")
            << 1 << -1 << QStringList{} << 0 << true;
        // Only blanks are trimmed, so a tab makes the power value unknown.
        QTest::newRow("tab is not a blank")
            << QByteArray("[APPLICATION]\r\nFAN\r\n[POWER]\r\n\tHP\r\n[CURRENCY MODE]\r\n1\r\n") << 1 << -1
            << QStringList{power} << 0 << false;

        // "12345.678" has 9 characters, one more than a value may have; "1234.567" with 8 passes.
        QTest::newRow("9-character value") << r + "P001=A1-01=12345.678;\r\n"
                                           << 0 << -1 << QStringList{err(8)} << 1 << true;
        QTest::newRow("8-character value") << r + "P009=A1-09=1234.567;\r\n"
                                           << 1 << -1 << QStringList{} << 0 << true;
        // Each of these malformed lines gives one error confirmation and a beep; answered with OK,
        // the read still succeeds.
        QTest::newRow("no semicolon") << r + "P001=A1-01=5\r\n"
                                      << 0 << -1 << QStringList{err(8)} << 1 << true;
        QTest::newRow("empty value") << r + "P001=A1-01=;\r\n" << 1 << -1 << QStringList{err(8)} << 1 << true;
        QTest::newRow("letter in value") << r + "P001=A1-01=5a;\r\n"
                                         << 1 << -1 << QStringList{err(8)} << 1 << true;
        QTest::newRow("letter in list position") << r + "P0x1=A1-01=5;\r\n"
                                                 << 1 << -1 << QStringList{err(8)} << 1 << true;
        // List positions start at 1.
        QTest::newRow("list position 0") << r + "P000=A1-01=5;\r\n"
                                         << 0 << -1 << QStringList{err(8)} << 1 << true;
        QTest::newRow("no list position") << r + "P=00=A1-01=5;\r\n"
                                          << 0 << -1 << QStringList{err(8)} << 1 << true;
        QTest::newRow("list position without separator") << r + "P0011A1-01=5;\r\n"
                                                         << 0 << -1 << QStringList{err(8)} << 1 << true;
        // A position beyond the defined parameters gets its own message and no beep; the check
        // pass says nothing about it.
        QTest::newRow("P021 with 20 definitions")
            << r + "P021=A1-01=5;\r\n"
            << 1 << -1 << QStringList{"C|Line/Parameter # out of range !"} << 0 << true;
        QTest::newRow("P021 in check mode") << r + "P021=A1-01=5;\r\n"
                                            << 0 << -1 << QStringList{} << 0 << true;
        // Lines not starting with P, groups other than A1, a bad number and a line without a value
        // are passed over in silence.
        QTest::newRow("group B1 and line X ignored")
            << r + "P001=B1-01=5;\r\nX001=A1-01=5;\r\nP001=A1-0x=5;\r\nP001=A1-01\r\n"
            << 1 << -1 << QStringList{} << 0 << true;
        // The character in column 11 is not checked, letters may be lower case, and ':' or ',' may
        // stand for '='.
        QTest::newRow("column 11 skipped, lower case, separators")
            << r + "p001=a1-01x5;  \r\nP001:A1-05=7;\r\nP001,A1-05=7;\r\n"
            << 1 << -1 << QStringList{} << 0 << true;
        // A value above Max is reported out of range and then as not matching its definition.
        QTest::newRow("A1-05 above Max")
            << r + "P005=A1-05=5000.1;\r\n"
            << 1 << -1
            << QStringList{"E|Parameter A1-05 out of range !", "E|Parameter A1-05 does not match !"} << 0
            << true;
        // The check pass does not compare values with their bounds.
        QTest::newRow("A1-05 below Min in check mode") << r + "P005=A1-05=0.19;\r\n"
                                                       << 0 << -1 << QStringList{} << 0 << true;
        // The single precision Min of A1-05 is accepted when given as 0.2.
        QTest::newRow("A1-05 at its Min") << r + "P005=A1-05=0.2;\r\n"
                                          << 1 << -1 << QStringList{} << 0 << true;
        // There is no definition A1-21 to match.
        QTest::newRow("no definition A1-21")
            << r + "P005=A1-21=5;\r\n"
            << 1 << -1 << QStringList{"E|Parameter A1-21 does not match !"} << 0 << true;
        QTest::newRow("line numbers count empty and header lines")
            << QByteArray("[FILE INFO]\r\n\r\n\n\r\n[DATA ENERGY SAVER]\r\n\r\n") + r + "P001=A1-01=5;\r\n" +
                   QByteArray(12, '\n') + "[DATA ENERGY SAVER]\r\n\r\n\r\nP001=A1-01=x;\r\n"
            << 0 << -1 << QStringList{err(30)} << 1 << true;

        // Cancel: the read stops before the next line and fails.
        QTest::newRow("Cancel on an error line") << r + "P001=A1-01=x;\r\nP002=A1-02=x;\r\n"
                                                 << 0 << 0 << QStringList{err(8)} << 1 << false;
        // The last line has no line end yet is still checked; Cancel on its error fails the read.
        QTest::newRow("Cancel on the last line")
            << r + "P001=A1-01=x;\r\nP002=A1-02=x;" << 0 << 1 << QStringList{err(8), err(9)} << 2 << false;
        // Cancel on the out of range message still lets the does not match message follow, then
        // the read stops before the next line.
        QTest::newRow("Cancel on out of range still asks does not match")
            << r + "P005=A1-05=-1;\r\nP001=A1-01=x;\r\n"
            << 1 << 0 << QStringList{"E|Parameter A1-05 out of range !", "E|Parameter A1-05 does not match !"}
            << 0 << false;
        // The following P021 line is never reached, so its message does not appear.
        QTest::newRow("Cancel on does not match")
            << r + "P005=A1-21=5;\r\nP021=A1-01=5;\r\n"
            << 1 << 0 << QStringList{"E|Parameter A1-21 does not match !"} << 0 << false;
        // Cancelled before the required block, so no missing value is reported.
        QTest::newRow("Cancel on line out of range")
            << QByteArray("[DATA ENERGY SAVER]\r\nP999=A1-01=5;\r\n") + r << 1 << 0
            << QStringList{"C|Line/Parameter # out of range !"} << 0 << false;
        // After Cancel the three missing value errors are not shown either.
        QTest::newRow("Cancel before the missing values")
            << QByteArray("[DATA ENERGY SAVER]\r\nP001=A1-01=-x;") << 0 << 0 << QStringList{err(2)} << 1
            << false;
    }

    void readerMessages()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, mode);
        QFETCH(int, cancelAt);
        QFETCH(QStringList, expected);
        QFETCH(int, beeps);
        QFETCH(bool, result);

        ScriptedDesktopServices s;
        // Answers are queued in the expected order; mid(2) drops the kind letter and the bar.
        for (int i = 0; i < expected.size(); ++i)
            s.answer(i == cancelAt ? MessageButton::Cancel : MessageButton::Ok, expected[i].mid(2));
        // A snapshot to show that a check pass leaves the Current values alone.
        const ParameterList defaults = parameterTable().Defaults;
        const bool ok = readBytes(content, ReadMode(mode));
        QCOMPARE(describeAll(s), expected);
        QCOMPARE(s.beeps(), beeps);
        QCOMPARE(ok, result);
        // The check pass never takes a value.
        if (ReadMode(mode) == ReadMode::CheckOnly) {
            // The check pass gathers no values even when the file has valid ones.
            QVERIFY(m_read.values.isEmpty());
            for (int i = 1; i <= 20; ++i)
                QCOMPARE(parameterTable().Current[i].Value, defaults[i].Value);
        }
    }

    void unreadableFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("code");
        // A missing file, a folder and a device with no end are each expected to fail with the
        // system text for the given code.
        QTest::newRow("no such file") << "missing.KSVProj" << ENOENT;
        QTest::newRow("a folder") << "folder.KSVProj" << EISDIR;
        QTest::newRow("a device that never ends") << "/dev/zero" << EFBIG;
    }

    void unreadableFile()
    {
        QFETCH(QString, name);
        QFETCH(int, code);
        // Made for every row; when it already exists, mkdir only returns false.
        QDir(m_dir.path()).mkdir(QStringLiteral("folder.KSVProj"));
        ScriptedDesktopServices s;
        s.answer(MessageButton::Ok, systemText(code));
        // An absolute name is used as it is; others live in the temporary folder.
        const QString file = name.startsWith(QLatin1Char('/')) ? name : path(name);
        QVERIFY(!readFile(file, ReadMode::LoadValues));
        QCOMPARE(describeAll(s), QStringList{"W|" + systemText(code)});
        QCOMPARE(m_read.outcome, ProjectReadOutcome::Unreadable);
        // A failed read gives no information lines.
        QVERIFY(m_read.infoLines[0].isEmpty());
    }

    void readerSetsState()
    {
        GlobalState& g = globalState();
        ScriptedDesktopServices s;
        ParameterList& current = parameterTable().Current;

        // Separators, longest leading number.
        current[8].Value = 5;
        // Each value is the longest leading number: "1.2.3" gives 1.2, "5-" gives 5 and a lone "-"
        // gives 0.
        QVERIFY(readBytes(requiredBlock + "P001:A1-05=7;\r\nP001,A1-06=55.5;\r\nP001=A1-04=1.2.3;\r\n"
                                          "P001=A1-03=5-;\r\nP001=A1-08=-;\r\n",
                          ReadMode::LoadValues));
        QCOMPARE(current[5].Value, 7.0f);
        QCOMPARE(current[6].Value, 55.5f);
        QCOMPARE(current[4].Value, 1.2f);
        QCOMPARE(current[3].Value, 5.0f);
        // A1-08 was set to 5 first, so the 0 can only come from the file.
        QCOMPARE(current[8].Value, 0.0f);

        // A refused value leaves the former one; accepted values before it stay.
        s.answer(MessageButton::Ok, QStringLiteral("Parameter A1-05 out of range !"));
        s.answer(MessageButton::Ok, QStringLiteral("Parameter A1-05 does not match !"));
        // A1-01 is taken; the refused 5001 leaves A1-05 at the 7 of the previous read.
        QVERIFY(readBytes(requiredBlock + "P001=A1-01=20;\r\nP005=A1-05=5001;\r\n", ReadMode::LoadValues));
        QCOMPARE(current[5].Value, 7.0f);
        QCOMPARE(current[1].Value, 20.0f);

        // Custom currency: first five raw characters; an empty line gives
        // none, so the value held before stays. Line ends: LF alone, a lone
        // CR dropped, no final line end.
        s.setAcceptAll(true); // the files below lack some of the required values
        g.CustomCurrency = QStringLiteral("OLD");
        // An empty line after the custom currency header gives none, a lone CR inside "V\rACUUM"
        // is dropped, an LF alone ends a line and the last value has no line end.
        QVERIFY(readBytes("[custom currency]\n\n   \n[APPLICATION]\nV\rACUUM\r\r\n[POWER]\r\nkw\r\n"
                          "[CURRENCY MODE]\n0",
                          ReadMode::CheckOnly));
        QVERIFY(!m_read.customCurrency.has_value());
        QCOMPARE(m_read.applicationKind, 2);
        QCOMPARE(m_read.powerInKW, true);
        QCOMPARE(m_read.currencyMode, 0);
        // A second custom currency section replaces the first; the read fails because required
        // values are missing.
        QVERIFY(readBytes("[CUSTOM CURRENCY]\r\n  sFr.x\r\n[CUSTOM CURRENCY]\r\nkr\r\n",
                          ReadMode::CheckOnly) == false);
        QCOMPARE(m_read.customCurrency, QStringLiteral("kr"));
        QVERIFY(readBytes("[CUSTOM CURRENCY]\r\n  sFr.x\r\n", ReadMode::CheckOnly) == false);
        // The first five characters are taken as they are, leading blanks included: "  sFr.x"
        // gives "  sFr".
        QCOMPARE(m_read.customCurrency, QStringLiteral("  sFr"));
        QCOMPARE(m_read.outcome, ProjectReadOutcome::Incomplete);
        // Neither read changed the program's state.
        QCOMPARE(g.CustomCurrency, QStringLiteral("OLD"));
        QCOMPARE(g.LoadedApplicationKind, 0);
        QCOMPARE(g.PowerInKW, false);
        QCOMPARE(g.CurrencyMode, 1);
    }

    void informationLines()
    {
        ScriptedDesktopServices s;
        // A 75-character line is cut to 60; inner and outer blanks are kept, and an empty line
        // takes an empty entry.
        QByteArray info = "[INFO]\r\n" + QByteArray(75, 'x') + "\r\n   Keep  Blanks  \r\n\r\n";
        // With these 13 lines the section has 16; only the first 14 are kept.
        for (int i = 4; i <= 16; ++i)
            info += "line " + QByteArray::number(i) + "\r\n";
        QVERIFY(readBytes(requiredBlock + info, ReadMode::CheckOnly));
        // A reference to the member, so after each later read it shows that read's lines.
        const auto& lines = m_read.infoLines;
        QCOMPARE(lines.size(), std::size_t(14)); // the 15th and 16th are not taken
        QCOMPARE(lines[0], QString(60, QLatin1Char('x')));
        QCOMPARE(lines[1], QStringLiteral("   Keep  Blanks  "));
        QCOMPARE(lines[2], QString());
        QCOMPARE(lines[12], QStringLiteral("line 13"));
        QCOMPARE(lines[13], QStringLiteral("line 14"));

        // A header inside [INFO] switches the section.
        QVERIFY(readBytes(requiredBlock + "[INFO]\r\nAda\r\n [power]\r\nKW\r\nBea\r\n", ReadMode::CheckOnly));
        QCOMPARE(lines[0], QStringLiteral("Ada"));
        QVERIFY(lines[1].isEmpty());
        // "Bea" comes after the power section's value and is not an information line.
        QCOMPARE(m_read.powerInKW, true);

        // A customer Name "[info]" is written as typed and read back as a
        // header: every later field moves up one and the last comes back empty.
        s.answer(MessageButton::Ok, QStringLiteral("Estimation Saved!"));
        // Only the first field is changed to the header lookalike.
        QStringList customer = goldenCustomer;
        customer[0] = QStringLiteral("[info]");
        QVERIFY(save(parameterTable().Current, path("info.KSVProj"), customer));
        QVERIFY(readFile(path("info.KSVProj"), ReadMode::LoadValues));
        // Each field comes back one place earlier: lines[0] holds the second golden field.
        for (int i = 0; i < 9; ++i)
            QCOMPARE(lines[std::size_t(i)], goldenCustomer[i + 1]);
        QVERIFY(lines[9].isEmpty());
    }

    // Missing power fails a check pass too, yet the application kind read so far is still
    // reported, and the program's state keeps its own.
    void checkModeVacuumWithoutPower()
    {
        ScriptedDesktopServices s;
        s.answer(MessageButton::Ok,
                 QStringLiteral("Power Mode Information is Missing! Unable to load this file."));
        QVERIFY(!readBytes("[APPLICATION]\r\nVACUUM\r\n[CURRENCY MODE]\r\n1\r\n", ReadMode::CheckOnly));
        QCOMPARE(m_read.applicationKind, 2);
        QCOMPARE(globalState().LoadedApplicationKind, 0);
    }

    void exampleProjectLoads()
    {
        const QString example = QStringLiteral(KSV_TEST_DATA "/../../examples/Example.KSVProj");
        ScriptedDesktopServices s;
        // The check pass runs against the Defaults table, as on loading a project.
        QVERIFY(readFile(example, ReadMode::CheckOnly, parameterTable().Defaults));
        for (int i = 1; i <= 20; ++i)
            parameterTable().Current[i].Value = -1;
        QVERIFY(readFile(example, ReadMode::LoadValues));
        for (int i = 1; i <= 20; ++i)
            QCOMPARE(parameterTable().Current[i].Value, parameterTable().Defaults[i].Value);
        QCOMPARE(m_read.powerInKW, false);
        QCOMPARE(m_read.currencyMode, 1);
        QCOMPARE(m_read.infoLines[2], QStringLiteral("Bright Wave Car Wash"));
        // The example file has the same 55 lines the writer produces.
        QCOMPARE(fileBytes(example).count("\r\n"), 55);
    }

    void arbitraryBytesNeverCrash()
    {
        QElapsedTimer timer;
        timer.start();
        // A fixed seed gives the same inputs on every run, so a failure can be repeated.
        QRandomGenerator random(20261212);
        const QByteArray golden = fileBytes(KSV_TEST_DATA "/projectfile/golden.KSVProj");
        // The explicit length keeps the NUL byte and the characters after it.
        const QByteArray special = QByteArray("\r\n\x1a\0;=:,-.P[]", 14);

        QList<QByteArray> inputs;
        // Edge inputs: empty, one NUL, a lone Ctrl-Z, a lone CR, a cut golden file, very long
        // lines and values, a golden file trailed by NULs and one with every line end turned into
        // Ctrl-Z.
        inputs << QByteArray() << QByteArray(1, '\0') << QByteArray("\x1a") << QByteArray("\r")
               << golden.left(400) << requiredBlock + "[INFO]\r\n" + QByteArray(100000, 'y')
               << requiredBlock + "P001=A1-01=" + QByteArray(100000, '1')
               << requiredBlock + QByteArray(100000, 'P') << golden + QByteArray(3000, '\0')
               << QByteArray(golden).replace("\r\n", "\x1a");
        // 300 generated inputs, cycling through three kinds.
        for (int n = 0; n < 300; ++n) {
            QByteArray b;
            switch (n % 3) {
            case 0: { // random bytes, any length
                // Any length from 0 to 3999 bytes, each byte any value.
                b.resize(random.bounded(4000));
                for (char& c : b)
                    c = char(random.bounded(256));
                break;
            }
            case 1: { // the golden file with bytes changed, inserted and removed
                b = golden;
                const int edits = 1 + random.bounded(20);
                // Stops early if removals have emptied the file.
                for (int e = 0; e < edits && !b.isEmpty(); ++e) {
                    const int at = random.bounded(int(b.size()));
                    // Half the time the byte comes from the characters the format gives meaning
                    // to.
                    const char c = random.bounded(2) ? special[random.bounded(int(special.size()))]
                                                     : char(random.bounded(256));
                    switch (random.bounded(3)) {
                    case 0:
                        b[at] = c;
                        break;
                    case 1:
                        b.insert(at, c);
                        break;
                    default:
                        // Removes up to 39 bytes, fewer near the end.
                        b.remove(at, random.bounded(40));
                    }
                }
                break;
            }
            default: { // shuffled lines of the golden file, some repeated, some without line end
                const QList<QByteArray> lines = golden.split('\n');
                // Up to 119 lines; about one in ten has no line end after it.
                const int count = random.bounded(120);
                for (int i = 0; i < count; ++i) {
                    b += lines[random.bounded(int(lines.size()))];
                    if (random.bounded(10))
                        b += '\n';
                }
            }
            }
            inputs << b;
        }

        int succeeded = 0;
        for (int n = 0; n < inputs.size(); ++n) {
            // Each input starts from the same table and state.
            init();
            CountingServices s;
            s.setAcceptAll(true);
            // Every fifth input, from index 2 on, cancels every message that allows it.
            s.cancelAll = n % 5 == 2;
            // Modes alternate, so each kind of input is read both ways.
            const ReadMode mode = n % 2 ? ReadMode::LoadValues : ReadMode::CheckOnly;
            const bool ok = readBytes(inputs[n], mode, QStringLiteral("fuzz.KSVProj"));
            succeeded += ok ? 1 : 0;

            // Whatever the input, the custom currency has at most five characters, an information
            // line at most 60, the mode lies from 0 to 2, success means outcome Read and every
            // value stays within its bounds.
            QVERIFY2(m_read.customCurrency.value_or(QString()).size() <= 5, qPrintable(QString::number(n)));
            for (const QString& line : m_read.infoLines)
                QVERIFY(line.size() <= 60);
            QVERIFY(m_read.currencyMode.value_or(0) >= 0 && m_read.currencyMode.value_or(0) <= 2);
            QVERIFY(ok == (m_read.outcome == ProjectReadOutcome::Read));
            for (int i = 1; i <= 20; ++i) {
                const ParameterDefinition& d = parameterTable().Current[i];
                QVERIFY(d.Value >= d.Min && d.Value <= d.Max);
            }
            // After a Cancel the read must fail, with at most one message after it, the does not
            // match that follows an out of range.
            if (s.cancels > 0) {
                QVERIFY(!ok);
                QVERIFY2(s.messagesAfterCancel <= 1, qPrintable(QString::number(n)));
            }
        }
        QVERIFY(succeeded > 0); // the mutations leave some files readable
        // All inputs together must take under 20 seconds.
        QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
    }

    // A folder where no file can be created: the file is written in place
    // when it is writable itself, and a failure leaves its old bytes.
    void saveIntoReadOnlyFolder_data()
    {
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<qint64>("sizeLimit"); // 0: none
        QTest::addColumn<int>("error");        // 0: saved
        // 0646 is writable by the owner, 0444 by nobody, and with 0666 a 600-byte file size limit
        // makes the write fail.
        QTest::newRow("writable file") << 0646 << qint64(0) << 0;
        QTest::newRow("read-only file") << 0444 << qint64(0) << EACCES;
        QTest::newRow("writable file, write stops midway") << 0666 << qint64(600) << EFBIG;
    }
    void saveIntoReadOnlyFolder()
    {
        QFETCH(int, fileMode);
        QFETCH(qint64, sizeLimit);
        QFETCH(int, error);
        QTemporaryDir top;
        QVERIFY(top.isValid());
        // The child may run as another user, who needs to enter this folder.
        QVERIFY(chmod(QFile::encodeName(top.path()).constData(), 0755) == 0);
        const QString folder = top.filePath(QStringLiteral("readonly"));
        QVERIFY(QDir().mkdir(folder));
        const QString target = folder + QStringLiteral("/site.KSVProj");
        const QByteArray old = "old project\r\n";
        putFile(target, old);
        QVERIFY(chmod(QFile::encodeName(target).constData(), mode_t(fileMode)) == 0);
        // Set last, after the file and its mode; with 0555 no entry can be added to or removed
        // from the folder.
        QVERIFY(chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        // A failed save must leave the folder as it is; a successful one changes only the target's
        // bytes.
        auto expected = folderContents(folder);
        if (error == 0) {
            // The bytes the same save gives in a folder where it may create files.
            QVERIFY(WriteProjectFile(parameterTable().Current, path("expected.KSVProj"), goldenCustomer,
                                     QDate(2026, 3, 14), QLocale(QLocale::English, QLocale::UnitedStates))
                        .written());
            expected[QStringLiteral("site.KSVProj")] = fileBytes(path("expected.KSVProj"));
        }

        const ChildResult child = runInChild([&](QByteArray& out) {
            // The super-user passes the permission checks this test depends on.
            if (geteuid() == 0) {
                // The super-user writes anywhere; try as an ordinary user.
                if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)
                    return 3;
            }
            if (sizeLimit > 0) {
                // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending
                // the process.
                signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{rlim_t(sizeLimit), rlim_t(sizeLimit)};
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                    return 4;
            }
            return writeAndReport(target, out);
        });
        // Restores access so the temporary folder can be removed, whatever the child did.
        chmod(QFile::encodeName(folder).constData(), 0755);
        // Exit status 3 means the child could not switch users.
        if (child.status == 3)
            QSKIP("cannot change to an ordinary user to test a read-only folder");
        QCOMPARE(child.status, 0);
        const QStringList messages = error == 0 ? QStringList{"true", "I|Estimation Saved!"}
                                                : QStringList{"false", "W|" + systemText(error)};
        // SkipEmptyParts drops the empty piece after the last line end.
        QCOMPARE(QString::fromUtf8(child.output).split('\n', Qt::SkipEmptyParts), messages);
        QCOMPARE(folderContents(folder), expected);
        struct stat info;
        QVERIFY(stat(QFile::encodeName(target).constData(), &info) == 0);
        // Writing in place must keep the file's permission bits.
        QCOMPARE(int(info.st_mode & 07777), fileMode);
    }

    void saveFailsMidway()
    {
        // The file may grow to 600 bytes only: the write stops within the
        // parameter lines, as on a disk that fills up.
        const QString target = path("midway.KSVProj");
        const QByteArray old = "old project\r\n";
        putFile(target, old);
        // The whole folder is compared, so a leftover file from the failed save would show.
        const auto before = folderContents(m_dir.path());
        const ChildResult child = runInChild([&](QByteArray& out) {
            // The limit holds only in the child; the parent's own writes stay unlimited.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{600, 600};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 3;
            return writeAndReport(target, out);
        });
        QCOMPARE(child.status, 0);
        QCOMPARE(QString::fromUtf8(child.output).split('\n', Qt::SkipEmptyParts),
                 (QStringList{"false", "W|" + systemText(EFBIG)}));
        // The old bytes are still there and nothing was added.
        QCOMPARE(folderContents(m_dir.path()), before);
    }

    void saveOnFullDisk()
    {
        // A real full file system: a tmpfs of two pages in a private mount
        // namespace, the old file taking one of them.
        QTemporaryDir top;
        QVERIFY(top.isValid());
        const QString mountPoint = top.path();
        const QString target = mountPoint + QStringLiteral("/full.KSVProj");
        QStringList customer;
        // Ten 590-character fields make the new file larger than the single free page.
        for (int i = 0; i < 10; ++i)
            customer << QString(590, QLatin1Char('a' + i)); // the new file needs two pages
        const ChildResult child = runInChild([&](QByteArray& out) {
            // A private mount namespace with recursive private propagation keeps the small tmpfs
            // invisible outside the child; without the needed rights the child reports 3 and the
            // test is skipped.
            if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("ksvfull", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=8k") != 0)
                return 3;
            QFile old(target);
            if (!old.open(QIODevice::WriteOnly) || old.write("old project\r\n") != 13)
                return 4;
            old.close();
            // Recorded inside the child, where the small file system is mounted.
            const QByteArray before = fileBytes(target);
            const QStringList namesBefore = QDir(mountPoint).entryList(QDir::Files | QDir::Hidden);
            writeAndReport(target, out, customer);
            // Adds "changed" when the old bytes or the set of names differ, which breaks the
            // parent's comparison of the two expected lines.
            if (fileBytes(target) != before ||
                QDir(mountPoint).entryList(QDir::Files | QDir::Hidden) != namesBefore)
                out += "changed\n";
            return 0;
        });
        if (child.status == 3)
            QSKIP("mounting a small file system is not permitted here");
        QCOMPARE(child.status, 0);
        QCOMPARE(QString::fromUtf8(child.output).split('\n', Qt::SkipEmptyParts),
                 (QStringList{"false", "W|" + systemText(ENOSPC)}));
    }
};

// Runs the tests with a console application object and no GUI.
QTEST_GUILESS_MAIN(TestProjectFile)
#include "tst_projectfile.moc"
