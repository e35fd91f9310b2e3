// Mesh generation as it grows: time and triangles per second of MMesher at a 20-degree
// bound with an area bound, on a plate with 32 round holes and on a
// coastline with islands, each at sizes growing by 4; the plain constrained
// triangulation of the coastline; and the plate at 30 degrees, which must
// end within the budget. After the runs, time(4N)/time(N) per family.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/mesh_domains.h"
#include "bench/run_seconds.h"
#include "zel/mesh/MMesher.h"

namespace {

using zel::lib::MMesh;
using zel::lib::MMesher;
using zel_bench::MeshBenchDomain;
using zel_bench::Seconds;

const MeshBenchDomain& CachedCoast(int segments) {
    static std::map<int, MeshBenchDomain> cache;
    auto it = cache.find(segments);
    if (it == cache.end()) it = cache.emplace(segments, zel_bench::Coastline(segments, 40)).first;
    return it->second;
}

void Run(benchmark::State& state, const MeshBenchDomain& d, double angle, double maxArea) {
    MMesh mesh;
    zel::lib::MESH_REPORT r{};
    for (auto _ : state) {
        MMesher m;
        m.SetMinAngle(angle);
        m.SetMaxArea(maxArea);
        zel_bench::AddTo(m, d);
        if (!m.Run(mesh)) state.SkipWithError(m.GetError().GetString());
        benchmark::DoNotOptimize(mesh.GetTriangles().GetData());
        r = m.GetReport();
    }
    state.counters["triangles"] = r.triangles;
    state.counters["nodes"] = r.nodes;
    state.counters["tri_per_s"] =
        benchmark::Counter(r.triangles, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["below_pct"] = r.triangles ? 100.0 * r.belowBound / r.triangles : 0;
    state.counters["near_small"] = r.belowNearSmallInput;
    state.counters["min_angle"] = r.minAngle;
    state.counters["budget_hit"] = r.budgetReached;
}

// Plate: the area bound gives about state.range(0) triangles (a triangle
// comes out at about two thirds of the bound).
void BM_MeshPlate(benchmark::State& state) {
    static const MeshBenchDomain plate = zel_bench::Plate();
    double area = zel_bench::DomainArea(plate);
    Run(state, plate, 20, 1.5 * area / static_cast<double>(state.range(0)));
}

void BM_MeshPlate30(benchmark::State& state) {
    static const MeshBenchDomain plate = zel_bench::Plate();
    double area = zel_bench::DomainArea(plate);
    Run(state, plate, 30, 1.5 * area / static_cast<double>(state.range(0)));
}

// Coastline of state.range(0) sides; the area bound gives about 8 triangles a side.
void BM_MeshCoast(benchmark::State& state) {
    const MeshBenchDomain& coast = CachedCoast(static_cast<int>(state.range(0)));
    double area = zel_bench::DomainArea(coast);
    Run(state, coast, 20, 2.2 * area / (8.0 * static_cast<double>(state.range(0))));
}

void BM_TriangulateCoast(benchmark::State& state) {
    const MeshBenchDomain& coast = CachedCoast(static_cast<int>(state.range(0)));
    Run(state, coast, 0, 0);
}

void BM_MeshCoast30(benchmark::State& state) {
    const MeshBenchDomain& coast = CachedCoast(static_cast<int>(state.range(0)));
    Run(state, coast, 30, 0);
}

}  // namespace

BENCHMARK(BM_MeshPlate)->RangeMultiplier(4)->Range(1 << 14, 1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshPlate30)->Arg(1 << 16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshCoast)->Arg(6250)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangulateCoast)->Arg(6250)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshCoast30)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (!zel_bench::RunCollecting(argc, argv)) return 1;
    std::printf("\ntime(4N) / time(N), thread CPU time:\n");
    for (const auto& [name, secs] : Seconds()) {
        auto slash = name.rfind('/');
        if (slash == std::string::npos) continue;
        long n = std::stol(name.substr(slash + 1));
        auto it = Seconds().find(name.substr(0, slash + 1) + std::to_string(4 * n));
        if (it != Seconds().end())
            std::printf(
                "%-36s %8.3f\n",
                (name.substr(0, slash) + " " + std::to_string(n) + " -> " + std::to_string(4 * n))
                    .c_str(),
                it->second / secs);
    }
    return 0;
}
