#pragma once

#include <QList>
#include <QString>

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

    // Moves every staged file to its install path, making missing folders
    // and keeping each file's permissions. True when every file is in place;
    // false when one could not be put in place, after the program folder was
    // restored as it was.
    bool install(const QList<Item>& items) const;

private:
    QString m_programFolder;
};
