#include "common/DataFiles.h"

#include "common/GlobalState.h"

#include <QDir>
#include <QFileInfo>

QString ProgramDataFolder(const QString& executableFolder)
{
    // The help folder is the one piece of data every complete layout has,
    // so it tells a program folder with its data from a bare bin/ folder.
    if (QFileInfo(executableFolder + QStringLiteral("/KSVSAVE_32")).isDir())
        return executableFolder;
    const QString shared = QDir::cleanPath(executableFolder + QStringLiteral("/../share/ksvsave"));
    if (QFileInfo(shared).isDir())
        return shared;
    return executableFolder;
}

QString ProgramDataFolder()
{
    return ProgramDataFolder(globalState().ProgramPath);
}
