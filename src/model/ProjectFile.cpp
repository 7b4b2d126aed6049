#include "model/ProjectFile.h"

#include "common/DesktopServices.h"
#include "common/Formatting.h"
#include "common/GlobalState.h"
#include "model/ParameterTable.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>

#include <array>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

// ---------------------------------------------------------------------------
// Code page

namespace {

// The 256 characters of the project file code page, byte by byte, and the
// way back. Built once from the Windows-1252 decoder of the platform; a byte
// that decoder does not turn into exactly one character (or the whole code
// page, where the platform lacks it) reads as the Latin-1 character of the
// same number, so that every byte stays one character and columns keep their
// meaning.
struct CodePage
{
    std::array<char16_t, 256> toUnicode{};
    QHash<char32_t, unsigned char> toByte;

    CodePage()
    {
        QStringDecoder decoder("windows-1252", QStringDecoder::Flag::Stateless);
        for (int b = 0; b < 256; ++b) {
            char16_t c = char16_t(b);
            if (decoder.isValid()) {
                const char byte = char(b);
                const QString one = decoder.decode(QByteArrayView(&byte, 1));
                if (!decoder.hasError() && one.size() == 1 && one.at(0) != QChar::ReplacementCharacter)
                    c = one.at(0).unicode();
                decoder.resetState();
            }
            toUnicode[std::size_t(b)] = c;
        }
        // Bytes below 128 come first, so a character that two bytes share
        // (never the case for this code page) is written with the lower one.
        for (int b = 255; b >= 0; --b)
            toByte.insert(toUnicode[std::size_t(b)], (unsigned char)b);
    }
};

const CodePage& codePage()
{
    static const CodePage page;
    return page;
}

} // namespace

QByteArray EncodeProjectText(const QString& text)
{
    const CodePage& page = codePage();
    QByteArray bytes;
    bytes.reserve(text.size());
    for (char32_t c : text.toUcs4()) {
        const auto it = page.toByte.constFind(c);
        bytes.append(it == page.toByte.cend() ? '?' : char(it.value()));
    }
    return bytes;
}

QString DecodeProjectText(const QByteArray& bytes)
{
    const CodePage& page = codePage();
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = QChar(page.toUnicode[std::size_t((unsigned char)bytes[i])]);
    return text;
}

// ---------------------------------------------------------------------------
// Error codes

namespace {

// The operating system's error code of a failed file operation. `savedErrno`
// is errno taken right after the failing call; when the library reported the
// failure without one, its own error is turned into the nearest system code.
int ErrorCodeOf(const QFileDevice& file, int savedErrno, const QString& fileName, bool writing)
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

} // namespace

// ---------------------------------------------------------------------------
// Writer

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

QString SavedMessage(int languageIndex)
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

} // namespace

bool WriteProjectFile(const ParameterList& table, const QString& fileName, const QStringList& customerTexts,
                      const QDate& date, const QLocale& locale)
{
    const GlobalState& g = globalState();
    const QDate day = date.isNull() ? QDate::currentDate() : date;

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

    // The file is written beside the target and put in its place only when
    // every byte is on disk, so a failure leaves the old file as it was.
    // Unbuffered, so that a write that stops short (a full disk, a size
    // limit) is seen here and not lost in a flush when the file is closed.
    QSaveFile file(fileName);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int saved = errno;
        ReportIOError(ErrorCodeOf(file, saved, fileName, true));
        return false;
    }
    errno = 0;
    if (file.write(bytes) != bytes.size()) {
        const int saved = errno;
        const int code = ErrorCodeOf(file, saved, fileName, true);
        file.cancelWriting();
        ReportIOError(code);
        return false;
    }
#ifdef Q_OS_UNIX
    // A file system may take the bytes and fail only when they reach the
    // disk; that failure must not replace the old file either.
    errno = 0;
    if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP) {
        const int saved = errno;
        file.cancelWriting();
        ReportIOError(saved);
        return false;
    }
#endif
    errno = 0;
    if (!file.commit()) {
        const int saved = errno;
        ReportIOError(ErrorCodeOf(file, saved, fileName, true));
        return false;
    }

    const QString saved = SavedMessage(g.LanguageIndex);
    if (!saved.isEmpty())
        services().message(MessageKind::Information, saved, MessageButton::Ok);
    return true;
}

// ---------------------------------------------------------------------------
// Reader

namespace {

enum class ProjectSection
{
    None,
    FileInfo,
    Application,
    Power,
    CurrencyMode,
    CustomCurrency,
    DataEnergySaver,
    Info,
};

// Reads a file line by line as the project file defines lines: CR LF or LF
// ends a line, a CR that no LF follows is dropped, byte 26 ends the file.
class ProjectLineReader
{
public:
    explicit ProjectLineReader(QFile& file) : m_file(file) {}

    // False with `error` set when reading failed.
    bool atEnd(int& error)
    {
        if (!fill(error))
            return true;
        return m_finished && m_pos >= m_buffer.size();
    }

    // The next line without its line end; `error` is set when reading failed.
    QByteArray next(int& error)
    {
        QByteArray line;
        for (;;) {
            if (m_pos >= m_buffer.size()) {
                if (!fill(error) || (m_finished && m_pos >= m_buffer.size()))
                    return line;
            }
            const char c = m_buffer[m_pos];
            if (c == '\n') {
                ++m_pos;
                return line;
            }
            if (c == '\r') {
                // Dropped unless an LF follows; then CR LF ends the line.
                ++m_pos;
                continue;
            }
            // Take the run of ordinary bytes at once.
            qsizetype end = m_pos;
            while (end < m_buffer.size() && m_buffer[end] != '\n' && m_buffer[end] != '\r')
                ++end;
            line.append(m_buffer.constData() + m_pos, end - m_pos);
            m_pos = end;
        }
    }

private:
    // Makes sure there are unread bytes unless the file is at its end.
    bool fill(int& error)
    {
        if (m_pos < m_buffer.size() || m_finished)
            return true;
        m_buffer.resize(64 * 1024);
        errno = 0;
        const qint64 n = m_file.read(m_buffer.data(), m_buffer.size());
        if (n < 0) {
            const int saved = errno;
            error = ErrorCodeOf(m_file, saved, m_file.fileName(), false);
            m_buffer.clear();
            m_pos = 0;
            m_finished = true;
            return false;
        }
        m_buffer.resize(n);
        m_pos = 0;
        // A project file holds a few kilobytes. A file far beyond that, or a
        // device that never ends (/dev/zero), is refused instead of being
        // read until memory runs out.
        m_total += n;
        if (m_total > MaximumFileSize) {
            error = EFBIG;
            m_buffer.clear();
            m_finished = true;
            return false;
        }
        const qsizetype eof = m_buffer.indexOf(char(26));
        if (eof >= 0) {
            m_buffer.truncate(eof);
            m_finished = true;
        } else if (n == 0) {
            m_finished = true;
        }
        return true;
    }

    static constexpr qint64 MaximumFileSize = 16 * 1024 * 1024;

    QFile& m_file;
    QByteArray m_buffer;
    qint64 m_total = 0;
    qsizetype m_pos = 0;
    bool m_finished = false;
};

// The key of a line: blanks (character 32 only) removed at both ends and the
// letters a-z turned to A-Z.
QString LineKey(const QString& raw)
{
    qsizetype begin = 0;
    qsizetype end = raw.size();
    while (begin < end && raw[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && raw[end - 1] == QLatin1Char(' '))
        --end;
    QString key = raw.mid(begin, end - begin);
    for (QChar& c : key)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return key;
}

bool SectionOf(const QString& key, ProjectSection& section)
{
    static const struct
    {
        const char* header;
        ProjectSection section;
    } headers[] = {
        {"[FILE INFO]", ProjectSection::FileInfo},
        {"[APPLICATION]", ProjectSection::Application},
        {"[POWER]", ProjectSection::Power},
        {"[CURRENCY MODE]", ProjectSection::CurrencyMode},
        {"[CUSTOM CURRENCY]", ProjectSection::CustomCurrency},
        {"[DATA ENERGY SAVER]", ProjectSection::DataEnergySaver},
        {"[INFO]", ProjectSection::Info},
    };
    for (const auto& h : headers)
        if (key == QLatin1String(h.header)) {
            section = h.section;
            return true;
        }
    return false;
}

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

class ProjectReader
{
public:
    ProjectReader(ParameterList& table, ReadMode mode) : m_table(table), m_mode(mode) {}

    bool read(const QString& fileName);

private:
    void handleLine(const QString& raw);
    void parameterLine(const QString& key);
    void errorLine();
    void ask(MessageKind kind, const QString& text)
    {
        if (services().message(kind, text, MessageButton::Ok | MessageButton::Cancel) ==
            MessageButton::Cancel)
            m_stop = true;
    }

    ParameterList& m_table;
    ReadMode m_mode;
    ProjectSection m_section = ProjectSection::None;
    bool m_stop = false;
    bool m_applicationFound = false;
    bool m_powerFound = false;
    bool m_currencyModeFound = false;
    int m_lineNumber = 0;
    int m_infoCount = 0;
};

bool ProjectReader::read(const QString& fileName)
{
    GlobalState& g = globalState();
    g.InfoLines = {};

    QFile file(fileName);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const int saved = errno;
        ReportIOError(ErrorCodeOf(file, saved, fileName, false));
        return false;
    }
    ProjectLineReader lines(file);
    int error = 0;
    for (;;) {
        if (lines.atEnd(error))
            break;
        if (m_stop)
            return false;
        const QByteArray bytes = lines.next(error);
        if (error != 0)
            break;
        ++m_lineNumber;
        handleLine(DecodeProjectText(bytes));
    }
    if (error != 0) {
        ReportIOError(error);
        return false;
    }
    file.close();
    if (m_stop)
        return false;

    if (m_applicationFound && m_powerFound && m_currencyModeFound)
        return true;
    if (!m_applicationFound)
        services().message(MessageKind::Error,
                           QStringLiteral("Application Information is Missing! Unable to load this file."),
                           MessageButton::Ok);
    if (!m_powerFound)
        services().message(MessageKind::Error,
                           QStringLiteral("Power Mode Information is Missing! Unable to load this file."),
                           MessageButton::Ok);
    if (!m_currencyModeFound)
        services().message(MessageKind::Error,
                           QStringLiteral("Currency Mode Information is Missing! Unable to load this file."),
                           MessageButton::Ok);
    return false;
}

void ProjectReader::handleLine(const QString& raw)
{
    GlobalState& g = globalState();
    const QString key = LineKey(raw);
    if (SectionOf(key, m_section))
        return;
    switch (m_section) {
    case ProjectSection::Application:
        if (key == QLatin1String("FAN")) {
            g.LoadedApplicationKind = 1;
            m_applicationFound = true;
        } else if (key == QLatin1String("VACUUM")) {
            g.LoadedApplicationKind = 2;
            m_applicationFound = true;
        } else if (key == QLatin1String("COOLING TOWER")) {
            g.LoadedApplicationKind = 3;
            m_applicationFound = true;
        }
        break;
    case ProjectSection::Power:
        if (key == QLatin1String("KW") || key == QLatin1String("HP")) {
            g.PowerInKW = key == QLatin1String("KW");
            m_powerFound = true;
        }
        break;
    case ProjectSection::CurrencyMode:
        if (key.size() == 1 && key[0] >= QLatin1Char('0') && key[0] <= QLatin1Char('2')) {
            g.CurrencyMode = key[0].unicode() - '0';
            m_currencyModeFound = true;
        }
        break;
    case ProjectSection::CustomCurrency:
        if (!key.isEmpty())
            g.CustomCurrency = raw.left(5);
        break;
    case ProjectSection::DataEnergySaver:
        if (!key.isEmpty())
            parameterLine(key);
        break;
    case ProjectSection::Info:
        if (m_infoCount < 14)
            g.InfoLines[std::size_t(m_infoCount++)] = raw.left(60);
        break;
    case ProjectSection::None:
    case ProjectSection::FileInfo:
        break;
    }
}

// A parameter line, columns counted from 1 in the comments:
// P001=A1-01=11;                 (list position, code, value and ";")
void ProjectReader::parameterLine(const QString& k)
{
    const qsizetype length = k.size();
    // 1. Only well-formed codes of group A1 are taken; anything else is
    //    passed over without a word.
    if (length < 12 || k[0] != QLatin1Char('P') || k[5] != QLatin1Char('A') || k[6] != QLatin1Char('1') ||
        k[7] != QLatin1Char('-') || !IsDigit(k[8]) || !IsDigit(k[9]))
        return;
    // 2. The code as the messages show it and as the table is searched.
    const QChar letter = k[5];
    const QChar digit = k[6];
    const QString numberText = k.mid(8, 2);
    const int codeNumber = numberText.toInt();
    const QString code = QString(letter) + digit + QLatin1Char('-') + numberText;

    // 3. List position from column 2 up to ",", ":" or "=" before column 6.
    QString position;
    qsizetype i = 1;
    for (;; ++i) {
        if (i >= 5) {
            errorLine();
            return;
        }
        const QChar c = k[i];
        if (c == QLatin1Char(',') || c == QLatin1Char(':') || c == QLatin1Char('='))
            break;
        if (!IsDigit(c)) {
            errorLine();
            return;
        }
        position += c;
    }

    // 4. Value from column 12 up to ";" at column 20 at the latest; column
    //    11 is skipped whatever it holds.
    QString valueText;
    for (i = 11;; ++i) {
        if (i >= 20 || i >= length) {
            errorLine();
            return;
        }
        const QChar c = k[i];
        if (c == QLatin1Char(';')) {
            if (valueText.isEmpty()) {
                errorLine();
                return;
            }
            break;
        }
        if (c != QLatin1Char('-') && c != QLatin1Char('.') && !IsDigit(c)) {
            errorLine();
            return;
        }
        valueText += c;
    }

    // 5. A text such as "1.2.3" or "5-" gives its longest well-formed
    //    leading number (1.2 and 5); one without any ("-", ".") gives 0.
    const int listPosition = position.toInt();
    if (listPosition == 0) {
        errorLine();
        return;
    }
    const double value = ReadPlainNumber(valueText);

    // 6. Only a load stores values; the check pass is done here.
    if (m_mode != LoadValues)
        return;
    const GlobalState& g = globalState();
    if (listPosition > g.ParameterCount) {
        ask(MessageKind::Confirmation, QStringLiteral("Line/Parameter # out of range !"));
        return;
    }
    // The value is tested as the single-precision number it would be stored
    // as, against the single-precision bounds: a bound that single precision
    // cannot hold exactly (the Min of 0.2 of A1-05 is 0.200000003) is written
    // as "0.2", and read back it must land on that bound, not just below it.
    const float stored = float(value);
    bool storedOne = false;
    const int count = std::min(int(g.ParameterCount), int(ParameterList::Capacity));
    for (int n = 1; n <= count; ++n) {
        ParameterDefinition& d = m_table[n];
        if (!d.Defined || QLatin1Char(d.CodeLetter) != letter || QLatin1Char(d.CodeDigit) != digit ||
            d.CodeNumber != codeNumber)
            continue;
        if (stored < d.Min || stored > d.Max) {
            ask(MessageKind::Error, QStringLiteral("Parameter ") + code + QStringLiteral(" out of range !"));
        } else {
            d.Value = stored;
            storedOne = true;
        }
    }
    if (!storedOne)
        ask(MessageKind::Error, QStringLiteral("Parameter ") + code + QStringLiteral(" does not match !"));
}

void ProjectReader::errorLine()
{
    services().beep();
    ask(MessageKind::Confirmation, QStringLiteral("Error in line : %1 !").arg(m_lineNumber));
}

} // namespace

bool ReadProjectFile(const QString& fileName, ParameterList& table, ReadMode mode)
{
    ProjectReader reader(table, mode);
    return reader.read(fileName);
}
