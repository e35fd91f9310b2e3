// Domain maker: MakeDomain on an n x n grid of unit squares (n = 10, 50, 100,
// 200), on random planar subdivisions (jittered grids with sides removed,
// diagonals and islands) and on k x k separate squares (many restarts of the
// scan), with the plain scan (restart from the leftmost vertex, rescan
// everything) as the peer on the smaller sizes. After the runs the program
// prints, per family, the processor-time ratio between a drawing of 4N curves
// and one of N curves: 4 means linear, 16 quadratic. When the GEOS C library
// is found at build time it also polygonizes the same segments.
//
// Drawings shaped like real ones (bench/drawing_families.h): a tiled floor
// plan, identical and concentric circles, text-like clutter. These are noded
// (MCurveNoder) and then made into domains, against GEOS noding and
// polygonizing the same chords; their 4N / N ratios are printed too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>


#include "bench/drawing_families.h"
#include "bench/run_seconds.h"
#include "zel/region/MCurveNoder.h"
#include "zel/region/MDomainMaker.h"
#include "zel/region/curve_file.h"

#if defined(ZEL_BENCH_GEOS) && __has_include(<geos_c.h>)
#include <geos_c.h>
// Defined only when the build asks for GEOS with ZEL_BENCH_GEOS and the header is found; without
// it no GEOS benchmark is registered and main skips those rows.
#define ZEL_BENCH_HAVE_GEOS 1
#endif

namespace {

using zel::lib::DM_VTEX;

// One straight curve from a to b, the unit that every synthetic family below is built from.
struct Seg {
    DM_VTEX a, b;
};

// MDomainMaker with its scan chosen at construction: plain true sets m_bPlainScan for the
// restart-from-the-leftmost-vertex peer, false turns it off.
class Maker : public zel::lib::MDomainMaker {
public:
    explicit Maker(bool plain) { m_bPlainScan = plain; }
};

// n x n unit squares: 2n(n + 1) curves.
const std::vector<Seg>& Grid(int n) {
    // Each family keeps one list per size in a function-local map, so a size is built on its first
    // call and shared by the maker, plain-scan and GEOS runs; an empty list counts as not yet
    // built.
    static std::map<int, std::vector<Seg>> cache;
    std::vector<Seg>& s = cache[n];
    if (!s.empty()) return s;
    // Every lattice point adds its right and upper side while they stay inside the grid; for n = 1
    // the four points give 2 + 1 + 1 = 4 sides, which is 2n(n + 1).
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            if (i < n) s.push_back({{double(i), double(j)}, {double(i + 1), double(j)}});
            if (j < n) s.push_back({{double(i), double(j)}, {double(i), double(j + 1)}});
        }
    return s;
}

// k x k jittered cells, a fifth of the inner sides removed, one cell in ten
// cut by a diagonal and one in ten holding a small square island; the curves
// come in random order and direction.
const std::vector<Seg>& Subdivision(int k) {
    static std::map<int, std::vector<Seg>> cache;
    std::vector<Seg>& s = cache[k];
    if (!s.empty()) return s;
    // Seeded with k, so each size is the same drawing in every run and in every benchmark that
    // uses it.
    std::mt19937 rng(static_cast<unsigned>(k));
    std::uniform_real_distribution<double> unit(0, 1);
    // The (k + 1)^2 lattice corners; only inner ones move, by up to 0.15 each way, so the outer
    // frame stays a straight square.
    std::vector<DM_VTEX> p(static_cast<size_t>((k + 1) * (k + 1)));
    auto at = [&](int i, int j) -> DM_VTEX& { return p[static_cast<size_t>(j * (k + 1) + i)]; };
    for (int j = 0; j <= k; ++j)
        for (int i = 0; i <= k; ++i) {
            const bool inner = i > 0 && j > 0 && i < k && j < k;
            at(i, j) = {i + (inner ? 0.3 * (unit(rng) - 0.5) : 0.0),
                        j + (inner ? 0.3 * (unit(rng) - 0.5) : 0.0)};
        }
    for (int j = 0; j <= k; ++j)
        for (int i = 0; i <= k; ++i) {
            // Frame sides are always kept, and the short-circuit draws a number only for inner
            // sides, each kept with chance 0.8, so the outside boundary is never broken.
            if (i < k && (j == 0 || j == k || unit(rng) >= 0.2))
                s.push_back({at(i, j), at(i + 1, j)});
            if (j < k && (i == 0 || i == k || unit(rng) >= 0.2))
                s.push_back({at(i, j), at(i, j + 1)});
        }
    for (int j = 0; j < k; ++j)
        for (int i = 0; i < k; ++i) {
            // One draw per cell: below 0.1 a corner-to-corner diagonal, from 0.1 to 0.2 an island
            // of half side 0.08 round the unmoved cell centre; corners move at most 0.15, so every
            // cell side stays at least 0.35 from that centre and the island never touches it.
            const double r = unit(rng);
            if (r < 0.1) {
                s.push_back({at(i, j), at(i + 1, j + 1)});
            } else if (r < 0.2) {
                const double cx = i + 0.5, cy = j + 0.5, h = 0.08;
                DM_VTEX q[4] = {
                    {cx - h, cy - h}, {cx + h, cy - h}, {cx + h, cy + h}, {cx - h, cy + h}};
                for (int e = 0; e < 4; ++e) s.push_back({q[e], q[(e + 1) % 4]});
            }
        }
    // The shuffle and the random flips come after the geometry, so the maker gets no help from
    // input order or from consistent directions.
    std::shuffle(s.begin(), s.end(), rng);
    for (Seg& e : s)
        if (rng() % 2) std::swap(e.a, e.b);
    return s;
}

// k x k separate unit squares, one unit apart: many outer loops, so many
// restarts of the scan.
const std::vector<Seg>& Squares(int k) {
    // Squares start two units apart, so each is a closed loop of 4 curves touching no other: k =
    // 10 gives 400 curves in 100 loops.
    static std::map<int, std::vector<Seg>> cache;
    std::vector<Seg>& s = cache[k];
    if (!s.empty()) return s;
    for (int j = 0; j < k; ++j)
        for (int i = 0; i < k; ++i) {
            const double x = 2.0 * i, y = 2.0 * j;
            s.push_back({{x, y}, {x + 1, y}});
            s.push_back({{x + 1, y}, {x + 1, y + 1}});
            s.push_back({{x + 1, y + 1}, {x, y + 1}});
            s.push_back({{x, y + 1}, {x, y}});
        }
    return s;
}

// A fresh maker per iteration, so each timing covers adding every segment and making the domain;
// the counters keep the curve count and the faces of the last iteration.
void Run(benchmark::State& state, const std::vector<Seg>& segs, bool plain) {
    int faces = 0;
    for (auto _ : state) {
        Maker m(plain);
        // Curve ids are 1-based: i + 1 for segment i.
        for (size_t i = 0; i < segs.size(); ++i)
            m.AddCurv(static_cast<uint32_t>(i + 1), segs[i].a, segs[i].b);
        m.MakeDomain();
        faces = m.GetResultSurf().GetCount();
        benchmark::DoNotOptimize(faces);
    }
    state.counters["curves"] = static_cast<double>(segs.size());
    state.counters["faces"] = faces;
}

void BM_Grid(benchmark::State& s) { Run(s, Grid(static_cast<int>(s.range(0))), false); }
void BM_GridPlainScan(benchmark::State& s) { Run(s, Grid(static_cast<int>(s.range(0))), true); }
void BM_Subdivision(benchmark::State& s) {
    Run(s, Subdivision(static_cast<int>(s.range(0))), false);
}
void BM_SubdivisionPlainScan(benchmark::State& s) {
    Run(s, Subdivision(static_cast<int>(s.range(0))), true);
}

void BM_Squares(benchmark::State& s) { Run(s, Squares(static_cast<int>(s.range(0))), false); }
void BM_SquaresPlainScan(benchmark::State& s) {
    Run(s, Squares(static_cast<int>(s.range(0))), true);
}

// The plain scan leaves out each family's largest size, so its ratio and peer rows stop one size
// earlier.
BENCHMARK(BM_Grid)->Arg(10)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridPlainScan)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Subdivision)->Arg(10)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubdivisionPlainScan)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Squares)->Arg(10)->Arg(20)->Arg(40)->Arg(80)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SquaresPlainScan)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

// Drawings shaped like real ones: noded, then made into domains.
void RunDrawing(benchmark::State& state, const std::vector<zel_bench::Curve>& curves) {
    // Converted once, outside the timed loop; each iteration nodes the same input with a new
    // noder.
    const zel::MArray<zel::lib::DM_CURVE> drawn = zel_bench::ToCurves(curves);
    int faces = 0;
    for (auto _ : state) {
        zel::lib::MCurveNoder noder;
        noder.SetNode(true);
        zel::MArray<zel::lib::DM_CURVE> noded;
        zel::MArray<zel::lib::NODED_PIECE> pieces;
        noder.Run(drawn, noded, pieces);
        zel::lib::MDomainMaker m;
        // The noded curves go to a maker with its default scan, not the plain-scan subclass.
        zel::lib::add_curves(m, noded);
        m.MakeDomain();
        faces = m.GetResultSurf().GetCount();
        benchmark::DoNotOptimize(faces);
    }
    state.counters["curves"] = static_cast<double>(curves.size());
    state.counters["faces"] = faces;
}
void BM_FloorPlan(benchmark::State& s) {
    RunDrawing(s, zel_bench::FloorPlan(static_cast<int>(s.range(0))));
}
void BM_IdenticalCircles(benchmark::State& s) {
    RunDrawing(s, zel_bench::IdenticalCircles(static_cast<int>(s.range(0))));
}
void BM_ConcentricCircles(benchmark::State& s) {
    RunDrawing(s, zel_bench::ConcentricCircles(static_cast<int>(s.range(0))));
}
void BM_TextClutter(benchmark::State& s) {
    RunDrawing(s, zel_bench::TextClutter(static_cast<int>(s.range(0))));
}
// Doubling k gives about four times the curves.
BENCHMARK(BM_FloorPlan)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);
// The circle counts grow four times from 50 to 200, which is the 50 -> 200 row of main's drawing
// ratios.
BENCHMARK(BM_IdenticalCircles)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConcentricCircles)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextClutter)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

// Adding curves alone (AddCurv for straight ones, AddCurvedCurvOnce for the
// rest), timed by this thread's processor time: separate arcs, separate
// circles, and the floor plan's curves.
void RunAdding(benchmark::State& state, const std::vector<zel_bench::Curve>& curves) {
    // Points are copied into the library's arrays before the loop, so the timed span holds only
    // the add calls.
    std::vector<zel::MArray<DM_VTEX>> points(curves.size());
    for (size_t i = 0; i < curves.size(); ++i)
        for (const DM_VTEX& p : curves[i]) points[i].Add(p);
    for (auto _ : state) {
        zel::lib::MDomainMaker m;
        // The span opens after the maker is built and closes before it is destroyed at the end of
        // the body, so neither is counted; thread processor time keeps other threads out.
        const double start = zel_bench::ThreadCpuSeconds();
        for (size_t i = 0; i < curves.size(); ++i) {
            const uint32_t id = static_cast<uint32_t>(i + 1);
            // Two points make a straight curve for AddCurv; any longer list, arc or circle, goes
            // through AddCurvedCurvOnce.
            if (points[i].GetCount() == 2)
                m.AddCurv(id, points[i][0], points[i][1]);
            else
                m.AddCurvedCurvOnce(id, points[i]);
        }
        state.SetIterationTime(zel_bench::ThreadCpuSeconds() - start);
    }
    state.counters["curves"] = static_cast<double>(curves.size());
}
std::vector<zel_bench::Curve> SeparateArcs(int n, bool whole) {
    std::vector<zel_bench::Curve> out;
    // Curves sit on a side x side lattice three units apart with radius 1, so neighbours stay a
    // unit apart: n = 25000 gives side 159, since its square root is about 158.1, rounded up.
    const int side = static_cast<int>(std::ceil(std::sqrt(n)));
    for (int i = 0; i < n; ++i) {
        const double x = 3.0 * (i % side), y = 3.0 * (i / side);
        // A whole circle has 16 chords; an arc, a quarter turn from angle 0 to pi/2, has 12.
        out.push_back(whole ? zel_bench::Circle(x, y, 1, 16)
                            : zel_bench::Arc(x, y, 1, 0, M_PI / 2, 12));
    }
    return out;
}
void BM_AddArcs(benchmark::State& s) {
    RunAdding(s, SeparateArcs(static_cast<int>(s.range(0)), false));
}
void BM_AddCircles(benchmark::State& s) {
    RunAdding(s, SeparateArcs(static_cast<int>(s.range(0)), true));
}
void BM_AddFloorPlan(benchmark::State& s) {
    RunAdding(s, zel_bench::FloorPlan(static_cast<int>(s.range(0))));
}
// UseManualTime makes the reported real time the SetIterationTime values and adds /manual_time to
// each name, which RatioReporter strips.
BENCHMARK(BM_AddArcs)->Arg(25000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddCircles)->Arg(25000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddFloorPlan)->Arg(32)->Arg(64)->UseManualTime()->Unit(benchmark::kMillisecond);

#ifdef ZEL_BENCH_HAVE_GEOS
// The curves' chords noded by GEOS (GEOSNode) and polygonized.
void RunGeosDrawing(benchmark::State& state, const std::vector<zel_bench::Curve>& curves) {
    // One context per benchmark run, made before the loop and finished after it, so its setup
    // stays out of the timing.
    GEOSContextHandle_t ctx = GEOS_init_r();
    int faces = 0;
    for (auto _ : state) {
        std::vector<GEOSGeometry*> lines;
        lines.reserve(curves.size());
        for (const zel_bench::Curve& c : curves) {
            // Each curve becomes one line string of all its points, with two coordinates each.
            GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, static_cast<unsigned>(c.size()), 2);
            for (size_t i = 0; i < c.size(); ++i) {
                GEOSCoordSeq_setX_r(ctx, seq, static_cast<unsigned>(i), c[i].x);
                GEOSCoordSeq_setY_r(ctx, seq, static_cast<unsigned>(i), c[i].y);
            }
            lines.push_back(GEOSGeom_createLineString_r(ctx, seq));
        }
        // The collection takes the line strings, so destroying it right after noding frees them
        // too.
        GEOSGeometry* all = GEOSGeom_createCollection_r(ctx, GEOS_MULTILINESTRING, lines.data(),
                                                        static_cast<unsigned>(lines.size()));
        GEOSGeometry* noded = GEOSNode_r(ctx, all);
        GEOSGeom_destroy_r(ctx, all);
        std::vector<const GEOSGeometry*> parts;
        // A null noding result gives no parts, and polygonizing then gets an empty list.
        for (int i = 0, n = noded ? GEOSGetNumGeometries_r(ctx, noded) : 0; i < n; ++i)
            parts.push_back(GEOSGetGeometryN_r(ctx, noded, i));
        // GEOSPolygonize does not take its inputs; the parts stay owned by noded, which is
        // destroyed only after the face count is read.
        GEOSGeometry* polys =
            GEOSPolygonize_r(ctx, parts.data(), static_cast<unsigned>(parts.size()));
        faces = polys ? GEOSGetNumGeometries_r(ctx, polys) : 0;
        if (polys) GEOSGeom_destroy_r(ctx, polys);
        if (noded) GEOSGeom_destroy_r(ctx, noded);
    }
    GEOS_finish_r(ctx);
    state.counters["curves"] = static_cast<double>(curves.size());
    state.counters["faces"] = faces;
}
void BM_FloorPlanGeos(benchmark::State& s) {
    RunGeosDrawing(s, zel_bench::FloorPlan(static_cast<int>(s.range(0))));
}
void BM_IdenticalCirclesGeos(benchmark::State& s) {
    RunGeosDrawing(s, zel_bench::IdenticalCircles(static_cast<int>(s.range(0))));
}
void BM_ConcentricCirclesGeos(benchmark::State& s) {
    RunGeosDrawing(s, zel_bench::ConcentricCircles(static_cast<int>(s.range(0))));
}
void BM_TextClutterGeos(benchmark::State& s) {
    RunGeosDrawing(s, zel_bench::TextClutter(static_cast<int>(s.range(0))));
}
BENCHMARK(BM_FloorPlanGeos)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdenticalCirclesGeos)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConcentricCirclesGeos)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextClutterGeos)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
#endif

#ifdef ZEL_BENCH_HAVE_GEOS
// The synthetic segments go to GEOSPolygonize as they are, with no GEOSNode step.
void RunGeos(benchmark::State& state, const std::vector<Seg>& segs) {
    GEOSContextHandle_t ctx = GEOS_init_r();
    int faces = 0;
    for (auto _ : state) {
        std::vector<GEOSGeometry*> lines;
        lines.reserve(segs.size());
        for (const Seg& e : segs) {
            GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, 2, 2);
            GEOSCoordSeq_setX_r(ctx, seq, 0, e.a.x);
            GEOSCoordSeq_setY_r(ctx, seq, 0, e.a.y);
            GEOSCoordSeq_setX_r(ctx, seq, 1, e.b.x);
            GEOSCoordSeq_setY_r(ctx, seq, 1, e.b.y);
            lines.push_back(GEOSGeom_createLineString_r(ctx, seq));
        }
        GEOSGeometry* polys =
            GEOSPolygonize_r(ctx, lines.data(), static_cast<unsigned>(lines.size()));
        faces = polys ? GEOSGetNumGeometries_r(ctx, polys) : 0;
        if (polys) GEOSGeom_destroy_r(ctx, polys);
        // Polygonize leaves its inputs to the caller, so each line string is destroyed here.
        for (GEOSGeometry* g : lines) GEOSGeom_destroy_r(ctx, g);
    }
    GEOS_finish_r(ctx);
    state.counters["curves"] = static_cast<double>(segs.size());
    state.counters["faces"] = faces;
}
void BM_GridGeos(benchmark::State& s) { RunGeos(s, Grid(static_cast<int>(s.range(0)))); }
void BM_SubdivisionGeos(benchmark::State& s) {
    RunGeos(s, Subdivision(static_cast<int>(s.range(0))));
}
BENCHMARK(BM_GridGeos)->Arg(10)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubdivisionGeos)->Arg(10)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
#endif

// Keeps the processor time per iteration of every run for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Time per iteration by run name, in the run's unit; main only divides two entries, so the
    // unit cancels out.
    std::map<std::string, double> ms;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.iterations > 0) {
                // Manually timed runs report their own (processor) time as
                // their real time.
                std::string name = r.benchmark_name();
                const std::string manual = "/manual_time";
                const bool own = name.size() > manual.size() &&
                                 name.compare(name.size() - manual.size(), manual.size(), manual) == 0;
                // Stripping the suffix lets BM_AddArcs/25000/manual_time be found as
                // BM_AddArcs/25000, the name main builds.
                if (own) name.resize(name.size() - manual.size());
                ms[name] = own ? r.GetAdjustedRealTime() : r.GetAdjustedCPUTime();
            }
        // The times are recorded before forwarding, so the console output itself is unchanged.
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

// Its own main, not the library's, so that the runs go through RatioReporter and its times can be
// printed as ratios afterwards.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Returns 1 when an argument is left over that the library does not know.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Doubling n gives about four times the curves.
    std::printf("\nTime ratio for 4N against N curves (4 = linear, 16 = quadratic):\n");
    // For families sized by a side n, b is n doubled: Grid 50 -> 100 is 5100 -> 20200 curves, a
    // ratio of about 3.96.
    const char* families[] = {
        "BM_Grid",    "BM_GridPlainScan",    "BM_Subdivision", "BM_SubdivisionPlainScan",
        "BM_Squares", "BM_SquaresPlainScan", "BM_GridGeos",    "BM_SubdivisionGeos"};
    for (const char* f : families)
        for (int n : {10, 20, 40, 50, 100}) {
            const std::string a = std::string(f) + "/" + std::to_string(n);
            const std::string b = std::string(f) + "/" + std::to_string(2 * n);
            // An entry is missing when the run was filtered out, not registered at that size or
            // built without GEOS.
            if (!reporter.ms.count(a) || !reporter.ms.count(b)) continue;
            std::printf("  %-24s n %3d -> %3d: %6.2f\n", f, n, 2 * n,
                        reporter.ms[b] / reporter.ms[a]);
        }
    // The drawing families: k doubles or n grows four times.
    const char* drawings[] = {"BM_AddArcs",
                              "BM_AddCircles",
                              "BM_AddFloorPlan",
                              "BM_FloorPlan",
                              "BM_IdenticalCircles",
                              "BM_ConcentricCircles",
                              "BM_TextClutter",
                              "BM_FloorPlanGeos",
                              "BM_IdenticalCirclesGeos",
                              "BM_ConcentricCirclesGeos",
                              "BM_TextClutterGeos"};
    // Each (n, n4) pair fits some families: 4 -> 8 and 8 -> 16 the floor plan, 10 -> 20 and 20 ->
    // 40 the text clutter, 32 -> 64 the added floor plan, 50 -> 200 the circles, 25000 -> 100000
    // the added arcs and circles.
    for (const char* f : drawings)
        for (auto [n, n4] :
             {std::pair{4, 8}, {8, 16}, {10, 20}, {20, 40}, {32, 64}, {50, 200}, {25000, 100000}}) {
            const std::string a = std::string(f) + "/" + std::to_string(n);
            const std::string b = std::string(f) + "/" + std::to_string(n4);
            if (!reporter.ms.count(a) || !reporter.ms.count(b)) continue;
            std::printf("  %-24s n %3d -> %3d: %6.2f\n", f, n, n4, reporter.ms[b] / reporter.ms[a]);
        }
    // Each pair is maker first and peer second, so a printed value above 1 means the peer took
    // longer than the maker at that size.
    const char* pairs[][2] = {{"BM_Grid", "BM_GridPlainScan"},
                              {"BM_Subdivision", "BM_SubdivisionPlainScan"},
                              {"BM_Squares", "BM_SquaresPlainScan"},
                              {"BM_Grid", "BM_GridGeos"},
                              {"BM_Subdivision", "BM_SubdivisionGeos"},
                              {"BM_FloorPlan", "BM_FloorPlanGeos"},
                              {"BM_IdenticalCircles", "BM_IdenticalCirclesGeos"},
                              {"BM_ConcentricCircles", "BM_ConcentricCirclesGeos"},
                              {"BM_TextClutter", "BM_TextClutterGeos"}};
    std::printf("Time against the peer (peer / maker):\n");
    for (auto& p : pairs)
        for (int n : {4, 8, 10, 16, 20, 40, 50, 80, 100, 200}) {
            const std::string a = std::string(p[0]) + "/" + std::to_string(n);
            const std::string b = std::string(p[1]) + "/" + std::to_string(n);
            if (!reporter.ms.count(a) || !reporter.ms.count(b)) continue;
            std::printf("  %-24s n %3d: %6.2f\n", p[1], n, reporter.ms[b] / reporter.ms[a]);
        }
    return 0;
}
