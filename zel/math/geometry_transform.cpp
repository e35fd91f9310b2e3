// Normals, projections, rotations, reflections, transforms and small matrices.
#include <cmath>
#include <cstring>

#include "zel/math/MMath.h"
#include "zel/math/geometry.h"
#include "zel/math/geometry_internal.h"
#include "zel/math/scalar.h"

namespace zel::lib {

using namespace geom;

// ---- normals, projections and bases ----

double normal_2d(const double u[2], const double v[2]) { return u[0] * v[1] - u[1] * v[0]; }

void cross_product_3d(const double u[3], const double v[3], double out[3]) { cross3(u, v, out); }

// Normal of the triangle a, b, c from the edges b - a and c - a, not unit length: its length is
// twice the triangle's area.
void cross_product_3d(const double a[3], const double b[3], const double c[3], double out[3]) {
    double u[3], v[3];
    sub3(b, a, u);
    sub3(c, a, v);
    cross3(u, v, out);
}

void normal_3d(const double u[3], const double v[3], double out[3]) {
    cross3(u, v, out);
    // When unit3 returns false, the normal is forced to (0,0,0) rather than left as whatever unit3
    // wrote.
    if (!unit3(out)) out[0] = out[1] = out[2] = 0.0;
}

void normal_3d(const double a[3], const double b[3], const double c[3], double out[3]) {
    double u[3], v[3];
    sub3(b, a, u);
    sub3(c, a, v);
    normal_3d(u, v, out);
}

void gram_schmidt_orthonormal_basis_3d(const double u[3], const double v[3], double e1[3],
                                       double e2[3]) {
    // Sets e1 to u scaled to unit length, then e2 to the part of v orthogonal to e1, scaled to
    // unit length. If |u| is at most 1e-8, e1 is left as the caller passed it, so callers must
    // initialise it. If v is parallel to u, e2 is the near-zero remainder and is not normalised.
    // Example: u = (2,0,0), v = (1,1,0) gives e1 = (1,0,0), k = 1, w = (0,1,0), e2 = (0,1,0).
    const double lu = length3(u);
    if (lu > 1e-8) {
        e1[0] = u[0] / lu;
        e1[1] = u[1] / lu;
        e1[2] = u[2] / lu;
    }
    const double k = dot3(v, e1);
    double w[3] = {v[0] - k * e1[0], v[1] - k * e1[1], v[2] - k * e1[2]};
    const double lw = length3(w);
    if (lw > 1e-8) {
        w[0] /= lw;
        w[1] /= lw;
        w[2] /= lw;
    }
    e2[0] = w[0];
    e2[1] = w[1];
    e2[2] = w[2];
}

void project_on_line(const double a[3], const double b[3], const double p[3], double out[3]) {
    // A point already on the line is its own projection; this also keeps w from being parallel to
    // u in the basis step.
    if (is_on_line_3d(a, b, p, 1e-8)) {
        copy_vector_3x1(p, out);
        return;
    }
    // e1 starts at zero so that a == b, where the basis step skips e1, still leaves it defined.
    double u[3], w[3], e1[3] = {0, 0, 0}, e2[3];
    sub3(b, a, u);
    sub3(p, a, w);
    gram_schmidt_orthonormal_basis_3d(u, w, e1, e2);
    const double u2[2] = {dot3(u, e1), dot3(u, e2)};
    const double w2[2] = {dot3(w, e1), dot3(w, e2)};
    // The angle is in degrees, as it goes through to_radian, and k = |w|·cos(theta) is the length
    // of w along the line. Example: a = (0,0,0), b = (2,0,0), p = (1,1,0) gives u2 = (2,0), w2 =
    // (1,1), theta = 45, k = 1, out = (1,0,0).
    const double theta = angle_2d(u2, w2);
    const double k = length2(w2) * std::cos(to_radian(theta));
    for (int i = 0; i < 3; ++i) out[i] = a[i] + k * e1[i];
}

// Moves p along n onto the plane through q with normal n: p += ((n·q - n·p)/|n|²)·n, so n need not
// be unit. Example: n = (0,0,2), q = (0,0,1), p = (3,4,5) gives nn = 4, k = -2, p = (3,4,1). A
// normal with |n|² below 1e-8 leaves p unchanged.
void project_on_plane_normal(const double n[3], const double q[3], double p[3]) {
    const double nn = dot3(n, n);
    if (nn < 1e-8) return;
    const double k = (dot3(n, q) - dot3(n, p)) / nn;
    for (int i = 0; i < 3; ++i) p[i] += k * n[i];
}

// The cross product's length does not matter here, since the projection divides by |n|².
void project_on_plane_normal(const double a[3], const double b[3], const double c[3], double p[3]) {
    double n[3];
    cross_product_3d(a, b, c, n);
    project_on_plane_normal(n, a, p);
}

void project_on_plane_vector(const double a[3], const double b[3], const double c[3],
                             const double dir[3], double p[3]) {
    // A zero direction falls back to the perpendicular projection onto the plane through a, b, c.
    if (length3(dir) < 1e-8) {
        project_on_plane_normal(a, b, c, p);
        return;
    }
    double n[3], u[3] = {dir[0], dir[1], dir[2]};
    normal_3d(a, b, c, n);
    unit3(u);
    const double k = dot3(u, n);
    // A direction parallel to the plane never meets it, and collinear a, b, c give n = 0; in both
    // cases p is left unchanged.
    if (is_zero(k)) return;
    const double f = (dot3(n, a) - dot3(n, p)) / k;
    for (int i = 0; i < 3; ++i) p[i] += f * u[i];
}

// ---- rotations ----

void rotate_2d(double& x, double& y, double deg) {
    // Turns (x, y) counterclockwise by deg degrees about the origin, e.g. (1,0) by 90 gives (0,1).
    // The temporaries keep the new x from being used when computing y.
    const double r = to_radian(deg), c = std::cos(r), s = std::sin(r);
    const double nx = x * c - y * s, ny = x * s + y * c;
    x = nx;
    y = ny;
}
void rotate_2d(double p[2], double deg) { rotate_2d(p[0], p[1], deg); }
// Shifts p so the pivot is the origin, rotates, then shifts back.
void rotate_2d(double p[2], const double pivot[2], double deg) {
    double x = p[0] - pivot[0], y = p[1] - pivot[1];
    rotate_2d(x, y, deg);
    p[0] = x + pivot[0];
    p[1] = y + pivot[1];
}

void rotation_matrix_about_x_axis_3d(double M[3][3], double deg) {
    const double r = to_radian(deg), c = std::cos(r), s = std::sin(r);
    const double R[3][3] = {{1, 0, 0}, {0, c, -s}, {0, s, c}};
    copy_matrix_3x3(R, M);
}
void rotation_matrix_about_y_axis_3d(double M[3][3], double deg) {
    const double r = to_radian(deg), c = std::cos(r), s = std::sin(r);
    const double R[3][3] = {{c, 0, s}, {0, 1, 0}, {-s, 0, c}};
    copy_matrix_3x3(R, M);
}
void rotation_matrix_about_z_axis_3d(double M[3][3], double deg) {
    const double r = to_radian(deg), c = std::cos(r), s = std::sin(r);
    const double R[3][3] = {{c, -s, 0}, {s, c, 0}, {0, 0, 1}};
    copy_matrix_3x3(R, M);
}

// Writing the result back into p depends on multiply_vector building the result in a temporary.
static void apply_in_place(const double M[3][3], double p[3]) {
    multiply_matrix_3x3_vector_3x1(M, p, p);
}

void rotate_about_x_axis_3d(double p[3], double deg) {
    double M[3][3];
    rotation_matrix_about_x_axis_3d(M, deg);
    apply_in_place(M, p);
}
void rotate_about_y_axis_3d(double p[3], double deg) {
    double M[3][3];
    rotation_matrix_about_y_axis_3d(M, deg);
    apply_in_place(M, p);
}
void rotate_about_z_axis_3d(double p[3], double deg) {
    double M[3][3];
    rotation_matrix_about_z_axis_3d(M, deg);
    apply_in_place(M, p);
}

void rotation_matrix_about_general_axis_3d(double M[3][3], const double p1[3], const double p2[3],
                                           double deg) {
    double d[3];
    sub3(p2, p1, d);
    const double len = length3(d);
    // No direction, no rotation: the identity rather than a matrix of NaNs.
    if (len < 1e-8) {
        identity_matrix_3x3(M);
        return;
    }
    // r is the length of d projected onto the yz-plane; when it is near zero, d lies along x and
    // no turn about x is needed, so Rx stays the identity.
    const double r = std::sqrt(d[1] * d[1] + d[2] * d[2]);
    double Rx[3][3], Ry[3][3], Rz[3][3], RxInv[3][3], RyInv[3][3], T[3][3];
    identity_matrix_3x3(Rx);
    if (r > 1e-8) {
        const double X[3][3] = {{1, 0, 0}, {0, d[2] / r, d[1] / r}, {0, -d[1] / r, d[2] / r}};
        copy_matrix_3x3(X, Rx);
    }
    const double Y[3][3] = {{r / len, 0, d[0] / len}, {0, 1, 0}, {-d[0] / len, 0, r / len}};
    copy_matrix_3x3(Y, Ry);
    rotation_matrix_about_z_axis_3d(Rz, deg);
    inverse_matrix_3x3(Rx, RxInv);
    inverse_matrix_3x3(Ry, RyInv);
    // M = Rx·Ry·Rz·Ry⁻¹·Rx⁻¹, read right to left: Rx⁻¹ turns d to (d0, 0, r), Ry⁻¹ turns that to
    // (0, 0, len), Rz rotates by deg about that line, then Ry and Rx undo the alignment. Passing T
    // as both input and output works because the products go through a temporary.
    multiply_matrix_3x3_matrix_3x3(Rx, Ry, T);
    multiply_matrix_3x3_matrix_3x3(T, Rz, T);
    multiply_matrix_3x3_matrix_3x3(T, RyInv, T);
    multiply_matrix_3x3_matrix_3x3(T, RxInv, M);
}

// M rotates about a line through the origin, so p is taken relative to p1 and shifted back
// afterwards.
void rotate_about_general_axis_3d(double p[3], const double p1[3], const double p2[3], double deg) {
    double M[3][3], q[3];
    rotation_matrix_about_general_axis_3d(M, p1, p2, deg);
    sub3(p, p1, q);
    multiply_matrix_3x3_vector_3x1(M, q, q);
    for (int i = 0; i < 3; ++i) p[i] = q[i] + p1[i];
}

void rotation_matrix_from_euler_angle(double M[3][3], double ax, double ay, double az) {
    double Rx[3][3], Ry[3][3], Rz[3][3], T[3][3];
    rotation_matrix_about_x_axis_3d(Rx, ax);
    rotation_matrix_about_y_axis_3d(Ry, ay);
    rotation_matrix_about_z_axis_3d(Rz, az);
    // M = Rz·Ry·Rx, so a vector is turned about x first, then y, then z, all about the fixed axes.
    multiply_matrix_3x3_matrix_3x3(Rz, Ry, T);
    multiply_matrix_3x3_matrix_3x3(T, Rx, M);
}

// ---- reflections ----

// Foot of the perpendicular, then half a turn about it.
void mirror_2d(double p[2], const double a[2], const double b[2]) {
    MMath::MirrorPointThroughAxis2d(p, a, b);
}

void mirror_through_xy_plane(double p[3], double k) {
    MMath::MirrorPointThroughXYPlane3d<double>(p, k);
}
void mirror_through_yz_plane(double p[3], double k) {
    MMath::MirrorPointThroughYZPlane3d<double>(p, k);
}
void mirror_through_zx_plane(double p[3], double k) {
    MMath::MirrorPointThroughZXPlane3d<double>(p, k);
}

// Zeroes M first so that only the three diagonal entries are nonzero; used for both the identity
// and the mirror matrices.
static void diagonal(double M[3][3], double x, double y, double z) {
    zero_matrix_3x3(M);
    M[0][0] = x;
    M[1][1] = y;
    M[2][2] = z;
}
// Each mirror matrix negates only the coordinate normal to its plane, so it reflects through that
// plane through the origin.
void mirror_matrix_through_xy_plane(double M[3][3]) { diagonal(M, 1, 1, -1); }
void mirror_matrix_through_yz_plane(double M[3][3]) { diagonal(M, -1, 1, 1); }
void mirror_matrix_through_zx_plane(double M[3][3]) { diagonal(M, 1, -1, 1); }

// ---- translations and transforms ----

void translate_2d(double& x, double& y, double dx, double dy) {
    x += dx;
    y += dy;
}
void translate_2d(double p[2], double dx, double dy) { translate_2d(p[0], p[1], dx, dy); }
void translate_3d(double p[3], double dx, double dy, double dz) {
    p[0] += dx;
    p[1] += dy;
    p[2] += dz;
}

// Rotates about the origin, then translates; the inverse undoes these in reverse order with
// negated values, so it returns p up to rounding.
void transform_2d(double p[2], double dx, double dy, double deg) {
    rotate_2d(p, deg);
    translate_2d(p, dx, dy);
}
void inverse_transform_2d(double p[2], double dx, double dy, double deg) {
    translate_2d(p, -dx, -dy);
    rotate_2d(p, -deg);
}

// Maps p to M·p + origin. The inverse computes M⁻¹·(p - origin), so a singular M, whose inverse
// comes back as the zero matrix, sends every p to (0,0,0).
void transform_3d(double p[3], const double origin[3], const double M[3][3]) {
    multiply_matrix_3x3_vector_3x1(M, p, p);
    for (int i = 0; i < 3; ++i) p[i] += origin[i];
}
void inverse_transform_3d(double p[3], const double origin[3], const double M[3][3]) {
    double inv[3][3], q[3];
    inverse_matrix_3x3(M, inv);
    sub3(p, origin, q);
    multiply_matrix_3x3_vector_3x1(inv, q, p);
}

// ---- small matrices and vectors ----

void copy_matrix_2x2(const double source[2][2], double target[2][2]) {
    // memmove rather than memcpy, so source and target may be the same or overlap.
    std::memmove(target, source, sizeof(double[2][2]));
}
void copy_matrix_3x3(const double source[3][3], double target[3][3]) {
    std::memmove(target, source, sizeof(double[3][3]));
}
void copy_vector_2x1(const double source[2], double target[2]) {
    std::memmove(target, source, sizeof(double[2]));
}
void copy_vector_3x1(const double source[3], double target[3]) {
    std::memmove(target, source, sizeof(double[3]));
}

void identity_matrix_2x2(double target[2][2]) {
    zero_matrix_2x2(target);
    target[0][0] = target[1][1] = 1.0;
}
void identity_matrix_3x3(double target[3][3]) { diagonal(target, 1, 1, 1); }
void zero_matrix_2x2(double target[2][2]) {
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) target[i][j] = 0.0;
}
void zero_matrix_3x3(double target[3][3]) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) target[i][j] = 0.0;
}
void zero_vector_2x1(double target[2]) { target[0] = target[1] = 0.0; }
void zero_vector_3x1(double target[3]) { target[0] = target[1] = target[2] = 0.0; }
void zero_vector_3x1(float target[3]) { target[0] = target[1] = target[2] = 0.0f; }

// The products accumulate into a temporary, so C (or out) may alias an input.
template <int N, class T>
static void multiply_matrices(const T A[N][N], const T B[N][N], T C[N][N]) {
    T R[N][N];
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
            R[i][j] = 0;
            for (int k = 0; k < N; ++k) R[i][j] += A[i][k] * B[k][j];
        }
    std::memmove(C, R, sizeof(R));
}
template <int N, class T>
static void multiply_vector(const T A[N][N], const T v[N], T out[N]) {
    T r[N];
    for (int i = 0; i < N; ++i) {
        r[i] = 0;
        for (int j = 0; j < N; ++j) r[i] += A[i][j] * v[j];
    }
    std::memmove(out, r, sizeof(r));
}

void multiply_matrix_2x2_matrix_2x2(const double A[2][2], const double B[2][2], double C[2][2]) {
    multiply_matrices<2>(A, B, C);
}
void multiply_matrix_3x3_matrix_3x3(const double A[3][3], const double B[3][3], double C[3][3]) {
    multiply_matrices<3>(A, B, C);
}
void multiply_matrix_2x2_vector_2x1(const double A[2][2], const double v[2], double out[2]) {
    multiply_vector<2>(A, v, out);
}
void multiply_matrix_3x3_vector_3x1(const double A[3][3], const double v[3], double out[3]) {
    multiply_vector<3>(A, v, out);
}
// The float overload reuses the same template, so it also allows out to alias v.
void multiply_matrix_3x3_vector_3x1(const float A[3][3], const float v[3], float out[3]) {
    multiply_vector<3>(A, v, out);
}

void inverse_matrix_2x2(const double A[2][2], double out[2][2]) {
    // A 2x2 inverse is the adjugate [[d, -b], [-c, a]] divided by det. Example: [[2,0],[0,4]] has
    // det 8 and inverse [[0.5,0],[0,0.25]]. A determinant that is_zero accepts yields the zero
    // matrix.
    const double det = A[1][1] * A[0][0] - A[0][1] * A[1][0];
    if (is_zero(det)) {
        zero_matrix_2x2(out);
        return;
    }
    const double R[2][2] = {{A[1][1] / det, -A[0][1] / det}, {-A[1][0] / det, A[0][0] / det}};
    copy_matrix_2x2(R, out);
}

// Cofactor expansion; the zero matrix when |det| is within 1e-8 of zero.
void inverse_matrix_3x3(const double A[3][3], double out[3][3]) {
    MMath::InverseMatrix3d<double>(A, out);
}

}  // namespace zel::lib
