// Unit conversion: a value converted through the controller's cached factor
// (the base-quantity form that reads the cache directly, and the generic
// per-code form that goes through the virtual factor query) against a raw
// multiply by a factor held in a local, over the same array of values.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "zel/unit/MUnitCtrl.h"

using zel::lib::MUnitCtrl;

namespace {

std::vector<double> Values() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> v(-1e4, 1e4);
    std::vector<double> out(4096);
    for (double& x : out) x = v(rng);
    return out;
}

MUnitCtrl& Ctrl() {
    static MUnitCtrl c = [] {
        MUnitCtrl m(nullptr);
        m.SetNeutralUnit(0);
        m.Initialize(5);  // lbf, in: no factor is 1.0
        return m;
    }();
    return c;
}

void BM_RawMultiply(benchmark::State& state) {
    const std::vector<double> values = Values();
    double factor = 4.448223;
    benchmark::DoNotOptimize(factor);
    for (auto _ : state)
        for (double v : values) benchmark::DoNotOptimize(v * factor);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}

void BM_ConvertUnitForceIn(benchmark::State& state) {
    const std::vector<double> values = Values();
    MUnitCtrl& c = Ctrl();
    for (auto _ : state)
        for (double v : values) benchmark::DoNotOptimize(c.ConvertUnitForceIn(v));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}

void BM_ConvertUnitDataIn(benchmark::State& state) {
    const std::vector<double> values = Values();
    MUnitCtrl& c = Ctrl();
    for (auto _ : state)
        for (double v : values) benchmark::DoNotOptimize(c.ConvertUnitDataIn(17, v));  // stress, F/L^2
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}

void BM_ConvertUnitDataPrevious(benchmark::State& state) {
    const std::vector<double> values = Values();
    MUnitCtrl& c = Ctrl();
    for (auto _ : state)
        for (double v : values) benchmark::DoNotOptimize(c.ConvertUnitDataPrevious(17, v));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}

}  // namespace

BENCHMARK(BM_RawMultiply);
BENCHMARK(BM_ConvertUnitForceIn);
BENCHMARK(BM_ConvertUnitDataIn);
BENCHMARK(BM_ConvertUnitDataPrevious);
