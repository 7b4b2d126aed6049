#include "model/FileErrorCode.h"

#include <QFileInfo>

#include <cerrno>

int FileErrorCode(const QFileDevice& file, int savedErrno, const QString& fileName, bool writing)
{
    if (savedErrno != 0)
        return savedErrno;
    const QFileInfo info(fileName);
    switch (file.error()) {
    case QFileDevice::PermissionsError:
        return EACCES;
    case QFileDevice::WriteError:
        // Refused before writing: an existing file that may not be replaced.
        return info.exists() && !info.isWritable() ? EACCES : EIO;
    case QFileDevice::ResourceError:
        return ENOSPC;
    case QFileDevice::OpenError:
        if (info.isDir())
            return EISDIR;
        if (info.exists())
            return EACCES;
        // A new file that could not be made in a folder that is there.
        return writing && QFileInfo(info.absolutePath()).isDir() ? EACCES : ENOENT;
    case QFileDevice::TimeOutError:
        return ETIMEDOUT;
    case QFileDevice::AbortError:
        return ECANCELED;
    default:
        return EIO;
    }
}
