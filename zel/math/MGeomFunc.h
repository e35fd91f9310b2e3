// zel::lib::MGeomFunc: topology of segments, polylines and polygons in the
// plane (how two segments meet, crossings, self-intersection, point in
// polygon, rectangle or convex hull, bounding rectangle, area), the circle
// through three points, and the local axes of a line member in space.
//
// Results are int 1/0 unless said otherwise. Tolerances are absolute, in
// model units: 1e-10 for "on a segment" and for coincidence, 1e-8 for the
// length of a member.
//
// Polygons are zel::MArray of T_POINT2D. The edges are point i to point i+1
// and the last point back to the first, so a ring may be stored open or
// closed (last point repeating the first); the closing edge of a closed ring
// then has zero length, which the tests here tolerate.
//
// Stateless: any thread.
#pragma once
#include "zel/export.h"
#include "zel/frame/MArray.h"
#include "zel/frame/records.h"

// A polygon with holes: each ring stored closed (last point = first point).
struct T_COMPLEX_POLYGON2D {
    zel::MArray<T_POINT2D> outer;
    zel::MArray<zel::MArray<T_POINT2D>> holes;
};

namespace zel::lib {

class ZEL_API MGeomFunc {
public:
    MGeomFunc() = default;
    virtual ~MGeomFunc();

    // x^2 + y^2 + z^2.
    static double NormSquare(const double v[3]);

    // 1 when the segment runs along z: its horizontal part is below 1% of its
    // length (0 for a segment shorter than 1e-8). The float form computes in
    // single precision and also answers 0 when the squared length < 1e-12.
    static int IsVerticalLine(const double p[3], const double q[3]);
    static int IsVerticalLine(const float p[3], const float q[3]);

    // Strictly inside the rectangle; IsPointInRegion2 counts the border when
    // inclusive is set.
    static int IsPointInRegion(const T_POINT2D& p, const T_REGION2D& r);
    static int IsPointInRegion2(const T_POINT2D& p, const T_REGION2D& r, int inclusive);

    // Bounding rectangle of the points; 0 (r unchanged) when there are none.
    static int GetMBR(const zel::MArray<T_POINT2D>& points, T_REGION2D& r);

    // Area of the outer ring minus the areas of the holes; a ring with fewer
    // than 3 distinct stored points has area 0.
    static double CalcPolyArea(const T_COMPLEX_POLYGON2D& polygon);

    // Point in polygon by ray casting. A point within 1e-10 of an edge is
    // inside when onEdge is set, outside otherwise; any other point is
    // decided by exact signs (EdgeCrossesRayLeft), however close it lies to
    // an edge. Fewer than 3 points: 0.
    static int IsPointInPolygon2(const T_POINT2D& p, const zel::MArray<T_POINT2D>& polygon,
                                 int onEdge);
    static int IsPointInPolygon(const T_POINT2D& p, const zel::MArray<T_POINT2D>& polygon);

    // Number of times the segment passes through the polygon's boundary. A
    // vertex on the segment counts 1 when the boundary passes to the other
    // side there and 2 when it only touches, so the count is odd exactly when
    // the segment's ends lie on different sides of the boundary.
    static int GetLinePolygonCrossCount(const T_LINE2D& line,
                                        const zel::MArray<T_POINT2D>& polygon);
    // What the edge s-e, entered from `before`, adds to that count: the
    // count is the sum over a polygon's edges, so a host that knows which
    // edges can meet the segment adds up only those (0 for any other edge).
    // toLine is GetLineFrame's matrix of the line.
    static int GetLineEdgeCrossCount(const T_LINE2D& line, const T_MATRIX_3X3& toLine,
                                     const T_POINT2D& before, const T_POINT2D& s,
                                     const T_POINT2D& e);
    // The transform that turns the line onto +x about its start (it then
    // lies on y = y1): the sides of points against it.
    static void GetLineFrame(const T_LINE2D& line, T_MATRIX_3X3& toLine);
    // 1 when the edge a-b crosses the ray from p towards -x, else 0: the edge
    // spans p's height half-open (one end above p, the other not) and p lies
    // strictly on its right going up, by the exact orientation sign. The
    // ray starts at p and reaches no further, and a vertex on the ray counts
    // once for a crossing and twice or never for a touch, so the sum over a
    // closed ring's edges is odd exactly when p lies inside it (p not on an
    // edge). A host that knows which edges can meet the ray sums only those.
    static int EdgeCrossesRayLeft(const T_POINT2D& p, const T_POINT2D& a, const T_POINT2D& b);
    // 1 when p lies within 1e-10 of the segment a-b, the edge test of
    // IsPointInPolygon2.
    static int IsPointOnEdge2(const T_POINT2D& p, const T_POINT2D& a, const T_POINT2D& b);

    // How segment a meets segment b (GetTopologyOfTwoLines):
    //   0 no contact
    //   1..9 = 3 * (position on a - 1) + position on b, where a position is
    //        1 start, 2 end, 3 interior: 1 start/start, 2 start/end,
    //        3 start of a on b's interior, 4 end/start, 5 end/end,
    //        6 end of a on b's interior, 7 a's interior through b's start,
    //        8 a's interior through b's end, 9 interiors cross
    //   collinear overlaps: 10 only b's start lies within a, 11 only b's end,
    //        12 b lies within a, 13 neither end of b within a (a within b)
    static int GetTopologyOfTwoLines(const T_LINE2D& a, const T_LINE2D& b);

    // 1 when segments a1-a2 and b1-b2 (3D points) meet. With touch set any
    // contact counts; without it, two segments that only share an end point
    // (exactly the same coordinates) do not meet.
    static int CheckLineIntersection(const double a1[3], const double a2[3], const double b1[3],
                                     const double b2[3], int touch);

    // 1 when any segment of A meets any segment of B (shared end points
    // included); 0 when either has fewer than two points. 2D points are taken
    // at z = 0.
    static int CheckPolylineCrossIntersection(const zel::MArray<T_POINT2D>& A,
                                              const zel::MArray<T_POINT2D>& B);
    static int CheckPolylineCrossIntersection(const zel::MArray<T_POINT3D>& A,
                                              const zel::MArray<T_POINT3D>& B);

    // 1 when the polyline meets itself anywhere other than at the joints its
    // segments share; 0 with fewer than three points.
    static int CheckPolylineSelfIntersection(const zel::MArray<T_POINT3D>& P);

    // 1 when p lies in the convex hull of the points (0 when there are none).
    static int CheckInsideConvexHull(const zel::MArray<T_POINT2D>& points, const T_POINT2D& p);

    // The circle through p1, p2, p3. With flatten set the three points are
    // first put at the height min(z1, z3). 0 when the points are collinear or
    // the radius is below 1e-10.
    // - centre and frame: rows x = unit(p3 - p1), y, z = the unit normal of
    //   the plane, oriented so that p1, p2, p3 run counter-clockwise about z.
    // - centre and that unit normal.
    // - rise of the arc p1 -> p2 -> p3 over its chord (distance from the arc's
    //   mid point to the chord's mid point; the mid point takes the mean of the
    //   end heights) and the angle, in degrees, that turns the chord member's
    //   default axes onto the frame (calcLineLocalAngle; snapped to exactly 0
    //   or 180 within 1e-4).
    static int CalcCurvInfoFrom3P(const double p1[3], const double p2[3], const double p3[3],
                                  double centre[3], double frame[3][3], int flatten);
    static int CalcCurvInfoFrom3P(const double p1[3], const double p2[3], const double p3[3],
                                  double centre[3], double normal[3], int flatten);
    static int CalcCurvInfoFrom3P(const double p1[3], const double p2[3], const double p3[3],
                                  double& rise, double& angle, int flatten);

    // Local axes of a line member from p1 to p2 turned by beta degrees about
    // its axis: row 0 the member axis x, rows 1 and 2 the local y and z. With
    // beta 0 the local z lies in the plane of the member and global Z (global
    // X for a vertical member, see IsVerticalLine). 0 for a member shorter
    // than 1e-8. The float form computes in single precision.
    static int calcLineLocalVector(const double p1[3], const double p2[3], const double& beta,
                                   double axes[3][3]);
    static int calcLineLocalVector(const T_POINT3D& p1, const T_POINT3D& p2, double beta,
                                   double axes[3][3]);
    static int calcLineLocalVector(const float p1[3], const float p2[3], const double& beta,
                                   float axes[3][3]);

    // The beta, in degrees in [-180, 180], for which calcLineLocalVector's z
    // axis is the frame's z row (frame rows: x, y, z); 0 when the member is
    // shorter than 1e-8.
    static double calcLineLocalAngle(const double p1[3], const double p2[3],
                                     const double frame[3][3]);
};

}  // namespace zel::lib
