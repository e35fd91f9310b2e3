// zel::lib::MMath: vector, matrix and scalar operations as static member
// templates, defined in MMath.cpp and explicitly instantiated for float and
// double (both exported). The float forms compute in float unless a comment
// says otherwise. Stateless; any thread.
#pragma once
#include "zel/export.h"

namespace zel::lib {

class ZEL_API MMath {
public:
    MMath() = default;

    // ---- scalars ----
    template <class T> static int IsZero(T x, T tol);          // -tol < x < tol
    template <class T> static int IsNotZero(T x, T tol);       // x > tol or x < -tol
    template <class T> static int IsEqual(T a, T b, T tol);    // -tol < a - b < tol
    template <class T> static T ACos(T x);                     // x clamped to [-1, 1]
    template <class T> static T ASin(T x);
    // sin/cos snapped to 0, 1, -1 within 1e-8 (compared in double for float).
    template <class T> static T Sin(T x);
    template <class T> static T Cos(T x);
    // Decimal rounding to `digits` places (negative: tens, hundreds, ...).
    // RoundUp adds a whole step before the floor: RoundUp(2.0, 0) is 3.0.
    template <class T> static T Round(T x, int digits);
    template <class T> static T RoundDown(T x, int digits);
    template <class T> static T RoundUp(T x, int digits);
    static double GetDegreeFromRadian(double rad);   // rad * 57.29577951308232
    static double GetRadianFromDegree(double deg);   // deg * 0.017453292519943295
    template <class T> static void LerpRealNumber(T a, T b, T t, T& out);  // (b - a) * t + a
};

#define ZEL_MMATH_SCALAR_DECL(EXT, T)                                   \
    EXT template int MMath::IsZero<T>(T, T);                            \
    EXT template int MMath::IsNotZero<T>(T, T);                         \
    EXT template int MMath::IsEqual<T>(T, T, T);                        \
    EXT template T MMath::ACos<T>(T);                                   \
    EXT template T MMath::ASin<T>(T);                                   \
    EXT template T MMath::Sin<T>(T);                                    \
    EXT template T MMath::Cos<T>(T);                                    \
    EXT template T MMath::Round<T>(T, int);                             \
    EXT template T MMath::RoundDown<T>(T, int);                         \
    EXT template T MMath::RoundUp<T>(T, int);                           \
    EXT template void MMath::LerpRealNumber<T>(T, T, T, T&);

ZEL_MMATH_SCALAR_DECL(extern, float)
ZEL_MMATH_SCALAR_DECL(extern, double)

}  // namespace zel::lib
