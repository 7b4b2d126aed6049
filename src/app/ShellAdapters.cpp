/*
 * Passes the project commands' requests on to the main window, guide, analysis form and properties
 * form. It also sends the update switch either to the update dialog or to the stored settings.
 * MainWindowProjectHost keeps pointers to forms it does not own. setRecentEntries must run before
 * showRecentEntries, or no entry is touched. UpdateDialogLink checks Initialized() on every call,
 * so it moves over to the dialog as soon as the dialog has read its settings.
 */
#include "app/ShellAdapters.h"

#include "analysis/TFANFORM.h"
#include "app/TForm1.h"
#include "app/TGuideIt.h"
#include "common/GlobalState.h"
#include "properties/TMULTIP.h"
#include "update/TUpdateAvailableDialog.h"

#include <QAction>

MainWindowProjectHost::MainWindowProjectHost(TForm1* mainWindow, TGuideIt* guide, TFANFORM* analysis,
                                             TMULTIP* properties)
    : m_mainWindow(mainWindow), m_guide(guide), m_analysis(analysis), m_properties(properties)
{
}

void MainWindowProjectHost::setMainWindowTitle(const QString& title)
{
    m_mainWindow->setWindowTitle(title);
}

void MainWindowProjectHost::showGuide()
{
    m_guide->exec();
}

void MainWindowProjectHost::showAnalysisForm()
{
    m_analysis->exec();
}

void MainWindowProjectHost::updateStatusLine()
{
    m_mainWindow->UpdateStatusLine();
}

void MainWindowProjectHost::applyUnitsToProperties()
{
    // Copies what the last project read left in the global state, so it is meaningful only after
    // such a read.
    m_properties->setPowerUnit(globalState().PowerInKW);
    m_properties->setCurrencyButton(globalState().CurrencyMode);
}

void MainWindowProjectHost::showRecentEntries(const QStringList& captions)
{
    // The loop runs over the entries, not the captions. With two captions and four entries,
    // value(i) gives empty captions for entries 3 and 4, which hides them, and any captions beyond
    // the fourth are dropped.
    for (int i = 0; i < m_recent.size(); ++i) {
        const QString caption = captions.value(i);
        // The caption is the path as it stands: an "&" in it is no mnemonic.
        m_recent[i]->setText(QString(caption).replace(QLatin1Char('&'), QLatin1String("&&")));
        m_recent[i]->setVisible(!caption.isEmpty());
    }
}

UpdateDialogLink::UpdateDialogLink(TUpdateAvailableDialog* dialog)
    : m_dialog(dialog), m_stored(StoredUpdateSettings::Access::ReadWrite)
{
}

bool UpdateDialogLink::UpdateNotificationEnabled() const
{
    // Once the dialog is initialized, the stored copy is no longer read, and the dialog's value
    // wins.
    return m_dialog->Initialized() ? m_dialog->UpdateNotificationEnabled()
                                   : m_stored.UpdateNotificationEnabled();
}

void UpdateDialogLink::SetUpdateNotification(bool enabled)
{
    if (m_dialog->Initialized())
        m_dialog->SetUpdateNotification(enabled);
    else
        m_stored.SetUpdateNotification(enabled);
}

void UpdateDialogLink::ShowProxySettingDialog()
{
    m_dialog->ShowProxySettingDialog();
}
