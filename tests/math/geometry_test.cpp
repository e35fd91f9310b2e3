/*
 * Checks the free geometry functions of zel::lib against small inputs whose answers can be worked
 * by hand. The areas covered are angles, distances, intersections, point-on-line and
 * point-in-triangle tests, normals and projections, rotations, Euler angles, mirrors, transforms,
 * small matrices, areas and circles, line rectangles and element shrinkage. Each test owns its
 * data and shares no state, so the tests can run in any order. Two helpers in the anonymous
 * namespace compare points and 3x3 matrices one element at a time. Many cases pin edge behaviour:
 * sentinel results for degenerate input, which outputs a failing call leaves unwritten, and sign
 * and orientation conventions.
 */
#include "zel/math/geometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zel::lib;

namespace {

// Compares the first want.size() entries of got, so got must hold at least that many values. A
// tolerance of 0 demands exact equality, because EXPECT_NEAR then passes only when the difference
// is zero.
void ExpectPoint(const double* got, std::initializer_list<double> want, double tol,
                 const char* what) {
    int i = 0;
    // The failure message is streamed only after the comparison has run, and by then i has already
    // moved past the component, so i - 1 names the entry that failed.
    for (double w : want) EXPECT_NEAR(got[i++], w, tol) << what << " component " << i - 1;
}

// Reports the row and column of the first differing entry; a tolerance of 0 makes the comparison
// exact.
void ExpectMatrix(const double M[3][3], const double W[3][3], double tol, const char* what) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(M[i][j], W[i][j], tol) << what << " [" << i << "][" << j << "]";
}

}  // namespace

// ---- distances and angles ----

TEST(Geometry, Angle2dIsSignedByTheTurnDirection) {
    // Each case gives the signed angle in degrees from vector (x1, y1) to vector (x2, y2). It is
    // positive when the second vector lies counter-clockwise of the first. For example, (2, 0) to
    // (1, sqrt 3) is 60 and (1, 0) to (-1, -1) is -135.
    struct Case {
        double x1, y1, x2, y2, expected;
    } cases[] = {
        {1, 0, 0, 1, 90},   {0, 1, 1, 0, -90},    {1, 0, -1, 1e-9, 180},         {0, 0, 1, 0, 0},
        {1, 0, 1, 1e-9, 0}, {1, 0, -1, -1, -135}, {2, 0, 1, std::sqrt(3.0), 60},
    };
    // The message prints the second vector, which is enough to tell the cases apart.
    for (const auto& c : cases)
        EXPECT_NEAR(angle_2d(c.x1, c.y1, c.x2, c.y2), c.expected, 1e-9) << c.x2 << "," << c.y2;
    // In the three-point form the angle is measured at o, from o->p (along +x) to o->q (along +y),
    // which gives +90.
    const double o[2] = {1, 1}, p[2] = {2, 1}, q[2] = {1, 2};
    EXPECT_NEAR(angle_2d(o, p, q), 90, 1e-12);
    // The six-scalar overload takes the same three points and must agree with the array form.
    EXPECT_NEAR(angle_2d(1, 1, 2, 1, 1, 2), 90, 1e-12);
    // With u = +y and v = +x this would be -90 in 2D; the 3D form drops the sign.
    const double u[3] = {0, 1, 0}, v[3] = {1, 0, 0};
    EXPECT_NEAR(angle_3d(u, v), 90, 1e-12);  // unsigned in 3D
    // Opposite vectors along z give the full 180.
    EXPECT_NEAR(angle_3d(0, 0, 1, 0, 0, -1), 180, 1e-12);
}

// The distance helpers treat degenerate input differently from one another. Zero-length segments
// and lines return the sentinel 1e+35, and a plane through collinear points gives 0.
TEST(Geometry, DistancesToLinesSegmentsAndPlanes) {
    const double o[2] = {0, 0}, x1[2] = {1, 0}, x2[2] = {2, 0}, up[2] = {0, 1}, up5[2] = {0, 5};
    // The point (2, 0) lies past the segment end (1, 0), so the result is the distance to that
    // end, 1.
    EXPECT_DOUBLE_EQ(distance_segment_point_2d(o, x1, x2), 1);  // nearer end
    EXPECT_DOUBLE_EQ(distance_line_point_2d(o, up, up5), 4);    // on the vertical line: nearer end
    const double h1[2] = {3, 7};
    // For a point off the line, distance_line_point_2d measures to the infinite line. (3, 7) is 3
    // from x = 0 even though it lies far above the segment's end at y = 1.
    EXPECT_DOUBLE_EQ(distance_line_point_2d(o, up, h1), 3);
    EXPECT_DOUBLE_EQ(distance_line_point_2d(o, x1, h1), 7);
    const double d1[2] = {1, 1}, p[2] = {0, 2};
    // For the line y = x and the point (0, 2), the distance is |0 - 2| / sqrt 2 = sqrt 2.
    EXPECT_NEAR(distance_line_point_2d(o, d1, p), std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(distance_line_point_2d_vec(o, d1, p), std::sqrt(2.0), 1e-12);
    EXPECT_DOUBLE_EQ(distance_line_point_2d_vec(o, up, up5), 5);  // on the line: |p - a|
    const double mid[2] = {0.5, 3};
    // (0.5, 3) projects inside the segment, so the result is the plain perpendicular distance.
    EXPECT_DOUBLE_EQ(distance_segment_point_2d(o, x1, mid), 3);
    // A segment of zero length returns the sentinel rather than the distance to its single point.
    EXPECT_DOUBLE_EQ(distance_segment_point_2d(o, o, mid), 1e+35);

    const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0}, q[3] = {5, 3, 4};
    // For the line along x, the point (5, 3, 4) is sqrt(3^2 + 4^2) = 5 away; its x does not
    // matter.
    EXPECT_DOUBLE_EQ(distance_line_point_3d(a, b, q), 5);
    EXPECT_DOUBLE_EQ(distance_line_point_3d(a, a, q), 1e+35);
    // The foot of q falls at t = 5, past b, so the segment variant measures to b = (1, 0, 0):
    // sqrt(4^2 + 3^2 + 4^2).
    EXPECT_DOUBLE_EQ(distance_segment_point_3d(a, b, q), std::sqrt(16.0 + 9 + 16));
    // a, b and c span the plane z = 0, so the distance is q's z, which is 4.
    EXPECT_DOUBLE_EQ(distance_plane_point_3d(a, b, c, q), 4);
    EXPECT_DOUBLE_EQ(distance_plane_point_normal_3d(a, b, c, q), 4);
    EXPECT_DOUBLE_EQ(distance_plane_point_3d(a, b, b, q), 0);  // no plane
    const double n[3] = {0, 0, 1};
    // This overload takes a normal and one point on the plane.
    EXPECT_DOUBLE_EQ(distance_plane_point_3d(n, a, q), 4);
    const double slant[3] = {0, 1, 1};
    // The distance is taken along slant rather than along the normal. Dropping from z = 4 to z = 0
    // along (0, 1, 1) covers 4 * sqrt 2.
    EXPECT_NEAR(distance_plane_point_vector_3d(a, b, c, slant, q), 4 * std::sqrt(2.0), 1e-12);
}

// ---- intersections ----

TEST(Geometry, SegmentIntersection2dWritesParametersEvenWhenApart) {
    // Both outputs start at -7, so the test can tell written parameters from untouched ones.
    double t = -7, s = -7;
    // The segments cross at (1, 0), which lies halfway along each, so t = s = 0.5.
    EXPECT_TRUE(intersect_line_line_2d(0, 0, 2, 0, 1, -1, 1, 1, t, s));
    EXPECT_DOUBLE_EQ(t, 0.5);
    EXPECT_DOUBLE_EQ(s, 0.5);
    // The lines meet at x = 2, that is t = 2 along the first segment. The call reports no
    // intersection but still writes t.
    EXPECT_FALSE(intersect_line_line_2d(0, 0, 1, 0, 2, -1, 2, 1, t, s));
    EXPECT_DOUBLE_EQ(t, 2);
    t = s = -7;
    EXPECT_FALSE(
        intersect_line_line_2d(0, 0, 1, 0, 0, 1, 1, 1, t, s));  // parallel: nothing written
    // For parallel input the parameters keep their seeded value.
    EXPECT_EQ(t, -7);
    const double a[2] = {0, 0}, b[2] = {1, 0}, c[2] = {1, -1}, d[2] = {1, 1};
    double out[2] = {9, 9};
    // The contact lies exactly at b, and the exact tolerance 0 below shows that no rounding moves
    // the point.
    EXPECT_TRUE(intersect_line_line_2d(a, b, c, d, out));  // end of ab, within 1.00000001
    ExpectPoint(out, {1, 0}, 0, "touching end");
    const double far1[2] = {5, -1}, far2[2] = {5, 1};
    // The extension variant accepts a meeting point beyond both segments, here (5, 0) on the x
    // axis.
    EXPECT_TRUE(intersect_line_line_2d_extension(a, b, far1, far2, out));
    ExpectPoint(out, {5, 0}, 1e-12, "extension");
    // Coincident segments give no single meeting point, so the call returns false.
    EXPECT_FALSE(intersect_line_line_2d_extension(a, b, a, b, out));

    // Proper crossings only.
    EXPECT_TRUE(check_line_line_intersection_2d(a, far2, c, d));
    EXPECT_FALSE(check_line_line_intersection_2d(a, b, c, d));  // touching at b
    const double e[2] = {0.5, 0}, f[2] = {2, 0};
    EXPECT_FALSE(check_line_line_intersection_2d(a, b, e, f));  // collinear overlap
}

// Checks the 3D segment and line intersections, segment-through-triangle and
// segment-through-quadrilateral tests, and coplanarity within a tolerance.
TEST(Geometry, SegmentAndTriangleIntersection3d) {
    const double a[3] = {0, 0, 0}, b[3] = {2, 0, 0}, c[3] = {1, -1, 0}, d[3] = {1, 1, 0};
    double out[3], t, s;
    // In the z = 0 plane the segments cross at (1, 0, 0), halfway along each.
    EXPECT_TRUE(intersect_line_line_3d(a, b, c, d, out));
    ExpectPoint(out, {1, 0, 0}, 1e-12, "crossing");
    // The parameter overload reports the same crossing as t = s = 0.5.
    EXPECT_TRUE(intersect_line_line_3d(a, b, c, d, t, s));
    EXPECT_NEAR(t, 0.5, 1e-12);
    EXPECT_NEAR(s, 0.5, 1e-12);
    const double c2[3] = {1, -1, 0.5}, d2[3] = {1, 1, 0.5};
    EXPECT_FALSE(intersect_line_line_3d(a, b, c2, d2, out));  // skew
    const double c3[3] = {3, -1, 0}, d3[3] = {3, 1, 0};
    EXPECT_FALSE(intersect_line_line_3d(a, b, c3, d3, out));  // beyond b
    // As infinite lines they meet at (3, 0, 0), which the extension variant reports.
    EXPECT_TRUE(intersect_line_line_3d_extension(a, b, c3, d3, out));
    ExpectPoint(out, {3, 0, 0}, 1e-12, "lines");

    // The triangle ta-tb-tc is x, y >= 0 with x + y <= 2 in z = 0. Adding td = (-2, 0, 0) forms
    // the quadrilateral ta-tb-tc-td.
    const double ta[3] = {0, 0, 0}, tb[3] = {2, 0, 0}, tc[3] = {0, 2, 0}, td[3] = {-2, 0, 0};
    const double p[3] = {0.5, 0.5, 1}, q[3] = {0.5, 0.5, -1}, qs[3] = {0.5, 0.5, 0.5};
    const double off[3] = {-0.5, 0.5, 1}, off2[3] = {-0.5, 0.5, -1};
    // The segment from z = 1 to z = -1 pierces the triangle at (0.5, 0.5, 0).
    EXPECT_TRUE(intersect_triangle_line_3d(ta, tb, tc, p, q));
    EXPECT_FALSE(intersect_triangle_line_3d(ta, tb, tc, p, qs));  // stops short of the plane
    // The segment at x = -0.5 pierces the plane outside the triangle.
    EXPECT_FALSE(intersect_triangle_line_3d(ta, tb, tc, off, off2));
    // The piercing point (-0.5, 0.5, 0) lies in the triangle ta-tc-td, so the quadrilateral test
    // succeeds where the triangle test failed.
    EXPECT_TRUE(
        intersect_quadrilateral_line_3d(ta, tb, tc, td, off, off2));  // through the second half
    // z1 and z2 lie 1e-4 off the plane, inside the 1e-3 tolerance. z3 lies 0.1 off, outside it.
    const double z1[3] = {0, 0, 1e-4}, z2[3] = {1, 1, -1e-4}, z3[3] = {3, 1, 0.1};
    EXPECT_TRUE(are_coplanar_3d(ta, tb, tc, z1, z2, td, 1e-3));
    EXPECT_FALSE(are_coplanar_3d(ta, tb, tc, z1, z2, z3, 1e-3));
}

// ---- points on lines and in triangles ----

TEST(Geometry, OnLineCountsTheEndsInLineDoesNot) {
    // Reference segment from (0, 0) to (2, 0), with one point on it, one just above it and one
    // past its end.
    const double a[2] = {0, 0}, b[2] = {2, 0}, mid[2] = {1, 0}, off[2] = {1, 0.1},
                 beyond[2] = {3, 0};
    // on counts the two end points as on the segment, while in accepts only points strictly
    // between them.
    struct Case {
        const double* p;
        bool on, in;
    } cases[] = {{a, true, false},
                 {b, true, false},
                 {mid, true, true},
                 {off, false, false},
                 {beyond, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(is_on_line_2d(a, b, c.p, 1e-8), c.on) << c.p[0] << "," << c.p[1];
        EXPECT_EQ(is_in_line_2d(a, b, c.p, 1e-8), c.in) << c.p[0] << "," << c.p[1];
        EXPECT_EQ(is_in_line_2d(a, b, c.p[0], c.p[1], 1e-8), c.in);
        // The 3D forms reuse the same points with z = 0 and must give the same answers as the 2D
        // forms.
        const double a3[3] = {0, 0, 0}, b3[3] = {2, 0, 0};
        EXPECT_EQ(is_on_line_3d(a3, b3, c.p[0], c.p[1], 0.0, 1e-8), c.on);
        EXPECT_EQ(is_in_line_3d(0, 0, 0, 2, 0, 0, c.p[0], c.p[1], 0, 1e-8), c.in);
    }
    // e3 sits at b but 1e-9 above it, inside the 1e-6 tolerance. x3 lies past b on the same line.
    const double a3[3] = {0, 0, 0}, b3[3] = {4, 0, 0}, p3[3] = {1, 0, 0}, e3[3] = {4, 0, 1e-9},
                 x3[3] = {5, 0, 0};
    // Seeded with -1 so the test can see that the call writes t.
    double t = -1;
    // p3 is one unit along a segment of length 4, so t = 0.25.
    EXPECT_TRUE(is_on_segment_3d(a3, b3, p3, 1e-6, t));
    EXPECT_DOUBLE_EQ(t, 0.25);
    // The end point is accepted with t = 1.
    EXPECT_TRUE(is_on_segment_3d(a3, b3, e3, 1e-6, t));
    EXPECT_DOUBLE_EQ(t, 1);
    EXPECT_FALSE(is_on_segment_3d(a3, b3, x3, 1e-6, t));
    // A zero-length segment rejects even the point it collapses to.
    EXPECT_FALSE(is_on_segment_3d(a3, a3, a3, 1e-6, t));
}

TEST(Geometry, PointInTriangle) {
    const double a[2] = {0, 0}, b[2] = {1, 0}, c[2] = {0, 1};
    // edge lies on the hypotenuse x + y = 1, and corner lies 1e-9 from b, inside the 1e-8
    // tolerance.
    const double in[2] = {0.2, 0.2}, out[2] = {1, 1}, edge[2] = {0.5, 0.5}, corner[2] = {1, 1e-9};
    EXPECT_TRUE(is_in_triangle_2d(a, b, c, in, 1e-8));
    EXPECT_TRUE(is_in_triangle_2d(a, c, b, in, 1e-8));  // either orientation
    EXPECT_FALSE(is_in_triangle_2d(a, b, c, out, 1e-8));
    EXPECT_TRUE(is_in_triangle_2d(a, b, c, edge, 1e-8));
    EXPECT_TRUE(is_in_triangle_2d(a, b, c, corner, 1e-8));
    // This triangle lies in the plane x = 1, with corners (1, 1), (3, 1) and (1, 3) in (y, z).
    const double a3[3] = {1, 1, 1}, b3[3] = {1, 3, 1}, c3[3] = {1, 1, 3};
    const double p3[3] = {5, 1.5, 1.5}, q3[3] = {1, 3, 3};
    EXPECT_TRUE(is_in_triangle_3d(a3, b3, c3, p3, 1e-8));  // off the plane: distance not tested
    // In (y, z), q3 is (3, 3). Since y + z = 6 exceeds the hypotenuse's 4, it is outside.
    EXPECT_FALSE(is_in_triangle_3d(a3, b3, c3, q3, 1e-8));
}

// ---- normals, projections, rotations ----

TEST(Geometry, NormalsProjectionsAndBases) {
    const double a[3] = {0, 0, 0}, b[3] = {2, 0, 0}, c[3] = {0, 3, 0};
    double n[3], x[3];
    // The cross product (b - a) x (c - a) = (0, 0, 6) comes back normalised as (0, 0, 1).
    normal_3d(a, b, c, n);
    ExpectPoint(n, {0, 0, 1}, 0, "normal");
    // Collinear corners produce the zero vector and no NaNs.
    normal_3d(a, b, b, n);
    ExpectPoint(n, {0, 0, 0}, 0, "degenerate normal");
    // Unlike normal_3d, the result is not normalised: (0, 0, 6).
    cross_product_3d(a, b, c, x);
    ExpectPoint(x, {0, 0, 6}, 0, "cross");
    const double u2[2] = {1, 2}, v2[2] = {3, 4};
    // The result is the z of the cross product, 1 * 4 - 2 * 3 = -2.
    EXPECT_DOUBLE_EQ(normal_2d(u2, v2), -2);

    const double u[3] = {3, 0, 0}, v[3] = {1, 2, 0};
    // e1 starts as 7s so the test can see it overwritten.
    double e1[3] = {7, 7, 7}, e2[3];
    // e1 is u normalised, (1, 0, 0). e2 is v minus its part along e1, which is (0, 2, 0), then
    // normalised to (0, 1, 0).
    gram_schmidt_orthonormal_basis_3d(u, v, e1, e2);
    ExpectPoint(e1, {1, 0, 0}, 0, "e1");
    ExpectPoint(e2, {0, 1, 0}, 0, "e2");
    const double zero[3] = {0, 0, 0};
    // With a zero first vector, e1 is expected to still read (1, 0, 0), the value left by the
    // previous call.
    gram_schmidt_orthonormal_basis_3d(zero, v, e1, e2);
    ExpectPoint(e1, {1, 0, 0}, 0, "e1 kept");

    const double p[3] = {1, 5, 2};
    double foot[3];
    project_on_line(a, b, p, foot);
    ExpectPoint(foot, {1, 0, 0}, 1e-12, "foot");
    const double beyond[3] = {4, 1, 0};
    // The projection goes onto the infinite line and is not clamped to b, so the foot is (4, 0,
    // 0).
    project_on_line(a, b, beyond, foot);
    ExpectPoint(foot, {4, 0, 0}, 1e-12, "foot beyond b");

    double q[3] = {1, 5, 2};
    // q is overwritten in place with its foot on the plane z = 0.
    project_on_plane_normal(a, b, c, q);
    ExpectPoint(q, {1, 5, 0}, 1e-12, "plane normal");
    const double nz[3] = {0, 0, 2}, lift[3] = {0, 0, 1};
    double r[3] = {1, 5, 2};
    // This is a plane given by a normal and a point. The normal (0, 0, 2) need not be unit, and
    // the plane passes through z = 1.
    project_on_plane_normal(nz, lift, r);
    ExpectPoint(r, {1, 5, 1}, 1e-12, "plane through q");
    const double dir[3] = {1, 0, -1}, flat[3] = {1, 1, 0};
    double s[3] = {1, 5, 2};
    // The point moves along dir rather than along the normal. Going from z = 2 to z = 0 along (1,
    // 0, -1) also adds 2 to x.
    project_on_plane_vector(a, b, c, dir, s);
    ExpectPoint(s, {3, 5, 0}, 1e-12, "along dir");
    double w[3] = {1, 5, 2};
    // A direction parallel to the plane never reaches it, so the point is left exactly as it was.
    project_on_plane_vector(a, b, c, flat, w);
    ExpectPoint(w, {1, 5, 2}, 0, "parallel dir: unchanged");
}

TEST(Geometry, RotationsAboutAxes) {
    double p[2] = {1, 0};
    // A positive angle in degrees turns counter-clockwise about the origin: (1, 0) goes to (0, 1).
    rotate_2d(p, 90);
    ExpectPoint(p, {0, 1}, 1e-15, "rotate");
    const double pivot[2] = {1, 1};
    double q[2] = {2, 1};
    // A half turn about (1, 1) carries (2, 1) to the point mirrored through the pivot, (0, 1).
    rotate_2d(q, pivot, 180);
    ExpectPoint(q, {0, 1}, 1e-15, "pivot");

    double M[3][3], Z[3][3];
    // The axis vectors have lengths 5 and 3, which shows the general-axis functions do not require
    // unit axes.
    const double o[3] = {0, 0, 0}, zAxis[3] = {0, 0, 5}, diag[3] = {1, 1, 1}, xAxis[3] = {-3, 0, 0};
    // The general-axis matrix about +z must match the dedicated z-axis builder.
    rotation_matrix_about_general_axis_3d(M, o, zAxis, 30);
    rotation_matrix_about_z_axis_3d(Z, 30);
    ExpectMatrix(M, Z, 1e-15, "about z");
    // A third of a turn about (1, 1, 1) carries x to y.
    double v[3] = {1, 0, 0};
    rotate_about_general_axis_3d(v, o, diag, 120);
    ExpectPoint(v, {0, 1, 0}, 1e-12, "about diagonal");
    // About -x (r = 0 path): right-handed, so y goes to -z.
    double y[3] = {0, 1, 0};
    rotate_about_general_axis_3d(y, o, xAxis, 90);
    ExpectPoint(y, {0, 0, -1}, 1e-12, "about -x");
    // Off-origin axis.
    const double p1[3] = {1, 1, 0}, p2[3] = {1, 1, 1};
    double w[3] = {2, 1, 7};
    // The axis is vertical through (1, 1). (2, 1) is one unit along +x from it and turns to one
    // unit along +y, while z = 7 is kept.
    rotate_about_general_axis_3d(w, p1, p2, 90);
    ExpectPoint(w, {1, 2, 7}, 1e-12, "shifted axis");
    // No axis: identity, not NaN.
    const double I[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // With both axis points equal the result is exactly the identity, with zero tolerance.
    rotation_matrix_about_general_axis_3d(M, p1, p1, 45);
    ExpectMatrix(M, I, 0, "degenerate axis");

    double r[3] = {0, 1, 0};
    // A quarter turn about x sends y to z, about y sends z to x, and about z sends x back to y, so
    // the chain ends where it began.
    rotate_about_x_axis_3d(r, 90);
    ExpectPoint(r, {0, 0, 1}, 1e-15, "x");
    rotate_about_y_axis_3d(r, 90);
    ExpectPoint(r, {1, 0, 0}, 1e-15, "y");
    rotate_about_z_axis_3d(r, 90);
    ExpectPoint(r, {0, 1, 0}, 1e-15, "z");
}

// Builds a matrix from Euler angles, decomposes it, and expects the same angles back. Then checks
// the gimbal-lock case.
TEST(Geometry, EulerAnglesRoundTrip) {
    struct Case {
        double ax, ay, az;
    } cases[] = {{10, 20, 30}, {-45, 60, 170}, {0, 0, 0}, {5, -89, 3}};
    for (const auto& c : cases) {
        double M[3][3], ax, ay, az;
        rotation_matrix_from_euler_angle(M, c.ax, c.ay, c.az);
        euler_angle_from_rotation_matrix(M, ax, ay, az);
        EXPECT_NEAR(ax, c.ax, 1e-9);
        EXPECT_NEAR(ay, c.ay, 1e-9);
        EXPECT_NEAR(az, c.az, 1e-9);
    }
    // Gimbal lock: ay = 90 with the x and z turns shared out equally.
    double M[3][3], ax, ay, az;
    rotation_matrix_from_euler_angle(M, 0, 90, 0);
    euler_angle_from_rotation_matrix(M, ax, ay, az);
    // With ay at exactly 90 the x and z turns cannot be told apart, and the expectations below
    // require them to come back equal.
    EXPECT_DOUBLE_EQ(ay, 90);
    EXPECT_NEAR(ax, 0, 1e-12);
    EXPECT_NEAR(az, ax, 1e-12);
}

// Checks 2D mirroring about the line through two points, mirroring about axis-aligned planes at an
// offset, the zx mirror matrix, 2D and 3D transforms with their inverses, and translation.
TEST(Geometry, MirrorsTranslationsAndTransforms) {
    struct Case {
        double a[2], b[2], p[2], expected[2];
    } cases[] = {
        {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, {{3, 0}, {3, 1}, {1, 5}, {5, 5}},
        {{0, 2}, {1, 2}, {4, 1}, {4, 3}}, {{0, 1}, {1, 3}, {0, 1}, {0, 1}},
        {{1, 1}, {1, 1}, {4, 1}, {4, 1}},  // no line: unchanged
    };
    // Cases are reflections about the line y = x, the line x = 3, the line y = 2, a point already
    // on its line, and a degenerate line.
    for (const auto& c : cases) {
        double p[2] = {c.p[0], c.p[1]};
        mirror_2d(p, c.a, c.b);
        ExpectPoint(p, {c.expected[0], c.expected[1]}, 1e-12, "mirror");
    }
    double m[3] = {1, 2, 3};
    // This reflects about the plane z = 1, so z = 3 becomes -1.
    mirror_through_xy_plane(m, 1);
    // The plane x = 0 flips x from 1 to -1.
    mirror_through_yz_plane(m, 0);
    // The plane y = 3 sends y = 2 to 4.
    mirror_through_zx_plane(m, 3);
    ExpectPoint(m, {-1, 4, -1}, 0, "planes");
    double M[3][3];
    // The mirror through the zx plane negates only y.
    mirror_matrix_through_zx_plane(M);
    const double D[3][3] = {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}};
    ExpectMatrix(M, D, 0, "mirror matrix");

    double p[2] = {1, 0};
    // (1, 0) is rotated 90 degrees to (0, 1) and then shifted by (10, 20).
    transform_2d(p, 10, 20, 90);
    ExpectPoint(p, {10, 21}, 1e-12, "transform");
    // The inverse undoes the shift and then the rotation, returning exactly to the start.
    inverse_transform_2d(p, 10, 20, 90);
    ExpectPoint(p, {1, 0}, 1e-12, "inverse transform");
    double x = 1, y = 2;
    translate_2d(x, y, 3, 4);
    EXPECT_TRUE(x == 4 && y == 6);

    double R[3][3];
    rotation_matrix_from_euler_angle(R, 10, 20, 30);
    const double origin[3] = {1, 2, 3};
    double q[3] = {4, 5, 6};
    // The 3D forward and inverse transforms with the same origin and matrix must cancel.
    transform_3d(q, origin, R);
    inverse_transform_3d(q, origin, R);
    ExpectPoint(q, {4, 5, 6}, 1e-12, "3d round trip");
}

// ---- small matrices ----

TEST(Geometry, MatrixProductsAndInverses) {
    // det A = 2 * 12 + 1 * 1 = 25, so A is invertible.
    const double A[3][3] = {{2, 0, 1}, {1, 3, 0}, {0, 1, 4}};
    double inv[3][3], P[3][3];
    inverse_matrix_3x3(A, inv);
    multiply_matrix_3x3_matrix_3x3(A, inv, P);
    const double I[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    ExpectMatrix(P, I, 1e-15, "A * inv(A)");
    // The second row of S is twice the first, so S is singular, and the inverse comes back as all
    // zeros.
    const double S[3][3] = {{1, 2, 3}, {2, 4, 6}, {0, 1, 1}};
    const double Z[3][3] = {};
    inverse_matrix_3x3(S, inv);
    ExpectMatrix(inv, Z, 0, "singular");

    // The output may be an input.
    double B[3][3];
    copy_matrix_3x3(A, B);
    // The same array serves as both inputs and the output.
    multiply_matrix_3x3_matrix_3x3(B, B, B);
    double AA[3][3];
    multiply_matrix_3x3_matrix_3x3(A, A, AA);
    // Zero tolerance: the aliased product must be bit-identical to one computed into a separate
    // array.
    ExpectMatrix(B, AA, 0, "aliased product");

    // det C = 4 * 6 - 7 * 2 = 10, so C is invertible.
    const double C[2][2] = {{4, 7}, {2, 6}};
    double ci[2][2], cc[2][2], id[2][2];
    inverse_matrix_2x2(C, ci);
    multiply_matrix_2x2_matrix_2x2(C, ci, cc);
    identity_matrix_2x2(id);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) EXPECT_NEAR(cc[i][j], id[i][j], 1e-15);
    // det = 1 * 4 - 2 * 2 = 0, so the inverse is zeroed just like the 3x3 case.
    const double flat[2][2] = {{1, 2}, {2, 4}};
    inverse_matrix_2x2(flat, ci);
    EXPECT_TRUE(ci[0][0] == 0 && ci[0][1] == 0 && ci[1][0] == 0 && ci[1][1] == 0);
    const double v2[2] = {1, 1};
    double o2[2];
    // The product is (4 + 7, 2 + 6) = (11, 8).
    multiply_matrix_2x2_vector_2x1(C, v2, o2);
    ExpectPoint(o2, {11, 8}, 0, "2x2 * v");

    // This is a float overload with the vector as both input and output: F * (1, 1, 1) = (3, 1,
    // 2).
    const float F[3][3] = {{1, 2, 0}, {0, 1, 0}, {0, 0, 2}};
    float fv[3] = {1, 1, 1};
    multiply_matrix_3x3_vector_3x1(F, fv, fv);
    EXPECT_TRUE(fv[0] == 3 && fv[1] == 1 && fv[2] == 2);
    zero_vector_3x1(fv);
    EXPECT_TRUE(fv[0] == 0 && fv[1] == 0 && fv[2] == 0);
}

// ---- areas, circles, bands, shrinkage ----

TEST(Geometry, AreasAndCircles) {
    // a, b and c form a 4-by-3 right triangle, and d completes the rectangle. f lies on the line
    // through a and b.
    const double a[2] = {0, 0}, b[2] = {4, 0}, c[2] = {0, 3}, d[2] = {4, 3}, f[2] = {8, 0};
    EXPECT_NEAR(triangle_area_2d(a, b, c), 6, 1e-12);
    EXPECT_DOUBLE_EQ(triangle_area_2d(a, b, f), 0);  // flat
    // Counter-clockwise corners give a positive signed area; swapping two corners flips the sign.
    EXPECT_DOUBLE_EQ(signed_triangle_area_2d(a, b, c), 6);
    EXPECT_DOUBLE_EQ(signed_triangle_area_2d(a, c, b), -6);
    // Taking the corners in the order a, b, d, c walks the 4-by-3 rectangle's boundary.
    EXPECT_NEAR(quadrilateral_area_2d(a, b, d, c), 12, 1e-12);
    // The same shapes raised to z = 1 must keep their areas.
    const double a3[3] = {0, 0, 1}, b3[3] = {4, 0, 1}, c3[3] = {0, 3, 1}, d3[3] = {4, 3, 1};
    EXPECT_NEAR(triangle_area_3d(a3, b3, c3), 6, 1e-12);
    EXPECT_NEAR(quadrilateral_area_3d(a3, b3, d3, c3), 12, 1e-12);

    double centre[2], r;
    // For the 3-4-5 triangle the inradius is (3 + 4 - 5) / 2 = 1, centred at (1, 1).
    inscribed_circle_2d(a, b, c, centre, r);
    ExpectPoint(centre, {1, 1}, 1e-15, "incentre");
    EXPECT_DOUBLE_EQ(r, 1);
    // With clockwise corners the radius comes back negative, so its sign carries the orientation.
    inscribed_circle_2d(a, c, b, centre, r);
    EXPECT_DOUBLE_EQ(r, -1);
    // A right triangle's circumcentre is the midpoint of the hypotenuse, (2, 1.5), with radius 5 /
    // 2.
    circumscribed_circle_2d(a, b, c, centre, r);
    ExpectPoint(centre, {2, 1.5}, 1e-15, "circumcentre");
    EXPECT_DOUBLE_EQ(r, 2.5);
    // Collinear corners give the centre (0, 0) and radius 0 exactly.
    circumscribed_circle_2d(a, b, f, centre, r);
    ExpectPoint(centre, {0, 0}, 0, "flat circumcentre");
    EXPECT_EQ(r, 0);
}

// Checks the smallest angle of a triangle, including a sliver, coordinates far from the origin,
// and a repeated corner. Then checks the signed area of a ring of points.
TEST(Geometry, SmallestAngleAndRingArea) {
    struct Case {
        const char* what;
        double a[2], b[2], c[2];
        double angle;
    };
    // The height of an equilateral triangle with side 1.
    const double h = std::sqrt(3.0) / 2;
    const Case cases[] = {
        {"equilateral", {0, 0}, {1, 0}, {0.5, h}, 60},
        {"right isosceles, clockwise", {0, 0}, {0, 1}, {1, 0}, 45},
        // The law of cosines loses this angle to rounding; atan2 keeps it.
        {"sliver", {0, 0}, {1, 0}, {0.5, 1e-10}, std::atan(2e-10) * 180 / M_PI},
        {"far off", {1e8, 1e8}, {1e8 + 1, 1e8}, {1e8, 1e8 + 1}, 45},
        {"repeated corner", {1, 1}, {1, 1}, {2, 3}, 0},
    };
    // The tolerance is relative, 1e-9 of the angle, plus 1e-15 so the expected 0 of the
    // repeated-corner case can match.
    for (const Case& c : cases)
        EXPECT_NEAR(triangle_smallest_angle_2d(c.a, c.b, c.c), c.angle, 1e-9 * c.angle + 1e-15)
            << c.what;

    struct P {
        double x, y;
    };
    // A 2-by-1 rectangle placed at 1e9.
    const P square[] = {{1e9, 1e9}, {1e9 + 2, 1e9}, {1e9 + 2, 1e9 + 1}, {1e9, 1e9 + 1}};
    EXPECT_EQ(ring_signed_area_2d(square, 4), 2);  // exact far from the origin
    const P back[] = {{0, 0}, {0, 1}, {3, 1}, {3, 0}, {0, 0}};
    EXPECT_EQ(ring_signed_area_2d(back, 5), -3);  // clockwise; a repeated first point adds nothing
    // Two points enclose nothing.
    EXPECT_EQ(ring_signed_area_2d(back, 2), 0);
}

// line_rectangle_2d builds a rectangle of the given width along the segment a->b. The mode chooses
// whether it is centred on the segment (1), on its left (2) or on its right (3).
TEST(Geometry, LineRectangleModes) {
    struct Case {
        int mode;
        double c1[2], c2[2], c3[2], c4[2];
    } cases[] = {
        {1, {-1, 0}, {1, 0}, {1, 2}, {-1, 2}},
        {2, {-2, 0}, {0, 0}, {0, 2}, {-2, 2}},
        {3, {0, 0}, {2, 0}, {2, 2}, {0, 2}},
    };
    // The segment runs two units up the y axis, so "left" means negative x.
    const double a[2] = {0, 0}, b[2] = {0, 2};
    for (const auto& c : cases) {
        double c1[2], c2[2], c3[2], c4[2];
        line_rectangle_2d(a, b, c.mode, 2, c1, c2, c3, c4);
        ExpectPoint(c1, {c.c1[0], c.c1[1]}, 1e-12, "c1");
        ExpectPoint(c2, {c.c2[0], c.c2[1]}, 1e-12, "c2");
        ExpectPoint(c3, {c.c3[0], c.c3[1]}, 1e-12, "c3");
        ExpectPoint(c4, {c.c4[0], c.c4[1]}, 1e-12, "c4");
    }
    double c1[2] = {9, 9}, c2[2] = {9, 9}, c3[2] = {9, 9}, c4[2] = {9, 9};
    // An unknown mode leaves all four corners as seeded.
    line_rectangle_2d(a, b, 7, 2, c1, c2, c3, c4);
    ExpectPoint(c1, {9, 9}, 0, "unknown mode writes nothing");
    // A zero width writes corners at the segment ends, even with the unknown mode 7.
    line_rectangle_2d(a, b, 7, 0, c1, c2, c3, c4);
    ExpectPoint(c2, {0, 0}, 0, "no width");
    ExpectPoint(c3, {0, 2}, 0, "no width");
}

// Each shrink moves every node towards the element's centroid c, to c + f * (p - c).
TEST(Geometry, ShrinkageMovesNodesTowardsTheCentroid) {
    double p1[3] = {0, 0, 0}, p2[3] = {3, 0, 0}, p3[3] = {0, 3, 3};
    // A factor of 1 leaves the nodes where they were.
    triangle_shrinkage(p1, p2, p3, 1.0);
    ExpectPoint(p2, {3, 0, 0}, 0, "f = 1");
    // The centroid is (1, 1, 1), so for example p2 becomes (1, 1, 1) + 0.5 * (2, -1, -1) = (2,
    // 0.5, 0.5).
    triangle_shrinkage(p1, p2, p3, 0.5);
    ExpectPoint(p1, {0.5, 0.5, 0.5}, 1e-15, "p1");
    ExpectPoint(p2, {2, 0.5, 0.5}, 1e-15, "p2");
    ExpectPoint(p3, {0.5, 2, 2}, 1e-15, "p3");
    // Builds the corners of a cube of side 2 from the bits of i: bit 0 is x, bit 1 is y and bit 2
    // is z.
    double h[8][3];
    for (int i = 0; i < 8; ++i)
        h[i][0] = (i & 1) * 2, h[i][1] = (i >> 1 & 1) * 2, h[i][2] = (i >> 2) * 2;
    hexahedron_shrinkage(h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7], 0.5);
    // Corner (2, 2, 2) moves halfway to the centre (1, 1, 1).
    ExpectPoint(h[7], {1.5, 1.5, 1.5}, 0, "hexahedron");
    double l1[3] = {0, 0, 0}, l2[3] = {4, 0, 0};
    // The midpoint is (2, 0, 0), so l1 = 2 + 0.25 * (0 - 2) = 1.5 and l2 becomes 2.5.
    line_shrinkage(l1, l2, 0.25);
    ExpectPoint(l1, {1.5, 0, 0}, 0, "line");
    // A factor of 0 would collapse the line to its midpoint, but the nodes are expected to stay
    // put.
    line_shrinkage(l1, l2, 0.0);
    ExpectPoint(l1, {1.5, 0, 0}, 0, "f = 0");
    double t[4][3] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 4}};
    // The centroid is (1, 1, 1), so (4, 0, 0) becomes (1 + 1.5, 1 - 0.5, 1 - 0.5).
    tetrahedron_shrinkage(t[0], t[1], t[2], t[3], 0.5);
    ExpectPoint(t[1], {2.5, 0.5, 0.5}, 0, "tetrahedron");
    double w[6][3] = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {0, 0, 6}, {3, 0, 6}, {0, 3, 6}};
    // The wedge's centroid is (1, 1, 3), so its first corner moves halfway there, to (0.5, 0.5,
    // 1.5).
    pentahedron_shrinkage(w[0], w[1], w[2], w[3], w[4], w[5], 0.5);
    ExpectPoint(w[0], {0.5, 0.5, 1.5}, 1e-15, "pentahedron");
}
