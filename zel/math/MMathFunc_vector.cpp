// Vector arithmetic, normalisation and direction angles of MMathFunc.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "zel/math/MMath.h"
#include "zel/math/MMathFunc.h"

namespace zel::lib {

namespace {

double Clamp1(double c) {
    // Keeps rounded cosines inside the domain of the arc cosine.
    if (c > 1.0) return 1.0;
    if (c < -1.0) return -1.0;
    return c;
}

}  // namespace

void MMathFunc::Add(double a[3], const double b[3]) {
    for (int i = 0; i < 3; ++i) a[i] += b[i];
}

void MMathFunc::Subtract(double a[3], const double b[3]) {
    for (int i = 0; i < 3; ++i) a[i] -= b[i];
}

void MMathFunc::Add(const double a[3], const double b[3], double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = a[i] + b[i];
}

// Returns out so that calls can be nested.
double* MMathFunc::VectorAdd(const double a[3], const double b[3], double out[3]) {
    Add(a, b, out);
    return out;
}

double* MMathFunc::VectorSubtract(const double a[3], const double b[3], double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
    return out;
}

void MMathFunc::Multiply(double v[3], double s) {
    for (int i = 0; i < 3; ++i) v[i] *= s;
}

void MMathFunc::Multiply(const double v[3], double s, double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = v[i] * s;
}

double* MMathFunc::VectorMult(const double v[3], double s, double out[3]) {
    Multiply(v, s, out);
    return out;
}

void MMathFunc::Copy(double x, double y, double z, double out[3]) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

void MMathFunc::Copy(const double* src, double* dst, int n) {
    // memmove allows src and dst to overlap; a count of zero or less copies nothing.
    if (n > 0) std::memmove(dst, src, sizeof(double) * static_cast<size_t>(n));
}

double MMathFunc::Length(const double v[3]) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

double MMathFunc::mathLength(double x, double y, double z) {
    return mathSqrt(x * x + y * y + z * z);
}

double MMathFunc::mathLength(double x1, double y1, double x2, double y2) {
    double dx = x2 - x1, dy = y2 - y1;
    return mathSqrt(dx * dx + dy * dy);
}

double MMathFunc::mathLength(double x1, double y1, double z1, double x2, double y2, double z2) {
    return mathLength(x2 - x1, y2 - y1, z2 - z1);
}

double MMathFunc::mathLength(const double p[3], const double q[3]) {
    return mathLength(p[0], p[1], p[2], q[0], q[1], q[2]);
}

double MMathFunc::mathDistanceToPoint(const double p[3], const double q[3]) {
    return std::sqrt(PointSquareDistance(p, q));
}

double MMathFunc::PointSquareDistance(const double p[3], const double q[3]) {
    double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
    return dx * dx + dy * dy + dz * dz;
}

double MMathFunc::Dot(const double a[3], const double b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double MMathFunc::mathDot(double ux, double uy, double vx, double vy) {
    // The result is clamped, so it only suits unit vectors whose dot product feeds an arc cosine.
    return Clamp1(ux * vx + uy * vy);
}

double MMathFunc::mathDot(const double a[3], const double b[3]) { return Clamp1(Dot(a, b)); }

double* MMathFunc::VectorCross(const double a[3], const double b[3], double out[3]) {
    // The components go to temporaries, so out may alias a or b.
    double x = a[1] * b[2] - a[2] * b[1];
    double y = a[2] * b[0] - a[0] * b[2];
    double z = a[0] * b[1] - a[1] * b[0];
    Copy(x, y, z, out);
    return out;
}

void MMathFunc::mathVecCross(const double a[3], const double b[3], double out[3]) {
    VectorCross(a, b, out);
}

void MMathFunc::mathMid(const double a[3], const double b[3], double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = (a[i] + b[i]) * 0.5;
}

void MMathFunc::mathReverse(const double v[3], double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = -v[i];
}

void MMathFunc::mathReverse(double v[3]) { mathReverse(v, v); }

void MMathFunc::mathGetVectorDirectionPoint(const double p[3], const double dir[3], double t,
                                            double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = p[i] + t * dir[i];
}

void MMathFunc::mathNormal(const double a[3], const double b[3], const double c[3], double out[3]) {
    double u[3], v[3];
    VectorSubtract(b, a, u);
    VectorSubtract(c, a, v);
    // The normal is not normalised. Its length is twice the triangle area, and its direction
    // follows the order a, b, c.
    VectorCross(u, v, out);
}

void MMathFunc::mathNormal(const double a[3], const double b[3], double out[3]) {
    VectorCross(a, b, out);
}

void MMathFunc::mathDir(const double a[3], const double b[3], double out[3]) {
    // The result points from b to a.
    VectorSubtract(a, b, out);
}

void MMathFunc::Get4thPoint(const double a[3], const double b[3], const double c[3],
                            double out[3]) {
    // Completes the parallelogram with b opposite the new point. Example: a = (0,0,0), b =
    // (1,0,0), c = (1,1,0) give (0,1,0).
    for (int i = 0; i < 3; ++i) out[i] = a[i] + c[i] - b[i];
}

double* MMathFunc::VectorNormalise(double v[3]) {
    Multiply(v, 1.0 / Length(v));
    return v;
}

int MMathFunc::Normalize(double v[3]) {
    double len = Length(v);
    // A very short vector is scaled up by 1000 first; the direction is unchanged. Example: (5e-7,
    // 0, 0) becomes (5e-4, 0, 0) and then (1, 0, 0), returning 1.
    if (len < 1e-6) {
        Multiply(v, 1000.0);
        len = Length(v);
    }
    for (int i = 0; i < 3; ++i) v[i] /= len;
    return len >= 1e-10 ? 1 : 0;
}

int MMathFunc::Normalize2(double v[2]) {
    double len = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    if (len < 1e-6) {
        v[0] *= 1000.0;
        v[1] *= 1000.0;
        len = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    }
    v[0] /= len;
    v[1] /= len;
    return len >= 1e-10 ? 1 : 0;
}

int MMathFunc::mathNormalize(double x, double y, double& nx, double& ny) {
    // Unlike the array form, the outputs are zeroed when the vector is too short.
    nx = ny = 0.0;
    double len = std::sqrt(x * x + y * y);
    if (len < m_NormalZero) return 0;
    nx = x / len;
    ny = y / len;
    return 1;
}

int MMathFunc::mathNormalize(double x, double y, double z, double& nx, double& ny, double& nz) {
    nx = ny = nz = 0.0;
    double len = std::sqrt(x * x + y * y + z * z);
    if (len < m_NormalZero) return 0;
    nx = x / len;
    ny = y / len;
    nz = z / len;
    return 1;
}

int MMathFunc::mathNormalize(const double v[3], double out[3]) {
    double len = Length(v);
    if (len < m_NormalZero) return 0;
    Copy(v[0] / len, v[1] / len, v[2] / len, out);
    return 1;
}

double MMathFunc::GetAngle(double x, double y) {
    if (x == 0.0) {
        if (y == 0.0) return 0.0;
        return y > 0.0 ? 90.0 : 270.0;
    }
    // The result is in degrees in [0, 360), with the quadrant fixed by the sign of x. Example:
    // (-1, -1) gives atan = 45 plus 180, which is 225.
    double a = std::atan(y / x) * m_trang;
    if (x > 0.0) return a < 0.0 ? a + 360.0 : a;
    return a + 180.0;
}

double MMathFunc::GetAngle(double x1, double y1, double x2, double y2, int full) {
    const double eps = m_NormalZero;
    double dx = x1 - x2, dy = y1 - y2;
    // Points closer than 0.001 give 0.
    if (std::sqrt(dx * dx + dy * dy) < 0.001) return 0.0;
    if (std::fabs(dx) < eps) {
        if (dy < -eps) return 90.0;
        return full ? 270.0 : -90.0;
    }
    if (std::fabs(dy) < eps) return (dx >= -eps && full) ? 180.0 : 0.0;
    // Without full this is the slope angle, in (-90, 90) except for the fixed vertical answers.
    // With full the branches give the direction from point 1 to point 2 in [0, 360). Example: (x1,
    // y1) = (0, 0) and (x2, y2) = (1, -1) give 315.
    double theta = std::atan(dy / dx) * m_trang;
    if (!full) return theta;
    double t = std::fabs(theta);
    if (dx < 0.0 && dy < 0.0) return t;
    if (dx < 0.0 && dy > 0.0) return 360.0 - t;
    if (dx > 0.0 && dy > 0.0) return 180.0 + t;
    return 180.0 - t;
}

double MMathFunc::GetRadian(const double p[2], const double q[2]) {
    double d[2] = {q[0] - p[0], q[1] - p[1]};
    if (!Normalize2(d)) return 0.0;
    double theta = MMath::ACos(d[0]);
    if (d[1] < 0.0) {
        theta = 2.0 * m_pi - theta;
        // Rounding can bring 2 pi back; it wraps to 0 to keep the range [0, 2 pi).
        if (theta >= 2.0 * m_pi) theta = 0.0;
    }
    return theta;
}

int MMathFunc::GetRefDir(const double v[3], double out[3]) {
    int small = 0, first = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(v[i]) < 1e-12)
            ++small;
        else if (first < 0)
            first = i;
    }
    if (small == 3) return 0;
    double r[3] = {0.0, 0.0, 0.0};
    // With one nonzero component, the next axis is already perpendicular. Otherwise (v2 v1, v0 v2,
    // -2 v0 v1) has zero dot product with v. Example: v = (1, 2, 3) gives (6, 3, -4).
    if (small == 2)
        r[(first + 1) % 3] = 1.0;
    else
        Copy(v[2] * v[1], v[0] * v[2], -2.0 * v[0] * v[1], r);
    Normalize(r);
    Copy(r, out, 3);
    return 1;
}

double MMathFunc::mathCrossAngle2D(double ux, double uy, double vx, double vy) {
    // Inputs are taken as unit vectors; no normalisation is done here.
    return MMath::ACos(ux * vx + uy * vy) * m_trang;
}

double MMathFunc::mathCrossAngle(const double a[3], const double b[3]) {
    double la = Length(a), lb = Length(b);
    // A vector shorter than m_NormalZero gives angle 0.
    if (la < m_NormalZero || lb < m_NormalZero) return 0.0;
    return MMath::ACos(Dot(a, b) / (la * lb)) * m_trang;
}

double MMathFunc::mathCrossAngle(double ax, double ay, double az, double bx, double by, double bz) {
    const double a[3] = {ax, ay, az}, b[3] = {bx, by, bz};
    return mathCrossAngle(a, b);
}

double MMathFunc::mathCrossAngleNormalize(const double a[3], const double b[3]) {
    // Copies keep the caller's vectors unchanged.
    double na[3] = {a[0], a[1], a[2]}, nb[3] = {b[0], b[1], b[2]};
    mathNormalize(na, na);
    mathNormalize(nb, nb);
    return mathCrossAngle(na, nb);
}

double MMathFunc::mathCrossAngle2D(const double a[3], const double b[3]) {
    double theta = MMath::ACos(Dot(a, b)) * m_trang;
    double z = a[0] * b[1] - a[1] * b[0];
    // The sign comes from the z of a x b, positive counter-clockwise from a to b in the x-y plane.
    return z > 0.0 ? theta : -theta;
}

double MMathFunc::mathCrossAngleNormalizeWithSign(const double a[3], const double b[3]) {
    double theta = mathCrossAngleNormalize(a, b);
    double n[3];
    VectorCross(a, b, n);
    // The sign is taken from the first component of a x b above 1e-10, checked in the order z, x,
    // y.
    for (int i : {2, 0, 1}) {
        if (std::fabs(n[i]) > 1e-10) return n[i] < 0.0 ? -theta : theta;
    }
    return n[1] < 0.0 ? -theta : theta;
}

double MMathFunc::mathCrossAngle(const double a[3], const double b[3], const double ref[3]) {
    double theta = mathCrossAngle(a, b);
    double n[3];
    VectorCross(a, b, n);
    // When a x b points more than 90 degrees away from ref, the angle is measured the other way
    // round, giving a result in [0, 360).
    return mathCrossAngle(ref, n) > 90.0 ? 360.0 - theta : theta;
}

void MMathFunc::mathVec2Ang(double x, double y, double z, double& a1, double& a2) {
    a1 = a2 = 0.0;
    double ryz = std::sqrt(y * y + z * z);
    // These are the same alpha and beta as in mathRotate, with a1 negated at the end. Example: (0,
    // 1, 0) gives a1 = -90 and a2 = 0.
    if (ryz >= 1e-15) {
        a1 = MMath::ASin(y / ryz) * m_trang;
        if (z < 0.0) a1 = 180.0 - a1;
    }
    double len = std::sqrt(x * x + y * y + z * z);
    if (len >= 1e-15) a2 = MMath::ASin(x / len) * m_trang;
    a1 = -a1;
}

int MMathFunc::math_ccw(double x1, double y1, double x2, double y2, double x3, double y3) {
    // det is the cross product of (p2 - p1) and (p3 - p1): 1 for a left turn, -1 for a right turn,
    // and 0 when collinear within 1e-10. Example: (0,0), (1,0), (0,1) give 1.
    double det = (x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1);
    if (std::fabs(det) < 1e-10) return 0;
    return det > 0.0 ? 1 : -1;
}

}  // namespace zel::lib
