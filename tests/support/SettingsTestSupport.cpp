/*
 * Points the program's settings at a temporary folder through XDG_CONFIG_HOME. Reads and writes
 * the program's settings file directly with QSettings in INI format, at the path TReg::storageFile
 * gives for the program key, so tests can plant or inspect raw values.
 */
#include "support/SettingsTestSupport.h"

#include "common/TReg.h"

#include <QFile>
#include <QSettings>

TemporarySettings::TemporarySettings()
{
    use();
}

void TemporarySettings::use() const
{
    // If the temporary folder could not be made, the variable is left as it was.
    if (m_folder.isValid())
        qputenv("XDG_CONFIG_HOME", m_folder.path().toLocal8Bit());
}

void TemporarySettings::clear()
{
    QFile::remove(TReg::storageFile(TReg::programKey()));
}

void storeRaw(const QString& section, const QString& name, const QVariant& value)
{
    QSettings raw(TReg::storageFile(TReg::programKey()), QSettings::IniFormat);
    // The key is "section/name", written into the INI file as it is.
    raw.setValue(section + QLatin1Char('/') + name, value);
}

QVariant storedRaw(const QString& section, const QString& name)
{
    QSettings raw(TReg::storageFile(TReg::programKey()), QSettings::IniFormat);
    return raw.value(section + QLatin1Char('/') + name);
}

QByteArray storeBytes()
{
    QFile f(TReg::storageFile(TReg::programKey()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
