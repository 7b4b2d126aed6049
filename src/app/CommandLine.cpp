#include "app/CommandLine.h"

#include "analysis/AnalysisTexts.h"
#include "analysis/EnergyCalculation.h"
#include "analysis/UnitCaptions.h"
#include "common/ConsoleDesktopServices.h"
#include "common/DesktopServices.h"
#include "common/GlobalState.h"
#include "model/ParameterTable.h"
#include "model/ProjectFile.h"
#include "properties/ProgramOptions.h"
#include "properties/StoredUpdateSettings.h"
#include "report/EnergyReport.h"
#include "report/ReportExport.h"
#include "report/ReportPdf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstdio>
#include <optional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>

namespace {

const char* const Usage = "Usage: ksvsave [PROJECT-FILE]\n"
                          "       ksvsave --calc FILE...\n"
                          "       ksvsave --report --format FORMAT --out PATH FILE...\n"
                          "       ksvsave --help | --version\n"
                          "\n"
                          "Without options the program starts its window and opens PROJECT-FILE, if given.\n"
                          "\n"
                          "  --calc FILE...  read each project file, calculate its estimation and print\n"
                          "                  every result, one line each (L001-L009, P001-P011,\n"
                          "                  K001-K004, M001-M005). With one FILE a line is the label\n"
                          "                  name, a tab and the text; with several FILEs it is the\n"
                          "                  FILE as given, a tab, the label name, a tab and the text.\n"
                          "  --report        write the two-page energy report of each project file,\n"
                          "                  with the dealer texts, switches and logo of the program\n"
                          "                  properties. Needs no display.\n"
                          "    --format FORMAT  the format of the report: pdf, rtf, html, xlsx (an\n"
                          "                  Excel workbook), gif, bmp, jpeg (one picture per page,\n"
                          "                  150 dpi) or tiff (one picture file of both pages).\n"
                          "    --out PATH    with one FILE: the report file to write (an existing\n"
                          "                  folder: the report goes into it, named as below; \"-\":\n"
                          "                  standard output; a pipe or device: written into). With\n"
                          "                  several FILEs: an existing folder; each report is named\n"
                          "                  after its project file and the format (site.KSVProj\n"
                          "                  gives site.pdf, site.rtf, site.html, site.xlsx, site.tif,\n"
                          "                  site.jpg ...). gif, bmp and jpeg put the page number\n"
                          "                  before the suffix: report.gif gives report.1.gif and\n"
                          "                  report.2.gif. A\n"
                          "                  report that would overwrite the report of another FILE of\n"
                          "                  the same call, or one of its FILEs, is not written and\n"
                          "                  counts as an error. Existing reports are replaced.\n"
                          "  --help          show this text\n"
                          "  --version       show the program version\n"
                          "\n"
                          "A FILE of \"-\" is standard input; every FILE is read once, so pipes work.\n"
                          "Files are read as the Open command reads them; the messages the program would\n"
                          "show in a box go to standard error, one per line, each question answered OK.\n"
                          "With --report, or with several FILEs, each message begins with its FILE and\n"
                          "\": \"; a FILE that cannot be read or written does not stop the others.\n"
                          "Progress goes to standard error when it is a terminal and there are several\n"
                          "FILEs. No setting is written.\n"
                          "Exit status: 0 when every FILE was done, 1 when one or more failed or the\n"
                          "results could not be written to standard output, 2 on a usage error.\n";

int usageError(const QString& problem)
{
    std::fprintf(stderr, "ksvsave: %s\n%s", problem.toLocal8Bit().constData(), Usage);
    return 2;
}

// The first failure to write the results to standard output (its errno),
// 0 while every write went through. Results that never arrived are a failure
// of the run, not a success.
int outputError = 0;

void writeBytes(std::FILE* stream, const QByteArray& bytes)
{
    errno = 0;
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) != size_t(bytes.size()) &&
        stream == stdout && outputError == 0)
        outputError = errno != 0 ? errno : EIO;
}

// A line that begins with a file name as the system gave it: the name's
// bytes are written unchanged, whatever their encoding.
void printTo(std::FILE* stream, const QByteArray& name, const QString& rest)
{
    writeBytes(stream, name + (rest + QLatin1Char('\n')).toLocal8Bit());
}

void flushOutput()
{
    errno = 0;
    if (std::fflush(stdout) != 0 && outputError == 0)
        outputError = errno != 0 ? errno : EIO;
}

// The exit status once the results are written: standard output that could
// not take them turns a success into a failure, with the system's reason.
int finishOutput(int status)
{
    flushOutput();
    if (outputError == 0 && std::ferror(stdout))
        outputError = EIO;
    if (outputError == 0)
        return status;
    std::fprintf(stderr, "ksvsave: standard output: %s\n",
                 SystemErrorText(outputError).toLocal8Bit().constData());
    return status == 2 ? 2 : 1;
}

// A project file named on the command line: its name as the system gave it
// (any bytes), and as it is shown.
struct InputFile
{
    QByteArray name;
    QString shown() const { return QString::fromLocal8Bit(name); }
};

// Reads a whole project file once, by the name the system gave ("-" is
// standard input); the reader's two passes then work on the bytes. So pipes,
// standard input and other files that can be read only once work as files
// do. Opening never waits for a writer of a named pipe; the reading waits
// for its data.
std::optional<QByteArray> readInput(const QByteArray& name, int& error)
{
#ifdef Q_OS_UNIX
    const bool standardInput = name == "-";
    const int fd = standardInput ? STDIN_FILENO : ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return std::nullopt;
    }
    auto fail = [&](int code) -> std::optional<QByteArray> {
        if (!standardInput)
            ::close(fd);
        error = code;
        return std::nullopt;
    };
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return fail(errno);
    if (S_ISDIR(info.st_mode))
        return fail(EISDIR);
    if (!standardInput) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
            return fail(errno);
        if (S_ISFIFO(info.st_mode)) {
            // A named pipe without a writer yet would read as empty at once.
            pollfd wait{fd, POLLIN, 0};
            while (::poll(&wait, 1, -1) < 0)
                if (errno != EINTR)
                    return fail(errno);
        }
    }
    // A project file holds a few kilobytes; a device that never ends
    // (/dev/zero) is refused rather than read until memory runs out.
    constexpr qsizetype Limit = 16 * 1024 * 1024;
    QByteArray bytes;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
        if (bytes.size() > Limit)
            return fail(EFBIG);
    }
    if (!standardInput)
        ::close(fd);
    return bytes;
#else
    QFile file(QString::fromLocal8Bit(name));
    if (!file.open(QIODevice::ReadOnly)) {
        error = EIO;
        return std::nullopt;
    }
    return file.readAll();
#endif
}

// Prints each problem of one file's read on standard error, after the
// file's prefix, and goes on as OK would in the box.
class ConsoleProblems : public ProjectProblemHandler
{
public:
    // `prefix`: the file name as the system gave it, or nothing.
    explicit ConsoleProblems(const QByteArray& prefix) : m_prefix(prefix) {}

    ProblemAnswer problem(const ProjectProblem& problem) override
    {
        QString text = problem.text;
        text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        printTo(stderr, m_prefix, text);
        std::fflush(stderr);
        return ProblemAnswer::GoOn;
    }

private:
    QByteArray m_prefix;
};

// The program as the start-up leaves it, without any window or setting
// written, and the reading of one project file into it. Every file starts
// from that same state, so one file's values never carry into the next.
class Batch
{
public:
    Batch()
    {
        globalState().LanguageIndex = 0;
        BuildParameterTable();
        // The program properties as the start-up loads them, without writing
        // any setting.
        m_options.Load(ProgramOptions::SettingsWrites::None);
        m_state = globalState();
    }

    // Reads `file` once, then as the Open command does (check, then load) and fills
    // `texts` as the analysis form shows the project: entry fields, customer
    // fields, unit captions and the calculated results. False when the file
    // was not read; its problems went to `problems`.
    bool load(const InputFile& file, ProjectProblemHandler& problems, AnalysisTextMap& texts)
    {
        globalState() = m_state;
        ParameterTable& table = parameterTable();
        table.Current = table.Defaults;
        int error = 0;
        const std::optional<QByteArray> bytes = readInput(file.name, error);
        if (!bytes) {
            ProjectProblem problem;
            problem.kind = ProjectProblemKind::FileError;
            problem.text = SystemErrorText(error);
            problem.errorCode = error;
            problems.problem(problem);
            return false;
        }
        if (!ReadProjectData(*bytes, table.Defaults, ReadMode::CheckOnly, problems).succeeded())
            return false;
        const ProjectFileContents contents =
            ReadProjectData(*bytes, table.Current, ReadMode::LoadValues, problems);
        if (!contents.succeeded())
            return false;
        ApplyProjectFileContents(contents, table.Current);
        GlobalState& g = globalState();
        if (g.LoadedApplicationKind == 1 || g.LoadedApplicationKind == 2) {
            g.AnalysisKind = g.LoadedApplicationKind;
            g.ApplicationName = g.AnalysisKind == 1 ? QStringLiteral("FAN") : QStringLiteral("VACUUM");
        }
        ShowParameterValues(texts, table.Current);
        const QStringList fields = CustomerFieldNames();
        for (int i = 0; i < fields.size(); ++i)
            texts.setText(fields.at(i), g.InfoLines[std::size_t(i)]);
        ShowUnitCaptions(texts);
        Recalculate(texts);
        return true;
    }

    const ProgramOptions& options() const { return m_options; }

private:
    StoredUpdateSettings m_storedUpdate;
    ProgramOptions m_options{&m_storedUpdate};
    GlobalState m_state;
};

bool stderrIsTerminal()
{
#ifdef Q_OS_UNIX
    return ::isatty(STDERR_FILENO) == 1;
#else
    return false;
#endif
}

void showProgress(int index, int count, const InputFile& file)
{
    if (count > 1 && stderrIsTerminal()) {
        printTo(stderr, QStringLiteral("[%1/%2] ").arg(index + 1).arg(count).toLocal8Bit() + file.name,
                QString());
        std::fflush(stderr);
    }
}

int calculate(const QList<InputFile>& files)
{
    ConsoleDesktopServices console(stderr);
    DesktopServices* previous = setServices(&console);
    Batch batch;
    const bool several = files.size() > 1;
    int status = 0;
    for (int i = 0; i < files.size(); ++i) {
        const InputFile& file = files.at(i);
        showProgress(i, int(files.size()), file);
        ConsoleProblems problems(several ? file.name + ": " : QByteArray());
        AnalysisTextMap texts;
        if (!batch.load(file, problems, texts)) {
            status = 1;
            continue;
        }
        const QByteArray lead = several ? file.name + '\t' : QByteArray();
        for (const QString& name : ResultLabelNames())
            printTo(stdout, lead, name + QLatin1Char('\t') + texts.text(name));
        flushOutput();
        // Nothing more can reach the reader of the results.
        if (outputError != 0)
            break;
    }
    setServices(previous);
    return status;
}

// One spelling for every name of a file: a link and the file it leads to,
// "a/../b" and "b" give the same key.
QString fileKey(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// True when `out` names standard output ("-") or an existing file that is
// neither a folder nor a regular file (a pipe, a terminal, a device).
bool isStream(const QString& out)
{
    if (out == QLatin1String("-"))
        return true;
#ifdef Q_OS_UNIX
    struct stat info;
    return ::stat(QFile::encodeName(out).constData(), &info) == 0 && !S_ISDIR(info.st_mode) &&
           !S_ISREG(info.st_mode);
#else
    return false;
#endif
}

// Writes the report to standard output or into a pipe or device by name.
// A failure of standard output is reported once, at the end.
bool streamReport(const PreparedReport& report, const QString& out, QString& error)
{
    QByteArray pdf;
    if (!RenderReportPdf(report, pdf, &error))
        return false;
    if (out == QLatin1String("-")) {
        writeBytes(stdout, pdf);
        flushOutput();
        return true;
    }
#ifdef Q_OS_UNIX
    auto fail = [&](int code) {
        error =
            QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(out), SystemErrorText(code));
        return false;
    };
    const int fd = ::open(QFile::encodeName(out).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    qsizetype done = 0;
    while (done < pdf.size()) {
        const ssize_t n = ::write(fd, pdf.constData() + done, size_t(pdf.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int code = n < 0 ? errno : EIO;
            ::close(fd);
            return fail(code);
        }
        done += n;
    }
    if (::close(fd) != 0 && errno != EINTR)
        return fail(errno);
    return true;
#else
    return WriteReportPdf(report, out, &error);
#endif
}

struct ReportRequest
{
    ExportFormat format = ExportFormat::Pdf;
    QString out;
    QStringList files;
    QList<InputFile> inputs; // the files as the system gave them
};

// The arguments after "--report": --format and --out in any order, then the
// project files ("--" ends the options).
std::optional<ReportRequest> parseReport(const QStringList& arguments, const QList<InputFile>& raw,
                                         QString& problem)
{
    ReportRequest request;
    QString format;
    qsizetype i = 1;
    bool formatGiven = false;
    bool outGiven = false;
    for (; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--")) {
            ++i;
            break;
        }
        if (a != QLatin1String("--format") && a != QLatin1String("--out")) {
            if (a.startsWith(QLatin1String("--"))) {
                problem = QStringLiteral("unknown option %1").arg(a);
                return std::nullopt;
            }
            break;
        }
        const bool isFormat = a == QLatin1String("--format");
        bool& given = isFormat ? formatGiven : outGiven;
        if (given) {
            problem = QStringLiteral("%1 is given twice").arg(a);
            return std::nullopt;
        }
        if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
            problem = QStringLiteral("%1 needs a value").arg(a);
            return std::nullopt;
        }
        given = true;
        (isFormat ? format : request.out) = arguments.at(++i);
    }
    request.files = arguments.mid(i);
    request.inputs = raw.mid(i);
    if (!formatGiven) {
        problem = QStringLiteral("--report needs --format FORMAT");
        return std::nullopt;
    }
    if (const std::optional<ExportFormat> known = ExportFormatFromName(format)) {
        request.format = *known;
    } else {
        problem = QStringLiteral("unknown report format %1 (known: %2)")
                      .arg(format, ExportFormatNameList().join(QStringLiteral(", ")));
        return std::nullopt;
    }
    if (!outGiven) {
        problem = QStringLiteral("--report needs --out PATH");
        return std::nullopt;
    }
    if (request.files.isEmpty() || request.files.contains(QString())) {
        problem = QStringLiteral("--report needs at least one project file");
        return std::nullopt;
    }
    if (request.files.size() > 1 && !QFileInfo(request.out).isDir()) {
        problem = QStringLiteral("with several project files --out must be an existing folder: %1")
                      .arg(request.out);
        return std::nullopt;
    }
    return request;
}

int report(const ReportRequest& request)
{
    ConsoleDesktopServices console(stderr);
    DesktopServices* previous = setServices(&console);
    Batch batch;
    const ReportOptions options = ReportOptionsFromProgram(batch.options());
    const bool intoFolder = QFileInfo(request.out).isDir();
    // Standard output ("-"), a pipe or a device takes a PDF as it is made;
    // there is no file to replace there.
    const bool streamed = request.format == ExportFormat::Pdf && !intoFolder && isStream(request.out);
    // Every prepared report has the template's pages.
    const int pageCount = int(LoadEnergyReportTemplate().pages.size());
    // Two project files of the same name in different folders would give the
    // same report name; the second is refused rather than overwriting the first.
    QHash<QString, QString> written; // report path -> the project file it came from
    // A report never takes the place of a project file of the same call.
    QSet<QString> projects;
    for (const QString& file : request.files)
        projects.insert(fileKey(file));
    int status = 0;
    for (int i = 0; i < request.files.size(); ++i) {
        const QString& file = request.files.at(i);
        const InputFile& input = request.inputs.at(i);
        showProgress(i, int(request.files.size()), input);
        const QByteArray prefix = input.name + ": ";
        const QString target = intoFolder
                                   ? QDir(request.out)
                                         .filePath(QFileInfo(file).completeBaseName() + QLatin1Char('.') +
                                                   ExportFormatSuffix(request.format))
                                   : request.out;
        // The picture formats write a file per page; none of them may take
        // the place of a project file or of another report of this call.
        const QStringList targets =
            streamed ? QStringList() : ExportTargetFiles(request.format, target, pageCount);
        QString refusal;
        for (const QString& each : targets) {
            const QString key = fileKey(each);
            if (projects.contains(key))
                refusal = QStringLiteral("Not written: %1 is a project file of this run")
                              .arg(QDir::toNativeSeparators(each));
            else if (written.contains(key))
                refusal = QStringLiteral("Not written: %1 is the report of %2 in this run")
                              .arg(QDir::toNativeSeparators(each), written.value(key));
            if (!refusal.isEmpty())
                break;
        }
        if (!refusal.isEmpty()) {
            printTo(stderr, prefix, refusal);
            status = 1;
            continue;
        }
        ConsoleProblems problems(prefix);
        AnalysisTextMap texts;
        if (!batch.load(input, problems, texts)) {
            status = 1;
            continue;
        }
        const PreparedReport prepared = PrepareEnergyReport(texts, options);
        QString error;
        if (!(streamed ? streamReport(prepared, request.out, error)
                       : WriteReportFile(prepared, request.format, target, {}, &error))) {
            printTo(stderr, prefix, error);
            status = 1;
            continue;
        }
        if (streamed)
            continue;
        // Taken once the report is there, so that its key names the written
        // file even when the folder was reached through a link.
        for (const QString& each : targets)
            written.insert(fileKey(each), file);
    }
    std::fflush(stderr);
    setServices(previous);
    return status;
}

} // namespace

bool IsCommandLineMode(const QStringList& arguments)
{
    return !arguments.isEmpty() && arguments.front().startsWith(QLatin1String("--"));
}

bool CommandLineNeedsGraphics(const QStringList& arguments)
{
    return !arguments.isEmpty() && arguments.front() == QLatin1String("--report");
}

int RunCommandLine(const QList<QByteArray>& rawArguments)
{
    // Options are text; project files keep the bytes the system gave, so
    // that a name in another encoding still opens its file.
    QStringList arguments;
    QList<InputFile> raw;
    for (const QByteArray& argument : rawArguments) {
        arguments << QString::fromLocal8Bit(argument);
        raw << InputFile{argument};
    }
    const QString command = arguments.value(0);
    if (command == QLatin1String("--help")) {
        if (arguments.size() != 1)
            return usageError(QStringLiteral("--help takes no argument"));
        writeBytes(stdout, QByteArray(Usage));
        return finishOutput(0);
    }
    if (command == QLatin1String("--version")) {
        if (arguments.size() != 1)
            return usageError(QStringLiteral("--version takes no argument"));
        writeBytes(stdout, QByteArray(ProgramVersion) + '\n');
        return finishOutput(0);
    }
    if (command == QLatin1String("--calc")) {
        const QList<InputFile> files = raw.mid(1);
        if (files.isEmpty() || arguments.mid(1).contains(QString()))
            return usageError(QStringLiteral("--calc needs one or more project files"));
        return finishOutput(calculate(files));
    }
    if (command == QLatin1String("--report")) {
        QString problem;
        const std::optional<ReportRequest> request = parseReport(arguments, raw, problem);
        if (!request)
            return usageError(problem);
        return finishOutput(report(*request));
    }
    return usageError(QStringLiteral("unknown option %1").arg(command));
}
