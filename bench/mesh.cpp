// Meshing domains: the library's mesher against CGAL's 2D Delaunay mesher
// (Delaunay_mesh_size_criteria_2 with the same angle and edge bounds) and
// gmsh's 2D Delaunay mesher (the same edge bound; it takes no angle bound),
// each when installed. Both peers are GPL: they are built into this
// benchmark program only, never into the library.
//
// Families (the first argument):
//   0 the plate of the samples (rounded outline, bore, four bolt holes, a
//     slot, drawn as chords);
//   1 a square with a 6 x 6 grid of round holes of several sizes;
//   2 a coastline-like polygon of 100,000 sides with 40 islands
//     (bench/mesh_domains.h);
//   3 a random subdivision: 30 random lines across a square, noded, every
//     face a domain (sharp corners everywhere);
//   4 to 6 the real-drawing families of bench/drawing_families.h (a floor
//     plan of 6 x 6 rooms, text clutter of 20 x 20 tiny outlines in a frame,
//     50 concentric circles), noded and made into domains, their rings
//     taken through mesh_input as a host would.
// All domains of a drawing are meshed in one run by every mesher. The second
// argument is the triangle count aimed at: the edge bound is the side of an
// equilateral triangle of area / count. Counters: nodes, triangles, triangles
// per second, the smallest angle, the share of triangles below the angle
// bound, and the angle histogram (share of triangles whose smallest angle
// lies in each 10-degree band).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "bench/drawing_families.h"
#include "bench/mesh_domains.h"
#include "zel/math/geometry.h"
#include "zel/mesh/MMesher.h"
#include "zel/mesh/mesh_input.h"
#include "zel/region/MCurveNoder.h"
#include "zel/region/MDomainGeometry.h"
#include "zel/region/MDomainMaker.h"
#include "zel/region/curve_file.h"

#ifdef ZEL_BENCH_CGAL
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_mesh_face_base_2.h>
#include <CGAL/Delaunay_mesh_size_criteria_2.h>
#include <CGAL/Delaunay_mesh_vertex_base_2.h>
#include <CGAL/Delaunay_mesher_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#endif
#ifdef ZEL_BENCH_GMSH
#include <gmsh.h>
#endif

namespace {

using zel::lib::DM_VTEX;

constexpr double kMinAngle = 20;

struct Ring {
    std::vector<DM_VTEX> points;  // counter-clockwise for the outer ring, clockwise for holes
};

// A drawing's domains: for us as MESH_RINGs, for the peers the same rings as
// plain point lists, with a point inside each domain.
struct Case {
    std::vector<zel::lib::MESH_RING> outers;
    std::vector<zel::MArray<zel::lib::MESH_RING>> holes;
    std::vector<std::vector<DM_VTEX>> rings;  // every ring of every domain
    std::vector<std::vector<int>> loops;      // per domain: its outer ring, then its holes
    std::vector<DM_VTEX> seeds;               // a point inside each domain
    double area = 0;
};

// A circle (or an arc from a0 sweeping s) by n chords, appended to r.
void Arc(Ring& r, double cx, double cy, double rad, double a0, double s, int n, bool last) {
    for (int i = 0; i < n + (last ? 1 : 0); ++i) {
        const double a = a0 + s * i / n;
        r.points.push_back({cx + rad * std::cos(a), cy + rad * std::sin(a)});
    }
}

Ring Circle(double cx, double cy, double rad, int n) {
    Ring r;
    Arc(r, cx, cy, rad, 0, -2 * M_PI, n, false);  // clockwise: a hole
    return r;
}

zel::lib::MESH_RING ToRing(const std::vector<DM_VTEX>& points) {
    zel::lib::MESH_RING m;
    for (const DM_VTEX& p : points) m.points.Add(p);
    return m;
}

// Adds one domain to the case.
void AddDomain(Case& c, const zel::lib::MESH_RING& outer,
               const zel::MArray<zel::lib::MESH_RING>& holes) {
    c.outers.push_back(outer);
    c.holes.push_back(holes);
    std::vector<int> loop;
    auto add = [&c, &loop](const zel::lib::MESH_RING& r) {
        loop.push_back(static_cast<int>(c.rings.size()));
        c.rings.emplace_back(r.points.begin(), r.points.end());
    };
    add(outer);
    for (const zel::lib::MESH_RING& h : holes) add(h);
    c.loops.push_back(std::move(loop));
}

void AddDomain(Case& c, const Ring& outer, const std::vector<Ring>& holes) {
    zel::MArray<zel::lib::MESH_RING> h;
    for (const Ring& r : holes) h.Add(ToRing(r.points));
    AddDomain(c, ToRing(outer.points), h);
}

Case Plate() {
    Ring outer;
    std::vector<Ring> holes;
    const double w = 160, h = 100, c = 10;
    const double q = M_PI / 2;
    Arc(outer, w - c, c, c, -q, q, 16, true);
    Arc(outer, w - c, h - c, c, 0, q, 16, true);
    Arc(outer, c, h - c, c, q, q, 16, true);
    Arc(outer, c, c, c, 2 * q, q, 16, true);
    holes.push_back(Circle(60, 50, 20, 96));
    for (DM_VTEX b : {DM_VTEX{15, 15}, {145, 15}, {145, 85}, {15, 85}})
        holes.push_back(Circle(b.x, b.y, 4, 32));
    Ring slot;  // clockwise: right end, bottom, left end, top
    Arc(slot, 120, 50, 5, q, -2 * q, 24, true);
    Arc(slot, 100, 50, 5, -q, -2 * q, 24, true);
    holes.push_back(slot);
    Case d;
    AddDomain(d, outer, holes);
    return d;
}

Case Holes() {
    Ring outer;
    std::vector<Ring> holes;
    outer.points = {{0, 0}, {120, 0}, {120, 120}, {0, 120}};
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 6; ++i) {
            const double cx = 10 + 20 * i, cy = 10 + 20 * j;
            holes.push_back(Circle(cx, cy, 1.5 + 1.2 * ((i + 2 * j) % 7), 40));
        }
    Case d;
    AddDomain(d, outer, holes);
    return d;
}

Case Coast() {
    const zel_bench::MeshBenchDomain coast = zel_bench::Coastline(100000, 40);
    Case d;
    zel::MArray<zel::lib::MESH_RING> holes;
    for (const auto& h : coast.holes) holes.Add(zel_bench::ToRing(h));
    AddDomain(d, zel_bench::ToRing(coast.outer), holes);
    return d;
}

// 30 lines between random points on the sides of a 100 x 100 square, with
// the square's sides.
std::vector<zel_bench::Curve> RandomLines() {
    std::mt19937 rng(29);
    std::uniform_real_distribution<double> u(0, 100);
    auto onSide = [&](int side) {
        const double t = u(rng);
        return side == 0   ? DM_VTEX{t, 0}
               : side == 1 ? DM_VTEX{100, t}
               : side == 2 ? DM_VTEX{t, 100}
                           : DM_VTEX{0, t};
    };
    std::vector<zel_bench::Curve> out = {{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}};
    for (int i = 0; i < 30; ++i) {
        const int s = static_cast<int>(rng() % 4);
        out.push_back({onSide(s), onSide((s + 1 + static_cast<int>(rng() % 3)) % 4)});
    }
    return out;
}

// Curves noded, made into domains, and each domain's rings taken as the
// mesher's input.
Case FromCurves(const std::vector<zel_bench::Curve>& curves) {
    const zel::MArray<zel::lib::DM_CURVE> drawn = zel_bench::ToCurves(curves);
    zel::lib::MCurveNoder noder;
    noder.SetNode(true);
    zel::MArray<zel::lib::DM_CURVE> noded;
    zel::MArray<zel::lib::NODED_PIECE> pieces;
    noder.Run(drawn, noded, pieces);
    zel::lib::MDomainMaker maker;
    zel::lib::add_curves(maker, noded);
    maker.MakeDomain();
    zel::lib::MDomainGeometry geometry;
    geometry.Build(maker, noded);
    const zel::lib::MESH_CURVE_TAGS tags;  // straight edges: no reader behind these curves
    Case d;
    for (const zel::lib::DM_DOMAIN_SHAPE& shape : geometry.GetDomains()) {
        zel::lib::MESH_RING outer;
        zel::MArray<zel::lib::MESH_RING> holes;
        zel::lib::mesh_domain_rings(shape, tags, outer, holes);
        AddDomain(d, outer, holes);
    }
    return d;
}

const Case& CaseOf(int family) {
    static std::map<int, Case> cache;
    auto it = cache.find(family);
    if (it != cache.end()) return it->second;
    Case d = family == 0   ? Plate()
             : family == 1 ? Holes()
             : family == 2 ? Coast()
             : family == 3 ? FromCurves(RandomLines())
             : family == 4 ? FromCurves(zel_bench::FloorPlan(6))
             : family == 5 ? FromCurves(zel_bench::TextClutter(20))
                           : FromCurves(zel_bench::ConcentricCircles(50));
    // The area, and a point inside each domain from our own plain
    // triangulation (no refinement): the centroid of a triangle of it.
    zel::lib::MMesher mesher;
    for (size_t i = 0; i < d.outers.size(); ++i) mesher.AddDomain(d.outers[i], d.holes[i]);
    mesher.SetMinAngle(0);
    zel::lib::MMesh mesh;
    mesher.Run(mesh);
    d.seeds.assign(d.outers.size(), DM_VTEX{0, 0});
    std::vector<bool> seeded(d.outers.size(), false);
    const auto& n = mesh.GetNodes();
    for (const zel::lib::MESH_TRIANGLE& t : mesh.GetTriangles()) {
        const DM_VTEX& a = n[t.node[0]];
        const DM_VTEX& b = n[t.node[1]];
        const DM_VTEX& c = n[t.node[2]];
        d.area += 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
        if (!seeded[t.domain]) {
            seeded[t.domain] = true;
            d.seeds[t.domain] = {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3};
        }
    }
    return cache.emplace(family, std::move(d)).first->second;
}

// The edge bound that gives about `count` triangles over the domain.
double EdgeFor(const Case& d, double count) {
    return std::sqrt(4 * d.area / (std::sqrt(3.0) * count)) * 1.35;
}

struct Stats {
    double nodes = 0, triangles = 0, minAngle = 180, below = 0;
    double bands[6] = {};
    void Add(const DM_VTEX& a, const DM_VTEX& b, const DM_VTEX& c) {
        const double pa[2] = {a.x, a.y}, pb[2] = {b.x, b.y}, pc[2] = {c.x, c.y};
        const double angle = zel::lib::triangle_smallest_angle_2d(pa, pb, pc);
        minAngle = std::min(minAngle, angle);
        below += angle < kMinAngle ? 1 : 0;
        bands[std::min(5, static_cast<int>(angle / 10))] += 1;
        triangles += 1;
    }
    void Report(benchmark::State& state) const {
        state.counters["nodes"] = nodes;
        state.counters["triangles"] = triangles;
        state.counters["tri_per_s"] =
            benchmark::Counter(triangles, benchmark::Counter::kIsIterationInvariantRate);
        state.counters["min_angle"] = minAngle;
        state.counters["below_pct"] = triangles > 0 ? 100 * below / triangles : 0;
        const char* names[6] = {"a00_10", "a10_20", "a20_30", "a30_40", "a40_50", "a50_60"};
        for (int k = 0; k < 6; ++k)
            state.counters[names[k]] = triangles > 0 ? 100 * bands[k] / triangles : 0;
    }
};

void BM_MeshZel(benchmark::State& state) {
    const Case& d = CaseOf(static_cast<int>(state.range(0)));
    const double edge = EdgeFor(d, static_cast<double>(state.range(1)));
    zel::lib::MMesh mesh;
    for (auto _ : state) {
        zel::lib::MMesher mesher;
        for (size_t i = 0; i < d.outers.size(); ++i) mesher.AddDomain(d.outers[i], d.holes[i]);
        mesher.SetMinAngle(kMinAngle);
        mesher.SetMaxEdge(edge);
        if (!mesher.Run(mesh)) state.SkipWithError(mesher.GetError().GetString());
        benchmark::DoNotOptimize(mesh.GetTriangles().GetCount());
    }
    Stats s;
    s.nodes = mesh.GetNodes().GetCount();
    const auto& n = mesh.GetNodes();
    for (const zel::lib::MESH_TRIANGLE& t : mesh.GetTriangles())
        s.Add(n[t.node[0]], n[t.node[1]], n[t.node[2]]);
    s.Report(state);
}

#ifdef ZEL_BENCH_CGAL
using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vb = CGAL::Delaunay_mesh_vertex_base_2<K>;
using Fb = CGAL::Delaunay_mesh_face_base_2<K>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using CDT = CGAL::Constrained_Delaunay_triangulation_2<K, Tds>;
using Criteria = CGAL::Delaunay_mesh_size_criteria_2<CDT>;

void BM_MeshCgal(benchmark::State& state) {
    const Case& d = CaseOf(static_cast<int>(state.range(0)));
    const double edge = EdgeFor(d, static_cast<double>(state.range(1)));
    // The shape bound b = sin^2 of the smallest angle (B = 1 / (2 sin a)).
    const double sa = std::sin(kMinAngle * M_PI / 180);
    std::vector<std::vector<CDT::Point>> rings;
    for (const auto& r : d.rings) {
        rings.emplace_back();
        for (const DM_VTEX& p : r) rings.back().push_back(CDT::Point(p.x, p.y));
    }
    // Seeds inside the domains: the bounded regions holding one are meshed.
    std::vector<CDT::Point> seeds;
    for (const DM_VTEX& p : d.seeds) seeds.push_back(CDT::Point(p.x, p.y));
    Stats s;
    for (auto _ : state) {
        CDT cdt;
        for (const auto& r : rings) cdt.insert_constraint(r.begin(), r.end(), true);
        CGAL::refine_Delaunay_mesh_2(cdt, seeds.begin(), seeds.end(), Criteria(sa * sa, edge),
                                     true);
        state.PauseTiming();
        s = Stats{};
        s.nodes = static_cast<double>(cdt.number_of_vertices());
        for (auto f : cdt.finite_face_handles())
            if (f->is_in_domain()) {
                auto p = [&](int k) {
                    return DM_VTEX{f->vertex(k)->point().x(), f->vertex(k)->point().y()};
                };
                s.Add(p(0), p(1), p(2));
            }
        state.ResumeTiming();
    }
    s.Report(state);
}
#endif

#ifdef ZEL_BENCH_GMSH
void BM_MeshGmsh(benchmark::State& state) {
    const Case& d = CaseOf(static_cast<int>(state.range(0)));
    const double edge = EdgeFor(d, static_cast<double>(state.range(1)));
    gmsh::initialize();
    gmsh::option::setNumber("General.Terminal", 0);
    gmsh::option::setNumber("General.NumThreads", 1);
    gmsh::option::setNumber("Mesh.Algorithm", 5);  // Delaunay
    gmsh::option::setNumber("Mesh.MeshSizeMax", edge);
    gmsh::option::setNumber("Mesh.MeshSizeFromCurvature", 0);
    Stats s;
    for (auto _ : state) {
        gmsh::clear();
        gmsh::model::add("bench");
        // Points and lines shared by neighbouring domains are one entity, so
        // that their meshes conform as ours do.
        std::map<std::pair<double, double>, int> pointAt;
        std::map<std::pair<int, int>, int> lineOf;
        std::vector<int> loopOf(d.rings.size());
        for (size_t r = 0; r < d.rings.size(); ++r) {
            std::vector<int> pts, lines;
            for (const DM_VTEX& p : d.rings[r]) {
                auto [it, fresh] = pointAt.try_emplace({p.x, p.y}, 0);
                if (fresh) it->second = gmsh::model::geo::addPoint(p.x, p.y, 0, edge);
                pts.push_back(it->second);
            }
            for (size_t i = 0; i < pts.size(); ++i) {
                const int a = pts[i], b = pts[(i + 1) % pts.size()];
                auto back = lineOf.find({b, a});
                if (back != lineOf.end()) {
                    lines.push_back(-back->second);
                    continue;
                }
                auto [it, fresh] = lineOf.try_emplace({a, b}, 0);
                if (fresh) it->second = gmsh::model::geo::addLine(a, b);
                lines.push_back(it->second);
            }
            loopOf[r] = gmsh::model::geo::addCurveLoop(lines);
        }
        for (const auto& loop : d.loops) {
            std::vector<int> loops;
            for (int r : loop) loops.push_back(loopOf[r]);
            gmsh::model::geo::addPlaneSurface(loops);
        }
        gmsh::model::geo::synchronize();
        gmsh::model::mesh::generate(2);
        state.PauseTiming();
        std::vector<std::size_t> tags;
        std::vector<double> xyz, param;
        gmsh::model::mesh::getNodes(tags, xyz, param);
        std::vector<DM_VTEX> at;
        std::size_t maxTag = 0;
        for (std::size_t t : tags) maxTag = std::max(maxTag, t);
        at.resize(maxTag + 1);
        for (size_t i = 0; i < tags.size(); ++i) at[tags[i]] = {xyz[3 * i], xyz[3 * i + 1]};
        std::vector<std::size_t> elems, nodes;
        gmsh::model::mesh::getElementsByType(2, elems, nodes);
        s = Stats{};
        s.nodes = static_cast<double>(tags.size());
        for (size_t e = 0; e < elems.size(); ++e)
            s.Add(at[nodes[3 * e]], at[nodes[3 * e + 1]], at[nodes[3 * e + 2]]);
        state.ResumeTiming();
    }
    gmsh::finalize();
    s.Report(state);
}
#endif

// The plate and the square with holes at 20k, 80k and 320k triangles; the
// coastline at 100k and 400k; the subdivision and the drawings at 20k and 80k.
void Sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"family", "n"});
    for (int family : {0, 1})
        for (int n : {20000, 80000, 320000}) b->Args({family, n});
    for (int n : {100000, 400000}) b->Args({2, n});
    for (int family : {3, 4, 5, 6})
        for (int n : {20000, 80000}) b->Args({family, n});
    b->Unit(benchmark::kMillisecond);
}

// gmsh at 20k and 80k only: at 320k one mesh takes it several seconds. Not
// on the coastline (one mesh did not end within 10 minutes) nor on the text
// clutter (its hundreds of small domains: one mesh did not end within 10
// minutes at 20k, nor at 2k, where it had taken over 210 s of processor
// time).
void GmshSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"family", "n"});
    for (int family : {0, 1, 3, 4, 6})
        for (int n : {20000, 80000}) b->Args({family, n});
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_MeshZel)->Apply(Sizes);
#ifdef ZEL_BENCH_CGAL
BENCHMARK(BM_MeshCgal)->Apply(Sizes);
#endif
#ifdef ZEL_BENCH_GMSH
BENCHMARK(BM_MeshGmsh)->Apply(GmshSizes);
#endif
