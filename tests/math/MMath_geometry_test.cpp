// Angles, lines and planes, distances, projections, containment and
// intersections of MMath, in both precisions where both exist.
#include <cstring>

#include "MMath_test_support.h"

using namespace mmath_test;

// A fixture with no state. Each TYPED_TEST body runs once for every type listed in Precisions.
template <class T> class MMathGeometry : public ::testing::Test {};
TYPED_TEST_SUITE(MMathGeometry, Precisions);

// ---- angles ----

TYPED_TEST(MMathGeometry, SignedAnglesIn2d) {
    using T = TypeParam;
    struct Case {
        double ax, ay, bx, by, deg;
    };
    // Angles are signed degrees: turning clockwise from a to b is negative, so (1,0)→(0,-1) gives
    // -90, and opposite vectors give +180.
    const Case cases[] = {
        {1, 0, 0, -1, -90}, {1, 0, 0, 1, 90}, {1, 0, -1, 0, 180},
        {1, 0, 1, -1, -45}, {1, 1, 2, 2, 0},  {0, 2, -3, 0, 90},
    };
    for (const Case& c : cases) {
        T a[2], b[2], o[2] = {T(10), T(-4)}, p[2], q[2];
        Set(a, {c.ax, c.ay});
        Set(b, {c.bx, c.by});
        Set(p, {10 + c.ax, -4 + c.ay});
        Set(q, {10 + c.bx, -4 + c.by});
        EXPECT_NEAR(MMath::GetAngleBetweenTwoVectors2d(a, b), c.deg, 1e-4) << c.ax << "," << c.ay;
        // The vertex o = (10,-4) is added to p and q, so a failure to subtract the vertex would
        // show as a wrong angle.
        EXPECT_NEAR(MMath::GetAngleBetweenTwoVectors2d(o, p, q), c.deg, 1e-4);
    }
    // Parallel vectors of different lengths: the cosine is exactly 1, no residue.
    T a[2] = {1, 1}, b[2] = {2, 2};
    // Exact equality matters because acos near 1 magnifies residue: a cosine off by 1e-16 already
    // yields about 1e-6 degrees.
    EXPECT_EQ(MMath::GetAngleBetweenTwoVectors2d(a, b), T(0));
}

TYPED_TEST(MMathGeometry, AnglesIn3d) {
    using T = TypeParam;
    T x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, down[3] = {0, 0, -1}, up[3] = {0, 0, 1};
    // Radians become degrees with the factor of the precision.
    const T rad2deg = std::is_same_v<T, float> ? T(57.295780181884766f) : T(57.29577951308232);
    // x is perpendicular to y, so the result must equal acos(0) times that factor, computed in T.
    EXPECT_EQ(MMath::GetAngleBetweenTwoVectors3d(x, y), std::acos(T(0)) * rad2deg);
    // With a reference the result runs over a full turn: x→y is 90 seen along up but 270 seen
    // along down.
    EXPECT_NEAR(MMath::GetAngleBetweenTwoVectors3d(x, y, down), 270, 1e-4);
    EXPECT_NEAR(MMath::GetAngleBetweenTwoVectors3d(x, y, up), 90, 1e-4);
    T d[3] = {1, 1, 0};
    // (1,1,0) is 45 degrees from x, which becomes 360 - 45 = 315 against the downward reference.
    EXPECT_NEAR(MMath::GetAngleBetweenTwoVectors3d(x, d, down), 315, 1e-4);
    T back[3] = {-2, 0, 0};
    EXPECT_NEAR(MMath::GetAngleBetweenTwoVectors3d(x, back), 180, 1e-4);
    T d2[3] = {3, 3, 0};
    // Parallel (1,1,0) and (3,3,0) must give exactly 0, with no acos residue.
    EXPECT_EQ(MMath::GetAngleBetweenTwoVectors3d(d, d2), T(0));

    T v[3] = {0, 0, -3};
    // (0,0,-3) is perpendicular to x and y and opposite to z, giving 90, 90 and 180.
    EXPECT_NEAR(MMath::GetAngleBetweenXAxis(v), 90, 1e-4);
    EXPECT_NEAR(MMath::GetAngleBetweenYAxis(v), 90, 1e-4);
    EXPECT_NEAR(MMath::GetAngleBetweenZAxis(v), 180, 1e-4);

    struct Case2 {
        double x, y, deg;
    };
    // The 2D direction is signed: (0,-2) gives -90 and (-1,0) gives 180.
    for (const Case2& c : {Case2{0, -2, -90}, Case2{-1, 0, 180}, Case2{1, 1, 45}, Case2{3, 0, 0}}) {
        T w[2];
        Set(w, {c.x, c.y});
        EXPECT_NEAR(MMath::GetAnglesFromVector2d(w), c.deg, 1e-4) << c.x << "," << c.y;
    }
}

TEST(MMathGeometryDouble, PolarAndAzimuth) {
    struct Case {
        double x, y, z, polar, azimuth;
    };
    // Polar is measured from +z and azimuth from +x in the xy-plane. (-1,-1,1) has cos polar =
    // 1/√3, about 54.7356 degrees, and azimuth 225, while (0,-1,0) gives -90.
    const Case cases[] = {
        {1, 1, 0, 90, 45},  {-1, 0, 0, 90, 180}, {0, -1, 0, 90, -90},
        {-1, -1, 1, 54.735610317245346, 225},
        {0, 0, 2, 0, 0},  // no azimuth along z: 0 rather than NaN
    };
    for (const Case& c : cases) {
        const double v[3] = {c.x, c.y, c.z};
        double polar = 7, azimuth = 7;
        MMath::GetAnglesFromVector3d(v, polar, azimuth);
        EXPECT_NEAR(polar, c.polar, 1e-12) << c.x << "," << c.y << "," << c.z;
        EXPECT_NEAR(azimuth, c.azimuth, 1e-12) << c.x << "," << c.y << "," << c.z;
    }
    // A length of 5e-9 is refused, so neither output is written and both keep 7.
    const double tiny[3] = {0, 5e-9, 0};
    double polar = 7, azimuth = 7;
    MMath::GetAnglesFromVector3d(tiny, polar, azimuth);
    EXPECT_EQ(polar, 7);
    EXPECT_EQ(azimuth, 7);
}

TYPED_TEST(MMathGeometry, RotVectAngleTurnsTheZAxisOntoTheVector) {
    using T = TypeParam;
    // Both forms use the single-precision degrees-per-radian factor.
    T v[3] = {1, 0, 0}, axis[3], angle;
    MMath::GetRotVectAngle(v, axis, angle);
    // v = +x gives the rotation axis +y and the angle acos(0) in degrees, compared exactly.
    EXPECT_EQ(angle, std::acos(T(0)) * T(57.295780181884766));
    ExpectNear(axis, {0, 1, 0}, 0);

    // A vector opposite to z has no unique axis, so the expected result is +x with 180 degrees.
    T down[3] = {0, 0, -1};
    MMath::GetRotVectAngle(down, axis, angle);
    ExpectNear(axis, {1, 0, 0}, 0, "on the z-axis");
    EXPECT_NEAR(angle, 180, 1e-5);

    // Round trip: rotating +z about the returned axis by the returned angle must land on the unit
    // vector u. u is normalized first because the check compares against u itself.
    Random rnd;
    for (int i = 0; i < 50; ++i) {
        T u[3];
        rnd.Fill(u, -1, 1);
        ASSERT_EQ(MMath::NormalizeVector3d(u), 1);
        MMath::GetRotVectAngle(u, axis, angle);
        T z[3] = {0, 0, 1};
        MMath::RotatePointAboutAxis(z, axis, angle);
        ExpectNear(z, {u[0], u[1], u[2]}, 1e-4, "rotated z-axis");
    }
}

// ---- areas, lines and planes ----

TEST(MMathGeometryDouble, TriangleAreas) {
    // A 3-4-5 right triangle in 2D, and the same legs (3 along y, 4 along z) in the plane x = 1;
    // both have area 6.
    const double p[2] = {0, 0}, q[2] = {3, 0}, r[2] = {0, 4};
    EXPECT_NEAR(MMath::GetAreaOfTriangle2d(p, q, r), 6, 1e-12);
    const double p3[3] = {1, 1, 1}, q3[3] = {1, 4, 1}, r3[3] = {1, 1, 5};
    EXPECT_NEAR(MMath::GetAreaOfTriangle3d(p3, q3, r3), 6, 1e-12);
    // Rounding makes Heron's product of this collapsed triangle negative.
    const double a[2] = {0, 0}, b[2] = {1, 1}, c[2] = {4, 4};
    // The sides are √2, 3√2 and 4√2, so the exact product is 0. The call must return 0, not the
    // NaN of a negative square root.
    EXPECT_EQ(MMath::GetAreaOfTriangle2d(a, b, c), 0.0);
}

TYPED_TEST(MMathGeometry, LineEquationHasAUnitNormalWithFixedSigns) {
    using T = TypeParam;
    struct Case {
        double px, py, qx, qy;
        int ok;
        double a, b, c;
    };
    const double h = std::sqrt(0.5);
    // Lines have the form a·x + b·y + c = 0 with (a, b) a unit vector, matching (dy, -dx)/length
    // in every row. (0,0)→(2,0) gives (0,-1), c = 0; (1,1)→(1,3) gives x = 1; (1,0)→(0,1) gives
    // √½(x + y) - √½ = 0. A 5e-9 segment returns 0 and leaves 7s.
    const Case cases[] = {
        {0, 0, 2, 0, 1, 0, -1, 0},
        {1, 1, 1, 3, 1, 1, 0, -1},
        {1, 0, 0, 1, 1, h, h, -h},
        {0, 0, 0, 5e-9, 0, 7, 7, 7},
    };
    for (const Case& k : cases) {
        T p[2], q[2], a = 7, b = 7, c = 7;
        Set(p, {k.px, k.py});
        Set(q, {k.qx, k.qy});
        EXPECT_EQ(MMath::GetLineEquationParameters2d(p, q, a, b, c), k.ok);
        EXPECT_NEAR(a, k.a, Tol<T>());
        EXPECT_NEAR(b, k.b, Tol<T>());
        EXPECT_NEAR(c, k.c, Tol<T>());
    }
}

TYPED_TEST(MMathGeometry, PlaneEquation) {
    using T = TypeParam;
    T p[3], q[3], r[3], a = 7, b = 7, c = 7, d = 7;
    Set(p, {0, 0, 2});
    Set(q, {1, 0, 2});
    Set(r, {0, 1, 2});
    // Points in z = 2 give normal (0,0,1) and d = -2, that is z - 2 = 0.
    EXPECT_EQ(MMath::GetPlaneEquationParameters3d(p, q, r, a, b, c, d), 1);
    EXPECT_EQ(a, T(0));
    EXPECT_EQ(b, T(0));
    EXPECT_EQ(c, T(1));
    EXPECT_EQ(d, T(-2));

    // Two coincident points: nothing is written.
    a = b = c = d = 7;
    EXPECT_EQ(MMath::GetPlaneEquationParameters3d(p, p, r, a, b, c, d), 0);
    EXPECT_EQ(d, T(7));

    // Three distinct collinear points keep the caller's normal and form d from it.
    Set(p, {1, 2, 3});
    Set(q, {2, 3, 4});
    Set(r, {3, 4, 5});
    // The preset normal (0,0,1) and the first point (1,2,3) give d = -(0·1 + 0·2 + 1·3) = -3.
    a = 0, b = 0, c = 1, d = 7;
    EXPECT_EQ(MMath::GetPlaneEquationParameters3d(p, q, r, a, b, c, d), 1);
    EXPECT_EQ(c, T(1));
    EXPECT_EQ(d, T(-3));
}

TYPED_TEST(MMathGeometry, SideOfLine) {
    using T = TypeParam;
    T a[2] = {0, 0}, b[2] = {-1, 0}, left[2] = {0, -1}, right[2] = {0, 2}, on[2] = {2, 0};
    // The values match the 2D cross product (b - a) × (p - a): (-1)(-1) - 0·0 = 1 on the left,
    // (-1)(2) - 0·0 = -2 on the right. These are scaled signed distances, not ±1.
    EXPECT_EQ(MMath::IsPointAtLeftOfLine2d(a, b, left), T(1));
    EXPECT_EQ(MMath::IsPointAtLeftOfLine2d(a, b, right), T(-2));
    // (-1)(0) - (0)(2) is -0 in floating point; the answer is +0.
    T on_line = MMath::IsPointAtLeftOfLine2d(a, b, on);
    EXPECT_EQ(on_line, T(0));
    // signbit catches a -0 that EXPECT_EQ against 0 would accept.
    EXPECT_FALSE(std::signbit(on_line));
}

// ---- distances ----

TYPED_TEST(MMathGeometry, DistancesToSegmentsLinesAndPlanes) {
    using T = TypeParam;
    struct Case {
        // Each row gives the point, the segment a-b, and the expected distances to the segment and
        // to its infinite line.
        double px, py, ax, ay, bx, by, segment, line;
    };
    const double h = std::sqrt(0.5);
    // Past an end the segment distance goes to the nearer endpoint. (-3,4) is 5 from a, while the
    // line distance is just |y| = 4. (5,100) against (2,0)-(2,5) gives √(3² + 95²) = √9034 ≈
    // 95.047. (10,0) against (0,0)-(1,1) gives √(81 + 1) ≈ 9.055.
    const Case cases[] = {
        {2, 3, 0, 0, 4, 0, 3, 3},           // beside the segment
        {-3, 4, 0, 0, 4, 0, 5, 4},          // before a
        {7, 4, 0, 0, 4, 0, 5, 4},           // beyond b
        {5, 100, 2, 0, 2, 5, 95.04735661763561, 3},  // vertical
        {1, 0, 0, 0, 1, 1, h, h},           // slanted
        {10, 0, 0, 0, 1, 1, 9.0553851381374173, 10 * h},
        {4, 5, 1, 1, 1, 1, 5, 3},           // collapsed segment; the line form takes x = a.x
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "p (" << c.px << ", " << c.py << ")");
        T p[2], a[2], b[2];
        Set(p, {c.px, c.py});
        Set(a, {c.ax, c.ay});
        Set(b, {c.bx, c.by});
        EXPECT_NEAR(MMath::GetDistanceBetweenPointAndSegment2d(p, a, b), c.segment, 1e-5);
        EXPECT_NEAR(MMath::GetDistanceBetweenPointAndStraightLine2d(p, a, b), c.line, 1e-5);
        // The same configuration raised into the plane z = 2 and offset along z.
        T p3[3], a3[3], b3[3];
        Set(p3, {c.px, c.py, 2});
        Set(a3, {c.ax, c.ay, 2});
        Set(b3, {c.bx, c.by, 2});
        // Only the segment distance is checked in 3D; lifting all three points into z = 2 must not
        // change it.
        EXPECT_NEAR(MMath::GetDistanceBetweenPointAndSegment3d(p3, a3, b3), c.segment, 1e-5);
    }

    T p[3] = {3, 4, 10}, a[3] = {0, 0, 0}, b[3] = {0, 0, 2};
    // The line is the z-axis, so p = (3,4,10) is √(9 + 16) = 5 from it at any height.
    EXPECT_NEAR(MMath::GetDistanceBetweenPointAndStraightLine3d(p, a, b), 5, 1e-5);
    // A line given by one point twice yields the sentinel 1e+35, not a distance.
    EXPECT_EQ(MMath::GetDistanceBetweenPointAndStraightLine3d(p, a, a), T(1e+35));

    T pl0[3] = {0, 0, 0}, pl1[3] = {2, 0, 0}, pl2[3] = {0, 2, 0}, q[3] = {5, 5, -3};
    // q lies on the side opposite to (pl1 - pl0) × (pl2 - pl0) = (0,0,4), yet the expected result
    // is +3.
    EXPECT_NEAR(MMath::GetDistanceBetweenPointAndPlane3d(q, pl0, pl1, pl2), 3, 1e-5);
}

// ---- projections ----

TYPED_TEST(MMathGeometry, ProjectionsOnLines) {
    using T = TypeParam;
    T p[2] = {2, 0}, a[2] = {1, 1}, b[2] = {2, 2}, out[2] = {7, 7};
    // p - a = (1,-1) is already perpendicular to b - a = (1,1), so the foot on y = x is a itself.
    EXPECT_EQ(MMath::ProjectPointOnStraightLine2d(p, a, b, out), 1);
    ExpectNear(out, {1, 1}, Tol<T>());
    Set(out, {7, 7});
    // a = b gives no direction: the call returns 0 and leaves out alone.
    EXPECT_EQ(MMath::ProjectPointOnStraightLine2d(p, a, a, out), 0);
    ExpectNear(out, {7, 7}, 0, "collapsed line");

    T p3[3] = {1, 2, 3}, a3[3] = {0, 0, 0}, b3[3] = {0, 0, 5}, o3[3] = {7, 7, 7};
    // Projecting (1,2,3) onto the z-axis drops x and y, giving (0,0,3).
    EXPECT_EQ(MMath::ProjectPointOnStraightLine3d(p3, a3, b3, o3), 1);
    ExpectNear(o3, {0, 0, 3}, Tol<T>());
    Set(o3, {7, 7, 7});
    EXPECT_EQ(MMath::ProjectPointOnStraightLine3d(p3, b3, b3, o3), 0);
    ExpectNear(o3, {7, 7, 7}, 0, "collapsed line");

    // Projecting is idempotent and leaves p - out normal to the line.
    Random rnd;
    for (int i = 0; i < 100; ++i) {
        T pp[3], aa[3], bb[3], once[3], twice[3], d[3], e[3];
        rnd.Fill(pp, -10, 10);
        rnd.Fill(aa, -10, 10);
        rnd.Fill(bb, -10, 10);
        ASSERT_EQ(MMath::ProjectPointOnStraightLine3d(pp, aa, bb, once), 1);
        ASSERT_EQ(MMath::ProjectPointOnStraightLine3d(once, aa, bb, twice), 1);
        ExpectNear(twice, {once[0], once[1], once[2]}, 1e-3);
        MMath::SubVector3d(pp, once, d);
        MMath::SubVector3d(bb, aa, e);
        EXPECT_NEAR(MMath::DotVector3d(d, e) / (1 + MMath::GetVectorDistance3d(d) * MMath::GetVectorDistance3d(e)),
                    0, 1e-5);
        // The same draws, dropped to xy, repeat the idempotence check in 2D.
        T p2[2] = {pp[0], pp[1]}, a2[2] = {aa[0], aa[1]}, b2[2] = {bb[0], bb[1]}, o1[2], o2[2];
        ASSERT_EQ(MMath::ProjectPointOnStraightLine2d(p2, a2, b2, o1), 1);
        ASSERT_EQ(MMath::ProjectPointOnStraightLine2d(o1, a2, b2, o2), 1);
        ExpectNear(o2, {o1[0], o1[1]}, 1e-3);
    }
}

TEST(MMathGeometryDouble, ProjectionsOnPlanes) {
    const double p[3] = {1, 2, 3}, a[3] = {0, 0, 1}, b[3] = {1, 0, 1}, c[3] = {0, 1, 1};
    double out[3] = {7, 7, 7};
    // a, b and c span the plane z = 1, so (1,2,3) lands on (1,2,1).
    EXPECT_EQ(MMath::ProjectPointOnPlane3d(p, a, b, c, out), 1);
    ExpectNear(out, {1, 2, 1}, 1e-12);
    Set(out, {7, 7, 7});
    // The coefficients 0, 0, 2, -2 describe 2z - 2 = 0, the same plane, and the non-unit normal
    // must still give (1,2,1).
    EXPECT_EQ(MMath::ProjectPointOnPlane3d(p, 0, 0, 2, -2, out), 1);
    ExpectNear(out, {1, 2, 1}, 1e-12, "equation form");

    Set(out, {7, 7, 7});
    const double b2[3] = {2, 0, 1};
    // a, b and (2,0,1) are collinear, and a normal of length 5e-5 is also refused; both calls
    // return 0 without writing.
    EXPECT_EQ(MMath::ProjectPointOnPlane3d(p, a, b, b2, out), 0);
    EXPECT_EQ(MMath::ProjectPointOnPlane3d(p, 0, 0, 5e-5, 1, out), 0);
    ExpectNear(out, {7, 7, 7}, 0, "degenerate planes");

    // Random planes: the projected point must not move when projected again, and it must lie on
    // the plane to within 1e-9.
    Random rnd;
    for (int i = 0; i < 100; ++i) {
        double pp[3], aa[3], bb[3], cc[3], once[3], twice[3];
        rnd.Fill(pp, -10, 10);
        rnd.Fill(aa, -10, 10);
        rnd.Fill(bb, -10, 10);
        rnd.Fill(cc, -10, 10);
        ASSERT_EQ(MMath::ProjectPointOnPlane3d(pp, aa, bb, cc, once), 1);
        ASSERT_EQ(MMath::ProjectPointOnPlane3d(once, aa, bb, cc, twice), 1);
        ExpectNear(twice, {once[0], once[1], once[2]}, 1e-9);
        EXPECT_NEAR(MMath::GetDistanceBetweenPointAndPlane3d(once, aa, bb, cc), 0, 1e-9);
    }
}

TYPED_TEST(MMathGeometry, VectorOnPlane) {
    using T = TypeParam;
    T a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0}, v[3], out[3];
    Set(v, {0.6, 0, 0.8});
    // A vector, not a point: (0.6,0,0.8) loses its part along the xy-plane normal, leaving
    // (0.6,0,0).
    EXPECT_EQ(MMath::ProjectVectorOnPlane3d(v, a, b, c, out), 1);
    ExpectNear(out, {0.6, 0, 0}, Tol<T>());
    Set(out, {7, 7, 7});
    // D = 99 shifts the plane but cannot change a direction, so the result matches the three-point
    // form.
    EXPECT_EQ(MMath::ProjectVectorOnPlane3d(v, T(0), T(0), T(1), T(99), out), 1);
    ExpectNear(out, {0.6, 0, 0}, Tol<T>(), "equation form ignores D");
    // A vector along either normal direction projects to zero length and is refused with 0,
    // leaving the output untouched.
    for (double z : {1.0, -1.0}) {
        Set(v, {0, 0, z});
        Set(out, {7, 7, 7});
        EXPECT_EQ(MMath::ProjectVectorOnPlane3d(v, a, b, c, out), 0);
        ExpectNear(out, {7, 7, 7}, 0, "along the normal");
    }
}

// ---- containment and relations ----

TYPED_TEST(MMathGeometry, PointOnSegmentInSegmentAndOnLine) {
    using T = TypeParam;
    struct Case {
        double x, y;
        int on, in, line;
    };
    // The columns are: on the closed segment, strictly inside it, and on the infinite line. Ends,
    // and points within tol of an end, count as on but not in.
    const Case cases[] = {
        {0.5, 0, 1, 1, 1},     {1.5, 0, 0, 0, 1},   {-0.5, 0, 0, 0, 1}, {0, 0, 1, 0, 1},
        {1, 0, 1, 0, 1},       {0, 5e-9, 1, 0, 1},  // within tol of an end
        {0.5, 1e-3, 0, 0, 0},  {0.5, 1e-5, 1, 1, 1},  // the tolerance is on the cosine
    };
    // Against a = (0,0), p = (0.5,1e-5) gives 1 - cos ≈ (2e-5)²/2 = 2e-10, which is within 1e-8. p
    // = (0.5,1e-3) gives about 2e-6, so it is off even the infinite line.
    const T tol = T(1e-8);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "p (" << c.x << ", " << c.y << ")");
        T p[2], a[2] = {0, 0}, b[2] = {1, 0};
        Set(p, {c.x, c.y});
        EXPECT_EQ(MMath::IsPointOnSegment2d(p, a, b, tol), c.on);
        EXPECT_EQ(MMath::IsPointOnSegment2d(p[0], p[1], a[0], a[1], b[0], b[1], tol), c.on);
        EXPECT_EQ(MMath::IsPointInSegment2d(p, a, b, tol), c.in);
        EXPECT_EQ(MMath::IsPointOnStraightLine2d(p, a, b, tol), c.line);
        // The same in 3D along the diagonal of the xz-plane.
        T p3[3], a3[3] = {0, 0, 0}, b3[3] = {1, 0, 1};
        // Copying x into z keeps the point's place along the diagonal segment, and y stays its
        // perpendicular offset, so every 2D answer carries over.
        Set(p3, {c.x, c.y, c.x});
        EXPECT_EQ(MMath::IsPointOnSegment3d(p3, a3, b3, tol), c.on);
        EXPECT_EQ(MMath::IsPointOnSegment3d(p3[0], p3[1], p3[2], T(0), T(0), T(0), T(1), T(0), T(1), tol), c.on);
        EXPECT_EQ(MMath::IsPointInSegment3d(p3, a3, b3, tol), c.in);
        EXPECT_EQ(MMath::IsPointOnStraightLine3d(p3, a3, b3, tol), c.line);
    }
}

TEST(MMathGeometryDouble, PointInTriangle) {
    struct Case {
        double x, y;
        int in;
    };
    // Interior points, the hypotenuse point (2,2), a vertex and an edge point count as inside.
    // (0.1,3.95) is outside because 0.1 + 3.95 > 4.
    const Case cases[] = {
        {1, 1, 1}, {2, 2, 1}, {0, 0, 1}, {2, 0, 1}, {3, 3, 0}, {-1, 1, 0}, {0.1, 3.95, 0},
    };
    const double a[2] = {0, 0}, b[2] = {4, 0}, c[2] = {0, 4};
    const double a3[3] = {0, 0, 1}, b3[3] = {0, 4, 1}, c3[3] = {0, 0, 5};  // the same in the plane x = 0
    for (const Case& k : cases) {
        const double p[2] = {k.x, k.y};
        EXPECT_EQ(MMath::IsPointInTriangle2d(p, a, b, c), k.in) << k.x << "," << k.y;
        // Off the plane by 7: the distance from the plane is not tested.
        const double p3[3] = {7, k.x, 1 + k.y};
        // The 2D point (x, y) maps to y = x and z = 1 + y, the same map that carries the 2D
        // triangle onto a3, b3, c3.
        EXPECT_EQ(MMath::IsPointInTriangle3d(p3, a3, b3, c3), k.in) << k.x << "," << k.y;
    }
    const double p3[3] = {0, 0, 2};
    // A zero-length first edge yields 0 even though p3 sits on the segment a3-c3.
    EXPECT_EQ(MMath::IsPointInTriangle3d(p3, a3, a3, c3), 0) << "first edge of zero length";
}

TYPED_TEST(MMathGeometry, SegmentCrossingAndParallelLines) {
    using T = TypeParam;
    struct Case {
        double cx, cy, dx, dy;
        int crosses;
    };
    // Only proper crossings of a = (0,0), b = (2,2) count; every contact at an end or overlap
    // yields 0.
    const Case cases[] = {
        {0, 2, 2, 0, 1},     // proper crossing
        {1, 1, 2, 0, 0},     // touches ab with its end
        {2, 2, 3, 0, 0},     // shares the end b
        {1, 1, 3, 3, 0},     // collinear overlap
        {0, 2, 0.9, 1.1, 0}, // stops short of ab
    };
    T a[2] = {0, 0}, b[2] = {2, 2};
    for (const Case& k : cases) {
        T c[2], d[2];
        Set(c, {k.cx, k.cy});
        Set(d, {k.dx, k.dy});
        EXPECT_EQ(MMath::IsTwoLinesIntersect2d(a, b, c, d), k.crosses) << k.cx << "," << k.cy;
    }

    struct Par {
        double cx, cy, dx, dy;
        int parallel;
    };
    // Direction does not matter: (5,5)→(7,5) and its reverse are both parallel to e-f. A
    // zero-length line (3,3)-(3,3) is not. The 3D copies put the xy coordinates into x and z at y
    // = 9, which keeps each direction.
    const Par pars[] = {{5, 5, 7, 5, 1}, {7, 5, 5, 5, 1}, {0, 0, 1, 1, 0}, {3, 3, 3, 3, 0}};
    T e[2] = {0, 0}, f[2] = {1, 0};
    for (const Par& k : pars) {
        T c[2], d[2], e3[3] = {0, 0, 1}, f3[3] = {1, 0, 1}, c3[3], d3[3];
        Set(c, {k.cx, k.cy});
        Set(d, {k.dx, k.dy});
        Set(c3, {k.cx, 9, k.cy});
        Set(d3, {k.dx, 9, k.dy});
        EXPECT_EQ(MMath::IsTwoLinesParallel2d(e, f, c, d), k.parallel) << k.cx << "," << k.cy;
        EXPECT_EQ(MMath::IsTwoLinesParallel3d(e3, f3, c3, d3), k.parallel) << k.cx << "," << k.cy;
    }
}

TYPED_TEST(MMathGeometry, CoplanarPlanes) {
    using T = TypeParam;
    T p0[3] = {0, 0, 1}, p1[3] = {1, 0, 1}, p2[3] = {0, 1, 1}, p3[3] = {5, 5, 1}, p4[3] = {-3, 2, 1},
      p5[3] = {2, -7, 1};
    // All six points lie in z = 1, so both triples span the same plane.
    EXPECT_EQ(MMath::IsTwoPlanesCoplanar3d(p0, p1, p2, p3, p4, p5), 1);
    // Raising one point by 0.001 tilts the second plane enough to be reported as a different
    // plane.
    p5[2] = T(1.001);
    EXPECT_EQ(MMath::IsTwoPlanesCoplanar3d(p0, p1, p2, p3, p4, p5), 0);
}

// ---- intersections ----

TYPED_TEST(MMathGeometry, StraightLinesIn2d) {
    using T = TypeParam;
    T a[2] = {0, 0}, b[2] = {1, 0}, c[2] = {3, -1}, d[2] = {3, 1}, out[2] = {7, 7};
    // y = 0 meets x = 3 at (3,0), although a-b only reaches x = 1: both are treated as unbounded
    // lines.
    EXPECT_EQ(MMath::IntersectTwoStraightLines2d(a, b, c, d, out), 1);
    ExpectNear(out, {3, 0}, Tol<T>());
    T e[2] = {0, 1}, f[2] = {1, 1};
    Set(out, {7, 7});
    EXPECT_EQ(MMath::IntersectTwoStraightLines2d(a, b, e, f, out), 0);
    EXPECT_EQ(MMath::IntersectTwoStraightLines2d(a, a, c, d, out), 0);
    ExpectNear(out, {7, 7}, 0, "parallel or collapsed");

    // Segment against a line: the line extends, the segment does not.
    T g[2] = {1, 5}, h[2] = {1, 6};
    // The line x = 1 passes (1,5)-(1,6) far above the segment, but it still meets a-b at (1,0).
    EXPECT_EQ(MMath::IntersectSegmentAndStraightLine2d(a, b, g, h, out), 1);
    ExpectNear(out, {1, 0}, Tol<T>());
    Set(out, {7, 7});
    // x = 3 lies past the segment's end at x = 1, so the call returns 0.
    EXPECT_EQ(MMath::IntersectSegmentAndStraightLine2d(a, b, c, d, out), 0);
    ExpectNear(out, {7, 7}, 0);
}

TEST(MMathGeometryDouble, StraightLinesIn3dZeroTheOutputFirst) {
    struct Case {
        double a[3], b[3], c[3], d[3];
        int ok;
        double x, y, z;
    };
    // Each row's normal to the common plane points along z, y, x or a general direction. The skew,
    // parallel and collapsed rows expect out cleared to (0,0,0), not left at 7.
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {2, -1, 0}, {2, 1, 0}, 1, 2, 0, 0},    // normal along z
        {{0, 0, 0}, {1, 0, 0}, {4, 0, -1}, {4, 0, 1}, 1, 4, 0, 0},    // along y
        {{0, 0, 0}, {0, 1, 0}, {0, 3, -1}, {0, 3, 1}, 1, 0, 3, 0},    // along x
        {{1, 1, 1}, {2, 3, 4}, {1, 1, 1}, {0, 5, 1}, 1, 1, 1, 1},     // general, meeting at a
        {{0, 0, 0}, {1, 0, 0}, {2, -1, 1}, {2, 1, 1}, 0, 0, 0, 0},    // skew
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-3, 1, 0}, 0, 0, 0, 0},    // parallel
        {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {-3, 1, 0}, 0, 0, 0, 0},    // collapsed
    };
    for (const Case& k : cases) {
        double out[3] = {7, 7, 7};
        EXPECT_EQ(MMath::IntersectTwoStraightLines3d(k.a, k.b, k.c, k.d, out), k.ok);
        ExpectNear(out, {k.x, k.y, k.z}, 1e-12);
    }
}

TYPED_TEST(MMathGeometry, SegmentsClosedAndOpen) {
    using T = TypeParam;
    struct Case {
        double cx, cy, dx, dy;
        int closed, open;
        double x, y;
    };
    // closed = 1 also counts contact at an end of either segment; closed = 0 counts only crossings
    // inside both. The 3D call repeats each row in the plane y = 5, with 2D y moved to z.
    const Case cases[] = {
        {1, -1, 1, 1, 1, 1, 1, 0},    // crossing inside both
        {2, -1, 2, 1, 1, 0, 2, 0},    // at the end of ab
        {0, 0, -1, 1, 1, 0, 0, 0},    // the segments share an end
        {3, -1, 3, 1, 0, 0, 7, 7},    // beyond ab
        {1, 0.5, 1, 1, 0, 0, 7, 7},   // beyond cd
        {0, 1, 2, 1, 0, 0, 7, 7},     // parallel
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "c (" << k.cx << ", " << k.cy << ")");
        T a[2] = {0, 0}, b[2] = {2, 0}, c[2], d[2];
        Set(c, {k.cx, k.cy});
        Set(d, {k.dx, k.dy});
        T a3[3] = {0, 5, 0}, b3[3] = {2, 5, 0}, c3[3], d3[3];
        Set(c3, {k.cx, 5, k.cy});
        Set(d3, {k.dx, 5, k.dy});
        // Both modes run for every row, and want picks the matching column.
        for (int closed : {1, 0}) {
            const int want = closed ? k.closed : k.open;
            T out[2] = {7, 7}, out3[3] = {7, 7, 7};
            EXPECT_EQ(MMath::IntersectTwoSegments2d(a, b, c, d, out, closed), want);
            EXPECT_EQ(MMath::IntersectTwoSegments3d(a3, b3, c3, d3, out3, closed), want);
            if (want) {
                ExpectNear(out, {k.x, k.y}, Tol<T>());
                ExpectNear(out3, {k.x, 5, k.y}, Tol<T>());
            } else {
                ExpectNear(out, {7, 7}, 0, "untouched");
                ExpectNear(out3, {7, 7, 7}, 0, "untouched");
            }
        }
    }
}

// Segments built to cross at a known point well inside both are found in both
// precisions, whatever rounding does to the computed point.
TYPED_TEST(MMathGeometry, RandomCrossingSegmentsAreFound) {
    using T = TypeParam;
    Random rnd;
    for (int i = 0; i < 500; ++i) {
        const double x = rnd.Uniform(-10, 10), y = rnd.Uniform(-10, 10);
        // Both segments pass through (x, y), at angles t1 and t2. A gap of 0.2 to 2.9 radians
        // keeps them from being nearly parallel, and arms of length 1 to 5 place the crossing well
        // inside both.
        const double t1 = rnd.Uniform(0, 6.283), t2 = t1 + rnd.Uniform(0.2, 2.9);
        const double r[4] = {rnd.Uniform(1, 5), rnd.Uniform(1, 5), rnd.Uniform(1, 5), rnd.Uniform(1, 5)};
        T a[2], b[2], c[2], d[2], out[2];
        Set(a, {x + r[0] * std::cos(t1), y + r[0] * std::sin(t1)});
        Set(b, {x - r[1] * std::cos(t1), y - r[1] * std::sin(t1)});
        Set(c, {x + r[2] * std::cos(t2), y + r[2] * std::sin(t2)});
        Set(d, {x - r[3] * std::cos(t2), y - r[3] * std::sin(t2)});
        for (int closed : {1, 0}) {
            ASSERT_EQ(MMath::IntersectTwoSegments2d(a, b, c, d, out, closed), 1) << i;
            ExpectNear(out, {x, y}, 1e-4);
        }
        // The same points in z = 1 must yield (x, y, 1) from the 3D routine.
        T a3[3] = {a[0], a[1], 1}, b3[3] = {b[0], b[1], 1}, c3[3] = {c[0], c[1], 1}, d3[3] = {d[0], d[1], 1}, o3[3];
        ASSERT_EQ(MMath::IntersectTwoSegments3d(a3, b3, c3, d3, o3, 1), 1) << i;
        ExpectNear(o3, {x, y, 1}, 1e-4);
    }
}

TYPED_TEST(MMathGeometry, LineAndPlaneCountOnlyCrossingsBetweenTheTwoPoints) {
    using T = TypeParam;
    struct Case {
        double a[3], b[3];
        int ok;
        double x, y, z;
    };
    // The plane through p, q, r is z = 0. For (1,1,1)→(1,1,-3), z falls by 4, so t = 1/4 and the
    // point is (1,1,0). A start on the plane gives t = 0 and returns a itself.
    const Case cases[] = {
        {{0, 0, 1}, {0, 0, 2}, 0, 7, 7, 7},     // the line meets z = 0 at t = -1
        {{0, 0, 1}, {0, 0, -1}, 1, 0, 0, 0},
        {{1, 1, 1}, {1, 1, -3}, 1, 1, 1, 0},
        {{3, 4, 0}, {3, 4, 6}, 1, 3, 4, 0},     // starts on the plane
        {{0, 0, 1}, {1, 0, 1}, 0, 7, 7, 7},     // parallel
    };
    T p[3] = {0, 0, 0}, q[3] = {1, 0, 0}, r[3] = {0, 1, 0};
    for (const Case& k : cases) {
        T a[3], b[3], out[3], out2[3];
        Set(a, {k.a[0], k.a[1], k.a[2]});
        Set(b, {k.b[0], k.b[1], k.b[2]});
        Set(out, {7, 7, 7});
        Set(out2, {7, 7, 7});
        EXPECT_EQ(MMath::IntersectStraightLineAndPlane3d(a, b, p, q, r, out), k.ok);
        EXPECT_EQ(MMath::IntersectSegmentAndPlane3d(a, b, p, q, r, out2), k.ok);
        ExpectNear(out, {k.x, k.y, k.z}, Tol<T>());
        ExpectNear(out2, {k.x, k.y, k.z}, Tol<T>());
    }
    T a[3] = {0, 0, 1}, b[3] = {0, 0, -1}, out[3] = {7, 7, 7};
    EXPECT_EQ(MMath::IntersectStraightLineAndPlane3d(a, b, p, p, r, out), 0) << "degenerate plane";
}

TEST(MMathGeometryDouble, LineAndTriangle) {
    const double p[3] = {0, 0, 0}, q[3] = {4, 0, 0}, r[3] = {0, 4, 0};
    struct Case {
        double a[3], b[3];
        int line, segment;
    };
    // The triangle (0,0,0), (4,0,0), (0,4,0) lies in z = 0. (2,2) lies on the hypotenuse x + y = 4
    // and counts as a hit, while (3,3) crosses the plane outside the triangle.
    const Case cases[] = {
        {{1, 1, 5}, {1, 1, -5}, 1, 1},
        {{3, 3, 5}, {3, 3, -5}, 0, 0},   // crosses the plane outside the triangle
        {{2, 2, 5}, {2, 2, -5}, 1, 1},   // on the edge
        {{1, 1, 5}, {1, 1, 1}, 0, 0},    // stops above the plane
    };
    for (const Case& k : cases) {
        double out[3] = {7, 7, 7}, out2[3] = {7, 7, 7};
        EXPECT_EQ(MMath::IntersectStraightLineAndTriangle3d(k.a, k.b, p, q, r, out), k.line);
        EXPECT_EQ(MMath::IntersectSegmentAndTriangle3d(k.a, k.b, p, q, r, out2), k.segment);
        // Every line here is vertical, so a hit lands at a's x and y with z = 0; a miss leaves out
        // at 7.
        if (k.line) ExpectNear(out, {k.a[0], k.a[1], 0}, 1e-12);
        else ExpectNear(out, {7, 7, 7}, 0);
    }
}
