#pragma once

#include "common/TReg.h"
#include "properties/UpdateSettingsLink.h"

// The update switch straight from the settings store, for the command-line
// mode and wherever no update dialog is at hand: the value UpdateNotification
// under AutomaticUpdate\UpdateNotification ("1"/"0", false when missing), the
// same value the update dialog keeps.
//
// Read-only by default: SetUpdateNotification then changes only the value
// this object reports and stores nothing. A writable instance stores the
// switch as the update dialog does. There is no proxy page without the
// update dialog, so ShowProxySettingDialog shows nothing here.
class StoredUpdateSettings : public UpdateSettingsLink
{
public:
    enum class Access
    {
        ReadOnly,
        ReadWrite,
    };

    explicit StoredUpdateSettings(Access access = Access::ReadOnly);

    bool UpdateNotificationEnabled() const override;
    void SetUpdateNotification(bool enabled) override;
    void ShowProxySettingDialog() override {}

    static QString section();
    static QString valueName();

private:
    Access m_access;
    TReg m_reg;
    // Set by SetUpdateNotification on a read-only instance.
    bool m_overridden = false;
    bool m_overrideValue = false;
};
