// zel::lib::MMath: vector, matrix and scalar operations as static member
// templates, defined in the MMath*.cpp sources and explicitly instantiated for
// float and double (both exported); a few operations exist for double only and
// are plain static functions. The float forms compute in float unless a
// comment says otherwise. Stateless; any thread.
//
// Conventions:
// - Points and vectors are arrays of 2, 3 or 4 T; matrices are rows of 3 or 4
//   T, m[i][j] is row i, column j. Matrices act on column vectors (M v), a 4x4
//   transform keeps its translation in the last column and m[3][3] = 1.
// - A coordinate system (UCS) is a 3x3 (or 2x2) matrix whose rows are the
//   local axes in global coordinates.
// - Angles are in degrees. Degrees to radians: x 0.017453292519943295 (float:
//   0.017453292); radians to degrees: x 57.29577951308232 (float and both forms
//   of GetRotVectAngle: 57.295780181884766).
// - The fixed zero tolerance is 1e-8 (in float: 1e-8 rounded to float).
// - The cosine between two vectors is dot / sqrt(|a|^2 |b|^2) (one square root,
//   so parallel vectors give exactly 1; two roots when that product would
//   overflow or underflow), clamped to [-1, 1]; so in the angle members and in
//   the segment and line tests. The segment and line tests evaluate in double
//   in the float forms too (a float cosine carries rounding above 1e-8).
// - The sine and cosine of an angle in degrees are those of Sin/Cos below
//   (snapped to 0, 1, -1 within 1e-8), so a quarter turn is exact in double.
// - Operations that can fail return int 1/0 and leave their outputs as they
//   were on failure, unless the comment says otherwise. An output may be the
//   same array as an input everywhere (results are formed in temporaries).
// - Undefined directions: where a direction is taken from two points whose
//   distance is within the zero tolerance (IsTwoLinesParallel2d/3d,
//   ProjectPointOnStraightLine2d/3d, IsPointInTriangle3d with a first edge of
//   at most 1e-8, GramSchmidtOrthonormalBasis3d with a first vector of at most
//   1e-8) the operation answers 0 and writes nothing.
// - MirrorPointThroughXAxis2d / YAxis2d reflect in y = y0 (x = x0) for every
//   y0 (x0), including the coordinate axes themselves (y0 = 0 negates y).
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

    // ---- element-wise and basic operations ----
    template <class T> static void AddVector2d(const T a[2], const T b[2], T out[2]);
    template <class T> static void AddVector3d(const T a[3], const T b[3], T out[3]);
    template <class T> static void SubVector2d(const T a[2], const T b[2], T out[2]);
    template <class T> static void SubVector3d(const T a[3], const T b[3], T out[3]);
    template <class T> static void AddMatrix3d(const T A[3][3], const T B[3][3], T out[3][3]);
    template <class T> static void AddMatrix4d(const T A[4][4], const T B[4][4], T out[4][4]);
    template <class T> static void SubMatrix3d(const T A[3][3], const T B[3][3], T out[3][3]);
    template <class T> static void SubMatrix4d(const T A[4][4], const T B[4][4], T out[4][4]);
    template <class T> static void CopyVector2d(const T source[2], T target[2]);
    template <class T> static void CopyVector3d(const T source[3], T target[3]);
    template <class T> static void CopyMatrix3d(const T source[3][3], T target[3][3]);
    template <class T> static void CopyMatrix4d(const T source[4][4], T target[4][4]);
    // Identity 4x4 with A in its upper-left 3x3.
    template <class T> static void CopyMatrix3dToMatrix4d(const T A[3][3], T out[4][4]);
    template <class T> static void CopyMatrix4dToMatrix3d(const T A[4][4], T out[3][3]);
    template <class T> static void MakeZeroVector2d(T out[2]);
    template <class T> static void MakeZeroMatrix3d(T out[3][3]);
    template <class T> static void MakeZeroMatrix4d(T out[4][4]);
    template <class T> static void MakeIdentityMatrix3d(T out[3][3]);
    template <class T> static void MakeIdentityMatrix4d(T out[4][4]);
    template <class T> static void ScaleVector2d(const T a[2], T s, T out[2]);
    template <class T> static void ScaleVector3d(const T a[3], T s, T out[3]);
    template <class T> static void ScaleMatrix3d(const T A[3][3], T s, T out[3][3]);
    template <class T> static void ScaleMatrix4d(const T A[4][4], T s, T out[4][4]);
    // Every component times -1.
    template <class T> static void InverseVector2d(T v[2]);
    template <class T> static void InverseVector2d(const T v[2], T out[2]);
    template <class T> static void InverseVector3d(T v[3]);
    static void InverseVector3d(const double v[3], double out[3]);
    template <class T> static T DotVector2d(const T a[2], const T b[2]);
    template <class T> static T DotVector3d(const T a[3], const T b[3]);
    template <class T> static void CrossVector3d(const T a[3], const T b[3], T out[3]);
    // out = q - p
    template <class T> static void GetVectorFromTwoPoints2d(const T p[2], const T q[2], T out[2]);
    template <class T> static void GetVectorFromTwoPoints3d(const T p[3], const T q[3], T out[3]);
    template <class T> static void GetMidPointBetweenTwoPoints2d(const T p[2], const T q[2], T out[2]);
    template <class T> static void GetMidPointBetweenTwoPoints3d(const T p[3], const T q[3], T out[3]);
    // out = p + (q - p) t
    template <class T> static void LerpTwoPoints2d(const T p[2], const T q[2], T t, T out[2]);
    template <class T> static void LerpTwoPoints3d(const T p[3], const T q[3], T t, T out[3]);
    template <class T> static T GetVectorDistance2d(T x, T y);
    template <class T> static T GetVectorDistance2d(const T v[2]);
    template <class T> static T GetVectorDistance3d(T x, T y, T z);
    template <class T> static T GetVectorDistance3d(const T v[3]);
    template <class T> static T GetDistanceBetweenTwoPoints2d(T x1, T y1, T x2, T y2);
    template <class T> static T GetDistanceBetweenTwoPoints2d(const T p[2], const T q[2]);
    template <class T> static T GetDistanceBetweenTwoPoints3d(const T p[3], const T q[3]);
    template <class T> static T GetSquareDistanceBetweenTwoPoints2d(T x1, T y1, T x2, T y2);
    template <class T> static T GetSquareDistanceBetweenTwoPoints2d(const T p[2], const T q[2]);
    template <class T> static T GetSquareDistanceBetweenTwoPoints3d(const T p[3], const T q[3]);
    template <class T> static void TranslatePoint2d(T p[2], T dx, T dy);
    template <class T> static void TranslatePoint3d(T p[3], T dx, T dy, T dz);
    // out = A B
    template <class T>
    static void MultiplyMatrix3dAndMatrix3d(const T A[3][3], const T B[3][3], T out[3][3]);
    template <class T>
    static void MultiplyMatrix4dAndMatrix4d(const T A[4][4], const T B[4][4], T out[4][4]);
    template <class T> static void MultiplyMatrix3dAndVector3d(const T M[3][3], const T v[3], T out[3]);
    template <class T> static void MultiplyMatrix4dAndVector4d(const T M[4][4], const T v[4], T out[4]);
    // The upper-left 3x3 of M times v: translation and last row are not used.
    template <class T> static void MultiplyMatrix4dAndVector3d(const T M[4][4], const T v[3], T out[3]);

    // ---- normalisation and direction ----
    // 1, or 0 with the output untouched when the length is within 1e-8 of 0.
    template <class T> static int NormalizeVector2d(T x, T y, T& ox, T& oy);
    template <class T> static int NormalizeVector2d(T v[2]);
    template <class T> static int NormalizeVector2d(const T v[2], T out[2]);
    template <class T> static int NormalizeVector3d(T x, T y, T z, T& ox, T& oy, T& oz);
    template <class T> static int NormalizeVector3d(T v[3]);
    template <class T> static int NormalizeVector3d(const T v[3], T out[3]);
    // out = (q - p) / |q - p|
    template <class T> static int GetDirectionFromTwoPoints2d(const T p[2], const T q[2], T out[2]);
    template <class T> static int GetDirectionFromTwoPoints3d(const T p[3], const T q[3], T out[3]);
    // Unit normal of the plane through p, q, r (the edges q - p and r - p are
    // normalised first when not of zero length), or unit(a x b). The cross
    // product is always written; a zero cross product stays zero.
    template <class T>
    static void GetNormalVector3d(const T p[3], const T q[3], const T r[3], T out[3]);
    template <class T> static void GetNormalVector3d(const T a[3], const T b[3], T out[3]);

    // ---- angles, in degrees ----
    // Signed angle from a to b in (-180, 180] (negative when a x b < 0); the
    // three-point form measures p - o against q - o.
    template <class T> static T GetAngleBetweenTwoVectors2d(const T a[2], const T b[2]);
    template <class T>
    static T GetAngleBetweenTwoVectors2d(const T o[2], const T p[2], const T q[2]);
    // Unsigned angle in [0, 180].
    template <class T> static T GetAngleBetweenTwoVectors3d(const T a[3], const T b[3]);
    // Angle in [0, 360): 360 - theta when ref makes more than 90 degrees with a x b.
    template <class T>
    static T GetAngleBetweenTwoVectors3d(const T a[3], const T b[3], const T ref[3]);
    template <class T> static T GetAngleBetweenXAxis(const T v[3]);
    template <class T> static T GetAngleBetweenYAxis(const T v[3]);
    template <class T> static T GetAngleBetweenZAxis(const T v[3]);
    // acos(v.x / |v|), negated when v.y < 0.
    template <class T> static T GetAnglesFromVector2d(const T v[2]);
    // Polar angle from +z and azimuth from +x (atan(y / x), plus 180 when x < 0;
    // 0 when x = y = 0). Nothing is written when |v| < 1e-8.
    static void GetAnglesFromVector3d(const double v[3], double& polar, double& azimuth);
    // For a unit vector v: the axis (-v.y, v.x, 0), unnormalised, or (1, 0, 0)
    // when v lies on the z-axis, and the angle that turn the z-axis onto v.
    template <class T> static void GetRotVectAngle(const T v[3], T axis[3], T& angle);

    // ---- areas, lines and planes ----
    // Heron's formula; a collapsed triangle gives 0.
    static double GetAreaOfTriangle2d(const double p[2], const double q[2], const double r[2]);
    static double GetAreaOfTriangle3d(const double p[3], const double q[3], const double r[3]);
    // a x + b y + c = 0 with the unit normal (a, b) = (q.y - p.y, p.x - q.x) / |q - p|.
    template <class T> static int GetLineEquationParameters2d(const T p[2], const T q[2], T& a, T& b, T& c);
    // a x + b y + c z + d = 0 with (a, b, c) the unit normal of p, q, r. 0 when
    // two points coincide. For three distinct collinear points a, b, c keep
    // their values, d is formed from them and the result is 1.
    template <class T>
    static int GetPlaneEquationParameters3d(const T p[3], const T q[3], const T r[3], T& a, T& b, T& c,
                                            T& d);
    // Twice the signed area of a, b, p: positive when p is left of a -> b, +0 on it.
    template <class T> static T IsPointAtLeftOfLine2d(const T a[2], const T b[2], const T p[2]);

    // ---- distances ----
    template <class T>
    static T GetDistanceBetweenPointAndSegment2d(const T p[2], const T a[2], const T b[2]);
    template <class T>
    static T GetDistanceBetweenPointAndSegment3d(const T p[3], const T a[3], const T b[3]);
    template <class T>
    static T GetDistanceBetweenPointAndStraightLine2d(const T p[2], const T a[2], const T b[2]);
    // 1e+35 when |b - a| < 1e-8.
    template <class T>
    static T GetDistanceBetweenPointAndStraightLine3d(const T p[3], const T a[3], const T b[3]);
    template <class T>
    static T GetDistanceBetweenPointAndPlane3d(const T p[3], const T a[3], const T b[3], const T c[3]);

    // ---- projections ----
    template <class T>
    static int ProjectPointOnStraightLine2d(const T p[2], const T a[2], const T b[2], T out[2]);
    template <class T>
    static int ProjectPointOnStraightLine3d(const T p[3], const T a[3], const T b[3], T out[3]);
    // 0 when |n|^2 is within 1e-8 of zero.
    static int ProjectPointOnPlane3d(const double p[3], const double a[3], const double b[3],
                                     const double c[3], double out[3]);
    static int ProjectPointOnPlane3d(const double p[3], double A, double B, double C, double D,
                                     double out[3]);
    // out = v - (v.n) n with n = (b - a) x (c - a) (or (A, B, C)) as it is, not
    // normalised; 0 when v lies along n (1 - |v.n| within 1e-8 of zero). The
    // projection proper for a unit n and a unit v. D is not used.
    template <class T>
    static int ProjectVectorOnPlane3d(const T v[3], const T a[3], const T b[3], const T c[3], T out[3]);
    template <class T> static int ProjectVectorOnPlane3d(const T v[3], T A, T B, T C, T D, T out[3]);

    // ---- containment and relations ----
    // On the closed segment: within tol of an end, or the cosine between
    // a - p and b - p within tol of -1 (an angular tolerance away from the ends).
    template <class T> static int IsPointOnSegment2d(const T p[2], const T a[2], const T b[2], T tol);
    template <class T> static int IsPointOnSegment2d(T px, T py, T ax, T ay, T bx, T by, T tol);
    template <class T> static int IsPointOnSegment3d(const T p[3], const T a[3], const T b[3], T tol);
    template <class T>
    static int IsPointOnSegment3d(T px, T py, T pz, T ax, T ay, T az, T bx, T by, T bz, T tol);
    // The same with the ends excluded.
    template <class T> static int IsPointInSegment2d(const T p[2], const T a[2], const T b[2], T tol);
    template <class T> static int IsPointInSegment3d(const T p[3], const T a[3], const T b[3], T tol);
    // On the infinite line: the cosine may also be within tol of +1.
    template <class T> static int IsPointOnStraightLine2d(const T p[2], const T a[2], const T b[2], T tol);
    template <class T> static int IsPointOnStraightLine3d(const T p[3], const T a[3], const T b[3], T tol);
    // Edges count as inside; the 3D form tests in the triangle's plane and
    // ignores the distance of p from it.
    static int IsPointInTriangle2d(const double p[2], const double a[2], const double b[2],
                                   const double c[2]);
    static int IsPointInTriangle3d(const double p[3], const double a[3], const double b[3],
                                   const double c[3]);
    // Proper crossing of segments ab and cd: touching and overlap give 0.
    template <class T> static int IsTwoLinesIntersect2d(const T a[2], const T b[2], const T c[2], const T d[2]);
    // Directions of b - a and d - c parallel or opposite within 1e-8.
    template <class T> static int IsTwoLinesParallel2d(const T a[2], const T b[2], const T c[2], const T d[2]);
    template <class T> static int IsTwoLinesParallel3d(const T a[3], const T b[3], const T c[3], const T d[3]);
    // p0 within 1e-8 of the planes (p1, p2, p3), (p1, p2, p4) and (p1, p2, p5).
    template <class T>
    static int IsTwoPlanesCoplanar3d(const T p0[3], const T p1[3], const T p2[3], const T p3[3],
                                     const T p4[3], const T p5[3]);

    // ---- intersections (out written only on success unless said) ----
    template <class T>
    static int IntersectTwoStraightLines2d(const T a[2], const T b[2], const T c[2], const T d[2], T out[2]);
    // out is set to (0, 0, 0) first, whatever the result.
    static int IntersectTwoStraightLines3d(const double a[3], const double b[3], const double c[3],
                                           const double d[3], double out[3]);
    // closed != 0: the ends belong to the segments.
    template <class T>
    static int IntersectTwoSegments2d(const T a[2], const T b[2], const T c[2], const T d[2], T out[2],
                                      int closed);
    template <class T>
    static int IntersectTwoSegments3d(const T a[3], const T b[3], const T c[3], const T d[3], T out[3],
                                      int closed);
    // Segment ab against the line through c and d.
    template <class T>
    static int IntersectSegmentAndStraightLine2d(const T a[2], const T b[2], const T c[2], const T d[2],
                                                 T out[2]);
    // Plane through p, q, r; only crossings between a and b (t in
    // [-1e-8, 1.00000001]) count, for the "straight line" form too.
    template <class T>
    static int IntersectStraightLineAndPlane3d(const T a[3], const T b[3], const T p[3], const T q[3],
                                               const T r[3], T out[3]);
    template <class T>
    static int IntersectSegmentAndPlane3d(const T a[3], const T b[3], const T p[3], const T q[3],
                                          const T r[3], T out[3]);
    static int IntersectStraightLineAndTriangle3d(const double a[3], const double b[3], const double p[3],
                                                  const double q[3], const double r[3], double out[3]);
    static int IntersectSegmentAndTriangle3d(const double a[3], const double b[3], const double p[3],
                                             const double q[3], const double r[3], double out[3]);

    // ---- rotations and translations (right-hand rule) ----
    static void MakeMatrix3dToRotateAboutXAxis(double M[3][3], double deg);
    static void MakeMatrix3dToRotateAboutYAxis(double M[3][3], double deg);
    template <class T> static void MakeMatrix3dToRotateAboutZAxis(T M[3][3], T deg);
    // Rotation with sine s and cosine c about the horizontal unit axis (ux, uy, 0).
    template <class T> static void MakeMatrix3dToRotateAboutZAxis(T M[3][3], T s, T c, T ux, T uy);
    // Rotation about an axis through the origin; identity when |axis| < 1e-8.
    template <class T> static void MakeMatrix3dToRotateAboutAxis(T M[3][3], const T axis[3], T deg);
    // The rotation that turns the z-axis onto the direction of axis (its third
    // column is the unit axis); diag(1, -1, -1) for an axis along -z.
    template <class T> static void MakeMatrix3dToRotateAboutAxis(T M[3][3], const T axis[3]);
    // The same in the upper-left 3x3 of a 4x4 with m[3][3] = 1.
    static void MakeMatrix4dToRotateAboutXAxis(double M[4][4], double deg);
    static void MakeMatrix4dToRotateAboutYAxis(double M[4][4], double deg);
    template <class T> static void MakeMatrix4dToRotateAboutZAxis(T M[4][4], T deg);
    template <class T> static void MakeMatrix4dToRotateAboutZAxis(T M[4][4], T s, T c, T ux, T uy);
    template <class T> static void MakeMatrix4dToRotateAboutAxis(T M[4][4], const T axis[3], T deg);
    template <class T> static void MakeMatrix4dToRotateAboutAxis(T M[4][4], const T axis[3]);
    template <class T> static void MakeMatrix3dToTranslate2d(T M[3][3], T tx, T ty);
    template <class T> static void MakeMatrix4dToTranslate3d(T M[4][4], T tx, T ty, T tz);
    // Counter-clockwise about the origin or the pivot.
    template <class T> static void RotatePoint2d(T p[2], T deg);
    template <class T> static void RotatePoint2d(T p[2], const T pivot[2], T deg);
    static void RotatePointAboutXAxis(double p[3], double deg);
    static void RotatePointAboutXAxis(double& x, double& y, double& z, double deg);
    static void RotatePointAboutYAxis(double p[3], double deg);
    static void RotatePointAboutYAxis(double& x, double& y, double& z, double deg);
    static void RotatePointAboutZAxis(double p[3], double deg);
    static void RotatePointAboutZAxis(double& x, double& y, double& z, double deg);
    // Nothing happens when -1e-8 < deg < 1e-8.
    template <class T> static void RotatePointAboutAxis(T p[3], const T axis[3], T deg);
    template <class T> static void RotatePointAboutAxis(T p[3], const T pivot[3], const T axis[3], T deg);
    static void RotatePointAboutAxis(double& x, double& y, double& z, double ax, double ay, double az,
                                     double deg);
    static void RotatePointAboutAxis(double& x, double& y, double& z, double px, double py, double pz,
                                     double ax, double ay, double az, double deg);

    // ---- inverses ----
    // Adjugate / det; when det is within 1e-8 of zero every element of the
    // output becomes 0 and the result is 0.
    template <class T> static int InverseMatrix3d(const T A[3][3], T out[3][3]);
    template <class T> static int InverseMatrix3d(T A[3][3]);
    // Adjugate x (1 / det); when det is exactly 0 nothing is written and the result is 0.
    static int InverseMatrix4d(const double A[4][4], double out[4][4]);
    static int InverseMatrix4d(double A[4][4]);

    // ---- mirrors ----
    // The coordinate normal to the plane at height k becomes k - (coordinate - k).
    template <class T> static void MirrorPointThroughXYPlane3d(T p[3], T k);
    template <class T> static void MirrorPointThroughYZPlane3d(T p[3], T k);
    template <class T> static void MirrorPointThroughZXPlane3d(T p[3], T k);
    // Reflection in the line through a and b (nothing happens when |b - a| is
    // within 1e-8 of zero), in y = y0 and in x = x0: a rotation by pi about the
    // foot of the perpendicular, with cos pi and sin pi taken unsnapped.
    static void MirrorPointThroughAxis2d(double p[2], const double a[2], const double b[2]);
    static void MirrorPointThroughXAxis2d(double p[2], double y0);
    static void MirrorPointThroughYAxis2d(double p[2], double x0);

    // ---- coordinate systems ----
    // Global to local (M p) and local to global (M^T p).
    template <class T> static void GCS2UCS(T p[3], const T M[3][3]);
    template <class T> static void GCS2UCS(const T p[3], const T M[3][3], T out[3]);
    template <class T> static void UCS2GCS(T p[3], const T M[3][3]);
    template <class T> static void UCS2GCS(const T p[3], const T M[3][3], T out[3]);
    template <class T> static void GCS2UCS(T p[2], const T M[2][2]);
    template <class T> static void GCS2UCS(const T p[2], const T M[2][2], T out[2]);
    template <class T> static void UCS2GCS(T p[2], const T M[2][2]);
    template <class T> static void UCS2GCS(const T p[2], const T M[2][2], T out[2]);
    // e1 = a / |a|, e2 = the part of b normal to e1, normalised when longer
    // than 1e-8. 0 and nothing written when |a| <= 1e-8.
    template <class T>
    static int GramSchmidtOrthonormalBasis3d(const T a[3], const T b[3], T e1[3], T e2[3]);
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

#define ZEL_MMATH_VECTOR_DECL(EXT, T) \
    EXT template void MMath::AddVector2d<T>(const T a[2], const T b[2], T out[2]); \
    EXT template void MMath::AddVector3d<T>(const T a[3], const T b[3], T out[3]); \
    EXT template void MMath::SubVector2d<T>(const T a[2], const T b[2], T out[2]); \
    EXT template void MMath::SubVector3d<T>(const T a[3], const T b[3], T out[3]); \
    EXT template void MMath::AddMatrix3d<T>(const T A[3][3], const T B[3][3], T out[3][3]); \
    EXT template void MMath::AddMatrix4d<T>(const T A[4][4], const T B[4][4], T out[4][4]); \
    EXT template void MMath::SubMatrix3d<T>(const T A[3][3], const T B[3][3], T out[3][3]); \
    EXT template void MMath::SubMatrix4d<T>(const T A[4][4], const T B[4][4], T out[4][4]); \
    EXT template void MMath::CopyVector2d<T>(const T source[2], T target[2]); \
    EXT template void MMath::CopyVector3d<T>(const T source[3], T target[3]); \
    EXT template void MMath::CopyMatrix3d<T>(const T source[3][3], T target[3][3]); \
    EXT template void MMath::CopyMatrix4d<T>(const T source[4][4], T target[4][4]); \
    EXT template void MMath::CopyMatrix3dToMatrix4d<T>(const T A[3][3], T out[4][4]); \
    EXT template void MMath::CopyMatrix4dToMatrix3d<T>(const T A[4][4], T out[3][3]); \
    EXT template void MMath::MakeZeroVector2d<T>(T out[2]); \
    EXT template void MMath::MakeZeroMatrix3d<T>(T out[3][3]); \
    EXT template void MMath::MakeZeroMatrix4d<T>(T out[4][4]); \
    EXT template void MMath::MakeIdentityMatrix3d<T>(T out[3][3]); \
    EXT template void MMath::MakeIdentityMatrix4d<T>(T out[4][4]); \
    EXT template void MMath::ScaleVector2d<T>(const T a[2], T s, T out[2]); \
    EXT template void MMath::ScaleVector3d<T>(const T a[3], T s, T out[3]); \
    EXT template void MMath::ScaleMatrix3d<T>(const T A[3][3], T s, T out[3][3]); \
    EXT template void MMath::ScaleMatrix4d<T>(const T A[4][4], T s, T out[4][4]); \
    EXT template void MMath::InverseVector2d<T>(T v[2]); \
    EXT template void MMath::InverseVector2d<T>(const T v[2], T out[2]); \
    EXT template void MMath::InverseVector3d<T>(T v[3]); \
    EXT template T MMath::DotVector2d<T>(const T a[2], const T b[2]); \
    EXT template T MMath::DotVector3d<T>(const T a[3], const T b[3]); \
    EXT template void MMath::CrossVector3d<T>(const T a[3], const T b[3], T out[3]); \
    EXT template void MMath::GetVectorFromTwoPoints2d<T>(const T p[2], const T q[2], T out[2]); \
    EXT template void MMath::GetVectorFromTwoPoints3d<T>(const T p[3], const T q[3], T out[3]); \
    EXT template void MMath::GetMidPointBetweenTwoPoints2d<T>(const T p[2], const T q[2], T out[2]); \
    EXT template void MMath::GetMidPointBetweenTwoPoints3d<T>(const T p[3], const T q[3], T out[3]); \
    EXT template void MMath::LerpTwoPoints2d<T>(const T p[2], const T q[2], T t, T out[2]); \
    EXT template void MMath::LerpTwoPoints3d<T>(const T p[3], const T q[3], T t, T out[3]); \
    EXT template T MMath::GetVectorDistance2d<T>(T x, T y); \
    EXT template T MMath::GetVectorDistance2d<T>(const T v[2]); \
    EXT template T MMath::GetVectorDistance3d<T>(T x, T y, T z); \
    EXT template T MMath::GetVectorDistance3d<T>(const T v[3]); \
    EXT template T MMath::GetDistanceBetweenTwoPoints2d<T>(T x1, T y1, T x2, T y2); \
    EXT template T MMath::GetDistanceBetweenTwoPoints2d<T>(const T p[2], const T q[2]); \
    EXT template T MMath::GetDistanceBetweenTwoPoints3d<T>(const T p[3], const T q[3]); \
    EXT template T MMath::GetSquareDistanceBetweenTwoPoints2d<T>(T x1, T y1, T x2, T y2); \
    EXT template T MMath::GetSquareDistanceBetweenTwoPoints2d<T>(const T p[2], const T q[2]); \
    EXT template T MMath::GetSquareDistanceBetweenTwoPoints3d<T>(const T p[3], const T q[3]); \
    EXT template void MMath::TranslatePoint2d<T>(T p[2], T dx, T dy); \
    EXT template void MMath::TranslatePoint3d<T>(T p[3], T dx, T dy, T dz); \
    EXT template void MMath::MultiplyMatrix3dAndMatrix3d<T>(const T A[3][3], const T B[3][3], T out[3][3]); \
    EXT template void MMath::MultiplyMatrix4dAndMatrix4d<T>(const T A[4][4], const T B[4][4], T out[4][4]); \
    EXT template void MMath::MultiplyMatrix3dAndVector3d<T>(const T M[3][3], const T v[3], T out[3]); \
    EXT template void MMath::MultiplyMatrix4dAndVector4d<T>(const T M[4][4], const T v[4], T out[4]); \
    EXT template void MMath::MultiplyMatrix4dAndVector3d<T>(const T M[4][4], const T v[3], T out[3]); \
    EXT template int MMath::NormalizeVector2d<T>(T x, T y, T& ox, T& oy); \
    EXT template int MMath::NormalizeVector2d<T>(T v[2]); \
    EXT template int MMath::NormalizeVector2d<T>(const T v[2], T out[2]); \
    EXT template int MMath::NormalizeVector3d<T>(T x, T y, T z, T& ox, T& oy, T& oz); \
    EXT template int MMath::NormalizeVector3d<T>(T v[3]); \
    EXT template int MMath::NormalizeVector3d<T>(const T v[3], T out[3]); \
    EXT template int MMath::GetDirectionFromTwoPoints2d<T>(const T p[2], const T q[2], T out[2]); \
    EXT template int MMath::GetDirectionFromTwoPoints3d<T>(const T p[3], const T q[3], T out[3]); \
    EXT template void MMath::GetNormalVector3d<T>(const T p[3], const T q[3], const T r[3], T out[3]); \
    EXT template void MMath::GetNormalVector3d<T>(const T a[3], const T b[3], T out[3]);

ZEL_MMATH_VECTOR_DECL(extern, float)
ZEL_MMATH_VECTOR_DECL(extern, double)

#define ZEL_MMATH_GEOMETRY_DECL(EXT, T) \
    EXT template T MMath::GetAngleBetweenTwoVectors2d<T>(const T a[2], const T b[2]); \
    EXT template T MMath::GetAngleBetweenTwoVectors2d<T>(const T o[2], const T p[2], const T q[2]); \
    EXT template T MMath::GetAngleBetweenTwoVectors3d<T>(const T a[3], const T b[3]); \
    EXT template T MMath::GetAngleBetweenTwoVectors3d<T>(const T a[3], const T b[3], const T ref[3]); \
    EXT template T MMath::GetAngleBetweenXAxis<T>(const T v[3]); \
    EXT template T MMath::GetAngleBetweenYAxis<T>(const T v[3]); \
    EXT template T MMath::GetAngleBetweenZAxis<T>(const T v[3]); \
    EXT template T MMath::GetAnglesFromVector2d<T>(const T v[2]); \
    EXT template void MMath::GetRotVectAngle<T>(const T v[3], T axis[3], T& angle); \
    EXT template int MMath::GetLineEquationParameters2d<T>(const T p[2], const T q[2], T& a, T& b, T& c); \
    EXT template int MMath::GetPlaneEquationParameters3d<T>(const T p[3], const T q[3], const T r[3], T& a, T& b, T& c, T& d); \
    EXT template T MMath::IsPointAtLeftOfLine2d<T>(const T a[2], const T b[2], const T p[2]); \
    EXT template T MMath::GetDistanceBetweenPointAndSegment2d<T>(const T p[2], const T a[2], const T b[2]); \
    EXT template T MMath::GetDistanceBetweenPointAndSegment3d<T>(const T p[3], const T a[3], const T b[3]); \
    EXT template T MMath::GetDistanceBetweenPointAndStraightLine2d<T>(const T p[2], const T a[2], const T b[2]); \
    EXT template T MMath::GetDistanceBetweenPointAndStraightLine3d<T>(const T p[3], const T a[3], const T b[3]); \
    EXT template T MMath::GetDistanceBetweenPointAndPlane3d<T>(const T p[3], const T a[3], const T b[3], const T c[3]); \
    EXT template int MMath::ProjectPointOnStraightLine2d<T>(const T p[2], const T a[2], const T b[2], T out[2]); \
    EXT template int MMath::ProjectPointOnStraightLine3d<T>(const T p[3], const T a[3], const T b[3], T out[3]); \
    EXT template int MMath::ProjectVectorOnPlane3d<T>(const T v[3], const T a[3], const T b[3], const T c[3], T out[3]); \
    EXT template int MMath::ProjectVectorOnPlane3d<T>(const T v[3], T A, T B, T C, T D, T out[3]); \
    EXT template int MMath::IsPointOnSegment2d<T>(const T p[2], const T a[2], const T b[2], T tol); \
    EXT template int MMath::IsPointOnSegment2d<T>(T px, T py, T ax, T ay, T bx, T by, T tol); \
    EXT template int MMath::IsPointOnSegment3d<T>(const T p[3], const T a[3], const T b[3], T tol); \
    EXT template int MMath::IsPointOnSegment3d<T>(T px, T py, T pz, T ax, T ay, T az, T bx, T by, T bz, T tol); \
    EXT template int MMath::IsPointInSegment2d<T>(const T p[2], const T a[2], const T b[2], T tol); \
    EXT template int MMath::IsPointInSegment3d<T>(const T p[3], const T a[3], const T b[3], T tol); \
    EXT template int MMath::IsPointOnStraightLine2d<T>(const T p[2], const T a[2], const T b[2], T tol); \
    EXT template int MMath::IsPointOnStraightLine3d<T>(const T p[3], const T a[3], const T b[3], T tol); \
    EXT template int MMath::IsTwoLinesIntersect2d<T>(const T a[2], const T b[2], const T c[2], const T d[2]); \
    EXT template int MMath::IsTwoLinesParallel2d<T>(const T a[2], const T b[2], const T c[2], const T d[2]); \
    EXT template int MMath::IsTwoLinesParallel3d<T>(const T a[3], const T b[3], const T c[3], const T d[3]); \
    EXT template int MMath::IsTwoPlanesCoplanar3d<T>(const T p0[3], const T p1[3], const T p2[3], const T p3[3], const T p4[3], const T p5[3]); \
    EXT template int MMath::IntersectTwoStraightLines2d<T>(const T a[2], const T b[2], const T c[2], const T d[2], T out[2]); \
    EXT template int MMath::IntersectTwoSegments2d<T>(const T a[2], const T b[2], const T c[2], const T d[2], T out[2], int closed); \
    EXT template int MMath::IntersectTwoSegments3d<T>(const T a[3], const T b[3], const T c[3], const T d[3], T out[3], int closed); \
    EXT template int MMath::IntersectSegmentAndStraightLine2d<T>(const T a[2], const T b[2], const T c[2], const T d[2], T out[2]); \
    EXT template int MMath::IntersectStraightLineAndPlane3d<T>(const T a[3], const T b[3], const T p[3], const T q[3], const T r[3], T out[3]); \
    EXT template int MMath::IntersectSegmentAndPlane3d<T>(const T a[3], const T b[3], const T p[3], const T q[3], const T r[3], T out[3]);

ZEL_MMATH_GEOMETRY_DECL(extern, float)
ZEL_MMATH_GEOMETRY_DECL(extern, double)

#define ZEL_MMATH_TRANSFORM_DECL(EXT, T) \
    EXT template void MMath::MakeMatrix3dToRotateAboutZAxis<T>(T M[3][3], T deg); \
    EXT template void MMath::MakeMatrix3dToRotateAboutZAxis<T>(T M[3][3], T s, T c, T ux, T uy); \
    EXT template void MMath::MakeMatrix3dToRotateAboutAxis<T>(T M[3][3], const T axis[3], T deg); \
    EXT template void MMath::MakeMatrix3dToRotateAboutAxis<T>(T M[3][3], const T axis[3]); \
    EXT template void MMath::MakeMatrix4dToRotateAboutZAxis<T>(T M[4][4], T deg); \
    EXT template void MMath::MakeMatrix4dToRotateAboutZAxis<T>(T M[4][4], T s, T c, T ux, T uy); \
    EXT template void MMath::MakeMatrix4dToRotateAboutAxis<T>(T M[4][4], const T axis[3], T deg); \
    EXT template void MMath::MakeMatrix4dToRotateAboutAxis<T>(T M[4][4], const T axis[3]); \
    EXT template void MMath::MakeMatrix3dToTranslate2d<T>(T M[3][3], T tx, T ty); \
    EXT template void MMath::MakeMatrix4dToTranslate3d<T>(T M[4][4], T tx, T ty, T tz); \
    EXT template void MMath::RotatePoint2d<T>(T p[2], T deg); \
    EXT template void MMath::RotatePoint2d<T>(T p[2], const T pivot[2], T deg); \
    EXT template void MMath::RotatePointAboutAxis<T>(T p[3], const T axis[3], T deg); \
    EXT template void MMath::RotatePointAboutAxis<T>(T p[3], const T pivot[3], const T axis[3], T deg); \
    EXT template int MMath::InverseMatrix3d<T>(const T A[3][3], T out[3][3]); \
    EXT template int MMath::InverseMatrix3d<T>(T A[3][3]); \
    EXT template void MMath::MirrorPointThroughXYPlane3d<T>(T p[3], T k); \
    EXT template void MMath::MirrorPointThroughYZPlane3d<T>(T p[3], T k); \
    EXT template void MMath::MirrorPointThroughZXPlane3d<T>(T p[3], T k); \
    EXT template void MMath::GCS2UCS<T>(T p[3], const T M[3][3]); \
    EXT template void MMath::GCS2UCS<T>(const T p[3], const T M[3][3], T out[3]); \
    EXT template void MMath::UCS2GCS<T>(T p[3], const T M[3][3]); \
    EXT template void MMath::UCS2GCS<T>(const T p[3], const T M[3][3], T out[3]); \
    EXT template void MMath::GCS2UCS<T>(T p[2], const T M[2][2]); \
    EXT template void MMath::GCS2UCS<T>(const T p[2], const T M[2][2], T out[2]); \
    EXT template void MMath::UCS2GCS<T>(T p[2], const T M[2][2]); \
    EXT template void MMath::UCS2GCS<T>(const T p[2], const T M[2][2], T out[2]); \
    EXT template int MMath::GramSchmidtOrthonormalBasis3d<T>(const T a[3], const T b[3], T e1[3], T e2[3]);

ZEL_MMATH_TRANSFORM_DECL(extern, float)
ZEL_MMATH_TRANSFORM_DECL(extern, double)

}  // namespace zel::lib
