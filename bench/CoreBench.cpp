#include <benchmark/benchmark.h>

#include "Utilities/BaseObject.h"
#include "Utilities/Log.h"

using namespace Zureduzad;

static void BM_NewUID(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Utilities::BaseObject::newUID());
}
BENCHMARK(BM_NewUID);

// A suppressed record must cost only the level comparison.
static void BM_SuppressedLogStatement(benchmark::State& state) {
    Log<Output2FILE>::messageLevel_ = ERROR;
    double x = 1.0;
    for (auto _ : state) {
        ZUR_LOG(DEBUG) << "value " << x;
        benchmark::DoNotOptimize(x += 1.0);
    }
}
BENCHMARK(BM_SuppressedLogStatement);
