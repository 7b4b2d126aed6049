#pragma once

#include "app/ProjectCommands.h"
#include "properties/StoredUpdateSettings.h"
#include "properties/UpdateSettingsLink.h"

#include <QList>

class QAction;
class TFANFORM;
class TForm1;
class TGuideIt;
class TMULTIP;
class TUpdateAvailableDialog;

// The adapters through which the forms reach each other. The shell creates
// them with the forms and keeps them as long as the forms live.

// What the project commands ask of the main window and its forms: the title
// bar, the guide, the analysis form, the status line, the recent entries
// "Report 1" to "Report 4" (HIS1 to HIS4) and the units of the program
// properties.
class MainWindowProjectHost : public ProjectCommandsHost
{
public:
    MainWindowProjectHost(TForm1* mainWindow, TGuideIt* guide, TFANFORM* analysis, TMULTIP* properties);

    // The menu entries HIS1 to HIS4, in order.
    void setRecentEntries(const QList<QAction*>& entries) { m_recent = entries; }

    void setMainWindowTitle(const QString& title) override;
    void showGuide() override;
    void showAnalysisForm() override;
    void updateStatusLine() override;
    void applyUnitsToProperties() override;
    void showRecentEntries(const QStringList& captions) override;

private:
    TForm1* m_mainWindow;
    TGuideIt* m_guide;
    TFANFORM* m_analysis;
    TMULTIP* m_properties;
    QList<QAction*> m_recent;
};

// The update switch and the proxy settings of the program properties, kept
// by the update dialog. The properties are loaded before the update dialog
// has read its settings at start-up; until then the switch is read from and
// written to the settings directly, so that saving the properties early
// cannot turn the update check off by accident.
class UpdateDialogLink : public UpdateSettingsLink
{
public:
    explicit UpdateDialogLink(TUpdateAvailableDialog* dialog);

    bool UpdateNotificationEnabled() const override;
    void SetUpdateNotification(bool enabled) override;
    void ShowProxySettingDialog() override;

private:
    TUpdateAvailableDialog* m_dialog;
    StoredUpdateSettings m_stored;
};
