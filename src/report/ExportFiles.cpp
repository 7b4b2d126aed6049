#include "report/ExportFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cstdio>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif
#include <memory>
#include <vector>

namespace {

// Read and write for everybody, less what the process's umask takes away.
QFileDevice::Permissions newFilePermissions()
{
    QFileDevice::Permissions all = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                                   QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther |
                                   QFile::WriteOther;
#ifdef Q_OS_UNIX
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (mask & S_IWGRP)
        all &= ~QFileDevice::Permissions(QFile::WriteGroup);
    if (mask & S_IRGRP)
        all &= ~QFileDevice::Permissions(QFile::ReadGroup);
    if (mask & S_IWOTH)
        all &= ~QFileDevice::Permissions(QFile::WriteOther);
    if (mask & S_IROTH)
        all &= ~QFileDevice::Permissions(QFile::ReadOther);
#endif
    return all;
}

} // namespace

QString CannotWrite(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason);
}

bool CommitExportFiles(const QList<QPair<QString, QByteArray>>& files, QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // Every file is written and flushed under its temporary name before the
    // first rename, so a full disk or a locked folder found on the last page
    // leaves the earlier pages' targets untouched too. The QSaveFiles remove
    // their temporary files when they go out of scope uncommitted.
    std::vector<std::unique_ptr<QSaveFile>> pending;
    for (const auto& [path, contents] : files) {
        auto file = std::make_unique<QSaveFile>(path);
        if (!file->open(QIODevice::WriteOnly))
            return fail(CannotWrite(path, file->errorString()));
        if (file->write(contents) != contents.size() || !file->flush())
            return fail(CannotWrite(path, file->errorString()));
        pending.push_back(std::move(file));
    }
    for (auto& file : pending) {
        if (!file->commit())
            return fail(CannotWrite(file->fileName(), file->errorString()));
    }
    return true;
}

bool WriteExportThroughTemporary(const QString& path,
                                 const std::function<bool(const QString& temporary, QString* error)>& write,
                                 QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error && error->isEmpty())
            *error = reason;
        return false;
    };
    const QFileInfo target(path);
    // The temporary file is made (and so reserved) in the target's folder,
    // so that the final rename stays on one file system and replaces the
    // target in one step.
    QTemporaryFile temporary(target.absolutePath() + QLatin1Char('/') + QLatin1Char('.') + target.fileName() +
                             QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        return fail(CannotWrite(path, temporary.errorString()));
    const QString name = temporary.fileName();
    temporary.close();
    QString reason;
    if (!write(name, &reason))
        return fail(reason.isEmpty() ? CannotWrite(path, QStringLiteral("the file could not be written"))
                                     : reason);
    // The temporary file was made private to the user; the export gets the
    // permissions of the file it replaces, or those of any new file.
    QFile::setPermissions(name, target.exists() ? QFile::permissions(path) : newFilePermissions());
    // rename() replaces an existing target atomically on POSIX systems; where
    // it refuses to replace, the old file is removed first.
    const QByteArray from = QFile::encodeName(name);
    const QByteArray to = QFile::encodeName(target.absoluteFilePath());
    if (std::rename(from.constData(), to.constData()) != 0) {
        if (!QFile::exists(path) || !QFile::remove(path) || !QFile::rename(name, path))
            return fail(CannotWrite(path, QStringLiteral("the file could not be put in place")));
    }
    temporary.setAutoRemove(false);
    return true;
}
