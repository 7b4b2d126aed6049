/*
 * Finds, loads and checks the shared module carrying the GIF, TIFF and workbook writers, and hands
 * out its function table. The module is loaded by full path from a fixed list of places. It is
 * accepted only when its entry function returns a table built for this program's version with all
 * three writers present. A success is cached behind a mutex for the rest of the run; a failure
 * leaves the cache empty, so the next call tries again.
 */
#include "common/Version.h"
#include "report/ReportFormatModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMutex>

#include <cstring>

QStringList ReportFormatModuleFiles(const QString& executableFolder)
{
    // Two candidates in order of preference; cleanPath folds the "..", so "/usr/bin" gives a
    // second path under "/usr/lib/ksvsave/".
    const QString name = QStringLiteral(KSV_FORMATS_MODULE_FILE);
    return {QDir::cleanPath(executableFolder + QLatin1Char('/') + name),
            QDir::cleanPath(executableFolder + QStringLiteral("/../lib/ksvsave/") + name)};
}

const ReportFormatWriters* LoadReportFormatWriters(QString* error)
{
    static QMutex mutex;
    static const ReportFormatWriters* loaded = nullptr;
    const QMutexLocker lock(&mutex);
    if (loaded)
        return loaded;
    auto fail = [error](const QString& reason) -> const ReportFormatWriters* {
        if (error)
            *error = reason;
        return nullptr;
    };

    const QStringList candidates = ReportFormatModuleFiles(QCoreApplication::applicationDirPath());
    QString file;
    // The first candidate that exists as a file is used, and the later one is not tried even if
    // that load fails.
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile()) {
            file = candidate;
            break;
        }
    }
    if (file.isEmpty())
        return fail(
            QStringLiteral("The export module %1 is missing (looked for %2).")
                .arg(QStringLiteral(KSV_FORMATS_MODULE_FILE), candidates.join(QStringLiteral(" and "))));
    // Always by its full path, so that no other folder's file of that name
    // is ever taken. The module stays loaded for the rest of the run.
    QLibrary library(file);
    if (!library.load())
        return fail(
            QStringLiteral("The export module %1 cannot be loaded: %2").arg(file, library.errorString()));
    const auto entry = reinterpret_cast<ReportFormatEntry>(library.resolve(ReportFormatEntryName));
    const ReportFormatWriters* writers = entry ? entry() : nullptr;
    if (!writers || !writers->version || std::strcmp(writers->version, ProgramVersion) != 0 ||
        !writers->writeWorkbook || !writers->encodeGif || !writers->writeTiff) {
        // A rejected module is unloaded. An accepted one never is, because QLibrary's destructor
        // leaves the library in memory, which keeps the returned pointers valid.
        library.unload();
        return fail(QStringLiteral("The export module %1 does not belong to this program (version %2).")
                        .arg(file, QString::fromLatin1(ProgramVersion)));
    }
    loaded = writers;
    return loaded;
}
