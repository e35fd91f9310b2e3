/*
 * Sets up the statics of MMathFunc and defines its scalar helpers: near-zero tests and clamps,
 * sine and cosine snapped to exact values, interpolation, and an empirical temperature formula.
 * The angle constants start at 0 and are filled in by a load step, so any code that reads them
 * before that step sees zero.
 */
#include "zel/math/MMathFunc.h"

#include <cmath>

#include "zel/frame/load.h"

namespace zel::lib {

double MMathFunc::m_pi = 0.0;
double MMathFunc::m_trang = 0.0;
double MMathFunc::m_trrad = 0.0;
double MMathFunc::m_NormalZero = 1e-15;

ZEL_LOAD_STEP(ZEL_LOAD_PRIORITY_ANGLE_CONSTANTS, angle_constants) {
    MMathFunc::m_pi = 4.0 * std::atan(1.0);
    MMathFunc::m_trang = 180.0 / MMathFunc::m_pi;
    MMathFunc::m_trrad = MMathFunc::m_pi / 180.0;
}

MMathFunc::~MMathFunc() = default;

int MMathFunc::IsZero(double x) { return (x > -1e-8 && x < 1e-8) ? 1 : 0; }
int MMathFunc::IsZero(const double v[3]) {
    return (v[0] * v[0] + v[1] * v[1] + v[2] * v[2] < 1e-12) ? 1 : 0;
}
int MMathFunc::IsEqual(double a, double b) {
    double d = a - b;
    return (d > -1e-8 && d < 1e-8) ? 1 : 0;
}
double MMathFunc::NonZero() { return 1e-8; }
double MMathFunc::SquareNonZero() { return 1e-12; }

void MMathFunc::MakeNonZero(double& x) {
    if (x > -1e-8 && x < 1e-8) x = 1e-8;
}

void MMathFunc::MakeNonZero(double v[3]) {
    if (v[0] * v[0] + v[1] * v[1] + v[2] * v[2] < 1e-12) {
        v[0] = 0.0;
        v[1] = 0.0;
        v[2] = 1e-8;
    }
}

// The most negative int has no positive counterpart; it is returned as it
// is (the two's-complement negation) instead of overflowing.
int MMathFunc::mathAbs(int x) { return x < 0 ? static_cast<int>(0u - static_cast<unsigned>(x)) : x; }
double MMathFunc::mathAbs(double x) { return std::fabs(x); }
double MMathFunc::mathSqrt(double x) { return x > 0.0 ? std::sqrt(x) : 0.0; }

// Results within tol of 0, 1 or -1 become exactly that value. For example, sin(m_pi) is about
// 1.2e-16, which is below 1e-15, so it returns 0.
static double Snap(double v, double tol) {
    if (std::fabs(v) < tol) v = 0.0;
    if (std::fabs(1.0 - v) < tol) v = 1.0;
    if (std::fabs(v + 1.0) < tol) return -1.0;
    return v;
}

double MMathFunc::mathSin(double x) { return Snap(std::sin(x), m_NormalZero); }
double MMathFunc::mathCos(double x) { return Snap(std::cos(x), m_NormalZero); }

double MMathFunc::mathLerp(double a, double b, double t) { return a + (b - a) * t; }

void MMathFunc::mathLerp(const double a[3], const double b[3], double t, double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = a[i] + (b[i] - a[i]) * t;
}

double MMathFunc::calOpenAirTemperature(int month, int day, double p, double h) {
    int days;
    // Month length for the day fraction: 28 for February, 30 for the 30-day months and for months
    // below 0 or above 13, otherwise 31.
    if (month == 2)
        days = 28;
    else if (month < 0 || month > 13 || month == 4 || month == 6 || month == 9 || month == 11)
        days = 30;
    else
        days = 31;
    // Fractional month, e.g. month 3, day 15 gives 3 + 15/31 ≈ 3.48.
    double t = month + static_cast<double>(day) / days;
    double s;
    // s folds the year around t = 8: t = 1 gives 3, t = 5 gives 5, and t = 10 gives 6.
    if (t <= 2)
        s = 4 - t;
    else if (t <= 8)
        s = t;
    else
        s = 16 - t;
    // The slope of the p term changes at p = 35, which is also the reference point of the (p - 35)
    // factor.
    double k = (p < 35) ? s * 0.212 - 1.864 : s * 0.076 - 1.355;
    return (p - 35) * k + (s * 4.354 - 6.007) - h * 0.006;
}

}  // namespace zel::lib
