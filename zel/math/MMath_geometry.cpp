// MMath: angles, areas, line and plane equations, distances, projections,
// containment tests and intersections.
#include <cmath>

#include "zel/math/MMath.h"
#include "zel/math/MMath_detail.h"

namespace zel::lib {

using namespace mmath_detail;

namespace {

// Where p lies relative to the ends a and b (N = 2 or 3), with tolerance tol:
// at an end, strictly between the ends, beyond an end on the line, or off it.
// The test is evaluated in double for both forms: a cosine formed in float
// carries rounding of about 1e-7, so with the fixed 1e-8 of the intersection
// members a float point lying on the segment would often be rejected.
enum class SegmentPlace { End, Between, Outside, Off };

// Example in 2D: a=(0,0), b=(2,0), p=(1,0) gives u=(-1,0), w=(1,0) and cosine -1, so Between;
// p=(3,0) gives u=(-3,0), w=(-1,0), uw=3 over length 3, cosine 1, so Outside; p=(1,1) gives cosine
// 0, so Off.
template <class T, int N>
SegmentPlace PlaceOnSegment(const T* p, const T* a, const T* b, T tolerance) {
    // The one tolerance serves twice: as a distance from p to either end, and as the allowed gap
    // between the cosine and -1 or 1.
    const double tol = tolerance;
    double u[N], w[N];
    for (int i = 0; i < N; ++i) {
        u[i] = double(a[i]) - double(p[i]);
        w[i] = double(b[i]) - double(p[i]);
    }
    double uu = 0, ww = 0, uw = 0;
    for (int i = 0; i < N; ++i) {
        uu += u[i] * u[i];
        ww += w[i] * w[i];
        uw += u[i] * w[i];
    }
    double lu = std::sqrt(uu), lw = std::sqrt(ww);
    // The End test must come before Cosine, because a zero-length u or w would make the cosine NaN
    // and every later comparison fail.
    if ((lu > -tol && lu < tol) || (lw > -tol && lw < tol)) return SegmentPlace::End;
    double cosine = Cosine(uw, uu, ww);
    double plus = cosine + 1.0, minus = cosine - 1.0;
    if (plus > -tol && plus < tol) return SegmentPlace::Between;
    if (minus > -tol && minus < tol) return SegmentPlace::Outside;
    return SegmentPlace::Off;
}

// Closed segment: a point within tol of either end counts.
template <class T, int N> int OnSegment(const T* p, const T* a, const T* b, T tol) {
    SegmentPlace at = PlaceOnSegment<T, N>(p, a, b, tol);
    return (at == SegmentPlace::End || at == SegmentPlace::Between) ? 1 : 0;
}

// Open segment: points within tol of an end are excluded.
template <class T, int N> int InSegment(const T* p, const T* a, const T* b, T tol) {
    return PlaceOnSegment<T, N>(p, a, b, tol) == SegmentPlace::Between ? 1 : 0;
}

// (b - a) x (p - a) in 2D, +0 on the line.
template <class T> T LeftOf(const T* a, const T* b, const T* p) {
    // Positive when p is counter-clockwise from b - a, negative when clockwise; a=(0,0), b=(1,0),
    // p=(0,1) gives 1*1 - 0*0 = 1.
    T v = (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]);
    // -0.0 compares equal to 0, so a negative zero is replaced here.
    return v == T(0) ? T(0) : v;
}

// Distance from p to segment ab (N = 2 or 3).
template <class T, int N> T SegmentDistance(const T* p, const T* a, const T* b) {
    // d becomes the unit direction and t the length of w's projection on it; the closest point is
    // clamped to a when t <= 0 and to b when t >= len. Example p=(3,1), a=(0,0), b=(2,0): t=3 >=
    // 2, closest (2,0), result sqrt(2).
    T d[N], w[N];
    T len2 = 0;
    for (int i = 0; i < N; ++i) {
        d[i] = b[i] - a[i];
        w[i] = p[i] - a[i];
        len2 += d[i] * d[i];
    }
    T len = std::sqrt(len2);
    // For a coincident a and b, d stays unnormalised and near zero, so t is near zero and the
    // closest point resolves to one of the ends.
    if (!NearZero(len))
        for (int i = 0; i < N; ++i) d[i] /= len;
    T t = 0;
    for (int i = 0; i < N; ++i) t += w[i] * d[i];
    T r = 0;
    for (int i = 0; i < N; ++i) {
        T closest = (t <= T(0)) ? a[i] : (t >= len) ? b[i] : a[i] + t * d[i];
        T e = p[i] - closest;
        r += e * e;
    }
    return std::sqrt(r);
}

// Unit direction of b - a for N = 2 or 3; 0 when of zero length.
template <class T, int N> int UnitDirection(const T* a, const T* b, T* out) {
    // out is left untouched when this returns 0.
    T d[N];
    for (int i = 0; i < N; ++i) d[i] = b[i] - a[i];
    return N == 2 ? Normalize2(d, out) : Normalize3(d, out);
}

// Parallel means the unit directions have |cos| within the zero tolerance of 1, whichever way they
// point; a degenerate segment gives 0.
template <class T, int N> int LinesParallel(const T* a, const T* b, const T* c, const T* d) {
    T da[N], dc[N];
    if (!UnitDirection<T, N>(a, b, da) || !UnitDirection<T, N>(c, d, dc)) return 0;
    T k = N == 2 ? Dot2(da, dc) : Dot3(da, dc);
    return NearZero(std::fabs(k) - T(1)) ? 1 : 0;
}

// Solves a + t d1 = c + s d2 by crossing both sides with d1, which leaves s = (w x d1) / (d2 x
// d1). Example a=(0,0), b=(1,0), c=(0.5,-1), d=(0.5,1): det=-1, s=1, out=(0.5,0). The lines are
// unbounded, and out is written only on success.
template <class T> int Lines2d(const T* a, const T* b, const T* c, const T* d, T* out) {
    T d1[2], d2[2];
    if (!UnitDirection<T, 2>(a, b, d1) || !UnitDirection<T, 2>(c, d, d2)) return 0;
    T det = d2[0] * d1[1] - d2[1] * d1[0];
    if (NearZero(det)) return 0;
    T s = ((c[1] - a[1]) * d1[0] - (c[0] - a[0]) * d1[1]) / det;
    out[0] = c[0] + s * d2[0];
    out[1] = c[1] + s * d2[1];
    return 1;
}

// Intersection of the lines ab and cd in 3D into out (written on success only).
template <class T> int Lines3d(const T* a, const T* b, const T* c, const T* d, T* out) {
    // The lines meet only if their directions are not parallel and c - a has no component along n
    // = d1 x d2; then s is solved in the coordinate plane where the projection of the lines is
    // least degenerate.
    T d1[3], d2[3], n[3], w[3];
    if (!UnitDirection<T, 3>(a, b, d1) || !UnitDirection<T, 3>(c, d, d2)) return 0;
    Cross3(d1, d2, n);
    T ln = Len3(n);
    // With unit directions, ln is the sine of the angle between the lines.
    if (ln < K<T>::zero) return 0;
    Sub3(c, a, w);
    // |w.n| / |n| is the gap between the two lines; more than the tolerance means they are skew.
    if (std::fabs(Dot3(w, n)) / ln > K<T>::zero) return 0;
    T nx = std::fabs(n[0]), ny = std::fabs(n[1]), nz = std::fabs(n[2]);
    T s;
    // Each branch's denominator equals plus or minus one component of n, so picking the largest
    // keeps the division furthest from zero.
    if (nz >= ny && nz >= nx) {
        if (nz < K<T>::zero) return 0;
        s = (w[1] * d1[0] - w[0] * d1[1]) / (d2[0] * d1[1] - d2[1] * d1[0]);
    } else if (ny >= nx) {
        if (ny < K<T>::zero) return 0;
        s = (w[2] * d1[0] - w[0] * d1[2]) / (d2[0] * d1[2] - d2[2] * d1[0]);
    } else {
        if (nx < K<T>::zero) return 0;
        s = (w[2] * d1[1] - w[1] * d1[2]) / (d2[1] * d1[2] - d2[2] * d1[1]);
    }
    for (int i = 0; i < 3; ++i) out[i] = c[i] + s * d2[i];
    return 1;
}

template <class T>
int LineAndPlane(const T* a, const T* b, const T* p, const T* q, const T* r, T* out) {
    // The plane goes through p, q and r, and the line runs a + t (b - a).
    T e1[3], e2[3], e3[3];
    Sub3(q, p, e1);
    Sub3(r, q, e2);
    Sub3(p, r, e3);
    // All three sides are checked, so any pair of coincident corners is rejected.
    if (NearZero(Len3(e1)) || NearZero(Len3(e2)) || NearZero(Len3(e3))) return 0;
    T n[3], rp[3], ab[3];
    Sub3(r, p, rp);
    Cross3(e1, rp, n);
    // When n is within tolerance of zero, Normalize3 leaves it unchanged.
    Normalize3(n, n);
    Sub3(b, a, ab);
    T denom = Dot3(n, ab);
    if (NearZero(denom)) return 0;
    // t solves n.(a + t ab) = n.p. Example plane z=1 through (0,0,1), (1,0,1), (0,1,1) gives
    // n=(0,0,1); a=(0,0,0), b=(0,0,2) give denom 2 and t=0.5, out=(0,0,1).
    T t = (Dot3(n, p) - Dot3(n, a)) / denom;
    // Only crossings between a and b, with 1e-8 of slack past either end, are accepted, not
    // crossings on the extension of ab.
    if (t < kTMin<T> || t > kTMax<T>) return 0;
    for (int i = 0; i < 3; ++i) out[i] = a[i] + t * ab[i];
    return 1;
}

// n = (b - a) x (c - a), the unnormalised normal of a plane through three points.
template <class T> void PlaneNormal(const T* a, const T* b, const T* c, T* n) {
    T u[3], w[3];
    Sub3(b, a, u);
    Sub3(c, a, w);
    Cross3(u, w, n);
}

// out = v - (v.n) n, which removes the part of v along n.
template <class T> int ProjectVector(const T* v, const T* n, T* out) {
    T k = Dot3(v, n);
    // For unit v and n, |k| near 1 means v lies along n; that case returns 0 and leaves out
    // untouched.
    if (NearZero(T(1) - std::fabs(k))) return 0;
    for (int i = 0; i < 3; ++i) out[i] = v[i] - k * n[i];
    return 1;
}

}  // namespace

// ---- angles ----

template <class T> T MMath::GetAngleBetweenTwoVectors2d(const T a[2], const T b[2]) { return Angle2(a, b); }

// Signed angle at o from op to oq; o=(0,0), p=(1,0), q=(0,1) gives u=(1,0), w=(0,1), cross 1, so
// +90.
template <class T> T MMath::GetAngleBetweenTwoVectors2d(const T o[2], const T p[2], const T q[2]) {
    T u[2], w[2];
    Sub2(p, o, u);
    Sub2(q, o, w);
    return Angle2<T>(u, w);
}

template <class T> T MMath::GetAngleBetweenTwoVectors3d(const T a[3], const T b[3]) { return Angle3(a, b); }

// When ref points against a x b (more than 90 degrees from it), the angle is measured the other
// way round, giving a result in [0, 360). Example a=(1,0,0), b=(0,1,0), ref=(0,0,-1): theta 90,
// n=(0,0,1), angle to ref 180, result 270.
template <class T> T MMath::GetAngleBetweenTwoVectors3d(const T a[3], const T b[3], const T ref[3]) {
    T theta = Angle3(a, b);
    T n[3];
    Cross3(a, b, n);
    Normalize3(n, n);
    // Parallel a and b leave n zero, Angle3 then yields NaN, the comparison is false and theta is
    // returned.
    return Angle3(ref, n) > T(90) ? T(360) - theta : theta;
}

// These three give unsigned angles from the positive axes, in [0, 180].
template <class T> T MMath::GetAngleBetweenXAxis(const T v[3]) {
    const T axis[3] = {1, 0, 0};
    return Angle3(v, axis);
}
template <class T> T MMath::GetAngleBetweenYAxis(const T v[3]) {
    const T axis[3] = {0, 1, 0};
    return Angle3(v, axis);
}
template <class T> T MMath::GetAngleBetweenZAxis(const T v[3]) {
    const T axis[3] = {0, 0, 1};
    return Angle3(v, axis);
}

template <class T> T MMath::GetAnglesFromVector2d(const T v[2]) {
    T deg = ACos<T>(v[0] / Len2(v)) * K<T>::rad2deg;
    // The sign of v[1] picks the half-plane: the angle is negated below the x axis.
    return v[1] < T(0) ? -deg : deg;
}

void MMath::GetAnglesFromVector3d(const double v[3], double& polar, double& azimuth) {
    double len = Len3(v);
    // For a vector shorter than 1e-8, polar and azimuth keep their incoming values.
    if (len < 1e-8) return;
    polar = ACos<double>(v[2] / len) * 180.0 / 3.141592653589793;
    // A vector along z has no azimuth; it is reported as 0 rather than NaN.
    double a = (v[0] == 0.0 && v[1] == 0.0) ? 0.0 : std::atan(v[1] / v[0]) * 180.0 / 3.141592653589793;
    // atan alone covers only (-90, 90); adding 180 for negative x gives results in (-90, 270).
    // Example v=(-1,1,0): atan(-1) = -45, azimuth 135.
    azimuth = v[0] < 0.0 ? a + 180.0 : a;
}

// axis is z x v = (-v1, v0, 0), unnormalised. v[2] is the cosine of the angle from +z only when v
// has unit length, and v is not normalised here.
template <class T> void MMath::GetRotVectAngle(const T v[3], T axis[3], T& angle) {
    // Both forms use the single-precision factor and threshold.
    angle = ACos<T>(v[2]) * T(57.295780181884766);
    // Close to the z axis, z x v vanishes, so the x axis is used instead.
    if (std::sqrt(v[0] * v[0] + v[1] * v[1]) < T(1e-12f)) {
        axis[0] = T(1);
        axis[1] = T(0);
        axis[2] = T(0);
    } else {
        T x = -v[1], y = v[0];
        axis[0] = x;
        axis[1] = y;
        axis[2] = T(0);
    }
}

// ---- areas, lines and planes ----

namespace {
// Heron's formula with s as the semi-perimeter; sides 3, 4, 5 give s=6, prod=3*6*2*1=36, area 6.
double Heron(double a, double b, double c) {
    double s = (a + b + c) * 0.5;
    double prod = (s - a) * s * (s - b) * (s - c);
    // Rounding can make the product of a collapsed triangle slightly negative.
    return prod > 0.0 ? std::sqrt(prod) : 0.0;
}
}  // namespace

double MMath::GetAreaOfTriangle2d(const double p[2], const double q[2], const double r[2]) {
    return Heron(GetDistanceBetweenTwoPoints2d<double>(p, q), GetDistanceBetweenTwoPoints2d<double>(q, r),
                 GetDistanceBetweenTwoPoints2d<double>(r, p));
}
double MMath::GetAreaOfTriangle3d(const double p[3], const double q[3], const double r[3]) {
    return Heron(GetDistanceBetweenTwoPoints3d<double>(p, q), GetDistanceBetweenTwoPoints3d<double>(q, r),
                 GetDistanceBetweenTwoPoints3d<double>(r, p));
}

template <class T> int MMath::GetLineEquationParameters2d(const T p[2], const T q[2], T& a, T& b, T& c) {
    T len = GetDistanceBetweenTwoPoints2d<T>(p, q);
    if (len < K<T>::zero) return 0;
    // (a, b) is the unit normal (dy, -dx), so a x + b y + c is the signed distance from the line.
    // Example p=(0,0), q=(1,0) give a=0, b=-1, c=0, and (0,2) evaluates to -2.
    T na = (q[1] - p[1]) / len, nb = (p[0] - q[0]) / len;
    a = na;
    b = nb;
    c = -(na * p[0] + nb * p[1]);
    return 1;
}

template <class T>
int MMath::GetPlaneEquationParameters3d(const T p[3], const T q[3], const T r[3], T& a, T& b, T& c, T& d) {
    // All three pairwise distances must exceed the zero tolerance.
    if (NearZero(GetDistanceBetweenTwoPoints3d<T>(p, q)) || NearZero(GetDistanceBetweenTwoPoints3d<T>(q, r)) ||
        NearZero(GetDistanceBetweenTwoPoints3d<T>(r, p)))
        return 0;
    T n[3];
    PlaneNormal(p, q, r, n);
    if (Normalize3(n, n)) {
        a = n[0];
        b = n[1];
        c = n[2];
    }
    // d makes p satisfy a x + b y + c z + d = 0.
    d = -(a * p[0] + b * p[1] + c * p[2]);
    return 1;
}

template <class T> T MMath::IsPointAtLeftOfLine2d(const T a[2], const T b[2], const T p[2]) {
    return LeftOf(a, b, p);
}

// ---- distances ----

template <class T> T MMath::GetDistanceBetweenPointAndSegment2d(const T p[2], const T a[2], const T b[2]) {
    return SegmentDistance<T, 2>(p, a, b);
}
template <class T> T MMath::GetDistanceBetweenPointAndSegment3d(const T p[3], const T a[3], const T b[3]) {
    return SegmentDistance<T, 3>(p, a, b);
}

// The vertical and horizontal cases avoid an infinite or zero slope; otherwise the line is y = k
// (x - a0) + a1. Example a=(0,0), b=(1,1), p=(1,0): k=1, result 1/sqrt(2). A coincident a and b
// fall into the first case.
template <class T> T MMath::GetDistanceBetweenPointAndStraightLine2d(const T p[2], const T a[2], const T b[2]) {
    if (std::fabs(b[0] - a[0]) < K<T>::zero) return std::fabs(p[0] - a[0]);
    if (std::fabs(b[1] - a[1]) < K<T>::zero) return std::fabs(p[1] - a[1]);
    T k = (b[1] - a[1]) / (b[0] - a[0]);
    return std::fabs(k * p[0] - p[1] + a[1] - k * a[0]) / std::sqrt(k * k + T(1));
}

// |ap x ab| is twice the triangle's area, and dividing by the base |ab| leaves its height. Example
// a=(0,0,0), b=(2,0,0), p=(1,3,0): cross (0,0,-6), result 6/2 = 3.
template <class T> T MMath::GetDistanceBetweenPointAndStraightLine3d(const T p[3], const T a[3], const T b[3]) {
    T ab[3], ap[3], n[3];
    Sub3(b, a, ab);
    T len = Len3(ab);
    if (len < K<T>::zero) return T(1e+35);
    Sub3(p, a, ap);
    Cross3(ap, ab, n);
    return Len3(n) / len;
}

template <class T>
T MMath::GetDistanceBetweenPointAndPlane3d(const T p[3], const T a[3], const T b[3], const T c[3]) {
    T n[3], w[3];
    PlaneNormal(a, b, c, n);
    // For collinear a, b and c, n stays unnormalised and near zero, and the result is |n.w| with
    // that small n.
    if (!(Len3(n) < K<T>::zero)) Normalize3(n, n);
    Sub3(p, a, w);
    return std::fabs(Dot3(n, w));
}

// ---- projections ----

template <class T> int MMath::ProjectPointOnStraightLine2d(const T p[2], const T a[2], const T b[2], T out[2]) {
    T d[2], w[2];
    Sub2(b, a, d);
    if (NearZero(Len2(d))) return 0;
    Sub2(p, a, w);
    // t = (w.d)/(d.d) locates the foot of the perpendicular on the unbounded line. Example
    // a=(0,0), b=(2,0), p=(1,5): t=0.5, out=(1,0).
    T t = Dot2(w, d) / Dot2(d, d);
    out[0] = a[0] + t * d[0];
    out[1] = a[1] + t * d[1];
    return 1;
}

template <class T> int MMath::ProjectPointOnStraightLine3d(const T p[3], const T a[3], const T b[3], T out[3]) {
    T d[3], w[3];
    // With a unit d, t is the signed distance along the line from a.
    if (!UnitDirection<T, 3>(a, b, d)) return 0;
    Sub3(p, a, w);
    T t = Dot3(w, d);
    for (int i = 0; i < 3; ++i) out[i] = a[i] + t * d[i];
    return 1;
}

namespace {
// The plane is n.x = e; dividing by n.n lets n be unnormalised. Example n=(0,0,2), e=2, p=(3,4,5):
// k=(2-10)/4=-2, out=(3,4,1).
int ProjectOnPlane(const double p[3], const double n[3], double e, double out[3]) {
    double nn = Dot3(n, n);
    if (NearZero(nn)) return 0;
    double k = (e - Dot3(n, p)) / nn;
    for (int i = 0; i < 3; ++i) out[i] = p[i] + k * n[i];
    return 1;
}
}  // namespace

int MMath::ProjectPointOnPlane3d(const double p[3], const double a[3], const double b[3], const double c[3],
                                 double out[3]) {
    double n[3];
    PlaneNormal(a, b, c, n);
    // e = n.a puts the plane through a.
    return ProjectOnPlane(p, n, Dot3(n, a), out);
}

int MMath::ProjectPointOnPlane3d(const double p[3], double A, double B, double C, double D, double out[3]) {
    const double n[3] = {A, B, C};
    // A x + B y + C z + D = 0 rewritten as n.x = -D.
    return ProjectOnPlane(p, n, -D, out);
}

template <class T>
int MMath::ProjectVectorOnPlane3d(const T v[3], const T a[3], const T b[3], const T c[3], T out[3]) {
    T n[3];
    PlaneNormal(a, b, c, n);
    return ProjectVector(v, n, out);
}

// The offset D is ignored, since projecting a direction does not depend on where the plane sits.
template <class T> int MMath::ProjectVectorOnPlane3d(const T v[3], T A, T B, T C, T, T out[3]) {
    const T n[3] = {A, B, C};
    return ProjectVector(v, n, out);
}

// ---- containment and relations ----

template <class T> int MMath::IsPointOnSegment2d(const T p[2], const T a[2], const T b[2], T tol) {
    return OnSegment<T, 2>(p, a, b, tol);
}
template <class T> int MMath::IsPointOnSegment2d(T px, T py, T ax, T ay, T bx, T by, T tol) {
    const T p[2] = {px, py}, a[2] = {ax, ay}, b[2] = {bx, by};
    return OnSegment<T, 2>(p, a, b, tol);
}
template <class T> int MMath::IsPointOnSegment3d(const T p[3], const T a[3], const T b[3], T tol) {
    return OnSegment<T, 3>(p, a, b, tol);
}
template <class T>
int MMath::IsPointOnSegment3d(T px, T py, T pz, T ax, T ay, T az, T bx, T by, T bz, T tol) {
    const T p[3] = {px, py, pz}, a[3] = {ax, ay, az}, b[3] = {bx, by, bz};
    return OnSegment<T, 3>(p, a, b, tol);
}
template <class T> int MMath::IsPointInSegment2d(const T p[2], const T a[2], const T b[2], T tol) {
    return InSegment<T, 2>(p, a, b, tol);
}
template <class T> int MMath::IsPointInSegment3d(const T p[3], const T a[3], const T b[3], T tol) {
    return InSegment<T, 3>(p, a, b, tol);
}
template <class T> int MMath::IsPointOnStraightLine2d(const T p[2], const T a[2], const T b[2], T tol) {
    // End, Between and Outside all lie on the line through a and b, so only Off is rejected.
    return PlaceOnSegment<T, 2>(p, a, b, tol) != SegmentPlace::Off ? 1 : 0;
}
template <class T> int MMath::IsPointOnStraightLine3d(const T p[3], const T a[3], const T b[3], T tol) {
    return PlaceOnSegment<T, 3>(p, a, b, tol) != SegmentPlace::Off ? 1 : 0;
}

// Edge points are accepted first. A vertex makes one of pa, pb, pc zero, where Angle2 gives NaN
// and the sum test would fail. Inside, the three angles at p total 360; outside, one equals the
// sum of the other two, so the total is twice the largest and below 360.
int MMath::IsPointInTriangle2d(const double p[2], const double a[2], const double b[2], const double c[2]) {
    const double tol = 1e-8;
    if (OnSegment<double, 2>(p, a, b, tol) || OnSegment<double, 2>(p, a, c, tol) ||
        OnSegment<double, 2>(p, b, c, tol))
        return 1;
    double pa[2], pb[2], pc[2];
    Sub2(a, p, pa);
    Sub2(b, p, pb);
    Sub2(c, p, pc);
    double sum = std::fabs(Angle2(pa, pb)) + std::fabs(Angle2(pb, pc)) + std::fabs(Angle2(pc, pa));
    return NearZero(sum - 360.0) ? 1 : 0;
}

// e1 and e2 form an orthonormal frame in the triangle's plane, and each point is mapped to 2D in
// it. Any offset of p from the plane is dropped, so the test is made on p's projection. A
// degenerate ab returns 0.
int MMath::IsPointInTriangle3d(const double p[3], const double a[3], const double b[3], const double c[3]) {
    double e1[3], e2[3], ab[3];
    Sub3(b, a, ab);
    double lab = Len3(ab);
    if (lab <= 1e-8) return 0;
    for (int i = 0; i < 3; ++i) e1[i] = ab[i] / lab;
    double ac[3];
    Sub3(c, a, ac);
    double k = Dot3(ac, e1);
    for (int i = 0; i < 3; ++i) e2[i] = ac[i] - k * e1[i];
    double l2 = Len3(e2);
    if (l2 > 1e-8)
        for (int i = 0; i < 3; ++i) e2[i] /= l2;
    // Coordinates in the frame (a; e1, e2).
    auto local = [&](const double x[3], double out[2]) {
        double w[3];
        Sub3(x, a, w);
        out[0] = Dot3(w, e1);
        out[1] = Dot3(w, e2);
    };
    double p2[2], a2[2], b2[2], c2[2];
    local(p, p2);
    local(a, a2);
    local(b, b2);
    local(c, c2);
    return IsPointInTriangle2d(p2, a2, b2, c2);
}

template <class T> int MMath::IsTwoLinesIntersect2d(const T a[2], const T b[2], const T c[2], const T d[2]) {
    // Strict straddle test: each segment's ends must lie on opposite sides of the other. Touching
    // ends or collinear overlap give a zero product and so 0.
    return (LeftOf(a, b, c) * LeftOf(a, b, d) < T(0) && LeftOf(c, d, a) * LeftOf(c, d, b) < T(0)) ? 1 : 0;
}

template <class T> int MMath::IsTwoLinesParallel2d(const T a[2], const T b[2], const T c[2], const T d[2]) {
    return LinesParallel<T, 2>(a, b, c, d);
}
template <class T> int MMath::IsTwoLinesParallel3d(const T a[3], const T b[3], const T c[3], const T d[3]) {
    return LinesParallel<T, 3>(a, b, c, d);
}

template <class T>
int MMath::IsTwoPlanesCoplanar3d(const T p0[3], const T p1[3], const T p2[3], const T p3[3], const T p4[3],
                                 const T p5[3]) {
    const T tol = K<T>::zero;
    // p0 must lie within tolerance of each of the three planes through p1, p2 and one of p3, p4,
    // p5.
    return (GetDistanceBetweenPointAndPlane3d<T>(p0, p1, p2, p3) <= tol &&
            GetDistanceBetweenPointAndPlane3d<T>(p0, p1, p2, p4) <= tol &&
            GetDistanceBetweenPointAndPlane3d<T>(p0, p1, p2, p5) <= tol)
               ? 1
               : 0;
}

// ---- intersections ----

template <class T>
int MMath::IntersectTwoStraightLines2d(const T a[2], const T b[2], const T c[2], const T d[2], T out[2]) {
    return Lines2d(a, b, c, d, out);
}

int MMath::IntersectTwoStraightLines3d(const double a[3], const double b[3], const double c[3], const double d[3],
                                       double out[3]) {
    double r[3];
    int ok = Lines3d(a, b, c, d, r);
    // out is zeroed first, so a failed call leaves (0,0,0) in it.
    out[0] = out[1] = out[2] = 0.0;
    if (ok) CopyVector3d<double>(r, out);
    return ok;
}

namespace {
template <class T, int N>
int Segments(const T* a, const T* b, const T* c, const T* d, T* out, int closed) {
    T x[N];
    int ok = N == 2 ? Lines2d(a, b, c, d, x) : Lines3d(a, b, c, d, x);
    if (!ok) return 0;
    const T tol = K<T>::zero;
    // Both instantiations share one signature, so the conditional yields a plain function pointer.
    auto test = closed ? OnSegment<T, N> : InSegment<T, N>;
    if (!test(x, a, b, tol) || !test(x, c, d, tol)) return 0;
    for (int i = 0; i < N; ++i) out[i] = x[i];
    return 1;
}
}  // namespace

template <class T>
int MMath::IntersectTwoSegments2d(const T a[2], const T b[2], const T c[2], const T d[2], T out[2], int closed) {
    return Segments<T, 2>(a, b, c, d, out, closed);
}
template <class T>
int MMath::IntersectTwoSegments3d(const T a[3], const T b[3], const T c[3], const T d[3], T out[3], int closed) {
    return Segments<T, 3>(a, b, c, d, out, closed);
}

template <class T>
int MMath::IntersectSegmentAndStraightLine2d(const T a[2], const T b[2], const T c[2], const T d[2], T out[2]) {
    T x[2];
    // The crossing must lie on the closed segment ab; cd is treated as unbounded.
    if (!Lines2d(a, b, c, d, x) || !OnSegment<T, 2>(x, a, b, K<T>::zero)) return 0;
    out[0] = x[0];
    out[1] = x[1];
    return 1;
}

template <class T>
int MMath::IntersectStraightLineAndPlane3d(const T a[3], const T b[3], const T p[3], const T q[3], const T r[3],
                                           T out[3]) {
    return LineAndPlane(a, b, p, q, r, out);
}

template <class T>
int MMath::IntersectSegmentAndPlane3d(const T a[3], const T b[3], const T p[3], const T q[3], const T r[3],
                                      T out[3]) {
    T x[3];
    // LineAndPlane already bounds t; OnSegment then applies the angle-based test to the point
    // itself.
    if (!LineAndPlane(a, b, p, q, r, x) || !OnSegment<T, 3>(x, a, b, K<T>::zero)) return 0;
    CopyVector3d<T>(x, out);
    return 1;
}

int MMath::IntersectStraightLineAndTriangle3d(const double a[3], const double b[3], const double p[3],
                                              const double q[3], const double r[3], double out[3]) {
    double x[3];
    // x already lies on the plane, so the triangle test only decides whether it is within the
    // edges.
    if (!LineAndPlane(a, b, p, q, r, x) || !IsPointInTriangle3d(x, p, q, r)) return 0;
    CopyVector3d<double>(x, out);
    return 1;
}

int MMath::IntersectSegmentAndTriangle3d(const double a[3], const double b[3], const double p[3],
                                         const double q[3], const double r[3], double out[3]) {
    double x[3];
    // The segment check comes last, on a point already known to be inside the triangle.
    if (!LineAndPlane(a, b, p, q, r, x) || !IsPointInTriangle3d(x, p, q, r) ||
        !OnSegment<double, 3>(x, a, b, 1e-8))
        return 0;
    CopyVector3d<double>(x, out);
    return 1;
}

ZEL_MMATH_GEOMETRY_DECL(, float)
ZEL_MMATH_GEOMETRY_DECL(, double)

}  // namespace zel::lib
