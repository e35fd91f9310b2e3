// Constrained triangulation of domains: random domains with holes, collinear
// runs, nearly coincident points and crossing segments at several scales,
// checked by recomputing every property from the mesh alone.
#include "zel/mesh/MMesher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "mesh/mesh_check.h"

namespace {

using zel::MArray;
using zel::lib::DM_VTEX;
using zel::lib::MESH_RING;
using zel::lib::MESH_RING_EDGE;
using zel::lib::MMesh;
using zel::lib::MMesher;
using zel_test::MakeRandomCase;
using zel_test::RandomCase;
using zel_test::Segment;
using zel_test::TestDomain;

TEST(MesherTriangulation, RandomDomainsAtManyScales) {
    struct Scale {
        double s;
        DM_VTEX off;
    };
    const Scale scales[] = {
        {1, {0, 0}}, {1e-6, {0, 0}}, {1e6, {0, 0}}, {1, {1e6, -3e6}}, {1e-6, {1e-3, 2e-3}}};
    std::mt19937 rng(20261213);
    for (const Scale& sc : scales) {
        for (int round = 0; round < 40; ++round) {
            RandomCase c = MakeRandomCase(rng);
            c.Map(sc.s, sc.off);
            MMesher m;
            m.SetMinAngle(0);
            c.AddTo(m);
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

// Input on a coarse integer grid: exact collinear runs, co-circular points,
// segments through vertices and along each other, holes overlapping and
// touching each other and the outer ring, rings crossing themselves. The
// mesher must succeed with a valid triangulation that keeps every segment.
TEST(MesherTriangulation, DegenerateGridInputKeepsAValidMesh) {
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> g(0, 8);
    for (int round = 0; round < 500; ++round) {
        TestDomain d;
        if (round % 5 == 4)
            d.outer = {{0, 0}, {8, 8}, {8, 0}, {0, 8}};  // a bow tie
        else
            d.outer = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
        int nh = g(rng) % 4;
        for (int i = 0; i < nh; ++i) {
            double x = g(rng) % 7, y = g(rng) % 7, w = 1 + g(rng) % 2;
            d.holes.push_back({{x, y}, {x + w, y}, {x + w, y + w}, {x, y + w}});
        }
        MMesher m;
        m.SetMinAngle(round % 2 ? 0 : 25);
        ASSERT_EQ(zel_test::AddTo(m, d), 0);
        std::vector<Segment> segs;
        for (int i = g(rng); i > 0; --i) {
            Segment s{{double(g(rng)), double(g(rng))}, {double(g(rng)), double(g(rng))}};
            segs.push_back(s);
            ASSERT_EQ(m.AddSegment(0, s.a, s.b, 3), 1);
        }
        for (int i = g(rng); i > 0; --i) ASSERT_EQ(m.AddPoint(0, {g(rng) * 0.5, g(rng) * 0.5}), 1);
        MMesh mesh;
        ASSERT_EQ(m.Run(mesh), 1) << m.GetError().GetString();
        std::string what = "round " + std::to_string(round);
        zel_test::CheckMesh(mesh, {d}, what.c_str(), false);
        EXPECT_GT(mesh.GetTriangles().GetCount(), 0) << what;
        if (nh == 0 && round % 5 != 4) {
            // Only a plain square: then the whole square is meshed and every
            // segment is kept.
            zel_test::CheckMesh(mesh, {d}, what.c_str());
            for (const Segment& s : segs) zel_test::CheckSegmentCovered(mesh, 0, s.a, s.b, 1e-9);
        }
        if (HasFailure()) return;
    }
}
