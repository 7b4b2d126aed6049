#include "app/MainWindowWiring.h"

#include "analysis/TFANFORM.h"
#include "app/Forms.h"
#include "app/ProjectCommands.h"
#include "app/TForm1.h"
#include "app/TGuideIt.h"
#include "common/GlobalState.h"
#include "common/TLink.h"
#include "common/TReg.h"
#include "properties/StoredUpdateSettings.h"
#include "properties/TMULTIP.h"
#include "report/EnergyReport.h"
#include "update/TUpdateAvailableDialog.h"
#include "update/UpdateSettings.h"

#include <QAction>
#include <QIcon>

namespace {

// What the project commands ask of the main window and its forms.
class MainWindowProjectHost : public ProjectCommandsHost
{
public:
    explicit MainWindowProjectHost(Forms& forms) : m_forms(forms) {}

    void setMainWindowTitle(const QString& title) override { m_forms.Form1->setWindowTitle(title); }
    void showGuide() override { m_forms.GuideIt->exec(); }
    void showAnalysisForm() override { m_forms.FANFORM->exec(); }
    void updateStatusLine() override { m_forms.Form1->UpdateStatusLine(); }
    void applyUnitsToProperties() override
    {
        m_forms.MULTIP->setPowerUnit(globalState().PowerInKW);
        m_forms.MULTIP->setCurrencyButton(globalState().CurrencyMode);
    }
    void showRecentEntries(const QStringList& captions) override
    {
        for (int i = 0; i < m_recent.size(); ++i) {
            const QString caption = captions.value(i);
            // The caption is the path as it stands: an "&" in it is no mnemonic.
            m_recent[i]->setText(QString(caption).replace(QLatin1Char('&'), QLatin1String("&&")));
            m_recent[i]->setVisible(!caption.isEmpty());
        }
    }

    QList<QAction*> m_recent; // HIS1 .. HIS4

private:
    Forms& m_forms;
};

// The update switch of the program properties. The properties are loaded
// before the update dialog has read its settings at start-up; until then the
// switch is read from and written to the settings directly, so that saving the
// properties early cannot turn the update check off by accident.
class UpdateDialogLink : public UpdateSettingsLink
{
public:
    explicit UpdateDialogLink(TUpdateAvailableDialog* dialog)
        : m_dialog(dialog), m_stored(StoredUpdateSettings::Access::ReadWrite)
    {
    }
    bool UpdateNotificationEnabled() const override
    {
        return m_dialog->Initialized() ? m_dialog->UpdateNotificationEnabled()
                                       : m_stored.UpdateNotificationEnabled();
    }
    void SetUpdateNotification(bool enabled) override
    {
        if (m_dialog->Initialized())
            m_dialog->SetUpdateNotification(enabled);
        else
            m_stored.SetUpdateNotification(enabled);
    }
    void ShowProxySettingDialog() override { m_dialog->ShowProxySettingDialog(); }

private:
    TUpdateAvailableDialog* m_dialog;
    StoredUpdateSettings m_stored;
};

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

void WireMainWindow(Forms& f)
{
    TForm1* main = f.Form1;
    auto* host = new MainWindowProjectHost(f);
    f.Projects = new ProjectCommands(*host, *f.FANFORM);
    ProjectCommands* projects = f.Projects;
    // The host and the commands live as long as the main window.
    QObject::connect(main, &QObject::destroyed, [host, projects] {
        delete projects;
        delete host;
    });

    main->setAnalysisTexts(f.FANFORM);
    auto* updateLink = new UpdateDialogLink(f.UpdateAvailableDialog);
    QObject::connect(main, &QObject::destroyed, [updateLink] { delete updateLink; });
    f.MULTIP->setUpdateLink(updateLink);

    // The File menu's project entries and the toolbar.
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

    // "Properties": the options are loaded, the dialog is shown, the status
    // line is refreshed.
    QAction* properties = newAction(main, QStringLiteral("Properties"), QStringLiteral("Properties"));
    main->insertPropertiesAction(properties);
    auto runProperties = [&f] {
        f.MULTIP->Load_OPT();
        f.MULTIP->exec();
        f.Form1->UpdateStatusLine();
    };
    QObject::connect(properties, &QAction::triggered, main, runProperties);

    // "Report 1" to "Report 4": the recent projects, hidden while empty.
    QList<QAction*> recent;
    for (int i = 1; i <= 4; ++i) {
        QAction* his = newAction(main, QStringLiteral("HIS%1").arg(i), QStringLiteral("Report %1").arg(i));
        his->setStatusTip(QStringLiteral("Reopen quote"));
        his->setToolTip(QStringLiteral("Reopen quote"));
        his->setVisible(false);
        QObject::connect(his, &QAction::triggered, main, [projects, i] { projects->HISClick(i); });
        recent << his;
    }
    host->m_recent = recent;
    main->insertRecentActions(recent);

    // "Check for update..." and the update indicator open the update dialog.
    TUpdateAvailableDialog* update = f.UpdateAvailableDialog;
    QAction* checkForUpdate =
        newAction(main, QStringLiteral("CheckForUpdate"), QStringLiteral("Check for update..."));
    main->insertUpdateAction(checkForUpdate);
    QObject::connect(checkForUpdate, &QAction::triggered, main,
                     [update] { update->ShowUpdateDialog(QString()); });
    QObject::connect(main, &TForm1::updateIndicatorClicked, main,
                     [update] { update->ShowUpdateDialog(QString()); });
    QObject::connect(update, &TUpdateAvailableDialog::updateAvailableChanged, main->updateIndicator(),
                     &QWidget::setVisible);

    // The analysis form's "Report Layout" and "here." show the properties
    // without loading them first; "Save Estimation" saves the project; the
    // report takes the dealer texts and switches of the properties.
    f.FANFORM->showProperties = [&f] { f.MULTIP->exec(); };
    f.FANFORM->saveProject = [projects] { projects->SavefilebuttonClick(); };
    f.FANFORM->reportOptions = [&f] { return ReportOptionsFromProgram(f.MULTIP->options()); };

    // The commands the main window runs by itself.
    TForm1::Commands& c = main->commands();
    c.NewProject = [projects] { projects->NewProjectClick(); };
    c.OpenProject = [projects] { projects->OpenfilebuttonClick(); };
    c.Properties = runProperties;
    c.ReopenProject = [projects](const QString& file) { projects->ReopenProjectFile(file); };
    c.LoadProperties = [&f] { f.MULTIP->Load_OPT(); };
    c.InitAutoUpdate = [update] {
        update->InitAutoUpdate(TReg::programKey(), UpdateSetup::Title, UpdateSetup::UserName,
                               UpdateSetup::Password, UpdateSetup::DescriptionURL(),
                               UpdateSetup::FirstStartId);
    };
    c.CheckForUpdateAuto = [update] { return update->CheckForUpdateAuto(); };
    c.RebuildRecentEntries = [projects] { projects->RefreshRecentMenu(); };
    c.CanClose = [projects] { return projects->FormCloseQuery(); };
}
