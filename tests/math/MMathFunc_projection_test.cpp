/*
 * Tests MMathFunc's projections of a point onto a plane, sphere, cylinder, cone and spheroid,
 * either along the surface normal or along a given direction. Each projector answers true and
 * writes the surface point, or answers false for degenerate input such as a zero direction,
 * collinear plane points, a point on the axis or a zero size. The plane cases also require the
 * output to stay untouched on failure. The last test sends random lines at each surface and checks
 * that every hit satisfies the surface equation and lies on its line.
 */
#include <cmath>
#include <functional>

#include "math/MMathFunc_test_util.h"
#include "zel/math/MMathFunc.h"

using zel::lib::MMathFunc;
using namespace mmathfunc_test;

namespace {

// Tolerance passed to every projector below.
const double kTol = 1e-9;

TEST(MMathFuncProjection, PlaneAlongNormal) {
    const double a[3] = {0, 0, 1}, b[3] = {1, 0, 1}, c[3] = {0, 1, 1}, p[3] = {2, 3, 5};
    double out[3] = {7, 7, 7};
    // The plane through a, b and c is z = 1, so p drops straight down to (2, 3, 1).
    EXPECT_TRUE(MMathFunc::project_on_plane_normal(p, a, b, c, kTol, out));
    EXPECT_VEC3_NEAR(out, 2, 3, 1, 1e-15);
    EXPECT_TRUE(MMathFunc::project_on_plane_normal(p, 0, 0, 2, 2, kTol, out));  // 2z = 2
    EXPECT_VEC3_NEAR(out, 2, 3, 1, 1e-15);

    const double onLine[3] = {3, 0, 1};
    double keep[3] = {7, 7, 7};
    // a, b and onLine are collinear and define no plane; a zero normal is refused as well.
    EXPECT_FALSE(MMathFunc::project_on_plane_normal(p, a, b, onLine, kTol, keep));
    EXPECT_FALSE(MMathFunc::project_on_plane_normal(p, 0, 0, 0, 2, 0.0, keep));
    EXPECT_VEC3_NEAR(keep, 7, 7, 7, 0);
}

TEST(MMathFuncProjection, PlaneAlongDirection) {
    const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0}, p[3] = {0, 0, 1};
    double out[3];
    const double diag[3] = {2, 0, -2};
    // From (0, 0, 1) along (2, 0, -2), x grows by one for each unit of descent, so the line meets
    // z = 0 at (1, 0, 0).
    EXPECT_TRUE(MMathFunc::project_on_plane_mf_vector(p, diag, a, b, c, 123.0, out));
    EXPECT_VEC3_NEAR(out, 1, 0, 0, 1e-12);

    // 0.5 degrees to the plane: refused, except by the cutting-plane form.
    const double rad = 0.5 * MMathFunc::m_trrad;
    const double shallow[3] = {std::cos(rad), 0, -std::sin(rad)};
    EXPECT_FALSE(MMathFunc::project_on_plane_mf_vector(p, shallow, a, b, c, 0.0, out));
    ASSERT_TRUE(MMathFunc::project_on_plane_mf_vector_for_CuttingPlane(p, shallow, a, b, c, out));
    // Dropping by 1 at a slope of tan(0.5 degree) travels 1/tan(rad), about 114.6, along x.
    EXPECT_NEAR(out[0], 1 / std::tan(rad), 1e-9);
    EXPECT_NEAR(out[2], 0, 1e-12);
    const double inPlane[3] = {1, 1, 0};
    // A direction lying in the plane never meets it, so even the cutting-plane form refuses.
    EXPECT_FALSE(MMathFunc::project_on_plane_mf_vector_for_CuttingPlane(p, inPlane, a, b, c, out));

    // A collapsed plane or direction is refused rather than answered with NaN.
    const double zero[3] = {0, 0, 0}, twoB[3] = {2, 0, 0};
    double keep[3] = {7, 7, 7};
    EXPECT_FALSE(MMathFunc::project_on_plane_mf_vector(p, diag, a, b, twoB, 0.0, keep));
    EXPECT_FALSE(MMathFunc::project_on_plane_mf_vector_for_CuttingPlane(p, zero, a, b, c, keep));
    EXPECT_VEC3_NEAR(keep, 7, 7, 7, 0);
}

TEST(MMathFuncProjection, SphereAndCylinderAlongNormal) {
    const double s = 2 / std::sqrt(3.0);
    struct Case {
        double p[3];
        double R;
        bool ok;
        double want[3];
    } cases[] = {
        {{3, 4, 0}, 5, true, {3, 4, 0}},  // on the equator
        {{6, 8, 0}, 5, true, {3, 4, 0}},
        {{1, 1, 1}, 2, true, {s, s, s}},
        {{-1, -1, -1}, 2, true, {-s, -s, -s}},
        {{0, -2, 1}, std::sqrt(5.0), true, {0, -2, 1}},  // x within tol: phi = -pi/2
        {{0, 0, 5}, 2, true, {0, 0, 2}},                 // on the axis: the pole on its side
        {{0, 0, -5}, 2, true, {0, 0, -2}},
        {{0, 0, 0}, 2, false, {}},
        {{1, 0, 0}, 0, false, {}},
    };
    for (const auto& c : cases) {
        double out[3] = {7, 7, 7};
        // A hit is p scaled to length R: (6, 8, 0) has length 10, so R = 5 gives (3, 4, 0), and
        // (1, 1, 1) with R = 2 gives 2/sqrt(3) in each coordinate.
        EXPECT_EQ(MMathFunc::project_on_sphere_normal(c.p, c.R, kTol, out), c.ok)
            << c.p[0] << "," << c.p[1] << "," << c.p[2];
        if (c.ok) EXPECT_VEC3_NEAR(out, c.want[0], c.want[1], c.want[2], 1e-12);
    }

    double out[3];
    const double p[3] = {3, -4, 7}, axis[3] = {0, 0, 7};
    EXPECT_TRUE(MMathFunc::project_on_cylinder_normal(p, 2, 10, kTol, out));
    // The radial part (3, -4) has length 5 and is scaled to radius 2, giving (1.2, -1.6), and z =
    // 7 is kept. Height 0 and a point on the axis are refused.
    EXPECT_VEC3_NEAR(out, 1.2, -1.6, 7, 1e-12);
    EXPECT_FALSE(MMathFunc::project_on_cylinder_normal(p, 2, 0, kTol, out));
    EXPECT_FALSE(MMathFunc::project_on_cylinder_normal(axis, 2, 10, kTol, out));
}

TEST(MMathFuncProjection, ConeAlongNormal) {
    // r0 = 1 at z = 0, r1 = 2 at z = 1: the slant line z = r - 1.
    struct Case {
        double p[3];
        double r0, r1;
        bool ok;
        double want[3];
    } cases[] = {
        {{2, 0, 0}, 1, 2, true, {1.5, 0, 0.5}},
        {{0, -2, 0}, 1, 2, true, {0, -1.5, 0.5}},
        {{1, 0, 0}, 1, 2, true, {1, 0, 0}},          // the lower rim
        {{5, 0, 5}, 1, 2, false, {}},                // foot beyond the upper rim
        {{0.5, 0, -2}, 1, 2, false, {}},             // foot below the lower rim
        {{3, 4, 0.5}, 1, 1, true, {0.6, 0.8, 0.5}},  // equal radii: the cylinder
        {{0, 0, 0.5}, 1, 2, false, {}},              // on the axis
    };
    for (const auto& c : cases) {
        double out[3];
        // In the (r, z) half-plane the slant runs from (1, 0) along (1, 1)/sqrt(2). For (2, 0, 0)
        // the offset (1, 0) lies 0.5 along it, so the foot is r = 1.5, z = 0.5. Feet outside 0 <=
        // z <= h are refused: (5, 0, 5) would land at z = 4.5 and (0.5, 0, -2) at z = -1.25.
        EXPECT_EQ(MMathFunc::project_on_cone_normal(c.p, c.r0, c.r1, 1.0, kTol, out), c.ok)
            << c.p[0] << "," << c.p[1] << "," << c.p[2];
        if (c.ok) EXPECT_VEC3_NEAR(out, c.want[0], c.want[1], c.want[2], 1e-12);
    }
    const double p[3] = {2, 0, 0};
    double out[3];
    EXPECT_FALSE(MMathFunc::project_on_cone_normal(p, 1, 2, 0.0, kTol, out));
}

TEST(MMathFuncProjection, SpheroidAlongNormal) {
    // Points on the surface project onto themselves, above and below the
    // equator, for an oblate (a > c), prolate and spherical shape.
    struct Shape {
        double a, c;
    } shapes[] = {{2, 1}, {1, 2}, {1.5, 1.5}};
    for (const auto& sh : shapes) {
        for (double t : {0.0, 0.7, -0.7, 1.3, -1.3}) {
            // Points on the spheroid with horizontal radius a and vertical radius c, at parameter
            // t, in the horizontal direction (0.6, 0.8).
            const double p[3] = {sh.a * std::cos(t) * 0.6, sh.a * std::cos(t) * 0.8,
                                 sh.c * std::sin(t)};
            double out[3];
            ASSERT_TRUE(MMathFunc::project_on_ellipsoid_normal(p, sh.a, sh.c, kTol, out));
            SCOPED_TRACE(testing::Message() << sh.a << "," << sh.c << " t=" << t);
            EXPECT_VEC3_NEAR(out, p[0], p[1], p[2], 1e-9);
        }
        // Off the surface: the result lies on it, on the side of p.
        const double q[3] = {0.4, 3.0, -2.5};
        double out[3];
        ASSERT_TRUE(MMathFunc::project_on_ellipsoid_normal(q, sh.a, sh.c, kTol, out));
        // The result must satisfy the spheroid equation and keep the signs of q's y and z.
        double f =
            (out[0] * out[0] + out[1] * out[1]) / (sh.a * sh.a) + out[2] * out[2] / (sh.c * sh.c);
        EXPECT_NEAR(f, 1.0, 1e-12);
        EXPECT_LT(out[2], 0.0);
        EXPECT_GT(out[1], 0.0);
    }
    double out[3];
    const double up[3] = {0, 0, 5}, down[3] = {0, 0, -5}, p[3] = {1, 1, 1};
    // Points on the axis go to the pole on their own side; a = 0 is refused.
    EXPECT_TRUE(MMathFunc::project_on_ellipsoid_normal(up, 2, 1, kTol, out));
    EXPECT_VEC3_NEAR(out, 0, 0, 1, 0);
    EXPECT_TRUE(MMathFunc::project_on_ellipsoid_normal(down, 2, 1, kTol, out));
    EXPECT_VEC3_NEAR(out, 0, 0, -1, 0);
    EXPECT_FALSE(MMathFunc::project_on_ellipsoid_normal(p, 0, 1, kTol, out));
}

TEST(MMathFuncProjection, QuadricsAlongDirection) {
    double out[3];
    const double o[3] = {0, 0, 0}, ex[3] = {1, 0, 0}, mx[3] = {-1, 0, 0}, ey[3] = {0, 1, 0};
    const double far[3] = {5, 0, 0}, aside[3] = {0, 5, 0}, zero[3] = {0, 0, 0};
    // Equally near roots: the second root's point.
    ASSERT_TRUE(MMathFunc::project_on_sphere_mf_vector(o, ex, 2, kTol, out));
    EXPECT_VEC3_NEAR(out, -2, 0, 0, 0);
    // From (5, 0, 0) along -x the roots lie 3 and 7 units away, and the nearer one gives (2, 0,
    // 0).
    ASSERT_TRUE(MMathFunc::project_on_sphere_mf_vector(far, mx, 2, kTol, out));
    EXPECT_VEC3_NEAR(out, 2, 0, 0, 0);  // the nearer root
    EXPECT_FALSE(MMathFunc::project_on_sphere_mf_vector(aside, ex, 2, kTol, out));  // misses
    EXPECT_FALSE(MMathFunc::project_on_sphere_mf_vector(far, zero, 2, kTol, out));

    const double pc[3] = {0, 0, 5}, axis[3] = {0, 0, 1};
    // Along x from (0, 0, 5) the roots x = 2 and x = -2 are equally near, and again the negative
    // one is returned. A direction along the axis never meets the side.
    ASSERT_TRUE(MMathFunc::project_on_cylinder_mf_vector(pc, ex, 2, 0.0, kTol, out));
    EXPECT_VEC3_NEAR(out, -2, 0, 5, 0);
    EXPECT_FALSE(MMathFunc::project_on_cylinder_mf_vector(pc, axis, 2, 0.0, kTol, out));
    EXPECT_FALSE(MMathFunc::project_on_cylinder_mf_vector(pc, zero, 2, 0.0, kTol, out));

    const double pk[3] = {5, 0, 0.5};
    // At z = 0.5 the cone's radius is 1.5, so moving along -x from x = 5 first meets x = 1.5.
    ASSERT_TRUE(MMathFunc::project_on_cone_mf_vector(pk, mx, 1, 2, 1, kTol, out));
    EXPECT_VEC3_NEAR(out, 1.5, 0, 0.5, 1e-12);

    const double d11[3] = {1, 0, 1};
    // Along (1, 0, 1) from the origin, x = z = s needs s*s/4 + s*s = 1, so s = ±1/sqrt(1.25), and
    // the negative root is returned.
    ASSERT_TRUE(MMathFunc::project_on_ellipsoid_mf_vector(o, d11, 2, 1, kTol, out));
    const double t = 1 / std::sqrt(1.25);
    EXPECT_VEC3_NEAR(out, -t, 0, -t, 1e-12);
    // From (0, 5, 0) along y the hits are y = 2 and y = -2, and y = 2 is nearer.
    ASSERT_TRUE(MMathFunc::project_on_ellipsoid_mf_vector(aside, ey, 2, 1, kTol, out));
    EXPECT_VEC3_NEAR(out, 0, 2, 0, 1e-12);
}

TEST(MMathFuncProjection, RandomLinesLandOnTheSurface) {
    using Residual = std::function<double(const double*)>;
    using Project = std::function<bool(const double*, const double*, double*)>;
    struct Surface {
        const char* name;
        Project project;
        Residual residual;
    };
    // k is the cone's radius gain per unit height, 0.5 here, used only by its residual.
    const double R = 2, r0 = 1, r1 = 3, h = 4, a = 3, c = 1.5, k = (r1 - r0) / h;
    Surface surfaces[] = {
        {"sphere",
         [&](const double* p, const double* d, double* o) {
             return MMathFunc::project_on_sphere_mf_vector(p, d, R, kTol, o);
         },
         [&](const double* q) { return q[0] * q[0] + q[1] * q[1] + q[2] * q[2] - R * R; }},
        {"cylinder",
         [&](const double* p, const double* d, double* o) {
             return MMathFunc::project_on_cylinder_mf_vector(p, d, R, 0.0, kTol, o);
         },
         [&](const double* q) { return q[0] * q[0] + q[1] * q[1] - R * R; }},
        {"cone",
         [&](const double* p, const double* d, double* o) {
             return MMathFunc::project_on_cone_mf_vector(p, d, r0, r1, h, kTol, o);
         },
         [&](const double* q) {
             double r = r0 + k * q[2];
             return q[0] * q[0] + q[1] * q[1] - r * r;
         }},
        {"spheroid",
         [&](const double* p, const double* d, double* o) {
             return MMathFunc::project_on_ellipsoid_mf_vector(p, d, a, c, kTol, o);
         },
         [&](const double* q) {
             return (q[0] * q[0] + q[1] * q[1]) / (a * a) + q[2] * q[2] / (c * c) - 1;
         }},
    };
    for (const auto& s : surfaces) {
        int hits = 0;
        for (int iter = 0; iter < 300; ++iter) {
            const double p[3] = {Uniform(-4, 4), Uniform(-4, 4), Uniform(-4, 4)};
            const double d[3] = {Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)};
            double out[3];
            // Misses are skipped; each hit must give a zero residual, and out - p must be parallel
            // to d.
            if (!s.project(p, d, out)) continue;
            ++hits;
            EXPECT_NEAR(s.residual(out), 0.0, 1e-9) << s.name;
            double v[3], x[3];
            MMathFunc::VectorSubtract(out, p, v);
            MMathFunc::VectorCross(v, d, x);
            EXPECT_NEAR(MMathFunc::Length(x), 0.0, 1e-9) << s.name;  // on the line
        }
        // Enough of the 300 random lines must hit for the checks to mean anything.
        EXPECT_GT(hits, 50) << s.name;
    }
}

}  // namespace
