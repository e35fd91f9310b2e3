// Quality refinement: the angle bound holds away from small input angles and
// refinement ends at 30 degrees and beyond; on coastline-like domains every
// triangle below the bound lies at a sharp input corner; size bounds hold
// globally and per domain; the vertex budget stops refinement with a valid mesh; quadratic
// elements put boundary mid-side nodes on their arcs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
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
        double angle, maxArea, maxEdge;
    };
    // With a size bound, triangles too large and too thin at once are common
    // (next to the tiny hole above all); thin ones with a side over the edge
    // bound get off-centres. Both must end too, past 30 degrees.
    const Case cases[] = {{&plate, 20, 0, 0},    {&plate, 30, 0.01, 0}, {&plate, 33, 0, 0},
                          {&plate, 33, 0.01, 0}, {&plate, 33, 0, 0.1},  {&ell, 20, 0.001, 0},
                          {&ell, 30, 0, 0},      {&ell, 34, 0, 0},      {&ell, 34, 0.001, 0},
                          {&ell, 34, 0, 0.05},   {&ell, 20, 0, 0.05}};
    for (const Case& c : cases) {
        MMesher m;
        m.SetMinAngle(c.angle);
        m.SetMaxArea(c.maxArea);
        m.SetMaxEdge(c.maxEdge);
        ASSERT_EQ(zel_test::AddTo(m, *c.dom), 0);
        MMesh mesh;
        ASSERT_EQ(m.Run(mesh), 1);
        std::string what = "angle " + std::to_string(c.angle) + " area " +
                           std::to_string(c.maxArea) + " edge " + std::to_string(c.maxEdge);
        zel_test::CheckMesh(mesh, {*c.dom}, what.c_str());
        zel_test::CheckRingsCovered(mesh, {*c.dom}, 1e-9);
        const auto& r = m.GetReport();
        EXPECT_EQ(r.budgetReached, 0) << what;
        EXPECT_EQ(r.belowBound, 0) << what;
        const auto& n = mesh.GetNodes();
        double smallest = 180, longest = 0;
        for (int t = 0; t < mesh.GetTriangles().GetCount(); ++t) {
            smallest = std::min(smallest, SmallestAngle(mesh, t));
            if (c.maxArea > 0) {
                EXPECT_LE(zel_test::TriArea(mesh, t), c.maxArea);
            }
            const int* v = mesh.GetTriangles()[t].node;
            for (int i = 0; i < 3; ++i) {
                const DM_VTEX& a = n[v[i]];
                const DM_VTEX& b = n[v[(i + 1) % 3]];
                longest = std::max(longest, std::hypot(a.x - b.x, a.y - b.y));
            }
        }
        if (c.maxEdge > 0) {
            EXPECT_LE(longest, c.maxEdge * (1 + 1e-12)) << what;
        }
        EXPECT_GE(smallest, c.angle - 1e-9) << what;
        EXPECT_NEAR(r.minAngle, smallest, 1e-9) << what;
    }
}

// Random domains have sharp input corners, tiny sides and crossing
// segments: refinement still ends well within the budget, and every
// triangle below the bound is one the report explains. Half the rounds
// bound the edges instead of the areas (size off-centres, and free vertices
// taken out again after refinement): the size bound holds for every
// triangle all the same.
TEST(MesherRefinement, RandomDomainsEndAndExplainEveryMiss) {
    std::mt19937 rng(7031);
    for (double angle : {20.0, 30.0}) {
        for (int round = 0; round < 12; ++round) {
            zel_test::RandomCase c = zel_test::MakeRandomCase(rng);
            double scale = round % 3 == 0 ? 1e-6 : round % 3 == 1 ? 1 : 1e6;
            c.Map(scale, {0, 0});
            const bool byEdge = round % 2 == 1;
            MMesher m;
            m.SetMinAngle(angle);
            if (byEdge)
                m.SetMaxEdge(0.1 * scale);
            else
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
            int below = 0, oversize = 0;
            const auto& n = mesh.GetNodes();
            for (int t = 0; t < mesh.GetTriangles().GetCount(); ++t) {
                if (SmallestAngle(mesh, t) < angle - 1e-9) ++below;
                const int* v = mesh.GetTriangles()[t].node;
                for (int i = 0; i < 3 && byEdge; ++i) {
                    const DM_VTEX& a = n[v[i]];
                    const DM_VTEX& b = n[v[(i + 1) % 3]];
                    if (std::hypot(a.x - b.x, a.y - b.y) > 0.1 * scale * (1 + 1e-12)) ++oversize;
                }
                if (!byEdge && zel_test::TriArea(mesh, t) > 0.01 * scale * scale * (1 + 1e-12))
                    ++oversize;
            }
            EXPECT_EQ(oversize, 0) << what;
            EXPECT_EQ(r.belowBound, below) << what;
            EXPECT_EQ(r.belowNearSmallInput, r.belowBound) << what;
            if (HasFailure()) return;
        }
    }
}

// A coastline-like domain: a star-shaped outline whose radius sums random-
// phase waves of every scale and a jitter at the finest, so it has sharp
// capes and narrow bays, with jagged islands as holes.
TestDomain Coastline(std::mt19937& rng, int sides, int islands) {
    std::uniform_real_distribution<double> u(0, 1);
    TestDomain d;
    const int octaves = 12;
    double phase[octaves][2];
    for (auto& p : phase) p[0] = 2 * M_PI * u(rng), p[1] = 2 * M_PI * u(rng);
    for (int i = 0; i < sides; ++i) {
        double t = 2 * M_PI * i / sides, r = 0;
        for (int k = 0; k < octaves; ++k) {
            double f = std::exp2(k);
            r += std::exp2(-0.7 * k) *
                 (std::sin(f * t + phase[k][0]) + std::cos((f + 1) * t + phase[k][1]));
        }
        // Plus a jitter of up to four sides' length: spiky capes and bays
        // at the finest scale.
        r = 100 * (1 + 0.08 * r) + 4 * (2 * M_PI * 100 / sides) * (2 * u(rng) - 1);
        d.outer.push_back({r * std::cos(t), r * std::sin(t)});
    }
    for (int k = 0; k < islands; ++k) {
        double cx = -30 + 20 * (k % 4), cy = -30 + 20 * (k / 4);
        int n = 10 + static_cast<int>(u(rng) * 40);
        std::vector<DM_VTEX> ring;
        for (int i = 0; i < n; ++i) {
            double t = 2 * M_PI * i / n, r = 6 * (0.5 + 0.5 * u(rng));
            ring.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
        }
        d.holes.push_back(std::move(ring));
    }
    return d;
}

// An input corner: its point, its two ring neighbours, and the angle of the
// domain between them, in degrees.
struct Corner {
    DM_VTEX o, a, b;
    double angle;
};

std::vector<Corner> Corners(const TestDomain& d) {
    std::vector<Corner> out;
    auto add = [&out](const std::vector<DM_VTEX>& r, bool hole) {
        // Walk with the domain on the left: outer rings counter-clockwise,
        // holes clockwise.
        bool ccw = zel_test::RingArea(r) > 0;
        size_t n = r.size();
        for (size_t i = 0; i < n; ++i) {
            DM_VTEX prev = r[(i + n - 1) % n], next = r[(i + 1) % n];
            if (ccw == hole) std::swap(prev, next);
            double ux = next.x - r[i].x, uy = next.y - r[i].y;
            double wx = prev.x - r[i].x, wy = prev.y - r[i].y;
            double a = std::atan2(ux * wy - uy * wx, ux * wx + uy * wy);
            if (a < 0) a += 2 * M_PI;
            out.push_back({r[i], prev, next, a * 180 / M_PI});
        }
    };
    add(d.outer, false);
    for (const auto& h : d.holes) add(h, true);
    return out;
}

// Distance of p from segment a-b.
double SegmentDistance(DM_VTEX p, DM_VTEX a, DM_VTEX b) {
    double dx = b.x - a.x, dy = b.y - a.y;
    double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// Every triangle below the angle bound must lie at an input corner sharper
// than 60 degrees (the angle below which the mesher protects corners): it
// has the corner as a vertex, or its shortest side joins the corner's two
// sides at the same distance from it (a shell around the corner, split
// alike on both sides). Checked from the input rings alone.
TEST(MesherRefinement, EveryMissLiesAtASharpInputCorner) {
    std::mt19937 rng(4417);
    int misses = 0;
    for (int round = 0; round < 3; ++round) {
        TestDomain d = Coastline(rng, 400 + 500 * round, 8);
        std::vector<Corner> sharp;
        for (const Corner& c : Corners(d))
            if (c.angle < 60) sharp.push_back(c);
        ASSERT_GT(sharp.size(), 50u);  // the fixture must have sharp capes
        MMesher m;
        m.SetMinAngle(20);
        m.SetMaxArea(std::fabs(zel_test::RingArea(d.outer)) / (8.0 * d.outer.size()));
        ASSERT_EQ(zel_test::AddTo(m, d), 0);
        MMesh mesh;
        ASSERT_EQ(m.Run(mesh), 1);
        std::string what = "round " + std::to_string(round);
        zel_test::CheckMesh(mesh, {d}, what.c_str());
        const auto& n = mesh.GetNodes();
        int below = 0, unexplained = 0;
        for (int t = 0; t < mesh.GetTriangles().GetCount(); ++t) {
            if (SmallestAngle(mesh, t) >= 20) continue;
            ++below;
            const int* v = mesh.GetTriangles()[t].node;
            int s = 0;  // the shortest side: v[s] to v[s + 1]
            double best = 0;
            for (int i = 0; i < 3; ++i) {
                const DM_VTEX& p = n[v[i]];
                const DM_VTEX& q = n[v[(i + 1) % 3]];
                double len = std::hypot(p.x - q.x, p.y - q.y);
                if (i == 0 || len < best) best = len, s = i;
            }
            const DM_VTEX& p = n[v[s]];
            const DM_VTEX& q = n[v[(s + 1) % 3]];
            bool explained = false;
            for (const Corner& c : sharp) {
                for (int i = 0; i < 3 && !explained; ++i)
                    explained = n[v[i]].x == c.o.x && n[v[i]].y == c.o.y;
                double dp = std::hypot(p.x - c.o.x, p.y - c.o.y);
                double dq = std::hypot(q.x - c.o.x, q.y - c.o.y);
                double tol = 1e-9 * std::max(dp, dq);
                bool onSides =
                    (SegmentDistance(p, c.o, c.a) <= tol && SegmentDistance(q, c.o, c.b) <= tol) ||
                    (SegmentDistance(p, c.o, c.b) <= tol && SegmentDistance(q, c.o, c.a) <= tol);
                explained = explained || (onSides && std::fabs(dp - dq) <= 1e-6 * dp);
                if (explained) break;
            }
            if (!explained) {
                ++unexplained;
                ADD_FAILURE() << what << ": triangle " << t << " at (" << p.x << ", " << p.y
                              << ") is below the bound away from every sharp corner";
                if (unexplained > 5) return;
            }
        }
        const auto& r = m.GetReport();
        EXPECT_EQ(r.belowBound, below) << what;
        EXPECT_EQ(r.belowNearSmallInput, below) << what;
        EXPECT_EQ(r.budgetReached, 0) << what;
        misses += below;
    }
    EXPECT_GT(misses, 0);  // the spiky capes leave some: the check above was exercised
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
