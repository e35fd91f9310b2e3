// MHashMap<int, int> lookups against std::unordered_map<int, int> holding the
// same keys: n keys that are consecutive numbers (ids handed out in turn) or
// random 32-bit values, every key looked up once per iteration in the order
// it was inserted. The maps are filled outside the timed loop; a second pair
// times filling and looking up together.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "zel/frame/MHashMap.h"

namespace {

std::vector<int> Keys(int n, bool random) {
    std::vector<int> keys(static_cast<size_t>(n));
    std::mt19937 rng(7);
    for (int i = 0; i < n; ++i) keys[i] = random ? static_cast<int>(rng()) : i;
    return keys;
}

using ZelMap = zel::MHashMap<int, int>;
using StdMap = std::unordered_map<int, int>;

void Fill(ZelMap& map, const std::vector<int>& keys) {
    for (int k : keys) map.SetAt(k, k ^ 1);
}
void Fill(StdMap& map, const std::vector<int>& keys) {
    for (int k : keys) map[k] = k ^ 1;
}
int SumOfLookups(const ZelMap& map, const std::vector<int>& keys) {
    int sum = 0, v = 0;
    for (int k : keys) sum += map.Lookup(k, v) ? v : 0;
    return sum;
}
int SumOfLookups(const StdMap& map, const std::vector<int>& keys) {
    int sum = 0;
    for (int k : keys) {
        auto it = map.find(k);
        sum += it != map.end() ? it->second : 0;
    }
    return sum;
}

template <class Map>
void BM_Lookup(benchmark::State& state) {
    const auto keys = Keys(static_cast<int>(state.range(0)), state.range(1) != 0);
    Map map;
    Fill(map, keys);
    for (auto _ : state) benchmark::DoNotOptimize(SumOfLookups(map, keys));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}

template <class Map>
void BM_InsertLookup(benchmark::State& state) {
    const auto keys = Keys(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        Map map;
        Fill(map, keys);
        benchmark::DoNotOptimize(SumOfLookups(map, keys));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int n : {10000, 40000, 100000, 400000})
        for (int random : {0, 1}) b->Args({n, random});
    b->ArgNames({"n", "random"});
}

}  // namespace

BENCHMARK(BM_Lookup<ZelMap>)->Name("BM_HashMapLookup")->Apply(Sizes);
BENCHMARK(BM_Lookup<StdMap>)->Name("BM_UnorderedMapLookup")->Apply(Sizes);
BENCHMARK(BM_InsertLookup<ZelMap>)->Name("BM_HashMapInsertLookup")->Apply(Sizes);
BENCHMARK(BM_InsertLookup<StdMap>)->Name("BM_UnorderedMapInsertLookup")->Apply(Sizes);
