#include <cmath>

#include "math/MMathFunc_test_util.h"
#include "zel/math/MMathFunc.h"

using zel::lib::MMathFunc;

namespace {

TEST(MMathFuncLine, IntersectLine2D) {
    // Segment 1 is (0,0)-(2,0); segment 2 varies. L = 2, so the end tolerance is 2e-7.
    struct Case {
        double x3, y3, x4, y4;
        int segments;
        int want;
        double X, Y;
    } cases[] = {
        {1, -1, 1, 1, 1, 1, 1, 0},                       // plain crossing
        {1, 1, 1, 3, 1, 0, 0, 0},                        // lines meet below segment 2
        {1, 1, 1, 3, 0, 1, 1, 0},                        // ...which the line mode accepts
        {2 + 1e-7, -1, 2 + 1e-7, 1, 1, 1, 2 + 1e-7, 0},  // just past the end, within 1e-7 * L
        {2 + 1e-6, -1, 2 + 1e-6, 1, 1, 0, 0, 0},         // beyond it
        {0, 1, 2, 1, 0, 0, 0, 0},                        // parallel
        {0, 0, 2, 0.00005, 0, 0, 0, 0},                  // within the 1e-4 parallel bound
        {1, 1, 1, 1, 0, 0, 0, 0},                        // collapsed second line
        {3, 3, 5, 5, 0, 1, 0, 0},                        // lines only: meet at the origin
    };
    for (const auto& c : cases) {
        double X = 9, Y = 9;
        EXPECT_EQ(
            MMathFunc::mathIntersectLine2D(0, 0, 2, 0, c.x3, c.y3, c.x4, c.y4, X, Y, c.segments),
            c.want)
            << c.x3 << "," << c.y3 << " " << c.x4 << "," << c.y4;
        EXPECT_NEAR(X, c.X, 1e-12);
        EXPECT_NEAR(Y, c.Y, 1e-12);
    }
}

TEST(MMathFuncLine, IntersectLine3DEveryDominantAxis) {
    // The same crossing in the three coordinate planes, so that each axis of
    // the cross product is the one left out; q is offset by 0.01 off the plane.
    for (int axis = 0; axis < 3; ++axis) {
        auto place = [axis](double u, double v, double w, double out[3]) {
            out[(axis + 1) % 3] = u;
            out[(axis + 2) % 3] = v;
            out[axis] = w;
        };
        double p1[3], p2[3], q1[3], q2[3], out[3], want[3];
        place(-1, 0, 0, p1);
        place(3, 0, 0, p2);
        place(1, -2, 0.01, q1);
        place(1, 1, 0.01, q2);
        place(1, 0, 0.01, want);
        double dist = -1;
        EXPECT_EQ(MMathFunc::mathIntersectLine(p1, p2, q1, q2, 0.1, dist, out), 1);
        EXPECT_NEAR(dist, 0.01, 1e-12);
        EXPECT_VEC3_NEAR(out, want[0], want[1], want[2], 1e-12);
        EXPECT_EQ(MMathFunc::mathIntersectLine2(p1, p2, q1, q2, 0.1, dist, out), 1);
        EXPECT_VEC3_NEAR(out, want[0], want[1], want[2], 1e-12);

        EXPECT_EQ(MMathFunc::mathIntersectLine(p1, p2, q1, q2, 0.001, dist, out), 0);  // too far
        EXPECT_VEC3_NEAR(out, 0, 0, 0, 0);

        // The lines cross beyond the end of segment q, which only the line form accepts.
        place(1, 0.5, 0.01, q1);
        EXPECT_EQ(MMathFunc::mathIntersectLine(p1, p2, q1, q2, 0.1, dist, out), 1);
        EXPECT_VEC3_NEAR(out, want[0], want[1], want[2], 1e-12);
        EXPECT_EQ(MMathFunc::mathIntersectLine2(p1, p2, q1, q2, 0.1, dist, out), 0);
    }
    const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0}, d[3] = {2, 1, 0};
    double dist = 0, out[3];
    EXPECT_EQ(MMathFunc::mathIntersectLine(a, b, c, d, 10, dist, out), 0);   // parallel
    EXPECT_EQ(MMathFunc::mathIntersectLine2(a, a, c, d, 10, dist, out), 0);  // collapsed
}

TEST(MMathFuncLine, DistancesToLinesAndSegments) {
    const double a[3] = {0, 0, 0}, b[3] = {4, 0, 0};
    struct Case {
        double p[3];
        double seg, line;
    } cases[] = {
        {{2, 3, 0}, 3, 3},
        {{-3, 4, 0}, 5, 4},  // before a: measured to a
        {{7, 0, 4}, 5, 4},   // after b: measured to b
        {{4, 0, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(MMathFunc::mathDistanceToLine(a, b, c.p), c.seg, 1e-12);
        EXPECT_NEAR(MMathFunc::mathDistanceFromIntersectPointToLine(a, b, c.p), c.line, 1e-12);
    }
    const double p[3] = {3, 4, 0};
    EXPECT_NEAR(MMathFunc::mathDistanceToLine(a, a, p), 5.0, 1e-12);  // collapsed segment
    EXPECT_NEAR(MMathFunc::mathDistanceFromIntersectPointToLine(a, a, p), 5.0, 1e-12);

    double t, foot[3];
    const double q[3] = {1, 2, 0};
    EXPECT_NEAR(MMathFunc::PointLineSquareDistance3D(q, a, b, t, foot), 4.0, 1e-12);
    EXPECT_NEAR(t, 0.25, 1e-15);
    EXPECT_VEC3_NEAR(foot, 1, 0, 0, 1e-15);

    // Skew and parallel straight lines.
    const double c1[3] = {0, 0, 2}, c2[3] = {0, 5, 2}, d2[3] = {8, 0, 0};
    EXPECT_NEAR(MMathFunc::mathDistanceLine(a, b, c1, c2), 2.0, 1e-12);
    EXPECT_NEAR(MMathFunc::mathDistanceLine(a, b, c1, d2), 0.0, 1e-12);  // they meet at (8, 0, 0)
    const double e1[3] = {0, 1, 0}, e2[3] = {-3, 1, 0};
    EXPECT_EQ(MMathFunc::mathDistanceLine(a, b, e1, e2), -1.0);
    EXPECT_EQ(MMathFunc::mathDistanceLine(a, a, e1, e2), -1.0);
}

TEST(MMathFuncLine, FeetOfPerpendiculars) {
    double fx, fy, fz, t;
    // Direction (0.6, 0.8); p - start = (4, 3) lies 4.8 along it.
    EXPECT_NEAR(MMathFunc::mathPLCrossPoint2D(1, 1, 4, 5, 5, 4, fx, fy), 4.8, 1e-12);
    EXPECT_NEAR(fx, 3.88, 1e-12);
    EXPECT_NEAR(fy, 4.84, 1e-12);
    EXPECT_EQ(MMathFunc::mathPLCrossPoint2D(1, 1, 1, 1, 5, 4, fx, fy), 0.0);
    EXPECT_EQ(fx, 1.0);

    // The 3D parameter is in units of the (not normalised) direction.
    EXPECT_EQ(MMathFunc::mathPLCrossPoint(1, 0, 0, 0, 2, 0, 5, 3, 1, fx, fy, fz, t), 1);
    EXPECT_NEAR(t, 1.5, 1e-15);
    EXPECT_NEAR(fx, 1, 0);
    EXPECT_NEAR(fy, 3, 1e-15);
    EXPECT_NEAR(fz, 0, 0);
    EXPECT_EQ(MMathFunc::mathPLCrossPoint(1, 0, 0, 0, 0, 0, 5, 3, 1, fx, fy, fz), 0);
    EXPECT_EQ(fy, 0.0);
}

TEST(MMathFuncPlane, EquationsAndDistances) {
    double a, b, c;
    const double p2[2] = {1, 1}, q2[2] = {4, 5};
    EXPECT_EQ(MMathFunc::mathLineEq2D(p2, q2, a, b, c), 1);
    EXPECT_NEAR(a, 0.8, 1e-15);
    EXPECT_NEAR(b, -0.6, 1e-15);
    EXPECT_NEAR(c, -0.2, 1e-15);
    EXPECT_EQ(MMathFunc::mathLineEq2D(p2, p2, a, b, c), 0);
    EXPECT_EQ(a, 0.0);

    // The plane z = 2 through three points, then through a point and a normal.
    const double o[3] = {0, 0, 2}, px[3] = {1, 0, 2}, py[3] = {0, 1, 2}, pz[3] = {5, 5, 2};
    double A = 9, B = 9, C = 9, D = 9;
    EXPECT_EQ(MMathFunc::mathPlaneEquation(o, px, py, A, B, C, D), 1);
    EXPECT_NEAR(A, 0, 0);
    EXPECT_NEAR(B, 0, 0);
    EXPECT_NEAR(C, 1, 0);
    EXPECT_NEAR(D, -2, 0);
    EXPECT_EQ(MMathFunc::mathPlaneEquation(o, px, pz, A, B, C, D), 1);
    const double collinear[3] = {2, 0, 2};
    EXPECT_EQ(MMathFunc::mathPlaneEquation(o, px, collinear, A, B, C, D), 0);
    EXPECT_EQ(C, 0.0);

    double n[3] = {0, 0, -4};
    EXPECT_EQ(MMathFunc::mathPlaneEquation(o, n, A, B, C, D), 1);
    EXPECT_VEC3_NEAR(n, 0, 0, -1, 0);  // normalised in place
    EXPECT_NEAR(C, -1, 0);
    EXPECT_NEAR(D, 2, 0);

    EXPECT_NEAR(MMathFunc::mathDistanceToPlane(0, 0, -4, 8, 1, 1, 5), 3.0, 1e-15);
    EXPECT_NEAR(MMathFunc::mathDistanceToPlaneWithSign(0, 0, -4, 8, 1, 1, 5), -3.0, 1e-15);
    EXPECT_EQ(MMathFunc::mathDistanceToPlane(0, 0, 0, 8, 1, 1, 5), -1.0);
}

TEST(MMathFuncPlane, LineMeetsPlaneAndInPlaneComponent) {
    double dir[3] = {0, 0, -3}, n[3] = {0, 0, 2}, out[3];
    const double p[3] = {1, 2, 10}, q[3] = {7, 7, 4};
    EXPECT_EQ(MMathFunc::mathIntersectPointToPlane(dir, p, n, q, out), 1);
    EXPECT_VEC3_NEAR(out, 1, 2, 4, 1e-12);
    EXPECT_VEC3_NEAR(dir, 0, 0, -1, 0);  // normalised in place

    double flat[3] = {1, 0, 1e-8};  // cosine 1e-8 with the normal: parallel
    EXPECT_EQ(MMathFunc::mathIntersectPointToPlane(flat, p, n, q, out), 0);
    EXPECT_VEC3_NEAR(out, 0, 0, 0, 0);

    const double un[3] = {0, 0, 1}, v[3] = {0.6, 0, 0.8}, along[3] = {0, 0, -1};
    EXPECT_EQ(MMathFunc::project_on_plane_vector(un, v, out), 1);
    EXPECT_VEC3_NEAR(out, 0.6, 0, 0, 0);
    EXPECT_EQ(MMathFunc::project_on_plane_vector(un, along, out), 0);
}

}  // namespace
