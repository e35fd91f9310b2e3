// Domain maker: vertex merging, mid points, the clean-up of the curve graph,
// the faces found for small drawings, and properties over random drawings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <random>
#include <set>
#include <vector>

#include "region/domain_probe.h"

namespace {

using zel::MArray;
using zel::lib::DM_SURF;
using zel::lib::DM_SURF_SUB;
using zel::lib::DM_VTEX;

using Maker = zel_test::DomainProbe;

// The entries of an int array or of a vertex's curve list.
template <class List>
std::vector<int> Vec(const List& a) {
    return std::vector<int>(a.begin(), a.end());
}

// The same loop read from any starting curve: rotate so the smallest id leads.
std::vector<int> Cyclic(const MArray<int>& a) {
    std::vector<int> v = Vec(a);
    if (v.empty()) return v;
    auto it = std::min_element(v.begin(), v.end());
    std::rotate(v.begin(), it, v.end());
    return v;
}

// ---------------------------------------------------------------------------
// Input

TEST(DomainMakerInput, EndPointsMergeInsideTheSquareWindowOnly) {
    struct Case {
        double dx, dy;
        int vertices;  // after two curves sharing one end point, offset by (dx, dy)
    } cases[] = {
        {5e-9, 5e-9, 3}, {1e-8, 0, 4},    {0, 1e-8, 4}, {-5e-9, 9e-9, 3},
        {1.5e-8, 0, 4},  {9e-9, 9e-9, 3},  // a square window: the corner still merges
    };
    for (const Case& c : cases) {
        Maker m;
        m.Line(1, -1, 0, 0, 0);
        m.Line(2, c.dx, c.dy, 1, 1);
        EXPECT_EQ(m.VertexCount(), c.vertices) << c.dx << " " << c.dy;
    }
}

TEST(DomainMakerInput, MergeTakesTheFirstCandidateInKeyOrder) {
    Maker m;
    m.Line(1, 0, 0, 5, 5);       // vertex 0 at x = 0
    m.Line(2, 1.5e-8, 0, 5, 6);  // vertex 2: too far from vertex 0
    m.Line(3, 0.8e-8, 0, 7, 7);  // within the window of both: the lower x wins
    EXPECT_EQ(m.CurvEndArray[2].first, 0);
}

TEST(DomainMakerInput, EndPointsMergeAlikeCrowdedScatteredOrFarOut) {
    // Every layout's points are met twice: along a chain, then again a little
    // off (inside the merge window) as ends of curves to other points. Each
    // point is one vertex, as the plain x-index search finds it too.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> wide(-1e4, 1e4);
    struct Layout {
        const char* name;
        std::vector<DM_VTEX> points;
    };
    std::vector<Layout> layouts(5);
    layouts[0].name = "two far lattices of close points, taken in turn";
    for (int i = 0; i < 900; ++i)
        for (double far : {0.0, 1e6})
            layouts[0].points.push_back({far + 1e-6 * (i % 30), far - 1e-6 * (i / 30)});
    layouts[1].name = "wide scatter";
    for (int i = 0; i < 2000; ++i) layouts[1].points.push_back({wide(rng), wide(rng)});
    layouts[2].name = "a diagonal on the cell borders";
    for (int i = 0; i < 1000; ++i) layouts[2].points.push_back({64e-8 * i - 3e-5, -64e-8 * i});
    layouts[3].name = "far out, sharing the outermost cells";
    for (int i = 0; i < 300; ++i)
        layouts[3].points.push_back({i % 2 ? 1e300 : -1e300, 1e-6 * i * (i % 3 ? 1 : -1)});
    layouts[4].name = "four points to a cell, just outside each other's window";
    for (int i = 0; i < 1200; ++i)
        layouts[4].points.push_back({1e-6 * (i / 4 % 20) + 2e-8 * (i % 4), 1e-6 * (i / 80)});
    for (const Layout& l : layouts) {
        const std::vector<DM_VTEX>& p = l.points;
        const int n = static_cast<int>(p.size());
        Maker fast, plain;
        plain.m_bPlainScan = true;
        for (Maker* m : {&fast, &plain}) {
            uint32_t id = 1;
            for (int i = 0; i + 1 < n; ++i) m->Line(id++, p[i].x, p[i].y, p[i + 1].x, p[i + 1].y);
            for (int i = 0; i < n; ++i) {
                const DM_VTEX& q = p[(i * 7 + 3) % n];
                m->Line(id++, p[i].x + 3e-9, p[i].y - 4e-9, q.x, q.y);
            }
        }
        EXPECT_EQ(fast.VertexCount(), n) << l.name;
        ASSERT_EQ(fast.CurvEndArray.GetCount(), plain.CurvEndArray.GetCount()) << l.name;
        for (int k = 0; k < fast.CurvEndArray.GetCount(); ++k) {
            ASSERT_EQ(fast.CurvEndArray[k].first, plain.CurvEndArray[k].first) << l.name << k;
            ASSERT_EQ(fast.CurvEndArray[k].second, plain.CurvEndArray[k].second) << l.name << k;
        }
    }
}

TEST(DomainMakerInput, MidPointsSplitTheFirstCurveWithTheId) {
    Maker m;
    m.Line(7, 0, 0, 3, 0);  // A = 0, B = 1
    m.Line(8, 3, 0, 3, 3);  // B = 1 lists curves 0 and 1
    MArray<DM_VTEX> mids;
    mids.Add({1, 0.5});
    mids.Add({2, 0.5});
    m.AddCurvMidPoint(7, mids);
    ASSERT_EQ(m.CurvIdArray.GetCount(), 4);
    EXPECT_EQ(m.CurvIdArray[2], 7u);
    EXPECT_EQ(m.CurvIdArray[3], 7u);
    // Curve 0 now ends at M1 (vertex 3), then M1-M2 and M2-B.
    EXPECT_EQ(m.CurvEndArray[0], std::make_pair(0, 3));
    EXPECT_EQ(m.CurvEndArray[2], std::make_pair(3, 4));
    EXPECT_EQ(m.CurvEndArray[3], std::make_pair(4, 1));
    EXPECT_EQ(Vec(m.VtexCurvArray[3]), (std::vector<int>{0, 2}));
    EXPECT_EQ(Vec(m.VtexCurvArray[4]), (std::vector<int>{2, 3}));
    EXPECT_EQ(Vec(m.VtexCurvArray[1]), (std::vector<int>{3, 1}));  // in place of curve 0

    // An id never added and an empty list change nothing.
    Maker before = m;
    m.AddCurvMidPoint(99, mids);
    MArray<DM_VTEX> none;
    m.AddCurvMidPoint(7, none);
    EXPECT_EQ(m.CurvIdArray.GetCount(), before.CurvIdArray.GetCount());
    EXPECT_EQ(m.VertexCount(), before.VertexCount());
}

TEST(DomainMakerInput, CurvedCurveMidPointsNeverMerge) {
    Maker m;
    m.Curve(5, {{0, 0}, {1, 1}, {2, 0}});
    EXPECT_EQ(m.CurvIdArray.GetCount(), 2);
    EXPECT_EQ(m.CurvEndArray[0], std::make_pair(0, 2));
    EXPECT_EQ(m.CurvEndArray[1], std::make_pair(2, 1));
    EXPECT_EQ(m.VertexCount(), 3);
    m.Line(6, 5, 5, 1, 1);  // ends exactly on the mid point: a vertex of its own
    EXPECT_EQ(m.VertexCount(), 5);
    m.Line(7, 2, 0, 9, 9);  // ends on an end point: merges
    EXPECT_EQ(m.VertexCount(), 6);

    Maker few;
    few.Curve(1, {{0, 0}, {1, 1}});  // fewer than three points
    EXPECT_EQ(few.CurvIdArray.GetCount(), 0);
}

TEST(DomainMakerInput, ClosedCurveSplitsAtItsFirstEntryAndByItsFirstId) {
    // A closed curve is listed twice at its vertex; its first entry there
    // becomes the last piece, and a later curve with the same id is never
    // the one split.
    Maker m;
    m.Line(1, 0, 0, 1, 0);
    m.Curve(2, {{0, 0}, {1, 1}, {0, 2}, {0, 0}});  // curve 1, pieces 2 and 3
    EXPECT_EQ(Vec(m.VtexCurvArray[0]), (std::vector<int>{0, 3, 1}));
    m.Line(2, 5, 5, 6, 6);  // curve 4, same id as the closed curve
    MArray<DM_VTEX> mids;
    mids.Add({-1, 1});
    m.AddCurvMidPoint(2, mids);  // splits curve 1 again, not curve 4
    EXPECT_EQ(m.CurvEndArray[4], std::make_pair(4, 5));
    EXPECT_EQ(m.CurvEndArray[1].second, 6);
    EXPECT_EQ(m.CurvEndArray[5], std::make_pair(6, 2));
}

TEST(DomainMakerInput, ListsKeepAddingOrderAsTheyGrow) {
    // The centre of a star gains a curve after every curved ray has added
    // vertices of its own: its list outgrows its room again and again and
    // moves, while every other list stays as it was written.
    Maker m;
    constexpr int kRays = 40;
    std::vector<int> centre;
    for (int i = 0; i < kRays; ++i) {
        const double a = 2 * std::numbers::pi * i / kRays;
        const DM_VTEX tip{std::cos(a), std::sin(a)};
        const int k = m.CurvIdArray.GetCount();
        m.Curve(static_cast<uint32_t>(i + 1),
                {{0, 0}, {0.3 * tip.x, 0.35 * tip.y}, {0.6 * tip.x, 0.65 * tip.y}, tip});
        centre.push_back(k);
    }
    EXPECT_EQ(Vec(m.VtexCurvArray[0]), centre);
    for (int i = 0; i < kRays; ++i) {
        // Ray i: curve k from the centre to its first mid point, then k + 1
        // and k + 2; vertices tip, mid 1, mid 2 from 1 + 3 i.
        const int k = centre[static_cast<size_t>(i)], v = 1 + 3 * i;
        EXPECT_EQ(Vec(m.VtexCurvArray[v]), (std::vector<int>{k + 2})) << i;
        EXPECT_EQ(Vec(m.VtexCurvArray[v + 1]), (std::vector<int>{k, k + 1})) << i;
        EXPECT_EQ(Vec(m.VtexCurvArray[v + 2]), (std::vector<int>{k + 1, k + 2})) << i;
    }
}

TEST(DomainMakerInput, MidPointsAfterCleanUpFindTheFirstCurveStillHoldingTheId) {
    // Curve 4 (id 5) dangles and is cleared by MakeDomain; curve 9 has id 5
    // as well and is the one split afterwards.
    Maker m;
    m.Square(1, 0, 0, 1);
    m.Line(5, 0, 0, 0.4, 0.3);
    m.Square(10, 3, 3, 1);
    m.Line(5, 3, 3, 4, 4);
    m.MakeDomain();
    ASSERT_EQ(m.CurvIdArray[4], 0u);
    const int v = m.VertexCount();
    MArray<DM_VTEX> mids;
    mids.Add({3.5, 3.6});
    m.AddCurvMidPoint(5, mids);
    ASSERT_EQ(m.CurvIdArray.GetCount(), 11);
    EXPECT_EQ(m.CurvIdArray[10], 5u);
    EXPECT_EQ(m.CurvEndArray[9].second, v);
    EXPECT_EQ(m.CurvEndArray[4].second, 4);  // untouched
}

TEST(DomainMakerInput, NonFiniteCoordinatesAreNotTaken) {
    Maker m;
    m.Line(1, 0, 0, NAN, 1);
    m.Line(2, INFINITY, 0, 1, 1);
    m.Curve(3, {{0, 0}, {NAN, 0}, {1, 0}});
    EXPECT_EQ(m.CurvIdArray.GetCount(), 0);
    EXPECT_EQ(m.VertexCount(), 0);
}

TEST(DomainMakerInput, CopiesAreIndependent) {
    Maker m;
    m.Square(1, 0, 0, 1);
    m.Line(9, 5, 5, 6, 6);  // isolated once the clean-up ran
    m.MakeDomain();
    Maker copy(m);
    Maker assigned;
    assigned = m;
    m.Line(20, 0, 0, 7, 7);
    m.GetResultSurf().RemoveAll();
    m.IsolatedVtexSet.RemoveAll();
    for (Maker* c : {&copy, &assigned}) {
        EXPECT_EQ(c->CurvIdArray.GetCount(), 5);
        EXPECT_EQ(c->GetResultSurf().GetCount(), 1);
        EXPECT_EQ(c->IsolatedVtexSet.GetCount(), 2);
    }
}

// ---------------------------------------------------------------------------
// Small drawings

TEST(DomainMakerFaces, UnitSquareIsOneCounterClockwiseDomain) {
    Maker m;
    m.Square(1, 0, 0, 1);
    m.MakeDomain();
    MArray<DM_SURF> out;
    m.GetResultSurf(out);
    ASSERT_EQ(out.GetCount(), 1);
    // The two left corners tie in x. From (0, 0) the chord that points most
    // steeply down is the bottom side, from (0, 1) the left side going down;
    // from there around counter-clockwise.
    MArray<DM_VTEX> coord;
    m.GetResultVtexCoord(coord);
    const bool fromOrigin = coord[out[0].VtexArray[0]].y == 0;
    EXPECT_EQ(Vec(out[0].CurvArray),
              fromOrigin ? (std::vector<int>{1, 2, 3, 4}) : (std::vector<int>{4, 1, 2, 3}));
    EXPECT_EQ(out[0].VtexArray.GetCount(), 5);
    EXPECT_EQ(out[0].VtexArray[0], out[0].VtexArray[4]);
    EXPECT_TRUE(out[0].CurvDirArray.IsEmpty());
    EXPECT_TRUE(out[0].SubArray.IsEmpty());
    EXPECT_NEAR(m.SignedArea(out[0].VtexArray), 1.0, 1e-12);
}

TEST(DomainMakerFaces, DiagonalSplitsTheSquareIntoTwoTriangles) {
    Maker m;
    m.Square(1, 0, 0, 1);
    m.Line(5, 0, 0, 1, 1);
    m.MakeDomain();
    MArray<DM_SURF>& out = m.GetResultSurf();
    ASSERT_EQ(out.GetCount(), 2);
    std::set<std::vector<int>> loops;
    for (DM_SURF& s : out) {
        EXPECT_EQ(s.CurvArray.GetCount(), 3);
        EXPECT_EQ(s.CurvDirArray.GetCount(), 3);
        EXPECT_EQ(std::count(s.CurvArray.begin(), s.CurvArray.end(), 5), 1);
        EXPECT_NEAR(m.SignedArea(s.VtexArray), 0.5, 1e-12);
        loops.insert(Cyclic(s.CurvArray));
    }
    EXPECT_EQ(loops, (std::set<std::vector<int>>{{1, 2, 5}, {3, 4, 5}}));
    // The directions agree with the vertex walk (ids 1..5 are curves 0..4).
    for (DM_SURF& s : out)
        for (int i = 0; i < 3; ++i) {
            const auto& ends = m.CurvEndArray[s.CurvArray[i] - 1];
            EXPECT_EQ(s.CurvDirArray[i] == 0 ? ends.first : ends.second, s.VtexArray[i]);
        }
}

TEST(DomainMakerFaces, NestedSquaresGiveAHoleAndADomain) {
    Maker m;
    m.Square(1, 0, 0, 10);
    m.Square(11, 3, 3, 2);
    m.MakeDomain();
    MArray<DM_SURF>& out = m.GetResultSurf();
    ASSERT_EQ(out.GetCount(), 2);
    EXPECT_EQ(Cyclic(out[0].CurvArray), (std::vector<int>{1, 2, 3, 4}));
    ASSERT_EQ(out[0].SubArray.GetCount(), 1);
    DM_SURF_SUB& hole = out[0].SubArray[0];
    EXPECT_EQ(Cyclic(hole.CurvArray), (std::vector<int>{11, 14, 13, 12}));
    EXPECT_NEAR(m.SignedArea(hole.VtexArray), -4.0, 1e-12);
    EXPECT_EQ(Cyclic(out[1].CurvArray), (std::vector<int>{11, 12, 13, 14}));
    EXPECT_NEAR(m.SignedArea(out[1].VtexArray), 4.0, 1e-12);
    EXPECT_TRUE(out[1].SubArray.IsEmpty());
}

// An island with nothing inside is one face whose outer loop is the hole it
// made in the face around it, walked the other way. A loop inside it whose
// middle vertex lies on that boundary (on an edge, not at a vertex) is on
// both domains, and only the island holds it: it is the island's hole, in
// the fast scan as in the plain one, whether the island is a small ring (a
// square) or a large one (a 32-gon).
TEST(DomainMakerFaces, LoopOnAnIslandsBoundaryIsTheIslandsHole) {
    struct Case {
        const char* name;
        bool polygon;
    } cases[] = {{"square island", false}, {"32-gon island", true}};
    for (const Case& c : cases) {
        std::vector<DM_VTEX> island;
        if (c.polygon)
            for (int i = 0; i < 32; ++i)
                island.push_back({5 + 3 * std::cos(2 * M_PI * i / 32),
                                  5 + 3 * std::sin(2 * M_PI * i / 32)});
        else
            island = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};
        // The middle of the island's first edge, from its rightmost vertex.
        const DM_VTEX on = c.polygon ? DM_VTEX{(island[0].x + island[1].x) / 2,
                                               (island[0].y + island[1].y) / 2}
                                     : DM_VTEX{8, 6};
        // Walked from its leftmost vertex, `on` is the loop's middle vertex.
        const DM_VTEX loop[4] = {{on.x - 2, on.y}, {on.x - 1, on.y - 1}, on, {on.x - 1, on.y + 1}};
        std::vector<std::vector<int>> holes[2];
        for (bool plain : {false, true}) {
            Maker m;
            m.m_bPlainScan = plain;
            m.Square(1, 0, 0, 10);
            const int n = static_cast<int>(island.size());
            for (int i = 0; i < n; ++i)
                m.Line(static_cast<uint32_t>(10 + i), island[i].x, island[i].y,
                       island[(i + 1) % n].x, island[(i + 1) % n].y);
            for (int i = 0; i < 4; ++i)
                m.Line(static_cast<uint32_t>(100 + i), loop[i].x, loop[i].y, loop[(i + 1) % 4].x,
                       loop[(i + 1) % 4].y);
            m.MakeDomain();
            MArray<DM_SURF>& out = m.GetResultSurf();
            ASSERT_EQ(out.GetCount(), 3) << c.name;
            for (const DM_SURF& d : out) {
                holes[plain].push_back({});
                for (const DM_SURF_SUB& h : d.SubArray)
                    for (int k : Cyclic(h.CurvArray)) holes[plain].back().push_back(k);
            }
        }
        EXPECT_EQ(holes[0], holes[1]) << c.name;
        EXPECT_EQ(holes[0][1], (std::vector<int>{100, 103, 102, 101})) << c.name;
    }
}

TEST(DomainMakerFaces, CleanUpDropsDanglingAndDuplicateCurves) {
    struct Case {
        const char* name;
        void (*extra)(Maker&);
        std::vector<uint32_t> zeroed;  // ids cleared as dangling
    } cases[] = {
        {"dangling from a corner", [](Maker& m) { m.Line(5, 0, 0, 0.4, 0.3); }, {5}},
        {"dangling chain",
         [](Maker& m) {
             m.Line(5, 1, 1, 0.5, 0.6);
             m.Line(6, 0.5, 0.6, 0.3, 0.2);
         },
         {5, 6}},
        {"duplicate side", [](Maker& m) { m.Line(5, 1, 0, 0, 0); }, {}},
        {"separate segment", [](Maker& m) { m.Line(5, 3, 3, 4, 4); }, {5}},
    };
    for (const Case& c : cases) {
        Maker m;
        m.Square(1, 0, 0, 1);
        c.extra(m);
        m.MakeDomain();
        ASSERT_EQ(m.GetResultSurf().GetCount(), 1) << c.name;
        EXPECT_EQ(Cyclic(m.GetResultSurf()[0].CurvArray), (std::vector<int>{1, 2, 3, 4})) << c.name;
        for (uint32_t id : c.zeroed) EXPECT_EQ(m.CurvIdArray[id - 1], 0u) << c.name;
        EXPECT_EQ(m.CurvIdArray[0], 1u) << c.name;
    }
}

TEST(DomainMakerFaces, DanglingCurvedCurveGoesWholeAndLeavesItsVerticesIsolated) {
    // An open curve with mid points hanging from a corner: every piece goes,
    // its mid points and free end are left isolated, the corner is not.
    for (bool plain : {false, true}) {
        Maker m;
        m.m_bPlainScan = plain;
        m.Square(1, 0, 0, 1);
        m.Curve(5, {{1, 1}, {1.5, 1.2}, {1.8, 1.9}, {2.5, 2}});
        m.MakeDomain();
        ASSERT_EQ(m.GetResultSurf().GetCount(), 1);
        EXPECT_EQ(Cyclic(m.GetResultSurf()[0].CurvArray), (std::vector<int>{1, 2, 3, 4}));
        for (int c = 4; c < m.CurvIdArray.GetCount(); ++c) EXPECT_EQ(m.CurvIdArray[c], 0u) << c;
        std::vector<int> isolated;
        for (int v = 0; v < m.VertexCount(); ++v)
            if (m.IsolatedVtexSet.Contains(v)) isolated.push_back(v);
        // The free end, then the mid points.
        EXPECT_EQ(isolated, (std::vector<int>{4, 5, 6})) << plain;
    }
}

TEST(DomainMakerFaces, DuplicateListedSecondNeverTakesPart) {
    Maker m;
    m.Line(1, 0, 0, 1, 0);
    m.Line(9, 1, 0, 0, 0);  // same two vertices, opposite way: listed second at both
    m.Line(2, 1, 0, 0, 1);
    m.Line(3, 0, 1, 0, 0);
    m.MakeDomain();
    ASSERT_EQ(m.GetResultSurf().GetCount(), 1);
    EXPECT_EQ(Cyclic(m.GetResultSurf()[0].CurvArray), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(m.VtexCurvArray[0].GetCount(), 2);
    EXPECT_EQ(m.CurvIdArray[1], 9u);  // ignored, not cleared
}

TEST(DomainMakerFaces, CircleFromPointsStandsOnce) {
    Maker m;
    std::vector<DM_VTEX> pts;
    for (int i = 0; i <= 12; ++i) {
        double a = 2 * M_PI * (i % 12) / 12;
        pts.push_back({std::cos(a), std::sin(a)});
    }
    m.Curve(42, pts);
    m.MakeDomain();
    ASSERT_EQ(m.GetResultSurf().GetCount(), 1);
    DM_SURF& s = m.GetResultSurf()[0];
    EXPECT_EQ(Vec(s.CurvArray), (std::vector<int>{42}));
}

TEST(DomainMakerFaces, CurvedCurvesDrawnTwiceStandOnce) {
    // The first copy met stands; copies point for point, in either order,
    // are dropped, and a curve that differs in one point is no copy.
    std::vector<DM_VTEX> circle, arc;
    for (int i = 0; i <= 12; ++i) {
        const double a = 2 * M_PI * (i % 12) / 12;
        circle.push_back({std::cos(a), std::sin(a)});
    }
    for (int i = 0; i <= 6; ++i) arc.push_back(circle[static_cast<size_t>(i)]);
    std::vector<DM_VTEX> circleBack(circle.rbegin(), circle.rend());
    std::vector<DM_VTEX> arcBack(arc.rbegin(), arc.rend());
    std::vector<DM_VTEX> arcMoved = arc;
    arcMoved[3].y += 0.25;
    struct Case {
        const char* name;
        std::vector<std::vector<DM_VTEX>> curves;
        std::vector<std::vector<int>> loops;  // expected outer loops, ids from 1
    };
    const std::vector<Case> cases = {
        {"five identical circles", {circle, circle, circle, circle, circle}, {{1}}},
        {"a circle and its reverse", {circle, circleBack}, {{1}}},
        {"an arc twice and a closing line", {arc, arcBack, {arc.back(), arc.front()}}, {{1, 3}}},
        {"an arc and a moved copy", {arc, arcMoved}, {{1, 2}}},
    };
    for (const Case& c : cases) {
        for (bool plain : {false, true}) {
            Maker m;
            m.m_bPlainScan = plain;
            for (size_t i = 0; i < c.curves.size(); ++i) {
                const uint32_t id = static_cast<uint32_t>(i + 1);
                if (c.curves[i].size() == 2)
                    m.Line(id, c.curves[i][0].x, c.curves[i][0].y, c.curves[i][1].x,
                           c.curves[i][1].y);
                else
                    m.Curve(id, c.curves[i]);
            }
            m.MakeDomain();
            MArray<DM_SURF>& out = m.GetResultSurf();
            ASSERT_EQ(out.GetCount(), static_cast<int>(c.loops.size())) << c.name;
            for (size_t d = 0; d < c.loops.size(); ++d)
                EXPECT_EQ(Cyclic(out[static_cast<int>(d)].CurvArray), c.loops[d]) << c.name;
        }
    }
}

TEST(DomainMakerFaces, ShortLineMergedOntoALongOneStillClosesItsFace) {
    // A door frame: the short top line of a 44 x 9.23 face starts 7.6e-9
    // below the end of a long line (one vertex by the merge window) and runs
    // along it, leaving it by 7.6e-9 at its far end. Nearly parallel from the
    // shared vertex, it still splits: it does not lie on the long line.
    const double seg[][4] = {
        {12626.144288939389, 4774.8074345544883, 11581.144047422171, 4774.8074345544883},
        {12626.144288939389, 4774.8074345544883, 12626.144288939389, 4765.5762939499155},
        {12626.144288939389, 4765.5762939499155, 12626.144288939389, 4665.5762939499136},
        {12626.144288939389, 4665.5762939499136, 12626.144288939389, 4644.8074345544883},
        {11581.144047422171, 4759.8074345468422, 11581.144047422171, 4765.5762939499155},
        {11581.144047422171, 4765.5762939499155, 11581.144047422171, 4774.8074345468422},
        {11581.144047422171, 4774.8074345468422, 11625.14404742216, 4774.8074345468422},
        {11625.14404742216, 4774.8074345468422, 11625.14404742216, 4765.5762939499155},
        {11625.14404742216, 4765.5762939499155, 11625.14404742216, 4759.8074345468422},
        {9449.5051220633723, 4665.5762939499136, 9449.5051220633723, 4765.5762939499155},
        {9449.5051220633723, 4765.5762939499155, 11581.144047422171, 4765.5762939499155},
        {11581.144047422171, 4765.5762939499155, 11625.14404742216, 4765.5762939499155},
        {11625.14404742216, 4765.5762939499155, 12626.144288939389, 4765.5762939499155},
        {12626.144288939389, 4765.5762939499155, 13032.518972731399, 4765.5762939499155},
        {13032.518972731399, 4765.5762939499155, 13032.518972731399, 4665.5762939499136},
        {13032.518972731399, 4665.5762939499136, 12626.144288939389, 4665.5762939499136},
        {12626.144288939389, 4665.5762939499136, 9449.5051220633723, 4665.5762939499136},
    };
    for (bool plain : {false, true}) {
        Maker m;
        m.m_bPlainScan = plain;
        uint32_t id = 1;
        for (const auto& s : seg) m.Line(id++, s[0], s[1], s[2], s[3]);
        m.MakeDomain();
        MArray<DM_SURF>& out = m.GetResultSurf();
        ASSERT_EQ(out.GetCount(), 4);
        int door = -1;
        for (int d = 0; d < out.GetCount(); ++d)
            if (std::fabs(m.SignedArea(out[d].VtexArray) - 406.1701863) < 1e-6) door = d;
        ASSERT_GE(door, 0);
        EXPECT_EQ(Cyclic(out[door].CurvArray), (std::vector<int>{6, 12, 8, 7}));
    }
}

TEST(DomainMakerFaces, CurveEndingARoundingErrorBesideAChordStillSplits) {
    // The quadrilateral O R T V is cut by the path V a Q. Its first curve
    // runs from V along the side V O and ends at a, one unit in the last
    // place inside it: nearly parallel to that side, not on it. It splits,
    // so both faces come out; skipped as lying on the side, it left the
    // walk from Q stranded at a and the quadrilateral whole. The two
    // directions from V have the same angle in floating point: only their
    // exact order at V keeps the walks inside the faces.
    // R, the leftmost corner, starts the outer loop: V is met before Q.
    const DM_VTEX O{0, 0}, R{-10, 0}, Q{-10, 3}, T{-10, 9}, V{-3, 9};
    const DM_VTEX a{-1, std::nextafter(3.0, 0.0)};
    const DM_VTEX seg[][2] = {{O, R}, {R, Q}, {Q, T}, {T, V}, {V, O}, {V, a}, {a, Q}};
    // The face above the path, by the shoelace sum; below it, the smaller rest.
    const double top = -((a.x * Q.y - Q.x * a.y) + (Q.x * T.y - T.x * Q.y) +
                         (T.x * V.y - V.x * T.y) + (V.x * a.y - a.x * V.y)) /
                       2;
    const double whole = 10 * 9 - 3 * 9 / 2.0;
    for (bool plain : {false, true}) {
        Maker m;
        m.m_bPlainScan = plain;
        uint32_t id = 1;
        for (const auto& s : seg) m.Line(id++, s[0].x, s[0].y, s[1].x, s[1].y);
        m.MakeDomain();
        MArray<DM_SURF>& out = m.GetResultSurf();
        ASSERT_EQ(out.GetCount(), 2) << (plain ? "plain" : "fast");
        std::vector<double> areas;
        for (const DM_SURF& d : out) areas.push_back(m.SignedArea(d.VtexArray));
        std::sort(areas.begin(), areas.end());
        EXPECT_NEAR(areas[0], whole - top, 1e-9);
        EXPECT_NEAR(areas[1], top, 1e-9);
    }
}

TEST(DomainMakerFaces, CrossingCurvesNeverGiveAFaceTwice) {
    // Curves 3, 14 and 18 cross others without a vertex. A later outer loop
    // around the first faces walked their curves again and put out two of
    // them a second time; a splitting walk never takes a curve of an earlier
    // domain, so every face comes out once.
    const int seg[][5] = {{1, 5, 0, 1, 5},  {2, 2, 2, 2, 3},  {3, 0, 5, 5, 0},
                          {6, 1, 5, 2, 2},  {7, 2, 3, 3, 1},  {14, 3, 1, 0, 5},
                          {15, 1, 5, 2, 3}, {16, 2, 3, 0, 5}, {18, 5, 0, 2, 3}};
    for (bool plain : {false, true}) {
        Maker m;
        m.m_bPlainScan = plain;
        for (const auto& s : seg) m.Line(static_cast<uint32_t>(s[0]), s[1], s[2], s[3], s[4]);
        m.MakeDomain();
        MArray<DM_SURF>& out = m.GetResultSurf();
        std::set<std::vector<int>> loops;
        for (const DM_SURF& d : out) EXPECT_TRUE(loops.insert(Cyclic(d.CurvArray)).second);
        EXPECT_EQ(loops, (std::set<std::vector<int>>{{2, 15, 6}, {1, 15, 18}, {7, 16, 14}}));
    }
}

TEST(DomainMakerFaces, IslandJoinedByOneCurveIsAHoleAndADomain) {
    Maker m;
    m.Square(1, 0, 0, 10);
    m.Square(11, 4, 4, 2);
    m.Line(20, 0, 0, 4, 4);  // joins the corners
    m.MakeDomain();
    MArray<DM_SURF>& out = m.GetResultSurf();
    ASSERT_EQ(out.GetCount(), 2);
    DM_SURF* outer = nullptr;
    DM_SURF* island = nullptr;
    for (DM_SURF& s : out) (s.SubArray.IsEmpty() ? island : outer) = &s;
    ASSERT_TRUE(outer && island);
    EXPECT_EQ(Cyclic(outer->CurvArray), (std::vector<int>{1, 2, 3, 4}));
    ASSERT_EQ(outer->SubArray.GetCount(), 1);
    DM_SURF_SUB& hole = outer->SubArray[0];
    EXPECT_EQ(Cyclic(hole.CurvArray),
              (std::vector<int>{11, 14, 13, 12}));  // the joining curve is cut off
    EXPECT_EQ(hole.VtexArray.GetCount(), 5);
    EXPECT_EQ(hole.CurvDirArray.GetCount(), 4);
    EXPECT_LT(m.SignedArea(hole.VtexArray), 0);
    EXPECT_EQ(Cyclic(island->CurvArray), (std::vector<int>{11, 12, 13, 14}));
    EXPECT_GT(m.SignedArea(island->VtexArray), 0);
}

// Pieces that meet an earlier domain at one vertex lie outside it: no holes.
// Squares touching at a corner in either order of the scan, and a triangle
// whose leftmost corner is a corner of the square before it.
TEST(DomainMakerFaces, PiecesTouchingAtAVertexAreNoHoles) {
    struct Case {
        const char* name;
        void (*draw)(Maker&);
        int domains;
    } cases[] = {
        {"squares at a corner, lower first",
         [](Maker& m) {
             m.Square(1, 0, 0, 1);
             m.Square(5, 1, 1, 1);
         },
         2},
        {"squares at a corner, upper first",
         [](Maker& m) {
             m.Square(5, 1, 1, 1);
             m.Square(1, 0, 0, 1);
         },
         2},
        {"squares at a corner, one above the other",
         [](Maker& m) {
             m.Square(1, 0, 1, 1);
             m.Square(5, 1, 0, 1);
         },
         2},
        {"triangle on the square's right corner",
         [](Maker& m) {
             m.Square(1, 0, 0, 1);
             m.Line(5, 1, 1, 2, 0.5);
             m.Line(6, 2, 0.5, 2, 2);
             m.Line(7, 2, 2, 1, 1);
         },
         2},
    };
    for (const Case& c : cases) {
        Maker m;
        c.draw(m);
        m.MakeDomain();
        ASSERT_EQ(m.GetResultSurf().GetCount(), c.domains) << c.name;
        for (DM_SURF& s : m.GetResultSurf()) {
            EXPECT_TRUE(s.SubArray.IsEmpty()) << c.name;
            EXPECT_GT(m.SignedArea(s.VtexArray), 0) << c.name;
        }
    }
}

// Curve 5 crosses curve 4 without sharing a vertex, and the splitting walks
// then keep cutting the same loop: the division runs past its bound of 10
// attempts per curve. The loop comes out whole and the scan ends.
TEST(DomainMakerFaces, CrossingCurvesEndTheDivisionEarly) {
    // Curves 2 and 5 cross without a vertex. A splitting walk never takes a
    // side of the division again, so every curve lies on one path at most
    // and the division ends: both scans give the same two loops.
    for (bool plain : {false, true}) {
        Maker m;
        m.m_bPlainScan = plain;
        m.Line(1, 1, 1, 1, 0);
        m.Line(2, 0, 1, 1, 0);
        m.Line(3, 1, 1, 0, 3);
        m.Line(4, 1, 1, 0, 1);
        m.Line(5, 1, 0, 0, 3);
        m.MakeDomain();
        MArray<DM_SURF>& out = m.GetResultSurf();
        ASSERT_EQ(out.GetCount(), 2);
        EXPECT_EQ(Cyclic(out[0].CurvArray), (std::vector<int>{2, 4, 3, 5}));
        EXPECT_EQ(Cyclic(out[1].CurvArray), (std::vector<int>{1, 4, 2}));
    }
}

TEST(DomainMakerFaces, AngleIsInDegreesCounterClockwiseFromX) {
    Maker m;
    struct Case {
        double dx, dy, angle;
    } cases[] = {{0, 0, 0},  {1, 0, 0},    {0, 2, 90},    {-1, 0, 180}, {0, -3, 270},
                 {1, 1, 45}, {-1, 1, 135}, {-1, -1, 225}, {1, -1, 315}, {INFINITY, INFINITY, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(m.Util_CalcAngle(c.dx, c.dy), c.angle, 1e-12) << c.dx << " " << c.dy;
}

}  // namespace
