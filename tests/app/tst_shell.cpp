/*
 * Drives the program's shell end to end. StartProgram builds the main window and its forms from
 * settings in a temporary location. Each test then answers the welcome screen, guide or about box
 * through whenModal callbacks, triggers menu entries, and checks status texts, stored settings and
 * what reached the desktop. ScriptedDesktopServices records opened targets, help topics, started
 * programs and message boxes, and it takes queued answers for expected boxes. cleanup ends the
 * program after every test, and freshSettings clears the stored values so that the next start
 * counts as a first start.
 */
#include "analysis/AnalysisTexts.h"
#include "analysis/TFANFORM.h"
#include "app/CommandLineFile.h"
#include "app/HelpViewer.h"
#include "app/KsvApplication.h"
#include "app/ProgramStart.h"
#include "app/TAboutBox.h"
#include "app/TForm1.h"
#include "app/TGuideIt.h"
#include "app/TLOADING.h"
#include "app/TWelc.h"
#include "common/GlobalState.h"
#include "common/QtDesktopServices.h"
#include "common/ScaleForm.h"
#include "common/TLink.h"
#include "common/TReg.h"
#include "properties/TMULTIP.h"
#include "support/GuiTestSupport.h"
#include "support/ScriptedDesktopServices.h"
#include "support/SettingsTestSupport.h"
#include "support/ShellTestSupport.h"
#include "update/TUpdateAvailableDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>

#include <functional>

namespace {

// Returns the first action whose text matches exactly, ampersand included, or null when none does.
// Callers call through the result at once, so the text must be spelt exactly as the menu shows it.
QAction* menuEntry(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Separators come out as "-", so a whole menu, dividers included, compares as one list.
QStringList entries(QMenu* menu)
{
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

QString stored(const QString& section, const QString& name)
{
    // Reads from the program's own settings key. A value that was never written reads as
    // "<absent>", which no test expects, so a missing write fails the comparison.
    return TReg(TReg::programKey()).ReadString(section, name, QStringLiteral("<absent>"));
}

void writeFile(const QString& path, const QByteArray& content = "x")
{
    QFile f(path);
    // A failed QVERIFY here records the failure and returns from this helper only; the calling
    // test goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}
} // namespace

class TestShell : public QObject
{
    Q_OBJECT

    TemporarySettings m_settings;

    // A fresh settings location, but with the automatic update question of
    // the first start already answered: that question has tests of its own.
    void freshSettings()
    {
        // Clear first and answer second; the other order would wipe the stored answer.
        TemporarySettings::clear();
        AnswerUpdateQuestion();
    }

    // Wrapper for tests that do not need the Shell that StartProgram returns.
    void start(const QStringList& arguments = {}) { StartProgram(arguments); }
    // A failed QVERIFY inside this member returns only from it, but the failure is still recorded
    // for the test.
    void showMainWindow() { QVERIFY(ShowMainWindow()); }

private Q_SLOTS:
    // Without a valid temporary settings location, the stored-value checks in these tests would
    // have nothing to read.
    void initTestCase() { QVERIFY(m_settings.isValid()); }
    // Qt calls cleanup after each test function, so every test begins with no program running,
    // even after one that failed midway.
    void cleanup() { EndProgram(); }

    void firstStartIntroducesThenNavigatesAndSecondStartNavigates()
    {
        ScriptedDesktopServices desktop;
        freshSettings();
        start();
        TWelc* welc = program().welcomeScreen();
        QString title;
        bool centred = false;
        bool introShown = false, navigationHidden = false, navigationAfterContinue = false, introGone = false;
        bool done = false;
        // The callback runs once the welcome screen is modal. Its findings go into locals and are
        // checked only after done turns true, because a failing QVERIFY inside the lambda would
        // only leave the lambda.
        whenModal(welc, [&] {
            title = program().mainWindow()->windowTitle();
            // Counts as centred when the Manhattan distance between the two centres is under 60
            // pixels.
            centred =
                (welc->geometry().center() - program().mainWindow()->geometry().center()).manhattanLength() <
                60;
            introShown = welc->introductionPanel()->isVisible();
            navigationHidden = !welc->navigationPanel()->isVisible();
            // Continue swaps the introduction panel for the navigation panel, and the two reads
            // after it are made at once, without waiting.
            QTest::mouseClick(visibleButton(welc, "&Continue"), Qt::LeftButton);
            navigationAfterContinue = welc->navigationPanel()->isVisible();
            introGone = !welc->introductionPanel()->isVisible();
            QTest::mouseClick(visibleButton(welc, "&Close"), Qt::LeftButton);
            done = true;
        });
        // Away from the screen's centre, so that "centred on the main window" shows.
        program().mainWindow()->move(0, 0);
        showMainWindow();
        // Processes events for up to 5000 ms until the modal callback has finished.
        QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
        QCOMPARE(title, "Kestrova Energy Saving Estimator");
        QVERIFY(introShown);
        QVERIFY(centred);
        QVERIFY(navigationHidden);
        QVERIFY(navigationAfterContinue);
        QVERIFY(introGone);
        // After the first start these settings hold the strings TReg wrote: flags as "0" or "1",
        // the version, and the program's path.
        QCOMPARE(stored("PRG", "PLVSAVE01"), "0");
        QCOMPARE(stored("PRG", "RS"), "0");
        QCOMPARE(stored("PRG", "L4"), "1");
        QCOMPARE(stored("PRG", "PROGRAMVERSION"), "1.0.0.0");
        QCOMPARE(stored("PRG", "PROGRAMPATH"), globalState().ProgramPath);
        // Close leaves choice 0, the value for no command.
        QCOMPARE(globalState().WelcomeChoice, 0);

        // Second start: the navigation panel comes up directly.
        EndProgram();
        start();
        welc = program().welcomeScreen();
        bool navigationAtOnce = false;
        done = false;
        whenModal(welc, [&] {
            navigationAtOnce =
                welc->navigationPanel()->isVisible() && !welc->introductionPanel()->isVisible();
            QTest::mouseClick(visibleButton(welc, "&Close"), Qt::LeftButton);
            done = true;
        });
        showMainWindow();
        QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
        QVERIFY(navigationAtOnce);
        QVERIFY(!globalState().FirstRun);
    }

    void noWelcomeWhenSwitchedOffAfterTheFirstStart()
    {
        ScriptedDesktopServices desktop;
        freshSettings();
        // After a first start, PLVSAVE01 and L6 both false keep the welcome screen from appearing.
        TReg reg(TReg::programKey());
        reg.WriteBool("PRG", "PLVSAVE01", false);
        reg.WriteBool("PROGRAM", "L6", false);
        start();
        showMainWindow();
        // The main window's timer is not running at all.
        QVERIFY(!program().mainWindow()->timer()->isActive());
        // The 50 ms wait gives anything queued on the event loop the chance to show the screen
        // before the checks.
        QTest::qWait(50);
        QVERIFY(!program().welcomeScreen()->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void firstStartShowsWelcomeEvenWithL6Off()
    {
        ScriptedDesktopServices desktop;
        freshSettings();
        // Only L6 is off. The fresh settings still make this a first start, so the welcome screen
        // must appear anyway.
        TReg(TReg::programKey()).WriteBool("PROGRAM", "L6", false);
        start();
        bool done = false;
        whenModal(program().welcomeScreen(), [&] {
            QTest::mouseClick(visibleButton(program().welcomeScreen(), "&Continue"), Qt::LeftButton);
            QTest::mouseClick(visibleButton(program().welcomeScreen(), "&Close"), Qt::LeftButton);
            done = true;
        });
        showMainWindow();
        QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
    }

    void welcomeChoiceRunsItsCommand_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("untick");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("command");
        QTest::newRow("new project") << "&New Project" << false << 1 << "new";
        QTest::newRow("open project") << "&Open Project" << false << 2 << "open";
        // Program Setup is paired with unticking the box, so this row also shows L4 written as
        // "0".
        QTest::newRow("program setup") << "&Program Setup" << true << 3 << "properties";
        QTest::newRow("close") << "&Close" << false << 0 << "";
        QTest::newRow("close, welcome unticked") << "&Close" << true << 0 << "";
        // "Esc" is no button name; for this row the test sends the Escape key to the dialog
        // instead.
        QTest::newRow("Esc") << "Esc" << false << 0 << "";
    }
    void welcomeChoiceRunsItsCommand()
    {
        QFETCH(QString, button);
        QFETCH(bool, untick);
        QFETCH(int, choice);
        QFETCH(QString, command);
        ScriptedDesktopServices desktop;
        freshSettings();
        // With PLVSAVE01 and RS false the choice buttons can be clicked without pressing Continue
        // first. L6 is left alone, so the welcome screen still comes up.
        TReg(TReg::programKey()).WriteBool("PRG", "PLVSAVE01", false);
        TReg(TReg::programKey()).WriteBool("PRG", "RS", false);
        start();
        QStringList ran;
        // The commands are replaced after start and before the main window is shown, so the
        // welcome screen's choice reaches these recorders.
        TForm1::Commands& c = program().mainWindow()->commands();
        c.NewProject = [&] { ran << "new"; };
        c.OpenProject = [&] { ran << "open"; };
        c.Properties = [&] { ran << "properties"; };
        TWelc* welc = program().welcomeScreen();
        bool done = false;
        whenModal(welc, [&] {
            // The box starts ticked each time, and its state when the screen closes decides L4.
            QVERIFY(welc->welcomeBox()->isChecked());
            if (untick)
                welc->welcomeBox()->setChecked(false);
            if (button == "Esc")
                QTest::keyClick(welc, Qt::Key_Escape);
            else
                QTest::mouseClick(visibleButton(welc, button), Qt::LeftButton);
            done = true;
        });
        showMainWindow();
        QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
        QTRY_VERIFY(!welc->isVisible());
        QCOMPARE(globalState().WelcomeChoice, choice);
        // At most one command runs, and Close or Esc runs none.
        QCOMPARE(ran, command.isEmpty() ? QStringList() : QStringList{command});
        QCOMPARE(stored("PRG", "L4"), untick ? "0" : "1");
        // No message box may appear along the way.
        QVERIFY(desktop.messages().isEmpty());
    }

    void guideAnswers_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("continue") << "&Continue" << true;
        QTest::newRow("step 1 text") << "Enter Customer Information" << true;
        QTest::newRow("step 2 text") << "Enter Operation, Job Information, Motor and Utility Data" << true;
        QTest::newRow("step 3 text") << "Energy Savings Estimation Overview" << true;
        QTest::newRow("step 4 text") << "View and Print Energy Savings Estimation Report" << true;
        QTest::newRow("go back") << "&Go Back" << false;
        QTest::newRow("Esc") << "Esc" << false;
    }
    void guideAnswers()
    {
        QFETCH(QString, action);
        QFETCH(bool, accepted);
        ScriptedDesktopServices desktop;
        start();
        TGuideIt* guide = program().guide();
        globalState().GuideAccepted = !accepted; // the guide resets it when shown
        // The callback answers in one of three ways: the Escape key, a visible button found by its
        // text, or one of the step links.
        whenModal(guide, [&] {
            if (action == "Esc") {
                QTest::keyClick(guide, Qt::Key_Escape);
                return;
            }
            if (QPushButton* b = visibleButton(guide, action)) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
            // Only the step link whose text matches is clicked, 5 pixels inside it; rows naming a
            // button have already returned.
            for (TLink* step : guide->stepTexts())
                if (step->text() == action)
                    QTest::mouseClick(step, Qt::LeftButton, {}, QPoint(5, 5));
        });
        guide->exec();
        // Continue and every step link accept the guide; Go Back and Esc do not.
        QCOMPARE(globalState().GuideAccepted, accepted);
        // The guide's title says "Savings", as the application name does.
        QCOMPARE(guide->windowTitle(), "Kestrova Energy Savings Estimator");
    }

    void commandLineFileIsJoinedAndFound()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Car Wash.KSVProj");
        writeFile(path);
        const QString first = dir.filePath("Car");
        // The arguments are joined with one space: ".../Car" and "Wash.KSVProj" give ".../Car
        // Wash.KSVProj", the file written above.
        CollectCommandLine({first, "Wash.KSVProj"});
        QCOMPARE(globalState().CommandLineFile, path);
        QVERIFY(globalState().CommandLineFileExists);

        // The joined name is kept even when no such file exists; only the flag records that.
        CollectCommandLine({dir.filePath("Missing"), "File.KSVProj"});
        QCOMPARE(globalState().CommandLineFile, dir.filePath("Missing File.KSVProj"));
        QVERIFY(!globalState().CommandLineFileExists);

        CollectCommandLine({dir.path()}); // a folder is no project file
        QVERIFY(!globalState().CommandLineFileExists);
    }

    void commandLineFileOpensOnlyAfterTheFirstStart()
    {
        ScriptedDesktopServices desktop;
        QTemporaryDir dir;
        const QString path = dir.filePath("Site 4.KSVProj");
        writeFile(path);
        freshSettings();
        TReg(TReg::programKey()).WriteBool("PROGRAM", "L6", false);
        TReg(TReg::programKey()).WriteBool("PRG", "RS", false);
        // The settings are cleared once, before the loop, so the first pass is a first start and
        // the second is not.
        for (bool firstStart : {true, false}) {
            // The file name arrives split at its space, as two arguments.
            start({dir.filePath("Site"), "4.KSVProj"});
            QStringList reopened;
            // Stubbed before showMainWindow; by the time that returns, the file must already have
            // been reopened, on the second pass only.
            program().mainWindow()->commands().ReopenProject = [&](const QString& file) { reopened << file; };
            // On the second pass no welcome screen comes, since L6 is off after a first start, so
            // the flag starts true.
            bool welcomeClosed = !firstStart;
            if (firstStart) {
                whenModal(program().welcomeScreen(), [&] {
                    QTest::mouseClick(visibleButton(program().welcomeScreen(), "&Close"), Qt::LeftButton);
                    welcomeClosed = true;
                });
            }
            showMainWindow();
            QVERIFY(globalState().CommandLineFileExists);
            // A first start shows the welcome screen and does not reopen the file, even though the
            // file exists.
            QCOMPARE(reopened, firstStart ? QStringList() : QStringList{path});
            QTRY_VERIFY_WITH_TIMEOUT(welcomeClosed, 5000);
            QVERIFY(!program().mainWindow()->timer()->isActive());
            // Ended inside the loop, so the second pass starts a new program on the settings the
            // first pass left.
            EndProgram();
        }
        QVERIFY(desktop.messages().isEmpty());
    }

    void statusLineAndTitle()
    {
        ScriptedDesktopServices desktop;
        freshSettings();
        TReg(TReg::programKey()).WriteBool("PRG", "PLVSAVE01", false);
        TReg(TReg::programKey()).WriteBool("PROGRAM", "L6", false);
        start();
        showMainWindow();
        TForm1* form = program().mainWindow();
        // Found by object name, so these names must match the main window's exactly, case
        // included.
        auto* active = form->findChild<QLabel*>("StatusPanel3");
        auto* name = form->findChild<QLabel*>("StatusPanel1");
        auto* update = form->findChild<TLink*>("STATUSPANEL4");
        QCOMPARE(active->text(), "Not Active");
        QCOMPARE(active->palette().color(QPalette::WindowText), QColor(Qt::black));
        QCOMPARE(name->text(), "Project Name: <No Name>");
        QVERIFY(!update->isVisible());
        QCOMPARE(update->text(), "Update Available");
        QCOMPARE(update->toolTip(), "Click here to update software");

        AnalysisTextMap texts;
        texts.setText("PROJECTNAME", "Sunrise Car Wash");
        // The project name shown comes from the PROJECTNAME entry of these texts, read when
        // UpdateStatusLine runs.
        form->setAnalysisTexts(&texts);
        globalState().ProjectActive = true;
        form->UpdateStatusLine();
        QCOMPARE(active->text(), "Active");
        QCOMPARE(active->palette().color(QPalette::WindowText), QColor(Qt::red));
        QCOMPARE(name->text(), "Project Name: Sunrise Car Wash");

        QCOMPARE(form->windowTitle(), "Kestrova Energy Saving Estimator");
        // Only the file name follows the title and a colon; the folder is left out.
        form->ShowTitle("/home/dealer/quotes/Sunrise.KSVProj");
        QCOMPARE(form->windowTitle(), "Kestrova Energy Saving Estimator: Sunrise.KSVProj");
        // Called with no argument, it restores the bare title.
        form->ShowTitle();
        QCOMPARE(form->windowTitle(), "Kestrova Energy Saving Estimator");

        QCOMPARE(FormClient(form)->size(), QSize(1000, 700));
        QCOMPARE(form->findChild<TLink*>("URL")->URL(), "https://www.kestrova.com");
        QCOMPARE(form->findChild<TLink*>("URL")->toolTip(), "Click here to visit our website");
        QCOMPARE(form->findChild<TLink*>("OvcURL1")->toolTip(), "Click here to view available literature");
    }

    void menusAndToolbar()
    {
        ScriptedDesktopServices desktop;
        start();
        TForm1* form = program().mainWindow();
        QStringList titles;
        for (QAction* a : form->menuBar()->actions())
            titles << a->text();
        // The top-level menus in order, with their accelerator ampersands.
        QCOMPARE(titles, (QStringList{"&File", "&Tools", "&Literature", "&Help"}));
        QCOMPARE(entries(form->fileMenu()), (QStringList{"&New Project", "-", "Open Project", "Save &As...",
                                                         "Save Project", "-", "Properties", "-", "Report 1",
                                                         "Report 2", "Report 3", "Report 4", "-", "E&xit"}));
        QCOMPARE(menuEntry(form->fileMenu(), "Open Project")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
        QCOMPARE(menuEntry(form->fileMenu(), "Save Project")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        for (const char* report : {"Report 1", "Report 4"}) {
            QVERIFY(!menuEntry(form->fileMenu(), report)->isVisible()); // hidden while empty
            QCOMPARE(menuEntry(form->fileMenu(), report)->statusTip(), QStringLiteral("Reopen quote"));
        }
        QCOMPARE(entries(form->toolsMenu()), QStringList{"Calculator"});
        // The Literature menu and the pop-up opened from the Product Literature link list the same
        // five entries.
        const QStringList brochures{"Plenvor Brochure", "Kestrova Brochure",
                                    "Orvanta Vacuum Systems Brochure", "Bellwyn Vacuum Systems Brochure",
                                    "Quillon Brochure"};
        QCOMPARE(entries(form->literatureMenu()), brochures);
        QCOMPARE(entries(form->literaturePopup()), brochures);
        QCOMPARE(entries(form->helpMenu()), (QStringList{"Help Contents", "-", "Visit us on the web",
                                                         "Check for update...", "-", "About"}));
        QCOMPARE(menuEntry(form->helpMenu(), "Help Contents")->shortcut(), QKeySequence(Qt::Key_F1));
        QCOMPARE(form->energyEstimatorToolbar()->windowTitle(), "Energy Estimator");
        // The toolbar can be neither moved nor floated.
        QVERIFY(!form->energyEstimatorToolbar()->isMovable());
        QVERIFY(!form->energyEstimatorToolbar()->isFloatable());

        QStringList buttons;
        for (QAction* a : form->energyEstimatorToolbar()->actions())
            buttons << a->text();
        QCOMPARE(buttons, (QStringList{"&New Project", "Open Project", "Save Project", "Active Project"}));
        // isVisibleTo is used because the main window is not shown in this test; it asks whether
        // the toolbar would be visible along with the window.
        QVERIFY(form->energyEstimatorToolbar()->isVisibleTo(form));
    }

    void helpContentsAndVisitUs()
    {
        ScriptedDesktopServices desktop;
        freshSettings();
        TReg(TReg::programKey()).WriteBool("PRG", "PLVSAVE01", false);
        TReg(TReg::programKey()).WriteBool("PROGRAM", "L6", false);
        start();
        showMainWindow();
        TForm1* form = program().mainWindow();
        // F1 is a QAction shortcut, and its default window context only fires in the active
        // window, so the test waits for activation before sending the key.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        QTest::keyClick(form, Qt::Key_F1);
        // The scripted services record the F1 press as a request for this help topic.
        QCOMPARE(desktop.helpTopics(), QStringList{"HLP_CONTENTS"});
        menuEntry(form->helpMenu(), "Visit us on the web")->trigger();
        QCOMPARE(desktop.openedTargets(), QStringList{"https://www.kestrova.com"});
    }

    void everyHelpTopicOpensItsPage_data()
    {
        QTest::addColumn<QString>("topic");
        for (const char* t : {"HLP_CONTENTS", "Program_Setup", "STEP1", "STEP2", "STEP3", "STEP4"})
            QTest::newRow(t) << QString::fromLatin1(t);
    }
    void everyHelpTopicOpensItsPage()
    {
        QFETCH(QString, topic);
        // The help window as the program installs it, reached through GetHelp.
        QtDesktopServices qt;
        // The real desktop services replace the scripted ones, and setServices returns the ones it
        // replaced.
        DesktopServices* previous = setServices(&qt);
        start();
        // Help pages are looked up under the program path, here the build folder that holds
        // KSVSAVE_32.
        globalState().ProgramPath = KSV_BIN_DIR;
        InstallHelpViewer(qt, program().mainWindow());
        program().mainWindow()->GetHelp(topic);
        auto* viewer = program().mainWindow()->findChild<HelpViewer*>();
        // Restored before any check, so a failed QVERIFY cannot return and leave the destroyed
        // local qt installed.
        setServices(previous);
        QVERIFY(viewer);
        QVERIFY(viewer->isVisible());
        QCOMPARE(viewer->currentPage(),
                 QUrl::fromLocalFile(QString(KSV_BIN_DIR) + "/KSVSAVE_32/" + topic + ".htm"));
        QVERIFY(!viewer->browser()->toPlainText().contains("not found"));
        // Over 200 characters and no "not found" text rule out the viewer's error page.
        QVERIFY(viewer->browser()->toPlainText().size() > 200);
    }

    void missingHelpIsReportedByTheViewer()
    {
        HelpViewer viewer;
        // STEP9 has no page in a folder that does exist, so loadTopic fails, clears the page and
        // names the topic.
        QVERIFY(!viewer.loadTopic(QString(KSV_BIN_DIR) + "/KSVSAVE_32", "STEP9"));
        QVERIFY(viewer.currentPage().isEmpty());
        QVERIFY(viewer.browser()->toPlainText().contains("Help topic not found"));
        QVERIFY(viewer.browser()->toPlainText().contains("STEP9"));

        QTemporaryDir dir;
        // A help folder that does not exist gives a different message, naming the folder.
        QVERIFY(!viewer.loadTopic(dir.filePath("KSVSAVE_32"), "HLP_CONTENTS"));
        QVERIFY(viewer.browser()->toPlainText().contains("Help file not found"));
        QVERIFY(viewer.browser()->toPlainText().contains("KSVSAVE_32"));
    }

    void literatureEntries_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("file");
        QTest::newRow("Plenvor") << "Plenvor Brochure"
                                 << "PlenvorBrochure.pdf";
        QTest::newRow("Kestrova") << "Kestrova Brochure"
                                  << "KestrovaBrochure.pdf";
        QTest::newRow("Orvanta") << "Orvanta Vacuum Systems Brochure"
                                 << "OrvantaBrochure.pdf";
        QTest::newRow("Bellwyn") << "Bellwyn Vacuum Systems Brochure"
                                 << "BellwynBrochure.pdf";
        QTest::newRow("Quillon") << "Quillon Brochure"
                                 << "QuillonBrochure.pdf";
    }
    void literatureEntries()
    {
        QFETCH(QString, caption);
        QFETCH(QString, file);
        ScriptedDesktopServices desktop;
        start();
        QTemporaryDir dir;
        // An empty temporary folder serves as the program path, so at first no brochure is there.
        globalState().ProgramPath = dir.path();
        TForm1* form = program().mainWindow();

        // Missing: a plain box, nothing opened.
        desktop.answer(MessageButton::Ok, "Unable to locate document!");
        menuEntry(form->literatureMenu(), caption)->trigger();
        QCOMPARE(desktop.messages().size(), 1);
        QCOMPARE(desktop.messages().constFirst().kind, MessageKind::Plain);
        QCOMPARE(desktop.messages().constFirst().buttons, MessageButtons(MessageButton::Ok));
        QVERIFY(desktop.openedTargets().isEmpty());

        // Present: handed to the desktop, from the menu and from the pop-up.
        writeFile(dir.filePath(file), "%PDF-1.4\n");
        // Now the file sits under the program path. Both entries hand its full path to the
        // desktop, and the message count stays at the one from before.
        menuEntry(form->literatureMenu(), caption)->trigger();
        menuEntry(form->literaturePopup(), caption)->trigger();
        QCOMPARE(desktop.openedTargets(), (QStringList{dir.filePath(file), dir.filePath(file)}));
        QCOMPARE(desktop.messages().size(), 1);

        // The brochure built beside the program is found there.
        globalState().ProgramPath = KSV_BIN_DIR;
        menuEntry(form->literatureMenu(), caption)->trigger();
        QCOMPARE(desktop.openedTargets().constLast(), QString(KSV_BIN_DIR) + "/" + file);
        QCOMPARE(desktop.messages().size(), 1);
    }

    void productLiteraturePopsUpTheMenu()
    {
        ScriptedDesktopServices desktop;
        start();
        showMainWindow();
        auto* link = program().mainWindow()->findChild<TLink*>("OvcURL1");
        QCOMPARE(link->text(), "Product Literature");
        // Clicked 5 pixels inside the link.
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(5, 5));
        // The pop-up's appearance is waited for, not checked at once.
        QTRY_VERIFY(program().mainWindow()->literaturePopup()->isVisible());
        // Closed so the open pop-up does not carry into the next test.
        program().mainWindow()->literaturePopup()->close();
    }

    void calculator_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::newRow("galculator") << "galculator";
        QTest::newRow("xcalc") << "xcalc";
        QTest::newRow("none") << "";
    }
    void calculator()
    {
        QFETCH(QString, installed);
        ScriptedDesktopServices desktop;
        start();
        QTemporaryDir bin;
        if (!installed.isEmpty()) {
            const QString program = bin.filePath(installed);
            // Written and then made executable, owner-only, so that a search of PATH can find it
            // by name.
            writeFile(program, "#!/bin/sh\n");
            QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
        }
        const QByteArray path = qgetenv("PATH");
        // PATH holds only the temporary folder while the entry is triggered and is restored right
        // after, so the lookup sees just the file written above.
        qputenv("PATH", bin.path().toLocal8Bit());
        if (installed.isEmpty())
            desktop.answer(MessageButton::Ok, "No calculator program is installed. Install one (for example "
                                              "gnome-calculator, galculator or xcalc) to use this entry.");
        menuEntry(program().mainWindow()->toolsMenu(), "Calculator")->trigger();
        qputenv("PATH", path);
        if (installed.isEmpty()) {
            QVERIFY(desktop.startedPrograms().isEmpty());
            QCOMPARE(desktop.messages().size(), 1);
        } else {
            // The program is started by its full path in the folder, with no arguments.
            QCOMPARE(desktop.startedPrograms(), QList<QStringList>{{bin.filePath(installed)}});
            QVERIFY(desktop.messages().isEmpty());
        }
    }

    void aboutBox()
    {
        ScriptedDesktopServices desktop;
        start();
        TAboutBox* about = program().aboutBox();
        // Before being shown the box is titled "About..."; the callback reads the title it has
        // while modal.
        QCOMPARE(about->windowTitle(), "About...");
        QString title, version, target;
        whenModal(about, [&] {
            title = about->windowTitle();
            version = about->versionLabel()->text();
            target = about->link()->URL();
            // The link click opens the site through the desktop services, and Escape then closes
            // the box.
            QTest::mouseClick(about->link(), Qt::LeftButton, {}, QPoint(5, 5));
            QTest::keyClick(about, Qt::Key_Escape);
        });
        // The Help menu entry runs the box modally, which fires the callback.
        menuEntry(program().mainWindow()->helpMenu(), "About")->trigger();
        QCOMPARE(title, "About Kestrova Energy Saving Estimator");
        QCOMPARE(version, "Version: 1.0.0.0");
        QCOMPARE(target, "https://www.kestrova.com");
        QCOMPARE(desktop.openedTargets(), QStringList{"https://www.kestrova.com"});
        QCOMPARE(about->link()->toolTip(), "Click here to visit our website");
        QVERIFY(!about->isVisible());
    }

    void welcomeAndGuideTexts()
    {
        ScriptedDesktopServices desktop;
        start();
        TWelc* welc = program().welcomeScreen();
        QCOMPARE(welc->windowTitle(), "Welcome Screen");
        // The welcome screen's designed width, before any scaling.
        QCOMPARE(welc->width(), 570);
        QStringList texts;
        for (QLabel* l : welc->findChildren<QLabel*>())
            texts << l->text();
        QVERIFY(texts.contains("Click on the \"Continue\" button to get started."));
        QVERIFY(texts.contains("Start a new Dryer Energy Estimation Project."));
        QCOMPARE(visibleButton(welc->introductionPanel(), "&Continue")->toolTip(), "Continue...");
        QVERIFY(visibleButton(welc->introductionPanel(), "&Continue")->isDefault());
        QCOMPARE(visibleButton(welc->navigationPanel(), "&New Project")->toolTip(), "Start a New Project");
        QCOMPARE(visibleButton(welc->navigationPanel(), "&Open Project")->toolTip(),
                 "Open an Existing Energy Saving Estimation Project");
        QCOMPARE(visibleButton(welc->navigationPanel(), "&Program Setup")->toolTip(), "Program properties");
        QCOMPARE(visibleButton(welc->navigationPanel(), "&Close")->toolTip(), "Close Welcome Window");
        QCOMPARE(welc->welcomeBox()->text(), "Show welcome screen");
        QCOMPARE(welc->welcomeBox()->toolTip(),
                 "Uncheck to bypass welcome screen during startup of this program");
        // The welcome screen asks to stay above other windows.
        QVERIFY(welc->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

        TGuideIt* guide = program().guide();
        QCOMPARE(visibleButton(guide, "&Go Back")->toolTip(), "Go back to the main menu");
        QCOMPARE(visibleButton(guide, "&Continue")->toolTip(), "Start Estimation");
        for (TLink* step : guide->stepTexts())
            QCOMPARE(step->cursor().shape(), Qt::PointingHandCursor);
    }

    void startCreatesTheFormsUnderTheMainWindowAndDropsTheSplash()
    {
        ScriptedDesktopServices desktop;
        QTemporaryDir dir;
        const QString path = dir.filePath("Site 2.KSVProj");
        writeFile(path);
        bool splashDuringStart = false;
        // The splash is up while the forms are created: the first form's
        // creation finds it on screen.
        QTimer probe;
        // A zero-interval timer fires each time the event loop runs during StartProgram and
        // records whether a visible top-level widget named LOADING exists at that moment.
        QObject::connect(&probe, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "LOADING" && w->isVisible())
                    splashDuringStart = true;
        });
        probe.start(0);
        Shell& shell = StartProgram({dir.filePath("Site"), "2.KSVProj"});
        probe.stop();
        QVERIFY(splashDuringStart);
        // After the start no top-level widget named LOADING is left, visible or hidden.
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(w->objectName() != "LOADING", "the splash outlived the start");
        QList<QWidget*> forms;
        forms << shell.aboutBox() << shell.analysisForm() << shell.welcomeScreen() << shell.properties()
              << shell.guide() << shell.updateDialog();
        // Every form is parented to the main window, and that window is still hidden after
        // StartProgram.
        for (QWidget* form : forms)
            QCOMPARE(form->parentWidget(), shell.mainWindow());
        QVERIFY(!shell.mainWindow()->isVisible());
        QVERIFY(ExceptionHandlerInstalled());
        // The two arguments are joined into the path of the file written above.
        QCOMPARE(globalState().CommandLineFile, path);
        QVERIFY(globalState().CommandLineFileExists);
        QCOMPARE(QCoreApplication::applicationName(), "Kestrova Energy Savings Estimator");
    }

    void splashIsItsPictureAlone()
    {
        TLOADING splash;
        // The splash has a fixed size of 570 by 180, no frame and a white background.
        QCOMPARE(splash.size(), QSize(570, 180));
        QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(splash.palette().color(QPalette::Window), QColor(Qt::white));
    }

    void screenshots()
    {
        // Pictures of the main window, the splash and the three small forms
        // for a look by eye, in the folder KSV_SCREENSHOT_DIR.
        if (!ScreenshotsWanted())
            QSKIP("pictures are taken only when KSV_SCREENSHOT_DIR names a folder");
        ScriptedDesktopServices desktop;
        freshSettings();
        TReg reg(TReg::programKey());
        // These writes keep the welcome screen from coming up over the main window on its own.
        reg.WriteBool("PRG", "PLVSAVE01", false);
        reg.WriteBool("PROGRAM", "L6", false);
        reg.WriteBool("PRG", "RS", false);
        start();
        showMainWindow();
        // A short wait lets the window paint before it is grabbed.
        QTest::qWait(50);
        QVERIFY(SaveScreenshot(program().mainWindow()->grab(), "main-window"));
        {
            // Scoped so the splash is destroyed once it is pictured.
            TLOADING splash;
            splash.show();
            QVERIFY(QTest::qWaitForWindowExposed(&splash));
            QVERIFY(SaveScreenshot(splash.grab(), "splash"));
        }
        const QList<QPair<QDialog*, QString>> shots{{program().welcomeScreen(), "welcome-navigation"},
                                                    {program().guide(), "guide"},
                                                    {program().aboutBox(), "about"},
                                                    {program().welcomeScreen(), "welcome-introduction"}};
        // Each form runs with exec. Its callback waits, grabs the picture and rejects the form,
        // which ends exec.
        for (const auto& [form, name] : shots) {
            if (name == "welcome-introduction")
                reg.WriteBool("PRG", "RS", true);
            bool saved = false;
            whenModal(form, [form, name, &saved] {
                QTest::qWait(50);
                saved = SaveScreenshot(form->grab(), name);
                form->reject();
            });
            form->exec();
            // The picture's name serves as the failure message.
            QVERIFY2(saved, qPrintable(name));
        }
    }
};

// Builds the application object and runs each private slot of TestShell as a test.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
