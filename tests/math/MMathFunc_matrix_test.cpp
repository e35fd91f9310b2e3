/*
 * Tests MMathFunc's matrix inverse, its axis and arbitrary-axis rotations, its global-to-local
 * frame conversions and its 4x4 helpers against hand-worked values. Random cases draw from the
 * shared Uniform helper and are checked against formulas computed in the test itself, such as A
 * times its inverse giving the identity and Rodrigues' rotation formula. Rotations take degrees,
 * and several checks use exact equality, so results must be snapped rather than merely close.
 */
#include <cmath>
#include <vector>

#include "math/MMathFunc_test_util.h"
#include "zel/math/MMathFunc.h"

using zel::lib::MMathFunc;
using namespace mmathfunc_test;

namespace {

TEST(MMathFuncMatrix, InverseRepairsZeroPivots) {
    // Row 1 is added to row 0, and the inverse comes out exact.
    double A[4] = {0, 1, 1, 0}, inv[4];
    // The inverse answers 1 on success; every singular case below must answer 0.
    ASSERT_EQ(MMathFunc::mathMxInverse(A, 2, inv), 1);
    EXPECT_EQ(inv[0], 0.0);
    EXPECT_EQ(inv[1], 1.0);
    EXPECT_EQ(inv[2], 1.0);
    EXPECT_EQ(inv[3], 0.0);

    // A zero pivot in the middle column.
    double B[9] = {2, 0, 0, 0, 0, 3, 0, 4, 0}, binv[9];
    ASSERT_EQ(MMathFunc::mathMxInverse(B, 3, binv), 1);
    const double want[9] = {0.5, 0, 0, 0, 0, 0.25, 0, 1.0 / 3, 0};
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(binv[k], want[k], 1e-15) << k;

    struct Singular {
        std::vector<double> m;
        int n;
    } singular[] = {
        {{1, 2, 2, 4}, 2},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 3},
        {{0, 0, 0, 1}, 2},
        {{1}, 0},
    };
    // Dependent rows, a zero row and order n = 0 all count as singular.
    for (auto& s : singular) {
        std::vector<double> out(s.m.size());
        EXPECT_EQ(MMathFunc::mathMxInverse(s.m.data(), s.n, out.data()), 0) << s.n;
    }
}

TEST(MMathFuncMatrix, InverseOfRandomMatrices) {
    for (int iter = 0; iter < 100; ++iter) {
        int n = 1 + iter % 6;
        std::vector<double> A(n * n), work, inv(n * n);
        for (double& v : A) v = Uniform(-3, 3);
        if (n > 1 && iter % 3 == 0) A[0] = 0.0;  // force the pivot repair
        // The call gets a copy, so the check below multiplies with the untouched A whatever the
        // call does to its input.
        work = A;
        ASSERT_EQ(MMathFunc::mathMxInverse(work.data(), n, inv.data()), 1);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                double s = 0;
                // Entry (r, c) of A times inv, both stored row-major, must match the identity to
                // 1e-8.
                for (int k = 0; k < n; ++k) s += A[r * n + k] * inv[k * n + c];
                EXPECT_NEAR(s, r == c ? 1.0 : 0.0, 1e-8) << "n=" << n;
            }
    }
}

TEST(MMathFuncRotate, AxisRotationsSnapToExactValues) {
    struct Case {
        char axis;
        double deg;
        double p[3];
        double want[3];
    } cases[] = {
        {'x', 90, {1, 1, 0}, {1, 0, 1}},    {'x', -90, {0, 0, 1}, {0, 1, 0}},
        {'y', 90, {0, 0, 1}, {1, 0, 0}},    {'y', 180, {1, 2, 3}, {-1, 2, -3}},
        {'z', 90, {1, 0, 5}, {0, 1, 5}},    {'z', 270, {0, 1, 0}, {1, 0, 0}},
        {'z', 0, {3e-11, 1, 0}, {0, 1, 0}},  // a small coordinate is snapped to 0
    };
    // These cases fix the conventions: 90 degrees about z takes x to y, about x takes y to z, and
    // about y takes z to x.
    for (const auto& c : cases) {
        double x = c.p[0], y = c.p[1], z = c.p[2];
        if (c.axis == 'x') MMathFunc::mathRotateX(c.deg, x, y, z);
        if (c.axis == 'y') MMathFunc::mathRotateY(c.deg, x, y, z);
        if (c.axis == 'z') MMathFunc::mathRotateZ(c.deg, x, y, z);
        // Snapping gives exact zeros, not 6e-17.
        EXPECT_EQ(x, c.want[0]) << c.axis << c.deg;
        EXPECT_EQ(y, c.want[1]) << c.axis << c.deg;
        EXPECT_EQ(z, c.want[2]) << c.axis << c.deg;
    }
}

TEST(MMathFuncRotate, ArbitraryAxisMatchesRodrigues) {
    for (int iter = 0; iter < 200; ++iter) {
        double a[3] = {Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)};
        if (iter % 4 == 1) a[1] = a[2] = 0;                // along x
        if (iter % 4 == 2) a[2] = -std::fabs(a[2]) - 0.1;  // az < 0 branch
        const double c[3] = {Uniform(-5, 5), Uniform(-5, 5), Uniform(-5, 5)};
        // m_trrad turns degrees into radians, so th is the angle used by the reference formula.
        double deg = Uniform(-360, 360), th = deg * MMathFunc::m_trrad;
        double p[3] = {Uniform(-5, 5), Uniform(-5, 5), Uniform(-5, 5)};

        double k[3], v[3], kxv[3];
        ASSERT_EQ(MMathFunc::mathNormalize(a, k), 1);
        for (int i = 0; i < 3; ++i) v[i] = p[i] - c[i];
        MMathFunc::VectorCross(k, v, kxv);
        // Rodrigues: v cos th + (k x v) sin th + k (k.v)(1 - cos th), with k the unit axis and v
        // the offset from the centre c.
        double kv = MMathFunc::Dot(k, v), want[3];
        for (int i = 0; i < 3; ++i)
            want[i] =
                c[i] + v[i] * std::cos(th) + kxv[i] * std::sin(th) + k[i] * kv * (1 - std::cos(th));

        double x = p[0], y = p[1], z = p[2];
        MMathFunc::mathRotate(deg, c[0], c[1], c[2], a[0], a[1], a[2], x, y, z);
        EXPECT_NEAR(x, want[0], 1e-9);
        EXPECT_NEAR(y, want[1], 1e-9);
        EXPECT_NEAR(z, want[2], 1e-9);
    }
    // deg exactly 0 leaves the point as it is, unsnapped.
    double x = 1e-12, y = 2, z = 3;
    MMathFunc::mathRotate(0.0, 0, 0, 1, x, y, z);
    EXPECT_EQ(x, 1e-12);
    // A quarter turn about z through (1, 1, 0).
    x = 2, y = 1, z = 7;
    // The offset (1, 0, 7) from (1, 1, 0) turns to (0, 1, 7) about z, so the point lands exactly
    // on (1, 2, 7).
    MMathFunc::mathRotate(90.0, 1, 1, 0, 0, 0, 1, x, y, z);
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 2.0);
    EXPECT_EQ(z, 7.0);
}

TEST(MMathFuncFrame, ConversionsRoundTrip) {
    // Local axes: x' = (0, 1, 0), y' = (-1, 0, 0), z' = (0, 0, 1).
    const double M[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    double x = 1, y = 2, z = 3;
    // Each result is the dot product of the point with one row of M: (1, 2, 3) gives 2, -1 and 3.
    MMathFunc::mathGCS2UCS(x, y, z, M);
    EXPECT_EQ(x, 2.0);
    EXPECT_EQ(y, -1.0);
    EXPECT_EQ(z, 3.0);
    MMathFunc::mathUCS2GCS(x, y, z, M);
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 2.0);

    double pts[2][3] = {{1, 2, 3}, {4, 5, 6}};
    MMathFunc::mathTranUCS(M[0], M[1], M[2], 2, pts);
    EXPECT_VEC3_NEAR(pts[0], 2, -1, 3, 0);
    EXPECT_VEC3_NEAR(pts[1], 5, -4, 6, 0);

    const double R[2][2] = {{0.6, 0.8}, {-0.8, 0.6}};
    double u = 5, v = 7;
    MMathFunc::mathGCS2UCS(u, v, R, 1, 2);  // (4, 5) in the local frame
    // The offset (5, 7) - (1, 2) = (4, 5) is dotted with each row: 0.6*4 + 0.8*5 = 6.4 and -0.8*4
    // + 0.6*5 = -0.2.
    EXPECT_NEAR(u, 6.4, 1e-12);
    EXPECT_NEAR(v, -0.2, 1e-12);
    MMathFunc::mathUCS2GCS(u, v, R, 1, 2);
    EXPECT_NEAR(u, 5, 1e-12);
    EXPECT_NEAR(v, 7, 1e-12);
}

TEST(MMathFuncMatrix, FourByFourHelpers) {
    double A[4][4], B[4][4], I[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            A[r][c] = r * 4 + c;
            B[r][c] = (r == c) ? 2.0 : (r + 1 == c ? 1.0 : 0.0);
        }
    MMathFunc::mathMxIdentity(I);
    double C[4][4];
    MMathFunc::mathMxMult(A, I, C);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(C[k / 4][k % 4], A[k / 4][k % 4]);
    MMathFunc::mathMxCopy(A, C);
    MMathFunc::mathMxMult(C, B, C);  // output aliases the left input
    // B holds 2 on the diagonal and 1 just right of it, so entry (r, c) of A times B is 2*A[r][c]
    // + A[r][c-1].
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double want = 2 * A[r][c] + (c > 0 ? A[r][c - 1] : 0.0);
            EXPECT_EQ(C[r][c], want) << r << "," << c;
        }
    double v[4] = {1, 0, 0, 1};
    MMathFunc::mathVecMult(v, A, v);  // row 0 + row 3
    // v is a row vector: row 0 (0, 1, 2, 3) plus row 3 (12, 13, 14, 15) gives 12 first and 18
    // last, even though input and output share one array.
    EXPECT_EQ(v[0], 12.0);
    EXPECT_EQ(v[3], 18.0);
}

}  // namespace
