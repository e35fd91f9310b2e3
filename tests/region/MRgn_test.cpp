/*
 * Tests for MRgn: polygon triangulation by ear clipping, creation of rectangle, ellipse and
 * polyline regions, copying, and the point, segment and triangle containment and intersection
 * queries. The helpers build rings: Star gives random star-shaped polygons and Comb gives a long
 * ring with deep notches. ExpectSameAsPlain removes repeated points with WithoutRepeats, runs
 * zel::testing::PlainEarClipping on the result, and requires CreatePolygonRgn to return the same
 * value and the same triangles in the same order. Probe re-exports the protected CalcArea and Snip
 * so that they can be called directly.
 */
#include "zel/region/MRgn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "support/plain_ear_clipping.h"

using zel::lib::MRgn;
using P = MRgn::tagPOINT;
using Tri = MRgn::tagTRIANGLE;

namespace {

// Exposes the protected pieces for direct checks.
struct Probe : MRgn {
    using MRgn::CalcArea;
    using MRgn::Snip;
};

// Coordinates are compared exactly, with no tolerance, and triangles vertex by vertex, so the same
// triangle with its vertices rotated counts as different.
bool Same(const P& a, const P& b) { return a.x == b.x && a.y == b.y; }
bool Same(const Tri& s, const Tri& t) { return Same(s.a, t.a) && Same(s.b, t.b) && Same(s.c, t.c); }

// Twice the signed area: positive when a, b, c run counter-clockwise, e.g. (0,0), (1,0), (0,1)
// gives 1.
double Cross(const Tri& t) {
    return (t.b.x - t.a.x) * (t.c.y - t.a.y) - (t.b.y - t.a.y) * (t.c.x - t.a.x);
}

// Each point sits on its own ray at an evenly spaced angle with a random radius in [rmin, rmax];
// with rmin above zero the angles strictly increase, so the ring is a simple counter-clockwise
// star-shaped polygon.
std::vector<P> Star(std::mt19937_64& rng, int n, double rmin, double rmax) {
    std::uniform_real_distribution<double> r(rmin, rmax);
    std::vector<P> pts(n);
    const double step = 2 * M_PI / n;
    for (int i = 0; i < n; ++i) {
        const double rr = r(rng);
        pts[i] = {rr * std::cos(i * step), rr * std::sin(i * step)};
    }
    return pts;
}

// A comb: a spine along the bottom with `teeth` thin teeth pointing up.
std::vector<P> Comb(int teeth) {
    // For teeth = 2 the ring is (0,0), (4,0), (3,1), (3,20), (2,20), (2,1), (1,1), (1,20), (0,20):
    // 4 * teeth + 1 points in counter-clockwise order.
    std::vector<P> pts;
    pts.push_back({0, 0});
    pts.push_back({2.0 * teeth, 0});
    // Teeth are added right to left so the ring keeps its direction; the leftmost tooth has no
    // inner foot, because its left side runs straight down to (0,0).
    for (int i = teeth - 1; i >= 0; --i) {
        pts.push_back({2.0 * i + 1.0, 1});
        pts.push_back({2.0 * i + 1.0, 20});
        pts.push_back({2.0 * i, 20});
        if (i > 0) pts.push_back({2.0 * i, 1});
    }
    return pts;
}

// The ring without points equal to the one before them (the last compared
// with the first).
std::vector<P> WithoutRepeats(const std::vector<P>& pts) {
    // Trace: {A, A, B, B, A} keeps {A, B, A} in the loop, then the trailing A, which equals the
    // first, is popped, leaving {A, B}.
    std::vector<P> out;
    for (const P& p : pts)
        if (out.empty() || !Same(p, out.back())) out.push_back(p);
    while (out.size() > 1 && Same(out.back(), out.front())) out.pop_back();
    return out;
}

// The region's triangles are those of the plain walk over the ring without
// its repeated points.
void ExpectSameAsPlain(const std::vector<P>& pts, const char* what) {
    std::vector<Tri> expected;
    const std::vector<P> ring = WithoutRepeats(pts);
    // The reference is skipped only when the raw input has fewer than three points; in that case
    // zero triangles and a return of 0 are expected.
    const int plain = pts.size() < 3 ? 0
                                     : zel::testing::PlainEarClipping().Run(
                                           ring.data(), static_cast<int>(ring.size()), expected);
    MRgn rgn;
    // The return values must match as well as the triangles, and triangles are compared index by
    // index, so the order in which ears are cut must match too.
    ASSERT_EQ(rgn.CreatePolygonRgn(pts.data(), static_cast<int>(pts.size())), plain) << what;
    const auto& got = rgn.GetTriangles();
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_TRUE(Same(got[i], expected[i])) << what << " triangle " << i;
}

}  // namespace

// ---- triangulation ----

TEST(MRgnTriangulate, SquaresYieldCounterClockwiseTrianglesInClippingOrder) {
    // Whichever way the square runs, both triangles come out counter-clockwise, and the exact
    // vertex order fixes which ear is cut first.
    struct Case {
        const char* name;
        std::vector<P> in;
        Tri first, second;
    } cases[] = {
        {"clockwise",
         {{0, 0}, {0, 1}, {1, 1}, {1, 0}},
         {{0, 0}, {1, 0}, {1, 1}},
         {{1, 1}, {0, 1}, {0, 0}}},
        {"counter-clockwise",
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
         {{0, 1}, {0, 0}, {1, 0}},
         {{1, 0}, {1, 1}, {0, 1}}},
    };
    for (const auto& c : cases) {
        MRgn rgn;
        ASSERT_EQ(rgn.CreatePolygonRgn(c.in.data(), 4), 1) << c.name;
        ASSERT_EQ(rgn.GetTriangles().size(), 2u) << c.name;
        EXPECT_TRUE(Same(rgn.GetTriangles()[0], c.first)) << c.name;
        EXPECT_TRUE(Same(rgn.GetTriangles()[1], c.second)) << c.name;
    }
}

// Each input fails after a successful triangle, so the test checks that a failure clears the
// earlier triangles instead of keeping them.
TEST(MRgnTriangulate, FailuresLeaveAPolygonWithoutTriangles) {
    struct Case {
        const char* name;
        std::vector<P> in;
    } cases[] = {
        {"collinear", {{0, 0}, {1, 1}, {2, 2}}},
        {"one point repeated", {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        {"two points, repeated", {{0, 0}, {0, 0}, {1, 1}, {1, 1}}},
        {"bow tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}},
    };
    const P square[] = {{5, 5}, {6, 5}, {6, 6}};
    for (const auto& c : cases) {
        MRgn rgn;
        ASSERT_EQ(rgn.CreatePolygonRgn(square, 3), 1);
        EXPECT_EQ(rgn.CreatePolygonRgn(c.in.data(), static_cast<int>(c.in.size())), 0) << c.name;
        // A failed triangulation still leaves a polygon-kind region.
        EXPECT_EQ(rgn.GetRgnKind(), MRgn::RGN_POLYGON) << c.name;
        EXPECT_TRUE(rgn.GetTriangles().empty()) << c.name;
        MRgn::tagRECT b;
        rgn.GetRgnBound(&b);
        // The bound follows the failed input: minx is 0, not the 5 of the earlier triangle.
        EXPECT_EQ(b.minx, 0) << c.name;
        const double p[2] = {0.5, 0.2}, q[2] = {0.6, 0.3};
        // With no triangles, every query answers 0, even for points inside the new bound.
        EXPECT_EQ(rgn.PtInRegion(0.5, 0.2), 0) << c.name;
        EXPECT_EQ(rgn.LineIsectRegion(p, q), 0) << c.name;
        const double r[2] = {0.5, 0.4};
        EXPECT_EQ(rgn.TriIsectRegion(p, q, r), 0) << c.name;
    }
}

// Outlines often repeat a point (a closing point, a doubled vertex): the ring
// is triangulated as the ring without the repeats.
TEST(MRgnTriangulate, RepeatedPointsTriangulateAsTheRingWithoutThem) {
    // Each ring below must produce exactly the two triangles of this square, in the same order.
    const std::vector<P> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const std::vector<std::vector<P>> rings = {
        {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}},                  // closed
        {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}},                  // doubled corner
        {{0, 0}, {0, 0}, {1, 0}, {1, 1}, {1, 1}, {1, 1}, {0, 1}},  // several
        {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 1}, {0, 0}, {0, 0}},  // closed and doubled
    };
    MRgn plain;
    ASSERT_EQ(plain.CreatePolygonRgn(square.data(), 4), 1);
    for (const auto& r : rings) {
        MRgn rgn;
        ASSERT_EQ(rgn.CreatePolygonRgn(r.data(), static_cast<int>(r.size())), 1) << r.size();
        ASSERT_EQ(rgn.GetTriangles().size(), 2u);
        for (int i = 0; i < 2; ++i) EXPECT_TRUE(Same(rgn.GetTriangles()[i], plain.GetTriangles()[i]));
    }
    // A self-crossing ring stays refused with its repeats.
    const P bowTie[] = {{0, 0}, {2, 2}, {2, 2}, {2, 0}, {0, 2}, {0, 0}};
    MRgn rgn;
    EXPECT_EQ(rgn.CreatePolygonRgn(bowTie, 6), 0);
}

// Coordinates whose squares overflow: the ring triangulates as the same ring
// at unit scale would (scaled by a power of two, so exactly).
TEST(MRgnTriangulate, HugeCoordinatesTriangulateAsAtUnitScale) {
    std::mt19937_64 rng(5);
    std::vector<std::vector<P>> rings = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, Comb(6)};
    for (int i = 0; i < 5; ++i) rings.push_back(Star(rng, 40, 0.2, 1.0));
    for (const auto& unit : rings)
        for (int shift : {516, 800, 1000}) {  // from 1e155 to 2e302
            std::vector<P> big;
            // ldexp multiplies by a power of two, so each scaled coordinate is exact and the
            // expected triangles are the unit ones scaled.
            for (const P& p : unit) big.push_back({std::ldexp(p.x, shift), std::ldexp(p.y, shift)});
            MRgn a, b;
            ASSERT_EQ(a.CreatePolygonRgn(unit.data(), static_cast<int>(unit.size())), 1);
            ASSERT_EQ(b.CreatePolygonRgn(big.data(), static_cast<int>(big.size())), 1) << shift;
            ASSERT_EQ(a.GetTriangles().size(), b.GetTriangles().size());
            for (size_t t = 0; t < a.GetTriangles().size(); ++t) {
                const Tri& s = a.GetTriangles()[t];
                const Tri& g = b.GetTriangles()[t];
                for (auto [p, q] : {std::pair{s.a, g.a}, {s.b, g.b}, {s.c, g.c}})
                    EXPECT_TRUE(Same({std::ldexp(p.x, shift), std::ldexp(p.y, shift)}, q));
            }
        }
    // 1e155 squared is 1e310, above the double range, yet the containment test must still place
    // these points correctly.
    const P square[] = {{1e155, 1e155}, {2e155, 1e155}, {2e155, 2e155}, {1e155, 2e155}};
    MRgn rgn;
    ASSERT_EQ(rgn.CreatePolygonRgn(square, 4), 1);
    EXPECT_EQ(rgn.PtInRegion(1.5e155, 1.5e155), 1);
    EXPECT_EQ(rgn.PtInRegion(2.5e155, 1.5e155), 0);
}

TEST(MRgnTriangulate, FewerThanThreePointsKeepThePreviousTriangles) {
    const P tri[] = {{0, 0}, {4, 0}, {0, 4}};
    const P two[] = {{10, 10}, {11, 12}};
    MRgn rgn;
    ASSERT_EQ(rgn.CreatePolygonRgn(tri, 3), 1);
    // Two points cannot be triangulated: the call returns 0 and the old triangle stays.
    EXPECT_EQ(rgn.CreatePolygonRgn(two, 2), 0);
    EXPECT_EQ(rgn.GetTriangles().size(), 1u);
    MRgn::tagRECT b;
    rgn.GetRgnBound(&b);
    // The bound, however, has moved to the two new points.
    EXPECT_EQ(b.minx, 10);
    EXPECT_EQ(b.maxy, 12);
    // With a count of 0, even the bound stays at (10, 12).
    EXPECT_EQ(rgn.CreatePolygonRgn(two, 0), 0);  // nothing changes at all
    rgn.GetRgnBound(&b);
    EXPECT_EQ(b.minx, 10);
}

TEST(MRgnTriangulate, RandomStarPolygonsCoverTheirArea) {
    std::mt19937_64 rng(7);
    for (int round = 0; round < 200; ++round) {
        // n ranges from 3 to 62.
        const int n = 3 + static_cast<int>(rng() % 60);
        std::vector<P> pts = Star(rng, n, 0.2, 3.0);
        // Odd rounds reverse the ring, so clockwise input is covered too.
        if (round % 2) std::reverse(pts.begin(), pts.end());
        MRgn rgn;
        ASSERT_EQ(rgn.CreatePolygonRgn(pts.data(), n), 1) << "round " << round;
        const auto& tris = rgn.GetTriangles();
        // Cutting ears from a simple n-gon always leaves n - 2 triangles.
        ASSERT_EQ(tris.size(), static_cast<size_t>(n - 2));
        double sum = 0;
        for (const Tri& t : tris) {
            EXPECT_GT(Cross(t), 0);
            sum += Cross(t) / 2;
        }
        // fabs makes the check hold whichever sign CalcArea gives for reversed rings; the
        // tolerance is relative, 1e-9 of the area.
        EXPECT_NEAR(sum, std::fabs(Probe::CalcArea(pts)), 1e-9 * std::fabs(Probe::CalcArea(pts)));
    }
}

// The grid-accelerated ear test must give the plain scan's triangles exactly,
// including on rings that fail and on nearly degenerate ones.
TEST(MRgnTriangulate, MatchesThePlainEarClippingTriangleForTriangle) {
    std::mt19937_64 rng(11);
    for (int round = 0; round < 60; ++round)
        ExpectSameAsPlain(Star(rng, 50 + round * 10, 0.01, 5.0), "star");
    ExpectSameAsPlain(Comb(40), "comb");
    // Radii spread over six orders of magnitude crowd most points near the
    // centre, so the index cannot split at its boxes' midpoints; long rings
    // also run through several shrinkings of the index.
    for (int round = 0; round < 6; ++round) {
        std::vector<P> pts = Star(rng, 300 + round * 400, 0, 1);
        for (P& p : pts) {
            // A point at radius r moves to radius r * 1e6 * 10^(-6r): r = 1 gives 1 and r = 0.5
            // gives 500. The angles stay the same, so the ring stays star-shaped.
            const double scale = 1e6 * std::pow(10.0, -6 * std::hypot(p.x, p.y));
            p = {p.x * scale, p.y * scale};
        }
        ExpectSameAsPlain(pts, "crowded star");
    }
    // Small integer grids: collinear runs, repeated points, self-crossing rings.
    std::uniform_int_distribution<int> g(0, 4);
    for (int round = 0; round < 2000; ++round) {
        // 4 to 12 points with coordinates 0 to 4, so collinear runs, repeats and crossings happen
        // often.
        std::vector<P> pts(4 + round % 9);
        for (P& p : pts) p = {static_cast<double>(g(rng)), static_cast<double>(g(rng))};
        ExpectSameAsPlain(pts, "grid");
    }
    // Very thin ears and far-apart scales.
    std::vector<P> sliver;
    // Edges about 1e3 long with zig-zag heights near 1e-9, closed by a single point (1e5, 5) above
    // them.
    for (int i = 0; i < 200; ++i) sliver.push_back({i * 1e3, (i % 2) * 1e-9 + i * 1e-7});
    sliver.push_back({1e5, 5});
    ExpectSameAsPlain(sliver, "sliver");
    std::vector<P> huge = Star(rng, 100, 1, 2);
    // Only x is stretched, by 1e200, while y stays between about -2 and 2.
    for (P& p : huge) p.x *= 1e200;
    ExpectSameAsPlain(huge, "huge");
}

TEST(MRgnTriangulate, SnipRejectsThinCornersAndCornersHoldingAPoint) {
    const std::vector<P> pts = {{0, 0}, {1, 0}, {0.5, 5e-11}, {0.5, 2e-10}};
    const int V[] = {0, 1, 2, 3};
    // The arguments after pts are positions into the active list V, then its length. Here the
    // corner (0,0), (1,0), (0.5, 5e-11) has a doubled area of 5e-11, below the threshold.
    EXPECT_EQ(Probe::Snip(pts, 0, 1, 2, 3, V), 0);  // doubled area 5e-11: too thin
    const int W3[] = {0, 1, 3};
    // W3 maps position 2 to point 3, (0.5, 2e-10), so the threshold lies between 5e-11 and 2e-10.
    EXPECT_EQ(Probe::Snip(pts, 0, 1, 2, 3, W3), 1);  // doubled area 2e-10
    const std::vector<P> quad = {{0, 0}, {2, 0}, {0, 2}, {1, 1}};
    const int W[] = {0, 1, 2, 3};                    // active list of the quad
    // (1,1) lies on the edge from (2,0) to (0,2) and is active (n = 4), so the corner is rejected.
    EXPECT_EQ(Probe::Snip(quad, 0, 1, 2, 4, W), 0);  // (1, 1) on the edge counts as inside
    // With n = 3 only the first three entries of W are active, so (1,1) is ignored.
    EXPECT_EQ(Probe::Snip(quad, 0, 1, 2, 3, W), 1);  // only the active points count
}

// ---- creation ----

TEST(MRgnCreate, RectanglesEllipsesAndPolylines) {
    MRgn rgn;
    MRgn::tagRECT b;
    // Corners are given in reverse order and the bound comes out normalised.
    EXPECT_EQ(rgn.CreateRectRgn(3, 4, 1, 2), 1);
    rgn.GetRgnBound(&b);
    EXPECT_TRUE(b.minx == 1 && b.miny == 2 && b.maxx == 3 && b.maxy == 4);

    // Zero width: the call returns 0 and the rectangle is kept.
    EXPECT_EQ(rgn.CreateEllipticRgn(1, 0, 1, 5), 0);  // flat: nothing changes
    EXPECT_EQ(rgn.GetRgnKind(), MRgn::RGN_RECT);
    // The box 0..4 by 0..2 gives centre (2,1) and radii 2 and 1; for (3.9, 1), (1.9/2)^2 = 0.9025,
    // which is inside.
    EXPECT_EQ(rgn.CreateEllipticRgn(4, 0, 0, 2), 1);
    EXPECT_EQ(rgn.PtInRegion(2, 1), 1);
    EXPECT_EQ(rgn.PtInRegion(3.9, 1), 1);
    // 0.9025 + 0.9^2 = 1.7125 > 1, so this point is outside, although it is inside the bounding
    // box.
    EXPECT_EQ(rgn.PtInRegion(3.9, 1.9), 0);

    const double c[2] = {10, 10};
    // Centre and radii form: a bound of 8..12 by 9..11.
    EXPECT_EQ(rgn.CreateEllipticRgn(c, 2, 1), 1);
    rgn.GetRgnBound(&b);
    EXPECT_TRUE(b.minx == 8 && b.miny == 9 && b.maxx == 12 && b.maxy == 11);

    const P first[] = {{0, 0}, {5, 5}, {10, 0}}, second[] = {{1, 1}, {2, 1}};
    // A zero-length polyline is refused and the ellipse stays.
    EXPECT_EQ(rgn.CreatePolylineRgn(first, 0), 0);
    EXPECT_EQ(rgn.GetRgnKind(), MRgn::RGN_ELLIPSE);
    EXPECT_EQ(rgn.CreatePolylineRgn(first, 3), 1);
    // The second polyline replaces the first completely.
    EXPECT_EQ(rgn.CreatePolylineRgn(second, 2), 1);
    ASSERT_EQ(rgn.GetPolylinePoints().size(), 2u);
    EXPECT_EQ(rgn.IsIsectOnlyType(), 1);
    rgn.GetRgnBound(&b);
    // A horizontal segment gives a bound with miny equal to maxy.
    EXPECT_TRUE(b.minx == 1 && b.maxx == 2 && b.miny == 1 && b.maxy == 1);
}

TEST(MRgnCreate, CopiesAreIndependent) {
    const P tri[] = {{0, 0}, {4, 0}, {0, 4}};
    MRgn a;
    a.CreatePolygonRgn(tri, 3);
    MRgn b(a), c;
    c = a;
    // Only a changes; b and c must keep their own triangles.
    a.CreateRectRgn(0, 0, 1, 1);
    for (const MRgn* r : {&b, &c}) {
        EXPECT_EQ(r->GetRgnKind(), MRgn::RGN_POLYGON);
        EXPECT_EQ(r->GetTriangles().size(), 1u);
        // (3, 0.5) lies in the triangle (3.5 <= 4) but outside the unit rectangle that a now
        // holds.
        EXPECT_EQ(r->PtInRegion(3, 0.5), 1);
    }
    EXPECT_EQ(a.PtInRegion(3, 0.5), 0);
}

// ---- queries ----

TEST(MRgnQuery, PointsOnBordersAndVertices) {
    MRgn rect, ellipse, line, poly, none;
    rect.CreateRectRgn(0, 0, 2, 1);
    const double c[2] = {0, 0};
    ellipse.CreateEllipticRgn(c, 2, 1);
    const P pl[] = {{0, 0}, {2, 0}, {2, 2}};
    line.CreatePolylineRgn(pl, 3);
    const P sq[] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    poly.CreatePolygonRgn(sq, 4);
    struct Case {
        const char* name;
        const MRgn& rgn;
        double x, y;
        int expected;
    } cases[] = {
        {"rect corner", rect, 2, 1, 1},
        {"rect edge", rect, 1, 0, 1},
        {"rect outside", rect, 2.0000001, 0.5, 0},
        {"ellipse border", ellipse, 2, 0, 0},
        {"ellipse inside", ellipse, 1.9, 0, 1},
        {"ellipse bound corner", ellipse, 1.9, 0.9, 0},
        {"polyline vertex", line, 2, 0, 0},
        {"polyline mid segment", line, 1, 0, 1},
        {"polyline second segment", line, 2, 1.5, 1},
        {"polyline off the line", line, 1, 0.001, 0},
        {"polygon corner", poly, 0, 2, 1},
        {"polygon diagonal", poly, 1, 1, 1},
        {"polygon edge", poly, 2, 1, 1},
        {"polygon outside", poly, 2.1, 1, 0},
        {"no region", none, 0, 0, 0},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(k.rgn.PtInRegion(k.x, k.y), k.expected) << k.name;
        // Both PtInRegion overloads must agree on every case.
        EXPECT_EQ(k.rgn.PtInRegion(P{k.x, k.y}), k.expected) << k.name;
    }
    const P single[] = {{1, 1}};
    line.CreatePolylineRgn(single, 1);
    // A polyline of a single point contains nothing, not even that point.
    EXPECT_EQ(line.PtInRegion(1, 1), 0);
}

TEST(MRgnQuery, SegmentsAndTrianglesInside) {
    // An L: the segment between the two arms' tips leaves the polygon.
    const P ell[] = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};
    MRgn poly, ellipse, rect, line;
    ASSERT_EQ(poly.CreatePolygonRgn(ell, 6), 1);
    const double c[2] = {0, 0};
    ellipse.CreateEllipticRgn(c, 1, 1);
    rect.CreateRectRgn(0, 0, 1, 1);
    line.CreatePolylineRgn(ell, 6);
    const double tipA[2] = {2.5, 0.5}, tipB[2] = {0.5, 2.5}, out[2] = {2, 2}, mid[2] = {0.5, 0.5};
    EXPECT_EQ(poly.LineInRegion(tipA, tipB), 1);
    // (2,2) lies outside the L, so a segment ending there is not inside.
    EXPECT_EQ(poly.LineInRegion(tipA, out), 0);
    EXPECT_EQ(poly.TriInRegion(tipA, tipB, mid), 1);
    EXPECT_EQ(poly.TriInRegion(tipA, tipB, out), 0);

    const double e1[2] = {0.5, 0}, e2[2] = {0, 0.5}, border[2] = {1, 0};
    EXPECT_EQ(ellipse.LineInRegion(e1, e2), 1);
    // (1,0) is on the circle's border, which is not inside, as with PtInRegion.
    EXPECT_EQ(ellipse.LineInRegion(e1, border), 0);
    EXPECT_EQ(ellipse.TriInRegion(e1, e2, c), 1);
    const double r1[2] = {0, 0}, r2[2] = {1, 1};
    EXPECT_EQ(rect.LineInRegion(r1, r2), 1);
    // The border point (1,0) counts as inside the rectangle.
    EXPECT_EQ(rect.TriInRegion(r1, r2, border), 1);
    EXPECT_EQ(rect.TriInRegion(r1, r2, tipA), 0);
    EXPECT_EQ(line.LineInRegion(tipA, mid), 0);
    EXPECT_EQ(line.TriInRegion(tipA, mid, e1), 0);
}

TEST(MRgnQuery, SegmentIntersection) {
    MRgn rect, circle, line, poly;
    rect.CreateRectRgn(0, 0, 2, 2);
    const double o[2] = {0, 0};
    circle.CreateEllipticRgn(o, 1, 1);
    const P pl[] = {{0, 0}, {2, 0}, {2, 2}};
    line.CreatePolylineRgn(pl, 3);
    const P sq[] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    poly.CreatePolygonRgn(sq, 4);
    struct Case {
        const char* name;
        const MRgn& rgn;
        double a[2], b[2];
        int expected;
    } cases[] = {
        {"rect crossing, both ends out", rect, {-1, 1}, {3, 1}, 1},
        {"rect touching a corner", rect, {2, 2}, {3, 3}, 1},
        {"rect inside", rect, {0.5, 0.5}, {1, 1}, 1},
        {"rect diagonal past the corner", rect, {1.5, 3}, {3, 1.5}, 0},
        {"rect beside", rect, {3, 0}, {3, 2}, 0},
        {"circle through", circle, {-10, 0}, {10, 0}, 1},
        {"circle wholly inside", circle, {-0.5, 0}, {0.5, 0.1}, 1},
        {"circle tangent", circle, {-1, 1}, {1, 1}, 1},
        {"circle short of it", circle, {2, 0}, {5, 0}, 0},
        {"circle line misses", circle, {-2, 1.5}, {2, 1.5}, 0},
        {"circle zero length inside", circle, {0.5, 0}, {0.5, 0}, 0},
        {"polyline crossing", line, {1, -1}, {1, 1}, 1},
        {"polyline touching", line, {1, 0}, {1, 1}, 0},
        {"polyline collinear", line, {0.5, 0}, {1.5, 0}, 0},
        {"polygon crossing", poly, {-1, 1}, {1, 1}, 1},
        {"polygon inside one triangle", poly, {0.2, 0.2}, {0.5, 0.4}, 1},
        {"polygon across the diagonal", poly, {1.5, 0.2}, {1.8, 0.5}, 1},
        {"polygon outside", poly, {3, 0}, {3, 2}, 0},
        {"polygon along an edge", poly, {0, 0}, {2, 0}, 1},
    };
    for (const auto& k : cases) EXPECT_EQ(k.rgn.LineIsectRegion(k.a, k.b), k.expected) << k.name;
}

TEST(MRgnQuery, TriangleIntersection) {
    MRgn rect, circle, line, poly;
    rect.CreateRectRgn(0, 0, 2, 2);
    const double o[2] = {0, 0};
    circle.CreateEllipticRgn(o, 1, 1);
    const P pl[] = {{0, 0}, {1, 0}};
    line.CreatePolylineRgn(pl, 2);
    const P sq[] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    poly.CreatePolygonRgn(sq, 4);
    struct Case {
        const char* name;
        const MRgn& rgn;
        double a[2], b[2], c[2];
        int expected;
    } cases[] = {
        {"rect overlap", rect, {1, 1}, {3, 1}, {1, 3}, 1},
        {"rect touching corner", rect, {2, 2}, {3, 2}, {2, 3}, 1},
        {"rect separated by the hypotenuse", rect, {2.5, 3}, {3, 2.5}, {3, 3}, 0},
        {"rect hypotenuse grazing the corner", rect, {1, 3}, {3, 1}, {3, 3}, 1},
        {"rect far", rect, {5, 5}, {6, 5}, {5, 6}, 0},
        {"rect containing it", rect, {-5, -5}, {10, -5}, {-5, 10}, 1},
        {"circle inside big ccw triangle", circle, {-5, -5}, {5, -5}, {0, 5}, 1},
        {"circle inside big cw triangle", circle, {-5, -5}, {0, 5}, {5, -5}, 1},
        {"circle edge crossing", circle, {0.5, 0}, {3, 0}, {3, 1}, 1},
        {"circle apart", circle, {2, 2}, {3, 2}, {2, 3}, 0},
        {"polyline inside cw triangle", line, {-1, -1}, {-1, 1}, {3, 0}, 1},
        {"polyline crossing", line, {0.5, -1}, {0.6, 1}, {5, 5}, 1},
        {"polyline apart", line, {0, 1}, {1, 1}, {0, 2}, 0},
        {"polygon shared edge ccw", poly, {2, 0}, {3, 1}, {2, 2}, 1},
        {"polygon shared edge cw", poly, {2, 0}, {2, 2}, {3, 1}, 1},
        {"polygon shared corner", poly, {2, 2}, {3, 2}, {2, 3}, 1},
        {"polygon inside", poly, {0.5, 0.5}, {1, 0.5}, {0.5, 1}, 1},
        {"polygon containing it", poly, {-5, -5}, {10, -5}, {-5, 10}, 1},
        {"polygon apart", poly, {2.1, 0}, {3, 1}, {2.1, 2}, 0},
    };
    for (const auto& k : cases)
        EXPECT_EQ(k.rgn.TriIsectRegion(k.a, k.b, k.c), k.expected) << k.name;
    MRgn none;
    // An empty region intersects nothing.
    EXPECT_EQ(none.TriIsectRegion(o, o, o), 0);
}

// The triangle-triangle overlap against a direct closed-set test on small
// integer coordinates, where every orientation is computed exactly.
TEST(MRgnQuery, TriangleOverlapMatchesAClosedSetTest) {
    using I = long long;
    struct Q {
        I x, y;
    };
    const auto orient = [](Q a, Q b, Q c) {
        // With coordinates from 0 to 6, these products are exact in long long, and also in double
        // after conversion.
        return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    };
    const auto sgn = [](I v) { return (v > 0) - (v < 0); };
    const auto onSeg = [&](Q a, Q b, Q p) {
        return orient(a, b, p) == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) &&
               std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
    };
    // Two closed segments meet when each strictly separates the other's ends, or when any endpoint
    // lies on the other segment.
    const auto segsMeet = [&](Q a, Q b, Q c, Q d) {
        const int d1 = sgn(orient(a, b, c)), d2 = sgn(orient(a, b, d)), d3 = sgn(orient(c, d, a)),
                  d4 = sgn(orient(c, d, b));
        if (d1 * d2 < 0 && d3 * d4 < 0) return true;
        return onSeg(a, b, c) || onSeg(a, b, d) || onSeg(c, d, a) || onSeg(c, d, b);
    };
    const auto inside = [&](const Q* t, Q p) {  // closed, either orientation
        const int s1 = sgn(orient(t[0], t[1], p)), s2 = sgn(orient(t[1], t[2], p)),
                  s3 = sgn(orient(t[2], t[0], p));
        // The point is inside when all three signs are non-negative or all are non-positive, so
        // boundary points count and either orientation works.
        return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
    };
    std::mt19937_64 rng(3);
    std::uniform_int_distribution<int> g(0, 6);
    int overlaps = 0;
    for (int round = 0; round < 20000; ++round) {
        Q s[3], t[3];
        for (Q& q : s) q = {g(rng), g(rng)};
        for (Q& q : t) q = {g(rng), g(rng)};
        // The region triangle must be strictly counter-clockwise so that CreatePolygonRgn accepts
        // it; the query triangle may run either way but must not be degenerate.
        if (orient(s[0], s[1], s[2]) <= 0 || orient(t[0], t[1], t[2]) == 0) continue;
        bool expected = false;
        // Two closed triangles overlap exactly when a vertex of one lies in the other or some pair
        // of their edges meets.
        for (int i = 0; i < 3; ++i) {
            expected = expected || inside(s, t[i]) || inside(t, s[i]);
            for (int j = 0; j < 3; ++j)
                expected = expected || segsMeet(s[i], s[(i + 1) % 3], t[j], t[(j + 1) % 3]);
        }
        MRgn rgn;
        const P region[] = {{double(s[0].x), double(s[0].y)},
                            {double(s[1].x), double(s[1].y)},
                            {double(s[2].x), double(s[2].y)}};
        ASSERT_EQ(rgn.CreatePolygonRgn(region, 3), 1);
        const double a[2] = {double(t[0].x), double(t[0].y)},
                     b[2] = {double(t[1].x), double(t[1].y)},
                     c[2] = {double(t[2].x), double(t[2].y)};
        ASSERT_EQ(rgn.TriIsectRegion(a, b, c), expected ? 1 : 0) << "round " << round;
        overlaps += expected;
    }
    // At least 1000 overlapping cases ensure both answers are really exercised.
    EXPECT_GT(overlaps, 1000);
}
