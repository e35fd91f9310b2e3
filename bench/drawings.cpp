// Real drawings: every .dxf under the shared drawings folder (ZEL_DRAWINGS_DIR,
// else ../shared/drawings next to the source tree; nothing runs when it is
// absent), read once before the runs, then per drawing:
//   Read/<drawing>   MDxfReader reading the file, curves copied out, the reader kept for the sources;
//   Ours/<drawing>   what `zel domain make FILE --node` does after reading:
//                    MCurveNoder (noding), MDomainMaker, MDomainGeometry,
//                    mesh_curve_tags and the open ends;
//   Whole/<drawing>  reading and Ours together;
//   Geos/<drawing>   GEOSNode and GEOSPolygonize of the same chords (one line
//                    string per curve, ends joined as the maker joins them),
//                    when the GEOS C library is found at build time.
// Each is timed in thread CPU time over a few repetitions (fewer for large
// drawings); after the runs the program prints a table of the medians sorted
// by Ours / GEOS and a summary: drawings over 2x GEOS, drawings of fewer than
// 20,000 entities over 1 s, the worst ratio and the totals.
// ZEL_DRAWINGS_TRANSFORM (shift:D, scale:F, rotate:A or twice; see
// tests/support/drawing_chords.h) changes every drawing's curves after
// reading, the same for Ours, Whole and Geos: the corpus placed or drawn as
// drawings from elsewhere may come.
// For bench/compare, BM_AllDrawings runs Ours over the whole corpus per
// iteration (its time is the sum) and BM_AllDrawingsGeos the GEOS pipeline;
// BM_AllDrawings also times each drawing alone, Ours and GEOS, outside its
// measured time and reports counters: worst_ratio (the largest Ours / GEOS of one drawing),
// over_2x (drawings over twice GEOS) and over_1s (drawings of fewer than
// 20,000 entities taking over 1 s).
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/drawing_chords.h"
#include "zel/mesh/mesh_input.h"
#include "zel/region/MCurveNoder.h"
#include "zel/region/MDomainGeometry.h"
#include "zel/region/MDomainMaker.h"
#include "zel/region/MDxfReader.h"

#if defined(ZEL_BENCH_GEOS) && __has_include(<geos_c.h>)
#include <geos_c.h>
#define ZEL_BENCH_HAVE_GEOS 1
#endif

namespace {

namespace fs = std::filesystem;
using zel::MArray;
using zel::lib::DM_CURVE;

// Drawings of fewer entities than this should take at most kSmallSeconds.
constexpr int kSmallEntities = 20000;
constexpr double kSmallSeconds = 1.0;
constexpr double kMostRatio = 2.0;

struct Drawing {
    std::string name;  // relative to the drawings folder
    fs::path file;
    int entities = 0;  // read and skipped
    MArray<DM_CURVE> curves;
    std::shared_ptr<zel::lib::MDxfReader> reader;  // the curves' sources
    MArray<DM_CURVE> joined;  // the curves with their ends joined, for GEOS
    long chords = 0;
};

zel_test::DrawingTransform& Transform() {
    static zel_test::DrawingTransform transform;
    return transform;
}

std::vector<Drawing>& Corpus() {
    static std::vector<Drawing> corpus;
    return corpus;
}

fs::path DrawingsDir() {
    if (const char* dir = std::getenv("ZEL_DRAWINGS_DIR")) return dir;
    return fs::path(ZEL_BENCH_SOURCE_DIR) / ".." / "shared" / "drawings";
}

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Reads the drawing as `zel domain make` does (default chord tolerance, all
// layers), then changes it as ZEL_DRAWINGS_TRANSFORM says; false when the
// reader refuses it.
bool ReadDrawing(const fs::path& file, MArray<DM_CURVE>& curves, zel::lib::MDxfReader& reader,
                 int* entities) {
    if (!reader.ReadFile(file.c_str())) return false;
    curves = reader.GetCurves();
    Transform().Apply(curves);
    if (entities) {
        *entities = 0;
        for (const zel::lib::DXF_COUNT& c : reader.GetReadCounts()) *entities += c.count;
        for (const zel::lib::DXF_COUNT& c : reader.GetSkippedCounts()) *entities += c.count;
    }
    return true;
}

// The domains of the drawn curves as `zel domain make --node` builds them;
// answers how many.
int MakeDomains(const MArray<DM_CURVE>& drawn, const zel::lib::MDxfReader* sources) {
    zel::lib::MCurveNoder noder;
    noder.SetNode(true);
    MArray<DM_CURVE> curves;
    MArray<zel::lib::NODED_PIECE> pieces;
    noder.Run(drawn, curves, pieces);
    zel::lib::MDomainMaker maker;
    zel::lib::add_curves(maker, curves);
    maker.MakeDomain();
    zel::lib::MDomainGeometry geometry;
    geometry.Build(maker, curves);
    zel::lib::MESH_CURVE_TAGS tags;
    zel::lib::mesh_curve_tags(curves, pieces, drawn, sources, tags);
    MArray<zel::lib::DM_OPEN_END> open;
    zel::lib::MDomainGeometry::FindOpenEnds(curves, open);
    return geometry.GetDomains().GetCount();
}

#ifdef ZEL_BENCH_HAVE_GEOS
// GEOS noding and polygonizing of the joined curves; answers the face count.
int GeosFaces(GEOSContextHandle_t ctx, const MArray<DM_CURVE>& joined) {
    std::vector<GEOSGeometry*> lines;
    lines.reserve(static_cast<size_t>(joined.GetCount()));
    std::vector<zel::lib::DM_VTEX> pts;
    for (const DM_CURVE& c : joined) {
        // Repeated points dropped: a line string needs two distinct points.
        pts.clear();
        for (const zel::lib::DM_VTEX& p : c.points)
            if (pts.empty() || p.x != pts.back().x || p.y != pts.back().y) pts.push_back(p);
        if (pts.size() < 2) continue;
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, static_cast<unsigned>(pts.size()), 2);
        for (size_t i = 0; i < pts.size(); ++i)
            GEOSCoordSeq_setXY_r(ctx, seq, static_cast<unsigned>(i), pts[i].x, pts[i].y);
        lines.push_back(GEOSGeom_createLineString_r(ctx, seq));
    }
    GEOSGeometry* all = GEOSGeom_createCollection_r(ctx, GEOS_MULTILINESTRING, lines.data(),
                                                    static_cast<unsigned>(lines.size()));
    GEOSGeometry* noded = GEOSNode_r(ctx, all);
    GEOSGeom_destroy_r(ctx, all);  // owns the lines
    std::vector<const GEOSGeometry*> parts;
    for (int i = 0, n = noded ? GEOSGetNumGeometries_r(ctx, noded) : 0; i < n; ++i)
        parts.push_back(GEOSGetGeometryN_r(ctx, noded, i));
    GEOSGeometry* polys = GEOSPolygonize_r(ctx, parts.data(), static_cast<unsigned>(parts.size()));
    const int faces = polys ? GEOSGetNumGeometries_r(ctx, polys) : 0;
    if (polys) GEOSGeom_destroy_r(ctx, polys);
    if (noded) GEOSGeom_destroy_r(ctx, noded);
    return faces;
}

// GEOS keeps its context per thread of the benchmarks (one here).
GEOSContextHandle_t GeosContext() {
    static GEOSContextHandle_t ctx = GEOS_init_r();
    return ctx;
}
#endif

void BM_Read(benchmark::State& state, const Drawing* d) {
    for (auto _ : state) {
        MArray<DM_CURVE> curves;
        zel::lib::MDxfReader reader;
        if (!ReadDrawing(d->file, curves, reader, nullptr)) state.SkipWithError("unreadable");
        benchmark::DoNotOptimize(curves.GetCount());
    }
}

void BM_Ours(benchmark::State& state, const Drawing* d) {
    int domains = 0;
    for (auto _ : state) domains = MakeDomains(d->curves, d->reader.get());
    state.counters["domains"] = domains;
}

void BM_Whole(benchmark::State& state, const Drawing* d) {
    for (auto _ : state) {
        MArray<DM_CURVE> curves;
        zel::lib::MDxfReader reader;
        if (!ReadDrawing(d->file, curves, reader, nullptr)) state.SkipWithError("unreadable");
        benchmark::DoNotOptimize(MakeDomains(curves, &reader));
    }
}

#ifdef ZEL_BENCH_HAVE_GEOS
void BM_Geos(benchmark::State& state, const Drawing* d) {
    int faces = 0;
    for (auto _ : state) faces = GeosFaces(GeosContext(), d->joined);
    state.counters["faces"] = faces;
}
#endif

// Seconds per run of f: repeated until 2 ms have gone by (once at least), so
// that small drawings are not a single clock tick.
template <class F>
double SecondsPerRun(F f) {
    const double start = ThreadSeconds();
    int runs = 0;
    double spent = 0;
    do {
        f();
        ++runs;
        spent = ThreadSeconds() - start;
    } while (spent < 2e-3);
    return spent / runs;
}

// The whole corpus through Ours per iteration, each drawing once. The
// counters come from each drawing timed again (and, with GEOS, the GEOS
// pipeline on it) with the timer paused.
void BM_AllDrawings(benchmark::State& state) {
    double worst = 0, over2 = 0, over1s = 0;
    for (auto _ : state) {
        worst = over2 = over1s = 0;
        for (const Drawing& d : Corpus()) {
            benchmark::DoNotOptimize(MakeDomains(d.curves, d.reader.get()));
            state.PauseTiming();
            const double ours = SecondsPerRun([&] { MakeDomains(d.curves, d.reader.get()); });
            if (d.entities < kSmallEntities && ours > kSmallSeconds) ++over1s;
#ifdef ZEL_BENCH_HAVE_GEOS
            const double geos = SecondsPerRun([&] { GeosFaces(GeosContext(), d.joined); });
            if (geos > 0) worst = std::max(worst, ours / geos);
            if (ours > kMostRatio * geos) ++over2;
#endif
            state.ResumeTiming();
        }
    }
    state.counters["worst_ratio"] = worst;
    state.counters["over_2x"] = over2;
    state.counters["over_1s"] = over1s;
    state.counters["drawings"] = static_cast<double>(Corpus().size());
}

#ifdef ZEL_BENCH_HAVE_GEOS
void BM_AllDrawingsGeos(benchmark::State& state) {
    for (auto _ : state)
        for (const Drawing& d : Corpus())
            benchmark::DoNotOptimize(GeosFaces(GeosContext(), d.joined));
}
#endif

// Median thread CPU seconds per iteration of every run, by benchmark name:
// the runs' own median aggregate where reported, else the median of the
// repetitions seen.
class Collector : public benchmark::ConsoleReporter {
public:
    // In colour only on a terminal.
    Collector() : ConsoleReporter(isatty(1) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred || r.iterations <= 0) continue;
            const std::string name = r.run_name.function_name;
            const double s = r.cpu_accumulated_time / static_cast<double>(r.iterations);
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name == "median") m_median[name] = r.GetAdjustedCPUTime();
            } else {
                m_runs[name].push_back(s);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Negative when the benchmark did not run.
    double Median(const std::string& name) const {
        auto runs = m_runs.find(name);
        if (runs != m_runs.end() && !runs->second.empty()) {
            std::vector<double> v = runs->second;
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        }
        // Aggregates only: the median in the benchmark's unit (ms here).
        auto m = m_median.find(name);
        return m != m_median.end() ? m->second * 1e-3 : -1;
    }

private:
    std::map<std::string, std::vector<double>> m_runs;
    std::map<std::string, double> m_median;
};

std::string Ms(double s) {
    if (s < 0) return "-";
    char t[32];
    std::snprintf(t, sizeof t, "%.3g", s * 1e3);
    return t;
}

void PrintTable(const Collector& c) {
    struct Line {
        const Drawing* d;
        double read, ours, whole, geos, ratio;
    };
    std::vector<Line> lines;
    for (const Drawing& d : Corpus()) {
        Line l{&d,
               c.Median("Read/" + d.name),
               c.Median("Ours/" + d.name),
               c.Median("Whole/" + d.name),
               c.Median("Geos/" + d.name),
               -1};
        if (l.ours < 0 && l.read < 0 && l.whole < 0 && l.geos < 0) continue;
        if (l.ours >= 0 && l.geos > 0) l.ratio = l.ours / l.geos;
        lines.push_back(l);
    }
    if (lines.empty()) return;
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        return a.ratio != b.ratio ? a.ratio > b.ratio : a.ours > b.ours;
    });
    const char* transform = std::getenv("ZEL_DRAWINGS_TRANSFORM");
    std::printf("\nMedian thread CPU time per drawing (ms), sorted by Ours / GEOS%s%s\n",
                transform && *transform ? ", drawings changed by " : "",
                transform && *transform ? transform : "");
    std::printf("%-62s %8s %8s %9s %9s %9s %9s %7s\n", "drawing", "entities", "curves", "read",
                "ours", "whole", "GEOS", "ratio");
    double read = 0, ours = 0, whole = 0, geos = 0, worst = -1;
    int over2 = 0, over2Long = 0, over1s = 0, compared = 0;
    std::string worstName, over2Names, over1sNames;
    for (const Line& l : lines) {
        char ratio[16] = "-";
        if (l.ratio >= 0) std::snprintf(ratio, sizeof ratio, "%.2f", l.ratio);
        std::printf("%-62s %8d %8d %9s %9s %9s %9s %7s\n", l.d->name.c_str(), l.d->entities,
                    l.d->curves.GetCount(), Ms(l.read).c_str(), Ms(l.ours).c_str(),
                    Ms(l.whole).c_str(), Ms(l.geos).c_str(), ratio);
        read += std::max(l.read, 0.0);
        ours += std::max(l.ours, 0.0);
        whole += std::max(l.whole, 0.0);
        geos += std::max(l.geos, 0.0);
        if (l.ratio >= 0) {
            ++compared;
            if (l.ratio > worst) {
                worst = l.ratio;
                worstName = l.d->name;
            }
            if (l.ratio > kMostRatio) {
                ++over2;
                if (l.ours >= 1e-3) {
                    ++over2Long;
                    over2Names += " " + l.d->name;
                }
            }
        }
        if (l.d->entities < kSmallEntities && l.ours > kSmallSeconds) {
            ++over1s;
            over1sNames += " " + l.d->name;
        }
    }
    std::printf("\n%zu drawings timed, %d against GEOS\n", lines.size(), compared);
    // Most drawings over the ratio take a few microseconds: the fixed cost
    // of a run, not the drawing; those of a millisecond or more are named.
    std::printf("over %.0fx GEOS: %d, of them %d taking 1 ms or more:%s\n", kMostRatio, over2,
                over2Long, over2Names.c_str());
    std::printf("fewer than %d entities and over %.0f s: %d%s\n", kSmallEntities, kSmallSeconds,
                over1s, over1sNames.c_str());
    if (worst >= 0) std::printf("worst ratio: %.2f (%s)\n", worst, worstName.c_str());
    std::printf("total ms: read %.1f, ours %.1f, whole %.1f, GEOS %.1f", read * 1e3, ours * 1e3,
                whole * 1e3, geos * 1e3);
    if (geos > 0) std::printf(" (ours / GEOS %.2f)", ours / geos);
    std::printf("\n");
}

// Reads every drawing of the folder and registers its benchmarks; repetitions
// by size so that the corpus takes a few minutes.
void RegisterDrawings() {
    const fs::path dir = DrawingsDir();
    if (!Transform().FromEnvironment()) {
        std::fprintf(stderr,
                     "ZEL_DRAWINGS_TRANSFORM: shift:D, scale:F, rotate:A or twice, or several "
                     "separated by commas\n");
        std::exit(1);
    }
    if (!fs::is_directory(dir)) {
        std::fprintf(stderr, "no drawings at %s: nothing to time\n", dir.c_str());
        return;
    }
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        std::string ext = e.path().extension().string();
        for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (e.is_regular_file() && ext == ".dxf") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<Drawing>& corpus = Corpus();
    corpus.reserve(files.size());
    int unread = 0;
    for (const fs::path& file : files) {
        Drawing d;
        d.file = file;
        d.name = fs::relative(file, dir).string();
        d.reader = std::make_shared<zel::lib::MDxfReader>();
        if (!ReadDrawing(file, d.curves, *d.reader, &d.entities)) {
            ++unread;
            continue;
        }
        d.joined = d.curves;
        zel_test::JoinCurveEnds(d.joined);
        zel_test::ForEachChord(d.joined, [&](double, double, double, double) { ++d.chords; });
        corpus.push_back(std::move(d));
    }
    if (unread > 0) std::fprintf(stderr, "%d drawings the reader refuses: left out\n", unread);
    for (const Drawing& d : corpus) {
        std::vector<benchmark::internal::Benchmark*> made = {
            benchmark::RegisterBenchmark(("Read/" + d.name).c_str(), BM_Read, &d),
            benchmark::RegisterBenchmark(("Ours/" + d.name).c_str(), BM_Ours, &d),
            benchmark::RegisterBenchmark(("Whole/" + d.name).c_str(), BM_Whole, &d),
#ifdef ZEL_BENCH_HAVE_GEOS
            benchmark::RegisterBenchmark(("Geos/" + d.name).c_str(), BM_Geos, &d),
#endif
        };
        for (benchmark::internal::Benchmark* b : made) {
            b->Unit(benchmark::kMillisecond);
            if (d.chords < 20000)
                b->MinTime(0.005)->Repetitions(5);
            else if (d.chords < 300000)
                b->Iterations(1)->Repetitions(3);
            else
                b->Iterations(1)->Repetitions(1);
        }
    }
    benchmark::RegisterBenchmark("BM_AllDrawings", BM_AllDrawings)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
#ifdef ZEL_BENCH_HAVE_GEOS
    benchmark::RegisterBenchmark("BM_AllDrawingsGeos", BM_AllDrawingsGeos)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RegisterDrawings();
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintTable(reporter);
    benchmark::Shutdown();
    return 0;
}
