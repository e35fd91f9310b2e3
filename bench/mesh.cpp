// Meshing domains: the library's mesher against CGAL's 2D Delaunay mesher
// (Delaunay_mesh_size_criteria_2 with the same angle and edge bounds) and
// gmsh's 2D Delaunay mesher (the same edge bound; it takes no angle bound),
// each when installed. Both peers are GPL: they are built into this
// benchmark program only, never into the library.
//
// Domains: the plate of the samples (rounded outline, bore, four bolt holes,
// a slot, drawn as chords) and a square with a 6 x 6 grid of round holes of
// several sizes. The argument is the triangle count aimed at: the edge bound
// is the side of an equilateral triangle of area / count. Counters: nodes,
// triangles, triangles per second, the smallest angle, the share of
// triangles below the angle bound, and the angle histogram (share of
// triangles whose smallest angle lies in each 10-degree band).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "zel/math/geometry.h"
#include "zel/mesh/MMesher.h"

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

struct Domain {
    Ring outer;
    std::vector<Ring> holes;
    std::vector<DM_VTEX> seeds;  // a point inside each hole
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

double Area(const Ring& r) {
    return zel::lib::ring_signed_area_2d(r.points.data(), static_cast<int>(r.points.size()));
}

Domain Plate() {
    Domain d;
    const double w = 160, h = 100, c = 10;
    const double q = M_PI / 2;
    Arc(d.outer, w - c, c, c, -q, q, 16, true);
    Arc(d.outer, w - c, h - c, c, 0, q, 16, true);
    Arc(d.outer, c, h - c, c, q, q, 16, true);
    Arc(d.outer, c, c, c, 2 * q, q, 16, true);
    d.holes.push_back(Circle(60, 50, 20, 96));
    d.seeds.push_back({60, 50});
    for (DM_VTEX b : {DM_VTEX{15, 15}, {145, 15}, {145, 85}, {15, 85}}) {
        d.holes.push_back(Circle(b.x, b.y, 4, 32));
        d.seeds.push_back(b);
    }
    Ring slot;  // clockwise: right end, bottom, left end, top
    Arc(slot, 120, 50, 5, q, -2 * q, 24, true);
    Arc(slot, 100, 50, 5, -q, -2 * q, 24, true);
    d.holes.push_back(slot);
    d.seeds.push_back({110, 50});
    return d;
}

Domain Holes() {
    Domain d;
    d.outer.points = {{0, 0}, {120, 0}, {120, 120}, {0, 120}};
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 6; ++i) {
            const double cx = 10 + 20 * i, cy = 10 + 20 * j;
            d.holes.push_back(Circle(cx, cy, 1.5 + 1.2 * ((i + 2 * j) % 7), 40));
            d.seeds.push_back({cx, cy});
        }
    return d;
}

const Domain& DomainOf(int family) {
    static const Domain plate = [] {
        Domain d = Plate();
        d.area = Area(d.outer);
        for (const Ring& r : d.holes) d.area += Area(r);
        return d;
    }();
    static const Domain holes = [] {
        Domain d = Holes();
        d.area = Area(d.outer);
        for (const Ring& r : d.holes) d.area += Area(r);
        return d;
    }();
    return family == 0 ? plate : holes;
}

// The edge bound that gives about `count` triangles over the domain.
double EdgeFor(const Domain& d, double count) {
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

zel::lib::MESH_RING ToRing(const Ring& r) {
    zel::lib::MESH_RING m;
    for (const DM_VTEX& p : r.points) m.points.Add(p);
    return m;
}

void BM_MeshZel(benchmark::State& state) {
    const Domain& d = DomainOf(static_cast<int>(state.range(0)));
    const double edge = EdgeFor(d, static_cast<double>(state.range(1)));
    const zel::lib::MESH_RING outer = ToRing(d.outer);
    zel::MArray<zel::lib::MESH_RING> holes;
    for (const Ring& r : d.holes) holes.Add(ToRing(r));
    zel::lib::MMesh mesh;
    for (auto _ : state) {
        zel::lib::MMesher mesher;
        mesher.AddDomain(outer, holes);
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
    const Domain& d = DomainOf(static_cast<int>(state.range(0)));
    const double edge = EdgeFor(d, static_cast<double>(state.range(1)));
    // The shape bound b = sin^2 of the smallest angle (B = 1 / (2 sin a)).
    const double sa = std::sin(kMinAngle * M_PI / 180);
    std::vector<std::vector<CDT::Point>> rings;
    for (const Ring* r : [&] {
             std::vector<const Ring*> all{&d.outer};
             for (const Ring& h : d.holes) all.push_back(&h);
             return all;
         }()) {
        rings.emplace_back();
        for (const DM_VTEX& p : r->points) rings.back().push_back(CDT::Point(p.x, p.y));
    }
    std::vector<CDT::Point> seeds;
    for (const DM_VTEX& p : d.seeds) seeds.push_back(CDT::Point(p.x, p.y));
    Stats s;
    for (auto _ : state) {
        CDT cdt;
        for (const auto& r : rings) cdt.insert_constraint(r.begin(), r.end(), true);
        CGAL::refine_Delaunay_mesh_2(cdt, seeds.begin(), seeds.end(), Criteria(sa * sa, edge),
                                     false);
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
    const Domain& d = DomainOf(static_cast<int>(state.range(0)));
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
        std::vector<int> loops;
        auto addRing = [&](const Ring& r) {
            std::vector<int> pts, lines;
            for (const DM_VTEX& p : r.points)
                pts.push_back(gmsh::model::geo::addPoint(p.x, p.y, 0, edge));
            for (size_t i = 0; i < pts.size(); ++i)
                lines.push_back(gmsh::model::geo::addLine(pts[i], pts[(i + 1) % pts.size()]));
            loops.push_back(gmsh::model::geo::addCurveLoop(lines));
        };
        addRing(d.outer);
        for (const Ring& h : d.holes) addRing(h);
        gmsh::model::geo::addPlaneSurface(loops);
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

// Families: 0 the plate, 1 the square with holes; 20k, 80k and 320k triangles.
void Sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"family", "n"});
    for (int family : {0, 1})
        for (int n : {20000, 80000, 320000}) b->Args({family, n});
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_MeshZel)->Apply(Sizes);
#ifdef ZEL_BENCH_CGAL
BENCHMARK(BM_MeshCgal)->Apply(Sizes);
#endif
#ifdef ZEL_BENCH_GMSH
BENCHMARK(BM_MeshGmsh)->Apply(Sizes);
#endif
