// Distances, line intersections and plane equations of MMathFunc.
#include <cmath>

#include "zel/math/MMathFunc.h"

namespace zel::lib {

namespace {

// Unit direction from a to b; the zero vector (and false) when |b - a| is
// below m_NormalZero.
bool UnitDir(const double a[3], const double b[3], double d[3]) {
    double v[3];
    MMathFunc::VectorSubtract(b, a, v);
    // The three-array mathNormalize returns 0 without writing its output when the length is below
    // m_NormalZero, so d is zeroed first; that is what gives the zero vector on a collapsed
    // segment.
    d[0] = d[1] = d[2] = 0.0;
    return MMathFunc::mathNormalize(v, d) != 0;
}

// Index of the largest-magnitude component of n, ties going to z, then y.
int LargestAxis(const double n[3]) {
    double ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    // Example: for n = (1, -3, 3), az = 3 ties ay = 3, so axis 2 wins; the chosen axis gives the
    // largest available determinant for SolveParam.
    if (az >= ay && az >= ax) return 2;
    if (ay >= ax) return 1;
    return 0;
}

// Steps shared by the 3D line intersections: unit directions d1, d2, their
// cross product n, and the distance between the lines. 0 on a short line,
// parallel lines or a distance above tol.
int PrepareLines(const double p1[3], const double p2[3], const double q1[3], const double q2[3],
                 double tol, double& dist, double d1[3], double d2[3], double n[3]) {
    // On a short segment dist is not written; it is written on every later path, including when
    // the lines end up farther apart than tol.
    if (!UnitDir(p1, p2, d1) || !UnitDir(q1, q2, d2)) return 0;
    MMathFunc::VectorCross(d1, d2, n);
    double ln = MMathFunc::Length(n);
    // With unit directions, |n| is the sine of the angle between the lines, so below 0.0001 they
    // count as parallel and the Cramer determinant would be near zero.
    if (ln < 0.0001) return 0;
    double r[3];
    MMathFunc::VectorSubtract(q1, p1, r);
    // The offset r is projected onto the common perpendicular. Example: the x-axis and a line
    // along y through (0, 0, 2) give n = (0, 0, 1), r = (0, 0, 2) and dist = 2.
    dist = std::fabs(MMathFunc::Dot(r, n)) / ln;
    return dist > tol ? 0 : 1;
}

// Solves p1 + t d1 = q1 + s d2 in the two coordinates that leave out axis k:
// the multiplier of d (d1 for t, d2 for s) comes from Cramer's rule with the
// determinant n[k]. r = q1 - p1.
double SolveParam(const double d[3], const double r[3], const double n[3], int k) {
    // Passing d2 gives t, the parameter on the p-line; passing d1 gives s, the parameter on the
    // q-line. Both are lengths because the directions are unit. Example: p along x from the origin
    // and q along y from (2, -1, 0) give k = 2, r = (2, -1, 0), t = 2 and s = 1, and both meet at
    // (2, 0, 0).
    int i = (k + 1) % 3, j = (k + 2) % 3;
    return (d[j] * r[i] - d[i] * r[j]) / n[k];
}

// The tolerance is relative to the segment length. For len = 10, t must lie in [-1e-6, 10.000001].
bool WithinSegment(double t, double len) { return t >= -len * 1e-7 && t <= len + len * 1e-7; }

}  // namespace

double MMathFunc::PointLineSquareDistance3D(const double p[3], const double a[3], const double b[3],
                                            double& t, double foot[3]) {
    double ab[3], ap[3];
    VectorSubtract(b, a, ab);
    VectorSubtract(p, a, ap);
    // t is the fraction along ab, 0 at a and 1 at b, and is not clamped, so the foot can lie
    // beyond either end. The squared distance is returned.
    t = Dot(ap, ab) / Dot(ab, ab);
    mathGetVectorDirectionPoint(a, ab, t, foot);
    return PointSquareDistance(p, foot);
}

double MMathFunc::mathDistanceFromIntersectPointToLine(const double a[3], const double b[3],
                                                       const double p[3]) {
    double d[3];
    UnitDir(a, b, d);
    const double eps = m_NormalZero;
    // A zero d here means a and b are closer than m_NormalZero, so the distance is taken to a
    // alone.
    if (std::fabs(d[0]) < eps && std::fabs(d[1]) < eps && std::fabs(d[2]) < eps)
        return mathLength(p, a);
    double ap[3], foot[3];
    VectorSubtract(p, a, ap);
    // d is unit, so Dot(d, d) is about 1 and the foot is on the infinite line through a and b, not
    // clamped to the segment.
    mathGetVectorDirectionPoint(a, d, Dot(ap, d) / Dot(d, d), foot);
    return mathLength(p, foot);
}

double MMathFunc::mathDistanceToPlane(double A, double B, double C, double D, double x, double y,
                                      double z) {
    double s = mathDistanceToPlaneWithSign(A, B, C, D, x, y, z);
    // For a collapsed normal the signed form returns -1.0. Passing it through keeps that flag,
    // where fabs would turn it into 1.
    if (std::sqrt(A * A + B * B + C * C) < m_NormalZero) return s;
    return std::fabs(s);
}

double MMathFunc::mathDistanceToPlaneWithSign(double A, double B, double C, double D, double x,
                                              double y, double z) {
    double len = std::sqrt(A * A + B * B + C * C);
    if (len < m_NormalZero) return -1.0;
    // The result is positive on the side the normal (A, B, C) points to. Example: plane (0, 0, 2,
    // -4), which is z = 2, and the point z = 5 give (10 - 4) / 2 = 3.
    return (A * x + B * y + C * z + D) / len;
}

int MMathFunc::mathLineEq2D(const double p[2], const double q[2], double& a, double& b, double& c) {
    a = b = c = 0.0;
    double len = mathLength(p[0], p[1], q[0], q[1]);
    if (len < m_NormalZero) return 0;
    // (a, b) is the unit normal (dy, -dx) / len, turned clockwise from the direction p to q. c
    // puts p on the line, so a x + b y + c is a signed distance. Example: p = (0, 0), q = (2, 0)
    // give a = 0, b = -1, c = 0.
    a = (q[1] - p[1]) / len;
    b = (p[0] - q[0]) / len;
    c = -(a * p[0] + b * p[1]);
    return 1;
}

double MMathFunc::mathPLCrossPoint2D(double x1, double y1, double x2, double y2, double px,
                                     double py, double& fx, double& fy) {
    double ux, uy;
    if (!mathNormalize(x2 - x1, y2 - y1, ux, uy)) {
        fx = x1;
        fy = y1;
        return 0.0;
    }
    // t is the signed length from (x1, y1) to the foot along the unit direction. Example: segment
    // (0, 0)-(2, 0) and point (3, 5) give t = 3 and foot (3, 0).
    double t = (px - x1) * ux + (py - y1) * uy;
    fx = x1 + t * ux;
    fy = y1 + t * uy;
    return t;
}

int MMathFunc::mathPLCrossPoint(double ox, double oy, double oz, double dx, double dy, double dz,
                                double px, double py, double pz, double& fx, double& fy, double& fz,
                                double& t) {
    double dd = dx * dx + dy * dy + dz * dz;
    t = 0.0;
    if (std::sqrt(dd) < m_NormalZero) {
        fx = ox;
        fy = oy;
        fz = oz;
        return 0;
    }
    // The direction is not normalised, so t is measured in multiples of (dx, dy, dz). Example: d =
    // (2, 0, 0) and a point 4 along x from the origin give t = 2.
    t = ((px - ox) * dx + (py - oy) * dy + (pz - oz) * dz) / dd;
    fx = ox + t * dx;
    fy = oy + t * dy;
    fz = oz + t * dz;
    return 1;
}

int MMathFunc::mathPLCrossPoint(double ox, double oy, double oz, double dx, double dy, double dz,
                                double px, double py, double pz, double& fx, double& fy,
                                double& fz) {
    // The parameter is computed and discarded; the foot point and the status match the long form.
    double t;
    return mathPLCrossPoint(ox, oy, oz, dx, dy, dz, px, py, pz, fx, fy, fz, t);
}

double MMathFunc::mathDistanceToLine(const double a[3], const double b[3], const double p[3]) {
    double d[3];
    // A collapsed segment is its point a.
    if (!UnitDir(a, b, d)) return mathLength(p, a);
    double ap[3];
    VectorSubtract(p, a, ap);
    // t is a length along the unit d. The result is clamped to the segment: at or before a it
    // measures to a, and at or past |ab| it measures to b. Example: a = (0, 0, 0), b = (4, 0, 0),
    // p = (6, 3, 0) give t = 6, so the result is |p - b| = sqrt(13).
    double t = Dot(ap, d) / Dot(d, d);
    if (t <= 0.0) return mathLength(p, a);
    if (t >= mathLength(a, b)) return mathLength(p, b);
    double foot[3];
    mathGetVectorDirectionPoint(a, d, t, foot);
    return mathLength(p, foot);
}

int MMathFunc::mathIntersectLine2D(double x1, double y1, double x2, double y2, double x3, double y3,
                                   double x4, double y4, double& X, double& Y, int segments) {
    X = Y = 0.0;
    double d1x, d1y, d2x, d2y;
    if (!mathNormalize(x2 - x1, y2 - y1, d1x, d1y) || !mathNormalize(x4 - x3, y4 - y3, d2x, d2y))
        return 0;
    // cr is the 2D cross product of the unit directions, the sine of their angle, so below 0.0001
    // the lines count as parallel and X, Y stay 0.
    double cr = d2y * d1x - d2x * d1y;
    if (std::fabs(cr) < 0.0001) return 0;
    // s is the length along the second line from (x3, y3) to the crossing. Example: (0, 0)-(4, 0)
    // against (1, -1)-(1, 3) gives cr = 1, s = 1 and the point (1, 0).
    double s = ((y3 - y1) * d1x - (x3 - x1) * d1y) / (-cr);
    // A nonzero segments limits both parameters to their segments; on rejection 0 is returned with
    // X, Y still 0.
    if (segments) {
        if (!WithinSegment(s, mathLength(x3, y3, x4, y4))) return 0;
        double t = ((y1 - y3) * d2x - (x1 - x3) * d2y) / cr;
        if (!WithinSegment(t, mathLength(x1, y1, x2, y2))) return 0;
    }
    X = x3 + s * d2x;
    Y = y3 + s * d2y;
    return 1;
}

int MMathFunc::mathIntersectLine(const double p1[3], const double p2[3], const double q1[3],
                                 const double q2[3], double tol, double& dist, double out[3]) {
    Copy(0.0, 0.0, 0.0, out);
    double d1[3], d2[3], n[3];
    if (!PrepareLines(p1, p2, q1, q2, tol, dist, d1, d2, n)) return 0;
    int k = LargestAxis(n);
    if (std::fabs(n[k]) < 1e-7) return 0;
    double r[3];
    VectorSubtract(q1, p1, r);
    // The point is taken on the q-line. For skew lines within tol it is the crossing of their
    // projections onto the plane that drops axis k.
    mathGetVectorDirectionPoint(q1, d2, SolveParam(d1, r, n, k), out);
    return 1;
}

int MMathFunc::mathIntersectLine2(const double p1[3], const double p2[3], const double q1[3],
                                  const double q2[3], double tol, double& dist, double out[3]) {
    Copy(0.0, 0.0, 0.0, out);
    double d1[3], d2[3], n[3];
    if (!PrepareLines(p1, p2, q1, q2, tol, dist, d1, d2, n)) return 0;
    int k = LargestAxis(n);
    if (std::fabs(n[k]) < 1e-7) return 0;
    double r[3];
    VectorSubtract(q1, p1, r);
    double t = SolveParam(d2, r, n, k);
    double s = SolveParam(d1, r, n, k);
    // Both parameters are lengths along unit directions, so they are checked against the segment
    // lengths.
    if (!WithinSegment(t, mathLength(p1, p2)) || !WithinSegment(s, mathLength(q1, q2))) return 0;
    mathGetVectorDirectionPoint(q1, d2, s, out);
    return 1;
}

double MMathFunc::mathDistanceLine(const double p1[3], const double p2[3], const double q1[3],
                                   const double q2[3]) {
    double d1[3], d2[3], n[3], r[3];
    // Returns -1.0 for a collapsed segment or for parallel lines, with a looser parallel limit
    // than PrepareLines and no tolerance.
    if (!UnitDir(p1, p2, d1) || !UnitDir(q1, q2, d2)) return -1.0;
    VectorCross(d1, d2, n);
    double ln = Length(n);
    if (ln < 1e-7) return -1.0;
    VectorSubtract(q1, p1, r);
    return std::fabs(Dot(r, n)) / ln;
}

int MMathFunc::mathIntersectPointToPlane(double dir[3], const double p[3], double n[3],
                                         const double q[3], double out[3]) {
    Copy(0.0, 0.0, 0.0, out);
    // dir and n are normalised in place, so the caller's arrays change. When either is shorter
    // than m_NormalZero it is left as given.
    mathNormalize(dir, dir);
    mathNormalize(n, n);
    double k = Dot(n, dir);
    if (std::fabs(k) < 1e-7) return 0;
    // k is the cosine between the ray and the plane normal, and the parameter is the signed length
    // along dir. Example: plane point q = (0, 0, 5), n = (0, 0, 2), p at the origin and dir = (0,
    // 0, 3) give k = 1, t = 5 and out = (0, 0, 5).
    mathGetVectorDirectionPoint(p, dir, (Dot(n, q) - Dot(n, p)) / k, out);
    return 1;
}

int MMathFunc::mathPlaneEquation(const double p[3], double n[3], double& A, double& B, double& C,
                                 double& D) {
    A = B = C = D = 0.0;
    // n is normalised in place and the result is 1 in every case; a normal shorter than
    // m_NormalZero stays unscaled in A, B, C.
    mathNormalize(n, n);
    A = n[0];
    B = n[1];
    C = n[2];
    D = -Dot(n, p);
    return 1;
}

int MMathFunc::mathPlaneEquation(const double p[3], const double q[3], const double r[3], double& A,
                                 double& B, double& C, double& D) {
    A = B = C = D = 0.0;
    double n[3], u[3];
    // The normal is (q - p) x (r - p). For collinear or coincident points it is too short, and 0
    // is returned with all coefficients 0.
    mathNormal(p, q, r, n);
    if (!mathNormalize(n, u)) return 0;
    A = u[0];
    B = u[1];
    C = u[2];
    D = -(A * p[0] + B * p[1] + C * p[2]);
    return 1;
}

int MMathFunc::project_on_plane_vector(const double n[3], const double v[3], double out[3]) {
    double k = Dot(n, v);
    // For unit n and v, |k| near 1 means v lies along n, where the projection would vanish.
    // Example: n = (0, 0, 1), v = (0.6, 0, 0.8) give k = 0.8 and out = (0.6, 0, 0).
    if (1.0 - std::fabs(k) < 1e-7) return 0;
    double r[3];
    for (int i = 0; i < 3; ++i) r[i] = v[i] - k * n[i];
    Copy(r, out, 3);
    return 1;
}

}  // namespace zel::lib
