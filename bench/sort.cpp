// Sorting: the index sort of doubles and the natural-order sort of names,
// each against std::sort on the same data (a plain sort of the values, a sort
// of (value, index) pairs, a byte-wise sort of the names and a natural sort
// that splits both names at every comparison). The index sorts run on
// several inputs in turn, the peers on the same inputs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "zel/search/MQSort.h"

using zel::CString;
using zel::lib::MQSort;

namespace {

std::vector<double> RandomDoubles(int n, unsigned seed = 1) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> v(-1e6, 1e6);
    std::vector<double> out(static_cast<size_t>(n));
    for (double& x : out) x = v(rng);
    return out;
}

// Several inputs of one size, sorted in turn: a program rarely sorts the same
// array twice, and sorting one input over and over lets the branch predictor
// learn its comparisons, which flatters a sort that branches on each of them.
template <class T>
std::vector<std::vector<T>> Inputs(int n, T (*value)(double)) {
    const int count = n <= 65536 ? 16 : 2;
    std::vector<std::vector<T>> out;
    for (int k = 0; k < count; ++k) {
        std::vector<T> one;
        for (double x : RandomDoubles(n, 10u + static_cast<unsigned>(k))) one.push_back(value(x));
        out.push_back(std::move(one));
    }
    return out;
}
double AsDouble(double x) { return x; }
// Integer keys with repeats (about n / 4 distinct values), as counts and
// numbers of entities are.
int32_t AsInt(double x) { return static_cast<int32_t>(x) % 4096; }

template <class T>
void IndexSort(int32_t* idx, T* v, int n) {
    if constexpr (std::is_same_v<T, double>)
        MQSort::QSortDblWithIndex(idx, v, n);
    else
        MQSort::QSortIntWithIndex(idx, v, n);
}

template <class T>
void BM_IndexSort(benchmark::State& state, T (*value)(double)) {
    const int n = static_cast<int>(state.range(0));
    const auto data = Inputs(n, value);
    std::vector<T> v(static_cast<size_t>(n));
    std::vector<int32_t> idx(static_cast<size_t>(n));
    size_t k = 0;
    for (auto _ : state) {
        const auto& in = data[k++ % data.size()];
        std::copy(in.begin(), in.end(), v.begin());
        std::iota(idx.begin(), idx.end(), 0);
        IndexSort(idx.data(), v.data(), n);
        benchmark::DoNotOptimize(idx.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

template <class T>
void BM_StdSortPairs(benchmark::State& state, T (*value)(double)) {
    const int n = static_cast<int>(state.range(0));
    const auto data = Inputs(n, value);
    std::vector<std::pair<T, int32_t>> v(static_cast<size_t>(n));
    size_t k = 0;
    for (auto _ : state) {
        const auto& in = data[k++ % data.size()];
        for (int i = 0; i < n; ++i) v[i] = {in[i], i};
        std::sort(v.begin(), v.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_QSortDblWithIndex(benchmark::State& state) { BM_IndexSort(state, AsDouble); }
void BM_StdSortValuePairs(benchmark::State& state) { BM_StdSortPairs(state, AsDouble); }
void BM_QSortIntWithIndex(benchmark::State& state) { BM_IndexSort(state, AsInt); }
void BM_StdSortIntPairs(benchmark::State& state) { BM_StdSortPairs(state, AsInt); }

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

BENCHMARK(BM_QSortDblWithIndex)->RangeMultiplier(4)->Range(1 << 10, 1 << 20);
BENCHMARK(BM_StdSortValuePairs)->RangeMultiplier(4)->Range(1 << 10, 1 << 20);
BENCHMARK(BM_QSortIntWithIndex)->RangeMultiplier(4)->Range(1 << 10, 1 << 20);
BENCHMARK(BM_StdSortIntPairs)->RangeMultiplier(4)->Range(1 << 10, 1 << 20);
BENCHMARK(BM_StdSortValuesOnly)->Range(1 << 10, 1 << 18);
BENCHMARK(BM_QSortStringNumWithIndex)->Range(1 << 10, 1 << 16);
BENCHMARK(BM_StdSortNamesBytewise)->Range(1 << 10, 1 << 16);
BENCHMARK(BM_StdSortNamesSplitEachCompare)->Range(1 << 10, 1 << 16);
