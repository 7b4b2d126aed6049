#include "app/CommandLine.h"

#include "analysis/AnalysisTexts.h"
#include "analysis/EnergyCalculation.h"
#include "analysis/UnitCaptions.h"
#include "common/ConsoleDesktopServices.h"
#include "common/GlobalState.h"
#include "model/ParameterTable.h"
#include "model/ProjectFile.h"
#include "properties/ProgramOptions.h"
#include "properties/StoredUpdateSettings.h"
#include "report/EnergyReport.h"
#include "report/ReportExport.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cstdio>
#include <optional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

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
                          "                  folder: the report goes into it, named as below). With\n"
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
                          "Files are read as the Open command reads them; the messages the program would\n"
                          "show in a box go to standard error, one per line, each question answered OK.\n"
                          "With --report, or with several FILEs, each message begins with its FILE and\n"
                          "\": \"; a FILE that cannot be read or written does not stop the others.\n"
                          "Progress goes to standard error when it is a terminal and there are several\n"
                          "FILEs. No setting is written.\n"
                          "Exit status: 0 when every FILE was done, 1 when one or more failed, 2 on a\n"
                          "usage error.\n";

int usageError(const QString& problem)
{
    std::fprintf(stderr, "ksvsave: %s\n%s", problem.toLocal8Bit().constData(), Usage);
    return 2;
}

void printTo(std::FILE* stream, const QString& line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

// Prints each problem of one file's read on standard error, after the
// file's prefix, and goes on as OK would in the box.
class ConsoleProblems : public ProjectProblemHandler
{
public:
    explicit ConsoleProblems(const QString& prefix) : m_prefix(prefix) {}

    ProblemAnswer problem(const ProjectProblem& problem) override
    {
        QString text = problem.text;
        text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        printTo(stderr, m_prefix + text);
        std::fflush(stderr);
        return ProblemAnswer::GoOn;
    }

private:
    QString m_prefix;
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

    // Reads `fileName` as the Open command does (check, then load) and fills
    // `texts` as the analysis form shows the project: entry fields, customer
    // fields, unit captions and the calculated results. False when the file
    // was not read; its problems went to `problems`.
    bool load(const QString& fileName, ProjectProblemHandler& problems, AnalysisTextMap& texts)
    {
        globalState() = m_state;
        ParameterTable& table = parameterTable();
        table.Current = table.Defaults;
        if (!ReadProjectFile(fileName, table.Defaults, ReadMode::CheckOnly, problems).succeeded())
            return false;
        const ProjectFileContents contents =
            ReadProjectFile(fileName, table.Current, ReadMode::LoadValues, problems);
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

void showProgress(int index, int count, const QString& fileName)
{
    if (count > 1 && stderrIsTerminal()) {
        printTo(stderr, QStringLiteral("[%1/%2] %3").arg(index + 1).arg(count).arg(fileName));
        std::fflush(stderr);
    }
}

int calculate(const QStringList& files)
{
    ConsoleDesktopServices console(stderr);
    DesktopServices* previous = setServices(&console);
    Batch batch;
    const bool several = files.size() > 1;
    int status = 0;
    for (int i = 0; i < files.size(); ++i) {
        const QString& file = files.at(i);
        showProgress(i, int(files.size()), file);
        ConsoleProblems problems(several ? file + QStringLiteral(": ") : QString());
        AnalysisTextMap texts;
        if (!batch.load(file, problems, texts)) {
            status = 1;
            continue;
        }
        const QString lead = several ? file + QLatin1Char('\t') : QString();
        for (const QString& name : ResultLabelNames())
            printTo(stdout, lead + name + QLatin1Char('\t') + texts.text(name));
        std::fflush(stdout);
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

struct ReportRequest
{
    ExportFormat format = ExportFormat::Pdf;
    QString out;
    QStringList files;
};

// The arguments after "--report": --format and --out in any order, then the
// project files ("--" ends the options).
std::optional<ReportRequest> parseReport(const QStringList& arguments, QString& problem)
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
        showProgress(i, int(request.files.size()), file);
        const QString prefix = file + QStringLiteral(": ");
        const QString target = intoFolder
                                   ? QDir(request.out)
                                         .filePath(QFileInfo(file).completeBaseName() + QLatin1Char('.') +
                                                   ExportFormatSuffix(request.format))
                                   : request.out;
        // The picture formats write a file per page; none of them may take
        // the place of a project file or of another report of this call.
        const QStringList targets = ExportTargetFiles(request.format, target, pageCount);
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
            printTo(stderr, prefix + refusal);
            status = 1;
            continue;
        }
        ConsoleProblems problems(prefix);
        AnalysisTextMap texts;
        if (!batch.load(file, problems, texts)) {
            status = 1;
            continue;
        }
        const PreparedReport prepared = PrepareEnergyReport(texts, options);
        QString error;
        if (!WriteReportFile(prepared, request.format, target, {}, &error)) {
            printTo(stderr, prefix + error);
            status = 1;
            continue;
        }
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

int RunCommandLine(const QStringList& arguments)
{
    const QString command = arguments.value(0);
    if (command == QLatin1String("--help")) {
        if (arguments.size() != 1)
            return usageError(QStringLiteral("--help takes no argument"));
        std::fputs(Usage, stdout);
        return 0;
    }
    if (command == QLatin1String("--version")) {
        if (arguments.size() != 1)
            return usageError(QStringLiteral("--version takes no argument"));
        std::printf("%s\n", ProgramVersion);
        return 0;
    }
    if (command == QLatin1String("--calc")) {
        const QStringList files = arguments.mid(1);
        if (files.isEmpty() || files.contains(QString()))
            return usageError(QStringLiteral("--calc needs one or more project files"));
        return calculate(files);
    }
    if (command == QLatin1String("--report")) {
        QString problem;
        const std::optional<ReportRequest> request = parseReport(arguments, problem);
        if (!request)
            return usageError(problem);
        return report(*request);
    }
    return usageError(QStringLiteral("unknown option %1").arg(command));
}
