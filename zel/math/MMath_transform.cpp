// MMath: rotation and translation matrices, point rotation, inverses,
// mirrors, coordinate systems and orthonormal bases.
#include <cmath>

#include "zel/math/MMath.h"
#include "zel/math/MMath_detail.h"

namespace zel::lib {

using namespace mmath_detail;

namespace {

// Fills a 3x3 matrix row by row: a, b and c become row 0, d, e and f row 1, and g, h and i row 2.
// The argument lists below therefore read as the matrix laid out on the page.
template <class T> void SetRows(T M[3][3], T a, T b, T c, T d, T e, T f, T g, T h, T i) {
    M[0][0] = a, M[0][1] = b, M[0][2] = c;
    M[1][0] = d, M[1][1] = e, M[1][2] = f;
    M[2][0] = g, M[2][1] = h, M[2][2] = i;
}

// Snapped cosine and sine of an angle in degrees: MMath::Cos and MMath::Sin
// of the same angle, written out so that the two share one call computing
// both (the library's sine and cosine give the values separate calls give).
template <class T> [[gnu::always_inline]] inline void CosSin(T deg, T& c, T& s) {
    T rad = deg * K<T>::deg2rad;
    c = SnapUnit<T>(std::cos(rad));
    s = SnapUnit<T>(std::sin(rad));
}

// A 3x3 rotation in the upper-left of a 4x4 transform without translation.
template <class T> void Embed(const T R[3][3], T M[4][4]) { MMath::CopyMatrix3dToMatrix4d<T>(R, M); }

// Determinant by cofactor expansion along row 0. The identity gives 1 and diag(2, 4, 1) gives 8.
template <class T> T Det3(const T A[3][3]) {
    return A[0][0] * (A[1][1] * A[2][2] - A[1][2] * A[2][1]) -
           A[0][1] * (A[1][0] * A[2][2] - A[1][2] * A[2][0]) +
           A[0][2] * (A[1][0] * A[2][1] - A[1][1] * A[2][0]);
}

// The 3x3 minor of a 4x4 without row R and column C: Det3 of the rows and
// columns left, in ascending order. The indices are constants, so the
// products of two entries that several minors share are computed once.
template <int R, int C> double Minor4(const double A[4][4]) {
    // Picks the three rows left when row R is dropped, in ascending order: for R = 1 they are 0, 2
    // and 3. Columns are chosen from C the same way.
    constexpr int r0 = R == 0 ? 1 : 0, r1 = R <= 1 ? 2 : 1, r2 = R <= 2 ? 3 : 2;
    constexpr int c0 = C == 0 ? 1 : 0, c1 = C <= 1 ? 2 : 1, c2 = C <= 2 ? 3 : 2;
    const double m[3][3] = {{A[r0][c0], A[r0][c1], A[r0][c2]},
                            {A[r1][c0], A[r1][c1], A[r1][c2]},
                            {A[r2][c0], A[r2][c1], A[r2][c2]}};
    return Det3<double>(m);
}

// Signed cofactor of A[R][C] times k.
template <int R, int C> double Cofactor4(const double A[4][4], double k) {
    // The sign is (-1)^(R+C), so Cofactor4<0, 1> is minus its minor. k lets the caller fold in the
    // 1/det of an inverse.
    return (((R + C) % 2) ? -1.0 : 1.0) * Minor4<R, C>(A) * k;
}

// p rotated by pi about f, with cos pi and sin pi taken as computed (unsnapped).
void HalfTurn(double p[2], double fx, double fy) {
    const double c = std::cos(3.141592653589793), s = std::sin(3.141592653589793);
    double dx = p[0] - fx, dy = p[1] - fy;
    // With c near -1 and s near 0, this sends p to about 2f - p, the reflection of p through the
    // point f. The mirrors below rely on that by passing the foot of p on the mirror line as f.
    p[0] = fx + (c * dx - s * dy);
    p[1] = fy + (s * dx + c * dy);
}

// Builds the rotation with the given builder and multiplies p by it, writing the result back into
// p.
void RotateWith(double p[3], void (*make)(double[3][3], double), double deg) {
    double R[3][3];
    make(R, deg);
    MatVec3<double>(R, p, p);
}

void RotateWith(double& x, double& y, double& z, void (*make)(double[3][3], double), double deg) {
    // Packs the three scalars into an array so the array overload does the work, then unpacks the
    // rotated point.
    double p[3] = {x, y, z};
    RotateWith(p, make, deg);
    x = p[0], y = p[1], z = p[2];
}

}  // namespace

// ---- rotations and translations ----

void MMath::MakeMatrix3dToRotateAboutXAxis(double M[3][3], double deg) {
    double c, s;
    CosSin(deg, c, s);
    // Right-handed rotation about +x: (0, 1, 0) becomes (0, c, s), which is (0, 0, 1) at 90
    // degrees, and x is left as it is.
    SetRows(M, 1.0, 0.0, 0.0, 0.0, c, -s, 0.0, s, c);
}

void MMath::MakeMatrix3dToRotateAboutYAxis(double M[3][3], double deg) {
    double c, s;
    CosSin(deg, c, s);
    // About +y the signs of s sit the other way round, so (1, 0, 0) becomes (c, 0, -s) and z turns
    // towards x.
    SetRows(M, c, 0.0, s, 0.0, 1.0, 0.0, -s, 0.0, c);
}

template <class T> void MMath::MakeMatrix3dToRotateAboutZAxis(T M[3][3], T deg) {
    T c, s;
    CosSin(deg, c, s);
    // (1, 0, 0) becomes (c, s, 0), so positive angles turn x towards y, counter-clockwise seen
    // from +z.
    SetRows(M, c, -s, T(0), s, c, T(0), T(0), T(0), T(1));
}

// Rotation about the axis (ux, uy, 0) in the xy-plane by the angle whose cosine is c and sine is
// s. It is the general axis formula below with z = 0, so it is a rotation only when ux^2 + uy^2 =
// 1 and c^2 + s^2 = 1.
template <class T> void MMath::MakeMatrix3dToRotateAboutZAxis(T M[3][3], T s, T c, T ux, T uy) {
    T C = T(1) - c;
    SetRows(M, ux * ux * C + c, ux * uy * C, s * uy,  //
            ux * uy * C, uy * uy * C + c, -s * ux,    //
            -s * uy, s * ux, c);
}

template <class T> void MMath::MakeMatrix3dToRotateAboutAxis(T M[3][3], const T axis[3], T deg) {
    // An axis shorter than K<T>::zero has no direction, so the result is the identity.
    T len = Len3(axis);
    if (len < K<T>::zero) {
        MakeIdentityMatrix3d<T>(M);
        return;
    }
    // The axis is normalised because the formula below assumes a unit axis; the result then does
    // not depend on the axis length.
    T x = axis[0] / len, y = axis[1] / len, z = axis[2] / len;
    T c, s;
    CosSin(deg, c, s);
    T C = T(1) - c;
    // Rodrigues' formula: c on the diagonal, plus (1 - c) times the outer product of the axis with
    // itself, plus s times the cross-product matrix of the axis.
    SetRows(M, x * x * C + c, x * y * C - z * s, x * z * C + y * s,  //
            x * y * C + z * s, y * y * C + c, y * z * C - x * s,     //
            x * z * C - y * s, y * z * C + x * s, z * z * C + c);
}

// Builds the rotation that carries +z onto the direction of axis, turning about the horizontal
// axis perpendicular to both.
template <class T> void MMath::MakeMatrix3dToRotateAboutAxis(T M[3][3], const T axis[3]) {
    T r = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1]);
    // An axis along +z needs no turn. For one along -z, negating y and z is a half turn about x
    // that sends +z to -z. A zero axis also lands here and gives the identity.
    if (r < K<T>::zero) {
        MakeIdentityMatrix3d<T>(M);
        if (axis[2] < T(0)) M[1][1] = M[2][2] = T(-1);
        return;
    }
    // z is the cosine of the angle between axis and +z, and (-axis[1], axis[0]) / r is the unit
    // vector along +z cross axis. For axis (1, 0, 0) the turn axis is (0, 1, 0) with z = 0: a
    // quarter turn that sends +z to +x.
    T z = axis[2] / Len3(axis);
    MakeMatrix3dToRotateAboutZAxis<T>(M, Sin<T>(ACos<T>(z)), z, -axis[1] / r, axis[0] / r);
}

void MMath::MakeMatrix4dToRotateAboutXAxis(double M[4][4], double deg) {
    double R[3][3];
    MakeMatrix3dToRotateAboutXAxis(R, deg);
    // Embed puts R in the upper-left 3x3 and leaves the last row and column as in the identity, so
    // the 4x4 has no translation.
    Embed(R, M);
}

void MMath::MakeMatrix4dToRotateAboutYAxis(double M[4][4], double deg) {
    double R[3][3];
    MakeMatrix3dToRotateAboutYAxis(R, deg);
    Embed(R, M);
}

template <class T> void MMath::MakeMatrix4dToRotateAboutZAxis(T M[4][4], T deg) {
    T R[3][3];
    MakeMatrix3dToRotateAboutZAxis<T>(R, deg);
    Embed(R, M);
}

template <class T> void MMath::MakeMatrix4dToRotateAboutZAxis(T M[4][4], T s, T c, T ux, T uy) {
    T R[3][3];
    MakeMatrix3dToRotateAboutZAxis<T>(R, s, c, ux, uy);
    Embed(R, M);
}

template <class T> void MMath::MakeMatrix4dToRotateAboutAxis(T M[4][4], const T axis[3], T deg) {
    T R[3][3];
    MakeMatrix3dToRotateAboutAxis<T>(R, axis, deg);
    Embed(R, M);
}

template <class T> void MMath::MakeMatrix4dToRotateAboutAxis(T M[4][4], const T axis[3]) {
    T R[3][3];
    MakeMatrix3dToRotateAboutAxis<T>(R, axis);
    Embed(R, M);
}

// The identity with (tx, ty) in the last column, so it moves (x, y, 1) by (tx, ty) when applied to
// a column vector.
template <class T> void MMath::MakeMatrix3dToTranslate2d(T M[3][3], T tx, T ty) {
    MakeIdentityMatrix3d<T>(M);
    M[0][2] = tx;
    M[1][2] = ty;
}

// The same as the 2D case, with (tx, ty, tz) in column 3 of the 4x4 identity.
template <class T> void MMath::MakeMatrix4dToTranslate3d(T M[4][4], T tx, T ty, T tz) {
    MakeIdentityMatrix4d<T>(M);
    M[0][3] = tx;
    M[1][3] = ty;
    M[2][3] = tz;
}

template <class T> void MMath::RotatePoint2d(T p[2], T deg) {
    T c, s;
    CosSin(deg, c, s);
    // The old x and y are kept so that p[1] is computed from the original x and not from the
    // rotated one.
    T x = p[0], y = p[1];
    p[0] = x * c - y * s;
    p[1] = x * s + y * c;
}

template <class T> void MMath::RotatePoint2d(T p[2], const T pivot[2], T deg) {
    T q[2];
    // Moves the pivot to the origin, rotates the offset and adds the pivot back. For p = (2, 1),
    // pivot (1, 1) and 90 degrees, the offset (1, 0) becomes (0, 1) and p becomes (1, 2).
    Sub2(p, pivot, q);
    RotatePoint2d<T>(q, deg);
    p[0] = q[0] + pivot[0];
    p[1] = q[1] + pivot[1];
}

void MMath::RotatePointAboutXAxis(double p[3], double deg) { RotateWith(p, MakeMatrix3dToRotateAboutXAxis, deg); }
void MMath::RotatePointAboutYAxis(double p[3], double deg) { RotateWith(p, MakeMatrix3dToRotateAboutYAxis, deg); }
void MMath::RotatePointAboutZAxis(double p[3], double deg) {
    RotateWith(p, MakeMatrix3dToRotateAboutZAxis<double>, deg);
}
void MMath::RotatePointAboutXAxis(double& x, double& y, double& z, double deg) {
    RotateWith(x, y, z, MakeMatrix3dToRotateAboutXAxis, deg);
}
void MMath::RotatePointAboutYAxis(double& x, double& y, double& z, double deg) {
    RotateWith(x, y, z, MakeMatrix3dToRotateAboutYAxis, deg);
}
void MMath::RotatePointAboutZAxis(double& x, double& y, double& z, double deg) {
    RotateWith(x, y, z, MakeMatrix3dToRotateAboutZAxis<double>, deg);
}

// The matrix of MakeMatrix3dToRotateAboutAxis applied to p, computed in
// place: the same operations in the same order, without the calls.
template <class T> void MMath::RotatePointAboutAxis(T p[3], const T axis[3], T deg) {
    // A near-zero angle leaves p unchanged without building any matrix.
    if (NearZero(deg)) return;
    const T len = Len3(axis);
    if (len < K<T>::zero) {  // the identity, applied as a matrix
        T M[4][4];
        MakeMatrix4dToRotateAboutAxis<T>(M, axis, deg);
        MultiplyMatrix4dAndVector3d<T>(M, p, p);
        return;
    }
    const T x = axis[0] / len, y = axis[1] / len, z = axis[2] / len;
    T c, s;
    CosSin(deg, c, s);
    const T C = T(1) - c;
    const T M[3][3] = {{x * x * C + c, x * y * C - z * s, x * z * C + y * s},
                       {x * y * C + z * s, y * y * C + c, y * z * C - x * s},
                       {x * z * C - y * s, y * z * C + x * s, z * z * C + c}};
    // p is copied to v first because each output row reads all three old coordinates.
    const T v[3] = {p[0], p[1], p[2]};
    for (int i = 0; i < 3; ++i) p[i] = M[i][0] * v[0] + M[i][1] * v[1] + M[i][2] * v[2];
}

template <class T> void MMath::RotatePointAboutAxis(T p[3], const T pivot[3], const T axis[3], T deg) {
    // Shifts p so the pivot is the origin, rotates and shifts back. The same near-zero check skips
    // the subtraction and addition, which could change p by rounding.
    if (NearZero(deg)) return;
    T q[3];
    Sub3(p, pivot, q);
    RotatePointAboutAxis<T>(q, axis, deg);
    for (int i = 0; i < 3; ++i) p[i] = q[i] + pivot[i];
}

void MMath::RotatePointAboutAxis(double& x, double& y, double& z, double ax, double ay, double az, double deg) {
    double p[3] = {x, y, z};
    const double axis[3] = {ax, ay, az};
    RotatePointAboutAxis<double>(p, axis, deg);
    x = p[0], y = p[1], z = p[2];
}

void MMath::RotatePointAboutAxis(double& x, double& y, double& z, double px, double py, double pz, double ax,
                                 double ay, double az, double deg) {
    double p[3] = {x, y, z};
    const double pivot[3] = {px, py, pz}, axis[3] = {ax, ay, az};
    RotatePointAboutAxis<double>(p, pivot, axis, deg);
    x = p[0], y = p[1], z = p[2];
}

// ---- inverses ----

template <class T> int MMath::InverseMatrix3d(const T A[3][3], T out[3][3]) {
    // A near-zero determinant counts as singular: out becomes the zero matrix and 0 is returned;
    // otherwise 1 is returned.
    T det = Det3(A);
    if (NearZero(det)) {
        MakeZeroMatrix3d<T>(out);
        return 0;
    }
    // The inverse goes into r and is copied at the end, so out may be A, as the in-place overload
    // needs.
    T r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Cofactor of A[j][i] from the cyclic neighbours of row j and column i.
            int r1 = (j + 1) % 3, r2 = (j + 2) % 3, c1 = (i + 1) % 3, c2 = (i + 2) % 3;
            // For diag(2, 4, 1), r[0][0] = (4*1 - 0*0) / 8 = 0.5, the reciprocal of A[0][0].
            r[i][j] = (A[r1][c1] * A[r2][c2] - A[r1][c2] * A[r2][c1]) / det;
        }
    CopyMatrix3d<T>(r, out);
    return 1;
}

template <class T> int MMath::InverseMatrix3d(T A[3][3]) { return InverseMatrix3d<T>(A, A); }

// The adjugate over the determinant (expanded along the first row).
int MMath::InverseMatrix4d(const double A[4][4], double out[4][4]) {
    double det = 0.0;
    det += 1.0 * A[0][0] * Minor4<0, 0>(A);
    det += -1.0 * A[0][1] * Minor4<0, 1>(A);
    det += 1.0 * A[0][2] * Minor4<0, 2>(A);
    det += -1.0 * A[0][3] * Minor4<0, 3>(A);
    // Only an exactly zero determinant is rejected, and then out is left unchanged, unlike the 3x3
    // inverse.
    if (det == 0.0) return 0;
    const double k = 1.0 / det;
    // r[i][j] is the cofactor of A[j][i]; out may be A, so r is filled first.
    const double r[4][4] = {
        {Cofactor4<0, 0>(A, k), Cofactor4<1, 0>(A, k), Cofactor4<2, 0>(A, k), Cofactor4<3, 0>(A, k)},
        {Cofactor4<0, 1>(A, k), Cofactor4<1, 1>(A, k), Cofactor4<2, 1>(A, k), Cofactor4<3, 1>(A, k)},
        {Cofactor4<0, 2>(A, k), Cofactor4<1, 2>(A, k), Cofactor4<2, 2>(A, k), Cofactor4<3, 2>(A, k)},
        {Cofactor4<0, 3>(A, k), Cofactor4<1, 3>(A, k), Cofactor4<2, 3>(A, k), Cofactor4<3, 3>(A, k)}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[i][j] = r[i][j];
    return 1;
}

int MMath::InverseMatrix4d(double A[4][4]) { return InverseMatrix4d(A, A); }

// ---- mirrors ----

template <class T> void MMath::MirrorPointThroughXYPlane3d(T p[3], T k) { p[2] = k - (p[2] - k); }
// Reflects x in the plane x = k, so p[0] becomes 2k - p[0]: with k = 1, a point at x = 3 goes to x
// = -1.
template <class T> void MMath::MirrorPointThroughYZPlane3d(T p[3], T k) { p[0] = k - (p[0] - k); }
template <class T> void MMath::MirrorPointThroughZXPlane3d(T p[3], T k) { p[1] = k - (p[1] - k); }

void MMath::MirrorPointThroughAxis2d(double p[2], const double a[2], const double b[2]) {
    // Two points whose distance is NearZero define no line, so p is left as it is.
    if (NearZero(GetDistanceBetweenTwoPoints2d<double>(a, b))) return;
    double fx, fy;
    // A line within 1e-8 of vertical has the foot (a[0], p[1]); one within 1e-8 of horizontal has
    // the foot (p[0], a[1]).
    if (std::fabs(b[0] - a[0]) < 1e-8) {
        fx = a[0];
        fy = p[1];
    } else if (std::fabs(b[1] - a[1]) < 1e-8) {
        fx = p[0];
        fy = a[1];
    } else {
        // Otherwise the line is y = kx + h, and the foot is where the perpendicular through p, of
        // slope -1/k, meets it. For a = (0, 0), b = (1, 1) and p = (1, 0): k = 1, h = 0 and fx =
        // fy = 0.5.
        double k = (b[1] - a[1]) / (b[0] - a[0]);
        double h = a[1] - k * a[0];
        fx = (p[0] / k + p[1] - h) / (1.0 / k + k);
        fy = h + k * fx;
    }
    // The half turn about the foot sends p to 2f - p, its mirror image: (1, 0) in the example goes
    // to (0, 1).
    HalfTurn(p, fx, fy);
}

// Mirroring in the horizontal line y = y0 uses the foot (p[0], y0), so y becomes about 2*y0 -
// p[1].
void MMath::MirrorPointThroughXAxis2d(double p[2], double y0) { HalfTurn(p, p[0], y0); }
void MMath::MirrorPointThroughYAxis2d(double p[2], double x0) { HalfTurn(p, x0, p[1]); }

// ---- coordinate systems ----

template <class T> void MMath::GCS2UCS(T p[3], const T M[3][3]) { MatVec3(M, p, p); }
// GCS2UCS multiplies by M and UCS2GCS by its transpose. When the rows of M are orthonormal axes,
// the transpose is the inverse and the two undo each other.
template <class T> void MMath::GCS2UCS(const T p[3], const T M[3][3], T out[3]) { MatVec3(M, p, out); }

template <class T> void MMath::UCS2GCS(const T p[3], const T M[3][3], T out[3]) {
    T r[3];
    // r[j] is column j of M dotted with p, i.e. M transposed times p. r is copied at the end so
    // out may be p.
    for (int j = 0; j < 3; ++j) r[j] = M[0][j] * p[0] + M[1][j] * p[1] + M[2][j] * p[2];
    CopyVector3d<T>(r, out);
}
template <class T> void MMath::UCS2GCS(T p[3], const T M[3][3]) { UCS2GCS<T>(p, M, p); }

template <class T> void MMath::GCS2UCS(const T p[2], const T M[2][2], T out[2]) {
    // The 2D pair follows the same rule: M times p here, and the transpose in UCS2GCS.
    T x = M[0][0] * p[0] + M[0][1] * p[1];
    T y = M[1][0] * p[0] + M[1][1] * p[1];
    out[0] = x;
    out[1] = y;
}
template <class T> void MMath::GCS2UCS(T p[2], const T M[2][2]) { GCS2UCS<T>(p, M, p); }

template <class T> void MMath::UCS2GCS(const T p[2], const T M[2][2], T out[2]) {
    T x = M[0][0] * p[0] + M[1][0] * p[1];
    T y = M[0][1] * p[0] + M[1][1] * p[1];
    out[0] = x;
    out[1] = y;
}
template <class T> void MMath::UCS2GCS(T p[2], const T M[2][2]) { UCS2GCS<T>(p, M, p); }

template <class T> int MMath::GramSchmidtOrthonormalBasis3d(const T a[3], const T b[3], T e1[3], T e2[3]) {
    // A first vector not longer than K<T>::zero, or NaN, gives no basis: 0 is returned and e1 and
    // e2 are untouched.
    T la = Len3(a);
    if (!(la > K<T>::zero)) return 0;
    T u[3], w[3];
    for (int i = 0; i < 3; ++i) u[i] = a[i] / la;
    T k = Dot3(b, u);
    // w is b minus its component along u, so it is perpendicular to e1. For a = (2, 0, 0) and b =
    // (1, 1, 0): u = (1, 0, 0), k = 1 and w = (0, 1, 0).
    for (int i = 0; i < 3; ++i) w[i] = b[i] - k * u[i];
    T lw = Len3(w);
    // When b is parallel to a, w is about zero and is written unscaled. In that case e2 is not a
    // unit vector, yet 1 is still returned.
    if (lw > K<T>::zero)
        for (int i = 0; i < 3; ++i) w[i] /= lw;
    // Results are written only at the end, so e1 and e2 may be the input arrays.
    CopyVector3d<T>(u, e1);
    CopyVector3d<T>(w, e2);
    return 1;
}

ZEL_MMATH_TRANSFORM_DECL(, float)
ZEL_MMATH_TRANSFORM_DECL(, double)

}  // namespace zel::lib
