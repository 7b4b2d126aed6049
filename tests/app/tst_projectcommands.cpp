/*
 * Drives ProjectCommands through scripted dialog answers and a recording host, checking the save,
 * save-as, close, new, open and recent-file commands against the shared global state, the
 * parameter table, the analysis texts, the files written and the settings store. Each test builds
 * a ScriptedDesktopServices object, queues file names and message answers, calls one or more
 * commands and then compares the results. init() rebuilds the global state, the parameter table,
 * the host, the texts and the settings folder, so no test sees another's leftovers. Checking
 * pendingAnswers() against zero confirms that every scripted question was actually asked.
 */
#include "analysis/AnalysisTexts.h"
#include "app/ProjectCommands.h"
#include "common/GlobalState.h"
#include "common/TReg.h"
#include "model/ParameterTable.h"
#include "support/ScriptedDesktopServices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Records what the commands ask of the main window.
class FakeHost : public ProjectCommandsHost
{
public:
    // Tests preset this to a known string so that a command which should not retitle the window
    // can be caught.
    QString title;
    int guideShown = 0;
    int formShown = 0;
    int statusUpdates = 0;
    int unitsApplied = 0;
    // Copied into GuideAccepted each time showGuide runs, so a test decides whether the
    // new-project guide counts as accepted or cancelled.
    bool acceptGuide = true;
    // Replaced, not appended, on every call, so it holds only the captions from the latest
    // refresh.
    QStringList recentCaptions;

    void setMainWindowTitle(const QString& t) override { title = t; }
    void showGuide() override
    {
        ++guideShown;
        // The tests expect the analysis form to follow the guide only when this flag ends up true.
        globalState().GuideAccepted = acceptGuide;
    }
    void showAnalysisForm() override { ++formShown; }
    void updateStatusLine() override { ++statusUpdates; }
    void showRecentEntries(const QStringList& captions) override { recentCaptions = captions; }
    void applyUnitsToProperties() override { ++unitsApplied; }
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array, so a missing file compares equal to an
    // empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Exact text expected whenever a save or the active-project command runs without a project.
const QString NoProject = QStringLiteral(
    "There is currently no active project. Start a new project by clicking on the \"New Project\" button.");

} // namespace

class TestProjectCommands : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Reset in init() by assigning a fresh value, which also resets acceptGuide to true.
    FakeHost m_host;
    AnalysisTextMap m_texts;

    // Every project and settings file a test touches lives inside the temporary directory.
    QString path(const QString& name) const { return m_dir.filePath(name); }

    void writeText(const QString& name, const QByteArray& bytes)
    {
        QFile f(path(name));
        // On failure QVERIFY returns from this helper only, but the failure is still recorded
        // against the running test.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A project that was started and changed, never saved.
    void startChangedProject()
    {
        // Active, modified and without a file name, so any save has to go through the Save As
        // dialog.
        globalState().ProjectActive = true;
        globalState().ProjectModified = true;
        globalState().ProjectFileName.clear();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Points XDG_CONFIG_HOME into the temporary directory once, before any test writes
        // settings.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
    }

    void init()
    {
        InitGlobalState();
        // The table is emptied before BuildParameterTable so that values taken from a loaded file
        // do not carry over into the next test.
        parameterTable() = ParameterTable{};
        BuildParameterTable();
        m_host = FakeHost{};
        m_texts = AnalysisTextMap{};
        // Removing the config folder drops recent-file entries and program keys written by the
        // previous test.
        QDir(m_dir.filePath("config")).removeRecursively();
    }

    // typed is the name the dialog returns, saved the file expected on disk, warned whether the
    // extension warning is expected. Only the last suffix is replaced: my.site.bak becomes
    // my.site.KSVProj. site2.ksvproj differs only in case, so no warning appears, yet it is still
    // saved as site2.KSVProj.
    void saveAsFixesTheExtension_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<bool>("warned");
        QTest::newRow("txt") << "site.txt"
                             << "site.KSVProj" << true;
        QTest::newRow("lower case") << "site2.ksvproj"
                                    << "site2.KSVProj" << false;
        QTest::newRow("none") << "site3"
                              << "site3.KSVProj" << false;
        QTest::newRow("two points") << "my.site.bak"
                                    << "my.site.KSVProj" << true;
    }
    void saveAsFixesTheExtension()
    {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QFETCH(bool, warned);
        ScriptedDesktopServices desktop;
        ProjectCommands commands(m_host, m_texts);
        startChangedProject();
        // Lets the test find the project name, with its CRLF ending, in the written file.
        m_texts.setText("PROJECTNAME", "Main Street");
        desktop.queueSaveFileName(path(typed));
        // The warning answer is queued only for rows that expect it, and it comes before the save
        // confirmation.
        if (warned)
            desktop.answer(MessageButton::Ok,
                           "The Extension specified does not match the program's file extension, the program "
                           "will automatically update the specified extension to the correct extension.");
        desktop.answer(MessageButton::Ok, "Estimation Saved!");
        QVERIFY(commands.SaveAsLargeButton1Click());
        QCOMPARE(desktop.pendingAnswers(), 0);
        QCOMPARE(desktop.fileDialogs().front().title,
                 QStringLiteral("Save Kestrova Energy Saving Estimator File"));
        QCOMPARE(desktop.fileDialogs().front().filter,
                 QStringLiteral("Kestrova Energy Saving Estimator Files (*.KSVProj)|*.KSVProj|)"));
        // With no earlier project the dialog starts on a default file name instead of a folder.
        QCOMPARE(desktop.fileDialogs().front().directory, QStringLiteral("KV_Project.KSVProj"));
        QVERIFY(QFile::exists(path(saved)));
        QCOMPARE(globalState().ProjectFileName, path(saved));
        QVERIFY(!globalState().ProjectModified);
        // Both the in-memory recent list and the first history slot in the settings receive the
        // saved path.
        QCOMPARE(globalState().RecentFiles[0], path(saved));
        QCOMPARE(TReg(TReg::programKey()).ReadString("FHIS", "H1"), path(saved));
        QVERIFY(readAll(path(saved)).contains("Main Street\r\n"));
    }

    void replacingRefusedLeavesEverything()
    {
        ScriptedDesktopServices desktop;
        ProjectCommands commands(m_host, m_texts);
        writeText("old.KSVProj", "precious");
        startChangedProject();
        globalState().ProjectFileName = path("current.KSVProj");
        globalState().RecentFiles[0] = path("current.KSVProj");
        desktop.queueSaveFileName(path("old.KSVProj"));
        // The question joins the path and the text with a single carriage return.
        desktop.answer(MessageButton::No,
                       path("old.KSVProj") + " already exists!\rDo you want to replace it");
        QVERIFY(!commands.SaveAsLargeButton1Click());
        // A refused replace shows a warning, returns false and leaves the old file, the project
        // name, the recent list and the modified flag unchanged.
        QCOMPARE(desktop.messages().front().kind, MessageKind::Warning);
        QCOMPARE(readAll(path("old.KSVProj")), QByteArray("precious"));
        QCOMPARE(globalState().ProjectFileName, path("current.KSVProj"));
        QCOMPARE(globalState().RecentFiles[0], path("current.KSVProj"));
        QVERIFY(globalState().ProjectModified);
    }

    void savingWithoutAProject()
    {
        ScriptedDesktopServices desktop;
        ProjectCommands commands(m_host, m_texts);
        // One answer per command: save, save as and the active-project command each show the same
        // information message.
        desktop.answer(MessageButton::Ok, NoProject);
        desktop.answer(MessageButton::Ok, NoProject);
        desktop.answer(MessageButton::Ok, NoProject);
        QVERIFY(!commands.SavefilebuttonClick());
        QVERIFY(!commands.SaveAsLargeButton1Click());
        commands.ActiveLargeButton1Click();
        QCOMPARE(desktop.messages().size(), 3);
        QCOMPARE(desktop.messages().front().kind, MessageKind::Information);
        // The active-project command must not open the form when there is no project.
        QCOMPARE(m_host.formShown, 0);
    }

    void closingAsksOnlyWhenSomethingIsUnsaved()
    {
        ScriptedDesktopServices desktop;
        ProjectCommands commands(m_host, m_texts);
        startChangedProject();
        // Cancel refuses the close and keeps the project active.
        desktop.answer(MessageButton::Cancel, "Save active project?");
        QVERIFY(!commands.FormCloseQuery());
        QVERIFY(globalState().ProjectActive);
        QCOMPARE(desktop.messages().front().kind, MessageKind::Information);
        QCOMPARE(desktop.messages().front().buttons,
                 MessageButton::Yes | MessageButton::No | MessageButton::Cancel);

        // Yes saves through Save As; afterwards closing asks nothing.
        desktop.answer(MessageButton::Yes, "Save active project?");
        desktop.queueSaveFileName(path("closing.KSVProj"));
        desktop.answer(MessageButton::Ok, "Estimation Saved!");
        QVERIFY(commands.FormCloseQuery());
        QVERIFY(QFile::exists(path("closing.KSVProj")));
        // A successful close query ends the project.
        QVERIFY(!globalState().ProjectActive);
        // Reactivated without a change, so the following query has nothing unsaved to ask about.
        globalState().ProjectActive = true;
        QVERIFY(commands.FormCloseQuery()); // nothing unsaved: no question
        QCOMPARE(desktop.pendingAnswers(), 0);
    }

    void aFailedSaveKeepsTheProgramOpen()
    {
        ScriptedDesktopServices desktop;
        ProjectCommands commands(m_host, m_texts);
        startChangedProject();
        // The folder does not exist, so the direct save to this name fails with the system error
        // text shown.
        globalState().ProjectFileName = path("no-such-folder/site.KSVProj");
        desktop.answer(MessageButton::Yes, "Save active project?");
        // The error answer is the system message, and the close is refused with the project still
        // modified.
        desktop.answer(MessageButton::Ok, "No such file or directory");
        QVERIFY(!commands.FormCloseQuery());
        QVERIFY(globalState().ProjectActive);
        QVERIFY(globalState().ProjectModified);

        // A cancelled Save As dialog keeps it open too.
        globalState().ProjectFileName.clear();
        desktop.answer(MessageButton::Yes, "Save active project?");
        QVERIFY(!commands.FormCloseQuery());
        QVERIFY(globalState().ProjectActive);
        QVERIFY(globalState().ProjectModified);
        QCOMPARE(desktop.pendingAnswers(), 0);
    }

    // "Save active project?" answered Yes, and the project is not saved after
    // all: every command that would close it stops, and it stays as it was.
    void anUnsavedYesStopsTheCommand_data()
    {
        // Four commands by three ways a save can fall through make twelve rows, named like "open,
        // fail".
        QTest::addColumn<QString>("command"); // close, new, open, reopen
        QTest::addColumn<QString>("save");    // how the save ended: cancel, refuse, fail
        const QStringList commands{"close", "new", "open", "reopen"};
        for (const QString& command : commands)
            for (const char* save : {"cancel", "refuse", "fail"})
                QTest::addRow("%s, %s", qPrintable(command), save) << command << QString::fromLatin1(save);
    }
    void anUnsavedYesStopsTheCommand()
    {
        QFETCH(QString, command);
        QFETCH(QString, save);
        // Used by the refuse rows to show that declining the replace leaves the existing bytes
        // alone.
        writeText("taken.KSVProj", "old bytes");
        // A minimal readable project in the first recent slot, so reopening through HISClick(1)
        // would have something to load.
        writeText("other.KSVProj", "[APPLICATION]\r\nFAN\r\n[POWER]\r\nKW\r\n[CURRENCY MODE]\r\n0\r\n");
        startChangedProject();
        GlobalState& g = globalState();
        g.RecentFiles[0] = path("other.KSVProj");
        m_host.title = QStringLiteral("before");
        ScriptedDesktopServices desktop;
        desktop.answer(MessageButton::Yes, "Save active project?");
        if (save == QLatin1String("cancel")) {
            // no name chosen in the Save As dialog
        } else if (save == QLatin1String("refuse")) {
            desktop.queueSaveFileName(path("taken.KSVProj"));
            desktop.answer(MessageButton::No,
                           path("taken.KSVProj") + " already exists!\rDo you want to replace it");
        } else {
            // A set file name makes the save write directly, skipping the dialog, into a folder
            // that does not exist.
            g.ProjectFileName = path("no-such-folder/site.KSVProj");
            desktop.answer(MessageButton::Ok, "No such file or directory");
        }
        // Captured after the fail branch, so it holds the name in effect when the command runs.
        const QString fileName = g.ProjectFileName;
        ProjectCommands commands(m_host, m_texts);
        if (command == QLatin1String("close"))
            QVERIFY(!commands.FormCloseQuery());
        else if (command == QLatin1String("new"))
            commands.NewProjectClick();
        else if (command == QLatin1String("open"))
            commands.OpenfilebuttonClick();
        else
            commands.HISClick(1);
        QCOMPARE(desktop.pendingAnswers(), 0);
        // Cancel and refuse each pass through exactly one Save As dialog; fail writes without one.
        // No Open dialog is counted because the command stops before reaching it.
        QCOMPARE(desktop.fileDialogs().size(), save == QLatin1String("fail") ? 0 : 1); // only Save As
        QVERIFY(g.ProjectActive);
        QVERIFY(g.ProjectModified);
        QCOMPARE(g.ProjectFileName, fileName);
        QCOMPARE(m_host.title, QStringLiteral("before"));
        QCOMPARE(m_host.guideShown, 0);
        QCOMPARE(m_host.formShown, 0);
        QCOMPARE(readAll(path("taken.KSVProj")), QByteArray("old bytes"));
    }

    void newProject_data()
    {
        // Stored as int and cast back to MessageButton when the question is scripted.
        QTest::addColumn<int>("answer"); // to "Save active project?", 0 when not asked
        QTest::addColumn<bool>("acceptGuide");
        QTest::addColumn<bool>("guideShown");
        QTest::addColumn<bool>("activeAfter");
        QTest::newRow("cancel keeps everything") << int(MessageButton::Cancel) << true << false << true;
        QTest::newRow("no, guide accepted") << int(MessageButton::No) << true << true << true;
        // Answering No closes the old project, so a cancelled guide leaves no active project at
        // all.
        QTest::newRow("no, guide cancelled") << int(MessageButton::No) << false << true << false;
    }
    void newProject()
    {
        QFETCH(int, answer);
        QFETCH(bool, acceptGuide);
        QFETCH(bool, guideShown);
        QFETCH(bool, activeAfter);
        ScriptedDesktopServices desktop;
        ProjectCommands commands(m_host, m_texts);
        startChangedProject();
        globalState().ProjectFileName = path("earlier.KSVProj");
        m_host.acceptGuide = acceptGuide;
        desktop.answer(MessageButton(answer), "Save active project?");
        commands.NewProjectClick();
        QCOMPARE(m_host.guideShown, guideShown ? 1 : 0);
        // The form follows only an accepted guide.
        QCOMPARE(m_host.formShown, guideShown && acceptGuide ? 1 : 0);
        QCOMPARE(globalState().ProjectActive, activeAfter);
        // Once the guide has run, the file name is cleared, the title loses its file part and
        // AnalysisKind is expected to be 1.
        if (guideShown) {
            QCOMPARE(globalState().ProjectFileName, QString());
            QCOMPARE(m_host.title, QStringLiteral("Kestrova Energy Saving Estimator"));
            QCOMPARE(globalState().AnalysisKind, 1);
        } else {
            QCOMPARE(globalState().ProjectFileName, path("earlier.KSVProj"));
        }
    }

    void openReadsCheckThenLoad()
    {
        ScriptedDesktopServices desktop;
        ProjectCommands commands(m_host, m_texts);
        // A file with an out-of-range motor power: both messages, in the check
        // pass nothing is said, so they come from the load pass.
        writeText("range.KSVProj", "[APPLICATION]\r\nFAN\r\n[POWER]\r\nKW\r\n[CURRENCY MODE]\r\n0\r\n"
                                   "[DATA ENERGY SAVER]\r\nP005=A1-05=9999.0;\r\n[INFO]\r\nJane\r\n");
        desktop.queueOpenFileName(path("range.KSVProj"));
        desktop.answer(MessageButton::Ok, "Parameter A1-05 out of range !");
        desktop.answer(MessageButton::Ok, "Parameter A1-05 does not match !");
        commands.OpenfilebuttonClick();
        QCOMPARE(desktop.pendingAnswers(), 0);
        QCOMPARE(desktop.fileDialogs().front().title,
                 QStringLiteral("Open Kestrova Energy Saving Estimator File"));
        QCOMPARE(desktop.fileDialogs().front().filter, QStringLiteral("Energy Files (*.KSVProj)|*.KSVProj|"));
        // An empty directory is expected because no project has been opened before.
        QCOMPARE(desktop.fileDialogs().front().directory, QString()); // nothing opened before
        // The out-of-range value is not taken: entry 5 is expected to hold 120.0 afterwards.
        QCOMPARE(parameterTable().Current[5].Value, 120.0f);
        QVERIFY(globalState().ProjectActive);
        QCOMPARE(m_host.formShown, 1);
        QCOMPARE(m_host.title, QStringLiteral("Kestrova Energy Saving Estimator: range.KSVProj"));
        // The [INFO] line goes to PREPFOR, while PROJECTNAME is expected to be empty.
        QCOMPARE(m_texts.text("PREPFOR"), QStringLiteral("Jane"));
        QCOMPARE(m_texts.text("PROJECTNAME"), QString());
        QCOMPARE(globalState().CurrencyMode, 1);
        QVERIFY(globalState().PowerInKW);
        QCOMPARE(m_host.unitsApplied, 1);
        const TReg reg(TReg::programKey());
        // Loading writes the power and currency choices to the program settings as well as to the
        // global state.
        QCOMPARE(reg.ReadString("PROGRAM", "PS"), QStringLiteral("1"));
        QCOMPARE(reg.ReadString("PROGRAM", "CS"), QStringLiteral("1"));
        QCOMPARE(globalState().RecentFiles[0], path("range.KSVProj"));

        // The next Open starts in the folder of the last project.
        globalState().ProjectModified = false;
        commands.OpenfilebuttonClick();
        QCOMPARE(desktop.fileDialogs().back().directory, m_dir.path());
    }

    // A file for another application kind still becomes the active project, but without the
    // analysis form.
    void anOtherKindOfApplicationBecomesActiveWithoutTheForm()
    {
        ScriptedDesktopServices desktop;
        ProjectCommands commands(m_host, m_texts);
        writeText("tower.KSVProj",
                  "[APPLICATION]\r\nCOOLING TOWER\r\n[POWER]\r\nHP\r\n[CURRENCY MODE]\r\n1\r\n");
        desktop.queueOpenFileName(path("tower.KSVProj"));
        commands.OpenfilebuttonClick();
        QVERIFY(globalState().ProjectActive);
        QCOMPARE(m_host.formShown, 0);
        const int statusUpdates = m_host.statusUpdates;
        // The active-project command opens the form for it and refreshes the status line once.
        commands.ActiveLargeButton1Click();
        QCOMPARE(m_host.formShown, 1);
        QCOMPARE(m_host.statusUpdates, statusUpdates + 1); // the name may have changed in the form
    }

    // Another project is opened only when its file is read: a cancelled dialog
    // or a failed read leaves the open one as it was.
    void aFailedOrCancelledOpenKeepsTheOpenProject_data()
    {
        // Two values of modified times four ways to fail make eight rows; modified rows add a save
        // question answered No.
        QTest::addColumn<QString>("how"); // dialog, read, reopen, missing
        QTest::addColumn<bool>("modified");
        for (bool modified : {false, true}) {
            const char* m = modified ? "changed, No" : "unchanged";
            QTest::addRow("dialog cancelled, %s", m) << "dialog" << modified;
            QTest::addRow("read failed, %s", m) << "read" << modified;
            QTest::addRow("reopen failed, %s", m) << "reopen" << modified;
            QTest::addRow("reopened file missing, %s", m) << "missing" << modified;
        }
    }
    void aFailedOrCancelledOpenKeepsTheOpenProject()
    {
        QFETCH(QString, how);
        QFETCH(bool, modified);
        ScriptedDesktopServices desktop;
        ProjectCommands commands(m_host, m_texts);
        GlobalState& g = globalState();
        g.ProjectActive = true;
        g.ProjectModified = modified;
        g.ProjectFileName = path("site.KSVProj");
        m_host.title = QStringLiteral("Kestrova Energy Saving Estimator: site.KSVProj");
        writeText("empty.KSVProj", "");
        // The missing row points at a file that is never written; the other rows point at the
        // empty file.
        g.RecentFiles[0] = path(how == QLatin1String("missing") ? "gone.KSVProj" : "empty.KSVProj");
        if (modified)
            desktop.answer(MessageButton::No, "Save active project?");
        if (how == QLatin1String("dialog"))
            desktop.queueOpenFileName(QString());
        else if (how == QLatin1String("read"))
            desktop.queueOpenFileName(path("empty.KSVProj"));
        if (how == QLatin1String("missing")) {
            desktop.answer(MessageButton::Ok, "File does not exist!");
        } else if (how != QLatin1String("dialog")) {
            desktop.answer(MessageButton::Ok,
                           "Application Information is Missing! Unable to load this file.");
            desktop.answer(MessageButton::Ok, "Power Mode Information is Missing! Unable to load this file.");
            desktop.answer(MessageButton::Ok,
                           "Currency Mode Information is Missing! Unable to load this file.");
        }
        if (how == QLatin1String("dialog") || how == QLatin1String("read"))
            commands.OpenfilebuttonClick();
        else
            commands.HISClick(1);
        QCOMPARE(desktop.pendingAnswers(), 0);
        QVERIFY(g.ProjectActive);
        QCOMPARE(g.ProjectModified, modified);
        QCOMPARE(g.ProjectFileName, path("site.KSVProj"));
        QCOMPARE(m_host.title, QStringLiteral("Kestrova Energy Saving Estimator: site.KSVProj"));
        // Exactly one status-line update is expected even though no project was opened.
        QCOMPARE(m_host.statusUpdates, 1);
        QCOMPARE(m_host.formShown, 0);
        // An empty second slot shows that nothing was pushed into the recent list.
        QCOMPARE(g.RecentFiles[1], QString()); // nothing added

        // Save still writes the open project.
        desktop.answer(MessageButton::Ok, "Estimation Saved!");
        QVERIFY(commands.SavefilebuttonClick());
        QVERIFY(QFile::exists(path("site.KSVProj")));
    }

    void aFailedReadChangesNothing_data()
    {
        QTest::addColumn<bool>("reopen"); // a recent entry (load only) instead of the Open dialog
        QTest::addColumn<bool>("withCurrencyMode");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("cancelAt"); // the message answered Cancel, -1 none
        QTest::newRow("open, Cancel on line 30") << false << true << QStringList{"Error in line : 30 !"} << 0;
        QTest::newRow("reopen, Cancel on line 30")
            << true << true << QStringList{"Error in line : 30 !"} << 0;
        QTest::newRow("reopen, currency mode missing")
            << true << false
            << QStringList{"Error in line : 28 !",
                           "Currency Mode Information is Missing! Unable to load this file."}
            << -1;
    }
    void aFailedReadChangesNothing()
    {
        QFETCH(bool, reopen);
        QFETCH(bool, withCurrencyMode);
        QFETCH(QStringList, messages);
        QFETCH(int, cancelAt);

        // Every value of the file differs from what the program holds, and
        // every parameter line before the bad one is in range.
        QByteArray file = "[APPLICATION]\r\nVACUUM\r\n[POWER]\r\nKW\r\n";
        if (withCurrencyMode)
            file += "[CURRENCY MODE]\r\n2\r\n";
        file += "[CUSTOM CURRENCY]\r\nkr\r\n[DATA ENERGY SAVER]\r\n";
        // Each entry i is set to its own maximum, so every value is in range; i = 5 gives
        // "P005=A1-05=<Max>;" with three- and two-digit zero padding.
        for (int i = 1; i <= 20; ++i)
            file += QStringLiteral("P%1=A1-%2=%3;\r\n")
                        .arg(i, 3, 10, QLatin1Char('0'))
                        .arg(i, 2, 10, QLatin1Char('0'))
                        .arg(qint64(parameterTable().Current[i].Max))
                        .toLatin1();
        // A repeated entry with a non-numeric value: the bad line that has to stop the read.
        file += "P001=A1-01=x;\r\n[INFO]\r\nJane\r\nEngineer\r\n";
        writeText("bad.KSVProj", file);

        GlobalState& g = globalState();
        // Every preset value differs from the file's, so any value copied in from the file would
        // show.
        g.PowerInKW = false;
        g.CurrencyMode = 0;
        g.CurrencySymbol = QStringLiteral("EUR");
        g.CustomCurrency = QStringLiteral("OLD");
        g.LoadedApplicationKind = 1;
        g.InfoLines[0] = QStringLiteral("Before");
        g.RecentFiles = {path("bad.KSVProj"), QString(), QString(), QString()};
        for (const QString& name : CustomerFieldNames())
            m_texts.setText(name, name + QStringLiteral(" before"));
        TReg reg(TReg::programKey());
        // Preset settings values catch any write that a failed load makes to the program settings.
        reg.WriteString("PROGRAM", "PS", "0");
        reg.WriteString("PROGRAM", "CS", "0");
        reg.WriteString("PROGRAM", "CC", "OLD");
        // Copies taken before the command, for comparing once it has run.
        const ParameterList table = parameterTable().Current;
        const AnalysisTextMap texts = m_texts;

        ScriptedDesktopServices desktop;
        for (int i = 0; i < messages.size(); ++i)
            desktop.answer(i == cancelAt ? MessageButton::Cancel : MessageButton::Ok, messages[i]);
        ProjectCommands commands(m_host, m_texts);
        if (reopen) {
            commands.HISClick(1);
        } else {
            desktop.queueOpenFileName(path("bad.KSVProj"));
            commands.OpenfilebuttonClick();
        }
        QCOMPARE(desktop.pendingAnswers(), 0);

        for (int i = 1; i <= 20; ++i)
            QCOMPARE(parameterTable().Current[i].Value, table[i].Value);
        for (const QString& name : CustomerFieldNames())
            QCOMPARE(m_texts.text(name), texts.text(name));
        QCOMPARE(g.PowerInKW, false);
        QCOMPARE(g.CurrencyMode, 0);
        QCOMPARE(g.CurrencySymbol, QStringLiteral("EUR"));
        QCOMPARE(g.CustomCurrency, QStringLiteral("OLD"));
        QCOMPARE(g.LoadedApplicationKind, 1);
        QCOMPARE(g.InfoLines[0], QStringLiteral("Before"));
        QCOMPARE(g.InfoLines[1], QString());
        // The project was never active, and a failed read must not activate it.
        QVERIFY(!g.ProjectActive);
        QCOMPARE(g.ProjectFileName, QString());
        QCOMPARE(g.RecentFiles[0], path("bad.KSVProj"));
        QCOMPARE(m_host.unitsApplied, 0);
        QCOMPARE(m_host.formShown, 0);
        QCOMPARE(reg.ReadString("PROGRAM", "PS"), QStringLiteral("0"));
        QCOMPARE(reg.ReadString("PROGRAM", "CS"), QStringLiteral("0"));
        QCOMPARE(reg.ReadString("PROGRAM", "CC"), QStringLiteral("OLD"));
    }

    void aSuccessfulReadAppliesTheFile()
    {
        // The same file without its bad line: every value comes in.
        QByteArray file = "[APPLICATION]\r\nVACUUM\r\n[POWER]\r\nKW\r\n[CURRENCY MODE]\r\n2\r\n"
                          "[CUSTOM CURRENCY]\r\nkr\r\n[DATA ENERGY SAVER]\r\n";
        for (int i = 1; i <= 20; ++i)
            file += QStringLiteral("P%1=A1-%2=%3;\r\n")
                        .arg(i, 3, 10, QLatin1Char('0'))
                        .arg(i, 2, 10, QLatin1Char('0'))
                        .arg(qint64(parameterTable().Current[i].Max))
                        .toLatin1();
        file += "[INFO]\r\nJane\r\nEngineer\r\n";
        writeText("good.KSVProj", file);
        GlobalState& g = globalState();
        g.CurrencyMode = 0;
        g.CustomCurrency = QStringLiteral("OLD");
        m_texts.setText("PROJECTNAME", "Before");

        ScriptedDesktopServices desktop;
        ProjectCommands commands(m_host, m_texts);
        g.RecentFiles[0] = path("good.KSVProj");
        commands.HISClick(1);
        QVERIFY(g.ProjectActive);
        for (int i = 1; i <= 20; ++i)
            QCOMPARE(parameterTable().Current[i].Value, parameterTable().Current[i].Max);
        QCOMPARE(m_texts.text("PREPFOR"), QStringLiteral("Jane"));
        QCOMPARE(m_texts.text("Titlefor"), QStringLiteral("Engineer"));
        QCOMPARE(m_texts.text("PROJECTNAME"), QString());
        // VACUUM is expected to set the loaded application kind to 2 and the application name to
        // match.
        QCOMPARE(g.LoadedApplicationKind, 2);
        QCOMPARE(g.ApplicationName, QStringLiteral("VACUUM"));
        QVERIFY(g.PowerInKW);
        // The file's custom currency reaches both the global state and the CC settings value.
        QCOMPARE(g.CurrencyMode, 1);
        QCOMPARE(g.CurrencySymbol, QStringLiteral("$"));
        QCOMPARE(g.CustomCurrency, QStringLiteral("kr"));
        QCOMPARE(TReg(TReg::programKey()).ReadString("PROGRAM", "CC"), QStringLiteral("kr"));
    }

    void recentList()
    {
        ScriptedDesktopServices desktop;
        ProjectCommands commands(m_host, m_texts);
        writeText("a.KSVProj", "[APPLICATION]\r\nFAN\r\n[POWER]\r\nHP\r\n[CURRENCY MODE]\r\n1\r\n");
        writeText("*b.KSVProj", "x");
        // The missing file is added first, then a.KSVProj twice.
        commands.AddRecentFile(path("gone.KSVProj"));
        commands.AddRecentFile(path("a.KSVProj"));
        commands.AddRecentFile(path("a.KSVProj"));
        // The caption list shows a single a.KSVProj: the duplicate is collapsed and the missing
        // file gets no caption.
        QCOMPARE(m_host.recentCaptions, (QStringList{path("a.KSVProj"), QString(), QString(), QString()}));
        // The settings keep both copies until the next add.
        const TReg reg(TReg::programKey());
        QCOMPARE(reg.ReadString("FHIS", "H2"), path("a.KSVProj"));
        QCOMPARE(reg.ReadString("FHIS", "H3"), path("gone.KSVProj"));

        // The first entry starts with "*", and the test expects an empty caption for it even
        // though the file after the star exists.
        globalState().RecentFiles = {QStringLiteral("*") + path("a.KSVProj"), path("a.KSVProj"), QString(),
                                     QString()};
        commands.RefreshRecentMenu();
        QCOMPARE(m_host.recentCaptions, (QStringList{QString(), path("a.KSVProj"), QString(), QString()}));

        // Reopening a file that has gone.
        globalState().RecentFiles[2] = path("gone.KSVProj");
        desktop.answer(MessageButton::Ok, "File does not exist!");
        commands.HISClick(3);
        // The missing file is reported as an error message.
        QCOMPARE(desktop.messages().back().kind, MessageKind::Error);

        // Reopening reads once, in load mode, and does not touch the list;
        // the status line follows.
        const int statusUpdates = m_host.statusUpdates;
        // HISClick(2) reads RecentFiles[1], the plain a.KSVProj entry, and loads it.
        commands.HISClick(2);
        QCOMPARE(m_host.statusUpdates, statusUpdates + 1);
        QVERIFY(globalState().ProjectActive);
        QCOMPARE(globalState().ProjectFileName, path("a.KSVProj"));
        QCOMPARE(m_host.title, QStringLiteral("Kestrova Energy Saving Estimator: a.KSVProj"));
        // The starred first entry is still in place, which shows that reopening did not reorder
        // the list.
        QCOMPARE(globalState().RecentFiles[0], QStringLiteral("*") + path("a.KSVProj"));
    }
};

// Runs without a GUI application, since every dialog and message goes through the scripted desktop
// services.
QTEST_GUILESS_MAIN(TestProjectCommands)
#include "tst_projectcommands.moc"
