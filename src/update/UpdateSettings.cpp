/*
 * Reads and writes the update settings through the TReg it was given, one section per group of
 * values, with a default on each read so that a missing entry still yields a usable value.
 * Booleans, strings and integers go through TReg's typed calls, and times are stored as ISO 8601
 * text in UTC. DescriptionURL picks the description address from the environment or from the
 * build, and ReadPort checks port text on its own.
 */
#include "update/UpdateSettings.h"

QString UpdateSetup::DescriptionURL()
{
    // Surrounding white space is trimmed, so a variable set to blanks counts as unset and the
    // built-in address is used.
    const QString mirror = qEnvironmentVariable("KSVSAVE_UPDATE_URL").trimmed();
    return mirror.isEmpty() ? QStringLiteral(KSV_UPDATE_URL) : mirror;
}

bool UpdateSettings::notification() const
{
    return m_reg.ReadBool(NotificationSection, QStringLiteral("UpdateNotification"), false);
}

void UpdateSettings::storeNotification(bool enabled)
{
    m_reg.WriteBool(NotificationSection, QStringLiteral("UpdateNotification"), enabled);
}

QString UpdateSettings::firstTimeStartId() const
{
    return m_reg.ReadString(NotificationSection, QStringLiteral("FirstTimeStartID"), QString());
}

void UpdateSettings::storeFirstTimeStartId(const QString& id)
{
    m_reg.WriteString(NotificationSection, QStringLiteral("FirstTimeStartID"), id);
}

QDateTime UpdateSettings::newestDescription() const
{
    // An empty or unparsable entry gives an invalid QDateTime.
    return QDateTime::fromString(m_reg.ReadString(DescriptionSection, QStringLiteral("NewestSigned")),
                                 Qt::ISODate);
}

void UpdateSettings::storeNewestDescription(const QDateTime& signedAt)
{
    // Converted to UTC first, so every stored text carries the same offset and compares as the
    // same instant whatever the local time zone.
    m_reg.WriteString(DescriptionSection, QStringLiteral("NewestSigned"),
                      signedAt.toUTC().toString(Qt::ISODate));
}

ProxySettings UpdateSettings::proxy() const
{
    ProxySettings p;
    p.use = m_reg.ReadBool(ProxySection, QStringLiteral("USE"), false);
    p.address = m_reg.ReadString(ProxySection, QStringLiteral("ADDR"));
    p.port = m_reg.ReadInteger(ProxySection, QStringLiteral("PORT"), 8080);
    // The stored value is checked again after reading: a port of 0 or 70000 written by hand comes
    // back as 8080.
    if (p.port < 1 || p.port > 65535)
        p.port = 8080;
    p.user = m_reg.ReadString(ProxySection, QStringLiteral("UN"));
    p.password = m_reg.ReadString(ProxySection, QStringLiteral("PW"));
    return p;
}

void UpdateSettings::storeProxy(const ProxySettings& p)
{
    m_reg.WriteBool(ProxySection, QStringLiteral("USE"), p.use);
    m_reg.WriteString(ProxySection, QStringLiteral("ADDR"), p.address);
    m_reg.WriteInteger(ProxySection, QStringLiteral("PORT"), p.port);
    m_reg.WriteString(ProxySection, QStringLiteral("UN"), p.user);
    m_reg.WriteString(ProxySection, QStringLiteral("PW"), p.password);
}

// Trims, allows at most five characters, digits only (so a sign or an inner space fails), then
// checks the range: " 8080 " gives 8080, "+80" and "0" fail, and "99999" passes the length check
// but fails the range; port is left untouched whenever the result is false.
bool UpdateSettings::ReadPort(const QString& text, int& port)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 5)
        return false;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    const int value = t.toInt();
    if (value < 1 || value > 65535)
        return false;
    port = value;
    return true;
}
