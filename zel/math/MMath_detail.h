// Kernels shared by the MMath sources (not part of the public interface).
// Everything here computes in the element type T; the constants are the
// library's fixed values in each precision.
#pragma once
#include <cmath>

namespace zel::lib::mmath_detail {

template <class T> struct K;

template <> struct K<double> {
    static constexpr double zero = 1e-8;                    // fixed zero tolerance
    static constexpr double deg2rad = 0.017453292519943295; // radians per degree
    static constexpr double rad2deg = 57.29577951308232;    // degrees per radian
};

template <> struct K<float> {
    static constexpr float zero = static_cast<float>(1e-8);
    static constexpr float deg2rad = 0.017453292f;
    static constexpr float rad2deg = 57.295780181884766f;
};

// A point a + t (b - a) lies on the segment for t in [kTMin, kTMax].
template <class T> inline constexpr T kTMin = static_cast<T>(-1e-8);
template <class T> inline constexpr T kTMax = static_cast<T>(1.00000001);

// Snapping of a sine or cosine value to 0, 1 or -1 when within 1e-8 of it;
// the comparisons are made in double for both precisions.
template <class T> inline T SnapUnit(T value) {
    double v = value;
    if (std::fabs(v) < 1e-8) v = 0.0;
    if (std::fabs(1.0 - v) < 1e-8) v = 1.0;
    if (std::fabs(v + 1.0) < 1e-8) return T(-1);
    return static_cast<T>(v);
}

// -tol < x < tol with the fixed tolerance.
template <class T> inline bool NearZero(T x) { return x > -K<T>::zero && x < K<T>::zero; }

template <class T> inline T Dot2(const T* a, const T* b) { return a[0] * b[0] + a[1] * b[1]; }
template <class T> inline T Dot3(const T* a, const T* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
template <class T> inline T Len2(const T* v) { return std::sqrt(Dot2(v, v)); }
template <class T> inline T Len3(const T* v) { return std::sqrt(Dot3(v, v)); }

template <class T> inline void Sub2(const T* a, const T* b, T* out) {
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
}
template <class T> inline void Sub3(const T* a, const T* b, T* out) {
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
    out[2] = a[2] - b[2];
}

// out may alias a or b.
template <class T> inline void Cross3(const T* a, const T* b, T* out) {
    T x = a[1] * b[2] - a[2] * b[1];
    T y = a[2] * b[0] - a[0] * b[2];
    T z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// Unit vector of v into out (which may alias v); 0 and out untouched when
// the length is within the zero tolerance.
template <class T> inline int Normalize2(const T* v, T* out) {
    T len = Len2(v);
    if (NearZero(len)) return 0;
    out[0] = v[0] / len;
    out[1] = v[1] / len;
    return 1;
}
template <class T> inline int Normalize3(const T* v, T* out) {
    T len = Len3(v);
    if (NearZero(len)) return 0;
    out[0] = v[0] / len;
    out[1] = v[1] / len;
    out[2] = v[2] / len;
    return 1;
}

// Cosine of the angle between two vectors from their dot product and squared
// lengths, clamped to [-1, 1]. The lengths are multiplied under one square
// root (exact for parallel vectors such as (1, 1) and (2, 2)) unless that
// product overflows or underflows. A zero vector gives NaN.
template <class T> inline T Cosine(T dot, T aa, T bb) {
    T p = aa * bb;
    T len = std::isnormal(p) ? std::sqrt(p) : std::sqrt(aa) * std::sqrt(bb);
    T c = dot / len;
    if (c > T(1)) return T(1);
    if (c < T(-1)) return T(-1);
    return c;
}

// Unsigned angle in degrees between two 3D vectors.
template <class T> inline T Angle3(const T* a, const T* b) {
    return std::acos(Cosine(Dot3(a, b), Dot3(a, a), Dot3(b, b))) * K<T>::rad2deg;
}

// Signed angle in degrees from a to b, in (-180, 180].
template <class T> inline T Angle2(const T* a, const T* b) {
    T deg = std::acos(Cosine(Dot2(a, b), Dot2(a, a), Dot2(b, b))) * K<T>::rad2deg;
    return (a[0] * b[1] - a[1] * b[0] < T(0)) ? -deg : deg;
}

// out = M v for a 3x3 matrix; out may alias v.
template <class T> inline void MatVec3(const T (*M)[3], const T* v, T* out) {
    T x = M[0][0] * v[0] + M[0][1] * v[1] + M[0][2] * v[2];
    T y = M[1][0] * v[0] + M[1][1] * v[1] + M[1][2] * v[2];
    T z = M[2][0] * v[0] + M[2][1] * v[1] + M[2][2] * v[2];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

}  // namespace zel::lib::mmath_detail
