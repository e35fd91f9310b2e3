// Constrained triangulation of domains: random domains with holes, collinear
// runs, nearly coincident points and crossing segments at several scales,
// checked by recomputing every property from the mesh alone.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "mesh/mesh_check.h"
#include "zel/mesh/MMesher.h"

namespace {

using zel::MArray;
using zel::lib::DM_VTEX;
using zel::lib::MESH_RING;
using zel::lib::MESH_RING_EDGE;
using zel::lib::MMesh;
using zel::lib::MMesher;
using zel_test::TestDomain;

struct Segment {
    DM_VTEX a, b;
};

// A square [-1, 1]^2 with extra points on its sides (exactly collinear runs),
// some pulled inward, a repeated corner and a nearly coincident one; star
// holes around (+-0.4, +-0.4), sometimes two square holes touching at the
// origin, sometimes a hole with a tiny side; segments and points in the
// free strip x in [0.6, 0.85], some crossing.
struct RandomCase {
    TestDomain dom;
    std::vector<Segment> segs;
    std::vector<DM_VTEX> points;
};

RandomCase MakeRandomCase(std::mt19937& rng) {
    std::uniform_real_distribution<double> u(0, 1);
    RandomCase c;
    auto& out = c.dom.outer;
    const DM_VTEX corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int side = 0; side < 4; ++side) {
        DM_VTEX a = corners[side], b = corners[(side + 1) % 4];
        out.push_back(a);
        if (u(rng) < 0.3) out.push_back(a);  // a repeated point
        if (u(rng) < 0.3) out.push_back({a.x + 1e-13 * (b.x - a.x), a.y + 1e-13 * (b.y - a.y)});
        int k = static_cast<int>(u(rng) * 6);
        std::vector<double> ts;
        for (int i = 0; i < k; ++i) ts.push_back(0.05 + 0.9 * u(rng));
        std::sort(ts.begin(), ts.end());
        for (double t : ts) {
            DM_VTEX p{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
            // Sides are axis-parallel, so these points are exactly on them
            // unless pulled inward.
            if (side % 2 == 0) p.x = a.x + std::round(t * 1024) / 1024 * (b.x - a.x);
            else p.y = a.y + std::round(t * 1024) / 1024 * (b.y - a.y);
            if (u(rng) < 0.25) {
                double pull = 0.1 * u(rng);
                p.x -= pull * (p.x > 0.999 ? 1 : p.x < -0.999 ? -1 : 0);
                p.y -= pull * (p.y > 0.999 ? 1 : p.y < -0.999 ? -1 : 0);
            }
            if (out.back().x != p.x || out.back().y != p.y) out.push_back(p);
        }
    }
    const DM_VTEX centres[4] = {{-0.4, -0.4}, {0.4, -0.4}, {0.4, 0.4}, {-0.4, 0.4}};
    for (const DM_VTEX& ctr : centres) {
        if (u(rng) < 0.3) continue;
        int n = 3 + static_cast<int>(u(rng) * 8);
        std::vector<DM_VTEX> h;
        for (int i = 0; i < n; ++i) {
            double ang = 2 * M_PI * (i + 0.8 * u(rng)) / n;
            double r = 0.05 + 0.1 * u(rng);
            h.push_back({ctr.x + r * std::cos(ang), ctr.y + r * std::sin(ang)});
        }
        if (u(rng) < 0.3) {  // a tiny side
            DM_VTEX q = h[0];
            h.insert(h.begin() + 1, {q.x + 1e-7 * (h[1].x - q.x), q.y + 1e-7 * (h[1].y - q.y)});
        }
        if (u(rng) < 0.5) std::reverse(h.begin(), h.end());
        c.dom.holes.push_back(h);
    }
    if (u(rng) < 0.5) {  // two holes touching at one corner
        c.dom.holes.push_back({{-0.2, -0.2}, {0, -0.2}, {0, 0}, {-0.2, 0}});
        c.dom.holes.push_back({{0, 0}, {0, 0.2}, {0.2, 0.2}, {0.2, 0}});
    }
    int ns = static_cast<int>(u(rng) * 5);
    for (int i = 0; i < ns; ++i)
        c.segs.push_back({{0.6 + 0.25 * u(rng), -0.85 + 1.7 * u(rng)},
                          {0.6 + 0.25 * u(rng), -0.85 + 1.7 * u(rng)}});
    int np = static_cast<int>(u(rng) * 20);
    for (int i = 0; i < np; ++i) c.points.push_back({0.6 + 0.25 * u(rng), -0.85 + 1.7 * u(rng)});
    return c;
}

DM_VTEX Map(DM_VTEX p, double scale, DM_VTEX off) { return {p.x * scale + off.x, p.y * scale + off.y}; }

TEST(MesherTriangulation, RandomDomainsAtManyScales) {
    struct Scale {
        double s;
        DM_VTEX off;
    };
    const Scale scales[] = {{1, {0, 0}}, {1e-6, {0, 0}}, {1e6, {0, 0}}, {1, {1e6, -3e6}},
                            {1e-6, {1e-3, 2e-3}}};
    std::mt19937 rng(20261213);
    for (const Scale& sc : scales) {
        for (int round = 0; round < 40; ++round) {
            RandomCase c = MakeRandomCase(rng);
            auto map = [&](DM_VTEX p) { return Map(p, sc.s, sc.off); };
            for (auto& p : c.dom.outer) p = map(p);
            for (auto& h : c.dom.holes)
                for (auto& p : h) p = map(p);
            for (auto& s : c.segs) s = {map(s.a), map(s.b)};
            for (auto& p : c.points) p = map(p);
            MMesher m;
            m.SetMinAngle(0);
            ASSERT_EQ(zel_test::AddTo(m, c.dom), 0);
            for (const Segment& s : c.segs) ASSERT_EQ(m.AddSegment(0, s.a, s.b, 9), 1);
            for (const DM_VTEX& p : c.points) ASSERT_EQ(m.AddPoint(0, p), 1);
            MMesh mesh;
            ASSERT_EQ(m.Run(mesh), 1) << m.GetError().GetString();
            std::string what = "scale " + std::to_string(sc.s) + " round " + std::to_string(round);
            zel_test::CheckMesh(mesh, {c.dom}, what.c_str());
            double tol = 1e-9 * sc.s;
            zel_test::CheckRingsCovered(mesh, {c.dom}, tol);
            // Crossing segments are split at their crossing, off the exact
            // line by rounding only.
            for (const Segment& s : c.segs) zel_test::CheckSegmentCovered(mesh, 0, s.a, s.b, tol);
            EXPECT_EQ(m.GetReport().triangles, mesh.GetTriangles().GetCount());
            EXPECT_EQ(m.GetReport().nodes, mesh.GetNodes().GetCount());
            if (HasFailure()) return;
        }
    }
}

TEST(MesherTriangulation, CrossingsAndMergesAreReported) {
    // A square with an X of two segments, a third along a side's first half
    // (collinear with it), a repeated and a nearly coincident corner.
    TestDomain d;
    d.outer = {{0, 0}, {1e-13, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}};
    MMesher m;
    m.SetMinAngle(0);
    ASSERT_EQ(zel_test::AddTo(m, d), 0);
    ASSERT_EQ(m.AddSegment(0, {0, 0}, {1, 1}, 1), 1);
    ASSERT_EQ(m.AddSegment(0, {1, 0}, {0, 1}, 2), 1);
    ASSERT_EQ(m.AddSegment(0, {0, 0}, {0.5, 0}, 3), 1);
    MMesh mesh;
    ASSERT_EQ(m.Run(mesh), 1);
    zel_test::CheckMesh(mesh, {d}, "x");
    EXPECT_EQ(m.GetReport().splitCrossings, 1);
    EXPECT_EQ(m.GetReport().mergedPoints, 1);
    EXPECT_EQ(m.GetReport().nodes, 6);  // corners, the crossing, the collinear segment's end
    EXPECT_EQ(m.GetReport().triangles, 5);
    zel_test::CheckSegmentCovered(mesh, 0, {0, 0}, {1, 1}, 1e-12);
    zel_test::CheckSegmentCovered(mesh, 0, {1, 0}, {0, 1}, 1e-12);
}

TEST(MesherTriangulation, NeighbouringDomainsConformAndKeepCurves) {
    // Two squares sharing the side x = 1; only the right one has a point on
    // it, a hole of the left one touches it at (1, 0.5), and the rings run
    // opposite ways.
    TestDomain left, right;
    left.outer = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    left.outerCurves = {10, 11, 12, 13};
    left.holes = {{{0.5, 0.4}, {1, 0.5}, {0.5, 0.6}}};
    right.outer = {{1, 1}, {2, 1}, {2, 0}, {1, 0}, {1, 0.25}};  // clockwise
    right.outerCurves = {20, 21, 22, 23, 24};
    MMesher m;
    m.SetMinAngle(0);
    ASSERT_EQ(zel_test::AddTo(m, left), 0);
    ASSERT_EQ(zel_test::AddTo(m, right), 1);
    MMesh mesh;
    ASSERT_EQ(m.Run(mesh), 1);
    zel_test::CheckMesh(mesh, {left, right}, "two");
    zel_test::CheckRingsCovered(mesh, {left, right}, 1e-12);
    // Every boundary edge is a side of a triangle of its domain, and carries
    // the curve of the ring edge it lies on in that domain.
    std::map<std::pair<int, int>, int> owner;
    const auto& tris = mesh.GetTriangles();
    for (const auto& t : tris)
        for (int i = 0; i < 3; ++i) owner[{t.node[i], t.node[(i + 1) % 3]}] = t.domain;
    const auto& n = mesh.GetNodes();
    int shared = 0;
    for (const auto& e : mesh.GetEdges()) {
        auto it = owner.find({e.node[0], e.node[1]});
        ASSERT_TRUE(it != owner.end());
        EXPECT_EQ(it->second, e.domain);
        DM_VTEX p = n[e.node[0]], q = n[e.node[1]];
        DM_VTEX mid{(p.x + q.x) / 2, (p.y + q.y) / 2};
        uint32_t expect = 0;
        if (mid.x == 1 && e.domain == 0) expect = 11;
        if (mid.x == 1 && e.domain == 1) expect = mid.y > 0.25 ? 24 : 23;
        if (mid.x == 1) ++shared;
        if (mid.y == 0 && mid.x < 1) expect = 10;
        if (mid.y == 0 && mid.x > 1) expect = 22;
        if (mid.y == 1 && mid.x > 1) expect = 20;
        if (expect) {
            EXPECT_EQ(e.curve, expect) << mid.x << "," << mid.y << " domain " << e.domain;
        }
    }
    // The shared side is split at (1, 0.25) and (1, 0.5) for both domains.
    EXPECT_EQ(shared, 3 + 3);
}

TEST(MesherInput, RefusesWhatCannotBeMeshed) {
    MESH_RING tri;
    tri.points.Add({0, 0});
    tri.points.Add({1, 0});
    tri.points.Add({0, 1});
    MESH_RING two;
    two.points.Add({0, 0});
    two.points.Add({1, 0});
    MESH_RING tags = tri;
    tags.edges.Add({1, 0, 0, 0});
    MESH_RING nan = tri;
    nan.points[1].x = std::nan("");
    struct Case {
        const MESH_RING* outer;
        const MESH_RING* hole;
    };
    const Case cases[] = {{&two, nullptr}, {&tags, nullptr}, {&nan, nullptr}, {&tri, &two}};
    for (const Case& c : cases) {
        MMesher m;
        MArray<MESH_RING> holes;
        if (c.hole) holes.Add(*c.hole);
        EXPECT_EQ(m.AddDomain(*c.outer, holes), -1);
        EXPECT_FALSE(m.GetError().IsEmpty());
    }
    MMesher m;
    MMesh mesh;
    EXPECT_EQ(m.Run(mesh), 0);
    EXPECT_FALSE(m.GetError().IsEmpty());
    EXPECT_EQ(m.AddPoint(0, {0, 0}), 0);
    ASSERT_EQ(m.AddDomain(tri, {}), 0);
    EXPECT_EQ(m.AddSegment(1, {0, 0}, {1, 1}, 0), 0);
    EXPECT_EQ(m.AddPoint(0, {0.1, std::nan("")}), 0);
    // A ring that collapses to a point after merging meshes to nothing.
    MESH_RING speck;
    for (int i = 0; i < 3; ++i) speck.points.Add({5 + i * 1e-14, 5});
    ASSERT_EQ(m.AddDomain(speck, {}), 1);
    ASSERT_EQ(m.Run(mesh), 1) << m.GetError().GetString();
    EXPECT_EQ(mesh.GetTriangles().GetCount(), 1);
}

}  // namespace
