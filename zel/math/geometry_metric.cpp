// Distances, angles, line intersections and point-on-line / in-triangle tests.
#include <algorithm>
#include <cmath>

#include "zel/math/geometry.h"
#include "zel/math/geometry_internal.h"
#include "zel/math/scalar.h"

namespace zel::lib {

using namespace geom;

namespace {

// Returned where a distance cannot be formed because the line has no length.
constexpr double kFar = 1e+35;
constexpr double kTmin = -1e-8;
constexpr double kTmax = 1.00000001;

// Both bounds are strict and lie just outside 0 and 1, so a parameter a rounding error past an end
// still counts as inside.
bool in_param_range(double t) { return kTmin < t && t < kTmax; }

// Vertical or horizontal line through a with direction (dx, dy): the distance
// from p when p is off the line; otherwise a negative value so the caller
// applies its own on-line rule. Returns false when the line is neither.
bool axis_line_distance(const double a[2], double dx, double dy, const double p[2], double& d) {
    // Vertical is tested first, so a direction with both parts under 1e-8 counts as vertical. d is
    // the plain offset across the line, and callers read d <= 1e-8 as the point lying on it.
    if (std::fabs(dx) < 1e-8) {
        d = std::fabs(p[0] - a[0]);
        return true;
    }
    if (std::fabs(dy) < 1e-8) {
        d = std::fabs(p[1] - a[1]);
        return true;
    }
    return false;
}

// Cosine of the angle a-p-b (both arms at least 1e-8 long).
double cosine_at(const double* a, const double* b, const double* p, int dim) {
    double da = 0, db = 0, ab = 0;
    for (int i = 0; i < dim; ++i) {
        const double u = a[i] - p[i], v = b[i] - p[i];
        da += u * u;
        db += v * v;
        ab += u * v;
    }
    // Performs no zero check itself; end_or_cosine calls it only after both arms pass 1e-8.
    return ab / (std::sqrt(da) * std::sqrt(db));
}

// 0: p at an end (within 1e-8); otherwise 1 and the cosine of a-p-b.
int end_or_cosine(const double* a, const double* b, const double* p, int dim, double& cosine) {
    double da = 0, db = 0;
    for (int i = 0; i < dim; ++i) {
        da += (a[i] - p[i]) * (a[i] - p[i]);
        db += (b[i] - p[i]) * (b[i] - p[i]);
    }
    // A point at either end stops here, so callers decide what an end means: true for the "on"
    // tests, false for the "in" tests.
    if (std::sqrt(da) < 1e-8 || std::sqrt(db) < 1e-8) return 0;
    cosine = cosine_at(a, b, p, dim);
    return 1;
}

bool cosine_between(double cosine, double tol) {
    // Accepts a cosine within tol of -1, that is an angle a-p-b near 180 degrees, which puts p
    // between a and b.
    return -1.0 - tol <= cosine && cosine <= tol - 1.0;
}

double angle_of(const double* u, const double* v, int dim, bool sign) {
    double uu = 0, vv = 0, ww = 0;
    for (int i = 0; i < dim; ++i) {
        uu += u[i] * u[i];
        vv += v[i] * v[i];
        ww += (v[i] - u[i]) * (v[i] - u[i]);
    }
    const double lu = std::sqrt(uu), lv = std::sqrt(vv);
    if (2.0 * lu * lv < 1e-8) return 0.0;
    // Law of cosines, |v - u|^2 = |u|^2 + |v|^2 - 2|u||v| cos. u = (1, 0), v = (0, 1) give uu = 1,
    // vv = 1, ww = 2, cosine 0 and 90 degrees.
    const double cosine = (vv + uu - ww) / (2.0 * lu * lv);
    // Near plus or minus 1 the result snaps to 0 or 180 degrees, which also keeps acos inside its
    // domain when rounding pushes past 1.
    if (cosine > 0.99999999) return 0.0;
    if (cosine < -0.99999999) return 180.0;
    double theta = std::fabs(std::acos(cosine) * 180.0 / pi());
    // The sign comes from the 2D cross product. For the example it is 1, giving +90; v = (0, -1)
    // would give -90.
    if (sign && u[0] * v[1] - u[1] * v[0] < 0) theta = -theta;
    return theta;
}

}  // namespace

// ---- distances ----

double distance_2d(double x1, double y1, double x2, double y2) {
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}
double distance_2d(const double p[2], const double q[2]) {
    return distance_2d(p[0], p[1], q[0], q[1]);
}
double distance_3d(double x1, double y1, double z1, double x2, double y2, double z2) {
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1) + (z2 - z1) * (z2 - z1));
}
double distance_3d(const double p[3], const double q[3]) {
    return distance_3d(p[0], p[1], p[2], q[0], q[1], q[2]);
}

double distance_line_point_2d(const double a[2], const double b[2], const double p[2]) {
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    double d;
    if (axis_line_distance(a, dx, dy, p, d))
        return d > 1e-8 ? d : std::min(distance_2d(p, a), distance_2d(p, b));
    const double k = dy / dx;
    // Point-to-line distance for y = k x + c. a = (0, 0), b = (1, 1), p = (1, 0) give k = 1 and 1
    // / sqrt(2).
    return std::fabs(a[1] - a[0] * k + k * p[0] - p[1]) / std::sqrt(k * k + 1.0);
}

double distance_line_point_2d_vec(const double a[2], const double dir[2], const double p[2]) {
    double d;
    if (axis_line_distance(a, dir[0], dir[1], p, d)) return d > 1e-8 ? d : distance_2d(p, a);
    const double k = dir[1] / dir[0];
    return std::fabs(a[1] - a[0] * k + k * p[0] - p[1]) / std::sqrt(k * k + 1.0);
}

double distance_line_point_3d(const double a[3], const double b[3], const double p[3]) {
    double ab[3], ap[3], c[3];
    sub3(b, a, ab);
    sub3(p, a, ap);
    const double l = length3(ab);
    if (l < 1e-8) return kFar;
    cross3(ab, ap, c);
    // The cross product's length is the parallelogram area; dividing by the base length leaves the
    // height.
    return length3(c) / l;
}

static double segment_point_distance(const double* a, const double* b, const double* p, int dim) {
    double ab2 = 0, apab = 0;
    for (int i = 0; i < dim; ++i) ab2 += (b[i] - a[i]) * (b[i] - a[i]);
    if (std::sqrt(ab2) < 1e-8) return kFar;
    // The on-line test returns true for an end or for a point between the ends, so such points
    // return 0 here.
    const bool on = dim == 2 ? is_on_line_2d(a, b, p, 1e-8) : is_on_line_3d(a, b, p, 1e-8);
    if (on) return 0.0;
    const double pa = dim == 2 ? distance_2d(p, a) : distance_3d(p, a);
    const double pb = dim == 2 ? distance_2d(p, b) : distance_3d(p, b);
    // The first check allows ab2 down to 1e-16, so segments shorter than 1e-4 skip the projection
    // and use the nearer end.
    if (ab2 < 1e-8) return std::min(pa, pb);
    for (int i = 0; i < dim; ++i) apab += (p[i] - a[i]) * (b[i] - a[i]);
    // Projection parameter of p on ab. a = (0, 0), b = (2, 0), p = (1, 1) give t = 0.5, foot (1,
    // 0) and distance 1.
    const double t = apab / ab2;
    // A foot beyond either end means the nearer end point is the closest point of the segment.
    if (!in_param_range(t)) return std::min(pa, pb);
    double s = 0;
    for (int i = 0; i < dim; ++i) {
        const double f = a[i] + t * (b[i] - a[i]) - p[i];
        s += f * f;
    }
    return std::sqrt(s);
}

double distance_segment_point_2d(const double a[2], const double b[2], const double p[2]) {
    return segment_point_distance(a, b, p, 2);
}
double distance_segment_point_3d(const double a[3], const double b[3], const double p[3]) {
    return segment_point_distance(a, b, p, 3);
}

double distance_plane_point_3d(const double a[3], const double b[3], const double c[3],
                               const double p[3]) {
    double n[3], ap[3];
    normal_3d(a, b, c, n);
    sub3(p, a, ap);
    // Relies on normal_3d giving a unit normal, which the header promises, so the dot product is
    // the signed height.
    return std::fabs(dot3(n, ap));
}

double distance_plane_point_normal_3d(const double a[3], const double b[3], const double c[3],
                                      const double p[3]) {
    return distance_plane_point_3d(a, b, c, p);
}

double distance_plane_point_3d(const double n[3], const double q[3], const double p[3]) {
    double qp[3];
    sub3(p, q, qp);
    // n is not normalised here, so a normal of length L scales the result by L.
    return std::fabs(dot3(qp, n));
}

double distance_plane_point_vector_3d(const double a[3], const double b[3], const double c[3],
                                      const double dir[3], const double p[3]) {
    double q[3] = {p[0], p[1], p[2]};
    // p is projected as a copy, so the caller's point stays unchanged.
    project_on_plane_vector(a, b, c, dir, q);
    return distance_3d(p, q);
}

// ---- angles ----

double angle_2d(double x1, double y1, double x2, double y2) {
    const double u[2] = {x1, y1}, v[2] = {x2, y2};
    return angle_of(u, v, 2, true);
}
double angle_2d(double ox, double oy, double px, double py, double qx, double qy) {
    // Vectors from o to p and from o to q; the result is signed.
    return angle_2d(px - ox, py - oy, qx - ox, qy - oy);
}
double angle_2d(const double o[2], const double p[2], const double q[2]) {
    return angle_2d(o[0], o[1], p[0], p[1], q[0], q[1]);
}
double angle_2d(const double u[2], const double v[2]) { return angle_of(u, v, 2, true); }

double angle_3d(double x1, double y1, double z1, double x2, double y2, double z2) {
    const double u[3] = {x1, y1, z1}, v[3] = {x2, y2, z2};
    // No sign is taken in 3D, so the result is in [0, 180].
    return angle_of(u, v, 3, false);
}
double angle_3d(const double u[3], const double v[3]) { return angle_of(u, v, 3, false); }
double angle_3d(const double o[3], const double p[3], const double q[3]) {
    double u[3], v[3];
    sub3(p, o, u);
    sub3(q, o, v);
    return angle_of(u, v, 3, false);
}

void euler_angle_from_rotation_matrix(const double M[3][3], double& ax, double& ay, double& az) {
    const double s = M[2][0];
    // M[2][0] within 1e-4 of plus or minus 1 is gimbal lock. ay is pinned to -90 or 90 there, and
    // half of atan2(M[1][2], M[1][1]) goes to each of ax and az.
    if (0.9999 <= s && s <= 1.0001) {
        ax = std::atan2(M[1][2], M[1][1]) * 0.5 * 180.0 / pi();
        ay = -90.0;
        az = -ax;
    } else if (-1.0001 <= s && s <= -0.9999) {
        ax = std::atan2(M[1][2], M[1][1]) * 0.5 * 180.0 / pi();
        ay = 90.0;
        az = ax;
    } else {
        // General case. The identity gives atan2(0, 1) three times, so all three angles are 0.
        ax = std::atan2(M[2][1], M[2][2]) * 180.0 / pi();
        ay = std::atan2(-M[2][0], std::sqrt(M[2][1] * M[2][1] + M[2][2] * M[2][2])) * 180.0 / pi();
        az = std::atan2(M[1][0], M[0][0]) * 180.0 / pi();
    }
}

// ---- intersections ----

bool intersect_line_line_2d(double x1, double y1, double x2, double y2, double x3, double y3,
                            double x4, double y4, double& t, double& s) {
    if (distance_2d(x1, y1, x2, y2) < 1e-8 || distance_2d(x3, y3, x4, y4) < 1e-8) return false;
    // den of zero means parallel or collinear segments. The threshold applies to the unscaled
    // determinant, so it depends on the segment lengths.
    const double den = (x3 - x4) * (y1 - y2) - (x1 - x2) * (y3 - y4);
    if (std::fabs(den) < 1e-8) return false;
    const double wx = x3 - x1, wy = y3 - y1;
    // Parameters along ab (t) and cd (s). a = (0, 0), b = (2, 0), c = (1, -1), d = (1, 1) give den
    // = -4, t = 0.5 and s = 0.5, a crossing at (1, 0).
    t = (wx * (y3 - y4) + wy * (x4 - x3)) / den;
    s = (wx * (y1 - y2) + wy * (x2 - x1)) / den;
    return in_param_range(t) && in_param_range(s);
}

bool intersect_line_line_2d(const double a[2], const double b[2], const double c[2],
                            const double d[2], double& t, double& s) {
    return intersect_line_line_2d(a[0], a[1], b[0], b[1], c[0], c[1], d[0], d[1], t, s);
}

bool intersect_line_line_2d(const double a[2], const double b[2], const double c[2],
                            const double d[2], double out[2]) {
    double t = 0, s = 0;
    if (!intersect_line_line_2d(a, b, c, d, t, s)) return false;
    out[0] = a[0] + t * (b[0] - a[0]);
    out[1] = a[1] + t * (b[1] - a[1]);
    return true;
}

bool intersect_line_line_2d_extension(const double a[2], const double b[2], const double c[2],
                                      const double d[2], double out[2]) {
    double d1[2], d2[2];
    sub2(b, a, d1);
    sub2(d, c, d2);
    const double l1 = length2(d1), l2 = length2(d2);
    if (l1 < 1e-8 || l2 < 1e-8) return false;
    // With unit directions det is the sine of the angle between the lines, so the 1e-8 test does
    // not depend on their lengths.
    d1[0] /= l1, d1[1] /= l1;
    d2[0] /= l2, d2[1] /= l2;
    const double det = d2[0] * d1[1] - d2[1] * d1[0];
    if (std::fabs(det) < 1e-8) return false;
    // Solves c + s d2 = a + t d1 by crossing both sides with d1. s is a distance along the unit
    // direction d2.
    const double s = ((c[1] - a[1]) * d1[0] - (c[0] - a[0]) * d1[1]) / det;
    out[0] = c[0] + s * d2[0];
    out[1] = c[1] + s * d2[1];
    return true;
}

bool check_line_line_intersection_2d(const double a[2], const double b[2], const double c[2],
                                     const double d[2]) {
    // A zero signed area means an end lies on the other line, and opposite() rejects it, so
    // touching counts as no crossing.
    const double abc = signed_triangle_area_2d(a, b, c), abd = signed_triangle_area_2d(a, b, d);
    const double cda = signed_triangle_area_2d(c, d, a), cdb = signed_triangle_area_2d(c, d, b);
    const auto opposite = [](double s1, double s2) {
        return (s1 < 0 && s2 > 0) || (s1 > 0 && s2 < 0);
    };
    return opposite(abc, abd) && opposite(cda, cdb);
}

// Shared by the 3D segment and line intersections: steps up to the crossing
// point X = c + s * d2 on line cd.
static bool crossing_3d(const double a[3], const double b[3], const double c[3], const double d[3],
                        double out[3]) {
    double d1[3], d2[3], w[3], n[3];
    sub3(b, a, d1);
    sub3(d, c, d2);
    if (!unit3(d1) || !unit3(d2)) return false;
    sub3(c, a, w);
    cross3(d1, d2, n);
    // w . (d1 x d2) is the distance between the lines times the sine of their angle; beyond 0.001
    // the lines are taken as skew.
    if (std::fabs(dot3(w, n)) > 0.001) return false;
    double s;
    // The crossing is solved in the first coordinate-plane projection whose determinant is not
    // degenerate. Lines parallel in all three projections fail.
    const double den_xy = d2[0] * d1[1] - d2[1] * d1[0];
    const double den_xz = d2[0] * d1[2] - d2[2] * d1[0];
    const double den_yz = d2[1] * d1[2] - d2[2] * d1[1];
    if (std::fabs(den_xy) > 1e-8)
        s = (w[1] * d1[0] - w[0] * d1[1]) / den_xy;
    else if (std::fabs(den_xz) > 1e-8)
        s = (w[2] * d1[0] - w[0] * d1[2]) / den_xz;
    else if (std::fabs(den_yz) > 1e-8)
        s = (w[2] * d1[1] - w[1] * d1[2]) / den_yz;
    else
        return false;
    out[0] = c[0] + s * d2[0];
    out[1] = c[1] + s * d2[1];
    out[2] = c[2] + s * d2[2];
    return true;
}

bool intersect_line_line_3d(const double a[3], const double b[3], const double c[3],
                            const double d[3], double out[3]) {
    // d must lie within 0.001 of plane abc before the crossing is solved.
    if (distance_plane_point_3d(a, b, c, d) > 0.001) return false;
    if (!crossing_3d(a, b, c, d, out)) return false;
    // The point must lie on both segments. The 1e-8 here bounds a cosine, not a distance.
    return is_on_line_3d(a, b, out, 1e-8) && is_on_line_3d(c, d, out, 1e-8);
}

bool intersect_line_line_3d(const double a[3], const double b[3], const double c[3],
                            const double d[3], double& t, double& s) {
    double x[3];
    if (!intersect_line_line_3d(a, b, c, d, x)) return false;
    // Ratios of unsigned distances; since X lies on both segments, each is in [0, 1].
    t = distance_3d(a, x) / distance_3d(b, a);
    s = distance_3d(c, x) / distance_3d(d, c);
    return true;
}

bool intersect_line_line_3d_extension(const double a[3], const double b[3], const double c[3],
                                      const double d[3], double out[3]) {
    return crossing_3d(a, b, c, d, out);
}

bool intersect_triangle_line_3d(const double a[3], const double b[3], const double c[3],
                                const double p[3], const double q[3]) {
    if (distance_3d(a, b) < 1e-8 || distance_3d(b, c) < 1e-8 || distance_3d(c, a) < 1e-8)
        return false;
    double ab[3], ac[3], n[3], pq[3];
    sub3(b, a, ab);
    sub3(c, a, ac);
    normal_3d(ab, ac, n);
    sub3(q, p, pq);
    const double den = dot3(pq, n);
    if (std::fabs(den) < 1e-8) return false;
    // Segment parameter where pq meets the plane. Scaling n cancels, so n need not be unit.
    const double t = (dot3(n, a) - dot3(n, p)) / den;
    if (t < -1e-8 || t > 1.00000001) return false;
    const double x[3] = {p[0] + t * pq[0], p[1] + t * pq[1], p[2] + t * pq[2]};
    // The point is tested in the triangle's own plane frame.
    return is_in_triangle_3d(a, b, c, x, 1e-8);
}

bool intersect_quadrilateral_line_3d(const double a[3], const double b[3], const double c[3],
                                     const double d[3], const double p[3], const double q[3]) {
    const bool first = intersect_triangle_line_3d(a, b, c, p, q);
    // The quadrilateral is split along the diagonal ac, and both halves are always tested.
    const bool second = intersect_triangle_line_3d(a, c, d, p, q);
    return first || second;
}

bool are_coplanar_3d(const double a[3], const double b[3], const double c[3], const double d[3],
                     const double e[3], const double f[3], double tol) {
    // d, e and f must each lie within tol of plane abc. A degenerate abc gives distance 0, per the
    // header.
    return distance_plane_point_3d(a, b, c, d) <= tol &&
           distance_plane_point_3d(a, b, c, e) <= tol && distance_plane_point_3d(a, b, c, f) <= tol;
}

// ---- points on lines ----

bool is_on_line_2d(const double a[2], const double b[2], const double p[2], double tol) {
    double cosine;
    if (!end_or_cosine(a, b, p, 2, cosine)) return true;
    // tol bounds the cosine's distance from -1, not a length. With tol = 1e-8 the angle a-p-b may
    // miss 180 degrees by about 1.4e-4 radians.
    return std::fabs(cosine + 1.0) < tol;
}
bool is_on_line_2d(double ax, double ay, double bx, double by, double px, double py, double tol) {
    const double a[2] = {ax, ay}, b[2] = {bx, by}, p[2] = {px, py};
    return is_on_line_2d(a, b, p, tol);
}

bool is_on_line_3d(const double a[3], const double b[3], const double p[3], double tol) {
    double cosine;
    if (!end_or_cosine(a, b, p, 3, cosine)) return true;
    return cosine_between(cosine, tol);
}
bool is_on_line_3d(double ax, double ay, double az, double bx, double by, double bz, double px,
                   double py, double pz, double tol) {
    const double a[3] = {ax, ay, az}, b[3] = {bx, by, bz}, p[3] = {px, py, pz};
    return is_on_line_3d(a, b, p, tol);
}
bool is_on_line_3d(const double a[3], const double b[3], double px, double py, double pz,
                   double tol) {
    const double p[3] = {px, py, pz};
    return is_on_line_3d(a, b, p, tol);
}

bool is_in_line_2d(const double a[2], const double b[2], const double p[2], double tol) {
    double cosine;
    // Unlike the "on" tests, an end point is rejected here.
    if (!end_or_cosine(a, b, p, 2, cosine)) return false;
    return cosine_between(cosine, tol);
}
bool is_in_line_2d(double ax, double ay, double bx, double by, double px, double py, double tol) {
    const double a[2] = {ax, ay}, b[2] = {bx, by}, p[2] = {px, py};
    return is_in_line_2d(a, b, p, tol);
}
bool is_in_line_2d(const double a[2], const double b[2], double px, double py, double tol) {
    const double p[2] = {px, py};
    return is_in_line_2d(a, b, p, tol);
}

bool is_in_line_3d(const double a[3], const double b[3], const double p[3], double tol) {
    double cosine;
    if (!end_or_cosine(a, b, p, 3, cosine)) return false;
    return cosine_between(cosine, tol);
}
bool is_in_line_3d(double ax, double ay, double az, double bx, double by, double bz, double px,
                   double py, double pz, double tol) {
    const double a[3] = {ax, ay, az}, b[3] = {bx, by, bz}, p[3] = {px, py, pz};
    return is_in_line_3d(a, b, p, tol);
}
bool is_in_line_3d(const double a[3], const double b[3], double px, double py, double pz,
                   double tol) {
    const double p[3] = {px, py, pz};
    return is_in_line_3d(a, b, p, tol);
}

bool is_on_segment_3d(const double a[3], const double b[3], const double p[3], double tol,
                      double& t) {
    const double len = distance_3d(a, b);
    if (len < 1e-8) return false;
    // tol is a distance for the two ends. Interior points use the fixed cosine tolerance 1e-8
    // instead.
    if (distance_3d(p, a) < tol) {
        t = 0.0;
        return true;
    }
    if (distance_3d(p, b) < tol) {
        t = 1.0;
        return true;
    }
    if (is_in_line_3d(a, b, p, 1e-8)) {
        // Fraction of the segment length from a to p.
        t = distance_3d(p, a) / len;
        return true;
    }
    return false;
}

// ---- points in triangles ----

bool is_in_triangle_2d(const double a[2], const double b[2], const double c[2], const double p[2],
                       double tol) {
    // tol does double duty: it is a distance for the corners but a cosine tolerance in the edge
    // tests below.
    if (distance_2d(p, a) < tol || distance_2d(p, b) < tol || distance_2d(p, c) < tol) return true;
    if (is_on_line_2d(a, b, p, tol) || is_on_line_2d(b, c, p, tol) || is_on_line_2d(c, a, p, tol))
        return true;
    double pa[2], pb[2], pc[2];
    sub2(a, p, pa);
    sub2(b, p, pb);
    sub2(c, p, pc);
    // Seen from an inside point, the signed angles to the corners add up to plus or minus 360;
    // from outside they nearly cancel. The absolute value accepts both orientations.
    const double sum = angle_2d(pa, pb) + angle_2d(pb, pc) + angle_2d(pc, pa);
    return std::fabs(sum) > 350.0;
}

bool is_in_triangle_3d(const double a[3], const double b[3], const double c[3], const double p[3],
                       double tol) {
    // e1 starts at zero because gram_schmidt leaves it unchanged when b - a is too short.
    double u[3], v[3], w[3], e1[3] = {0, 0, 0}, e2[3];
    sub3(b, a, u);
    sub3(c, a, v);
    sub3(p, a, w);
    // a becomes the origin of an orthonormal frame in the triangle's plane, and p's offset from
    // that plane is discarded.
    gram_schmidt_orthonormal_basis_3d(u, v, e1, e2);
    const double a2[2] = {0.0, 0.0};
    const double b2[2] = {dot3(u, e1), dot3(u, e2)};
    const double c2[2] = {dot3(v, e1), dot3(v, e2)};
    const double p2[2] = {dot3(w, e1), dot3(w, e2)};
    return is_in_triangle_2d(a2, b2, c2, p2, tol);
}

double triangle_smallest_angle_2d(const double a[2], const double b[2], const double c[2]) {
    const double* p[3] = {a, b, c};
    double smallest = 180;
    for (int k = 0; k < 3; ++k) {
        const double* o = p[k];
        const double* u = p[(k + 1) % 3];
        const double* v = p[(k + 2) % 3];
        const double ux = u[0] - o[0], uy = u[1] - o[1], vx = v[0] - o[0], vy = v[1] - o[1];
        // Exact zero test: only truly coincident corners return 0.
        if ((ux == 0 && uy == 0) || (vx == 0 && vy == 0)) return 0;
        // atan2 of the cross product's magnitude and the dot product gives the corner angle in [0,
        // pi].
        const double angle = std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy);
        // 45 / atan(1) is 180 / pi. Corners (0, 0), (1, 0), (0, 1) give 90, 45 and 45, so the
        // result is 45.
        smallest = std::min(smallest, angle * 45 / std::atan(1.0));
    }
    return smallest;
}

}  // namespace zel::lib
