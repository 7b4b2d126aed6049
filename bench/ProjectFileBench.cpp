/*
 * Times writing and reading a project file that holds the current parameter values and a sample
 * customer, inside a temporary directory. Each benchmark first prepares the program state. It then
 * swaps in a desktop-services object that answers every message with OK and counts it, and puts
 * the previous services back at the end. The read benchmark writes the file once before timing and
 * resets the counter, so only messages raised while reading can make it report an error.
 */
#include "BenchSupport.h"
#include "analysis/AnalysisTexts.h"
#include "common/DesktopServices.h"
#include "common/GlobalState.h"
#include "model/ParameterTable.h"
#include "model/ProjectFile.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Answers every box with OK and shows nothing, so that a message would be
// counted and not shown.
class SilentDesktop : public DesktopServices
{
public:
    MessageButton message(MessageKind, const QString&, MessageButtons, const QString&) override
    {
        ++messages;
        return MessageButton::Ok;
    }
    QString openFileName(const FileDialogRequest&) override { return {}; }
    QString saveFileName(const FileDialogRequest&) override { return {}; }
    void beep() override {}
    bool openTarget(const QString&) override { return false; }
    bool startProgram(const QString&, const QStringList&) override { return false; }
    void showHelp(const QString&) override {}
    // Exits the process with the given status, because the override must never return.
    [[noreturn]] void terminate(int status) override { std::exit(status); }
    int messages = 0;
};

// Ten entries, one for each customer field, in the order CustomerFieldNames lists them.
QStringList sampleCustomer()
{
    return {QStringLiteral("Dana Miller"),           QStringLiteral("Site Manager"),
            QStringLiteral("Bright Wave Car Wash"),  QStringLiteral("1200 Harbor Road"),
            QStringLiteral("Springfield, IL 62701"), QStringLiteral("USA"),
            QStringLiteral("(217) 555-0142"),        QStringLiteral("(217) 555-0143"),
            QStringLiteral("dana@example.com"),      QStringLiteral("Harbor Road Tunnel")};
}

} // namespace

// Writing one project file (atomically, with its flush to disk).
static void BM_WriteProjectFile(benchmark::State& state)
{
    PrepareProgramState();
    SilentDesktop desktop;
    // setServices hands back the services it replaces, and they are restored after the loop so
    // that later benchmarks see them again.
    DesktopServices* previous = setServices(&desktop);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.KSVProj"));
    const QStringList customer = sampleCustomer();
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteProjectFile(parameterTable().Current, file, customer));
    setServices(previous);
}
BENCHMARK(BM_WriteProjectFile)->Unit(benchmark::kMicrosecond);

// Reading one project file in load mode.
static void BM_ReadProjectFile(benchmark::State& state)
{
    PrepareProgramState();
    SilentDesktop desktop;
    DesktopServices* previous = setServices(&desktop);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.KSVProj"));
    WriteProjectFile(parameterTable().Current, file, sampleCustomer());
    // Drops any message raised by the setup write, so the check after the loop counts only the
    // timed reads.
    desktop.messages = 0;
    MessageBoxProblemHandler problems;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ReadProjectFile(file, parameterTable().Current, ReadMode::LoadValues, problems));
    if (desktop.messages != 0)
        state.SkipWithError("reading the file showed a message");
    setServices(previous);
}
BENCHMARK(BM_ReadProjectFile)->Unit(benchmark::kMicrosecond);
