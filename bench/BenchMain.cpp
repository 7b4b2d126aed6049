#include <QCoreApplication>

#include <benchmark/benchmark.h>

// The benchmarks run inside a QCoreApplication, as the program's
// command-line mode does, so that file and settings code behaves as there.
int main(int argc, char* argv[])
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
