// zel::lib::MRgn: a region of the XY plane for picking: an axis-aligned
// rectangle, an axis-aligned ellipse, an open polyline, or a simple polygon.
// A polygon is cut into counter-clockwise triangles by ear clipping when it is
// created; all later queries on it run on those triangles. A polyline has no
// inside: it only intersects, and every "inside" query answers 0 for it.
//
// Queries answer int 1 (yes) or 0 (no). Points on a rectangle's border or on
// a polygon triangle's edge or corner count as inside; points on an ellipse's
// border do not. The bound is tested first by the point, segment-inside and
// triangle-inside queries; the intersection queries test the shape directly.
//
// TriIsectRegion turns the caller's triangle counter-clockwise before every
// containment test, for every kind: a triangle given clockwise that contains
// the ellipse centre or a whole polyline segment overlaps the region just as
// the same triangle given counter-clockwise does.
//
// Triangulation drops a point equal to the one before it (a closing point
// repeated at the end included), walks the ring counter-clockwise (a
// clockwise or zero-area ring is walked in reverse), tries the corners in turn starting at the first
// point, and fails (0, no triangles) after 2 * active-count consecutive
// corners without an ear. It passes over runs of reflex or flat corners in one
// step and its ear test looks only at the active points near the candidate
// (a k-d tree), which yields exactly the triangles of the plain walk whose ear
// test scans every active point (Snip).
//
// Thread use: queries are const and may run from several threads on an
// unchanging region; creation and copying need exclusive access.
#pragma once
#include <cstdint>
#include <vector>

#include "zel/export.h"

namespace zel::lib {

class ZEL_API MRgn {
public:
    struct tagPOINT {
        double x, y;
    };
    struct tagRECT {
        double minx, miny, maxx, maxy;
    };
    // Corners in counter-clockwise order.
    struct tagTRIANGLE {
        tagPOINT a, b, c;
    };

    enum : int32_t {
        RGN_NONE = 0,
        RGN_RECT = 1,
        RGN_ELLIPSE = 2,
        RGN_POLYLINE = 3,
        RGN_POLYGON = 4,
    };

    MRgn();
    MRgn(const MRgn& other);
    virtual ~MRgn();
    MRgn& operator=(const MRgn& other);
    void CopyRgn(const MRgn& other);

    // Two opposite corners in any order; always 1 (zero width or height accepted).
    int CreateRectRgn(double x1, double y1, double x2, double y2);
    // The ellipse inside the rectangle of two corners; 0 (region unchanged)
    // when the rectangle is thinner than 1e-10 in x or y.
    int CreateEllipticRgn(double x1, double y1, double x2, double y2);
    // Centre and semi-axes stored as given; always 1.
    int CreateEllipticRgn(const double centre[2], double a, double b);
    // 0 (region unchanged) when n < 1; otherwise the result of Triangulate.
    // After a failed triangulation of 3 or more points the region is a polygon
    // with no triangles, so every query on it answers 0.
    int CreatePolygonRgn(const tagPOINT* points, int n);
    // 0 (region unchanged) when n < 1.
    int CreatePolylineRgn(const tagPOINT* points, int n);

    void GetRgnBound(tagRECT* out) const;
    int IsIsectOnlyType() const;  // 1 for a polyline region

    int PtInRegion(double x, double y) const;
    int PtInRegion(const tagPOINT& p) const;
    int LineInRegion(const double p1[2], const double p2[2]) const;
    int LineIsectRegion(const double p1[2], const double p2[2]) const;
    int TriInRegion(const double p1[2], const double p2[2], const double p3[2]) const;
    int TriIsectRegion(const double p1[2], const double p2[2], const double p3[2]) const;

    // Read access for drawing and inspection.
    int32_t GetRgnKind() const { return m_kind; }
    const std::vector<tagPOINT>& GetPolylinePoints() const { return m_polyline; }
    const std::vector<tagTRIANGLE>& GetTriangles() const { return m_triangles; }

protected:
    // Ear clipping of n points into m_triangles; 1 on success, 0 when n < 3
    // (triangles untouched) or when no ear can be found (triangles emptied).
    // Repeated consecutive points are dropped first; rings beyond 1e150 are
    // clipped on a copy scaled by a power of two.
    int Triangulate(const tagPOINT* points, int n);
    // Signed area of the closed ring, positive when counter-clockwise.
    static double CalcArea(const std::vector<tagPOINT>& points);
    // 1 when the corner at position v of the active list V (nv entries) is an
    // ear: doubled area of (V[u], V[v], V[w]) at least 1e-10 and no other active
    // point inside it, edges and corners included.
    static int Snip(const std::vector<tagPOINT>& points, int u, int v, int w, int nv, const int* V);

    tagRECT m_bound;
    int32_t m_kind;
    tagPOINT m_center;
    double m_radiusX;
    double m_radiusY;
    std::vector<tagPOINT> m_polyline;
    std::vector<tagTRIANGLE> m_triangles;
};

}  // namespace zel::lib
