// Cost of one profiled zone: a scoped MProfiler with measuring on and off and
// one ProfileWrite frame, against the same loop with no zone.
#include <benchmark/benchmark.h>

#include "zel/profile/MProfileMgr.h"
#include "zel/profile/Profiler.h"

namespace {

int g_sink = 0;

void BM_EmptyLoop(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(++g_sink);
    }
}

void BM_ProfilerZone(benchmark::State& state) {
    const bool on = state.range(0) != 0;
    zel::prf::MProfileMgr::EnableProfilingST(on ? 1 : 0);
    zel::prf::MProfileMgr::StartProfilingST();
    for (auto _ : state) {
        zel::prf::MProfiler zone(__FILE__, __LINE__, "hot zone");
        benchmark::DoNotOptimize(++g_sink);
    }
    zel::prf::MProfileMgr::StopProfilingST();
    zel::prf::MProfileMgr::ClearProfileDataST();
}

void BM_ProfileWriteFrame(benchmark::State& state) {
    zel::lib::Profiler::SetOutputFile("/dev/null");
    for (auto _ : state) {
        zel::lib::ProfileWrite frame("hot frame");
        benchmark::DoNotOptimize(++g_sink);
    }
    zel::lib::Profiler::GetInstance()->PrintResult();
}

}  // namespace

BENCHMARK(BM_EmptyLoop);
BENCHMARK(BM_ProfilerZone)->Arg(0)->Arg(1)->ArgName("measuring");
BENCHMARK(BM_ProfileWriteFrame);
