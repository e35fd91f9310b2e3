// Drawings in: MDxfReader on a generated DXF text of n closed polylines with
// bulged corners and n circles (n = 100, 1000, 10000), and MCurveNoder on n
// random segments of length up to 7 in a square that grows with n (n = 500,
// 2000, 8000; about n / 5 crossings) and on n such segments crowded into a
// square of side 10 (n = 100, 200, 400; crossings grow as n * n), with GEOS's
// noding (GEOSNode_r) of the same segments as the peer when the GEOS C
// library is found at build time (bench/compare prints the ratio); and the
// same segments snapped with a tolerance larger than the drawing (n = 100,000
// and 400,000).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "zel/region/MCurveNoder.h"
#include "zel/region/MDxfReader.h"

#if defined(ZEL_BENCH_GEOS) && __has_include(<geos_c.h>)
#include <geos_c.h>
#define ZEL_BENCH_HAVE_GEOS 1
#endif

namespace {

using zel::MArray;
using zel::lib::DM_CURVE;
using zel::lib::DM_VTEX;

// n rounded rectangles (closed polylines, bulged corners) and n circles on a
// grid.
const std::string& Drawing(int n) {
    static std::map<int, std::string> cache;
    std::string& s = cache[n];
    if (!s.empty()) return s;
    s = "0\nSECTION\n2\nENTITIES\n";
    int handle = 0x100;
    char buf[512];
    for (int i = 0; i < n; ++i) {
        const double x = (i % 100) * 30.0, y = (i / 100) * 30.0;
        std::snprintf(buf, sizeof buf,
                      "0\nLWPOLYLINE\n5\n%X\n8\nOUTLINE\n90\n8\n70\n1\n"
                      "10\n%g\n20\n%g\n10\n%g\n20\n%g\n42\n0.414213562373\n"
                      "10\n%g\n20\n%g\n10\n%g\n20\n%g\n42\n0.414213562373\n"
                      "10\n%g\n20\n%g\n10\n%g\n20\n%g\n42\n0.414213562373\n"
                      "10\n%g\n20\n%g\n10\n%g\n20\n%g\n42\n0.414213562373\n",
                      handle++, x + 2, y, x + 18, y, x + 20, y + 2, x + 20, y + 18, x + 18, y + 20,
                      x + 2, y + 20, x, y + 18, x, y + 2);
        s += buf;
        std::snprintf(buf, sizeof buf, "0\nCIRCLE\n5\n%X\n8\nOUTLINE\n10\n%g\n20\n%g\n40\n5\n",
                      handle++, x + 10, y + 10);
        s += buf;
    }
    s += "0\nENDSEC\n0\nEOF\n";
    return s;
}

void BM_ReadDxf(benchmark::State& state) {
    const std::string& text = Drawing(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        zel::lib::MDxfReader reader;
        if (!reader.ReadText(text)) state.SkipWithError("the drawing does not read");
        benchmark::DoNotOptimize(reader.GetCurves().GetCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadDxf)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// n segments of length up to 10 in a square of side sqrt(n) * 10 / 2; with
// `dense`, in a square of side 10, so that each crosses about one in 15 of
// the others.
const std::vector<std::vector<DM_VTEX>>& Segments(int n, bool dense = false) {
    static std::map<std::pair<int, bool>, std::vector<std::vector<DM_VTEX>>> cache;
    auto& s = cache[{n, dense}];
    if (!s.empty()) return s;
    std::mt19937 rng(7);
    const double side = dense ? 10 : std::sqrt(static_cast<double>(n)) * 5;
    std::uniform_real_distribution<double> at(0, side), d(-5, 5);
    for (int i = 0; i < n; ++i) {
        const DM_VTEX a{at(rng), at(rng)};
        s.push_back({a, {a.x + d(rng), a.y + d(rng)}});
    }
    return s;
}

// The segments as straight curves.
MArray<DM_CURVE> SegmentCurves(int n, bool dense = false) {
    const auto& segs = Segments(n, dense);
    MArray<DM_CURVE> in;
    for (size_t i = 0; i < segs.size(); ++i) {
        DM_CURVE c{static_cast<uint32_t>(i + 1), 0, {}};
        c.points.Add(segs[i][0]);
        c.points.Add(segs[i][1]);
        in.Add(c);
    }
    return in;
}

// Nodes the curves once per iteration with a fresh noder.
void RunNoder(benchmark::State& state, const MArray<DM_CURVE>& in) {
    int pieces = 0;
    for (auto _ : state) {
        zel::lib::MCurveNoder noder;
        MArray<DM_CURVE> out;
        MArray<zel::lib::NODED_PIECE> from;
        noder.Run(in, out, from);
        pieces = out.GetCount();
    }
    state.counters["pieces"] = pieces;
}

void BM_NodeSegments(benchmark::State& state) {
    RunNoder(state, SegmentCurves(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_NodeSegments)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

// Segments crowded into a small square: the crossings (about n * n / 30) and
// their points dominate.
void BM_NodeCrossingSegments(benchmark::State& state) {
    RunNoder(state, SegmentCurves(static_cast<int>(state.range(0)), true));
}
BENCHMARK(BM_NodeCrossingSegments)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

// The same segments snapped with a tolerance larger than the drawing: every
// end joins the first, so all of it is one cluster and every line collapses.
void BM_SnapSegmentsHugeTolerance(benchmark::State& state) {
    const MArray<DM_CURVE> in = SegmentCurves(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        zel::lib::MCurveNoder noder;
        noder.SetSnapTolerance(1e300);
        MArray<DM_CURVE> out;
        MArray<zel::lib::NODED_PIECE> from;
        noder.Run(in, out, from);
        benchmark::DoNotOptimize(out.GetCount());
    }
}
BENCHMARK(BM_SnapSegmentsHugeTolerance)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

#ifdef ZEL_BENCH_HAVE_GEOS
// GEOS's noding of Segments(n, dense).
void NodeSegmentsGeos(benchmark::State& state, bool dense) {
    const auto& segs = Segments(static_cast<int>(state.range(0)), dense);
    GEOSContextHandle_t ctx = GEOS_init_r();
    std::vector<GEOSGeometry*> lines;
    for (const auto& s : segs) {
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, 2, 2);
        GEOSCoordSeq_setXY_r(ctx, seq, 0, s[0].x, s[0].y);
        GEOSCoordSeq_setXY_r(ctx, seq, 1, s[1].x, s[1].y);
        lines.push_back(GEOSGeom_createLineString_r(ctx, seq));
    }
    GEOSGeometry* all = GEOSGeom_createCollection_r(ctx, GEOS_MULTILINESTRING, lines.data(),
                                                    static_cast<unsigned>(lines.size()));
    int pieces = 0;
    for (auto _ : state) {
        GEOSGeometry* noded = GEOSNode_r(ctx, all);
        pieces = noded ? GEOSGetNumGeometries_r(ctx, noded) : 0;
        if (noded) GEOSGeom_destroy_r(ctx, noded);
    }
    state.counters["pieces"] = pieces;
    GEOSGeom_destroy_r(ctx, all);
    GEOS_finish_r(ctx);
}
void BM_NodeSegmentsGeos(benchmark::State& state) { NodeSegmentsGeos(state, false); }
BENCHMARK(BM_NodeSegmentsGeos)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
void BM_NodeCrossingSegmentsGeos(benchmark::State& state) { NodeSegmentsGeos(state, true); }
BENCHMARK(BM_NodeCrossingSegmentsGeos)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
