// Scalar helpers: zero and equality tests, rounding, snapping, angle
// conversion, factorial and the open-air temperature, at their boundaries.
#include "zel/math/scalar.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "zel/math/MMath.h"
#include "zel/math/MMathFunc.h"

using namespace zel::lib;

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Computed at run time, so unlike the two constants above it is not constexpr.
const double kPi = 4.0 * std::atan(1.0);
}  // namespace

// The table pins the tolerance 1e-8 from both sides: is_zero holds only strictly below it and
// is_not_zero only strictly above, so exactly ±1e-8 is neither, and NaN fails both.
TEST(ScalarFreeFunctions, ToleranceComparisons) {
    struct Case {
        double x;
        bool zero, notZero;
    };
    const Case cases[] = {
        {0.0, true, false},    {9.9e-9, true, false}, {-9.9e-9, true, false}, {1e-8, false, false},
        {-1e-8, false, false}, {1.1e-8, false, true}, {kNaN, false, false},   {-kInf, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_zero(c.x), c.zero) << c.x;
        EXPECT_EQ(is_not_zero(c.x), c.notZero) << c.x;
    }
    // isequal applies the same tolerance to the difference: 9e-9 apart is equal, 1e-8 apart is
    // not.
    EXPECT_TRUE(isequal(1.0, 1.0 + 9e-9));
    EXPECT_FALSE(isequal(0.0, 1e-8));          // strict
    EXPECT_TRUE(is_equal3(0.0, 1e-8, 9e-9));   // first comparison inclusive
    EXPECT_FALSE(is_equal3(0.0, 9e-9, 1e-8));  // second strict
    EXPECT_TRUE(approximate(1.0, 2.0, 1.0));   // both bounds inclusive
    EXPECT_TRUE(approximate(3.0, 2.0, 1.0));
    EXPECT_FALSE(approximate(3.0000001, 2.0, 1.0));
    EXPECT_FALSE(approximate(kNaN, 2.0, 1.0));

    // chop zeroes within-tolerance values; the signbit check shows -9.9e-9 becomes +0.0, while
    // 1e-8 and NaN pass through unchanged.
    double x = -9.9e-9, y = 1e-8, z = kNaN;
    chop(x);
    chop(y);
    chop(z);
    EXPECT_EQ(x, 0.0);
    EXPECT_FALSE(std::signbit(x));
    EXPECT_EQ(y, 1e-8);
    EXPECT_TRUE(std::isnan(z));
}

// The rows fix the behaviour: round_off rounds positive values to nearest with halves up, round_up
// raises a positive fraction only above a small threshold (2.000000001 stays 2, 2.1 becomes 3),
// and negative values go toward zero in both, so -2.7 gives -2.
TEST(ScalarFreeFunctions, RoundingTowardZeroWithThresholds) {
    struct Case {
        double x;
        int off, up;
    };
    const Case cases[] = {
        {2.5, 3, 3},
        {2.4999999, 2, 3},
        {2.49999998, 2, 3},
        {-2.5, -2, -2},
        {-2.7, -2, -2},
        {2.000000001, 2, 2},
        {2.1, 2, 3},
        {2.0, 2, 2},
        {0.0, 0, 0},
        {-0.4, 0, 0},
        // Beyond the int range the result saturates; NaN gives 0.
        {1e300, INT_MAX, INT_MAX},
        {-1e300, INT_MIN, INT_MIN},
        {kInf, INT_MAX, INT_MAX},
        {-kInf, INT_MIN, INT_MIN},
        {kNaN, 0, 0},
        {2147483646.7, INT_MAX, INT_MAX},
    };
    // The last row rounds 2147483646.7 to 2147483647, which is INT_MAX itself, so the top of the
    // range is reached without saturating.
    for (const auto& c : cases) {
        EXPECT_EQ(round_off(c.x), c.off) << c.x;
        EXPECT_EQ(round_up(c.x), c.up) << c.x;
    }
}

TEST(ScalarFreeFunctions, FactorialAnglesAndExtremes) {
    // Negative arguments give 1, as 0 and 1 do; 170! is the largest factorial a double holds, so
    // 171! is infinite.
    EXPECT_EQ(factorial(0), 1.0);
    EXPECT_EQ(factorial(1), 1.0);
    EXPECT_EQ(factorial(-3), 1.0);
    EXPECT_EQ(factorial(5), 120.0);
    EXPECT_EQ(factorial(20), 2432902008176640000.0);
    EXPECT_EQ(factorial(171), kInf);
    EXPECT_EQ(factorial(INT_MAX), kInf);  // answers at once

    EXPECT_DOUBLE_EQ(degree(kPi), 180.0);
    EXPECT_DOUBLE_EQ(radian(90.0), kPi / 2);

    double lo = 0, hi = 0;
    // bound3 writes the least and the greatest of its three inputs into lo and hi.
    bound3(3.0, -1.0, 2.0, lo, hi);
    EXPECT_EQ(lo, -1.0);
    EXPECT_EQ(hi, 3.0);
    EXPECT_EQ(maximum3(1.0, 5.0, 5.0), 5.0);
    EXPECT_EQ(minimum3(-kInf, 0.0, 1.0), -kInf);
}

TEST(MMathFunc, FixedTolerancesAndMakeNonZero) {
    // MMathFunc uses a fixed 1e-8 and compares strictly, so -1e-8 is not zero.
    EXPECT_EQ(MMathFunc::IsZero(9.9e-9), 1);
    EXPECT_EQ(MMathFunc::IsZero(-1e-8), 0);
    EXPECT_EQ(MMathFunc::IsEqual(1.0, 1.0 + 9e-9), 1);
    EXPECT_EQ(MMathFunc::IsEqual(0.0, 1e-8), 0);
    EXPECT_EQ(MMathFunc::IsEqual(kNaN, kNaN), 0);
    // The array form compares squared length strictly against 1e-12, so the second array, exactly
    // at that value, is not zero.
    const double small[3] = {5e-7, 5e-7, 5e-7}, big[3] = {1e-6, 0, 0};  // squared 7.5e-13 and 1e-12
    EXPECT_EQ(MMathFunc::IsZero(small), 1);
    EXPECT_EQ(MMathFunc::IsZero(big), 0);
    EXPECT_EQ(MMathFunc::NonZero(), 1e-8);
    EXPECT_EQ(MMathFunc::SquareNonZero(), 1e-12);

    // Every within-tolerance value, including -5e-9 and -0.0, becomes +1e-8 whatever its sign.
    for (double x : {-5e-9, 0.0, -0.0, 9.9e-9}) {
        double v = x;
        MMathFunc::MakeNonZero(v);
        EXPECT_EQ(v, 1e-8) << x;
    }
    // Exactly -1e-8 lies outside the strict tolerance and is kept.
    double keep = -1e-8;
    MMathFunc::MakeNonZero(keep);
    EXPECT_EQ(keep, -1e-8);
    // Squared length 7.5e-13 is below 1e-12, so the array form zeroes the first two components and
    // sets the third to 1e-8.
    double v[3] = {5e-7, -5e-7, 5e-7};
    MMathFunc::MakeNonZero(v);
    EXPECT_EQ(v[0], 0.0);
    EXPECT_EQ(v[1], 0.0);
    EXPECT_EQ(v[2], 1e-8);

    // Negative and NaN arguments give 0 rather than NaN.
    EXPECT_EQ(MMathFunc::mathSqrt(-4.0), 0.0);
    EXPECT_EQ(MMathFunc::mathSqrt(9.0), 3.0);
    EXPECT_EQ(MMathFunc::mathSqrt(kNaN), 0.0);
    EXPECT_EQ(MMathFunc::mathAbs(-3), 3);
    EXPECT_EQ(MMathFunc::mathAbs(INT_MIN), INT_MIN);  // no overflow
    // mathAbs clears the sign bit, even of -0.0 and of a negative NaN.
    EXPECT_FALSE(std::signbit(MMathFunc::mathAbs(-0.0)));
    EXPECT_FALSE(std::signbit(MMathFunc::mathAbs(-kNaN)));

    // Lerp computes a + (b - a) t: 2 + 2 * 0.25 = 2.5; the array form does the same per component.
    EXPECT_EQ(MMathFunc::mathLerp(2.0, 4.0, 0.25), 2.5);
    const double a[3] = {0, 0, 0}, b[3] = {2, 4, 8};
    double out[3];
    MMathFunc::mathLerp(a, b, 0.5, out);
    EXPECT_EQ(out[2], 4.0);
}

TEST(MMathFunc, SinCosSnapWithTheAdjustableTolerance) {
    // m_NormalZero is a shared static setting; it is restored at the end so later tests see 1e-15,
    // and EXPECT rather than ASSERT lets the restore run even after a failure.
    const double saved = MMathFunc::m_NormalZero;
    EXPECT_EQ(saved, 1e-15);
    EXPECT_DOUBLE_EQ(MMathFunc::m_trang, 180.0 / kPi);
    EXPECT_DOUBLE_EQ(MMathFunc::m_trrad, kPi / 180.0);
    EXPECT_EQ(MMathFunc::mathCos(kPi / 2), 0.0);  // raw value 6.1e-17
    EXPECT_EQ(MMathFunc::mathSin(kPi), 0.0);
    EXPECT_EQ(MMathFunc::mathCos(kPi), -1.0);
    // cos(pi/2) as a double is about 6.12e-17: a tolerance of 6.2e-17 still snaps it to zero,
    // 6e-17 does not, so the raw value comes back.
    MMathFunc::m_NormalZero = 6.2e-17;
    EXPECT_EQ(MMathFunc::mathCos(kPi / 2), 0.0);
    MMathFunc::m_NormalZero = 6e-17;
    EXPECT_EQ(MMathFunc::mathCos(kPi / 2), std::cos(kPi / 2));
    MMathFunc::m_NormalZero = saved;
    // Infinity is not snapped; the NaN from sin passes through.
    EXPECT_TRUE(std::isnan(MMathFunc::mathSin(kInf)));
}

TEST(MMathFunc, OpenAirTemperature) {
    struct Case {
        int month, day;
        double p, h, expected;
    };
    const Case cases[] = {
        {8, 0, 35, 0, 28.825},              // s = 8
        {8, 1, 35, 0, 28.684548387096775},  // just past 8: s = 16 - t
        {2, 0, 35, 0, 2.701},               // t = 2: s = 4 - t
        {2, 14, 35, 0, 4.878},              // 28 days: t = 2.5
        {1, 0, 20, 100, 24.875},            // p < 35 and a height
        {4, 15, 35, 0, 13.586},             // 30 days
        {-1, 15, 35, 0, 13.586},            // outside 0..13: 30 days
        {14, 15, 35, 0, 0.524},
        {13, 0, 35, 0, 7.055},  // 13 has 31 days
    };
    // Each case must match to within 1e-12; after the loop, a NaN p is shown to yield NaN.
    for (const auto& c : cases)
        EXPECT_NEAR(MMathFunc::calOpenAirTemperature(c.month, c.day, c.p, c.h), c.expected, 1e-12)
            << c.month << "/" << c.day;
    EXPECT_TRUE(std::isnan(MMathFunc::calOpenAirTemperature(8, 0, kNaN, 0)));
}

TEST(MMath, ScalarTestsInBothPrecisions) {
    // MMath takes the tolerance as an argument and compares strictly: 0.5 against 0.5 is not zero,
    // -0.5 is not nonzero, and a difference of exactly 0.5 is not equal.
    EXPECT_EQ(MMath::IsZero(0.5f, 0.5f), 0);
    EXPECT_EQ(MMath::IsZero(0.49f, 0.5f), 1);
    EXPECT_EQ(MMath::IsNotZero(-0.5, 0.5), 0);
    EXPECT_EQ(MMath::IsNotZero(-0.51, 0.5), 1);
    EXPECT_EQ(MMath::IsEqual(1.0, 1.5, 0.5), 0);
    EXPECT_EQ(MMath::IsEqual(1.0f, 1.25f, 0.5f), 1);
    EXPECT_EQ(MMath::IsZero(kNaN, 1.0), 0);

    // Arguments outside [-1, 1] are clamped, so 1.0000001 gives 0, -2 gives pi and 7 gives pi/2;
    // NaN is not clamped.
    EXPECT_EQ(MMath::ACos(1.0000001), 0.0);
    EXPECT_EQ(MMath::ACos(-2.0), kPi);
    EXPECT_EQ(MMath::ASin(7.0f), static_cast<float>(kPi / 2));
    EXPECT_TRUE(std::isnan(MMath::ACos(kNaN)));

    // The double forms snap results within tolerance onto 0, 1 or -1 exactly.
    EXPECT_EQ(MMath::Cos(kPi / 2), 0.0);
    EXPECT_EQ(MMath::Cos(kPi), -1.0);
    EXPECT_EQ(MMath::Sin(kPi / 2 + 1e-5), 1.0);  // 1 - 5e-11
    EXPECT_EQ(MMath::Sin(kPi), 0.0);
    // The float form computes in float: cos of the float nearest pi/2 is
    // -4.4e-8, outside the tolerance.
    EXPECT_EQ(MMath::Cos(static_cast<float>(kPi / 2)), std::cos(static_cast<float>(kPi / 2)));
    EXPECT_EQ(MMath::Sin(0.0f), 0.0f);

    // Conversions use fixed factors, so results are compared exactly.
    EXPECT_EQ(MMath::GetDegreeFromRadian(1.0), 57.29577951308232);
    EXPECT_EQ(MMath::GetRadianFromDegree(180.0), 180.0 * 0.017453292519943295);
    double out = 0;
    MMath::LerpRealNumber(2.0, 4.0, 0.5, out);
    EXPECT_EQ(out, 3.0);
}

TEST(MMath, DecimalRounding) {
    // digits counts decimal places; a negative count rounds to tens, hundreds and so on, so 1234
    // to -2 gives 1200.
    struct Case {
        double x;
        int digits;
        double round, down, up;
    };
    // Round sends halves upward, so 2.5 gives 3 and -2.5 gives -2; RoundDown goes toward minus
    // infinity, so -0.004 gives -0.01; 0.125 is exact in binary, so it is a true tie at two
    // places.
    const Case cases[] = {
        {2.5, 0, 3.0, 2.0, 3.0},
        {-2.5, 0, -2.0, -3.0, -2.0},
        {2.0, 0, 2.0, 2.0, 3.0},
        {2.01, 1, 2.0, 2.0, 2.1},
        {1234.0, -2, 1200.0, 1200.0, 1300.0},
        {1250.0, -2, 1300.0, 1200.0, 1300.0},
        {0.125, 2, 0.13, 0.12, 0.13},
        {-0.004, 2, 0.0, -0.01, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " to " << c.digits);
        EXPECT_DOUBLE_EQ(MMath::Round(c.x, c.digits), c.round);
        EXPECT_DOUBLE_EQ(MMath::RoundDown(c.x, c.digits), c.down);
        EXPECT_DOUBLE_EQ(MMath::RoundUp(c.x, c.digits), c.up);
        // The float overload is checked against the same rows to float precision.
        EXPECT_FLOAT_EQ(MMath::Round(static_cast<float>(c.x), c.digits),
                        static_cast<float>(c.round));
    }
    // Infinity and NaN pass through unchanged.
    EXPECT_EQ(MMath::Round(kInf, 2), kInf);
    EXPECT_TRUE(std::isnan(MMath::Round(kNaN, 2)));
}
