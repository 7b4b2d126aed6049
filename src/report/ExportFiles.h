#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

// How the report's exporters put their files in place: complete under a
// temporary name in the target folder first, then renamed over the target.

// Writes every (path, contents) pair; the targets are replaced only once all
// of them are written in full. False, with the reason, when any of them
// cannot be written; then no target is touched and no temporary file stays.
bool CommitExportFiles(const QList<QPair<QString, QByteArray>>& files, QString* error);

// For a library that writes to a file name of its own: `write` gets a fresh
// temporary name beside `path` and fills it; on success the temporary file
// replaces `path`, on failure it is removed. *error holds the reason of a
// failure (`write` may set it).
bool WriteExportThroughTemporary(const QString& path,
                                 const std::function<bool(const QString& temporary, QString* error)>& write,
                                 QString* error);

// "Cannot write <path>: <reason>".
QString CannotWrite(const QString& path, const QString& reason);
