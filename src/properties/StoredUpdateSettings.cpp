/*
 * Reads and writes the start-up update switch in the settings store, under one fixed section and
 * value name. A writable instance stores each change at once; a read-only one keeps it in memory.
 */
#include "properties/StoredUpdateSettings.h"

UpdateSettingsLink::~UpdateSettingsLink() = default;

StoredUpdateSettings::StoredUpdateSettings(Access access) : m_access(access), m_reg(TReg::programKey()) {}

QString StoredUpdateSettings::section()
{
    return QStringLiteral("AutomaticUpdate\\UpdateNotification");
}

QString StoredUpdateSettings::valueName()
{
    return QStringLiteral("UpdateNotification");
}

bool StoredUpdateSettings::UpdateNotificationEnabled() const
{
    if (m_overridden)
        return m_overrideValue;
    return m_reg.ReadBool(section(), valueName(), false);
}

void StoredUpdateSettings::SetUpdateNotification(bool enabled)
{
    if (m_access == Access::ReadWrite) {
        m_reg.WriteBool(section(), valueName(), enabled);
        return;
    }
    // Once set, the override hides the stored value for the rest of this object's life.
    m_overridden = true;
    m_overrideValue = enabled;
}
