// MMath: element-wise vector and matrix operations, normalisation and
// directions.
#include "zel/math/MMath.h"

#include "zel/math/MMath_detail.h"

namespace zel::lib {

using namespace mmath_detail;

namespace {

// out = A + sign * B entry by entry, and sign -1 turns it into subtraction. Each entry reads only
// the same entry of A and B, so out may be either input.
template <class T, int R, int C>
void AddEach(const T (*A)[C], const T (*B)[C], T (*out)[C], T sign) {
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < C; ++j) out[i][j] = A[i][j] + sign * B[i][j];
}

// Multiplies each entry of A by s; the copy functions pass s = 1.
template <class T, int R, int C>
void ScaleEach(const T (*A)[C], T s, T (*out)[C]) {
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < C; ++j) out[i][j] = A[i][j] * s;
}

// Puts diagonal on the diagonal and zero elsewhere: 1 gives the identity and 0 the zero matrix.
template <class T, int N>
void FillIdentity(T (*out)[N], T diagonal) {
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) out[i][j] = (i == j) ? diagonal : T(0);
}

// out = A B through a temporary, so out may be A or B.
template <class T, int N>
void MatMul(const T (*A)[N], const T (*B)[N], T (*out)[N]) {
    T r[N][N];
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
            // Each entry is row i of A dotted with column j of B, summed from zero.
            r[i][j] = T(0);
            for (int k = 0; k < N; ++k) r[i][j] += A[i][k] * B[k][j];
        }
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) out[i][j] = r[i][j];
}

// The vector counterpart of AddEach, with the same aliasing rule.
template <class T, int N>
void AddRow(const T* a, const T* b, T* out, T sign) {
    for (int i = 0; i < N; ++i) out[i] = a[i] + sign * b[i];
}

template <class T, int N>
void ScaleRow(const T* a, T s, T* out) {
    for (int i = 0; i < N; ++i) out[i] = a[i] * s;
}

}  // namespace

// ---- element-wise and basic operations ----

template <class T> void MMath::AddVector2d(const T a[2], const T b[2], T out[2]) { AddRow<T, 2>(a, b, out, T(1)); }
template <class T> void MMath::AddVector3d(const T a[3], const T b[3], T out[3]) { AddRow<T, 3>(a, b, out, T(1)); }
template <class T> void MMath::SubVector2d(const T a[2], const T b[2], T out[2]) { AddRow<T, 2>(a, b, out, T(-1)); }
template <class T> void MMath::SubVector3d(const T a[3], const T b[3], T out[3]) { AddRow<T, 3>(a, b, out, T(-1)); }

template <class T> void MMath::AddMatrix3d(const T A[3][3], const T B[3][3], T out[3][3]) {
    AddEach<T, 3, 3>(A, B, out, T(1));
}
template <class T> void MMath::AddMatrix4d(const T A[4][4], const T B[4][4], T out[4][4]) {
    AddEach<T, 4, 4>(A, B, out, T(1));
}
template <class T> void MMath::SubMatrix3d(const T A[3][3], const T B[3][3], T out[3][3]) {
    AddEach<T, 3, 3>(A, B, out, T(-1));
}
template <class T> void MMath::SubMatrix4d(const T A[4][4], const T B[4][4], T out[4][4]) {
    AddEach<T, 4, 4>(A, B, out, T(-1));
}

template <class T> void MMath::CopyVector2d(const T source[2], T target[2]) {
    ScaleRow<T, 2>(source, T(1), target);
}
template <class T> void MMath::CopyVector3d(const T source[3], T target[3]) {
    ScaleRow<T, 3>(source, T(1), target);
}
template <class T> void MMath::CopyMatrix3d(const T source[3][3], T target[3][3]) {
    ScaleEach<T, 3, 3>(source, T(1), target);
}
template <class T> void MMath::CopyMatrix4d(const T source[4][4], T target[4][4]) {
    ScaleEach<T, 4, 4>(source, T(1), target);
}

template <class T> void MMath::CopyMatrix3dToMatrix4d(const T A[3][3], T out[4][4]) {
    // The identity is written first so that row 3 and column 3 end as (0, 0, 0, 1), an affine
    // transform without translation.
    FillIdentity<T, 4>(out, T(1));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[i][j] = A[i][j];
}
// Keeps only the upper-left 3x3; the translation column and the last row are dropped.
template <class T> void MMath::CopyMatrix4dToMatrix3d(const T A[4][4], T out[3][3]) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[i][j] = A[i][j];
}

template <class T> void MMath::MakeZeroVector2d(T out[2]) { out[0] = out[1] = T(0); }
template <class T> void MMath::MakeZeroMatrix3d(T out[3][3]) { FillIdentity<T, 3>(out, T(0)); }
template <class T> void MMath::MakeZeroMatrix4d(T out[4][4]) { FillIdentity<T, 4>(out, T(0)); }
template <class T> void MMath::MakeIdentityMatrix3d(T out[3][3]) { FillIdentity<T, 3>(out, T(1)); }
template <class T> void MMath::MakeIdentityMatrix4d(T out[4][4]) { FillIdentity<T, 4>(out, T(1)); }

template <class T> void MMath::ScaleVector2d(const T a[2], T s, T out[2]) {
    ScaleRow<T, 2>(a, s, out);
}
template <class T> void MMath::ScaleVector3d(const T a[3], T s, T out[3]) {
    ScaleRow<T, 3>(a, s, out);
}
template <class T> void MMath::ScaleMatrix3d(const T A[3][3], T s, T out[3][3]) { ScaleEach<T, 3, 3>(A, s, out); }
template <class T> void MMath::ScaleMatrix4d(const T A[4][4], T s, T out[4][4]) { ScaleEach<T, 4, 4>(A, s, out); }

// Inverse here means negation: each component is multiplied by -1, so (1, -2) becomes (-1, 2).
template <class T> void MMath::InverseVector2d(T v[2]) { ScaleVector2d<T>(v, T(-1), v); }
template <class T> void MMath::InverseVector2d(const T v[2], T out[2]) { ScaleVector2d<T>(v, T(-1), out); }
template <class T> void MMath::InverseVector3d(T v[3]) { ScaleVector3d<T>(v, T(-1), v); }
void MMath::InverseVector3d(const double v[3], double out[3]) { ScaleVector3d<double>(v, -1.0, out); }

template <class T> T MMath::DotVector2d(const T a[2], const T b[2]) { return Dot2(a, b); }
template <class T> T MMath::DotVector3d(const T a[3], const T b[3]) { return Dot3(a, b); }
template <class T> void MMath::CrossVector3d(const T a[3], const T b[3], T out[3]) { Cross3(a, b, out); }

// The vector points from p to q: q minus p.
template <class T> void MMath::GetVectorFromTwoPoints2d(const T p[2], const T q[2], T out[2]) { Sub2(q, p, out); }
template <class T> void MMath::GetVectorFromTwoPoints3d(const T p[3], const T q[3], T out[3]) { Sub3(q, p, out); }

template <class T> void MMath::GetMidPointBetweenTwoPoints2d(const T p[2], const T q[2], T out[2]) {
    for (int i = 0; i < 2; ++i) out[i] = (p[i] + q[i]) / T(2);
}
template <class T> void MMath::GetMidPointBetweenTwoPoints3d(const T p[3], const T q[3], T out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = (p[i] + q[i]) / T(2);
}

// t = 0 gives p, t = 1 gives q and t = 0.5 the midpoint. t is not clamped, so values outside [0,
// 1] extrapolate along the line.
template <class T> void MMath::LerpTwoPoints2d(const T p[2], const T q[2], T t, T out[2]) {
    for (int i = 0; i < 2; ++i) out[i] = p[i] + (q[i] - p[i]) * t;
}
template <class T> void MMath::LerpTwoPoints3d(const T p[3], const T q[3], T t, T out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = p[i] + (q[i] - p[i]) * t;
}

template <class T> T MMath::GetVectorDistance2d(T x, T y) { return std::sqrt(x * x + y * y); }
template <class T> T MMath::GetVectorDistance2d(const T v[2]) { return Len2(v); }
template <class T> T MMath::GetVectorDistance3d(T x, T y, T z) { return std::sqrt(x * x + y * y + z * z); }
template <class T> T MMath::GetVectorDistance3d(const T v[3]) { return Len3(v); }

// The squared distance skips the square root. (0, 0) and (3, 4) give 25, and the distance
// functions below take its root, 5.
template <class T> T MMath::GetSquareDistanceBetweenTwoPoints2d(T x1, T y1, T x2, T y2) {
    T dx = x2 - x1, dy = y2 - y1;
    return dx * dx + dy * dy;
}
template <class T> T MMath::GetSquareDistanceBetweenTwoPoints2d(const T p[2], const T q[2]) {
    return GetSquareDistanceBetweenTwoPoints2d<T>(p[0], p[1], q[0], q[1]);
}
template <class T> T MMath::GetSquareDistanceBetweenTwoPoints3d(const T p[3], const T q[3]) {
    T d[3];
    Sub3(q, p, d);
    return Dot3(d, d);
}
template <class T> T MMath::GetDistanceBetweenTwoPoints2d(T x1, T y1, T x2, T y2) {
    return std::sqrt(GetSquareDistanceBetweenTwoPoints2d<T>(x1, y1, x2, y2));
}
template <class T> T MMath::GetDistanceBetweenTwoPoints2d(const T p[2], const T q[2]) {
    return std::sqrt(GetSquareDistanceBetweenTwoPoints2d<T>(p, q));
}
template <class T> T MMath::GetDistanceBetweenTwoPoints3d(const T p[3], const T q[3]) {
    return std::sqrt(GetSquareDistanceBetweenTwoPoints3d<T>(p, q));
}

template <class T> void MMath::TranslatePoint2d(T p[2], T dx, T dy) {
    p[0] += dx;
    p[1] += dy;
}
template <class T> void MMath::TranslatePoint3d(T p[3], T dx, T dy, T dz) {
    p[0] += dx;
    p[1] += dy;
    p[2] += dz;
}

template <class T>
void MMath::MultiplyMatrix3dAndMatrix3d(const T A[3][3], const T B[3][3], T out[3][3]) {
    MatMul<T, 3>(A, B, out);
}
template <class T>
void MMath::MultiplyMatrix4dAndMatrix4d(const T A[4][4], const T B[4][4], T out[4][4]) {
    MatMul<T, 4>(A, B, out);
}
template <class T> void MMath::MultiplyMatrix3dAndVector3d(const T M[3][3], const T v[3], T out[3]) {
    MatVec3(M, v, out);
}
// The product goes into r first because every output entry reads all of v, so out may be v.
template <class T> void MMath::MultiplyMatrix4dAndVector4d(const T M[4][4], const T v[4], T out[4]) {
    T r[4];
    for (int i = 0; i < 4; ++i) r[i] = M[i][0] * v[0] + M[i][1] * v[1] + M[i][2] * v[2] + M[i][3] * v[3];
    for (int i = 0; i < 4; ++i) out[i] = r[i];
}
// Only the upper-left 3x3 is used: v is treated as a direction, and the translation column M[i][3]
// is not added.
template <class T> void MMath::MultiplyMatrix4dAndVector3d(const T M[4][4], const T v[3], T out[3]) {
    T r[3];
    for (int i = 0; i < 3; ++i) r[i] = M[i][0] * v[0] + M[i][1] * v[1] + M[i][2] * v[2];
    for (int i = 0; i < 3; ++i) out[i] = r[i];
}

// ---- normalisation and direction ----

template <class T> int MMath::NormalizeVector2d(T x, T y, T& ox, T& oy) {
    const T v[2] = {x, y};
    T u[2];
    // On failure ox and oy keep their values and 0 is returned.
    if (!Normalize2(v, u)) return 0;
    ox = u[0];
    oy = u[1];
    return 1;
}
// These overloads return what Normalize2 and Normalize3 return.
template <class T> int MMath::NormalizeVector2d(T v[2]) { return Normalize2(v, v); }
template <class T> int MMath::NormalizeVector2d(const T v[2], T out[2]) { return Normalize2(v, out); }

template <class T> int MMath::NormalizeVector3d(T x, T y, T z, T& ox, T& oy, T& oz) {
    const T v[3] = {x, y, z};
    T u[3];
    if (!Normalize3(v, u)) return 0;
    ox = u[0];
    oy = u[1];
    oz = u[2];
    return 1;
}
template <class T> int MMath::NormalizeVector3d(T v[3]) { return Normalize3(v, v); }
template <class T> int MMath::NormalizeVector3d(const T v[3], T out[3]) { return Normalize3(v, out); }

// Normalises q - p, the direction from p to q, and returns Normalize2's result for it.
template <class T> int MMath::GetDirectionFromTwoPoints2d(const T p[2], const T q[2], T out[2]) {
    T d[2];
    Sub2(q, p, d);
    return Normalize2(d, out);
}
template <class T> int MMath::GetDirectionFromTwoPoints3d(const T p[3], const T q[3], T out[3]) {
    T d[3];
    Sub3(q, p, d);
    return Normalize3(d, out);
}

template <class T>
void MMath::GetNormalVector3d(const T p[3], const T q[3], const T r[3], T out[3]) {
    // Normal of the plane through p, q and r by the right-hand rule on (q - p) and (r - p). The
    // origin, (1, 0, 0) and (0, 1, 0) give (0, 0, 1), so the points run counter-clockwise seen
    // from the normal's side.
    T u[3], w[3];
    Sub3(q, p, u);
    Sub3(r, p, w);
    // The edges are made unit length before the cross product, so its size depends only on the
    // angle between them.
    Normalize3(u, u);
    Normalize3(w, w);
    GetNormalVector3d<T>(u, w, out);
}
template <class T> void MMath::GetNormalVector3d(const T a[3], const T b[3], T out[3]) {
    // The cross product scaled to unit length; swapping a and b flips the direction.
    Cross3(a, b, out);
    Normalize3(out, out);
}

ZEL_MMATH_VECTOR_DECL(, float)
ZEL_MMATH_VECTOR_DECL(, double)

}  // namespace zel::lib
