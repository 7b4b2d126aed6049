#include "update/UpdateInstaller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cstdio>
#include <unistd.h>
#endif

namespace {

const QString StagingName = QStringLiteral(".ksvsave-update");
const QString BackupSuffix = QStringLiteral(".ksvsave-old");

// Puts `from` in the place of `to` in one step, replacing what is there.
bool moveOver(const QString& from, const QString& to)
{
#ifdef Q_OS_WIN
    return MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

// Keeps the present `target` as `backup`. Off Windows a second name for the
// same file is made, so the target never disappears; Windows, which cannot
// replace a running program, moves it aside instead.
bool makeBackup(const QString& target, const QString& backup)
{
    QFile::remove(backup);
#ifdef Q_OS_WIN
    return moveOver(target, backup);
#else
    if (::link(QFile::encodeName(target).constData(), QFile::encodeName(backup).constData()) == 0)
        return true;
    return QFile::copy(target, backup);
#endif
}

} // namespace

QString UpdateInstaller::StagingFolder() const
{
    return QDir(m_programFolder).filePath(StagingName);
}

QString UpdateInstaller::stagedFile(int index) const
{
    return QDir(StagingFolder()).filePath(QString::number(index));
}

bool UpdateInstaller::prepareStaging() const
{
    removeStaging();
    return QDir().mkpath(StagingFolder());
}

void UpdateInstaller::removeStaging() const
{
    // A link or anything else that is not a folder in its place goes itself;
    // what a link leads to is left alone.
    const QFileInfo staging(StagingFolder());
    if (staging.isSymLink() || staging.isJunction() || (staging.exists() && !staging.isDir())) {
        if (!QFile::remove(staging.filePath()))
            QDir().rmdir(staging.filePath());
    } else {
        QDir(staging.filePath()).removeRecursively();
    }
}

QString UpdateInstaller::unsafeTarget(const QString& installPath) const
{
    const QStringList parts = installPath.split(QLatin1Char('/'));
    // The names the update itself uses in the program folder.
    if (parts.first().compare(StagingName, Qt::CaseInsensitive) == 0)
        return QStringLiteral("\"%1\" lies in the staging folder").arg(installPath);
    for (const QString& p : parts)
        if (p.endsWith(BackupSuffix, Qt::CaseInsensitive))
            return QStringLiteral("\"%1\" has the name of a backup").arg(installPath);

#ifdef Q_OS_WIN
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    // Every folder on the way that exists already must lie inside the program
    // folder once links are followed.
    const QString root = QFileInfo(m_programFolder).canonicalFilePath();
    if (root.isEmpty())
        return QStringLiteral("the program folder cannot be found");
    QString path = root;
    for (qsizetype k = 0; k + 1 < parts.size(); ++k) {
        path += QLatin1Char('/') + parts[k];
        const QFileInfo folder(path);
        if (!folder.exists() && !folder.isSymLink())
            break;
        const QString real = folder.canonicalFilePath();
        if (real.isEmpty() || !(real.compare(root, cs) == 0 || real.startsWith(root + QLatin1Char('/'), cs)))
            return QStringLiteral("\"%1\" leads out of the program folder").arg(installPath);
    }
    return QString();
}

bool UpdateInstaller::install(const QList<Item>& items) const
{
    struct Done
    {
        QString target;
        QString backup; // empty when there was no file before
    };
    QList<Done> done;
    QStringList createdFolders;
    const QDir program(m_programFolder);

    auto rollBack = [&] {
        for (qsizetype k = done.size() - 1; k >= 0; --k) {
            if (done[k].backup.isEmpty())
                QFile::remove(done[k].target);
            else
                moveOver(done[k].backup, done[k].target);
        }
        for (qsizetype k = createdFolders.size() - 1; k >= 0; --k)
            QDir().rmdir(createdFolders[k]);
    };

    for (const Item& item : items) {
        const QString target = QDir::cleanPath(program.filePath(item.installPath));

        // Folders that do not exist yet, outermost first.
        QStringList missing;
        for (QFileInfo dir(QFileInfo(target).absolutePath()); !dir.exists();
             dir = QFileInfo(dir.absolutePath()))
            missing.prepend(dir.absoluteFilePath());
        for (const QString& folder : missing) {
            if (!QDir().mkdir(folder)) {
                rollBack();
                return false;
            }
            createdFolders << folder;
        }

        Done step{target, QString()};
        const QFileInfo present(target);
        if (present.exists() || present.isSymLink()) {
            if (present.isDir()) {
                rollBack();
                return false;
            }
            step.backup = target + BackupSuffix;
            if (!makeBackup(target, step.backup)) {
                QFile::remove(step.backup);
                rollBack();
                return false;
            }
            QFile::setPermissions(item.stagedFile, QFile::permissions(target));
        }
        if (!moveOver(item.stagedFile, target)) {
            if (!step.backup.isEmpty()) {
#ifdef Q_OS_WIN
                moveOver(step.backup, target);
#else
                QFile::remove(step.backup);
#endif
            }
            rollBack();
            return false;
        }
        done << step;
    }
    for (const Done& d : done)
        if (!d.backup.isEmpty())
            QFile::remove(d.backup);
    return true;
}
