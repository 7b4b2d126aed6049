#include "app/CommandLine.h"

#include "analysis/AnalysisTexts.h"
#include "analysis/EnergyCalculation.h"
#include "common/ConsoleDesktopServices.h"
#include "common/GlobalState.h"
#include "model/ParameterTable.h"
#include "model/ProjectFile.h"
#include "properties/ProgramOptions.h"
#include "properties/StoredUpdateSettings.h"

#include <cstdio>

namespace {

const char* const Usage = "Usage: ksvsave [PROJECT-FILE]\n"
                          "       ksvsave --calc FILE\n"
                          "       ksvsave --help | --version\n"
                          "\n"
                          "Without options the program starts its window and opens PROJECT-FILE, if given.\n"
                          "\n"
                          "  --calc FILE   read the project file FILE, calculate the estimation and print\n"
                          "                every result, one line each: the label name, a tab, the text\n"
                          "                (L001-L009, P001-P011, K001-K004, M001-M005). Messages go to\n"
                          "                standard error. Exit status 0 on success, 1 when the file was\n"
                          "                not read, 2 on a usage error.\n"
                          "  --help        show this text\n"
                          "  --version     show the program version\n";

int usageError(const char* problem)
{
    std::fprintf(stderr, "ksvsave: %s\n%s", problem, Usage);
    return 2;
}

void printLine(const QString& name, const QString& text)
{
    const QByteArray line = (name + QLatin1Char('\t') + text + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
}

int calculate(const QString& fileName)
{
    ConsoleDesktopServices console(stderr);
    DesktopServices* previous = setServices(&console);

    globalState().LanguageIndex = 0;
    BuildParameterTable();
    // The program properties as the start-up loads them, without writing
    // any setting.
    StoredUpdateSettings storedUpdate;
    ProgramOptions options(&storedUpdate);
    options.Load(ProgramOptions::SettingsWrites::None);

    int status = 1;
    MessageBoxProblemHandler problems; // through the console layer: standard error, answered OK
    if (ReadProjectFile(fileName, parameterTable().Defaults, ReadMode::CheckOnly, problems).succeeded()) {
        const ProjectFileContents contents =
            ReadProjectFile(fileName, parameterTable().Current, ReadMode::LoadValues, problems);
        if (contents.succeeded()) {
            ApplyParameterValues(contents, parameterTable().Current);
            status = 0;
        }
    }
    if (status == 0) {
        AnalysisTextMap texts;
        ShowParameterValues(texts, parameterTable().Current);
        Recalculate(texts);
        for (const QString& name : ResultLabelNames())
            printLine(name, texts.text(name));
        std::fflush(stdout);
    }
    setServices(previous);
    return status;
}

} // namespace

bool IsCommandLineMode(const QStringList& arguments)
{
    return !arguments.isEmpty() && arguments.front().startsWith(QLatin1String("--"));
}

int RunCommandLine(const QStringList& arguments)
{
    const QString command = arguments.value(0);
    if (command == QLatin1String("--help")) {
        if (arguments.size() != 1)
            return usageError("--help takes no argument");
        std::fputs(Usage, stdout);
        return 0;
    }
    if (command == QLatin1String("--version")) {
        if (arguments.size() != 1)
            return usageError("--version takes no argument");
        std::printf("%s\n", ProgramVersion);
        return 0;
    }
    if (command == QLatin1String("--calc")) {
        if (arguments.size() != 2 || arguments.at(1).isEmpty())
            return usageError("--calc needs exactly one project file");
        return calculate(arguments.at(1));
    }
    return usageError(qPrintable(QStringLiteral("unknown option %1").arg(command)));
}
