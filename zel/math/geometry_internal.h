// Small vector helpers shared by the geometry sources (not installed).
#pragma once
#include <cmath>

namespace zel::lib::geom {

// atan(1) is pi/4, so pi is recomputed at every call rather than stored.
inline double pi() { return 4.0 * std::atan(1.0); }
inline double to_radian(double deg) { return deg * pi() / 180.0; }
inline double to_degree(double rad) { return rad * 180.0 / pi(); }

inline double dot2(const double u[2], const double v[2]) { return u[0] * v[0] + u[1] * v[1]; }
inline double length2(const double u[2]) { return std::sqrt(dot2(u, u)); }
inline void sub2(const double a[2], const double b[2], double out[2]) {
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
}

inline double dot3(const double u[3], const double v[3]) {
    return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
}
inline double length3(const double u[3]) { return std::sqrt(dot3(u, u)); }
inline void sub3(const double a[3], const double b[3], double out[3]) {
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
    out[2] = a[2] - b[2];
}
// All three components are formed before any is written, so out may be u or v itself.
inline void cross3(const double u[3], const double v[3], double out[3]) {
    const double x = u[1] * v[2] - u[2] * v[1];
    const double y = u[2] * v[0] - u[0] * v[2];
    const double z = u[0] * v[1] - u[1] * v[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}
// Divides u by its length; false (u unchanged) when the length is below 1e-8.
inline bool unit3(double u[3]) {
    // On false u keeps its values, so callers must test the result before they use u as a
    // direction.
    const double l = length3(u);
    if (l < 1e-8) return false;
    u[0] /= l;
    u[1] /= l;
    u[2] /= l;
    return true;
}

}  // namespace zel::lib::geom
