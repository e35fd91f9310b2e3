// Quality refinement: the angle bound holds away from small input angles and
// refinement ends at 30 degrees and beyond; size bounds hold globally and per
// domain; the vertex budget stops refinement with a valid mesh; quadratic
// elements put boundary mid-side nodes on their arcs.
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
using zel::lib::MMesh;
using zel::lib::MMesher;
using zel_test::TestDomain;

double SmallestAngle(const MMesh& m, int t) {
    const auto& n = m.GetNodes();
    const int* v = m.GetTriangles()[t].node;
    double best = 180;
    for (int i = 0; i < 3; ++i) {
        const DM_VTEX& a = n[v[i]];
        const DM_VTEX& b = n[v[(i + 1) % 3]];
        const DM_VTEX& c = n[v[(i + 2) % 3]];
        double ux = b.x - a.x, uy = b.y - a.y, wx = c.x - a.x, wy = c.y - a.y;
        best = std::min(best,
                        std::atan2(std::fabs(ux * wy - uy * wx), ux * wx + uy * wy) * 180 / M_PI);
    }
    return best;
}

std::vector<DM_VTEX> Polygon(DM_VTEX c, double r, int n, double phase = 0) {
    std::vector<DM_VTEX> p;
    for (int i = 0; i < n; ++i)
        p.push_back({c.x + r * std::cos(phase + 2 * M_PI * i / n),
                     c.y + r * std::sin(phase + 2 * M_PI * i / n)});
    return p;
}

// Domains whose input angles are all 60 degrees or more: the bound must hold
// for every triangle.
TEST(MesherRefinement, MeetsTheAngleBoundEverywhereWithoutSmallInputAngles) {
    TestDomain plate;
    plate.outer = {{0, 0}, {4, 0}, {4, 2}, {0, 2}};
    plate.holes = {Polygon({1, 1}, 0.5, 24), {{2.6, 0.6}, {3.4, 0.6}, {3.4, 1.4}, {2.6, 1.4}}};
    TestDomain ell;
    ell.outer = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    ell.holes = {Polygon({0.5, 0.5}, 0.01, 6)};  // a tiny feature far smaller than the rest
    struct Case {
        const TestDomain* dom;
        double angle, maxArea;
    };
    const Case cases[] = {{&plate, 20, 0},   {&plate, 30, 0.01}, {&plate, 33, 0},
                          {&ell, 20, 0.001}, {&ell, 30, 0},      {&ell, 34, 0}};
    for (const Case& c : cases) {
        MMesher m;
        m.SetMinAngle(c.angle);
        m.SetMaxArea(c.maxArea);
        ASSERT_EQ(zel_test::AddTo(m, *c.dom), 0);
        MMesh mesh;
        ASSERT_EQ(m.Run(mesh), 1);
        std::string what = "angle " + std::to_string(c.angle);
        zel_test::CheckMesh(mesh, {*c.dom}, what.c_str());
        zel_test::CheckRingsCovered(mesh, {*c.dom}, 1e-9);
        const auto& r = m.GetReport();
        EXPECT_EQ(r.budgetReached, 0) << what;
        EXPECT_EQ(r.belowBound, 0) << what;
        double smallest = 180;
        for (int t = 0; t < mesh.GetTriangles().GetCount(); ++t) {
            smallest = std::min(smallest, SmallestAngle(mesh, t));
            if (c.maxArea > 0) {
                EXPECT_LE(zel_test::TriArea(mesh, t), c.maxArea);
            }
        }
        EXPECT_GE(smallest, c.angle - 1e-9) << what;
        EXPECT_NEAR(r.minAngle, smallest, 1e-9) << what;
    }
}

// Random domains have sharp input corners, tiny sides and crossing
// segments: refinement still ends well within the budget, and every
// triangle below the bound is one the report explains.
TEST(MesherRefinement, RandomDomainsEndAndExplainEveryMiss) {
    std::mt19937 rng(7031);
    for (double angle : {20.0, 30.0}) {
        for (int round = 0; round < 12; ++round) {
            zel_test::RandomCase c = zel_test::MakeRandomCase(rng);
            double scale = round % 3 == 0 ? 1e-6 : round % 3 == 1 ? 1 : 1e6;
            c.Map(scale, {0, 0});
            MMesher m;
            m.SetMinAngle(angle);
            m.SetMaxArea(0.01 * scale * scale);
            m.SetVertexBudget(200000);
            c.AddTo(m);
            MMesh mesh;
            ASSERT_EQ(m.Run(mesh), 1);
            std::string what = "angle " + std::to_string(angle) + " round " + std::to_string(round);
            zel_test::CheckMesh(mesh, {c.dom}, what.c_str());
            zel_test::CheckRingsCovered(mesh, {c.dom}, 1e-9 * scale);
            for (const auto& s : c.segs)
                zel_test::CheckSegmentCovered(mesh, 0, s.a, s.b, 1e-9 * scale);
            const auto& r = m.GetReport();
            EXPECT_EQ(r.budgetReached, 0) << what;
            int below = 0;
            for (int t = 0; t < mesh.GetTriangles().GetCount(); ++t)
                if (SmallestAngle(mesh, t) < angle - 1e-9) ++below;
            EXPECT_EQ(r.belowBound, below) << what;
            EXPECT_EQ(r.belowNearSmallInput, r.belowBound) << what;
            if (HasFailure()) return;
        }
    }
}

TEST(MesherRefinement, SizeBoundsHoldGloballyAndPerDomain) {
    TestDomain left, right;
    left.outer = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    right.outer = {{1, 0}, {3, 0}, {3, 1}, {1, 1}};
    MMesher m;
    ASSERT_EQ(zel_test::AddTo(m, left), 0);
    ASSERT_EQ(zel_test::AddTo(m, right), 1);
    m.SetMaxArea(0.01);
    m.SetDomainMaxArea(0, 0.001);
    m.SetDomainMaxEdge(1, 0.1);
    MMesh mesh;
    ASSERT_EQ(m.Run(mesh), 1);
    zel_test::CheckMesh(mesh, {left, right}, "sizes");
    const auto& n = mesh.GetNodes();
    int count[2] = {0, 0};
    for (int t = 0; t < mesh.GetTriangles().GetCount(); ++t) {
        const auto& tri = mesh.GetTriangles()[t];
        ++count[tri.domain];
        EXPECT_LE(zel_test::TriArea(mesh, t), tri.domain == 0 ? 0.001 : 0.01);
        if (tri.domain == 1) {
            for (int i = 0; i < 3; ++i) {
                const DM_VTEX& a = n[tri.node[i]];
                const DM_VTEX& b = n[tri.node[(i + 1) % 3]];
                EXPECT_LE(std::hypot(a.x - b.x, a.y - b.y), 0.1 * (1 + 1e-12));
            }
        }
    }
    EXPECT_GE(count[0], 1000);  // area 1 at most 0.001 a triangle
    EXPECT_GE(count[1], 200);
}

TEST(MesherRefinement, BudgetStopsWithAValidMesh) {
    TestDomain d;
    d.outer = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    d.holes = {Polygon({0.5, 0.5}, 0.2, 40)};
    MMesher m;
    m.SetMaxArea(1e-6);
    m.SetVertexBudget(500);
    ASSERT_EQ(zel_test::AddTo(m, d), 0);
    MMesh mesh;
    ASSERT_EQ(m.Run(mesh), 1);
    EXPECT_EQ(m.GetReport().budgetReached, 1);
    EXPECT_LE(m.GetReport().nodes, 500);
    EXPECT_GE(m.GetReport().nodes, 400);
    zel_test::CheckMesh(mesh, {d}, "budget");
    zel_test::CheckRingsCovered(mesh, {d}, 1e-9);
}

// A disc with a square hole; the disc's ring edges are tagged as arcs of
// its circle. Quadratic: boundary mid-side nodes on the circle, the others
// at the middle of their side, one per side shared by its two triangles.
TEST(MesherRefinement, QuadraticNodesLieOnArcs) {
    const double R = 2;
    MESH_RING disc;
    for (const DM_VTEX& p : Polygon({1, 1}, R, 16)) {
        disc.points.Add(p);
        disc.edges.Add({5, 1, 1, 1});
    }
    MArray<MESH_RING> holes;
    holes.Add(zel_test::MakeRing({{0.5, 0.5}, {1.5, 0.5}, {1.5, 1.5}, {0.5, 1.5}}, {6, 6, 6, 6}));
    MMesher m;
    m.SetOrder(2);
    m.SetMaxArea(0.05);
    ASSERT_EQ(m.AddDomain(disc, holes), 0);
    MMesh mesh;
    ASSERT_EQ(m.Run(mesh), 1);
    ASSERT_EQ(mesh.GetOrder(), 2);
    const auto& n = mesh.GetNodes();
    std::map<std::pair<int, int>, int> midOf;
    for (const auto& t : mesh.GetTriangles()) {
        for (int i = 0; i < 3; ++i) {
            int a = t.node[i], b = t.node[(i + 1) % 3], mid = t.node[3 + i];
            ASSERT_GE(mid, 0);
            auto key = std::minmax(a, b);
            auto it = midOf.find(key);
            if (it != midOf.end()) {
                EXPECT_EQ(it->second, mid);
            }
            midOf[key] = mid;
        }
    }
    int onArc = 0;
    for (const auto& e : mesh.GetEdges()) {
        auto key = std::minmax(e.node[0], e.node[1]);
        EXPECT_EQ(e.node[2], midOf[key]);
        const DM_VTEX& mid = n[e.node[2]];
        if (e.curve == 5) {
            EXPECT_NEAR(std::hypot(mid.x - 1, mid.y - 1), R, 1e-12);
            ++onArc;
        } else {
            EXPECT_EQ(e.curve, 6u);
        }
        midOf.erase(key);
    }
    EXPECT_GE(onArc, 16);
    for (const auto& [key, mid] : midOf) {  // interior sides: at the middle
        const DM_VTEX& a = n[key.first];
        const DM_VTEX& b = n[key.second];
        EXPECT_DOUBLE_EQ(n[mid].x, 0.5 * (a.x + b.x));
        EXPECT_DOUBLE_EQ(n[mid].y, 0.5 * (a.y + b.y));
    }
}

}  // namespace
