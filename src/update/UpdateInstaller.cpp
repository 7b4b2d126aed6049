#include "update/UpdateInstaller.h"

#include "update/UpdateDescription.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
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
const QString JournalName = QStringLiteral("journal");
const QByteArray JournalHeader = "KSVSAVE-INSTALL 1";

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

// What an install is about to do, kept in the staging folder until it is
// over, so that an install cut short (a crash, a power cut) can be undone at
// the next start.
struct Journal
{
    struct File
    {
        QString installPath;
        QString stagedFile;
        bool hadOld = false;
    };
    QStringList folders; // made by the install, outermost first
    QList<File> files;
    bool committed = false; // every file is in place
};

bool writeJournal(const QString& path, const Journal& j)
{
    QByteArray text = JournalHeader + '\n';
    for (const QString& f : j.folders)
        text += "folder\t" + f.toUtf8() + '\n';
    for (const Journal::File& f : j.files)
        text += "file\t" + f.installPath.toUtf8() + '\t' + f.stagedFile.toUtf8() + '\t' +
                (f.hadOld ? "1" : "0") + '\n';
    if (j.committed)
        text += "committed\n";
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}

bool readJournal(const QString& path, Journal& j)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.value(0) != JournalHeader)
        return false;
    for (const QByteArray& line : lines.mid(1)) {
        const QList<QByteArray> f = line.split('\t');
        if (f.value(0) == "folder" && f.size() == 2)
            j.folders << QString::fromUtf8(f[1]);
        else if (f.value(0) == "file" && f.size() == 4)
            j.files << Journal::File{QString::fromUtf8(f[1]), QString::fromUtf8(f[2]), f[3] == "1"};
        else if (line == "committed")
            j.committed = true;
    }
    return true;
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

QString UpdateInstaller::unwritableFolder(const QStringList& installPaths) const
{
    auto writable = [](const QString& folder) {
#ifdef Q_OS_WIN
        return QFileInfo(folder).isWritable();
#else
        // access() asks with the real user's rights, as the program runs.
        return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
#endif
    };
    QStringList folders{m_programFolder};
    for (const QString& path : installPaths) {
        QFileInfo dir(QFileInfo(QDir(m_programFolder).filePath(path)).absolutePath());
        while (!dir.exists() && dir.absoluteFilePath() != QDir(m_programFolder).absolutePath())
            dir = QFileInfo(dir.absolutePath());
        folders << dir.absoluteFilePath();
    }
    for (const QString& folder : folders)
        if (!writable(folder))
            return folder;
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

    // The journal names every change before the first is made.
    Journal journal;
    for (const Item& item : items) {
        const QString target = QDir::cleanPath(program.filePath(item.installPath));
        QStringList missing;
        for (QFileInfo dir(QFileInfo(target).absolutePath()); !dir.exists();
             dir = QFileInfo(dir.absolutePath()))
            missing.prepend(program.relativeFilePath(dir.absoluteFilePath()));
        for (const QString& folder : missing)
            if (!journal.folders.contains(folder))
                journal.folders << folder;
        const QFileInfo present(target);
        journal.files << Journal::File{item.installPath, item.stagedFile,
                                       present.exists() || present.isSymLink()};
    }
    const QString journalPath = QDir(StagingFolder()).filePath(JournalName);
    if (!QDir().mkpath(StagingFolder()) || !writeJournal(journalPath, journal))
        return false;

    auto rollBack = [&] {
        for (qsizetype k = done.size() - 1; k >= 0; --k) {
            if (done[k].backup.isEmpty())
                QFile::remove(done[k].target);
            else
                moveOver(done[k].backup, done[k].target);
        }
        for (qsizetype k = createdFolders.size() - 1; k >= 0; --k)
            QDir().rmdir(createdFolders[k]);
        QFile::remove(journalPath);
    };

    for (const Item& item : items) {
        // The folders were checked before the download, but one may have been
        // replaced by a link since: every folder on the way is checked again
        // right before this file is written, and once more after folders were
        // made for it.
        if (!unsafeTarget(item.installPath).isEmpty()) {
            rollBack();
            return false;
        }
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

        if (!missing.isEmpty() && !unsafeTarget(item.installPath).isEmpty()) {
            rollBack();
            return false;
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
        if (m_stepHandler)
            m_stepHandler(int(done.size()), false);
    }
    // From here on an interrupted install is completed rather than undone.
    journal.committed = true;
    if (!writeJournal(journalPath, journal)) {
        rollBack();
        QFile::remove(journalPath);
        return false;
    }
    if (m_stepHandler)
        m_stepHandler(int(done.size()), true);
    for (const Done& d : done)
        if (!d.backup.isEmpty())
            QFile::remove(d.backup);
    QFile::remove(journalPath);
    return true;
}

InstallRecovery RecoverInterruptedInstall(const QString& programFolder)
{
    const UpdateInstaller installer(programFolder);
    const QDir program(programFolder);
    const QString journalPath = QDir(installer.StagingFolder()).filePath(JournalName);
    Journal journal;
    if (!QFileInfo(installer.StagingFolder()).isDir() || !readJournal(journalPath, journal))
        return InstallRecovery::Nothing;
    for (qsizetype k = journal.files.size() - 1; k >= 0; --k) {
        const Journal::File& f = journal.files[k];
        if (!IsSafeInstallPath(f.installPath))
            continue;
        const QString target = QDir::cleanPath(program.filePath(f.installPath));
        const QString backup = target + BackupSuffix;
        if (journal.committed) {
            QFile::remove(backup);
        } else if (f.hadOld) {
            // The backup holds the old file; a backup that is still a second
            // name of the target (cut short before the new file came) is
            // simply dropped.
            if (QFileInfo::exists(backup) && !moveOver(backup, target))
                continue;
            QFile::remove(backup);
        } else if (!QFileInfo::exists(f.stagedFile) && QFileInfo::exists(target)) {
            // A new file that was put in place.
            QFile::remove(target);
        }
    }
    if (!journal.committed)
        for (qsizetype k = journal.folders.size() - 1; k >= 0; --k)
            if (IsSafeInstallPath(journal.folders[k]))
                QDir().rmdir(program.filePath(journal.folders[k]));
    installer.removeStaging();
    return journal.committed ? InstallRecovery::Completed : InstallRecovery::RolledBack;
}
