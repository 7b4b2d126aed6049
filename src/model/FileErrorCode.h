#pragma once

#include <QFileDevice>
#include <QString>

// The operating system's error code of a failed file operation of the
// project file reader or writer. `savedErrno` is errno taken right after the
// failing call; when the library reported the failure without one, its own
// error is turned into the nearest system code.
int FileErrorCode(const QFileDevice& file, int savedErrno, const QString& fileName, bool writing);
