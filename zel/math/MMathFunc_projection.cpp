// Projection of points onto planes and onto analytic surfaces (sphere,
// cylinder, cone, spheroid) along the surface normal or along a direction.
#include <cmath>

#include "zel/math/MMath.h"
#include "zel/math/MMathFunc.h"

namespace zel::lib {

namespace {

// Writes (x, y, z) to out when all three are finite; a non-finite result is
// a failed projection.
bool Put(double out[3], double x, double y, double z) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;
    MMathFunc::Copy(x, y, z, out);
    return true;
}

bool PutAlong(double out[3], const double p[3], const double dir[3], double t) {
    return Put(out, p[0] + t * dir[0], p[1] + t * dir[1], p[2] + t * dir[2]);
}

double RadiusXY(const double p[3]) { return std::sqrt(p[0] * p[0] + p[1] * p[1]); }

// Polar angle of p about the z-axis in (-pi, pi].
double PolarAngle(const double p[3], double rxy, double tol) {
    double phi = std::fabs(p[0]) < tol ? MMathFunc::m_pi * 0.5 : MMath::ACos(p[0] / rxy);
    return p[1] < 0.0 ? -phi : phi;
}

// The line p + t dir put into a quadric gives A t^2 + 2 B t + C = 0; out is
// the root's point nearer to p (the second root's on a tie).
bool SolveAlong(const double p[3], const double dir[3], double A, double B, double C, double tol,
                double out[3]) {
    if (std::fabs(A) < tol) {
        if (std::fabs(B) < tol) return false;
        return PutAlong(out, p, dir, -C / (2.0 * B));
    }
    double disc = B * B - A * C;
    if (disc < 0.0) return false;
    double sq = std::sqrt(disc);
    double t1 = (sq - B) / A, t2 = (-B - sq) / A;
    double q1[3], q2[3];
    MMathFunc::mathGetVectorDirectionPoint(p, dir, t1, q1);
    MMathFunc::mathGetVectorDirectionPoint(p, dir, t2, q2);
    const double* q =
        MMathFunc::PointSquareDistance(q1, p) < MMathFunc::PointSquareDistance(q2, p) ? q1 : q2;
    return Put(out, q[0], q[1], q[2]);
}

// Along dir onto the plane through a, b, c; false when the cosine between
// dir and the plane normal is below bound.
bool PlaneAlong(const double p[3], const double dir[3], const double a[3], const double b[3],
                const double c[3], double bound, double out[3]) {
    double n[3], u[3];
    MMathFunc::mathNormal(a, b, c, n);
    MMathFunc::Multiply(n, 1.0 / MMathFunc::Length(n));
    MMathFunc::Multiply(dir, 1.0 / MMathFunc::Length(dir), u);
    double k = MMathFunc::Dot(u, n);
    // Also refuses a collapsed plane or direction, whose k is not a number.
    if (!(std::fabs(k) >= bound)) return false;
    return PutAlong(out, p, u, (MMathFunc::Dot(n, a) - MMathFunc::Dot(n, p)) / k);
}

}  // namespace

bool MMathFunc::project_on_plane_normal(const double p[3], const double a[3], const double b[3],
                                        const double c[3], double tol, double out[3]) {
    double n[3];
    mathNormal(a, b, c, n);
    double nn = Dot(n, n);
    if (nn < tol) return false;
    return PutAlong(out, p, n, (Dot(n, a) - Dot(n, p)) / nn);
}

bool MMathFunc::project_on_plane_normal(const double p[3], double A, double B, double C, double D,
                                        double tol, double out[3]) {
    const double n[3] = {A, B, C};
    double nn = A * A + B * B + C * C;
    if (nn < tol) return false;
    return PutAlong(out, p, n, (D - Dot(n, p)) / nn);
}

bool MMathFunc::project_on_plane_mf_vector(const double p[3], const double dir[3],
                                           const double a[3], const double b[3], const double c[3],
                                           double, double out[3]) {
    return PlaneAlong(p, dir, a, b, c, 0.0174524, out);
}

bool MMathFunc::project_on_plane_mf_vector_for_CuttingPlane(const double p[3], const double dir[3],
                                                            const double a[3], const double b[3],
                                                            const double c[3], double out[3]) {
    return PlaneAlong(p, dir, a, b, c, 1e-10, out);
}

bool MMathFunc::project_on_sphere_normal(const double p[3], double R, double tol, double out[3]) {
    if (R <= 0.0) return false;
    double rxy = RadiusXY(p), z = p[2];
    if (rxy < tol) {
        if (std::fabs(z) < tol) return false;
        return Put(out, 0.0, 0.0, z > 0.0 ? R : -R);
    }
    double phi = PolarAngle(p, rxy, tol);
    double q = rxy / z;
    double zz = std::sqrt(R * R / (q * q + 1.0));
    if (!(z > 0.0)) zz = -zz;
    double rr = mathSqrt(R * R - zz * zz);
    return Put(out, rr * std::cos(phi), rr * std::sin(phi), zz);
}

bool MMathFunc::project_on_sphere_mf_vector(const double p[3], const double dir[3], double R,
                                            double tol, double out[3]) {
    return SolveAlong(p, dir, Dot(dir, dir), Dot(dir, p), Dot(p, p) - R * R, tol, out);
}

bool MMathFunc::project_on_cylinder_normal(const double p[3], double R, double h, double tol,
                                           double out[3]) {
    if (h <= 0.0) return false;
    double rxy = RadiusXY(p);
    if (rxy < tol) return false;
    double phi = PolarAngle(p, rxy, tol);
    return Put(out, R * std::cos(phi), R * std::sin(phi), p[2]);
}

bool MMathFunc::project_on_cylinder_mf_vector(const double p[3], const double dir[3], double R,
                                              double, double tol, double out[3]) {
    double u[3] = {0.0, 0.0, 0.0};
    mathNormalize(dir, u);
    if (std::fabs(u[0]) < tol && std::fabs(u[1]) < tol && std::fabs(u[2]) < 0.17452) return false;
    double A = dir[0] * dir[0] + dir[1] * dir[1];
    double B = p[0] * dir[0] + p[1] * dir[1];
    double C = p[0] * p[0] + p[1] * p[1] - R * R;
    return SolveAlong(p, dir, A, B, C, tol, out);
}

bool MMathFunc::project_on_cone_normal(const double p[3], double r0, double r1, double h,
                                       double tol, double out[3]) {
    if (h <= 0.0) return false;
    if (std::fabs(r0 - r1) < tol) return project_on_cylinder_normal(p, r0, h, tol, out);
    double rho = RadiusXY(p);
    if (rho < tol) return false;
    double phi = PolarAngle(p, rho, tol);
    // Foot of the perpendicular from (rho, z) on the slant line z = k (r - r0)
    // in the meridian half-plane.
    double k = h / (r1 - r0);
    double rs = (rho / k + p[2] + k * r0) / (1.0 / k + k);
    double zs = k * rs - k * r0;
    double u = (rs - r0) / (r1 - r0), v = zs / h;
    if (!(u >= 0.0 && u <= 1.0 && v >= 0.0 && v <= 1.0)) return false;
    return Put(out, rs * std::cos(phi), rs * std::sin(phi), zs);
}

bool MMathFunc::project_on_cone_mf_vector(const double p[3], const double dir[3], double r0,
                                          double r1, double h, double tol, double out[3]) {
    double k = (r1 - r0) / h, k2 = k * k;
    double A = dir[0] * dir[0] + dir[1] * dir[1] - k2 * dir[2] * dir[2];
    double B = p[0] * dir[0] + p[1] * dir[1] - (k2 * p[2] + r0 * k) * dir[2];
    double C = p[0] * p[0] + p[1] * p[1] - k2 * p[2] * p[2] - 2.0 * r0 * k * p[2] - r0 * r0;
    return SolveAlong(p, dir, A, B, C, tol, out);
}

bool MMathFunc::project_on_ellipsoid_normal(const double p[3], double a, double c, double tol,
                                            double out[3]) {
    if (!(a > 0.0 && c > 0.0)) return false;
    double rho = RadiusXY(p), z = p[2];
    // A point on the axis goes to the pole on its side.
    if (rho < tol) return Put(out, 0.0, 0.0, z < 0.0 ? -c : c);
    double phi = PolarAngle(p, rho, tol);
    // psi: direction of the normal of the confocal meridian ellipse through
    // (rho, z), the bisector of the directions from its two foci.
    double psi;
    bool mirror = false;
    if (a > c) {
        double f = std::sqrt(a * a - c * c);
        psi = (std::acos((rho - f) / std::sqrt((rho - f) * (rho - f) + z * z)) +
               std::acos((rho + f) / std::sqrt((rho + f) * (rho + f) + z * z))) *
              0.5;
        // The foci lie on the equator: the angles above only see |z|.
        mirror = z < 0.0;
    } else {
        double f = std::sqrt(c * c - a * a);
        psi = m_pi * 0.5 - (std::acos((z - f) / std::sqrt((z - f) * (z - f) + rho * rho)) +
                            std::acos((z + f) / std::sqrt((z + f) * (z + f) + rho * rho))) *
                               0.5;
    }
    double ca = c / a, tp = std::tan(psi);
    double r = a / std::sqrt((ca * tp) * (ca * tp) + 1.0);
    double zo = ca * ca * tp * r;
    return Put(out, r * std::cos(phi), r * std::sin(phi), mirror ? -zo : zo);
}

bool MMathFunc::project_on_ellipsoid_mf_vector(const double p[3], const double dir[3], double a,
                                               double c, double tol, double out[3]) {
    double a2 = a * a, c2 = c * c;
    double A = (dir[0] * dir[0] + dir[1] * dir[1]) / a2 + dir[2] * dir[2] / c2;
    double B = (p[0] * dir[0] + p[1] * dir[1]) / a2 + p[2] * dir[2] / c2;
    double C = (p[0] * p[0] + p[1] * p[1]) / a2 + p[2] * p[2] / c2 - 1.0;
    return SolveAlong(p, dir, A, B, C, tol, out);
}

}  // namespace zel::lib
