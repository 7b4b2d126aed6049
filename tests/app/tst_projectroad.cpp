/*
 * Drives the whole program through its GUI with Qt Test. Each test writes settings with
 * laterStart, starts the program and shows the main window, then presses toolbar buttons, File
 * menu entries or recent entries. Callbacks registered with whenModal act inside the guide, the
 * analysis form or the properties dialog while each sits in its modal loop. A
 * ScriptedDesktopServices object per test hands out queued file names and message answers and
 * records the messages, beeps and file dialogs. The test then compares those records with the
 * global state, the parameter table, the status panels and the bytes of the saved project files.
 * Callbacks and answers must be registered before the action that opens the window or asks the
 * question, since that action returns only after the modal work is done.
 */
#include "analysis/TFANFORM.h"
#include "app/TForm1.h"
#include "app/TGuideIt.h"
#include "app/TWelc.h"
#include "common/GlobalState.h"
#include "common/TReg.h"
#include "model/ParameterTable.h"
#include "properties/TMULTIP.h"
#include "support/GuiTestSupport.h"
#include "support/ScriptedDesktopServices.h"
#include "support/SettingsTestSupport.h"
#include "support/ShellTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>

// The road of an estimation through the real program: main window, toolbar
// and File menu, guide, analysis form, project files and the recent list.
// Runs under a real X server, since the leave-field checks and the storing
// of the fields follow focus and window activation.

namespace {

// Looks the button up by object name through the support helper child, so a renamed button fails
// here rather than later.
QPushButton* button(QWidget* form, const QString& name)
{
    return child<QPushButton>(form, name);
}

// Uses a real mouse click rather than QAbstractButton::click, so the press reaches the button as a
// user's click would, and the leave-field handling described above can run first.
void click(QWidget* form, const QString& buttonName)
{
    QTest::mouseClick(button(form, buttonName), Qt::LeftButton);
}

// Matches the whole text, mnemonic ampersand included (the guide's "&Continue"), and skips buttons
// hidden inside the form; qFatal ends the run, so the trailing return is never reached.
QPushButton* buttonWithText(QWidget* form, const QString& text)
{
    for (QPushButton* b : form->findChildren<QPushButton*>())
        if (b->text() == text && b->isVisibleTo(form))
            return b;
    qFatal("no button %s", qPrintable(text));
    return nullptr;
}

// Matches the action text exactly, ampersand and dots included, as in "Save &As..."; qFatal aborts
// on a miss so that callers can dereference the result directly.
QAction* fileEntry(const QString& text)
{
    for (QAction* a : program().mainWindow()->fileMenu()->actions())
        if (a->text() == text)
            return a;
    qFatal("no File menu entry %s", qPrintable(text));
    return nullptr;
}

// Recent-file actions carry the object names HIS1, HIS2 and so on, numbered from 1; a number
// without an action yields nullptr, and the callers dereference it without checking.
QAction* recentEntry(int i)
{
    return program().mainWindow()->findChild<QAction*>(QStringLiteral("HIS%1").arg(i));
}

// Presses a large button of the "Energy Estimator" toolbar.
void pressToolbarButton(const QString& text)
{
    // Searches by action text, then clicks the widget the toolbar made for the action instead of
    // calling trigger, so the click follows the path of a real press.
    QToolBar* bar = program().mainWindow()->energyEstimatorToolbar();
    for (QAction* a : bar->actions())
        if (a->text() == text) {
            QTest::mouseClick(bar->widgetForAction(a), Qt::LeftButton);
            return;
        }
    qFatal("no toolbar button %s", qPrintable(text));
}

// The status panels are labels named by object name; in these tests StatusPanel1 carries "Project
// Name: ..." and StatusPanel3 carries "Active".
QString statusText(const char* panel)
{
    return child<QLabel>(program().mainWindow(), QString::fromLatin1(panel))->text();
}

// Returns an empty array when the file cannot be opened, so a missing file makes the callers'
// contains, startsWith or isEmpty checks fail instead of crashing.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Used to plant files before the program starts; if the open fails, QVERIFY records the failure
// and leaves only this helper.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A small project file; `application`, `power` and the parameter lines vary.
QByteArray projectFile(const QByteArray& application, const QByteArray& power, const QByteArray& parameters,
                       const QByteArray& info = "Lee Moreno\r\nOwner\r\nHarbour Suds\r\n")
{
    // Each section header is followed by its value, and the fixed currency mode is 1. The
    // parameter lines must end in CR LF themselves, because the next text begins with a blank line
    // before [INFO]. With parameters "P001=A1-01=10;\r\n", the file reads ...[DATA ENERGY SAVER],
    // then P001=A1-01=10;, then an empty line, then [INFO] and the three default customer lines.
    return "[FILE INFO]\r\n\r\n[APPLICATION]\r\n" + application + "\r\n\r\n[POWER]\r\n" + power +
           "\r\n\r\n[CURRENCY MODE]\r\n1\r\n\r\n[DATA ENERGY SAVER]\r\n" + parameters + "\r\n[INFO]\r\n" +
           info;
}

// The customer data of step 1 in tab order (PROJECTNAME first), and where
// the file keeps each of them: ten [INFO] lines, the project name last.
const QStringList CustomerTyped{
    "Bright Wave Express", "Dana Whitfield",           "Site Manager", "Bright Wave Car Wash",
    "17 Harbour Row",      "Springfield / OR / 97477", "USA",          "541-555-0142",
    "541-555-0143",        "dana@brightwave.example"};
// The index matches CustomerTyped, so CustomerFields[i] is where CustomerTyped[i] is typed;
// typeAndTab's visited list must equal this list for the tab order to be right.
const QStringList CustomerFields{"PROJECTNAME", "PREPFOR",    "Titlefor", "Companyfor", "AddressFor",
                                 "ZipFor",      "CountryFor", "Telfor",   "Faxfor",     "EmailFor"};

// Step 2 in tab order: what is typed, and what the field shows once left.
struct Entry
{
    // Object name of the step-2 line edit, also the key read back through TFANFORM::text.
    const char* field;
    // Key strokes as typed; a letter may be among them, as in "12h", to show that the field
    // filters it.
    const char* typed;
    // Text after the field is left: "12h" becomes "12", "75" becomes "75.0" with one decimal, and
    // "4500" becomes "4,500" with a thousands separator.
    const char* shown;
};
// The order is the tab order from A102 onward, which is why the road clicks into A102 first. The
// saved file keeps ANNN as PNNN=A1-NN, for instance A109 as P009=A1-09=4500 without the separator.
const Entry SystemTyped[] = {
    {"A102", "250", "250"},    {"A101", "12h", "12"},     {"A103", "400", "400"},   {"A110", "3", "3"},
    {"A111", "50", "50"},      {"A112", "25", "25"},      {"A114", "100", "100"},   {"A113", "18", "18"},
    {"A105", "75", "75.0"},    {"A106", "92", "92.0"},    {"A104", "0.11", "0.11"}, {"A108", "5", "5.0"},
    {"A109", "4500", "4,500"}, {"A120", "8000", "8,000"}, {"A115", "65", "65"},
};

// Step 3 for those inputs.
const QHash<QString, QString> SystemResults{
    {"L001", "540"},         {"L002", "250"},   {"L003", "180"},   {"L004", "150"},
    {"L005", "25"},          {"L006", "100"},   {"L007", "2,500"}, {"L008", "0.69"},
    {"L009", "36.00"},       {"P001", "25.92"}, {"P002", "25.92"}, {"P003", "1.08"},
    {"P004", "25.92"},       {"P005", "1.80"},  {"P006", "10.00"}, {"P007", "468.00"},
    {"P008", "75.00"},       {"P009", "55.95"}, {"P010", "0.06"},  {"P011", "55.89"},
    {"K001", "129.60"},      {"K002", "93.60"}, {"K003", "72.00"}, {"K004", "36.00"},
    {"M003", "2,877.43"},    {"M001", "2,880"}, {"M002", "3"},     {"M004", "1.434 Years"},
    {"M005", "4.214 Years"},
};

// Step 3 for the default inputs: the worked example.
const QHash<QString, QString> WorkedExample{
    {"L001", "420"},         {"L002", "110"},    {"L003", "240"},   {"L004", "240"},
    {"L005", "30"},          {"L006", "120"},    {"L007", "3,600"}, {"L008", "1.00"},
    {"L009", "30.00"},       {"P001", "20.00"},  {"P002", "20.00"}, {"P003", "1.33"},
    {"P004", "20.00"},       {"P005", "0.61"},   {"P006", "10.00"}, {"P007", "353.89"},
    {"P008", "120.00"},      {"P009", "89.52"},  {"P010", "0.09"},  {"P011", "89.43"},
    {"K001", "229.09"},      {"K002", "199.09"}, {"K003", "60.00"}, {"K004", "30.00"},
    {"M003", "2,531.88"},    {"M001", "2,534"},  {"M002", "3"},     {"M004", "1.580 Years"},
    {"M005", "5.529 Years"},
};

// The texts of the result labels named in `expected`, as the form shows them.
QHash<QString, QString> shownResults(TFANFORM* form, const QHash<QString, QString>& expected)
{
    // Reads only the labels named as keys in expected, so QCOMPARE with expected reports label by
    // label; QHash equality ignores order.
    QHash<QString, QString> shown;
    for (auto it = expected.begin(); it != expected.end(); ++it)
        shown.insert(it.key(), form->text(it.key()));
    return shown;
}

// Types each text into the field that has the focus and leaves it with Tab.
// Returns the names of the fields typed into.
QStringList typeAndTab(const QStringList& texts)
{
    // Follows focus rather than names, so the returned list records the tab order that the form
    // really has.
    QStringList visited;
    for (const QString& t : texts) {
        QWidget* field = QApplication::focusWidget();
        // Without a focus widget the loop stops early; the shorter list then makes the comparison
        // with the expected fields fail.
        if (!field)
            break;
        // The name is taken before typing, since the Tab below moves focus to the next field.
        visited << field->objectName();
        QTest::keyClicks(field, t);
        // Leaving with Tab is what triggers the field's check and storing.
        QTest::keyClick(field, Qt::Key_Tab);
    }
    return visited;
}

// Clicks into a field and selects its text, so that typing replaces it.
void clickInto(QLineEdit* field)
{
    // The click gives the field focus; Home and then Shift+End select all of its text, so
    // keyClicks replace the default value instead of appending to it.
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_Home);
    QTest::keyClick(field, Qt::Key_End, Qt::ShiftModifier);
}

} // namespace

// Slots run in declaration order. init and cleanup wrap each test, so every test starts the
// program afresh with its own file directory.
class TestProjectRoad : public QObject
{
    Q_OBJECT

    TemporarySettings m_settings;
    // Created in init and deleted in cleanup, so path() may only be used while a test runs.
    QTemporaryDir* m_files = nullptr;

    // Settings as after an earlier start: the first-start questions are
    // answered and the welcome screen is off, unless a test wants it.
    void laterStart(bool welcome = false)
    {
        // Clears first so that nothing written by an earlier test, such as a recent list, carries
        // over.
        TemporarySettings::clear();
        AnswerUpdateQuestion();
        // Writes into the program's key before start, so the started program reads these values.
        TReg reg(TReg::programKey());
        reg.WriteBool("PRG", "PLVSAVE01", false);
        // Only commandLineFileOpensAtStart passes true here and then waits for the welcome screen.
        reg.WriteBool("PROGRAM", "L6", welcome);
    }
    // Arguments reach the program's command line, as commandLineFileOpensAtStart shows with a path
    // split in two.
    void start(const QStringList& arguments = {}) { StartProgram(arguments); }
    // ShowMainWindow reports success as a bool; a failure is recorded and returns from this helper
    // only.
    void showMainWindow() { QVERIFY(ShowMainWindow()); }
    // Joins a bare name with the test's temporary directory.
    QString path(const QString& name) const { return m_files->filePath(name); }

    // The modal form on top takes the activation, as a window manager would
    // give it (there is none under the test's X server).
    static void activate(QWidget* form)
    {
        // Asks for activation and waits for it; a timeout only warns, so later checks of typed
        // fields are what show a form that never became active.
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form))
            qWarning("%s did not become active", qPrintable(form->objectName()));
    }

    // "&New Project" with the guide's "&Continue"; `inForm` runs in the
    // analysis form and must close it.
    static void newProject(const std::function<void()>& inForm)
    {
        // Both callbacks are registered before the toolbar press, since the press opens the guide
        // and then the form modally and returns only when they close; anything inForm stores can
        // be read after this function returns.
        whenModal(program().guide(),
                  [] { QTest::mouseClick(buttonWithText(program().guide(), "&Continue"), Qt::LeftButton); });
        whenModal(program().analysisForm(), [inForm] {
            activate(program().analysisForm());
            inForm();
        });
        // The toolbar press is the last step, because everything before it must already be waiting
        // for the modal windows.
        pressToolbarButton("&New Project");
    }

private Q_SLOTS:
    // The settings sandbox must exist before any test writes settings.
    void initTestCase() { QVERIFY(m_settings.isValid()); }
    void init()
    {
        // A fresh directory for each test keeps file names such as "site.KSVProj" from colliding
        // between rows.
        m_files = new QTemporaryDir;
        QVERIFY(m_files->isValid());
    }
    void cleanup()
    {
        // Ends the program before the directory is removed, because the program may still have the
        // project file in its recent list or global state.
        EndProgram();
        delete m_files;
        m_files = nullptr;
    }

    void wholeRoadFromNewProjectToReopen()
    {
        // Lives for the whole test, so its records gather every message and dialog of the road.
        ScriptedDesktopServices desktop;
        laterStart();
        start();
        showMainWindow();
        TForm1* main = program().mainWindow();
        TFANFORM* form = program().analysisForm();
        // The save dialog below receives the name without an extension; the program adds
        // ".KSVProj", and this path is what it should write.
        const QString saved = path("Bright Wave.KSVProj");

        // New project: type steps 1 and 2, look at step 3, save on step 4.
        QStringList systemTexts, systemShown, systemOrder;
        // Splits the table into three parallel lists: what to type, what each field should show
        // afterwards, and the expected focus order.
        for (const Entry& e : SystemTyped) {
            systemTexts << QString::fromLatin1(e.typed);
            systemShown << QString::fromLatin1(e.shown);
            systemOrder << QString::fromLatin1(e.field);
        }
        QStringList customerVisited, systemVisited, systemAfterLeaving;
        QHash<QString, QString> results;
        // The -1 values cannot match the expected 3 and 0, so a callback that stops before setting
        // them shows as a mismatch.
        int stepAfterContinue = -1;
        int beepsWhileTyping = -1;
        QString titleOfForm;
        // Set last in the callback, so it proves that every step of the form ran.
        bool closed = false;
        newProject([&] {
            titleOfForm = form->windowTitle();
            // PROJECTNAME is first in the tab order, so typeAndTab then walks the ten customer
            // fields in CustomerFields order.
            QTest::mouseClick(child<QLineEdit>(form, "PROJECTNAME"), Qt::LeftButton);
            customerVisited = typeAndTab(CustomerTyped);
            // ContinueButton moves from step 1 to step 2, where the system fields are.
            click(form, "ContinueButton");
            // A102 is first in the step-2 tab order; selecting its default text lets the typed
            // value replace it.
            clickInto(child<QLineEdit>(form, "A102"));
            systemVisited = typeAndTab(systemTexts);
            // Read only after all fields are left, so each value shows the form's formatting, for
            // example "4,500" for A109.
            for (const QString& name : systemOrder)
                systemAfterLeaving << form->text(name);
            // Taken before moving on, so that only beeps caused by typing are counted; zero means
            // every typed value was accepted.
            beepsWhileTyping = desktop.beeps();
            // BitBtn2 brings step 3, whose result labels are read at once.
            click(form, "BitBtn2");
            results = shownResults(form, SystemResults);
            // BitBtn8 moves on to step 4; tab index 3 is the fourth page of PageControl1.
            click(form, "BitBtn8");
            stepAfterContinue = child<QTabWidget>(form, "PageControl1")->currentIndex();
            // Queued before SaveStep4 is clicked, because the save dialog and the confirmation
            // message both come inside that click.
            desktop.queueSaveFileName(path("Bright Wave"));
            desktop.answer(MessageButton::Ok, "Estimation Saved!");
            click(form, "SaveStep4");
            // CloseStep4 closes the form, which lets newProject return.
            click(form, "CloseStep4");
            closed = true;
        });
        QVERIFY(closed);
        QCOMPARE(titleOfForm, "Kestrova Energy Saving Estimator, Active Project: Dryer Application");
        QCOMPARE(customerVisited, CustomerFields);
        QCOMPARE(systemVisited, systemOrder);
        QCOMPARE(systemAfterLeaving, systemShown);
        QCOMPARE(beepsWhileTyping, 0);
        QCOMPARE(results, SystemResults);
        QCOMPARE(stepAfterContinue, 3);
        QCOMPARE(desktop.messageTexts(), QStringList{"Estimation Saved!"});
        // Exactly one file dialog, for the save; its directory entry is expected to carry the
        // default file name.
        QCOMPARE(desktop.fileDialogs().size(), 1);
        QCOMPARE(desktop.fileDialogs().constFirst().title, "Save Kestrova Energy Saving Estimator File");
        QCOMPARE(desktop.fileDialogs().constFirst().directory, "KV_Project.KSVProj");

        // The file: CR LF lines, the values as the fields show them (without
        // thousands separators), the customer lines with the project name last.
        const QByteArray bytes = readAll(saved);
        QVERIFY(!bytes.isEmpty());
        // Each LF is part of a CR LF and so is each CR, so the file has no bare line ends of
        // either kind.
        QCOMPARE(bytes.count("\r\n"), bytes.count('\n'));
        QCOMPARE(bytes.count("\r\n"), bytes.count('\r'));
        // The saved file has an empty line after each section header, unlike the files made by
        // projectFile.
        QVERIFY(bytes.contains("\r\n[APPLICATION]\r\n\r\nFAN\r\n"));
        QVERIFY(bytes.contains("\r\n[POWER]\r\n\r\nHP\r\n"));
        // Each line is searched with a leading CR LF so that it matches from the start of a line.
        // The values are the shown ones without separators: "12h" is saved as 12 and "4,500" as
        // 4500. P007 and P016 appear although they were never typed.
        for (const char* line :
             {"P001=A1-01=12;", "P002=A1-02=250;", "P003=A1-03=400;", "P004=A1-04=0.11;", "P005=A1-05=75.0;",
              "P006=A1-06=92.0;", "P007=A1-07=97.0;", "P008=A1-08=5.0;", "P009=A1-09=4500;", "P010=A1-10=3;",
              "P011=A1-11=50;", "P012=A1-12=25;", "P013=A1-13=18;", "P014=A1-14=100;", "P015=A1-15=65;",
              "P016=A1-16=13;", "P020=A1-20=8000;"})
            QVERIFY2(bytes.contains(QByteArray("\r\n").append(line)), line);
        // The expected tail: customer entries 1 to 9 in order, then entry 0, the project name, as
        // the tenth [INFO] line.
        QByteArray info = "\r\n[INFO]\r\n";
        for (int i = 1; i < 10; ++i)
            info += CustomerTyped.at(i).toLatin1() + "\r\n";
        info += CustomerTyped.at(0).toLatin1() + "\r\n";
        // endsWith also proves that nothing follows the last customer line; on failure the whole
        // file is printed.
        QVERIFY2(bytes.endsWith(info), bytes.constData());

        // The main window: title as before, the file first in the recent list.
        QCOMPARE(main->windowTitle(), "Kestrova Energy Saving Estimator");
        // The saved path becomes the project file, and the save clears the modified flag.
        QCOMPARE(globalState().ProjectFileName, saved);
        QVERIFY(!globalState().ProjectModified);
        // The fresh file takes the first recent place, shown by its full path.
        QVERIFY(recentEntry(1)->isVisible());
        QCOMPARE(recentEntry(1)->text(), saved);
        QCOMPARE(statusText("StatusPanel3"), "Active");
        QCOMPARE(statusText("StatusPanel1"), "Project Name: Bright Wave Express");

        // A second new project, both steps reset, then the first one again
        // from the recent list: the reset is unsaved, so the question comes.
        newProject([&] {
            // ResetButton2 resets step 1 and Resetbutton step 2; GoBackButton at the end is what
            // closes the form, as newProject requires.
            click(form, "ResetButton2");
            click(form, "ContinueButton");
            click(form, "Resetbutton");
            click(form, "BitBtn1");
            click(form, "GoBackButton");
        });
        // The reset counts as an unsaved change, which is why reopening below brings the save
        // question.
        QVERIFY(globalState().ProjectModified);
        QCOMPARE(statusText("StatusPanel1"), "Project Name: <No Name>");
        // Index 2 of the current parameter table already holds the reset value after the form has
        // closed.
        QCOMPARE(parameterTable().Current[2].Value, 260.0f); // the reset reached the table on closing

        // Forgets the messages of the first save, so the comparison below sees only those of
        // reopening.
        desktop.clear();
        // No discards the reset project, and reading the saved file goes on.
        desktop.answer(MessageButton::No, "Save active project?");
        QStringList customerBack, systemBack;
        QHash<QString, QString> resultsBack;
        QString mainTitleWhileShown;
        closed = false;
        // Registered before the trigger, because opening the recent file shows the form modally
        // before trigger returns.
        whenModal(form, [&] {
            activate(form);
            // Taken while the form is shown, to prove the title names the file before the form
            // closes.
            mainTitleWhileShown = main->windowTitle();
            for (const QString& name : CustomerFields)
                customerBack << form->text(name);
            // The step-2 fields are read only after Continue has switched to that page.
            click(form, "ContinueButton");
            for (const QString& name : systemOrder)
                systemBack << form->text(name);
            // BitBtn2 recalculates step 3 from the reloaded inputs, which must give the same
            // results as the saved road.
            click(form, "BitBtn2");
            resultsBack = shownResults(form, SystemResults);
            form->close();
            closed = true;
        });
        // The recent entry opens the saved file again; the unsaved reset makes the program ask
        // first.
        recentEntry(1)->trigger();
        QVERIFY(closed);
        QCOMPARE(desktop.messageTexts(), QStringList{"Save active project?"});
        QCOMPARE(customerBack, CustomerTyped);
        QCOMPARE(systemBack, systemShown);
        QCOMPARE(resultsBack, SystemResults);
        QCOMPARE(mainTitleWhileShown, "Kestrova Energy Saving Estimator: Bright Wave.KSVProj");
        QCOMPARE(main->windowTitle(), "Kestrova Energy Saving Estimator: Bright Wave.KSVProj");
        QCOMPARE(statusText("StatusPanel3"), "Active");
        QCOMPARE(statusText("StatusPanel1"), "Project Name: Bright Wave Express");
        QVERIFY(!globalState().ProjectModified);
        QCOMPARE(recentEntry(1)->text(), saved);
        // Reopening the same file keeps a single recent entry instead of adding a second one.
        QVERIFY(!recentEntry(2)->isVisible());

        // The next start lists the file again.
        EndProgram();
        start();
        showMainWindow();
        QVERIFY(recentEntry(1)->isVisible());
        QCOMPARE(recentEntry(1)->text(), saved);
    }

    // Each row gives the name typed in the save dialog, a file planted beforehand, the file that
    // should result, and the expected messages in order.
    void saveAsFromTheFileMenu_data()
    {
        QTest::addColumn<QString>("typed");
        // Non-empty only in the refused row, where the planted file must keep its content.
        QTest::addColumn<QString>("existing"); // a file already there, kept when replacing is refused
        QTest::addColumn<QString>("saved");    // empty: nothing saved
        // "@" stands for the temporary directory and is replaced before comparing, since the
        // replace question shows the full path; the question has a CR between its sentences.
        QTest::addColumn<QStringList>("messages");
        const QString warning = "The Extension specified does not match the program's file extension, the "
                                "program will automatically update the specified extension to the correct "
                                "extension.";
        // A wrong extension is replaced with a warning, so "site.txt" becomes "site.KSVProj".
        QTest::newRow("txt") << "site.txt"
                             << ""
                             << "site.KSVProj" << QStringList{warning, "Estimation Saved!"};
        // An extension that differs only in case is corrected without the warning.
        QTest::newRow("ksvproj") << "site.ksvproj"
                                 << ""
                                 << "site.KSVProj" << QStringList{"Estimation Saved!"};
        // An ampersand in the name is saved unchanged; only the menu text doubles it.
        QTest::newRow("ampersand") << "Smith & Sons"
                                   << ""
                                   << "Smith & Sons.KSVProj" << QStringList{"Estimation Saved!"};
        // A name whose file exists brings the replace question; with No, nothing is saved and no
        // confirmation comes.
        QTest::newRow("replace refused")
            << "taken"
            << "taken.KSVProj"
            << "" << QStringList{"@/taken.KSVProj already exists!\rDo you want to replace it"};
    }
    void saveAsFromTheFileMenu()
    {
        QFETCH(QString, typed);
        QFETCH(QString, existing);
        QFETCH(QString, saved);
        QFETCH(QStringList, messages);
        // Inserts the directory path into the expected replace question.
        messages.replaceInStrings("@", m_files->path());
        ScriptedDesktopServices desktop;
        laterStart();
        // Planted before start, so the program meets the file only when it checks the save name.
        if (!existing.isEmpty())
            writeFile(path(existing), "kept");
        start();
        showMainWindow();
        // A new project whose form is closed at once is active but has no file yet, so Save As has
        // something to save.
        newProject([] { program().analysisForm()->close(); });

        desktop.queueSaveFileName(path(typed));
        // After the substitution, only the refused row's message starts with the directory path;
        // it gets a single No, and every other row gets one Ok for each expected message.
        if (messages.constFirst().startsWith(m_files->path()))
            desktop.answer(MessageButton::No);
        else
            for (int i = 0; i < messages.size(); ++i)
                desktop.answer(MessageButton::Ok);
        fileEntry("Save &As...")->trigger();
        QCOMPARE(desktop.messageTexts(), messages);
        // In every row the title stays without a file name after Save As.
        QCOMPARE(program().mainWindow()->windowTitle(), "Kestrova Energy Saving Estimator");
        if (saved.isEmpty()) {
            // The refused replace leaves the planted bytes untouched.
            QCOMPARE(readAll(path(existing)), QByteArray("kept"));
            QVERIFY(globalState().ProjectFileName.isEmpty());
            QVERIFY(!recentEntry(1)->isVisible());
        } else {
            QVERIFY(readAll(path(saved)).startsWith("[FILE INFO]\r\n"));
            // Only the corrected name is written; for instance, no "site.txt" appears beside
            // "site.KSVProj".
            QVERIFY(!QFile::exists(path(typed)));
            QCOMPARE(globalState().ProjectFileName, path(saved));
            QVERIFY(recentEntry(1)->isVisible());
            // The menu shows the whole path, an "&" included.
            QCOMPARE(recentEntry(1)->text(), path(saved).replace("&", "&&"));
        }
    }

    void closingAsksWhenSomethingIsUnsaved_data()
    {
        QTest::addColumn<QString>("field");
        // Appending "1" to a field turns A103's value into 3501 and the company "Harbour Suds"
        // into "Harbour Suds1"; the saved file must carry the appended value.
        QTest::addColumn<QByteArray>("savedLine"); // how the change shows in the saved file
        QTest::newRow("step-2 field") << "A103" << QByteArray("\r\nP003=A1-03=3501;");
        QTest::newRow("customer field") << "Companyfor" << QByteArray("\r\nHarbour Suds1\r\n");
        // The empty field name marks the row that changes nothing.
        QTest::newRow("nothing changed") << "" << QByteArray();
    }
    void closingAsksWhenSomethingIsUnsaved()
    {
        QFETCH(QString, field);
        QFETCH(QByteArray, savedLine);
        ScriptedDesktopServices desktop;
        laterStart();
        start();
        showMainWindow();
        TFANFORM* form = program().analysisForm();
        // Sets a known company text before the new project, so the customer row appends to a known
        // value.
        form->setText("Companyfor", "Harbour Suds");
        newProject([&] {
            if (!field.isEmpty()) {
                // A103 lies on step 2, so Continue is clicked first; Companyfor stays on step 1.
                if (form->entryField(field))
                    click(form, "ContinueButton");
                auto* edit = child<QLineEdit>(form, field);
                QTest::mouseClick(edit, Qt::LeftButton);
                // End puts the cursor after the existing text, so "1" is appended, and the Tab
                // that follows leaves the field so the change is stored.
                QTest::keyClick(edit, Qt::Key_End);
                QTest::keyClicks(edit, "1");
                QTest::keyClick(edit, Qt::Key_Tab);
            }
            form->close();
        });
        TForm1* main = program().mainWindow();
        // With nothing changed, closing succeeds at once and no message box appears.
        if (field.isEmpty()) {
            QVERIFY(main->close());
            QVERIFY(desktop.messages().isEmpty());
            return;
        }

        // Cancel on the save question stops the close: close returns false and the project stays
        // active.
        desktop.answer(MessageButton::Cancel, "Save active project?");
        QVERIFY(!main->close());
        QVERIFY(main->isVisible());
        QVERIFY(globalState().ProjectActive);
        QCOMPARE(statusText("StatusPanel3"), "Active");

        // The project has no file yet, so Save Project asks for a name through the save dialog.
        desktop.queueSaveFileName(path("changed"));
        desktop.answer(MessageButton::Ok, "Estimation Saved!");
        fileEntry("Save Project")->trigger();
        QVERIFY2(readAll(path("changed.KSVProj")).contains(savedLine), savedLine.constData());
        // After the save, closing does not ask again, so the message list ends with the
        // confirmation.
        QVERIFY(main->close()); // saved: nothing to ask
        QCOMPARE(desktop.messageTexts(), (QStringList{"Save active project?", "Estimation Saved!"}));
    }

    // "Save active project?" answered Yes and the Save As dialog cancelled:
    // the command stops and the changed project stays open as it was.
    void aCancelledSaveStopsTheCommand_data()
    {
        // Each row names the command that meets the cancelled save dialog.
        QTest::addColumn<QString>("command");
        QTest::newRow("closing the program") << "close";
        QTest::newRow("new project") << "new";
        QTest::newRow("open project") << "open";
        QTest::newRow("recent entry") << "reopen";
    }
    void aCancelledSaveStopsTheCommand()
    {
        QFETCH(QString, command);
        ScriptedDesktopServices desktop;
        laterStart();
        // A second project file is planted and written as history entry H1 before start, so the
        // recent entry and the open command have another project to go to.
        const QString other = path("other.KSVProj");
        writeFile(other, projectFile("FAN", "HP", "P001=A1-01=10;\r\n"));
        TReg(TReg::programKey()).WriteString("FHIS", "H1", other);
        start();
        showMainWindow();
        TFANFORM* form = program().analysisForm();
        // A103 is changed to 3501 and left with Tab, so the open project is modified and has no
        // file.
        newProject([&] {
            click(form, "ContinueButton");
            auto* edit = child<QLineEdit>(form, "A103");
            QTest::mouseClick(edit, Qt::LeftButton);
            QTest::keyClick(edit, Qt::Key_End);
            QTest::keyClicks(edit, "1");
            QTest::keyClick(edit, Qt::Key_Tab);
            form->close();
        });
        TForm1* main = program().mainWindow();
        QVERIFY(globalState().ProjectModified);
        // Remembered to prove that the cancelled command changes neither the field nor the table
        // entry at index 3.
        const QString typed = form->text("A103");
        const float value = parameterTable().Current[3].Value;
        bool guideShown = false;
        // These callbacks only mark whether the guide or the form came up; both must stay unshown.
        whenModal(program().guide(), [&] {
            guideShown = true;
            program().guide()->close();
        });
        bool formShown = false;
        whenModal(form, [&] {
            formShown = true;
            form->close();
        });

        // Yes asks for a save, but no file name is queued, so the save dialog comes back empty
        // like a cancel.
        desktop.answer(MessageButton::Yes, "Save active project?");
        // The Save As dialog is cancelled: no name is queued.
        if (command == QLatin1String("close"))
            QVERIFY(!main->close());
        else if (command == QLatin1String("new"))
            pressToolbarButton("&New Project");
        else if (command == QLatin1String("open"))
            pressToolbarButton("Open Project");
        else
            recentEntry(1)->trigger();
        QCOMPARE(desktop.messageTexts(), QStringList{"Save active project?"});
        // Exactly one dialog, the save dialog; the command stops before any open dialog.
        QCOMPARE(desktop.fileDialogs().size(), 1);
        QCOMPARE(desktop.fileDialogs().constFirst().title, "Save Kestrova Energy Saving Estimator File");
        QVERIFY(!guideShown);
        QVERIFY(!formShown);
        QVERIFY(main->isVisible());
        QVERIFY(globalState().ProjectActive);
        QVERIFY(globalState().ProjectModified);
        // The project still has no file name, so the cancelled save wrote nothing.
        QVERIFY(globalState().ProjectFileName.isEmpty());
        QCOMPARE(statusText("StatusPanel3"), "Active");
        QCOMPARE(main->windowTitle(), "Kestrova Energy Saving Estimator");
        QCOMPARE(form->text("A103"), typed);
        QCOMPARE(parameterTable().Current[3].Value, value);

        // The changes are still there to be saved.
        desktop.queueSaveFileName(path("kept"));
        desktop.answer(MessageButton::Ok, "Estimation Saved!");
        pressToolbarButton("Save Project");
        QVERIFY(readAll(path("kept.KSVProj")).contains("\r\nP003=A1-03=3501;"));
    }

    // Opening another project that is not read (the dialog cancelled, or a
    // read that stops half-way in its check or its load) leaves the open
    // project exactly as it was.
    void aFailedOpenKeepsTheOpenProject_data()
    {
        // "open" uses the Open Project button, "reopen" the second recent entry.
        QTest::addColumn<QString>("how");           // open, reopen
        // An empty value means the open dialog is cancelled, and no second file is written.
        QTest::addColumn<QByteArray>("parameters"); // of the file that fails; empty: dialog cancelled
        QTest::addColumn<QStringList>("messages");  // Cancel stops the read where it fails
        // true makes the open project count as modified, so the save question comes first and is
        // answered No.
        QTest::addColumn<bool>("changed");          // the open project has changes, answered No
        const QByteArray badLine = "P001=A1-01=20;\r\nP003=A1-03=500;\r\nP004=A1-04=x;\r\nP005=A1-05=60;\r\n";
        // 9999 for A1-05 is refused as out of range, and a "does not match" message follows.
        const QByteArray outOfRange =
            "P001=A1-01=20;\r\nP003=A1-03=500;\r\nP005=A1-05=9999;\r\nP006=A1-06=80;\r\n";
        QTest::newRow("dialog cancelled") << "open" << QByteArray() << QStringList{} << false;
        QTest::newRow("check stops half-way")
            << "open" << badLine << QStringList{"Error in line : 15 !"} << false;
        QTest::newRow("load stops half-way")
            << "open" << outOfRange
            << QStringList{"Parameter A1-05 out of range !", "Parameter A1-05 does not match !"} << false;
        QTest::newRow("recent entry stops half-way")
            << "reopen" << badLine << QStringList{"Error in line : 15 !"} << false;
        QTest::newRow("changed project, load stops half-way")
            << "open" << outOfRange
            << QStringList{"Save active project?", "Parameter A1-05 out of range !",
                           "Parameter A1-05 does not match !"}
            << true;
    }
    void aFailedOpenKeepsTheOpenProject()
    {
        QFETCH(QString, how);
        QFETCH(QByteArray, parameters);
        QFETCH(QStringList, messages);
        QFETCH(bool, changed);
        ScriptedDesktopServices desktop;
        laterStart();
        // The project that stays open: kW power, with A101 at 10, A103 at 300 and A105 at 40.
        const QString site = path("site.KSVProj");
        writeFile(site, projectFile("FAN", "KW", "P001=A1-01=10;\r\nP003=A1-03=300;\r\nP005=A1-05=40;\r\n"));
        const QString bad = path("bad.KSVProj");
        // The failing file uses other customer lines, so a partial load would show up in the
        // snapshot.
        if (!parameters.isEmpty())
            writeFile(bad, projectFile("FAN", "HP", parameters, "Other Name\r\nBuyer\r\nOther Wash\r\n"));
        // Written before start as H1; after site is opened it moves to the second recent place,
        // the one the "reopen" row triggers.
        TReg(TReg::programKey()).WriteString("FHIS", "H1", bad);
        start();
        showMainWindow();
        TForm1* main = program().mainWindow();
        TFANFORM* form = program().analysisForm();
        // Opening site shows the form at once; the callback only closes it.
        whenModal(form, [form] { form->close(); });
        desktop.queueOpenFileName(site);
        pressToolbarButton("Open Project");
        QCOMPARE(main->windowTitle(), "Kestrova Energy Saving Estimator: site.KSVProj");
        // Set directly, so the save question depends on the row alone.
        globalState().ProjectModified = changed;

        // Everything the user sees of the open project, and what it holds.
        auto snapshot = [&] {
            const GlobalState& g = globalState();
            QStringList all{"title=" + main->windowTitle(),
                            "status1=" + statusText("StatusPanel1"),
                            "status3=" + statusText("StatusPanel3"),
                            "active=" + QString::number(g.ProjectActive),
                            "modified=" + QString::number(g.ProjectModified),
                            "file=" + g.ProjectFileName,
                            "kW=" + QString::number(g.PowerInKW),
                            "currency=" + QString::number(g.CurrencyMode) + g.CurrencySymbol,
                            "kind=" + QString::number(g.LoadedApplicationKind) + g.ApplicationName};
            // Covers every table entry from 1 to 20, so a parameter loaded before the read stops
            // would change the snapshot.
            for (int i = 1; i <= 20; ++i)
                all << QStringLiteral("P%1=%2").arg(i).arg(double(parameterTable().Current[i].Value));
            for (const Entry& e : SystemTyped)
                all << QString::fromLatin1(e.field) + "=" + form->text(QString::fromLatin1(e.field));
            for (const QString& f : CustomerFields)
                all << f + "=" + form->text(f);
            // Only visible recent entries count, so a list that grows or reorders shows up as a
            // difference.
            for (int i = 1; i <= 4; ++i)
                all << QStringLiteral("HIS%1=").arg(i) +
                           (recentEntry(i)->isVisible() ? recentEntry(i)->text() : "");
            return all;
        };
        const QStringList before = snapshot();
        // P001=10 in site's file shows as A101, and its first [INFO] line shows as PREPFOR.
        QVERIFY(before.contains("A101=10"));
        QVERIFY(before.contains("PREPFOR=Lee Moreno"));

        bool formShown = false;
        whenModal(form, [&] {
            formShown = true;
            form->close();
        });
        // The read is stopped at the bad line or the refused value.
        for (const QString& m : messages)
            desktop.answer(m == QLatin1String("Save active project?")      ? MessageButton::No
                           : m.endsWith(QLatin1String("does not match !")) ? MessageButton::Ok
                                                                           : MessageButton::Cancel,
                           m);
        if (how == QLatin1String("open")) {
            // An empty queued name stands for cancelling the dialog.
            desktop.queueOpenFileName(parameters.isEmpty() ? QString() : bad);
            pressToolbarButton("Open Project");
            // Two dialogs: the one that opened site and this one.
            QCOMPARE(desktop.fileDialogs().size(), 2);
        } else {
            recentEntry(2)->trigger();
        }
        QCOMPARE(desktop.messageTexts(), messages);
        QVERIFY(!formShown);
        // The whole snapshot must be unchanged, recent list included.
        QCOMPARE(snapshot(), before);

        // Save writes the open project into its own file.
        desktop.answer(MessageButton::Ok, "Estimation Saved!");
        pressToolbarButton("Save Project");
        QVERIFY(readAll(site).contains("\r\nP003=A1-03=300;"));
        QVERIFY(readAll(site).contains("\r\nLee Moreno\r\n"));
    }

    void closingTheFormChecksTheFieldBeingTyped_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("savedLine");
        // Typed 30 for the hours per day becomes 24 once the field is left; the second row's 150
        // becomes 100.
        QTest::newRow("hours per day") << "A101"
                                       << "30"
                                       << "24" << QByteArray("\r\nP001=A1-01=24;");
        QTest::newRow("handicap") << "A115"
                                  << "150"
                                  << "100" << QByteArray("\r\nP015=A1-15=100;");
    }
    void closingTheFormChecksTheFieldBeingTyped()
    {
        // The title-bar close box while the value is still being typed: the
        // field is left, so it is brought into range before it is stored.
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QByteArray, savedLine);
        ScriptedDesktopServices desktop;
        laterStart();
        start();
        showMainWindow();
        TFANFORM* form = program().analysisForm();
        // The value is typed without leaving the field, and the form is closed directly, as by its
        // close box.
        newProject([&] {
            click(form, "ContinueButton");
            clickInto(child<QLineEdit>(form, field));
            QTest::keyClicks(child<QLineEdit>(form, field), typed);
            form->close();
        });
        // The corrected value reached the field, and the correction beeped exactly once.
        QCOMPARE(form->text(field), shown);
        QCOMPARE(desktop.beeps(), 1);
        // The stored value, not the typed one, is what the file contains.
        desktop.queueSaveFileName(path("closed"));
        desktop.answer(MessageButton::Ok, "Estimation Saved!");
        pressToolbarButton("Save Project");
        QVERIFY2(readAll(path("closed.KSVProj")).contains(savedLine), savedLine.constData());
    }

    void openingAFileReportsAndShowsIt_data()
    {
        QTest::addColumn<QByteArray>("application");
        QTest::addColumn<QByteArray>("parameters");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("formAtOnce");
        // An out-of-range value reports two messages and shows the form at once; a cooling tower
        // file opens with no message and no form.
        QTest::newRow("out of range")
            << QByteArray("FAN") << QByteArray("P001=A1-01=10;\r\nP005=A1-05=9999;\r\n")
            << QStringList{"Parameter A1-05 out of range !", "Parameter A1-05 does not match !"} << true;
        QTest::newRow("cooling tower")
            << QByteArray("COOLING TOWER") << QByteArray("P001=A1-01=10;\r\n") << QStringList{} << false;
    }
    void openingAFileReportsAndShowsIt()
    {
        QFETCH(QByteArray, application);
        QFETCH(QByteArray, parameters);
        QFETCH(QStringList, messages);
        QFETCH(bool, formAtOnce);
        ScriptedDesktopServices desktop;
        laterStart();
        // The blank in the name checks that the title and the recent list take the full file name.
        const QString file = path("Harbour Suds.KSVProj");
        writeFile(file, projectFile(application, "HP", parameters));
        start();
        showMainWindow();
        TFANFORM* form = program().analysisForm();
        TForm1* main = program().mainWindow();

        int formShown = 0;
        QStringList shown;   // A101, A105, Companyfor and the main window's title, each time
        bool rename = false; // type a project name while the form is shown
        // Counts the showings of the form and records A101, A105, the company and the main title
        // each time; when rename is set it also types a project name.
        std::function<void()> look = [&] {
            ++formShown;
            activate(form);
            shown << form->text("A101") << form->text("A105") << form->text("Companyfor")
                  << main->windowTitle();
            if (rename) {
                QTest::mouseClick(child<QLineEdit>(form, "PROJECTNAME"), Qt::LeftButton);
                QTest::keyClicks(child<QLineEdit>(form, "PROJECTNAME"), "Harbour tower");
            }
            form->close();
        };
        // The registration is used up only when the form shows at open, which is why it is renewed
        // below only in that case.
        whenModal(form, look);
        for (const QString& m : messages)
            desktop.answer(MessageButton::Ok, m);
        desktop.queueOpenFileName(file);
        // The main window must be active for the Ctrl+O shortcut to reach it.
        activate(main);
        QTest::keyClick(main, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(desktop.fileDialogs().size(), 1);
        QCOMPARE(desktop.messageTexts(), messages);
        // Each message is an error offering Ok and Cancel; the Ok answers let the open go on.
        for (const auto& m : desktop.messages()) {
            QCOMPARE(m.kind, MessageKind::Error);
            QCOMPARE(m.buttons, MessageButton::Ok | MessageButton::Cancel);
        }
        QCOMPARE(desktop.fileDialogs().constFirst().title, "Open Kestrova Energy Saving Estimator File");
        QCOMPARE(formShown, formAtOnce ? 1 : 0);
        QVERIFY(globalState().ProjectActive);
        QCOMPARE(main->windowTitle(), "Kestrova Energy Saving Estimator: Harbour Suds.KSVProj");
        QCOMPARE(statusText("StatusPanel3"), "Active");
        // The opened file takes the first recent place.
        QCOMPARE(recentEntry(1)->text(), file);

        // "Active Project" shows it (again); the name typed there is then
        // in the status line.
        if (formAtOnce)
            whenModal(form, look);
        // Only the showing through "Active Project" types the new name.
        rename = true;
        pressToolbarButton("Active Project");
        QCOMPARE(formShown, formAtOnce ? 2 : 1);
        // The typed name reaches the status line while the title keeps the file name.
        QCOMPARE(statusText("StatusPanel1"), "Project Name: Harbour tower");
        const QStringList expected{"10", "120.0", "Harbour Suds",
                                   "Kestrova Energy Saving Estimator: Harbour Suds.KSVProj"};
        // Only the last showing is compared. A101 shows 10 from P001, and A105 shows 120.0 in both
        // rows, so the refused 9999 never reaches the field.
        QCOMPARE(shown.mid(shown.size() - 4), expected);
    }

    void aKilowattFileShowsKilowattUnits()
    {
        ScriptedDesktopServices desktop;
        laterStart();
        const QString file = path("Kilowatt.KSVProj");
        // The power section says KW, and A105 is given as 90.
        writeFile(file, projectFile("FAN", "KW", "P005=A1-05=90;\r\n"));
        start();
        showMainWindow();
        TFANFORM* form = program().analysisForm();
        TMULTIP* properties = program().properties();
        QString motorUnit, rebateUnit, motor;
        bool kwChecked = false, hpChecked = true, looked = false;
        whenModal(form, [&] {
            activate(form);
            click(form, "ContinueButton");
            motorUnit = form->text("A105Ext");
            rebateUnit = form->text("A108Ext");
            motor = form->text("A105");
            // BitBtn1 is clicked before the properties callback is registered; the ReportLayout
            // click further down is what brings the properties dialog, which the callback reads
            // and rejects.
            click(form, "BitBtn1");
            whenModal(properties, [&] {
                kwChecked = child<QRadioButton>(properties, "KW")->isChecked();
                hpChecked = child<QRadioButton>(properties, "HP")->isChecked();
                looked = true;
                // reject closes the dialog without accepting it.
                properties->reject();
            });
            click(form, "ReportLayout");
            form->close();
        });
        desktop.queueOpenFileName(file);
        pressToolbarButton("Open Project");
        QVERIFY(looked);
        QCOMPARE(motorUnit, "kW");
        QCOMPARE(rebateUnit, "$/kW");
        QCOMPARE(motor, "90.0");
        QVERIFY(kwChecked);
        QVERIFY(!hpChecked);
        // After opening a kW file, PS and CS under PROGRAM both read "1".
        TReg reg(TReg::programKey());
        QCOMPARE(reg.ReadString("PROGRAM", "PS"), "1");
        QCOMPARE(reg.ReadString("PROGRAM", "CS"), "1");
        QVERIFY(desktop.messages().isEmpty());
    }

    void commandLineFileOpensAtStart()
    {
        // A later start with a project file whose path arrives split at its
        // blank: the file opens at once; the welcome screen follows.
        ScriptedDesktopServices desktop;
        // The welcome screen is on here, to check that it comes after the form.
        laterStart(true);
        const QString file = path("Site 7.KSVProj");
        // Ten [INFO] lines: the first is filled, eight are empty, and the tenth holds the project
        // name, which PROJECTNAME must show.
        writeFile(file, projectFile("FAN", "HP", "P001=A1-01=9;\r\n",
                                    "Lee Moreno\r\n\r\n\r\n\r\n\r\n\r\n"
                                    "\r\n\r\n\r\nSite seven\r\n"));
        // The path arrives in two arguments; joined with a blank they give ".../Site 7.KSVProj".
        start({path("Site"), "7.KSVProj"});
        TFANFORM* form = program().analysisForm();
        QStringList order;
        QString title, hours, name;
        // Both callbacks are registered before the main window is shown, since the form and the
        // welcome screen come up after that.
        whenModal(form, [&] {
            order << "form";
            title = program().mainWindow()->windowTitle();
            hours = form->text("A101");
            name = form->text("PROJECTNAME");
            form->close();
        });
        whenModal(program().welcomeScreen(), [&] {
            order << "welcome";
            program().welcomeScreen()->reject();
        });
        showMainWindow();
        // QTRY_COMPARE keeps the event loop running until both modal windows have appeared in
        // order, or the wait times out.
        QTRY_COMPARE(order, (QStringList{"form", "welcome"}));
        QCOMPARE(title, "Kestrova Energy Saving Estimator: Site 7.KSVProj");
        QCOMPARE(program().mainWindow()->windowTitle(), "Kestrova Energy Saving Estimator: Site 7.KSVProj");
        QCOMPARE(hours, "9");
        QCOMPARE(name, "Site seven");
        QCOMPARE(statusText("StatusPanel1"), "Project Name: Site seven");
        QCOMPARE(statusText("StatusPanel3"), "Active");
        QVERIFY(desktop.messages().isEmpty());
    }

    void defaultInputsShowTheWorkedExample()
    {
        // With KSV_SCREENSHOT_DIR set, also leaves pictures of the four steps
        // and of the File menu there, for a look by eye.
        ScriptedDesktopServices desktop;
        laterStart();
        // Planted and listed as H1, so the File menu shows a recent entry.
        const QString listed = path("Harbour Suds.KSVProj");
        writeFile(listed, projectFile("FAN", "HP", "P001=A1-01=10;\r\n"));
        TReg(TReg::programKey()).WriteString("FHIS", "H1", listed);
        start();
        showMainWindow();
        TFANFORM* form = program().analysisForm();

        QHash<QString, QString> results;
        QString flowm;
        QStringList pictures;
        // Waits briefly so the page is painted, and records only pictures that were saved, so the
        // count of four proves every step was captured.
        auto picture = [&](const QString& name) {
            if (!ScreenshotsWanted())
                return;
            QTest::qWait(30);
            if (SaveScreenshot(form->grab(), name))
                pictures << name;
        };
        newProject([&] {
            picture("wizard-step1");
            click(form, "ContinueButton");
            // Resetbutton restores the default inputs of step 2, from which step 3 gives the
            // worked example.
            click(form, "Resetbutton");
            picture("wizard-step2");
            click(form, "BitBtn2");
            results = shownResults(form, WorkedExample);
            flowm = form->text("FLOWM");
            picture("wizard-step3");
            click(form, "BitBtn8");
            picture("wizard-step4");
            click(form, "CloseStep4");
        });
        QCOMPARE(results, WorkedExample);
        // The expected label text ends with a blank.
        QCOMPARE(flowm, "Payback Estimation: Dryer Application ");
        if (ScreenshotsWanted())
            QCOMPARE(pictures.size(), 4);

        // The File menu as it drops down from the menu bar, over the window.
        TForm1* main = program().mainWindow();
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        QMenuBar* bar = main->menuBar();
        // Clicks the centre of the first menu bar entry, the File menu, as a user would.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions().constFirst()).center());
        // QTRY_VERIFY gives the popup time to open.
        QTRY_VERIFY(main->fileMenu()->isVisible());
        if (ScreenshotsWanted()) {
            QTest::qWait(50);
            // The picture covers both the window frame and the menu, since the menu may reach
            // beyond the window.
            const QRect area = main->frameGeometry().united(main->fileMenu()->geometry());
            QVERIFY(
                SaveScreenshot(main->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()),
                               "main-window-file-menu"));
        }
        // Closing the popup leaves no menu open when cleanup ends the program.
        main->fileMenu()->close();
        QVERIFY(desktop.messages().isEmpty());
    }
};

// Builds the QApplication and runs the slots; the .moc include is needed because the Q_OBJECT
// class is defined in this .cpp file.
QTEST_MAIN(TestProjectRoad)
#include "tst_projectroad.moc"
