#include "zel/math/MQuatLib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using zel::lib::MQuatLib;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Row vector p times the 4x4 matrix M (w = 1).
void RowTimes(const double p[3], const double M[4][4], double out[3]) {
    for (int c = 0; c < 3; ++c) out[c] = p[0] * M[0][c] + p[1] * M[1][c] + p[2] * M[2][c] + M[3][c];
}

void RandomUnitQuat(std::mt19937& rng, double q[4]) {
    std::normal_distribution<double> n(0.0, 1.0);
    for (int i = 0; i < 4; ++i) q[i] = n(rng);
    MQuatLib::NormalizeQuat(q);
}

double Length(const double q[4]) { return std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]); }

void ExpectQuatNear(const double got[4], const double want[4], double tol = 1e-12) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], tol) << "component " << i;
}

}  // namespace

TEST(MQuatLib, AxisToQuatNormalisesTheAxisInPlace) {
    double axis[3] = {0.0, 0.0, 2.0};
    double q[4];
    MQuatLib::AxisToQuat(axis, kPi, q);
    const double want[4] = {0.0, 0.0, 1.0, 0.0};
    ExpectQuatNear(q, want);
    EXPECT_EQ(axis[0], 0.0);
    EXPECT_EQ(axis[1], 0.0);
    EXPECT_EQ(axis[2], 1.0);
}

TEST(MQuatLib, BuildRotMatrixIsForRowVectorsAndAddQuatsAppliesFirstThenSecond) {
    double ax[3] = {1, 0, 0}, az[3] = {0, 0, 1};
    double qx[4], qz[4], q[4];
    MQuatLib::AxisToQuat(ax, kPi / 2, qx);  // x -> stays, y -> z
    MQuatLib::AxisToQuat(az, kPi / 2, qz);  // x -> y
    double Mz[4][4];
    MQuatLib::BuildRotMatrix(Mz, qz);
    const double ex[3] = {1, 0, 0};
    double r[3];
    RowTimes(ex, Mz, r);
    EXPECT_NEAR(r[0], 0.0, 1e-15);
    EXPECT_NEAR(r[1], 1.0, 1e-15);
    EXPECT_NEAR(r[2], 0.0, 1e-15);

    // Rotating about x first and then about z: (0, 1, 0) -> (0, 0, 1) -> (0, 0, 1);
    // the other order would give (-1, 0, 0).
    MQuatLib::AddQuats(qx, qz, q);
    double M[4][4];
    MQuatLib::BuildRotMatrix(M, q);
    const double ey[3] = {0, 1, 0};
    RowTimes(ey, M, r);
    EXPECT_NEAR(r[0], 0.0, 1e-12);
    EXPECT_NEAR(r[1], 0.0, 1e-12);
    EXPECT_NEAR(r[2], 1.0, 1e-12);
    EXPECT_EQ(M[3][3], 1.0);
    EXPECT_EQ(M[0][3], 0.0);
}

TEST(MQuatLib, EveryNinetyEighthAddQuatsRenormalises) {
    // The counter is shared by the whole library, so find its phase first: the
    // product of a length-2 and a unit quaternion has length 2 unless renormalised.
    const double two[4] = {0, 0, 0, 2}, one[4] = {0, 0, 0, 1};
    double out[4];
    int calls = 0;
    do {
        MQuatLib::AddQuats(two, one, out);
        ASSERT_LT(++calls, 99) << "no renormalisation within 98 calls";
    } while (Length(out) != 1.0);
    for (int i = 1; i <= 97; ++i) {
        MQuatLib::AddQuats(two, one, out);
        ASSERT_EQ(Length(out), 2.0) << "call " << i << " after a renormalisation";
    }
    MQuatLib::AddQuats(two, one, out);
    EXPECT_EQ(Length(out), 1.0);
    EXPECT_EQ(out[3], 1.0);
}

TEST(MQuatLib, MatrixToQuatRoundTripsUnitQuaternions) {
    std::mt19937 rng(1234);
    for (int n = 0; n < 2000; ++n) {
        double q[4], M[4][4], back[4];
        RandomUnitQuat(rng, q);
        if (n % 4 == 0) q[3] = 0.0, MQuatLib::NormalizeQuat(q);  // half-turns: trace -1, the i/j/k branch
        MQuatLib::BuildRotMatrix(M, q);
        MQuatLib::MatrixToQuat(M, back);
        double dot = q[0] * back[0] + q[1] * back[1] + q[2] * back[2] + q[3] * back[3];
        EXPECT_NEAR(std::fabs(dot), 1.0, 1e-12) << "sample " << n;
    }
}

TEST(MQuatLib, MatrixToQuatOfHalfTurnsPicksTheLargestDiagonal) {
    struct Case {
        double d[3];
        double want[4];
    } cases[] = {
        {{1, -1, -1}, {1, 0, 0, 0}},
        {{-1, 1, -1}, {0, 1, 0, 0}},
        {{-1, -1, 1}, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        double M[4][4] = {};
        for (int i = 0; i < 3; ++i) M[i][i] = c.d[i];
        M[3][3] = 1;
        double q[4];
        MQuatLib::MatrixToQuat(M, q);
        ExpectQuatNear(q, c.want, 0.0);
    }
}

TEST(MQuatLib, SlerpEndsAndMidpoint) {
    double ax[3] = {0, 0, 1};
    double q1[4] = {0, 0, 0, 1}, q2[4], neg[4], out[4];
    MQuatLib::AxisToQuat(ax, kPi / 2, q2);
    for (int i = 0; i < 4; ++i) neg[i] = -q2[i];

    MQuatLib::Slerp(q1, q2, 0.0, out);
    ExpectQuatNear(out, q1);
    MQuatLib::Slerp(q1, q2, 1.0, out);
    ExpectQuatNear(out, q2);
    // -q2 is the same rotation: interpolation takes the shorter arc and ends at q2.
    MQuatLib::Slerp(q1, neg, 1.0, out);
    ExpectQuatNear(out, q2);

    double half[4];
    MQuatLib::AxisToQuat(ax, kPi / 4, half);
    MQuatLib::Slerp(q1, q2, 0.5, out);
    ExpectQuatNear(out, half);

    // Nearly equal ends: linear blend, no division by sin(0).
    MQuatLib::Slerp(q1, q1, 0.3, out);
    ExpectQuatNear(out, q1);
}

TEST(MQuatLib, TrackballWithoutMovementIsTheIdentity) {
    double q[4] = {9, 9, 9, 9};
    MQuatLib::Trackball(q, 0.25, -0.5, 0.25, -0.5);
    const double id[4] = {0, 0, 0, 1};
    ExpectQuatNear(q, id, 0.0);
}

TEST(MQuatLib, TrackballTurnsTheEndPointOntoTheStartPoint) {
    // Inside the sphere part of the ball the rotation angle is the angle
    // between the two lifted points, about P2 x P1, so P2 * M = P1.
    const double r2 = 0.6400000190734865;
    struct Drag {
        double x1, y1, x2, y2;
    } drags[] = {{0, 0, 0.1, 0}, {0.2, -0.1, -0.3, 0.25}, {-0.4, 0.1, 0.05, 0.3}};
    for (const Drag& d : drags) {
        double q[4], M[4][4], got[3];
        MQuatLib::Trackball(q, d.x1, d.y1, d.x2, d.y2);
        EXPECT_NEAR(Length(q), 1.0, 1e-12);
        double p1[3] = {d.x1, d.y1, std::sqrt(r2 - d.x1 * d.x1 - d.y1 * d.y1)};
        double p2[3] = {d.x2, d.y2, std::sqrt(r2 - d.x2 * d.x2 - d.y2 * d.y2)};
        MQuatLib::BuildRotMatrix(M, q);
        RowTimes(p2, M, got);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], p1[i], 1e-12) << d.x1 << "," << d.y1;
    }
}

TEST(MQuatLib, TrackballStaysFiniteForLongAndVanishingDrags) {
    struct Drag {
        double x1, y1, x2, y2;
    } drags[] = {
        {-5.0, 3.0, 7.0, -2.0},  // long drag: the angle is clamped at a half turn
        {0.0, 0.0, 1e-200, 0.0},  // the axis is too short to normalise: no rotation
    };
    for (const Drag& d : drags) {
        double q[4];
        MQuatLib::Trackball(q, d.x1, d.y1, d.x2, d.y2);
        for (double v : q) EXPECT_TRUE(std::isfinite(v)) << d.x2;
        EXPECT_NEAR(Length(q), 1.0, 1e-12);
    }
}

TEST(MQuatLib, TbProjectToSphereSwitchesAtTheSinglePrecisionHalfRoot) {
    // Between the single-precision sqrt(1/2) (0.70710676908...) and the exact
    // one (0.70710678118...) the point is already on the hyperbolic sheet.
    const double t = 1.0 / 1.4142135381698608;
    struct Case {
        double x, y, want;
    } cases[] = {
        {0.0, 0.0, 1.0},
        {0.6, 0.0, std::sqrt(1.0 - 0.36)},
        {0.70710677, 0.0, t * t / 0.70710677},
        {0.0, 2.0, t * t / 2.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(MQuatLib::TbProjectToSphere(1.0, c.x, c.y), c.want) << c.x;
}
