#include "common/DesktopServices.h"
#include "common/Formatting.h"
#include "common/GlobalState.h"
#include "model/FileErrorCode.h"
#include "model/ParameterTable.h"
#include "model/ProjectFile.h"

#include <QBuffer>
#include <QFile>

#include <cerrno>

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
    explicit ProjectLineReader(QIODevice& file) : m_file(file) {}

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
            const auto* file = qobject_cast<QFileDevice*>(&m_file);
            error = file ? FileErrorCode(*file, saved, file->fileName(), false) : (saved != 0 ? saved : EIO);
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

    QIODevice& m_file;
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
    ProjectReader(const ParameterList& table, ReadMode mode, ProjectProblemHandler& problems)
        : m_table(table), m_mode(mode), m_problems(problems)
    {
    }

    ProjectFileContents read(const QString& fileName);
    ProjectFileContents read(QIODevice& device);

private:
    void handleLine(const QString& raw);
    void parameterLine(const QString& key);
    void errorLine();
    void report(ProjectProblemKind kind, const QString& text)
    {
        ProjectProblem problem;
        problem.kind = kind;
        problem.text = text;
        if (problem.canStop())
            problem.lineNumber = m_lineNumber;
        if (m_problems.problem(problem) == ProblemAnswer::Stop && problem.canStop())
            m_stop = true;
    }
    void fileError(int code)
    {
        ProjectProblem problem;
        problem.kind = ProjectProblemKind::FileError;
        problem.text = SystemErrorText(code);
        problem.errorCode = code;
        m_problems.problem(problem);
        m_contents.outcome = ProjectReadOutcome::Unreadable;
    }

    const ParameterList& m_table;
    ReadMode m_mode;
    ProjectProblemHandler& m_problems;
    ProjectFileContents m_contents;
    ProjectSection m_section = ProjectSection::None;
    bool m_stop = false;
    int m_lineNumber = 0;
    int m_infoCount = 0;
};

ProjectFileContents ProjectReader::read(const QString& fileName)
{
    QFile file(fileName);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const int saved = errno;
        fileError(FileErrorCode(file, saved, fileName, false));
        return m_contents;
    }
    return read(file);
}

ProjectFileContents ProjectReader::read(QIODevice& file)
{
    ProjectLineReader lines(file);
    int error = 0;
    for (;;) {
        if (lines.atEnd(error))
            break;
        if (m_stop)
            break;
        const QByteArray bytes = lines.next(error);
        if (error != 0)
            break;
        ++m_lineNumber;
        handleLine(DecodeProjectText(bytes));
    }
    if (error != 0) {
        fileError(error);
        return m_contents;
    }
    file.close();
    if (m_stop) {
        m_contents.outcome = ProjectReadOutcome::Cancelled;
        return m_contents;
    }

    m_contents.outcome = ProjectReadOutcome::Incomplete;
    if (!m_contents.applicationKind)
        report(ProjectProblemKind::ApplicationMissing,
               QStringLiteral("Application Information is Missing! Unable to load this file."));
    if (!m_contents.powerInKW)
        report(ProjectProblemKind::PowerModeMissing,
               QStringLiteral("Power Mode Information is Missing! Unable to load this file."));
    if (!m_contents.currencyMode)
        report(ProjectProblemKind::CurrencyModeMissing,
               QStringLiteral("Currency Mode Information is Missing! Unable to load this file."));
    if (m_contents.applicationKind && m_contents.powerInKW && m_contents.currencyMode)
        m_contents.outcome = ProjectReadOutcome::Read;
    return m_contents;
}

void ProjectReader::handleLine(const QString& raw)
{
    const QString key = LineKey(raw);
    if (SectionOf(key, m_section))
        return;
    switch (m_section) {
    case ProjectSection::Application:
        if (key == QLatin1String("FAN"))
            m_contents.applicationKind = 1;
        else if (key == QLatin1String("VACUUM"))
            m_contents.applicationKind = 2;
        else if (key == QLatin1String("COOLING TOWER"))
            m_contents.applicationKind = 3;
        break;
    case ProjectSection::Power:
        if (key == QLatin1String("KW") || key == QLatin1String("HP"))
            m_contents.powerInKW = key == QLatin1String("KW");
        break;
    case ProjectSection::CurrencyMode:
        if (key.size() == 1 && key[0] >= QLatin1Char('0') && key[0] <= QLatin1Char('2'))
            m_contents.currencyMode = key[0].unicode() - '0';
        break;
    case ProjectSection::CustomCurrency:
        if (!key.isEmpty())
            m_contents.customCurrency = raw.left(5);
        break;
    case ProjectSection::DataEnergySaver:
        if (!key.isEmpty())
            parameterLine(key);
        break;
    case ProjectSection::Info:
        if (m_infoCount < int(m_contents.infoLines.size()))
            m_contents.infoLines[std::size_t(m_infoCount++)] = raw.left(60);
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

    // 6. Only a load takes values; the check pass is done here.
    if (m_mode != ReadMode::LoadValues)
        return;
    const GlobalState& g = globalState();
    if (listPosition > g.ParameterCount) {
        report(ProjectProblemKind::LineOutOfRange, QStringLiteral("Line/Parameter # out of range !"));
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
        const ParameterDefinition& d = m_table[n];
        if (!d.Defined || QLatin1Char(d.CodeLetter) != letter || QLatin1Char(d.CodeDigit) != digit ||
            d.CodeNumber != codeNumber)
            continue;
        if (stored < d.Min || stored > d.Max) {
            report(ProjectProblemKind::ValueOutOfRange,
                   QStringLiteral("Parameter ") + code + QStringLiteral(" out of range !"));
        } else {
            m_contents.values.append({n, stored});
            storedOne = true;
        }
    }
    if (!storedOne)
        report(ProjectProblemKind::NoMatch,
               QStringLiteral("Parameter ") + code + QStringLiteral(" does not match !"));
}

void ProjectReader::errorLine()
{
    report(ProjectProblemKind::ErrorLine, QStringLiteral("Error in line : %1 !").arg(m_lineNumber));
}

} // namespace

ProjectProblemHandler::~ProjectProblemHandler() = default;

ProblemAnswer MessageBoxProblemHandler::problem(const ProjectProblem& problem)
{
    MessageKind kind = MessageKind::Error;
    MessageButtons buttons = MessageButton::Ok | MessageButton::Cancel;
    switch (problem.kind) {
    case ProjectProblemKind::FileError:
        ReportIOError(problem.errorCode);
        return ProblemAnswer::GoOn;
    case ProjectProblemKind::ErrorLine:
        services().beep();
        kind = MessageKind::Confirmation;
        break;
    case ProjectProblemKind::LineOutOfRange:
        kind = MessageKind::Confirmation;
        break;
    case ProjectProblemKind::ValueOutOfRange:
    case ProjectProblemKind::NoMatch:
        break;
    case ProjectProblemKind::ApplicationMissing:
    case ProjectProblemKind::PowerModeMissing:
    case ProjectProblemKind::CurrencyModeMissing:
        buttons = MessageButton::Ok;
        break;
    }
    return services().message(kind, problem.text, buttons) == MessageButton::Cancel ? ProblemAnswer::Stop
                                                                                    : ProblemAnswer::GoOn;
}

ProjectFileContents ReadProjectFile(const QString& fileName, const ParameterList& table, ReadMode mode,
                                    ProjectProblemHandler& problems)
{
    ProjectReader reader(table, mode, problems);
    return reader.read(fileName);
}

ProjectFileContents ReadProjectData(const QByteArray& bytes, const ParameterList& table, ReadMode mode,
                                    ProjectProblemHandler& problems)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    ProjectReader reader(table, mode, problems);
    return reader.read(buffer);
}

void ApplyParameterValues(const ProjectFileContents& contents, ParameterList& table)
{
    for (const ProjectParameterValue& v : contents.values)
        table[v.listNo].Value = v.value;
}

void ApplyProjectFileContents(const ProjectFileContents& contents, ParameterList& table)
{
    GlobalState& g = globalState();
    ApplyParameterValues(contents, table);
    g.LoadedApplicationKind = contents.applicationKind.value_or(0);
    g.PowerInKW = contents.powerInKW.value_or(g.PowerInKW);
    // An empty [CUSTOM CURRENCY] line keeps the custom currency held before.
    if (contents.customCurrency)
        g.CustomCurrency = *contents.customCurrency;
    g.InfoLines = {};
    std::copy(contents.infoLines.begin(), contents.infoLines.end(), g.InfoLines.begin());
    // Whatever currency the file names, a loaded project is shown in dollars.
    g.CurrencyMode = 1;
    g.CurrencySymbol = QStringLiteral("$");
}
