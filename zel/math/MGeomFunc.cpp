/*
 * Answers topology, containment and frame questions with static functions that keep no state.
 * Segment contact rests on two helpers: CloseEnds counts end points lying within kOnTol of the
 * other segment, and SegmentsCross asks mathIntersectLine2 for a proper crossing. Point-in-polygon
 * first rejects by bounding box, then checks each edge against the tolerance, and only then counts
 * exact ray crossings. CircleFrom3P yields the centre and frame that all three CalcCurvInfoFrom3P
 * forms share; the rise form then calls calcLineLocalAngle, which builds on calcLineLocalVector.
 */
#include "zel/math/MGeomFunc.h"

#include <algorithm>
#include <cmath>

#include "zel/math/MMath.h"
#include "zel/math/MMathFunc.h"
#include "zel/math/MMatrixLib.h"
#include "zel/math/geometry.h"
#include "zel/math/predicates.h"

namespace zel::lib {

namespace {

using F = MMathFunc;

constexpr double kOnTol = 1e-10;  // a point this close to a segment lies on it

// 2D points are lifted to z = 0, so 2D edges and polylines go through the same 3D helpers.
void To3(const T_POINT2D& p, double out[3]) {
    out[0] = p.x;
    out[1] = p.y;
    out[2] = 0.0;
}

void To3(const T_POINT3D& p, double out[3]) {
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

// Exact comparison with no tolerance, so for ShareEnd a shared end means identical coordinates.
bool Same(const double a[3], const double b[3]) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Only the answer 1 counts as a crossing; the distance and the point found are discarded.
bool SegmentsCross(const double a1[3], const double a2[3], const double b1[3], const double b2[3]) {
    double dist = 0.0, at[3];
    return F::mathIntersectLine2(a1, a2, b1, b2, kOnTol, dist, at) == 1;
}

// End points of a1-a2 and b1-b2 that lie within kOnTol of the other segment.
int CloseEnds(const double a1[3], const double a2[3], const double b1[3], const double b2[3]) {
    // Counts 0 to 4. Two segments with exactly one common end and no other contact give 2: the
    // common point lies on each segment once from each side, and that is the case that
    // CheckLineIntersection and CheckPolylineSelfIntersection treat as a joint.
    return (F::mathDistanceToLine(a1, a2, b1) < kOnTol) +
           (F::mathDistanceToLine(a1, a2, b2) < kOnTol) +
           (F::mathDistanceToLine(b1, b2, a1) < kOnTol) +
           (F::mathDistanceToLine(b1, b2, a2) < kOnTol);
}

bool ShareEnd(const double a1[3], const double a2[3], const double b1[3], const double b2[3]) {
    return Same(a1, b1) || Same(a1, b2) || Same(a2, b1) || Same(a2, b2);
}

// Area of one ring stored closed: its first k - 1 points.
double RingArea(const zel::MArray<T_POINT2D>& ring) {
    // fabs makes the winding direction irrelevant, so a hole is subtracted whichever way it runs.
    return std::fabs(lib::ring_signed_area_2d(ring.GetData(), ring.GetCount() - 1));
}

// Right-handed rotation of v by deg degrees about one coordinate axis, in
// single precision; components below 1e-10 become 0.
void RotateAboutAxisF(int axis, float deg, float v[3]) {
    // m_trrad converts the degrees to radians before the float trig calls.
    const float rad = static_cast<float>(deg * MMathFunc::m_trrad);
    const float c = MMath::Cos<float>(rad), s = MMath::Sin<float>(rad);
    // i and j are the other two axes in cyclic order (x gives y,z; y gives z,x; z gives x,y),
    // which keeps each turn right-handed; axis 2 with deg 90 takes v = (1,0,0) to about (0,1,0).
    int i = (axis + 1) % 3, j = (axis + 2) % 3;
    float a = v[i], b = v[j];
    v[i] = c * a - s * b;
    v[j] = s * a + c * b;
    for (int k = 0; k < 3; ++k)
        if (std::fabs(v[k]) < 1e-10f) v[k] = 0.0f;
}

// v rotated by deg degrees about the axis through the origin: the axis is
// turned onto z by rotations about x and y, the rotation is made about z, and
// the axis is turned back (the single-precision twin of mathRotate).
void RotateAboutF(float deg, const float axis[3], float v[3]) {
    // A zero angle leaves v untouched.
    if (deg == 0.0f) return;
    float alpha = 0.0f, beta = 0.0f;
    // alpha turns the axis about x into the xz plane; asin only reaches [-90, 90], so an axis with
    // negative z is mirrored to 180 - alpha. An axis along x (ryz near 0) needs no x turn.
    float ryz = std::sqrt(axis[1] * axis[1] + axis[2] * axis[2]);
    if (ryz >= 1e-15f) {
        alpha = static_cast<float>(MMath::ASin<float>(axis[1] / ryz) * MMathFunc::m_trang);
        if (axis[2] < 0.0f) alpha = 180.0f - alpha;
    }
    float len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    // beta is the tilt of the axis out of the yz plane, undone about y so that the axis lies on z.
    if (len >= 1e-15f)
        beta = static_cast<float>(MMath::ASin<float>(axis[0] / len) * MMathFunc::m_trang);
    // The alignment turns are undone in reverse order after the z turn; any other order would not
    // bring the axis back.
    if (alpha != 0.0f) RotateAboutAxisF(0, alpha, v);
    if (beta != 0.0f) RotateAboutAxisF(1, -beta, v);
    RotateAboutAxisF(2, deg, v);
    if (beta != 0.0f) RotateAboutAxisF(1, beta, v);
    if (alpha != 0.0f) RotateAboutAxisF(0, -alpha, v);
}

// Centre of the circle through p1, p2, p3 and its frame (rows x, y, z).
int CircleFrom3P(const double p1in[3], const double p2in[3], const double p3in[3], int flatten,
                 double p1[3], double p3[3], double centre[3], double frame[3][3]) {
    // The outputs p1 and p3 receive copies, so callers get the flattened points; p2 is flattened
    // only locally.
    double p2[3];
    for (int k = 0; k < 3; ++k) {
        p1[k] = p1in[k];
        p2[k] = p2in[k];
        p3[k] = p3in[k];
    }
    // The flattening height comes from p1 and p3 only; p2's height is ignored.
    if (flatten) p1[2] = p2[2] = p3[2] = std::min(p1in[2], p3in[2]);

    double d12[3], d23[3], d13[3], n[3];
    F::VectorSubtract(p1, p2, d12);
    F::VectorSubtract(p2, p3, d23);
    F::VectorSubtract(p1, p3, d13);
    F::mathNormal(d12, d23, n);
    const double a = F::Length(d12), b = F::Length(d23), c = F::Length(d13), nl = F::Length(n);
    // With n the cross product of two edges, nl is twice the triangle's area, so a*b*c/(2*nl) is
    // the radius abc/(4*area). For p1 (0,0,0), p2 (1,1,0), p3 (2,0,0): nl 2, a = b = sqrt 2, c 2,
    // radius 1.
    if (2.0 * nl < 1e-10 || a * b * c / (2.0 * nl) < 1e-10) return 0;

    const double den = 2.0 * nl * nl;
    double d31[3], d21[3], d32[3];
    F::VectorSubtract(p3, p1, d31);
    F::VectorSubtract(p2, p1, d21);
    F::VectorSubtract(p3, p2, d32);
    // (P1 - P3).(P1 - P2), (P2 - P1).(P2 - P3), (P3 - P1).(P3 - P2)
    const double alpha = b * b * F::Dot(d13, d12) / den;
    const double beta = c * c * F::Dot(d21, d23) / den;
    const double gamma = a * a * F::Dot(d31, d32) / den;
    for (int k = 0; k < 3; ++k) centre[k] = alpha * p1[k] + beta * p2[k] + gamma * p3[k];

    double y[3];
    // Frame x follows the chord p1 to p3 and z the plane normal; y = z cross x completes a
    // right-handed frame. In the example n is (0,0,-2), so z points down and the clockwise-in-plan
    // points run counter-clockwise about it.
    if (!F::mathNormalize(d31, frame[0]) || !F::mathNormalize(n, frame[2])) return 0;
    F::mathNormal(frame[2], frame[0], y);
    if (!F::mathNormalize(y, frame[1])) return 0;
    return 1;
}

// Guards the rotated arc mid point against NaN or infinite results.
bool Finite3(const double v[3]) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

}  // namespace

MGeomFunc::~MGeomFunc() = default;

double MGeomFunc::NormSquare(const double v[3]) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }

int MGeomFunc::IsVerticalLine(const double p[3], const double q[3]) {
    double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
    double L = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (L < 1e-8) return 0;
    // The ratio is the sine of the tilt from z, so the limit is about 0.57 degrees: p (0,0,0), q
    // (0.005,0,1) gives 0.005, so the segment is vertical.
    return std::sqrt(dx * dx + dy * dy) / L < 0.01 ? 1 : 0;
}

int MGeomFunc::IsVerticalLine(const float p[3], const float q[3]) {
    float dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
    float L2 = dx * dx + dy * dy + dz * dz;
    // The squared length is checked before the square root is taken.
    if (L2 < 1e-12f) return 0;
    float L = std::sqrt(L2);
    if (L < 1e-8f) return 0;
    return std::sqrt(dx * dx + dy * dy) / L < 0.01f ? 1 : 0;
}

int MGeomFunc::IsPointInRegion(const T_POINT2D& p, const T_REGION2D& r) {
    return IsPointInRegion2(p, r, 0);
}

int MGeomFunc::IsPointInRegion2(const T_POINT2D& p, const T_REGION2D& r, int inclusive) {
    // The inclusive form lets a point on the polygon's border pass the box prefilter when onEdge
    // asks for it.
    if (inclusive) return r.minx <= p.x && p.x <= r.maxx && r.miny <= p.y && p.y <= r.maxy;
    return r.minx < p.x && p.x < r.maxx && r.miny < p.y && p.y < r.maxy;
}

int MGeomFunc::GetMBR(const zel::MArray<T_POINT2D>& points, T_REGION2D& r) {
    if (points.IsEmpty()) return 0;
    // Seeding with the first point, not infinities, gives a single point a zero-size box.
    T_REGION2D box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const T_POINT2D& p : points) {
        box.minx = std::min(box.minx, p.x);
        box.miny = std::min(box.miny, p.y);
        box.maxx = std::max(box.maxx, p.x);
        box.maxy = std::max(box.maxy, p.y);
    }
    r = box;
    return 1;
}

double MGeomFunc::CalcPolyArea(const T_COMPLEX_POLYGON2D& polygon) {
    double area = RingArea(polygon.outer);
    for (const auto& hole : polygon.holes) area -= RingArea(hole);
    return area;
}

int MGeomFunc::IsPointInPolygon2(const T_POINT2D& p, const zel::MArray<T_POINT2D>& polygon,
                                 int onEdge) {
    const int n = polygon.GetCount();
    if (n < 3) return 0;
    T_REGION2D box;
    GetMBR(polygon, box);
    // Without onEdge, a point on the box border can only be on the boundary or outside, so
    // rejecting it early gives the same answer.
    if (!IsPointInRegion2(p, box, onEdge ? 1 : 0)) return 0;

    // The edge test runs before counting, so any point within tolerance gets the onEdge answer
    // whatever the crossing parity would say; (i + 1) % n closes the ring.
    for (int i = 0; i < n; ++i)
        if (IsPointOnEdge2(p, polygon[i], polygon[(i + 1) % n])) return onEdge ? 1 : 0;
    // Exact crossings: a segment test with a tolerance along the ray would let
    // it reach past p and count a boundary lying just beyond p (a chord a
    // hair outside a point near a flattened curve) as crossed.
    int crossings = 0;
    for (int i = 0; i < n; ++i) crossings += EdgeCrossesRayLeft(p, polygon[i], polygon[(i + 1) % n]);
    // An odd count of crossings left of p means inside.
    return crossings % 2;
}

int MGeomFunc::EdgeCrossesRayLeft(const T_POINT2D& p, const T_POINT2D& a, const T_POINT2D& b) {
    // Half-open: an end exactly at p's height counts as not above, so a vertex on the ray is
    // counted once by the pair of edges meeting there when they go to opposite sides.
    const bool aAbove = a.y > p.y, bAbove = b.y > p.y;
    if (aAbove == bAbove) return 0;
    const double A[2]{a.x, a.y}, B[2]{b.x, b.y}, P[2]{p.x, p.y};
    const double o = orient_2d(A, B, P);
    // Going up (b above) the crossing lies left of p when p is right of a-b.
    return (bAbove ? o < 0 : o > 0) ? 1 : 0;
}

int MGeomFunc::IsPointInPolygon(const T_POINT2D& p, const zel::MArray<T_POINT2D>& polygon) {
    return IsPointInPolygon2(p, polygon, 0);
}

int MGeomFunc::IsPointOnEdge2(const T_POINT2D& p, const T_POINT2D& a, const T_POINT2D& b) {
    double P[3], A[3], B[3];
    To3(p, P);
    To3(a, A);
    To3(b, B);
    return F::mathDistanceToLine(A, B, P) <= kOnTol ? 1 : 0;
}

int MGeomFunc::GetLinePolygonCrossCount(const T_LINE2D& line,
                                        const zel::MArray<T_POINT2D>& polygon) {
    const int n = polygon.GetCount();
    // Each edge is passed with the vertex before it, so a vertex on the line can compare both
    // neighbours.
    if (n < 2) return 0;
    T_MATRIX_3X3 toLine;
    // The line frame is computed once and shared by every edge.
    GetLineFrame(line, toLine);
    int count = 0;
    for (int i = 0; i < n; ++i)
        count += GetLineEdgeCrossCount(line, toLine, polygon[(i + n - 1) % n], polygon[i],
                                       polygon[(i + 1) % n]);
    return count;
}

void MGeomFunc::GetLineFrame(const T_LINE2D& line, T_MATRIX_3X3& toLine) {
    MMatrixLib::RotateM2D(toLine,
                          -MMatrixLib::CalcAngleRadLineAndAxisX(line.x1, line.y1, line.x2, line.y2),
                          line.x1, line.y1);
}

int MGeomFunc::GetLineEdgeCrossCount(const T_LINE2D& line, const T_MATRIX_3X3& toLine,
                                     const T_POINT2D& before, const T_POINT2D& s,
                                     const T_POINT2D& e) {
    // Only contacts at an edge's interior or start are counted; the end e is counted when the next
    // edge, which starts there, is visited, so each vertex is counted once.
    switch (GetTopologyOfTwoLines(line, T_LINE2D{s.x, s.y, e.x, e.y})) {
        case 9:
            return 1;
        case 7:
        case 10:
        case 12: {
            // The edge's start vertex lies on the line: a crossing when its
            // neighbours lie on different sides, a touch otherwise.
            auto below = [&](const T_POINT2D& v) {
                double x, y;
                MMatrixLib::ApplyMatrix2D(v.x, v.y, toLine, x, y);
                // A vertex within tolerance of the line is not below it.
                return y < line.y1 && std::fabs(y - line.y1) > kOnTol;
            };
            // 2 for a touch keeps the count's parity unchanged.
            return below(before) != below(e) ? 1 : 2;
        }
        default:
            return 0;
    }
}

int MGeomFunc::GetTopologyOfTwoLines(const T_LINE2D& a, const T_LINE2D& b) {
    double X = 0.0, Y = 0.0;
    if (F::mathIntersectLine2D(a.x1, a.y1, a.x2, a.y2, b.x1, b.y1, b.x2, b.y2, X, Y, 1)) {
        // 1 start, 2 end, 3 interior, each within kOnTol per coordinate; a's interior through b's
        // start gives 3 * (3 - 1) + 1 = 7.
        auto position = [X, Y](const T_LINE2D& s) {
            if (std::fabs(X - s.x1) < kOnTol && std::fabs(Y - s.y1) < kOnTol) return 1;
            if (std::fabs(X - s.x2) < kOnTol && std::fabs(Y - s.y2) < kOnTol) return 2;
            return 3;
        };
        return 3 * (position(a) - 1) + position(b);
    }

    // Without an intersection point, only collinear segments can still touch; both cross-product
    // tests below are absolute, so they grow with segment length.
    const double dx = a.x2 - a.x1, dy = a.y2 - a.y1;
    const double bdx = b.x2 - b.x1, bdy = b.y2 - b.y1;
    const bool parallel = std::fabs(bdx * dy - bdy * dx) <= kOnTol;
    const bool collinear = std::fabs((b.y1 - a.y1) * dx - (b.x1 - a.x1) * dy) <= kOnTol;
    if (!parallel || !collinear) return 0;

    const double axLo = std::min(a.x1, a.x2), axHi = std::max(a.x1, a.x2);
    const double ayLo = std::min(a.y1, a.y2), ayHi = std::max(a.y1, a.y2);
    const double bxLo = std::min(b.x1, b.x2), bxHi = std::max(b.x1, b.x2);
    const double byLo = std::min(b.y1, b.y2), byHi = std::max(b.y1, b.y2);
    // Boxes that are apart by more than the tolerance cannot overlap.
    if (bxLo > axHi + kOnTol || bxHi < axLo - kOnTol || byLo > ayHi + kOnTol ||
        byHi < ayLo - kOnTol)
        return 0;

    auto within = [&](double x, double y) {
        return axLo - kOnTol <= x && x <= axHi + kOnTol && ayLo - kOnTol <= y && y <= ayHi + kOnTol;
    };
    // Since the segments are collinear, lying in a's box is the same as lying on a; when neither
    // end lies within a but the boxes overlap, b covers a.
    const bool startIn = within(b.x1, b.y1), endIn = within(b.x2, b.y2);
    if (startIn && endIn) return 12;
    if (startIn) return 10;
    if (endIn) return 11;
    return 13;
}

int MGeomFunc::CheckLineIntersection(const double a1[3], const double a2[3], const double b1[3],
                                     const double b2[3], int touch) {
    const int close = CloseEnds(a1, a2, b1, b2);
    if (close == 0) return SegmentsCross(a1, a2, b1, b2) ? 1 : 0;
    if (touch) return 1;
    // One or more than two close ends means a T contact or an overlap. Exactly two close ends
    // without a shared end also meets: a (0,0)-(2,0) and b (1,0)-(3,0) have a2 and b1 close, so
    // the answer is 1.
    if (close != 2) return 1;
    return ShareEnd(a1, a2, b1, b2) ? 0 : 1;
}

namespace {

template <class Point>
int PolylinesMeet(const zel::MArray<Point>& A, const zel::MArray<Point>& B) {
    // Fewer than two points form no segment.
    if (A.GetCount() < 2 || B.GetCount() < 2) return 0;
    double a1[3], a2[3], b1[3], b2[3];
    for (int i = 0; i + 1 < A.GetCount(); ++i) {
        To3(A[i], a1);
        To3(A[i + 1], a2);
        for (int j = 0; j + 1 < B.GetCount(); ++j) {
            To3(B[j], b1);
            To3(B[j + 1], b2);
            // Any end within tolerance counts, so joints shared between A and B are reported as
            // meeting.
            if (CloseEnds(a1, a2, b1, b2) > 0 || SegmentsCross(a1, a2, b1, b2)) return 1;
        }
    }
    return 0;
}

}  // namespace

int MGeomFunc::CheckPolylineCrossIntersection(const zel::MArray<T_POINT2D>& A,
                                              const zel::MArray<T_POINT2D>& B) {
    return PolylinesMeet(A, B);
}

int MGeomFunc::CheckPolylineCrossIntersection(const zel::MArray<T_POINT3D>& A,
                                              const zel::MArray<T_POINT3D>& B) {
    return PolylinesMeet(A, B);
}

int MGeomFunc::CheckPolylineSelfIntersection(const zel::MArray<T_POINT3D>& P) {
    const int n = P.GetCount();
    if (n < 3) return 0;
    double a1[3], a2[3], b1[3], b2[3];
    for (int i = 0; i <= n - 3; ++i) {
        To3(P[i], a1);
        To3(P[i + 1], a2);
        // j starts at i + 1, so adjacent segments are tested too: their shared joint gives close 2
        // with ShareEnd and is skipped. Points (0,0), (2,0), (1,0) fold back and give close 3, so
        // the answer is 1.
        for (int j = i + 1; j <= n - 2; ++j) {
            To3(P[j], b1);
            To3(P[j + 1], b2);
            const int close = CloseEnds(a1, a2, b1, b2);
            if (close == 0) {
                if (SegmentsCross(a1, a2, b1, b2)) return 1;
            } else if (close != 2 || !ShareEnd(a1, a2, b1, b2)) {
                return 1;
            }
        }
    }
    return 0;
}

int MGeomFunc::CheckInsideConvexHull(const zel::MArray<T_POINT2D>& points, const T_POINT2D& p) {
    const int n = points.GetCount();
    if (n == 0) return 0;
    const T_POINT2D& f = points[0];
    if (f.x == p.x && f.y == p.y) return 1;
    if (n == 1) return 0;

    // u points from p to f; every other point is measured by the cosine of its angle from u, split
    // by side of the line f-p.
    double ux = 0.0, uy = 0.0;
    F::mathNormalize(f.x - p.x, f.y - p.y, ux, uy);
    // Starting at 1.0 means a side with no points spans an angle of 0.
    double leftMin = 1.0, rightMin = 1.0;
    for (int i = 1; i < n; ++i) {
        const T_POINT2D& q = points[i];
        const int o = F::math_ccw(f.x, f.y, p.x, p.y, q.x, q.y);
        double vx = 0.0, vy = 0.0;
        F::mathNormalize(q.x - p.x, q.y - p.y, vx, vy);
        const double c = F::mathCos(F::mathCrossAngle2D(ux, uy, vx, vy) * F::m_trrad);
        if (o == 0) {
            if (q.x == p.x && q.y == p.y) return 1;
            // Only an exact cosine of -1 (q opposite f across p) puts p between them.
            if (!(q.x == f.x && q.y == f.y) && c == -1.0) return 1;  // p lies between f and q
        } else if (o > 0) {
            leftMin = std::min(leftMin, c);
        } else {
            rightMin = std::min(rightMin, c);
        }
    }
    // The sum is at most 0 exactly when the widest angles on the two sides add up to at least 180
    // degrees. For f (1,0), p (0,0) and points (-1,1) and (-1,-1) each side gives -0.707, so the
    // answer is 1.
    return leftMin + rightMin <= 0.0 ? 1 : 0;
}

int MGeomFunc::CalcCurvInfoFrom3P(const double p1[3], const double p2[3], const double p3[3],
                                  double centre[3], double frame[3][3], int flatten) {
    double a[3], b[3];
    // a and b only receive the flattened ends, which are not needed here.
    return CircleFrom3P(p1, p2, p3, flatten, a, b, centre, frame);
}

int MGeomFunc::CalcCurvInfoFrom3P(const double p1[3], const double p2[3], const double p3[3],
                                  double centre[3], double normal[3], int flatten) {
    double a[3], b[3], frame[3][3];
    if (!CircleFrom3P(p1, p2, p3, flatten, a, b, centre, frame)) return 0;
    for (int k = 0; k < 3; ++k) normal[k] = frame[2][k];
    return 1;
}

int MGeomFunc::CalcCurvInfoFrom3P(const double p1[3], const double p2[3], const double p3[3],
                                  double& rise, double& angle, int flatten) {
    double s[3], e[3], c[3], frame[3][3];
    if (!CircleFrom3P(p1, p2, p3, flatten, s, e, c, frame)) return 0;

    // The arc runs counter-clockwise about the frame's z from s through p2 to
    // e; its mid point is s turned by half the swept angle about the centre.
    // That point keeps its own height: for a level (or flattened) arc it is
    // the mean of the end heights, and an arc in a sloping or vertical plane
    // (an arch) is measured at its true crown.
    double cs[3], ce[3];
    F::VectorSubtract(s, c, cs);
    F::VectorSubtract(e, c, ce);
    // The semicircle p1 (0,0,0), p2 (1,1,0), p3 (2,0,0) sweeps 180 degrees about the downward
    // normal, so mid is (1,1,0), the chord's mid is (1,0,0) and the rise is 1.
    const double swept = F::mathCrossAngle(cs, ce, frame[2]);
    double mid[3] = {s[0], s[1], s[2]};
    F::mathRotate(swept * 0.5, c[0], c[1], c[2], frame[2][0], frame[2][1], frame[2][2], mid[0],
                  mid[1], mid[2]);
    if (!Finite3(mid)) return 0;

    double chordMid[3];
    F::mathMid(s, e, chordMid);
    double a = calcLineLocalAngle(s, e, frame);
    if (std::fabs(a - 180.0) < 0.0001)
        a = 180.0;
    else if (std::fabs(a) < 0.0001)
        a = 0.0;
    rise = F::mathLength(mid, chordMid);
    angle = a;
    return 1;
}

int MGeomFunc::calcLineLocalVector(const double p1[3], const double p2[3], const double& beta,
                                   double axes[3][3]) {
    double d[3];
    F::VectorSubtract(p2, p1, d);
    const double L = F::Length(d);
    // Below this length the direction cannot be normalised.
    if (L < 1e-8) return 0;

    // Reference direction: global X for a vertical member, global Z otherwise.
    double ref[3] = {0.0, 0.0, L};
    // A vertical member cannot use global Z as a reference, since Z lies along it.
    if (IsVerticalLine(p1, p2)) {
        ref[0] = L;
        ref[2] = 0.0;
    }
    // Turns the reference about the member direction d, which is how beta rolls the local axes.
    if (std::fabs(beta) > 1e-8) F::mathRotate(beta, d[0], d[1], d[2], ref[0], ref[1], ref[2]);

    double x[3], z[3], y[3], t[3];
    if (!F::mathNormalize(d, x) || !F::mathNormalize(ref, z)) return 0;
    // y = z cross x and then z = x cross y keep only the reference's part that is perpendicular to
    // the member; a reference parallel to it makes the normalisation fail and returns 0.
    F::mathNormal(z, x, t);
    if (!F::mathNormalize(t, y)) return 0;
    F::mathNormal(x, y, z);
    for (int k = 0; k < 3; ++k) {
        axes[0][k] = x[k];
        axes[1][k] = y[k];
        axes[2][k] = z[k];
    }
    return 1;
}

int MGeomFunc::calcLineLocalVector(const T_POINT3D& p1, const T_POINT3D& p2, double beta,
                                   double axes[3][3]) {
    const double a[3] = {p1.x, p1.y, p1.z}, b[3] = {p2.x, p2.y, p2.z};
    return calcLineLocalVector(a, b, beta, axes);
}

int MGeomFunc::calcLineLocalVector(const float p1[3], const float p2[3], const double& beta,
                                   float axes[3][3]) {
    float d[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    const float L2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (L2 < 1e-12f) return 0;
    const float L = std::sqrt(L2);
    if (L < 1e-8f) return 0;

    float ref[3] = {0.0f, 0.0f, L};
    if (IsVerticalLine(p1, p2)) {
        ref[0] = L;
        ref[2] = 0.0f;
    }
    // The float path uses the single-precision rotation so that it stays in float.
    if (std::fabs(beta) > 1e-8) RotateAboutF(static_cast<float>(beta), d, ref);

    float x[3], z[3], y[3], t[3];
    if (!MMath::NormalizeVector3d<float>(d, x) || !MMath::NormalizeVector3d<float>(ref, z))
        return 0;
    MMath::CrossVector3d<float>(z, x, t);
    if (!MMath::NormalizeVector3d<float>(t, y)) return 0;
    MMath::CrossVector3d<float>(x, y, z);
    for (int k = 0; k < 3; ++k) {
        axes[0][k] = x[k];
        axes[1][k] = y[k];
        axes[2][k] = z[k];
    }
    return 1;
}

double MGeomFunc::calcLineLocalAngle(const double p1[3], const double p2[3],
                                     const double frame[3][3]) {
    double axes[3][3];
    if (!calcLineLocalVector(p1, p2, 0.0, axes)) return 0.0;
    // theta is the angle in degrees between the member's default z and the frame's z; below 1e-4
    // it counts as aligned.
    const double theta = std::acos(F::mathDot(axes[2], frame[2])) * F::m_trang;
    if (theta <= 0.0001) return 0.0;
    double t[3], w[3] = {0.0, 0.0, 0.0};
    F::mathNormal(axes[2], frame[2], t);
    F::mathNormalize(t, w);
    // w is the axis of the turn; when it points more than 90 degrees away from the frame's x, the
    // angle is reported as negative.
    return F::mathCrossAngle(w, frame[0]) > 90.0 ? -theta : theta;
}

}  // namespace zel::lib
