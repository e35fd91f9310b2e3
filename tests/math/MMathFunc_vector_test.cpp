/*
 * Table-driven checks of MMathFunc's static angle and vector helpers: direction angles in degrees
 * and radians, normalization and its zero threshold, perpendicular reference directions, signed
 * and unsigned cross angles, orientation and small vector arithmetic. Each row feeds one call, and
 * its inputs are streamed into the failure message. The random loop draws from the shared seeded
 * generator, so a failing draw repeats on every run. One test changes the static
 * MMathFunc::m_NormalZero and restores it before its last assertion, so later normalizations see
 * the original threshold.
 */
#include <cmath>

#include "math/MMathFunc_test_util.h"
#include "zel/math/MMathFunc.h"

using zel::lib::MMathFunc;
using namespace mmathfunc_test;

namespace {

// Pi to double precision; the radian table builds its expected quarter-turns from it.
const double kPi = 3.14159265358979323846;

// Expected degrees run counterclockwise from +x and are never negative: (0,-2) gives 270 and
// (1,-1) gives 315. The zero vector is expected to give 0.
TEST(MMathFuncAngle, DirectionAngleOfVector) {
    struct Case {
        double x, y, want;
    } cases[] = {
        {0, 0, 0},    {0, 2, 90},    {0, -2, 270}, {1, 1, 45}, {1, -1, 315},
        {-1, 1, 135}, {-1, -1, 225}, {-3, 0, 180}, {3, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(MMathFunc::GetAngle(c.x, c.y), c.want, 1e-12) << c.x << "," << c.y;
}

// full=1 asks for the direction of p1→p2 in degrees up to 360. full=0 expects an inclination
// between -90 and 90: (-2,0) gives 0 instead of 180, and (-1,1) gives -45 instead of 135. From
// (1,1) to (1+√3, 2) the slope is 1/√3, which is 30 degrees.
TEST(MMathFuncAngle, AngleOfLineFullAndInclination) {
    struct Case {
        double x1, y1, x2, y2;
        int full;
        double want;
    } cases[] = {
        {0, 0, 1, 1, 1, 45},   {0, 0, -1, 1, 1, 135}, {0, 0, -1, -1, 1, 225},
        {0, 0, 1, -1, 1, 315}, {0, 0, 0, -1, 1, 270}, {0, 0, 0, -1, 0, -90},
        {0, 0, 0, 1, 1, 90},   {0, 0, 0, 1, 0, 90},   {0, 0, -2, 0, 1, 180},
        {0, 0, -2, 0, 0, 0},   {0, 0, 2, 0, 1, 0},    {0, 0, 0.0005, 0, 1, 0},
        {0, 0, -1, 1, 0, -45}, {5, 5, 6, 6, 0, 45},   {1, 1, 1 + std::sqrt(3.0), 2, 1, 30},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(MMathFunc::GetAngle(c.x1, c.y1, c.x2, c.y2, c.full), c.want, 1e-12)
            << c.x2 << "," << c.y2 << " full=" << c.full;
}

TEST(MMathFuncAngle, RadianCoversFullCircle) {
    struct Case {
        double qx, qy, want;
    } cases[] = {
        {1, 0, 0},
        {1, 1, kPi / 4},
        {0, 1, kPi / 2},
        {-1, 1, 3 * kPi / 4},
        {-1, 0, kPi},
        {-1, -1, 5 * kPi / 4},
        {0, -1, 3 * kPi / 2},
        {1, -1, 7 * kPi / 4},
        {1e-8, -1e-8, 7 * kPi / 4},  // short vectors are rescaled, not refused
        {0, 0, 0},                   // coincident points
    };
    // Cases are offsets from p = (2,3), so the result must not depend on where the segment starts.
    const double p[2] = {2, 3};
    for (const auto& c : cases) {
        const double q[2] = {p[0] + c.qx, p[1] + c.qy};
        double r = MMathFunc::GetRadian(p, q);
        EXPECT_NEAR(r, c.want, 1e-7) << c.qx << "," << c.qy;
        // The result must lie in [0, 2π) in every row, including the tiny and the coincident ones.
        EXPECT_GE(r, 0.0);
        EXPECT_LT(r, 2 * kPi);
    }
}

TEST(MMathFuncVector, NormalizeRescalesShortVectors) {
    double v[3] = {1e-7, 0, 0};
    // A length of 1e-7 still counts as nonzero, and the result is an exact unit x vector.
    EXPECT_EQ(MMathFunc::Normalize(v), 1);
    EXPECT_VEC3_NEAR(v, 1, 0, 0, 1e-15);

    double tiny[3] = {1e-14, 0, 0};  // 1e-11 after rescaling: below 1e-10
    EXPECT_EQ(MMathFunc::Normalize(tiny), 0);
    EXPECT_DOUBLE_EQ(tiny[0], 1.0);  // the quotient is still written

    // A 3-4-5 triangle scaled by 1e-7, so the 2D form must return (0.6, 0.8).
    double v2[2] = {3e-7, 4e-7};
    EXPECT_EQ(MMathFunc::Normalize2(v2), 1);
    EXPECT_NEAR(v2[0], 0.6, 1e-15);
    EXPECT_NEAR(v2[1], 0.8, 1e-15);
}

// Below the threshold, the scalar form writes zeros to its outputs, while the array form leaves
// its output untouched.
TEST(MMathFuncVector, MathNormalizeClearsAndHonoursNormalZero) {
    double nx = 9, ny = 9, nz = 9;
    EXPECT_EQ(MMathFunc::mathNormalize(0.0, 0.0, nx, ny), 0);
    EXPECT_EQ(nx, 0.0);
    EXPECT_EQ(ny, 0.0);
    // (0,3,4) has length 5, which gives (0, 0.6, 0.8).
    EXPECT_EQ(MMathFunc::mathNormalize(0.0, 3.0, 4.0, nx, ny, nz), 1);
    EXPECT_NEAR(nx, 0.0, 1e-15);
    EXPECT_NEAR(ny, 0.6, 1e-15);
    EXPECT_NEAR(nz, 0.8, 1e-15);

    double v[3] = {0, 0, 2}, out[3] = {7, 7, 7};
    const double zero[3] = {0, 0, 0};
    EXPECT_EQ(MMathFunc::mathNormalize(zero, out), 0);
    EXPECT_VEC3_NEAR(out, 7, 7, 7, 0);             // left unchanged
    // v is passed as both input and output, so the result must stay right while the source is
    // being overwritten.
    EXPECT_EQ(MMathFunc::mathNormalize(v, v), 1);  // in place
    EXPECT_VEC3_NEAR(v, 0, 0, 1, 0);

    // The zero test reads the current m_NormalZero.
    const double saved = MMathFunc::m_NormalZero;
    // A threshold of 1e-3 makes a length of 1e-4 count as zero. Restoring it before the next call
    // keeps the changed static from reaching other tests.
    MMathFunc::m_NormalZero = 1e-3;
    EXPECT_EQ(MMathFunc::mathNormalize(1e-4, 0.0, nx, ny), 0);
    MMathFunc::m_NormalZero = saved;
    // The same vector normalizes under the default, so the default threshold lies below 1e-4.
    EXPECT_EQ(MMathFunc::mathNormalize(1e-4, 0.0, nx, ny), 1);
}

// The expected outputs show the axis chosen for each input: z gives +x, x gives +y, -y gives +z
// and (1,1,0) gives -z. The 1e-13 component in the last row is treated as negligible.
TEST(MMathFuncVector, RefDirIsUnitAndPerpendicular) {
    struct Case {
        double v[3];
        double want[3];
    } cases[] = {
        {{0, 0, 5}, {1, 0, 0}},  {{5, 0, 0}, {0, 1, 0}},     {{0, -5, 0}, {0, 0, 1}},
        {{1, 1, 0}, {0, 0, -1}}, {{0, 1e-13, 2}, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        double out[3];
        EXPECT_EQ(MMathFunc::GetRefDir(c.v, out), 1);
        EXPECT_VEC3_NEAR(out, c.want[0], c.want[1], c.want[2], 1e-15);
    }
    // Components near 1e-13 are refused with 0, and the output keeps its sentinel 7s.
    double out[3] = {7, 7, 7};
    const double small[3] = {1e-13, -1e-13, 0};
    EXPECT_EQ(MMathFunc::GetRefDir(small, out), 0);
    EXPECT_VEC3_NEAR(out, 7, 7, 7, 0);

    // Random inputs check only unit length and orthogonality. The dot product is divided by |v| so
    // that the tolerance does not grow with the input's size.
    for (int i = 0; i < 200; ++i) {
        const double v[3] = {Uniform(-5, 5), Uniform(-5, 5), Uniform(-5, 5)};
        ASSERT_EQ(MMathFunc::GetRefDir(v, out), 1);
        EXPECT_NEAR(MMathFunc::Length(out), 1.0, 1e-12);
        EXPECT_NEAR(MMathFunc::Dot(out, v) / MMathFunc::Length(v), 0.0, 1e-12);
    }
}

TEST(MMathFuncAngle, CrossAngles) {
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1}, mx[3] = {-1, 0, 0};
    const double big[3] = {0, 3, 0}, zero[3] = {0, 0, 0}, mz[3] = {0, 0, -1};

    EXPECT_NEAR(MMathFunc::mathCrossAngle2D(1.0, 0.0, 0.0, 1.0), 90.0, 1e-12);
    // A cosine just above 1 has to be clamped; without that, acos would give NaN and the
    // zero-tolerance check would fail.
    EXPECT_NEAR(MMathFunc::mathCrossAngle2D(1.0, 0.0, 1.0000001, 0.0), 0.0, 0.0);  // clamped
    EXPECT_NEAR(MMathFunc::mathCrossAngle(x, big), 90.0, 1e-12);  // not unit: divided by lengths
    // The arguments are the three components of a, then of b: (1,0,0) against (1,1,0) gives cos =
    // 1/√2, which is 45 degrees.
    EXPECT_NEAR(MMathFunc::mathCrossAngle(1, 0, 0, 1, 1, 0), 45.0, 1e-12);
    // A zero-length vector yields exactly 0, not NaN.
    EXPECT_EQ(MMathFunc::mathCrossAngle(x, zero), 0.0);
    EXPECT_NEAR(MMathFunc::mathCrossAngleNormalize(x, big), 90.0, 1e-12);

    // Sign from the z component of a x b; 0 and 180 come out negative.
    EXPECT_NEAR(MMathFunc::mathCrossAngle2D(x, y), 90.0, 1e-12);
    EXPECT_NEAR(MMathFunc::mathCrossAngle2D(y, x), -90.0, 1e-12);
    // EXPECT_NEAR cannot tell -0 from +0, so signbit checks the parallel case directly.
    EXPECT_TRUE(std::signbit(MMathFunc::mathCrossAngle2D(x, x)));
    EXPECT_NEAR(MMathFunc::mathCrossAngle2D(x, mx), -180.0, 1e-12);

    // With a reference: 360 - angle when ref opposes a x b.
    EXPECT_NEAR(MMathFunc::mathCrossAngle(x, y, z), 90.0, 1e-12);
    // The reference -z opposes x × y = +z, so 90 becomes 360 - 90 = 270.
    EXPECT_NEAR(MMathFunc::mathCrossAngle(x, y, mz), 270.0, 1e-12);
}

// For (0,1,1) and (1,1,0), the dot product is 1 and the lengths are √2 each, so cos = 0.5 and the
// angle is 60. The negative z component makes it -60 even though the y component is positive.
TEST(MMathFuncAngle, CrossAngleWithSignPicksZThenXThenY) {
    struct Case {
        double a[3], b[3];
        double want;
    } cases[] = {
        {{1, 0, 0}, {0, 2, 0}, 90},   // a x b = +z
        {{0, 2, 0}, {1, 0, 0}, -90},  // -z
        {{0, 1, 0}, {0, 0, 1}, 90},   // +x (z is 0)
        {{0, 0, 1}, {0, 1, 0}, -90},  // -x
        {{0, 0, 1}, {1, 0, 0}, 90},   // +y
        {{1, 0, 0}, {0, 0, 1}, -90},  // -y
        {{0, 1, 1}, {1, 1, 0}, -60},  // (1, 1, -1): z decides first
        {{1, 0, 0}, {2, 0, 0}, 0},    // parallel: none large, y (0) not negative
    };
    for (const auto& c : cases)
        EXPECT_NEAR(MMathFunc::mathCrossAngleNormalizeWithSign(c.a, c.b), c.want, 1e-12) << c.want;
}

// a1 and a2 are degrees: +y gives a1 = -90, -y gives 90 and -z gives -180, while +x gives a2 = 90
// and (1,1,0) gives 45. The zero vector must overwrite the 9s with 0, 0.
TEST(MMathFuncAngle, Vec2Ang) {
    struct Case {
        double x, y, z, a1, a2;
    } cases[] = {
        {0, 0, 1, 0, 0},  {0, 1, 0, -90, 0},  {0, -1, 0, 90, 0}, {0, 0, -1, -180, 0},
        {1, 0, 0, 0, 90}, {1, 1, 0, -90, 45}, {0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        double a1 = 9, a2 = 9;
        MMathFunc::mathVec2Ang(c.x, c.y, c.z, a1, a2);
        EXPECT_NEAR(a1, c.a1, 1e-12) << c.x << "," << c.y << "," << c.z;
        EXPECT_NEAR(a2, c.a2, 1e-12) << c.x << "," << c.y << "," << c.z;
    }
}

// Orientation of (x3,y3) against (0,0)→(1,0): 1 for left, -1 for right, 0 for collinear. An offset
// of 1e-11 still counts as collinear but 1e-9 does not, which places the zero band between those
// two values.
TEST(MMathFuncAngle, Orientation) {
    struct Case {
        double x3, y3;
        int want;
    } cases[] = {
        {0, 1, 1}, {0, -1, -1}, {2, 0, 0}, {2, 1e-11, 0}, {2, 1e-9, 1}, {-5, -1e-9, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MMathFunc::math_ccw(0, 0, 1, 0, c.x3, c.y3), c.want) << c.x3 << "," << c.y3;
}

TEST(MMathFuncVector, ArithmeticAndAliasing) {
    double a[3] = {1, 2, 3};
    const double b[3] = {4, 5, 6}, c[3] = {0, 1, 0}, o[3] = {0, 0, 0}, ex[3] = {1, 0, 0};
    const double e2[3] = {2, 0, 0}, e3[3] = {0, 3, 0};
    double out[3];
    // (1,2,3) × (4,5,6) = (2·6-3·5, 3·4-1·6, 1·5-2·8/2·4) = (-3, 6, -3), written back into a.
    MMathFunc::VectorCross(a, b, a);  // in place
    EXPECT_VEC3_NEAR(a, -3, 6, -3, 0);
    // With o at the origin, the fourth corner of the parallelogram is ex + c = (1,1,0).
    MMathFunc::Get4thPoint(ex, o, c, out);
    EXPECT_VEC3_NEAR(out, 1, 1, 0, 0);
    // (2,0,0) × (0,3,0) = (0,0,6): the normal is not normalized, and its length is twice the
    // triangle's area.
    MMathFunc::mathNormal(o, e2, e3, out);
    EXPECT_VEC3_NEAR(out, 0, 0, 6, 0);
    // mathDot divides by both lengths, giving 77/77, which is clamped to exactly 1. Dot returns
    // the raw 16 + 25 + 36 = 77.
    EXPECT_EQ(MMathFunc::mathDot(b, b), 1.0);  // clamped cosine
    EXPECT_EQ(MMathFunc::Dot(b, b), 77.0);
    EXPECT_EQ(MMathFunc::mathLength(0.0, 0.0, 3.0, 4.0), 5.0);
    EXPECT_EQ(MMathFunc::mathLength(1.0, 1.0, 1.0, 1.0, 1.0, 1.0), 0.0);
    double d[5] = {1, 2, 3, 4, 5};
    // The destination is one element ahead of the source, so the expected 4 needs a copy that does
    // not read elements it has already overwritten. A front-to-back loop would leave 1.
    MMathFunc::Copy(d, d + 1, 4);  // overlapping copy
    EXPECT_EQ(d[4], 4.0);
}

}  // namespace
