#include "BenchSupport.h"
#include "analysis/EnergyCalculation.h"
#include "common/GlobalState.h"

#include <benchmark/benchmark.h>

// One recalculation of the analysis form with the default inputs: reading the
// 14 entry fields, the calculation, the 27 result labels and the paybacks.
static void BM_Recalculate(benchmark::State& state)
{
    AnalysisTextMap texts = CurrentAnalysisTexts();
    for (auto _ : state) {
        Recalculate(texts);
        benchmark::DoNotOptimize(globalState().Results);
    }
    if (texts.text(QStringLiteral("M004")) != QLatin1String("1.580 Years"))
        state.SkipWithError("the default inputs did not give their payback");
}
BENCHMARK(BM_Recalculate);
