#include "common/DesktopServices.h"
#include "common/Formatting.h"
#include "common/GlobalState.h"
#include "model/FileErrorCode.h"
#include "model/ParameterTable.h"
#include "model/ProjectFile.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <optional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Decimals of a saved value: the resolution is compared exactly, every step
// other than 1, 10, 100 and 1000 is saved with four.
int SavedDecimals(float rangeStep)
{
    if (rangeStep == 1.0f)
        return 0;
    if (rangeStep == 10.0f)
        return 1;
    if (rangeStep == 100.0f)
        return 2;
    if (rangeStep == 1000.0f)
        return 3;
    return 4;
}

// A text written as one line of the file: a line end or end-of-file mark
// inside it would split it or end the file for the reader and move every
// later customer line up, so such characters are written as blanks.
QString OneLine(QString text)
{
    for (QChar& c : text)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(26))
            c = QLatin1Char(' ');
    return text;
}

QByteArray ProjectBytes(const ParameterList& table, const QStringList& customerTexts, const QDate& day,
                        const QLocale& locale)
{
    const GlobalState& g = globalState();
    QStringList lines;
    lines << QStringLiteral("[FILE INFO]") << QString();
    lines << QStringLiteral("FILE TYPE  : ") + g.FileHeader + QLatin1Char(' ') +
                 QLatin1String(ProgramVersion);
    lines << QStringLiteral("DATE       : ") + OneLine(locale.toString(day, QLocale::ShortFormat));
    lines << QString() << QStringLiteral("[APPLICATION]") << QString() << OneLine(g.ApplicationName);
    lines << QString() << QStringLiteral("[POWER]") << QString()
          << (g.PowerInKW ? QStringLiteral("KW") : QStringLiteral("HP"));
    lines << QString() << QStringLiteral("[CURRENCY MODE]") << QString() << QString::number(g.CurrencyMode);
    lines << QString() << QStringLiteral("[CUSTOM CURRENCY]") << QString() << OneLine(g.CustomCurrency);
    lines << QString() << QStringLiteral("[DATA ENERGY SAVER]") << QString();
    const int count = std::min(int(g.ParameterCount), int(ParameterList::Capacity));
    for (int i = 1; i <= count; ++i) {
        const ParameterDefinition& d = table[i];
        lines << QStringLiteral("P%1=").arg(i, 3, 10, QLatin1Char('0')) + QLatin1Char(d.CodeLetter) +
                     QLatin1Char(d.CodeDigit) + QLatin1Char('-') +
                     QStringLiteral("%1=").arg(d.CodeNumber, 2, 10, QLatin1Char('0')) +
                     FormatField(SavedDecimals(d.RangeStep), 15, double(d.Value)) +
                     PadText(OneLine(d.Unit), 7) + OneLine(d.Name);
    }
    lines << QString() << QStringLiteral("[INFO]");
    for (int i = 0; i < 10; ++i)
        lines << OneLine(customerTexts.value(i));

    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += EncodeProjectText(line);
        bytes += "\r\n";
    }
    return bytes;
}

// The whole file as it is on disk; none when it cannot be read.
std::optional<QByteArray> CurrentBytes(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// After a failed write in place: puts the old bytes back, as far as the
// file system lets us.
void RestoreBytes(const QString& fileName, const QByteArray& old)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    file.write(old);
#ifdef Q_OS_UNIX
    ::fsync(file.handle());
#endif
}

} // namespace

ProjectWriteResult WriteProjectFile(const ParameterList& table, const QString& fileName,
                                    const QStringList& customerTexts, const QDate& date,
                                    const QLocale& locale)
{
    const QByteArray bytes =
        ProjectBytes(table, customerTexts, date.isNull() ? QDate::currentDate() : date, locale);

    // The file is written beside the target and put in its place only when
    // every byte is on disk, so a failure leaves the old file as it was.
    // Where no file can be created beside it (a shared folder, a file the
    // user was given but not its folder) it is written in place, which keeps
    // its owner and permissions; the old bytes are kept to be put back if
    // that write fails. Unbuffered, so that a write that stops short (a full
    // disk, a size limit) is seen here and not lost in a flush when the file
    // is closed.
    const std::optional<QByteArray> old = CurrentBytes(fileName);
    QSaveFile file(fileName);
    file.setDirectWriteFallback(true);
    // Only a write in place has touched the target.
    auto restoreOld = [&] {
        if (old && CurrentBytes(fileName) != old)
            RestoreBytes(fileName, *old);
    };
    auto failAfterOpen = [&](int code) {
        file.cancelWriting();
        restoreOld();
        return ProjectWriteResult{code};
    };
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int saved = errno;
        return {FileErrorCode(file, saved, fileName, true)};
    }
    errno = 0;
    if (file.write(bytes) != bytes.size()) {
        const int saved = errno;
        return failAfterOpen(FileErrorCode(file, saved, fileName, true));
    }
#ifdef Q_OS_UNIX
    // A file system may take the bytes and fail only when they reach the
    // disk; that failure must not replace the old file either.
    errno = 0;
    if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
        return failAfterOpen(errno);
#endif
    errno = 0;
    if (!file.commit()) {
        const int saved = errno;
        const int code = FileErrorCode(file, saved, fileName, true);
        restoreOld();
        return {code};
    }
    return {};
}

QString ProjectSavedMessage(int languageIndex)
{
    switch (languageIndex) {
    case 0:
        return QStringLiteral("Estimation Saved!");
    case 1:
        return QStringLiteral("FILE SALVATO !");
    case 2:
        return QStringLiteral("FICHERO MEMORIZADO !");
    case 3:
        return QStringLiteral("FICHIER  SAUVEGARD\u00C9 !");
    case 4:
        return QStringLiteral("DATEI GESPEICHERT !");
    default:
        return QString();
    }
}

void ReportProjectWrite(const ProjectWriteResult& result)
{
    if (!result.written()) {
        ReportIOError(result.errorCode);
        return;
    }
    const QString saved = ProjectSavedMessage(globalState().LanguageIndex);
    if (!saved.isEmpty())
        services().message(MessageKind::Information, saved, MessageButton::Ok);
}
