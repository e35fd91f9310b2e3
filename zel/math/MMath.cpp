/*
 * Scalar members of MMath: strict tolerance tests, clamped arc cosine and arc sine, snapped sine
 * and cosine, decimal rounding through a power of ten and interpolation, defined here for float
 * and double.
 */
#include "zel/math/MMath.h"

#include <cmath>

#include "zel/math/MMath_detail.h"

namespace zel::lib {

// ---- scalars ----

template <class T>
int MMath::IsZero(T x, T tol) {
    // The bounds are strict, so x equal to ±tol counts as non-zero, and tol 0 gives 0 for every x.
    return (x > -tol && x < tol) ? 1 : 0;
}

template <class T>
int MMath::IsNotZero(T x, T tol) {
    return (x > tol || x < -tol) ? 1 : 0;
}

template <class T>
int MMath::IsEqual(T a, T b, T tol) {
    T d = a - b;
    return (d > -tol && d < tol) ? 1 : 0;
}

template <class T>
static T Clamp1(T x) {
    if (x > T(1)) return T(1);
    if (x < T(-1)) return T(-1);
    return x;
}

template <class T>
T MMath::ACos(T x) {
    return std::acos(Clamp1(x));
}

template <class T>
T MMath::ASin(T x) {
    return std::asin(Clamp1(x));
}

template <class T>
T MMath::Sin(T x) {
    return mmath_detail::SnapUnit<T>(std::sin(x));
}

template <class T>
T MMath::Cos(T x) {
    return mmath_detail::SnapUnit<T>(std::cos(x));
}

// 10^|digits| by repeated squaring in T.
template <class T>
static T PowerOfTen(int digits) {
    // The magnitude is negated in unsigned, so INT_MIN does not overflow; digits -3 gives n = 3.
    unsigned n = digits < 0 ? 0u - static_cast<unsigned>(digits) : static_cast<unsigned>(digits);
    T result = T(1), base = T(10);
    while (n) {
        if (n & 1u) result *= base;
        base *= base;
        n >>= 1;
    }
    return result;
}

template <class T>
static T RoundWith(T x, int digits, T c) {
    T p = PowerOfTen<T>(digits);
    T s = digits >= 0 ? p : T(1) / p;
    // Round(1.234, 2): floor(123.4 + 0.5) = 123, then 1.23; Round(1234, -2): floor(12.34 + 0.5) =
    // 12, then 1200.
    T y = std::floor(x * s + c);
    return digits <= 0 ? y * p : y * (T(1) / p);
}

template <class T>
T MMath::Round(T x, int digits) {
    return RoundWith<T>(x, digits, T(0.5));
}

template <class T>
T MMath::RoundDown(T x, int digits) {
    return RoundWith<T>(x, digits, T(0));
}

template <class T>
T MMath::RoundUp(T x, int digits) {
    return RoundWith<T>(x, digits, T(1));
}

double MMath::GetDegreeFromRadian(double rad) { return rad * 57.29577951308232; }
double MMath::GetRadianFromDegree(double deg) { return deg * 0.017453292519943295; }

template <class T>
void MMath::LerpRealNumber(T a, T b, T t, T& out) {
    out = (b - a) * t + a;
}

// With EXT empty, these lines define the float and double instantiations that the header declares
// extern.
ZEL_MMATH_SCALAR_DECL(, float)
ZEL_MMATH_SCALAR_DECL(, double)

}  // namespace zel::lib
