/*
 * Unit tests for the plain and fine point spatial indexes, each built on a grid set by
 * SetBoundaryAndDivision before any insert or query succeeds. Points keeps coordinates by id and
 * is passed to every query as the distance source, so the indexes measure stored ids against the
 * query point through it, and its counter shows whether a query measured anything at all. The
 * cases cover grid geometry, zero tolerance and exact ties, repeated ids, the fine grid's wider
 * nearest test, refused input, grids too large to hold anything, a triangle's box range, agreement
 * with brute force, and bulk filing that matches single inserts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "zel/search/MHHPointSpatialIndex.h"
#include "zel/search/MHashPointSpatialIndex.h"

using zel::lib::ICalcDist;
using zel::lib::MHashPointSpatialIndex;
using zel::lib::MHHPointSpatialIndex;

namespace {

// Points by id (id i is points[i]); counts the distance calls.
struct Points final : ICalcDist {
    std::vector<std::array<double, 3>> pts{{0, 0, 0}};  // id 0 is unused
    // Counts CalcSquareDist calls, the float form included since it delegates; mutable because the
    // overrides are const. FineGridAnswersBeyondTheTolerance zeroes it to prove a query made no
    // distance call.
    mutable int calls = 0;
    uint64_t Add(double x, double y, double z) {
        pts.push_back({x, y, z});
        return pts.size() - 1;
    }
    // Returns the true Euclidean distance between two stored ids, unlike CalcSquareDist, which
    // returns the squared distance from a query point.
    double CalcDist(uint64_t a, uint64_t b) const override {
        double s = 0;
        for (int k = 0; k < 3; ++k) s += (pts[a][k] - pts[b][k]) * (pts[a][k] - pts[b][k]);
        return std::sqrt(s);
    }
    double CalcSquareDist(const double p[3], uint64_t id) const override {
        ++calls;
        double s = 0;
        for (int k = 0; k < 3; ++k) s += (p[k] - pts[id][k]) * (p[k] - pts[id][k]);
        return s;
    }
    double CalcSquareDist(const float p[3], uint64_t id) const override {
        const double d[3] = {p[0], p[1], p[2]};
        return CalcSquareDist(d, id);
    }
};

// The ten-cube bounds shared by most tests; with division 10 they give the grid checked in
// GridOfTheTenCube.
const double kMin[3] = {0, 0, 0};
const double kMax[3] = {10, 10, 10};

// Copies the list in its own order, so tests can compare order as well as content.
std::vector<uint64_t> Ids(const zel::MList<uint64_t>& l) { return {l.begin(), l.end()}; }

}  // namespace

TEST(PointSpatialIndex, GridOfTheTenCube) {
    MHashPointSpatialIndex plain;
    MHHPointSpatialIndex fine;
    plain.SetBoundaryAndDivision(kMin, kMax, 10);
    fine.SetBoundaryAndDivision(kMin, kMax, 10);
    for (int a = 0; a < 3; ++a) {
        // The expected numbers fit together: 13 boxes of 0.91 span 11.83, and an origin of -0.915
        // centres that span on the 0..10 cube, reaching 10.915. The fine size is that span over
        // 1024 cells.
        EXPECT_EQ(plain.GetBoxCount(a), 13);
        EXPECT_NEAR(plain.GetOrigin(a), -0.915, 1e-12);
        EXPECT_NEAR(fine.GetFineSize(a), 13 * 0.91 / 1024, 1e-12);
    }
    EXPECT_NEAR(plain.GetBoxSize(), 0.91, 1e-12);
}

TEST(PointSpatialIndex, ToleranceZeroAndTies) {
    Points pts;
    MHashPointSpatialIndex index;
    index.SetBoundaryAndDivision(kMin, kMax, 10);
    uint64_t a = pts.Add(5, 5, 5);
    ASSERT_EQ(index.Insert(pts.pts[a].data(), a), 1);
    zel::MList<uint64_t> found;
    found.AddTail(99);  // emptied by the query
    // Tolerance 0 still finds the point at distance 0, so the within test is d <= tol squared; the
    // earlier 99 is cleared rather than appended to.
    EXPECT_EQ(index.FindWithinTol(pts.pts[a].data(), 0.0, found, &pts), 1);
    EXPECT_EQ(Ids(found), std::vector<uint64_t>{a});
    EXPECT_EQ(index.FindNearest(pts.pts[a].data(), 0.0, &pts), 0u);  // needs d < 0
    EXPECT_EQ(index.ExistDuplicate(pts.pts[a].data(), 0.0, &pts), 1);

    // Two ids at the same distance from a query: the first in visiting order
    // wins (lower z box first, then newer entry within a box).
    uint64_t below = pts.Add(5, 5, 4);
    uint64_t above = pts.Add(5, 5, 6);
    // With the z box of value v being trunc((v + 0.915) / 0.91), z = 4 lies in box 5 and z = 6 in
    // box 7. Both are at distance 1 from q, and box 5 is visited first.
    index.Insert(pts.pts[above].data(), above);
    index.Insert(pts.pts[below].data(), below);
    const double q[3] = {5, 5, 5.0};
    // Removes the point at q itself, which at distance 0 would otherwise win.
    index.Delete(pts.pts[a].data(), a);
    EXPECT_EQ(index.FindNearest(q, 1.5, &pts), below);
    // Same position, so same box and same distance; the newer entry comes first within a box and
    // takes the tie.
    uint64_t twin = pts.Add(5, 5, 4);  // same box as `below`, newer
    index.Insert(pts.pts[twin].data(), twin);
    EXPECT_EQ(index.FindNearest(q, 1.5, &pts), twin);
}

TEST(PointSpatialIndex, DeleteRemovesTheNewerOfTwoEqualIds) {
    Points pts;
    MHashPointSpatialIndex index;
    index.SetBoundaryAndDivision(kMin, kMax, 10);
    uint64_t a = pts.Add(1, 1, 1);
    index.Insert(pts.pts[a].data(), a);
    index.Insert(pts.pts[a].data(), a);
    // 1.01 still truncates to box 2 on x, like 1.0, so all three entries share one box.
    uint64_t b = pts.Add(1.01, 1, 1);
    index.Insert(pts.pts[b].data(), b);
    EXPECT_EQ(index.Delete(pts.pts[a].data(), a), 1);
    zel::MList<uint64_t> found;
    EXPECT_EQ(index.FindWithinTol(pts.pts[a].data(), 0.1, found, &pts), 2);
    EXPECT_EQ(Ids(found), (std::vector<uint64_t>{b, a}));  // newest first; the older a stays
    EXPECT_EQ(index.Delete(pts.pts[a].data(), a), 1);
    EXPECT_EQ(index.Delete(pts.pts[a].data(), a), 0);
}

TEST(PointSpatialIndex, FineGridAnswersBeyondTheTolerance) {
    Points pts;
    MHHPointSpatialIndex index;
    index.SetBoundaryAndDivision(kMin, kMax, 10);
    // 1.2 * tol away on a diagonal: each axis within tol, the square within 2 * tol^2.
    uint64_t a = pts.Add(5.085, 5.085, 5);
    ASSERT_EQ(index.Insert(pts.pts[a].data(), a), 1);
    const double q[3] = {5, 5, 5};
    EXPECT_EQ(index.FindNearest(q, 0.1, &pts), a);
    zel::lib::MHashPointSpatialIndex plain;
    plain.SetBoundaryAndDivision(kMin, kMax, 10);
    plain.Insert(pts.pts[a].data(), a);
    // The plain index keeps the strict tol^2 bound, so the same point is not found.
    EXPECT_EQ(plain.FindNearest(q, 0.1, &pts), 0u);
    // 1.2 * tol away along one axis: the fine cells rule it out before any distance call.
    uint64_t b = pts.Add(5, 5.12, 5);
    index.Delete(pts.pts[a].data(), a);
    index.Insert(pts.pts[b].data(), b);
    pts.calls = 0;
    EXPECT_EQ(index.FindNearest(q, 0.1, &pts), 0u);
    EXPECT_EQ(pts.calls, 0);
    zel::MList<uint64_t> found;
    found.AddTail(7);
    // b is 0.12 away, within tol 1.0, yet the fine index answers 0 and leaves the list as it was;
    // ExpectBulkLikeSingle also checks only FindNearest for this index.
    EXPECT_EQ(index.FindWithinTol(q, 1.0, found, &pts), 0);
    EXPECT_EQ(found.GetCount(), 1);  // left untouched
    EXPECT_EQ(index.ExistDuplicate(q, 1.0, &pts), 0);
}

TEST(PointSpatialIndex, BadInputAnswersFailure) {
    Points pts;
    MHashPointSpatialIndex index;
    const double p[3] = {1, 1, 1};
    zel::MList<uint64_t> found;
    // Before the grid exists.
    EXPECT_EQ(index.Insert(p, 1), 0);
    EXPECT_EQ(index.FindWithinTol(p, 1.0, found, &pts), 0);
    EXPECT_EQ(index.FindNearest(p, 1.0, &pts), 0u);
    EXPECT_EQ(index.Delete(p, 1), 0);

    index.SetBoundaryAndDivision(kMin, kMax, 10);
    // Each has a coordinate beyond -0.915..10.915 or not finite. In the last one, x = 11 lies
    // outside while y = -0.5 sits inside the margin.
    const double outside[][3] = {{-5, 5, 5},  {5, 50, 5},       {5, 5, 11},
                                 {NAN, 5, 5}, {INFINITY, 5, 5}, {11, -0.5, 5}};
    for (const auto& q : outside) {
        EXPECT_EQ(index.Insert(q, 1), 0) << q[0] << " " << q[1] << " " << q[2];
        EXPECT_EQ(index.FindWithinTol(q, 0.5, found, &pts), 0);
        EXPECT_EQ(index.ExistDuplicate(q, 0.5, &pts), 0);
    }
    // Box indices run 0..12 on each axis, so 13 and -1 are refused and 12 is accepted.
    EXPECT_EQ(index.Insert(13, 0, 0, 1), 0);
    EXPECT_EQ(index.Insert(-1, 0, 0, 1), 0);
    EXPECT_EQ(index.Insert(12, 12, 12, 1), 1);
}

// A grid of 2^31 boxes or more has none: every point is refused, also one
// within a box of the origin on the low side, and nothing is ever filed.
template <class Index>
void ExpectTooManyBoxesHoldNothing() {
    Points pts;
    Index index;
    // Division 3001 asks for a grid of 2^31 boxes or more, so the box count reads 0.
    index.SetBoundaryAndDivision(kMin, kMax, 3001);
    EXPECT_EQ(index.GetBoxCount(0), 0);
    // Half a box below the origin, in the low-side neighbourhood of the grid.
    const double o = index.GetOrigin(0) - 0.5 * index.GetBoxSize();
    const uint64_t id = pts.Add(o, o, o);
    const double* p = pts.pts[id].data();
    EXPECT_EQ(index.Insert(p, id), 0);
    const double xyz[6] = {o, o, o, 5, 5, 5};
    const uint64_t ids[2] = {id, id};
    // The batch also holds (5, 5, 5), in the middle of the cube, and still nothing is filed.
    EXPECT_EQ(index.InsertPoints(xyz, ids, 2), 0);
    EXPECT_EQ(index.Delete(p, id), 0);
    EXPECT_EQ(index.FindNearest(p, 1.0, &pts), 0u);
    EXPECT_EQ(index.ExistDuplicate(p, 1.0, &pts), 0);
}

TEST(PointSpatialIndex, TooManyBoxesHoldNothing) {
    ExpectTooManyBoxesHoldNothing<MHashPointSpatialIndex>();
    ExpectTooManyBoxesHoldNothing<MHHPointSpatialIndex>();
}

TEST(PointSpatialIndex, BoxRangeOfATriangle) {
    MHashPointSpatialIndex index;
    index.SetBoundaryAndDivision(kMin, kMax, 10);
    const float a[3] = {0.1f, 0.1f, 0.1f}, b[3] = {2.0f, 0.1f, 20.0f}, c[3] = {-5.0f, 1.0f, 0.1f};
    int low[3], high[3];
    index.GetBoxIndexByTriangle(a, b, c, low, high);
    EXPECT_EQ(low[0], 0);
    // x runs from -5 to 2. The low end truncates to -4 and is raised to 0.
    EXPECT_EQ(high[0], 3);  // trunc((2 + 0.915) / 0.91)
    EXPECT_EQ(low[1], 1);
    // y from 0.1 to 1 gives trunc(1.115) = 1 and trunc(2.104) = 2.
    EXPECT_EQ(high[1], 2);
    EXPECT_EQ(low[2], 1);
    // z = 20 would truncate to box 22.
    EXPECT_EQ(high[2], 12);  // lowered to n - 1
}

TEST(PointSpatialIndex, FindWithinTolMatchesBruteForce) {
    Points pts;
    MHashPointSpatialIndex index;
    const double lo[3] = {-3, 0, 2}, hi[3] = {7, 4, 2.5};
    // A thin slab on z with an offset x range tests axes whose grid differs from the cube's.
    index.SetBoundaryAndDivision(lo, hi, 20);
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> ux(-3, 7), uy(0, 4), uz(2, 2.5);
    for (int i = 0; i < 3000; ++i) {
        uint64_t id = pts.Add(ux(rng), uy(rng), uz(rng));
        ASSERT_EQ(index.Insert(pts.pts[id].data(), id), 1);
    }
    zel::MList<uint64_t> found;
    for (int q = 0; q < 300; ++q) {
        const double p[3] = {ux(rng), uy(rng), uz(rng)};
        // Cycles 0.05, 0.35 and 0.65.
        const double tol = 0.05 + 0.3 * (q % 3);
        std::set<uint64_t> expect;
        for (uint64_t id = 1; id < pts.pts.size(); ++id)
            if (pts.CalcSquareDist(p, id) <= tol * tol) expect.insert(id);
        index.FindWithinTol(p, tol, found, &pts);
        std::vector<uint64_t> got = Ids(found);
        // The set comparison ignores order; the size check below catches an id reported twice.
        EXPECT_EQ(std::set<uint64_t>(got.begin(), got.end()), expect);
        EXPECT_EQ(got.size(), expect.size());
        EXPECT_EQ(index.ExistDuplicate(p, tol, &pts), expect.empty() ? 0 : 1);
        uint64_t nearest = index.FindNearest(p, tol, &pts);
        // FindNearest needs d below tol^2, so it may return 0 even when expect holds a point
        // exactly at tol; then only the nonzero case is checked.
        if (nearest) {
            for (uint64_t id : expect)
                EXPECT_LE(pts.CalcSquareDist(p, nearest), pts.CalcSquareDist(p, id));
        }
    }
}

// InsertPoints files every point as Insert does, in the same order: both
// indexes answer every query alike, order included. Points sit on box
// boundaries, repeat, lie outside or are NaN; the second batch arrives after a
// query, when the first is already filed.
template <class Index>
void ExpectBulkLikeSingle(bool withinTol) {
    Points pts;
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> u(-0.5, 10.5);
    std::vector<double> xyz;
    std::vector<uint64_t> ids;
    for (int i = 0; i < 4000; ++i) {
        double p[3] = {u(rng), u(rng), u(rng)};
        // Rounding sets one coordinate to a whole number.
        if (i % 7 == 0) p[i % 3] = std::round(p[i % 3]);  // on a box boundary
        // Copies the previous point's coordinates, so a new id shares an existing position.
        if (i % 11 == 0 && i > 0) std::copy_n(&xyz[xyz.size() - 3], 3, p);
        if (i == 500) p[1] = std::nan("");
        ids.push_back(pts.Add(p[0], p[1], p[2]));
        xyz.insert(xyz.end(), p, p + 3);
    }
    Index single, bulk;
    single.SetBoundaryAndDivision(kMin, kMax, 9);
    bulk.SetBoundaryAndDivision(kMin, kMax, 9);
    // A count of 0 and a null coordinate array both file nothing.
    EXPECT_EQ(bulk.InsertPoints(xyz.data(), ids.data(), 0), 0);
    EXPECT_EQ(bulk.InsertPoints(nullptr, ids.data(), 5), 0);
    const int half = 2501;  // odd: the pairs and a single point
    int inserted = 0;
    // Insert returns 1 when it files a point and 0 when it refuses one, so the sum counts the
    // points filed.
    for (int i = 0; i < 4000; ++i) inserted += single.Insert(&xyz[3 * i], ids[i]);
    const double probe[3] = {5, 5, 5};
    int bulkInserted = bulk.InsertPoints(xyz.data(), ids.data(), half);
    EXPECT_NE(bulk.FindNearest(probe, 1.0, &pts), 0u);  // files the first batch
    bulkInserted += bulk.InsertPoints(&xyz[3 * half], &ids[half], 4000 - half);
    EXPECT_EQ(bulkInserted, inserted);
    EXPECT_LT(inserted, 4000);  // the outside points and the NaN were refused

    zel::MList<uint64_t> a, b;
    for (int q = 0; q < 400; ++q) {
        const double p[3] = {u(rng), u(rng), u(rng)};
        // Odd queries use a fresh random point and even ones a stored point's coordinates, which
        // gives exact matches.
        const double* at = q % 2 ? p : &xyz[3 * (rng() % 4000)];
        // Every third query has tolerance 0; the rest take 0.02, 0.42, 0.82 or 1.22 from q % 4.
        const double tol = q % 3 == 0 ? 0.0 : 0.02 + 0.4 * (q % 4);
        EXPECT_EQ(bulk.FindNearest(at, tol, &pts), single.FindNearest(at, tol, &pts)) << q;
        if (!withinTol) continue;
        single.FindWithinTol(at, tol, a, &pts);
        bulk.FindWithinTol(at, tol, b, &pts);
        EXPECT_EQ(Ids(b), Ids(a)) << q;
        EXPECT_EQ(bulk.ExistDuplicate(at, tol, &pts), single.ExistDuplicate(at, tol, &pts)) << q;
    }
}

TEST(PointSpatialIndex, InsertPointsFilesLikeSingleInserts) {
    ExpectBulkLikeSingle<MHashPointSpatialIndex>(true);
    // False for the fine index, whose FindWithinTol answered 0 in
    // FineGridAnswersBeyondTheTolerance, so only FindNearest is compared.
    ExpectBulkLikeSingle<MHHPointSpatialIndex>(false);
}
