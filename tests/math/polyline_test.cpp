/*
 * Tests the static helpers of MGeomFunc and MMatrixLib. These cover segment-pair topology codes,
 * ray crossing counts, point-in-polygon and region checks, bounding boxes, areas of polygons with
 * holes, vertical-line and segment or polyline intersection, convex-hull containment, circles
 * through three points, local axes of line members, and 2D homogeneous matrices. Hand-picked cases
 * pin boundary and degenerate behaviour. Seeded random tests compare against independent
 * references in the anonymous namespace: a winding number, a clamped segment distance, a
 * monotone-chain hull, and direct rotation and reflection formulas. Those tests skip probes within
 * 1e-6 of a boundary, where the two answers may differ only through rounding.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <random>
#include <vector>

#include "zel/math/MGeomFunc.h"
#include "zel/math/MMatrixLib.h"

using zel::MArray;
using zel::lib::MGeomFunc;
using zel::lib::MMatrixLib;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Copies the points into an MArray. When closed is set it appends a copy of the first point, so
// the ring ends where it starts; an empty list stays empty.
MArray<T_POINT2D> Ring(std::initializer_list<T_POINT2D> pts, bool closed) {
    MArray<T_POINT2D> r;
    for (const auto& p : pts) r.Add(p);
    if (closed && !r.IsEmpty()) r.Add(r[0]);
    return r;
}

// Copies 3D points into an MArray in the given order, without closing.
MArray<T_POINT3D> Path(std::initializer_list<T_POINT3D> pts) {
    MArray<T_POINT3D> r;
    for (const auto& p : pts) r.Add(p);
    return r;
}

// Winding number of the closed ring (first point not repeated) around p.
int Winding(const std::vector<T_POINT2D>& ring, const T_POINT2D& p) {
    // Counts +1 for each edge that crosses p's level upwards with p on its left, and -1 for each
    // that crosses downwards with p on its right. The half-open test a.y <= p.y < b.y counts a
    // vertex lying at p's level once, not twice. The last edge wraps back to ring[0].
    int w = 0;
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        const T_POINT2D& a = ring[i];
        const T_POINT2D& b = ring[(i + 1) % n];
        // side is the cross product (b - a) x (p - a); a positive value means p lies left of a->b.
        double side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
        if (a.y <= p.y && b.y > p.y && side > 0) ++w;
        if (a.y > p.y && b.y <= p.y && side < 0) --w;
    }
    return w;
}

double SegmentDistance(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& p) {
    double dx = b.x - a.x, dy = b.y - a.y;
    // t is the foot's position along a->b. It is clamped to [0, 1] so that points past an end
    // measure to that end.
    double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

// Random star-shaped (hence simple) polygon around (cx, cy).
std::vector<T_POINT2D> RandomStar(std::mt19937& rng, int n) {
    // Sorting the random angles makes the vertices run counter-clockwise about (5, -3), so every
    // ray from that centre meets the boundary once. Radii range from 0.3 to 2.3, so every vertex
    // lies within 2.3 of the centre.
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<double> angles(n);
    for (double& a : angles) a = u(rng) * 2 * kPi;
    std::sort(angles.begin(), angles.end());
    std::vector<T_POINT2D> out;
    for (double a : angles) {
        double r = 0.3 + 2.0 * u(rng);
        out.push_back({5.0 + r * std::cos(a), -3.0 + r * std::sin(a)});
    }
    return out;
}

// Compares the first want.size() entries of got. i - 1 in the message names the failing entry,
// because the increment has already happened when the message is built.
void ExpectRowNear(const double got[3], std::initializer_list<double> want, double tol,
                   const char* what) {
    int k = 0;
    for (double w : want) EXPECT_NEAR(got[k++], w, tol) << what << " component " << k - 1;
}

}  // namespace

TEST(MGeomFunc, TopologyOfTwoSegmentsCoversEveryCode) {
    // Codes 1-3 mean a's start lies on b's start, end or interior. Codes 4-6 mean the same for a's
    // end, 7-8 mean a's interior passes through b's start or end, and 9 is a proper crossing.
    // Codes 10-13 are collinear overlaps, and 0 means no contact.
    struct {
        T_LINE2D a, b;
        int code;
        const char* what;
    } cases[] = {
        {{0, 0, 2, 0}, {0, 1, 2, 1}, 0, "parallel, apart"},
        {{0, 0, 2, 0}, {3, -1, 3, 1}, 0, "lines meet beyond a's end"},
        {{0, 0, 1, 0}, {2, 0, 3, 0}, 0, "collinear, apart"},
        {{0, 0, 2, 0}, {0, 0, 0, 1}, 1, "start on start"},
        {{0, 0, 2, 0}, {0, 1, 0, 0}, 2, "start on end"},
        {{0, 0, 2, 0}, {0, -1, 0, 1}, 3, "start on b's interior"},
        {{0, 0, 2, 0}, {2, 0, 3, 1}, 4, "end on start"},
        {{0, 0, 2, 0}, {3, 1, 2, 0}, 5, "end on end"},
        {{0, 0, 2, 0}, {2, -1, 2, 1}, 6, "end on b's interior"},
        {{0, 0, 2, 0}, {1, 0, 1, 1}, 7, "interior through b's start"},
        {{0, 0, 2, 0}, {1, 1, 1, 0}, 8, "interior through b's end"},
        {{0, 0, 2, 0}, {1, -1, 1, 1}, 9, "interiors cross"},
        {{0, 0, 4, 0}, {3, 0, 6, 0}, 10, "overlap, b's start within a"},
        {{0, 0, 4, 0}, {6, 0, 3, 0}, 11, "overlap, b's end within a"},
        {{0, 0, 4, 0}, {1, 0, 2, 0}, 12, "b within a"},
        {{1, 0, 2, 0}, {0, 0, 4, 0}, 13, "a within b"},
        {{0, 0, 0, 4}, {0, 3, 0, 1}, 12, "vertical, b within a"},
        {{0, 0, 3, 3}, {1, 1, 5, 5}, 10, "diagonal overlap"},
        {{0, 0, 2, 0}, {2, 0, 3, 0}, 10, "collinear segments end to end are an overlap"},
    };
    // The last case shows that collinear segments meeting end to end give 10, not the end-on-start
    // code 4.
    for (const auto& c : cases)
        EXPECT_EQ(MGeomFunc::GetTopologyOfTwoLines(c.a, c.b), c.code) << c.what;
}

TEST(MGeomFunc, CrossCountTellsTouchedVerticesFromCrossedOnes) {
    // Diamond: the line y = 1 passes through the vertices (2, 1) and (0, 1),
    // each with one neighbour above and one below.
    auto diamond = Ring({{0, 1}, {1, 0}, {2, 1}, {1, 2}}, false);
    // The segment runs from (3, 1) to (-1, 1) and passes through both side vertices. Each has one
    // neighbour above and one below, so each counts once.
    EXPECT_EQ(MGeomFunc::GetLinePolygonCrossCount({3, 1, -1, 1}, diamond), 2);
    // Starting at x = 1, the segment reaches only the vertex (0, 1).
    EXPECT_EQ(MGeomFunc::GetLinePolygonCrossCount({1, 1, -1, 1}, diamond), 1);
    // Notch tip (2, 1) with both neighbours above: touched, counts twice.
    auto notch = Ring({{0, 0}, {4, 0}, {4, 3}, {2, 1}, {0, 3}}, false);
    // The notch tip (2, 1) has both neighbours above it, so it counts as two contacts.
    EXPECT_EQ(MGeomFunc::GetLinePolygonCrossCount({3, 1, 1, 1}, notch), 2);
    // Extending to x = -1 adds the left edge at (0, 1): 2 + 1 = 3.
    EXPECT_EQ(MGeomFunc::GetLinePolygonCrossCount({3, 1, -1, 1}, notch), 3);
    // Edges lying along the line: the boundary comes up from below, runs
    // along the line and leaves upward, so it passes from one side to the other.
    auto step = Ring({{0, 0}, {3, 0}, {3, 1}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, false);
    // Only the parity is pinned here, because it alone tells inside from outside.
    EXPECT_EQ(MGeomFunc::GetLinePolygonCrossCount({5, 1, 0.5, 1}, step) % 2, 1);
    // From x = 5 to 4 the segment stays right of the step's rightmost edge at x = 3.
    EXPECT_EQ(MGeomFunc::GetLinePolygonCrossCount({5, 1, 4, 1}, step), 0);
    // The floor of a notch along the line: entered from above and left upward.
    auto floor = Ring({{0, 0}, {4, 0}, {4, 2}, {3, 2}, {3, 1}, {1, 1}, {1, 2}, {0, 2}}, false);
    // Spanning the whole shape gives an even count, since the floor at y = 1 is entered and left
    // on the same side.
    EXPECT_EQ(MGeomFunc::GetLinePolygonCrossCount({5, 1, -1, 1}, floor) % 2, 0);
    // Stopping at x = 0.5, inside the notch's left wall, leaves the count odd.
    EXPECT_EQ(MGeomFunc::GetLinePolygonCrossCount({5, 1, 0.5, 1}, floor) % 2, 1);
}

// IsPointInPolygon2's last argument chooses whether boundary points count as inside (1) or outside
// (0). IsPointInPolygon must match the exclusive mode.
TEST(MGeomFunc, PointInPolygon) {
    auto square = Ring({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
    auto notch = Ring({{0, 0}, {4, 0}, {4, 3}, {2, 1}, {0, 3}}, true);
    auto diamond = Ring({{0, 1}, {1, 0}, {2, 1}, {1, 2}}, true);
    auto wedge = Ring({{0, 0}, {1, 0.5}, {0, 1}}, true);
    // At x = 5 the sliver's lower edge is at y = 0.00025 and its upper edge at 0.00075.
    auto sliver = Ring({{0, 0}, {10, 0.0005}, {0, 0.001}}, true);
    struct {
        const MArray<T_POINT2D>* poly;
        T_POINT2D p;
        int withEdge, withoutEdge;
        const char* what;
    } cases[] = {
        {&square, {0.5, 0.5}, 1, 1, "centre"},
        {&square, {0.5, 0.0}, 1, 0, "on an edge"},
        {&square, {0.0, 0.0}, 1, 0, "on a corner"},
        {&square, {0.5, 1e-11}, 1, 0, "within 1e-10 of an edge"},
        {&square, {0.5, 1e-9}, 1, 1, "just inside"},
        {&square, {1.5, 0.5}, 0, 0, "outside the box"},
        {&notch, {3.0, 1.0}, 1, 1, "ray through a touched vertex"},
        {&notch, {3.0, 2.5}, 0, 0, "in the notch"},
        {&notch, {2.0, 2.0}, 0, 0, "in the notch, inside the box"},
        {&diamond, {1.5, 1.0}, 1, 1, "ray through a crossed vertex"},
        {&diamond, {0.2, 0.2}, 0, 0, "corner of the box outside the diamond"},
        {&wedge, {1 - 6e-8, 0.5}, 1, 1, "6e-8 inside a corner level with the point"},
        {&wedge, {1 - 6e-8, 0.5 + 2.9e-8}, 1, 1, "a hair inside an edge just past the point"},
        {&wedge, {1 - 6e-8, 0.5 + 3.1e-8}, 0, 0, "a hair outside an edge just past the point"},
        {&sliver, {5, 0.0002}, 0, 0, "below a nearly level edge the ray crosses"},
        {&sliver, {5, 0.0003}, 1, 1, "above a nearly level edge the ray crosses"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MGeomFunc::IsPointInPolygon2(c.p, *c.poly, 1), c.withEdge) << c.what;
        EXPECT_EQ(MGeomFunc::IsPointInPolygon2(c.p, *c.poly, 0), c.withoutEdge) << c.what;
        EXPECT_EQ(MGeomFunc::IsPointInPolygon(c.p, *c.poly), c.withoutEdge) << c.what;
    }
    // A two-point ring has no area, so even a point on it is reported outside with edges included.
    EXPECT_EQ(MGeomFunc::IsPointInPolygon2({0, 0}, Ring({{-1, -1}, {1, 1}}, false), 1), 0);
}

TEST(MGeomFunc, PointInPolygonAgreesWithWindingNumberOnRandomPolygons) {
    // The fixed seed makes every run draw the same polygons and probes.
    std::mt19937 rng(8);
    // The probe box spans x 2.5 to 7.5 and y -5.5 to -0.5. This encloses every star, whose
    // vertices lie within 2.3 of (5, -3), with room outside.
    std::uniform_real_distribution<double> u(2.5, 7.5), v(-5.5, -0.5);
    int inside = 0, outside = 0;
    for (int round = 0; round < 200; ++round) {
        // Each star has 3 to 22 vertices.
        auto star = RandomStar(rng, 3 + static_cast<int>(rng() % 20));
        MArray<T_POINT2D> open, closed;
        // closed repeats the first point and open does not. Both forms are checked, each with a
        // different boundary mode.
        for (const auto& p : star) open.Add(p), closed.Add(p);
        closed.Add(star[0]);
        for (int k = 0; k < 50; ++k) {
            T_POINT2D p{u(rng), v(rng)};
            // Some probes share a vertex's y, so the ray runs through vertices.
            if (k % 5 == 0) p.y = star[rng() % star.size()].y;
            double nearest = 1e9;
            for (size_t i = 0; i < star.size(); ++i)
                nearest =
                    std::min(nearest, SegmentDistance(star[i], star[(i + 1) % star.size()], p));
            // Probes within 1e-6 of an edge are skipped, since there the boundary band or rounding
            // could make the two methods disagree.
            if (nearest < 1e-6) continue;
            const int want = Winding(star, p) != 0;
            (want ? inside : outside)++;
            // ASSERT stops the test at the first mismatch, so one bad polygon does not print
            // thousands of failures.
            ASSERT_EQ(MGeomFunc::IsPointInPolygon2(p, closed, 1), want) << "round " << round;
            ASSERT_EQ(MGeomFunc::IsPointInPolygon2(p, open, 0), want) << "round " << round;
        }
    }
    // There are up to 200 * 50 probes. Requiring over 1000 on each side shows the comparison was
    // not one-sided.
    EXPECT_GT(inside, 1000);
    EXPECT_GT(outside, 1000);
}

TEST(MGeomFunc, RegionsBoundsAndAreas) {
    // The region spans x from 0 to 2 and y from 0 to 1. Each point lists the strict and the
    // inclusive result, so corners and edges separate the two.
    const T_REGION2D r{0, 0, 2, 1};
    struct {
        T_POINT2D p;
        int strict, inclusive;
    } pts[] = {
        {{1, 0.5}, 1, 1}, {{0, 0.5}, 0, 1}, {{2, 1}, 0, 1}, {{2.1, 0.5}, 0, 0}, {{1, -0.1}, 0, 0}};
    for (const auto& c : pts) {
        EXPECT_EQ(MGeomFunc::IsPointInRegion(c.p, r), c.strict) << c.p.x << "," << c.p.y;
        EXPECT_EQ(MGeomFunc::IsPointInRegion2(c.p, r, 0), c.strict);
        EXPECT_EQ(MGeomFunc::IsPointInRegion2(c.p, r, 1), c.inclusive);
    }

    // Seeded with 9s to show that a failing call leaves the box alone.
    T_REGION2D box{9, 9, 9, 9};
    // With no points the call returns 0 and writes nothing.
    EXPECT_EQ(MGeomFunc::GetMBR(MArray<T_POINT2D>(), box), 0);
    EXPECT_EQ(box.minx, 9);
    ASSERT_EQ(MGeomFunc::GetMBR(Ring({{3, -1}, {-2, 4}, {0, 0}}, false), box), 1);
    EXPECT_EQ(box.minx, -2);
    EXPECT_EQ(box.miny, -1);
    EXPECT_EQ(box.maxx, 3);
    EXPECT_EQ(box.maxy, 4);

    T_COMPLEX_POLYGON2D poly;
    poly.outer = Ring({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true);  // clockwise
    // The outer ring runs clockwise, yet its area comes back as +100.
    EXPECT_DOUBLE_EQ(MGeomFunc::CalcPolyArea(poly), 100.0);
    poly.holes.Add(Ring({{1, 1}, {3, 1}, {3, 3}, {1, 3}}, true));
    poly.holes.Add(Ring({{5, 5}, {6, 5}, {5, 7}}, true));
    // The 2-by-2 square hole and the triangle hole of area 1 are both subtracted.
    EXPECT_DOUBLE_EQ(MGeomFunc::CalcPolyArea(poly), 100.0 - 4.0 - 1.0);
    poly.holes.Add(Ring({{7, 7}, {8, 8}}, true));  // degenerate ring: no area
    EXPECT_DOUBLE_EQ(MGeomFunc::CalcPolyArea(poly), 95.0);
    // A polygon with no rings has area 0.
    EXPECT_EQ(MGeomFunc::CalcPolyArea(T_COMPLEX_POLYGON2D()), 0.0);
}

// The tests place the vertical tolerance between a horizontal offset of 0.005 and one of 0.02 per
// unit of height, for a rise of 1. Downward members also count as vertical. A member only 1e-9
// long does not.
TEST(MGeomFunc, VerticalLines) {
    struct {
        double q[3];
        int want;
    } cases[] = {
        {{0.005, 0, 1}, 1}, {{0.02, 0, 1}, 0}, {{0, 0, -3}, 1}, {{1, 1, 0}, 0}, {{0, 0, 1e-9}, 0},
    };
    const double o[3] = {0, 0, 0};
    const float of[3] = {0, 0, 0};
    for (const auto& c : cases) {
        EXPECT_EQ(MGeomFunc::IsVerticalLine(o, c.q), c.want) << c.q[0] << "," << c.q[2];
        // The float overload must give the same answers.
        const float qf[3] = {float(c.q[0]), float(c.q[1]), float(c.q[2])};
        EXPECT_EQ(MGeomFunc::IsVerticalLine(of, qf), c.want) << "float " << c.q[0] << "," << c.q[2];
    }
    const double v[3] = {1, -2, 3};
    // 1 + 4 + 9 = 14, without a square root.
    EXPECT_EQ(MGeomFunc::NormSquare(v), 14.0);
}

// The last argument chooses whether contact only at the end points of both segments (1) counts. A
// T-junction touches b's end but a's interior, so it counts in both modes.
TEST(MGeomFunc, SegmentIntersectionWithAndWithoutTouch) {
    struct {
        double a1[3], a2[3], b1[3], b2[3];
        int noTouch, touch;
        const char* what;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 1, 0}, 0, 1, "shared end point"},
        {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 1, 0}, 1, 1, "T-junction"},
        {{0, 0, 0}, {2, 0, 0}, {1, -1, 0}, {1, 1, 0}, 1, 1, "crossing"},
        {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}, 0, 0, "parallel"},
        {{0, 0, 0}, {2, 0, 0}, {3, -1, 0}, {3, 1, 0}, 0, 0, "apart"},
        {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, 1, 1, "collinear overlap"},
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}, 0, 1, "collinear, end to end"},
        {{0, 0, 0}, {2, 0, 0}, {1, -1, 1}, {1, 1, 1}, 0, 0, "skew, one above the other"},
        {{0, 0, 0}, {2, 2, 2}, {2, 0, 0}, {0, 2, 2}, 1, 1, "crossing in space"},
    };
    // Each case is run once with end-point-only contact excluded (0) and once with it included
    // (1).
    for (const auto& c : cases) {
        EXPECT_EQ(MGeomFunc::CheckLineIntersection(c.a1, c.a2, c.b1, c.b2, 0), c.noTouch) << c.what;
        EXPECT_EQ(MGeomFunc::CheckLineIntersection(c.a1, c.a2, c.b1, c.b2, 1), c.touch) << c.what;
    }
}

TEST(MGeomFunc, PolylineCrossAndSelfIntersection) {
    // The first polyline is an open L from (0, 0) through (2, 0) to (2, 2).
    auto a = Ring({{0, 0}, {2, 0}, {2, 2}}, false);
    struct {
        MArray<T_POINT2D> b;
        int want;
        const char* what;
    } cross[] = {
        {Ring({{1, -1}, {1, 1}}, false), 1, "crossing"},
        {Ring({{2, 2}, {3, 3}}, false), 1, "shared end point"},
        {Ring({{3, 0}, {3, 3}, {4, 4}}, false), 0, "apart"},
        {Ring({{1, 1}}, false), 0, "one point"},
    };
    // Sharing a single end point counts as crossing, and a one-point polyline has no segment to
    // cross.
    for (const auto& c : cross)
        EXPECT_EQ(MGeomFunc::CheckPolylineCrossIntersection(a, c.b), c.want) << c.what;

    // In the 3D overload a line raised to z = 1 passes over the first one without meeting it.
    auto a3 = Path({{0, 0, 0}, {2, 0, 0}});
    EXPECT_EQ(MGeomFunc::CheckPolylineCrossIntersection(a3, Path({{1, -1, 0}, {1, 1, 0}})), 1);
    EXPECT_EQ(MGeomFunc::CheckPolylineCrossIntersection(a3, Path({{1, -1, 1}, {1, 1, 1}})), 0);

    struct {
        MArray<T_POINT3D> p;
        int want;
        const char* what;
    } self[] = {
        {Path({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}}), 0, "open zigzag"},
        {Path({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 0, 0}, {1, -1, 0}}), 1,
         "returns through an earlier point"},
        {Path({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, -1, 0}}), 1, "crosses an earlier segment"},
        {Path({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}), 0, "closed square"},
        {Path({{0, 0, 0}, {2, 0, 0}, {1, 0, 0}}), 1, "folds back on itself"},
        {Path({{0, 0, 0}, {2, 0, 0}, {2, 1, 1}, {1, -1, 1}}), 0, "passes over an earlier segment"},
        {Path({{0, 0, 0}, {1, 0, 0}}), 0, "two points"},
    };
    for (const auto& c : self)
        EXPECT_EQ(MGeomFunc::CheckPolylineSelfIntersection(c.p), c.want) << c.what;
}

TEST(MGeomFunc, ConvexHullContainment) {
    // The square's corners, listed in order. Points on the hull's edges and its corners count as
    // inside.
    auto square = Ring({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, false);
    struct {
        MArray<T_POINT2D> pts;
        T_POINT2D p;
        int want;
        const char* what;
    } cases[] = {
        {square, {1, 1}, 1, "centre"},
        {square, {3, 1}, 0, "outside"},
        {square, {0, 0}, 1, "the first point"},
        {square, {2, 2}, 1, "another of the points"},
        {square, {1, 0}, 1, "between the first point and another"},
        {square, {-1, -1}, 0, "beyond the first point"},
        {Ring({{0, 0}, {4, 0}, {0, 4}, {1, 1}}, false), {1.5, 1.5}, 1, "interior point listed too"},
        {Ring({{5, 5}}, false), {1, 1}, 0, "one point"},
        {MArray<T_POINT2D>(), {1, 1}, 0, "no points"},
    };
    // A single point or an empty list gives no hull, so the result is 0.
    for (const auto& c : cases)
        EXPECT_EQ(MGeomFunc::CheckInsideConvexHull(c.pts, c.p), c.want) << c.what;
}

TEST(MGeomFunc, ConvexHullContainmentAgreesWithTheHullOnRandomPoints) {
    // The seed is fixed so the random point sets repeat from run to run.
    std::mt19937 rng(21);
    std::uniform_real_distribution<double> u(-10.0, 10.0);
    for (int round = 0; round < 300; ++round) {
        MArray<T_POINT2D> pts;
        std::vector<T_POINT2D> v;
        // Each round draws 3 to 12 points within +-6, while the probe is drawn within +-10, so
        // many probes land outside.
        for (int i = 0, n = 3 + static_cast<int>(rng() % 10); i < n; ++i) {
            T_POINT2D p{u(rng) * 0.6, u(rng) * 0.6};
            pts.Add(p);
            v.push_back(p);
        }
        // Monotone-chain hull, counter-clockwise.
        std::sort(v.begin(), v.end(),
                  [](auto& a, auto& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
        // Each chain holds at most n points, so 2n slots cover both.
        std::vector<T_POINT2D> hull(2 * v.size());
        auto cross = [](const T_POINT2D& o, const T_POINT2D& a, const T_POINT2D& b) {
            return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
        };
        size_t k = 0;
        for (size_t i = 0; i < v.size(); ++i) {
            while (k >= 2 && cross(hull[k - 2], hull[k - 1], v[i]) <= 0) --k;
            hull[k++] = v[i];
        }
        // t = k + 1 stops the upper chain from popping points of the lower chain.
        for (size_t i = v.size() - 1, t = k + 1; i > 0; --i) {
            while (k >= t && cross(hull[k - 2], hull[k - 1], v[i - 1]) <= 0) --k;
            hull[k++] = v[i - 1];
        }
        // The upper chain ends on the first point again, so that copy is cut off.
        hull.resize(k - 1);
        T_POINT2D p{u(rng), u(rng)};
        double minSide = 1e9;
        bool in = true;
        for (size_t i = 0; i < hull.size(); ++i) {
            const auto& a = hull[i];
            const auto& b = hull[(i + 1) % hull.size()];
            // This is the signed distance from edge a->b. On the counter-clockwise hull, inside
            // means strictly left of every edge.
            double side = cross(a, b, p) / std::hypot(b.x - a.x, b.y - a.y);
            minSide = std::min(minSide, std::fabs(side));
            in = in && side > 0;
        }
        // Probes within 1e-6 of an edge are skipped, where rounding could flip the answer.
        if (minSide < 1e-6) continue;
        EXPECT_EQ(MGeomFunc::CheckInsideConvexHull(pts, p), in ? 1 : 0) << "round " << round;
    }
}

// Each case goes through three overloads: centre and frame, centre and normal, and rise and angle.
// The rise is the arc's height over the chord p1-p3; for a half circle of radius 1 it is 1.
TEST(MGeomFunc, CircleThroughThreePoints) {
    const double r2 = std::sqrt(0.5);
    struct {
        double p1[3], p2[3], p3[3];
        double centre[3], normalZ, rise;
        const char* what;
    } cases[] = {
        {{-1, 0, 0},
         {0, 1, 0},
         {1, 0, 0},
         {0, 0, 0},
         -1,
         1.0,
         "half circle, clockwise seen from +z"},
        {{1, 0, 0}, {r2, r2, 0}, {0, 1, 0}, {0, 0, 0}, 1, 1 - r2, "quarter circle"},
        {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 0}, -1, 1 + r2, "three-quarter arc"},
        {{3, 2, 5}, {5, 4, 5}, {7, 2, 5}, {5, 2, 5}, -1, 2.0, "off the origin, raised"},
    };
    for (const auto& c : cases) {
        // rise and angle are seeded with -1 so the test can see them written.
        double centre[3], frame[3][3], normal[3], rise = -1, angle = -1;
        ASSERT_EQ(MGeomFunc::CalcCurvInfoFrom3P(c.p1, c.p2, c.p3, centre, frame, 0), 1) << c.what;
        ExpectRowNear(centre, {c.centre[0], c.centre[1], c.centre[2]}, 1e-12, c.what);
        ExpectRowNear(frame[2], {0, 0, c.normalZ}, 1e-12, c.what);
        ASSERT_EQ(MGeomFunc::CalcCurvInfoFrom3P(c.p1, c.p2, c.p3, centre, normal, 0), 1);
        ExpectRowNear(normal, {0, 0, c.normalZ}, 1e-12, c.what);
        ASSERT_EQ(MGeomFunc::CalcCurvInfoFrom3P(c.p1, c.p2, c.p3, rise, angle, 0), 1);
        EXPECT_NEAR(rise, c.rise, 1e-9) << c.what;
        // The angle is exactly 0 when the normal points along +z and exactly 180 when it points
        // along -z.
        EXPECT_EQ(angle, c.normalZ > 0 ? 0.0 : 180.0) << c.what;  // snapped exactly
    }

    // x runs from p1 to p3 and the frame is right-handed.
    const double a[3] = {0, 0, 0}, b[3] = {1, 1, 0}, e[3] = {2, 0, 0};
    double centre[3], frame[3][3];
    // The points run clockwise seen from +z, so z = (0, 0, -1). x = (1, 0, 0) from p1 to p3, and y
    // = z x x = (0, -1, 0).
    ASSERT_EQ(MGeomFunc::CalcCurvInfoFrom3P(a, b, e, centre, frame, 0), 1);
    ExpectRowNear(frame[0], {1, 0, 0}, 1e-12, "x");
    ExpectRowNear(frame[1], {0, -1, 0}, 1e-12, "y");
    ExpectRowNear(frame[2], {0, 0, -1}, 1e-12, "z");

    // A vertical arc over a horizontal chord stands at 90 degrees to the
    // chord member's default axes.
    const double v1[3] = {0, 0, 0}, v2[3] = {1, 0, 1}, v3[3] = {2, 0, 0};
    double rise, angle;
    // Here the normal is horizontal, which turns the arc's plane -90 degrees from the axes of a
    // horizontal member.
    ASSERT_EQ(MGeomFunc::CalcCurvInfoFrom3P(v1, v2, v3, rise, angle, 0), 1);
    EXPECT_NEAR(rise, 1.0, 1e-12);
    EXPECT_NEAR(angle, -90.0, 1e-9);

    // Flattening puts every point at min(z1, z3); the middle height is ignored.
    const double f1[3] = {-1, 0, 4}, f2[3] = {0, 1, 9}, f3[3] = {1, 0, 6};
    // The flatten flag 1 moves all three points to z = min(4, 6) = 4, so the centre lands at z = 4
    // regardless of the middle point's 9.
    ASSERT_EQ(MGeomFunc::CalcCurvInfoFrom3P(f1, f2, f3, centre, frame, 1), 1);
    ExpectRowNear(centre, {0, 0, 4}, 1e-12, "flattened");

    const double c1[3] = {0, 0, 0}, c2[3] = {1, 1, 1}, c3[3] = {3, 3, 3};
    double untouched[3] = {7, 7, 7};
    // Collinear points define no circle, so every overload returns 0.
    EXPECT_EQ(MGeomFunc::CalcCurvInfoFrom3P(c1, c2, c3, untouched, frame, 0), 0);
    EXPECT_EQ(MGeomFunc::CalcCurvInfoFrom3P(c1, c2, c3, rise, angle, 0), 0);
    double normal[3];
    // When p1 equals p3 the call fails and leaves the centre at its seeded 7s.
    EXPECT_EQ(MGeomFunc::CalcCurvInfoFrom3P(c1, c2, c1, untouched, normal, 0), 0);
    ExpectRowNear(untouched, {7, 7, 7}, 0, "centre unchanged on failure");
}

TEST(MGeomFunc, CircleThroughThreeRandomPointsInSpace) {
    // The seed is fixed so the random circles repeat from run to run.
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int round = 0; round < 200; ++round) {
        // A random centre within +-50. t is a random vector used to build e1 perpendicular to n.
        double c[3] = {u(rng) * 50, u(rng) * 50, u(rng) * 50}, e1[3], e2[3],
               t[3] = {u(rng), u(rng), u(rng)};
        double n[3] = {u(rng), u(rng), u(rng)};
        double nl = std::sqrt(MGeomFunc::NormSquare(n));
        // A short n would amplify rounding when normalised, so the round is skipped.
        if (nl < 0.1) continue;
        for (double& x : n) x /= nl;
        // e1, e2: an orthonormal pair in the plane with normal n.
        e1[0] = t[1] * n[2] - t[2] * n[1], e1[1] = t[2] * n[0] - t[0] * n[2],
        e1[2] = t[0] * n[1] - t[1] * n[0];
        // When t is nearly parallel to n, their cross product is too short to normalise reliably.
        double l1 = std::sqrt(MGeomFunc::NormSquare(e1));
        if (l1 < 0.1) continue;
        for (double& x : e1) x /= l1;
        // e2 = n x e1 makes (e1, e2, n) right-handed, so increasing angles run counter-clockwise
        // about n.
        e2[0] = n[1] * e1[2] - n[2] * e1[1], e2[1] = n[2] * e1[0] - n[0] * e1[2],
        e2[2] = n[0] * e1[1] - n[1] * e1[0];
        // The radius ranges from 0.5 to 10.5.
        const double R = 0.5 + 10 * std::fabs(u(rng));
        // The angles increase and a3 stays at most 5.6, below 2 pi. The three points are therefore
        // distinct and in counter-clockwise order.
        const double a1 = 0.0, a2 = 0.3 + 2.5 * std::fabs(u(rng)),
                     a3 = a2 + 0.3 + 2.5 * std::fabs(u(rng));
        double p[3][3];
        for (int k = 0; k < 3; ++k) {
            double a = k == 0 ? a1 : k == 1 ? a2 : a3;
            for (int j = 0; j < 3; ++j)
                p[k][j] = c[j] + R * (std::cos(a) * e1[j] + std::sin(a) * e2[j]);
        }
        double centre[3], frame[3][3], rise, angle;
        ASSERT_EQ(MGeomFunc::CalcCurvInfoFrom3P(p[0], p[1], p[2], centre, frame, 0), 1);
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(centre[j], c[j], 1e-8 * (1 + R)) << "round " << round;
        // The points run counter-clockwise about n, so the frame's z is n.
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(frame[2][j], n[j], 1e-9) << "round " << round;
        ASSERT_EQ(MGeomFunc::CalcCurvInfoFrom3P(p[0], p[1], p[2], rise, angle, 0), 1);
        // The arc from p1 to p3 spans a3, so the height over its chord is R(1 - cos(a3 / 2)). When
        // a3 > pi, cos is negative and the rise exceeds R, as in the three-quarter case above.
        EXPECT_NEAR(rise, R * (1 - std::cos(a3 / 2)), 1e-8 * (1 + R)) << "round " << round;
    }
}

TEST(MGeomFunc, LocalAxesOfLineMembers) {
    // x runs along the member, and z = x x y in every case. A vertical member takes y = (0, -1, 0)
    // and z = +X instead of z = up, and beta turns y and z about x.
    struct {
        double p2[3], beta;
        double x[3], y[3], z[3];
        const char* what;
    } cases[] = {
        {{5, 0, 0}, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, "horizontal"},
        {{0, 0, 5}, 0, {0, 0, 1}, {0, -1, 0}, {1, 0, 0}, "vertical: reference is global X"},
        {{5, 0, 0}, 90, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, "horizontal turned by 90"},
        {{0, 3, 0}, 0, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, "along y"},
        {{0.001, 0, 1},
         0,
         {0.001 / std::sqrt(1.000001), 0, 1 / std::sqrt(1.000001)},
         {0, -1, 0},
         {1 / std::sqrt(1.000001), 0, -0.001 / std::sqrt(1.000001)},
         "nearly vertical counts as vertical"},
    };
    const double o[3] = {0, 0, 0};
    const float of[3] = {0, 0, 0};
    for (const auto& c : cases) {
        double axes[3][3];
        ASSERT_EQ(MGeomFunc::calcLineLocalVector(o, c.p2, c.beta, axes), 1) << c.what;
        ExpectRowNear(axes[0], {c.x[0], c.x[1], c.x[2]}, 1e-12, c.what);
        ExpectRowNear(axes[1], {c.y[0], c.y[1], c.y[2]}, 1e-12, c.what);
        ExpectRowNear(axes[2], {c.z[0], c.z[1], c.z[2]}, 1e-12, c.what);

        // The T_POINT3D overload must give bit-identical axes.
        T_POINT3D a{0, 0, 0}, b{c.p2[0], c.p2[1], c.p2[2]};
        double axes2[3][3];
        ASSERT_EQ(MGeomFunc::calcLineLocalVector(a, b, c.beta, axes2), 1);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) EXPECT_EQ(axes2[r][k], axes[r][k]);

        // The float overload must match within 1e-6.
        const float p2f[3] = {float(c.p2[0]), float(c.p2[1]), float(c.p2[2])};
        float axf[3][3];
        ASSERT_EQ(MGeomFunc::calcLineLocalVector(of, p2f, c.beta, axf), 1) << c.what;
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(axf[r][k], axes[r][k], 1e-6) << c.what << " float row " << r;
    }
    double axes[3][3];
    const double near[3] = {1e-9, 0, 0};
    // A member 1e-9 long gives no direction, so the call returns 0. A float member 1e-7 long fails
    // the same way.
    EXPECT_EQ(MGeomFunc::calcLineLocalVector(o, near, 0.0, axes), 0);
    const float nearf[3] = {1e-7f, 0, 0};
    float axf[3][3];
    EXPECT_EQ(MGeomFunc::calcLineLocalVector(of, nearf, 0.0, axf), 0);
}

TEST(MGeomFunc, LocalAngleRecoversTheTurnOfRandomMembers) {
    // The seed is fixed so the random members repeat from run to run.
    std::mt19937 rng(6);
    std::uniform_real_distribution<double> u(-10.0, 10.0), turn(-179.0, 179.0);
    for (int round = 0; round < 300; ++round) {
        double p1[3] = {u(rng), u(rng), u(rng)}, p2[3] = {u(rng), u(rng), u(rng)};
        // Every tenth member is made vertical by copying p1's x and y.
        if (round % 10 == 0) p2[0] = p1[0], p2[1] = p1[1];  // vertical members too
        // Every seventh member keeps a zero turn. Other turns stay within +-179, away from the
        // +-180 wrap where the recovered angle could flip sign.
        const double beta = round % 7 == 0 ? 0.0 : turn(rng);
        double axes[3][3];
        ASSERT_EQ(MGeomFunc::calcLineLocalVector(p1, p2, beta, axes), 1);
        for (int r = 0; r < 3; ++r) {
            // Each axis row must be a unit vector.
            double len2 = MGeomFunc::NormSquare(axes[r]);
            EXPECT_NEAR(len2, 1.0, 1e-12);
        }
        // calcLineLocalAngle must recover the beta that built the axes.
        EXPECT_NEAR(MGeomFunc::calcLineLocalAngle(p1, p2, axes), beta, 1e-6) << "round " << round;

        const float f1[3] = {float(p1[0]), float(p1[1]), float(p1[2])},
                    f2[3] = {float(p2[0]), float(p2[1]), float(p2[2])};
        float axf[3][3];
        ASSERT_EQ(MGeomFunc::calcLineLocalVector(f1, f2, beta, axf), 1);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(axf[r][k], axes[r][k], 1e-4) << "round " << round;
    }
}

TEST(MMatrixLib, BuildersAndPoints) {
    T_MATRIX_3X3 m;
    double x, y;
    // The builders return the matrix, so a call can feed ApplyMatrix2D directly. RotateM2D takes
    // radians: pi / 2 sends (1, 0) to (0, 1).
    MMatrixLib::ApplyMatrix2D(1, 0, MMatrixLib::RotateM2D(m, kPi / 2), x, y);
    EXPECT_NEAR(x, 0, 1e-15);
    EXPECT_NEAR(y, 1, 1e-15);
    // Point vectors are rows (x, y, 1) multiplied on the left, as Mul13x33 below shows. m[6] holds
    // the x shift, which is 0 for a rotation about the origin, and m[8] is 1.
    EXPECT_EQ(m.m[8], 1.0);
    EXPECT_EQ(m.m[6], 0.0);

    // Mirroring about the line through (0, 0) and (1, 1) swaps x and y.
    MMatrixLib::ApplyMatrix2D(1, 0, MMatrixLib::MirrorM2D(m, 0, 0, 1, 1), x, y);
    EXPECT_NEAR(x, 0, 1e-15);
    EXPECT_NEAR(y, 1, 1e-15);

    MMatrixLib::ApplyMatrix2D(2, 3, MMatrixLib::TransM2D(m, 10, -1), x, y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 2);
    // Scaling (2, 3) by (-2, 0.5) gives (-4, 1.5) exactly.
    MMatrixLib::ApplyMatrix2D(2, 3, MMatrixLib::ScaleM2D(m, -2, 0.5), x, y);
    EXPECT_EQ(x, -4);
    EXPECT_EQ(y, 1.5);
    MMatrixLib::IdentityM2D(m);
    // The diagonal entries of a row-major 3x3 are at indices 0, 4 and 8, exactly those with i % 4
    // == 0.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m.m[i], i % 4 == 0 ? 1.0 : 0.0);

    // This rotate takes degrees: (3, 1) turns a quarter about (2, 1) to (2, 2).
    MMatrixLib::Rotate(3, 1, 90, 2, 1, x, y);  // about (2, 1)
    EXPECT_NEAR(x, 2, 1e-14);
    EXPECT_NEAR(y, 2, 1e-14);
    // The mirror line runs through (0, 1) and (5, 1), so (0, 2) reflects to (0, 0).
    MMatrixLib::Mirror(0, 2, 0, 1, 5, 1, x, y);  // about y = 1
    EXPECT_NEAR(x, 0, 1e-14);
    EXPECT_NEAR(y, 0, 1e-14);

    struct {
        double x1, y1, x2, y2, deg;
    } angles[] = {
        {0, 0, 1, 0, 0},    {0, 0, 0, 1, 90}, {0, 0, -1, 0, 180}, {0, 0, 0, -1, -90},
        {1, 1, 0, 0, -135}, {0, 0, 1, 1, 45}, {2, 2, 2, 2, 0},
    };
    for (const auto& a : angles) {
        EXPECT_NEAR(MMatrixLib::CalcAngleDegLineAndAxisX(a.x1, a.y1, a.x2, a.y2), a.deg, 1e-12);
        EXPECT_NEAR(MMatrixLib::CalcAngleRadLineAndAxisX(a.x1, a.y1, a.x2, a.y2), a.deg * kPi / 180,
                    1e-14);
    }
    // Exact equality: the conversion must hit the same double as the pi literal.
    EXPECT_EQ(MMatrixLib::ConvDeg2Rad(180), kPi);
}

TEST(MMatrixLib, ProductsAgreeWithDirectFormulas) {
    // The seed is fixed so the random transforms repeat from run to run.
    std::mt19937 rng(12);
    std::uniform_real_distribution<double> u(-5.0, 5.0);
    for (int round = 0; round < 200; ++round) {
        const double tx = u(rng), ty = u(rng), sx = u(rng), sy = u(rng), rad = u(rng), cx = u(rng),
                     cy = u(rng);
        const double px = u(rng), py = u(rng);
        T_MATRIX_3X3 T, S, R, M;
        MMatrixLib::TransM2D(T, tx, ty);
        MMatrixLib::ScaleM2D(S, sx, sy);
        // This RotateM2D overload turns by rad about (cx, cy).
        MMatrixLib::RotateM2D(R, rad, cx, cy);
        // Left to right: scale, then rotate about (cx, cy), then translate.
        MMatrixLib::Mul33x33(M, S, R);
        // The output also serves as the first input, so the product must tolerate aliasing.
        MMatrixLib::Mul33x33(M, M, T);
        // The expected point is computed directly: scale (px, py), rotate about (cx, cy), then
        // translate.
        double x = px * sx, y = py * sy;
        const double c = std::cos(rad), s = std::sin(rad);
        double rx = cx + (x - cx) * c - (y - cy) * s, ry = cy + (x - cx) * s + (y - cy) * c;
        double wantX = rx + tx, wantY = ry + ty;
        double gotX, gotY;
        MMatrixLib::ApplyMatrix2D(px, py, M, gotX, gotY);
        // The tolerance is relative, because the coordinates can reach tens after scaling and
        // shifting.
        EXPECT_NEAR(gotX, wantX, 1e-12 * (1 + std::fabs(wantX))) << "round " << round;
        EXPECT_NEAR(gotY, wantY, 1e-12 * (1 + std::fabs(wantY))) << "round " << round;

        // The point as a homogeneous row vector. An affine M must keep its third entry at 1.
        T_MATRIX_1X3 v{{px, py, 1.0}}, out;
        MMatrixLib::Mul13x33(out, v, M);
        EXPECT_NEAR(out.m[0], gotX, 1e-12 * (1 + std::fabs(gotX)));
        EXPECT_NEAR(out.m[1], gotY, 1e-12 * (1 + std::fabs(gotY)));
        EXPECT_NEAR(out.m[2], 1.0, 1e-12);

        // Mirror against the reflection formula about the line through two points.
        const double x1 = u(rng), y1 = u(rng), x2 = u(rng), y2 = u(rng);
        const double dx = x2 - x1, dy = y2 - y1, len2 = dx * dx + dy * dy;
        // Lines shorter than 1e-3 are skipped, because dividing by len2 would blow up the
        // rounding.
        if (len2 < 1e-6) continue;
        // t places the foot of the perpendicular from p, and the reflection is 2 * foot - p.
        const double t = ((px - x1) * dx + (py - y1) * dy) / len2;
        const double fx = x1 + t * dx, fy = y1 + t * dy;
        MMatrixLib::Mirror(px, py, x1, y1, x2, y2, gotX, gotY);
        EXPECT_NEAR(gotX, 2 * fx - px, 1e-11) << "round " << round;
        EXPECT_NEAR(gotY, 2 * fy - py, 1e-11) << "round " << round;
    }
}
