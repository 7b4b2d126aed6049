#include "common/TReg.h"

#include "common/DesktopServices.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

QStringList keyParts(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return t.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

QString configFolder()
{
    // Read afresh each time, so that a changed $XDG_CONFIG_HOME takes effect.
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(xdg)))
        return QString::fromLocal8Bit(xdg);
    return QDir::homePath() + QStringLiteral("/.config");
}

// The store for a key path and section. `group` receives the QSettings group
// under which the section's values lie.
std::unique_ptr<QSettings> openStore(const QString& path, TReg::TRoot root, const QString& section,
                                     QString& group)
{
    const QStringList pathParts = keyParts(path);
    const QStringList sectionParts = keyParts(section);
#ifdef Q_OS_WIN
    const QString rootName = root == TReg::rHKEY_LOCAL_MACHINE ? QStringLiteral("HKEY_LOCAL_MACHINE")
                                                               : QStringLiteral("HKEY_CURRENT_USER");
    group = sectionParts.join(QLatin1Char('/'));
    return std::make_unique<QSettings>(rootName + QLatin1Char('\\') + pathParts.join(QLatin1Char('\\')),
                                       QSettings::NativeFormat);
#else
    Q_UNUSED(root);
    group = sectionParts.join(QLatin1Char('/'));
    return std::make_unique<QSettings>(TReg::storageFile(path), QSettings::IniFormat);
#endif
}

// A settings path that exists but is no regular file. QFileInfo follows
// links, so a link to a device counts too; nothing is opened, so a FIFO does
// not block.
bool NotARegularFile(const QString& file)
{
    const QFileInfo info(file);
    return info.exists() && !info.isFile();
}

// Values written while the store could not take them, by settings file and
// key, so that the rest of the run still sees them.
QHash<QString, QHash<QString, QString>>& KeptValues()
{
    static QHash<QString, QHash<QString, QString>> values;
    return values;
}

// Why a settings file cannot be written, in the system's words.
QString WriteFailureReason(const QString& file)
{
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(file);
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
    else if (errno != ENOENT)
        return SystemErrorText(errno);
    // The file itself could be written: the folder cannot take the new file
    // that replaces it.
    QByteArray probe = QFile::encodeName(QFileInfo(file).absolutePath()) + "/.ksvsettingsXXXXXX";
    const int t = ::mkstemp(probe.data());
    if (t < 0)
        return SystemErrorText(errno);
    ::close(t);
    ::unlink(probe.constData());
    return SystemErrorText(EIO);
#else
    return QStringLiteral("access denied");
#endif
}

void ReportWriteFailureOnce(const QString& file, const QString& reason)
{
    static QSet<QString> reported;
    if (reported.contains(file))
        return;
    reported.insert(file);
    services().message(MessageKind::Warning, QStringLiteral("Settings cannot be saved: ") + reason);
}

bool parseInteger(const QString& text, long long& value)
{
    bool ok = false;
    value = text.trimmed().toLongLong(&ok, 10);
    return ok;
}

} // namespace

QString TReg::programKey()
{
    return QStringLiteral("SOFTWARE\\NORVANE\\KESTROVA\\SETUP");
}

QString TReg::storageFile(const QString& path)
{
    QStringList parts = keyParts(path);
    // The leading SOFTWARE of a registry path has no meaning in a
    // configuration folder: SOFTWARE\NORVANE\KESTROVA\SETUP becomes
    // NORVANE/KESTROVA/SETUP.ini.
    if (!parts.isEmpty() && parts.front().compare(QLatin1String("SOFTWARE"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    if (parts.isEmpty())
        parts << QStringLiteral("settings");
    return configFolder() + QLatin1Char('/') + parts.join(QLatin1Char('/')) + QStringLiteral(".ini");
}

bool TReg::Open()
{
#ifndef Q_OS_WIN
    if (NotARegularFile(storageFile(m_path)))
        return false;
#endif
    QString group;
    auto store = openStore(m_path, m_root, m_section, group);
    if (!group.isEmpty())
        store->beginGroup(group);
    return !store->allKeys().isEmpty();
}

bool TReg::readText(const QString& section, const QString& name, QString& text) const
{
    QString group;
#ifndef Q_OS_WIN
    const QString file = storageFile(m_path);
    const QString keptKey = keyParts(section).join(QLatin1Char('/')) + QLatin1Char('/') + name;
    const auto kept = KeptValues().constFind(file);
    if (kept != KeptValues().cend() && kept->contains(keptKey)) {
        text = kept->value(keptKey);
        return true;
    }
    if (NotARegularFile(file))
        return false;
#endif
    auto store = openStore(m_path, m_root, section, group);
    // A store that could not be written (AccessError) is still read.
    if (store->status() == QSettings::FormatError)
        return false;
    const QString key = group.isEmpty() ? name : group + QLatin1Char('/') + name;
    const QVariant value = store->value(key);
    // Only text values count; a value of another kind reads as the default.
    // A hand-edited INI line with an unquoted comma ("Acme, Inc.") comes back
    // from QSettings as a list: it is taken as the text it was meant to be.
    if (value.typeId() == QMetaType::QStringList) {
        text = value.toStringList().join(QStringLiteral(", "));
        return true;
    }
    if (!value.isValid() || value.typeId() != QMetaType::QString)
        return false;
    text = value.toString();
    return true;
}

bool TReg::ReadBool(const QString& section, const QString& name, bool defaultValue) const
{
    QString text;
    long long v = 0;
    if (!readText(section, name, text) || !parseInteger(text, v))
        return defaultValue;
    return v > 0;
}

int TReg::ReadInteger(const QString& section, const QString& name, int defaultValue) const
{
    QString text;
    long long v = 0;
    if (!readText(section, name, text) || !parseInteger(text, v) || v < INT_MIN || v > INT_MAX)
        return defaultValue;
    return int(v);
}

void TReg::ReadString(const QString& section, const QString& name, QString& result,
                      const QString& defaultValue) const
{
    QString text;
    result = readText(section, name, text) ? text : defaultValue;
}

QString TReg::ReadString(const QString& section, const QString& name, const QString& defaultValue) const
{
    QString result;
    ReadString(section, name, result, defaultValue);
    return result;
}

void TReg::WriteString(const QString& section, const QString& name, const QString& value)
{
    QString group;
#ifndef Q_OS_WIN
    const QString file = storageFile(m_path);
    if (NotARegularFile(file)) {
        KeptValues()[file].insert(keyParts(section).join(QLatin1Char('/')) + QLatin1Char('/') + name, value);
        ReportWriteFailureOnce(
            file, QStringLiteral("%1 is not a regular file.").arg(QDir::toNativeSeparators(file)));
        return;
    }
#endif
    auto store = openStore(m_path, m_root, section, group);
    const QString key = group.isEmpty() ? name : group + QLatin1Char('/') + name;
    store->setValue(key, value);
    store->sync();
#ifndef Q_OS_WIN
    // QSettings keeps the value for this run even when the file refused it.
    if (store->status() == QSettings::AccessError) {
        KeptValues()[file].insert(keyParts(section).join(QLatin1Char('/')) + QLatin1Char('/') + name, value);
        ReportWriteFailureOnce(file, WriteFailureReason(file));
    } else if (KeptValues().contains(file)) {
        KeptValues()[file].remove(keyParts(section).join(QLatin1Char('/')) + QLatin1Char('/') + name);
    }
#endif
}

void TReg::WriteBool(const QString& section, const QString& name, bool value)
{
    WriteString(section, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TReg::WriteInteger(const QString& section, const QString& name, int value)
{
    WriteString(section, name, QString::number(value));
}
