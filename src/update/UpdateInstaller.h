#pragma once

#include <QList>
#include <QString>

#include <functional>

// Puts the downloaded files of an update in place inside the program folder.
//
// The downloads wait in a staging folder inside the program folder (so that
// moving them in place never crosses a file system). Before anything is
// written, every install path is checked against the folders as they stand on
// disk: a path through a link that leads out of the program folder, or a name
// the installer keeps for itself (the staging folder, backups), is refused.
//
// Installing replaces each file in one step and keeps a backup of the file it
// replaces until every file is in place; when one replacement fails, every
// file already replaced is put back from its backup, every file that was new
// is removed again and every folder made on the way is removed, so the program
// folder is as it was.
class UpdateInstaller
{
public:
    // One file to put in place: the staged download and where it goes,
    // relative to the program folder ("/" between folders).
    struct Item
    {
        QString stagedFile;
        QString installPath;
    };

    explicit UpdateInstaller(const QString& programFolder = QString()) : m_programFolder(programFolder) {}

    void setProgramFolder(const QString& folder) { m_programFolder = folder; }
    QString ProgramFolder() const { return m_programFolder; }

    // The folder inside the program folder that holds the downloads until
    // they are installed.
    QString StagingFolder() const;
    // Where the download of the update's file number `index` is kept.
    QString stagedFile(int index) const;

    // Removes whatever stands at the staging folder and makes it again,
    // empty. False when it cannot be made.
    bool prepareStaging() const;
    // Removes the staging folder with what it holds. A link or a file standing
    // in its place is removed itself; what a link leads to is left alone.
    void removeStaging() const;

    // Why `installPath` must not be written as the program folder stands on
    // disk now; empty when it may.
    QString unsafeTarget(const QString& installPath) const;

    // The first folder that this user cannot write but that installing
    // `installPaths` would write (the program folder for the staging folder,
    // the nearest existing folder of each path); empty when there is none.
    // A program installed for all users lies in such a folder.
    QString unwritableFolder(const QStringList& installPaths) const;

    // Moves every staged file to its install path, making missing folders
    // and keeping each file's permissions. The folders on the way are checked
    // again just before each file is put in place, so a folder replaced by a
    // link after the first check never leads a file out of the program folder. True when every file is in
    // place; false when one could not be put in place, after the program folder was restored as it was.
    //
    // While it installs, a journal in the staging folder names every change;
    // RecoverInterruptedInstall uses it when the install was cut short.
    bool install(const QList<Item>& items) const;

    // Told after each file is put in place (`placed` files so far) and once
    // more with `complete` when every file is and the install can no longer
    // be undone.
    void setStepHandler(std::function<void(int placed, bool complete)> handler)
    {
        m_stepHandler = std::move(handler);
    }

private:
    QString m_programFolder;
    std::function<void(int, bool)> m_stepHandler;
};

enum class InstallRecovery
{
    Nothing,    // no install was cut short
    RolledBack, // the old version was put back
    Completed,  // every new file was in place; the backups were removed
};

// Finishes an install that was cut short in `programFolder`: with the
// journal it left in the staging folder, the program folder is made wholly
// the old version again, or, when every new file was already in place,
// wholly the new one. Called at the program's start before anything reads
// the program's files.
InstallRecovery RecoverInterruptedInstall(const QString& programFolder);
