#pragma once

// What the program properties need of the automatic update: whether the
// update check runs at start-up, a way to change and store that switch, and
// the update dialog's proxy settings page. The update dialog provides it in
// the GUI (through an adapter in src/app); StoredUpdateSettings reads the
// stored switch where there is no dialog.
class UpdateSettingsLink
{
public:
    virtual ~UpdateSettingsLink();

    // The update check runs when the program starts.
    virtual bool UpdateNotificationEnabled() const = 0;

    // Sets the start-up check and stores it with the update settings.
    virtual void SetUpdateNotification(bool enabled) = 0;

    // Shows the proxy server settings modally; returns when they are closed.
    // They may change UpdateNotificationEnabled().
    virtual void ShowProxySettingDialog() = 0;
};
