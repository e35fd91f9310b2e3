// zel::lib::MMathFunc: static-only numerics in double precision. Results are
// int 1/0. Tolerances: 1e-8 for values, 1e-12 for squared lengths, and the
// host-adjustable m_NormalZero (initially 1e-15), read at every call.
// The angle constants m_pi, m_trang and m_trrad are computed at library load.
// Stateless apart from those public statics; any thread (m_NormalZero is
// written by the host's thread only).
#pragma once
#include "zel/export.h"

namespace zel::lib {

class ZEL_API MMathFunc {
public:
    MMathFunc() = default;
    virtual ~MMathFunc();

    static double m_pi;          // 4 * atan(1.0)
    static double m_trang;       // 180 / m_pi, degrees per radian
    static double m_trrad;       // m_pi / 180, radians per degree
    static double m_NormalZero;  // 1e-15 until the host changes it

    // ---- scalar tests and helpers ----
    static int IsZero(double x);              // -1e-8 < x < 1e-8
    static int IsZero(const double v[3]);     // x^2 + y^2 + z^2 < 1e-12
    static int IsEqual(double a, double b);   // -1e-8 < a - b < 1e-8
    static double NonZero();                  // 1e-8
    static double SquareNonZero();            // 1e-12
    static void MakeNonZero(double& x);       // |x| < 1e-8 becomes +1e-8
    static void MakeNonZero(double v[3]);     // squared length < 1e-12 becomes (0, 0, 1e-8)
    static int mathAbs(int x);
    static double mathAbs(double x);          // clears the sign bit
    static double mathSqrt(double x);         // sqrt(max(x, 0))
    static double mathSin(double x);          // snapped to 0, 1, -1 within m_NormalZero
    static double mathCos(double x);
    static double mathLerp(double a, double b, double t);
    static void mathLerp(const double a[3], const double b[3], double t, double out[3]);
    // Empirical open-air temperature for a month, day, p and h.
    static double calOpenAirTemperature(int month, int day, double p, double h);
};

}  // namespace zel::lib
