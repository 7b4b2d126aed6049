#include "app/Shell.h"

#include "analysis/TFANFORM.h"
#include "app/CommandLineFile.h"
#include "app/KsvApplication.h"
#include "app/ProjectCommands.h"
#include "app/ShellAdapters.h"
#include "app/ShellTexts.h"
#include "app/TAboutBox.h"
#include "app/TForm1.h"
#include "app/TGuideIt.h"
#include "app/TLOADING.h"
#include "app/TWelc.h"
#include "common/FitToScreen.h"
#include "common/GlobalState.h"
#include "common/TLink.h"
#include "common/TReg.h"
#include "common/Version.h"
#include "properties/TMULTIP.h"
#include "report/EnergyReport.h"
#include "update/TUpdateAvailableDialog.h"
#include "update/UpdateSettings.h"

#include <QAction>
#include <QGuiApplication>
#include <QIcon>

namespace {
QAction* newAction(QObject* parent, const QString& name, const QString& text, const QString& icon = QString())
{
    auto* action = new QAction(text, parent);
    action->setObjectName(name);
    if (!icon.isEmpty())
        action->setIcon(QIcon(icon));
    return action;
}

QAction* separator(QObject* parent)
{
    auto* action = new QAction(parent);
    action->setSeparator(true);
    return action;
}
} // namespace

Shell::Shell() = default;

Shell::~Shell()
{
    // The main window owns the other forms. They go before the commands and
    // adapters they call.
    delete m_mainWindow;
}

void Shell::start(const QStringList& arguments)
{
    nameTheProgram();
    KeepWindowsOnScreen();
    InitGlobalState();
    CollectCommandLine(arguments);
    showSplash();
    createForms();
    connectForms();
    closeSplash();
}

void Shell::showMainWindow()
{
    m_mainWindow->show();
}

void Shell::nameTheProgram()
{
    // The program's title on its message boxes and in the task bar.
    QCoreApplication::setApplicationName(ApplicationTitle);
    QCoreApplication::setApplicationVersion(QString::fromLatin1(ProgramVersion));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.kestrova.ksvsave"));
}

void Shell::showSplash()
{
    m_splash = std::make_unique<TLOADING>();
    m_splash->show();
    // Painted at once: the forms are created before the event loop runs.
    m_splash->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Shell::createForms()
{
    // The first form becomes the main window; creating it builds the
    // parameter table. The others are windows of their own, owned by the
    // main window so that they open centred over it.
    m_mainWindow = new TForm1;
    m_aboutBox = new TAboutBox(m_mainWindow);
    // From here on an exception that no command handles ends the program
    // with a message.
    InstallExceptionHandler();
    m_analysis = new TFANFORM(m_mainWindow);
    m_welcome = new TWelc(m_mainWindow);
    m_properties = new TMULTIP(m_mainWindow);
    m_guide = new TGuideIt(m_mainWindow);
    // The e-mail form TEMAILREPORT comes with the report, before the update dialog.
    m_updateDialog = new TUpdateAvailableDialog(m_mainWindow);
}

void Shell::connectForms()
{
    connectProjectCommands();
    connectProperties();
    connectRecentEntries();
    connectUpdateDialog();
    connectAnalysisForm();
    connectMainWindowCommands();
}

void Shell::closeSplash()
{
    m_splash.reset();
}

void Shell::connectProjectCommands()
{
    m_projectHost = std::make_unique<MainWindowProjectHost>(m_mainWindow, m_guide, m_analysis, m_properties);
    m_projects = std::make_unique<ProjectCommands>(*m_projectHost, *m_analysis);
    m_mainWindow->setAnalysisTexts(m_analysis);

    // The File menu's project entries and the "Energy Estimator" toolbar.
    TForm1* main = m_mainWindow;
    ProjectCommands* projects = m_projects.get();
    QAction* newProject = newAction(main, QStringLiteral("NewProject"), QStringLiteral("&New Project"),
                                    QStringLiteral(":/artwork/new.svg"));
    QAction* openProject = newAction(main, QStringLiteral("OpenProject"), QStringLiteral("Open Project"),
                                     QStringLiteral(":/artwork/open.svg"));
    openProject->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    QAction* saveAs = newAction(main, QStringLiteral("SaveAs"), QStringLiteral("Save &As..."));
    QAction* save = newAction(main, QStringLiteral("SaveProject"), QStringLiteral("Save Project"),
                              QStringLiteral(":/artwork/save.svg"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction* active = newAction(main, QStringLiteral("ActiveProject"), QStringLiteral("Active Project"),
                                QStringLiteral(":/artwork/active.svg"));
    main->insertProjectActions({newProject, separator(main), openProject, saveAs, save});
    for (QAction* a : {newProject, openProject, save, active})
        main->addToolbarAction(a);
    QObject::connect(newProject, &QAction::triggered, main, [projects] { projects->NewProjectClick(); });
    QObject::connect(openProject, &QAction::triggered, main, [projects] { projects->OpenfilebuttonClick(); });
    QObject::connect(saveAs, &QAction::triggered, main, [projects] { projects->SaveAsLargeButton1Click(); });
    QObject::connect(save, &QAction::triggered, main, [projects] { projects->SavefilebuttonClick(); });
    QObject::connect(active, &QAction::triggered, main, [projects] { projects->ActiveLargeButton1Click(); });
}

void Shell::connectProperties()
{
    m_updateLink = std::make_unique<UpdateDialogLink>(m_updateDialog);
    m_properties->setUpdateLink(m_updateLink.get());

    QAction* properties = newAction(m_mainWindow, QStringLiteral("Properties"), QStringLiteral("Properties"));
    m_mainWindow->insertPropertiesAction(properties);
    QObject::connect(properties, &QAction::triggered, m_mainWindow, [this] { runProperties(); });
}

void Shell::runProperties()
{
    // The options are loaded afresh, the dialog is shown, the status line
    // follows what was saved.
    m_properties->Load_OPT();
    m_properties->exec();
    m_mainWindow->UpdateStatusLine();
}

void Shell::connectRecentEntries()
{
    // "Report 1" to "Report 4": the recent projects, hidden while empty.
    QList<QAction*> recent;
    ProjectCommands* projects = m_projects.get();
    for (int i = 1; i <= 4; ++i) {
        QAction* his =
            newAction(m_mainWindow, QStringLiteral("HIS%1").arg(i), QStringLiteral("Report %1").arg(i));
        his->setStatusTip(QStringLiteral("Reopen quote"));
        his->setToolTip(QStringLiteral("Reopen quote"));
        his->setVisible(false);
        QObject::connect(his, &QAction::triggered, m_mainWindow, [projects, i] { projects->HISClick(i); });
        recent << his;
    }
    m_projectHost->setRecentEntries(recent);
    m_mainWindow->insertRecentActions(recent);
}

void Shell::connectUpdateDialog()
{
    // "Check for update..." and the update indicator open the update dialog;
    // its start-up check shows or hides the indicator.
    TUpdateAvailableDialog* update = m_updateDialog;
    QAction* checkForUpdate =
        newAction(m_mainWindow, QStringLiteral("CheckForUpdate"), QStringLiteral("Check for update..."));
    m_mainWindow->insertUpdateAction(checkForUpdate);
    QObject::connect(checkForUpdate, &QAction::triggered, m_mainWindow,
                     [update] { update->ShowUpdateDialog(QString()); });
    QObject::connect(m_mainWindow, &TForm1::updateIndicatorClicked, m_mainWindow,
                     [update] { update->ShowUpdateDialog(QString()); });
    QObject::connect(update, &TUpdateAvailableDialog::updateAvailableChanged, m_mainWindow->updateIndicator(),
                     &QWidget::setVisible);
}

void Shell::connectAnalysisForm()
{
    // What the analysis form asks of the rest of the program: its "&Report
    // Layout" and "here." show the properties without loading them first;
    // "Save Estimation" saves the project.
    TMULTIP* properties = m_properties;
    ProjectCommands* projects = m_projects.get();
    m_analysis->showProperties = [properties] { properties->exec(); };
    m_analysis->saveProject = [projects] { projects->SavefilebuttonClick(); };
    // The report takes the dealer texts and switches of the properties.
    m_analysis->reportOptions = [properties] { return ReportOptionsFromProgram(properties->options()); };
}

void Shell::connectMainWindowCommands()
{
    // What the main window runs by itself: its show handler, the welcome
    // screen's choices, the about box and the question before closing.
    TUpdateAvailableDialog* update = m_updateDialog;
    ProjectCommands* projects = m_projects.get();
    TForm1::Commands& c = m_mainWindow->commands();
    c.NewProject = [projects] { projects->NewProjectClick(); };
    c.OpenProject = [projects] { projects->OpenfilebuttonClick(); };
    c.Properties = [this] { runProperties(); };
    c.ReopenProject = [projects](const QString& file) { projects->ReopenProjectFile(file); };
    c.LoadProperties = [this] { m_properties->Load_OPT(); };
    c.InitAutoUpdate = [update] {
        update->InitAutoUpdate(TReg::programKey(), UpdateSetup::Title, UpdateSetup::UserName,
                               UpdateSetup::Password, UpdateSetup::DescriptionURL(),
                               UpdateSetup::FirstStartId);
    };
    c.CheckForUpdateAuto = [update] { return update->CheckForUpdateAuto(); };
    c.RebuildRecentEntries = [projects] { projects->RefreshRecentMenu(); };
    c.ShowWelcome = [this] { m_welcome->exec(); };
    c.ShowAbout = [this] { m_aboutBox->exec(); };
    c.CanClose = [projects] { return projects->FormCloseQuery(); };
}
