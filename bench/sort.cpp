// Sorting: the index sort of doubles and the natural-order sort of names,
// each against std::sort on the same data (a plain sort of the values, a sort
// of (value, index) pairs, a byte-wise sort of the names and a natural sort
// that splits both names at every comparison).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "zel/search/MQSort.h"

using zel::CString;
using zel::lib::MQSort;

namespace {

std::vector<double> RandomDoubles(int n) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> v(-1e6, 1e6);
    std::vector<double> out(static_cast<size_t>(n));
    for (double& x : out) x = v(rng);
    return out;
}

// Member names as a model holds them: a few prefixes, numbers, some padded.
std::vector<CString> RandomNames(int n) {
    std::mt19937 rng(2);
    const char* prefixes[] = {"B", "C", "N", "E", "Node", "Beam-", "S"};
    std::vector<CString> out;
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        std::string s = prefixes[rng() % 7];
        if (rng() % 8 == 0) s += "0";
        s += std::to_string(rng() % 100000);
        out.emplace_back(s);
    }
    return out;
}

void BM_QSortDblWithIndex(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto data = RandomDoubles(n);
    std::vector<double> v;
    std::vector<int32_t> idx(static_cast<size_t>(n));
    for (auto _ : state) {
        v = data;
        std::iota(idx.begin(), idx.end(), 0);
        MQSort::QSortDblWithIndex(idx.data(), v.data(), n);
        benchmark::DoNotOptimize(idx.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_StdSortValuePairs(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto data = RandomDoubles(n);
    std::vector<std::pair<double, int32_t>> v(static_cast<size_t>(n));
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) v[i] = {data[i], i};
        std::sort(v.begin(), v.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_StdSortValuesOnly(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto data = RandomDoubles(n);
    std::vector<double> v;
    for (auto _ : state) {
        v = data;
        std::sort(v.begin(), v.end());
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_QSortStringNumWithIndex(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto data = RandomNames(n);
    std::vector<CString> v;
    std::vector<uint32_t> idx(static_cast<size_t>(n));
    for (auto _ : state) {
        v = data;
        std::iota(idx.begin(), idx.end(), 0u);
        MQSort::QSortStringNumWithIndex(idx.data(), v.data(), n);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_StdSortNamesBytewise(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto data = RandomNames(n);
    std::vector<CString> v;
    for (auto _ : state) {
        v = data;
        std::sort(v.begin(), v.end());
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Natural order without precomputed records: both names are split again at
// every comparison.
void BM_StdSortNamesSplitEachCompare(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto data = RandomNames(n);
    std::vector<CString> v;
    auto less = [](const CString& a, const CString& b) {
        zel::lib::T_INDEXSORT_UINTSTRINGNUM x{}, y{};
        MQSort::SeparateStringNum(a, x.prefix, x.zeros, x.number);
        MQSort::SeparateStringNum(b, y.prefix, y.zeros, y.number);
        return MQSort::CompareStringNumWithIndex(&x, &y) < 0;
    };
    for (auto _ : state) {
        v = data;
        std::sort(v.begin(), v.end(), less);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_QSortDblWithIndex)->Range(1 << 10, 1 << 18);
BENCHMARK(BM_StdSortValuePairs)->Range(1 << 10, 1 << 18);
BENCHMARK(BM_StdSortValuesOnly)->Range(1 << 10, 1 << 18);
BENCHMARK(BM_QSortStringNumWithIndex)->Range(1 << 10, 1 << 16);
BENCHMARK(BM_StdSortNamesBytewise)->Range(1 << 10, 1 << 16);
BENCHMARK(BM_StdSortNamesSplitEachCompare)->Range(1 << 10, 1 << 16);
