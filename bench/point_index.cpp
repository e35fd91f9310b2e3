// Point spatial index: building the grid and querying every point at a merge
// tolerance, on uniform and clustered points, against a bare vector push, a
// brute-force scan (small size only) and, when bench/CMakeLists.txt finds its
// header (libnanoflann-dev), a k-d tree (nanoflann) on the same points:
// radius search is the peer of FindWithinTol and ExistDuplicate, the single
// nearest neighbour that of FindNearest, building the tree that of building
// the index and making it ready for queries. Every size runs several
// repetitions; compare the medians (bench/compare does).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <malloc.h>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "zel/search/MHashPointSpatialIndex.h"

#ifdef ZEL_BENCH_NANOFLANN
#include <nanoflann.hpp>
#endif

namespace {

struct Cloud final : zel::lib::ICalcDist {
    std::vector<std::array<double, 3>> pts;
    double lo[3] = {0, 0, 0}, hi[3] = {100, 100, 100};

    double CalcDist(uint64_t a, uint64_t b) const override {
        double s = 0;
        for (int k = 0; k < 3; ++k) s += (pts[a][k] - pts[b][k]) * (pts[a][k] - pts[b][k]);
        return std::sqrt(s);
    }
    double CalcSquareDist(const double p[3], uint64_t id) const override {
        const auto& q = pts[id];
        double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
        return dx * dx + dy * dy + dz * dz;
    }
    double CalcSquareDist(const float p[3], uint64_t id) const override {
        const double d[3] = {p[0], p[1], p[2]};
        return CalcSquareDist(d, id);
    }
    // nanoflann adaptor
    size_t kdtree_get_point_count() const { return pts.size(); }
    double kdtree_get_pt(size_t i, size_t dim) const { return pts[i][dim]; }
    template <class B>
    bool kdtree_get_bbox(B&) const {
        return false;
    }
};

constexpr double kTol = 0.01;

// Uniform points in a 100-unit cube, or points in 50 tight Gaussian clusters;
// every tenth point is duplicated within the tolerance so merges are found.
const Cloud& Points(int64_t n, bool clustered) {
    static std::map<std::pair<int64_t, bool>, Cloud> cache;
    auto& c = cache[{n, clustered}];
    if (!c.pts.empty()) return c;
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> u(0, 100);
    std::normal_distribution<double> g(0, 2);
    std::vector<std::array<double, 3>> centres(50);
    for (auto& ce : centres) ce = {u(rng), u(rng), u(rng)};
    c.pts.reserve(static_cast<size_t>(n));
    while (static_cast<int64_t>(c.pts.size()) < n) {
        std::array<double, 3> p;
        if (clustered) {
            const auto& ce = centres[rng() % centres.size()];
            for (int k = 0; k < 3; ++k) p[k] = std::clamp(ce[k] + g(rng), 0.0, 100.0);
        } else {
            p = {u(rng), u(rng), u(rng)};
        }
        c.pts.push_back(p);
        if (c.pts.size() % 10 == 0 && static_cast<int64_t>(c.pts.size()) < n)
            c.pts.push_back({p[0] + kTol / 4, p[1], p[2]});
    }
    return c;
}

int Division(int64_t n) { return static_cast<int>(std::cbrt(static_cast<double>(n))); }

void Build(zel::lib::MHashPointSpatialIndex& index, const Cloud& c) {
    index.SetBoundaryAndDivision(c.lo, c.hi, Division(static_cast<int64_t>(c.pts.size())));
    for (size_t i = 0; i < c.pts.size(); ++i) index.Insert(c.pts[i].data(), i);
}

void BM_IndexInsert(benchmark::State& state) {
    const Cloud& c = Points(state.range(0), state.range(1));
    for (auto _ : state) {
        zel::lib::MHashPointSpatialIndex index;
        Build(index, c);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same points inserted by one call with the arrays of coordinates and ids.
void BM_IndexInsertPoints(benchmark::State& state) {
    const Cloud& c = Points(state.range(0), state.range(1));
    std::vector<uint64_t> ids(c.pts.size());
    for (size_t i = 0; i < ids.size(); ++i) ids[i] = i;
    for (auto _ : state) {
        zel::lib::MHashPointSpatialIndex index;
        index.SetBoundaryAndDivision(c.lo, c.hi, Division(static_cast<int64_t>(c.pts.size())));
        index.InsertPoints(c.pts[0].data(), ids.data(), static_cast<int>(ids.size()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Peer of insertion: the box number of each point pushed with its id into a vector.
void BM_VectorPushBoxId(benchmark::State& state) {
    const Cloud& c = Points(state.range(0), state.range(1));
    const int div = Division(state.range(0)) | 1;
    const double s = 100.1 / div;
    for (auto _ : state) {
        std::vector<std::pair<int, uint64_t>> v;
        for (size_t i = 0; i < c.pts.size(); ++i) {
            const auto& p = c.pts[i];
            int box = (static_cast<int>(p[2] / s) * div + static_cast<int>(p[1] / s)) * div +
                      static_cast<int>(p[0] / s);
            v.emplace_back(box, i);
        }
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Insertion followed by the first query, which makes the index ready for
// queries (the stored entries are grouped by box then).
void BM_IndexBuild(benchmark::State& state) {
    const Cloud& c = Points(state.range(0), state.range(1));
    for (auto _ : state) {
        zel::lib::MHashPointSpatialIndex index;
        Build(index, c);
        benchmark::DoNotOptimize(index.ExistDuplicate(c.pts[0].data(), kTol, &c));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Heap bytes in use (arenas and separately mapped blocks).
double HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd);
}

// Memory of a built index ready for queries, per point: the heap growth from
// before the index to after its first query (the points are the caller's and
// not counted). Reported as the counter bytes_per_point.
void BM_IndexMemory(benchmark::State& state) {
    const Cloud& c = Points(state.range(0), state.range(1));
    double bytes = 0;
    for (auto _ : state) {
        const double before = HeapInUse();
        zel::lib::MHashPointSpatialIndex index;
        Build(index, c);
        benchmark::DoNotOptimize(index.ExistDuplicate(c.pts[0].data(), kTol, &c));
        bytes = HeapInUse() - before;
    }
    state.counters["bytes_per_point"] = bytes / static_cast<double>(c.pts.size());
}

template <int Query>
void BM_IndexQuery(benchmark::State& state) {
    const Cloud& c = Points(state.range(0), state.range(1));
    zel::lib::MHashPointSpatialIndex index;
    Build(index, c);
    zel::MList<uint64_t> found;
    int64_t hits =
        index.ExistDuplicate(c.pts[0].data(), kTol, &c);  // ready, as the tree is built below
    for (auto _ : state) {
        for (const auto& p : c.pts) {
            if constexpr (Query == 0) hits += index.FindWithinTol(p.data(), kTol, found, &c);
            if constexpr (Query == 1) hits += index.FindNearest(p.data(), kTol, &c) != 0;
            if constexpr (Query == 2) hits += index.ExistDuplicate(p.data(), kTol, &c);
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Merging as points arrive: each point is looked up, then inserted when no
// earlier point lies within the tolerance (queries and inserts alternate).
void BM_MergeAsTheyCome(benchmark::State& state) {
    const Cloud& c = Points(state.range(0), state.range(1));
    int64_t kept = 0;
    for (auto _ : state) {
        zel::lib::MHashPointSpatialIndex index;
        index.SetBoundaryAndDivision(c.lo, c.hi, Division(static_cast<int64_t>(c.pts.size())));
        for (size_t i = 0; i < c.pts.size(); ++i)
            if (!index.ExistDuplicate(c.pts[i].data(), kTol, &c))
                kept += index.Insert(c.pts[i].data(), i);
    }
    benchmark::DoNotOptimize(kept);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BruteForceWithinTol(benchmark::State& state) {
    const Cloud& c = Points(state.range(0), state.range(1));
    int64_t hits = 0;
    const size_t queries = 200;
    for (auto _ : state) {
        for (size_t q = 0; q < queries; ++q) {
            const auto& p = c.pts[q * 37 % c.pts.size()];
            for (size_t i = 0; i < c.pts.size(); ++i)
                hits += c.CalcSquareDist(p.data(), i) <= kTol * kTol;
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * queries);
}

#ifdef ZEL_BENCH_NANOFLANN
using KdTree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<double, Cloud>,
                                                   Cloud, 3, unsigned>;

void BM_KdTreeBuild(benchmark::State& state) {
    const Cloud& c = Points(state.range(0), state.range(1));
    for (auto _ : state) {
        KdTree tree(3, c, nanoflann::KDTreeSingleIndexAdaptorParams(10));
        tree.buildIndex();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Peer of BM_IndexMemory: the heap growth of building the tree.
void BM_KdTreeMemory(benchmark::State& state) {
    const Cloud& c = Points(state.range(0), state.range(1));
    double bytes = 0;
    for (auto _ : state) {
        const double before = HeapInUse();
        KdTree tree(3, c, nanoflann::KDTreeSingleIndexAdaptorParams(10));
        tree.buildIndex();
        bytes = HeapInUse() - before;
    }
    state.counters["bytes_per_point"] = bytes / static_cast<double>(c.pts.size());
}

void BM_KdTreeRadius(benchmark::State& state) {
    const Cloud& c = Points(state.range(0), state.range(1));
    KdTree tree(3, c, nanoflann::KDTreeSingleIndexAdaptorParams(10));
    tree.buildIndex();
    std::vector<std::pair<unsigned, double>> matches;
    nanoflann::SearchParams params;
    params.sorted = false;
    int64_t hits = 0;
    for (auto _ : state) {
        for (const auto& p : c.pts)
            hits += tree.radiusSearch(p.data(), kTol * kTol, matches, params);
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_KdTreeNearest(benchmark::State& state) {
    const Cloud& c = Points(state.range(0), state.range(1));
    KdTree tree(3, c, nanoflann::KDTreeSingleIndexAdaptorParams(10));
    tree.buildIndex();
    int64_t hits = 0;
    for (auto _ : state) {
        for (const auto& p : c.pts) {
            unsigned index;
            double d2;
            hits += tree.knnSearch(p.data(), 1, &index, &d2);
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
#endif

void Sizes(benchmark::internal::Benchmark* b) {
    for (int64_t n : {100000, 1000000, 5000000})
        for (int clustered : {0, 1}) b->Args({n, clustered});
    b->ArgNames({"n", "clustered"})->Unit(benchmark::kMillisecond)->Iterations(1);
    b->Repetitions(3)->ReportAggregatesOnly(true);
}

// Insertion and its peer run as many times as fill the minimum time, so both
// are measured on a warm heap: a single run mostly times the first touch of
// fresh pages, which falls on whichever side the allocator happens to serve
// from new memory.
void InsertSizes(benchmark::internal::Benchmark* b) {
    for (int64_t n : {100000, 1000000, 5000000})
        for (int clustered : {0, 1}) b->Args({n, clustered});
    b->ArgNames({"n", "clustered"})->Unit(benchmark::kMillisecond);
    b->Repetitions(3)->ReportAggregatesOnly(true);
}

// Memory is measured once per size: it does not vary between runs.
void MemorySizes(benchmark::internal::Benchmark* b) {
    for (int64_t n : {1000000, 5000000})
        for (int clustered : {0, 1}) b->Args({n, clustered});
    b->ArgNames({"n", "clustered"})->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);
}

}  // namespace

BENCHMARK(BM_IndexInsert)->Apply(InsertSizes);
BENCHMARK(BM_IndexInsertPoints)->Apply(InsertSizes);
BENCHMARK(BM_IndexBuild)->Apply(Sizes);
BENCHMARK(BM_IndexMemory)->Apply(MemorySizes);
BENCHMARK(BM_VectorPushBoxId)->Apply(InsertSizes);
BENCHMARK(BM_IndexQuery<0>)->Name("BM_FindWithinTol")->Apply(Sizes);
BENCHMARK(BM_IndexQuery<1>)->Name("BM_FindNearest")->Apply(Sizes);
BENCHMARK(BM_IndexQuery<2>)->Name("BM_ExistDuplicate")->Apply(Sizes);
BENCHMARK(BM_MergeAsTheyCome)->Apply(Sizes);
BENCHMARK(BM_BruteForceWithinTol)
    ->Args({100000, 0})
    ->ArgNames({"n", "clustered"})
    ->Unit(benchmark::kMillisecond);
#ifdef ZEL_BENCH_NANOFLANN
BENCHMARK(BM_KdTreeBuild)->Apply(Sizes);
BENCHMARK(BM_KdTreeMemory)->Apply(MemorySizes);
BENCHMARK(BM_KdTreeRadius)->Apply(Sizes);
BENCHMARK(BM_KdTreeNearest)->Apply(Sizes);
#endif
