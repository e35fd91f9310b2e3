#include "zel/region/MRgn.h"

#include <algorithm>
#include <cmath>

#include "zel/math/geometry.h"

namespace zel::lib {

namespace {

using Point = MRgn::tagPOINT;
using Triangle = MRgn::tagTRIANGLE;

// Inclusive point-in-triangle test for a counter-clockwise triangle abc:
// points on an edge or a corner are inside.
bool InTriangle(const Point& a, const Point& b, const Point& c, double px, double py) {
    return (c.x - b.x) * (py - b.y) - (c.y - b.y) * (px - b.x) >= 0 &&
           (a.x - c.x) * (py - c.y) - (a.y - c.y) * (px - c.x) >= 0 &&
           (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x) >= 0;
}
bool InTriangle(const Triangle& t, double px, double py) { return InTriangle(t.a, t.b, t.c, px, py); }

// Doubled signed area of abc, the first test of an ear.
double EarCross(const Point& a, const Point& b, const Point& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}
constexpr double kEarMinCross = 1e-10;

// The caller's triangle in counter-clockwise order: when
// (p1 - p3) x (p2 - p3) < 0 the second and third corners swap.
Triangle CounterClockwise(const Point& p1, const Point& p2, const Point& p3) {
    const double o = (p1.x - p3.x) * (p2.y - p3.y) - (p1.y - p3.y) * (p2.x - p3.x);
    return o < 0 ? Triangle{p1, p3, p2} : Triangle{p1, p2, p3};
}
Triangle CounterClockwise(const double p1[2], const double p2[2], const double p3[2]) {
    return CounterClockwise(Point{p1[0], p1[1]}, Point{p2[0], p2[1]}, Point{p3[0], p3[1]});
}

bool InBound(const MRgn::tagRECT& r, double x, double y) {
    return !(x < r.minx || x > r.maxx || y < r.miny || y > r.maxy);
}

bool InEllipse(const Point& c, double a, double b, double x, double y) {
    return ((x - c.x) * (x - c.x)) / (a * a) + ((y - c.y) * (y - c.y)) / (b * b) < 1.0;
}

// Segment against an ellipse: 0 apart, 1 border crossed or touched within the
// segment, 2 segment wholly inside.
int SegmentEllipse(const Point& c, double a, double b, const double p1[2], const double p2[2]) {
    double dx = p2[0] - p1[0], dy = p2[1] - p1[1];
    const double tiny = static_cast<double>(1e-12f);
    const double len2 = dx * dx + dy * dy, len = std::sqrt(len2);
    double L = 1.0;
    if (!(len2 < tiny || len < 1e-12)) {
        dx /= len;
        dy /= len;
        L = len;
    }
    const double ox = p1[0] - c.x, oy = p1[1] - c.y;
    const double A = dx * dx / (a * a) + dy * dy / (b * b);
    const double B = ox * dx / (a * a) + oy * dy / (b * b);
    const double C = ox * ox / (a * a) + oy * oy / (b * b) - 1.0;
    // A zero-length segment has no direction to solve along.
    if (A == 0.0) return 0;
    const double D = B * B - A * C;
    if (D < 0) return 0;
    if (D == 0) {
        const double t = -B / A;
        return (0 <= t && t <= L) ? 1 : 0;
    }
    const double t1 = (-B - std::sqrt(D)) / A, t2 = (std::sqrt(D) - B) / A;
    if ((0 <= t1 && t1 <= L) || (0 <= t2 && t2 <= L)) return 1;
    if ((t1 < 0 && t2 < 0) || (t1 > L && t2 > L)) return 0;
    return 2;
}

bool Crosses(const Point& a, const Point& b, const double p1[2], const double p2[2]) {
    const double s[2] = {a.x, a.y}, e[2] = {b.x, b.y};
    return check_line_line_intersection_2d(s, e, p1, p2);
}

// Segment p1p2 properly crosses an edge of t, or lies inside t with both ends.
bool SegmentMeetsTriangle(const Triangle& t, const double p1[2], const double p2[2]) {
    if (Crosses(t.a, t.b, p1, p2) || Crosses(t.b, t.c, p1, p2) || Crosses(t.c, t.a, p1, p2)) return true;
    return InTriangle(t, p1[0], p1[1]) && InTriangle(t, p2[0], p2[1]);
}

// ---- two-dimensional triangle-triangle overlap (Guigue and Devillers) ----
// Both triangles counter-clockwise; orientation tests with >= 0 so that shared
// edges and corners count as overlap.

double Orient(const Point& a, const Point& b, const Point& c) {
    return (a.x - c.x) * (b.y - c.y) - (a.y - c.y) * (b.x - c.x);
}

bool TestVertex(const Point& p1, const Point& q1, const Point& r1, const Point& p2, const Point& q2,
                const Point& r2) {
    if (Orient(r2, p2, q1) >= 0) {
        if (Orient(r2, q2, q1) <= 0) {
            if (Orient(p1, p2, q1) > 0) return Orient(p1, q2, q1) <= 0;
            return Orient(p1, p2, r1) >= 0 && Orient(q1, r1, p2) >= 0;
        }
        return Orient(p1, q2, q1) <= 0 && Orient(r2, q2, r1) <= 0 && Orient(q1, r1, q2) >= 0;
    }
    if (Orient(r2, p2, r1) >= 0) {
        if (Orient(q1, r1, r2) >= 0) return Orient(p1, p2, r1) >= 0;
        return Orient(q1, r1, q2) >= 0 && Orient(r2, r1, q2) >= 0;
    }
    return false;
}

bool TestEdge(const Point& p1, const Point& q1, const Point& r1, const Point& p2, const Point& /*q2*/,
              const Point& r2) {
    if (Orient(r2, p2, q1) >= 0) {
        if (Orient(p1, p2, q1) >= 0) return Orient(p1, q1, r2) >= 0;
        return Orient(q1, r1, p2) >= 0 && Orient(r1, p1, p2) >= 0;
    }
    if (Orient(r2, p2, r1) >= 0) {
        if (Orient(p1, p2, r1) >= 0) return Orient(p1, r1, r2) >= 0 || Orient(q1, r1, r2) >= 0;
    }
    return false;
}

bool CounterClockwiseOverlap(const Point& p1, const Point& q1, const Point& r1, const Point& p2, const Point& q2,
                             const Point& r2) {
    if (Orient(p2, q2, p1) >= 0) {
        if (Orient(q2, r2, p1) >= 0) {
            if (Orient(r2, p2, p1) >= 0) return true;
            return TestEdge(p1, q1, r1, p2, q2, r2);
        }
        if (Orient(r2, p2, p1) >= 0) return TestEdge(p1, q1, r1, r2, p2, q2);
        return TestVertex(p1, q1, r1, p2, q2, r2);
    }
    if (Orient(q2, r2, p1) >= 0) {
        if (Orient(r2, p2, p1) >= 0) return TestEdge(p1, q1, r1, q2, r2, p2);
        return TestVertex(p1, q1, r1, q2, r2, p2);
    }
    return TestVertex(p1, q1, r1, r2, p2, q2);
}

bool TrianglesOverlap(const Triangle& s, const Triangle& t) {
    const Triangle a = CounterClockwise(s.a, s.b, s.c), b = CounterClockwise(t.a, t.b, t.c);
    return CounterClockwiseOverlap(a.a, a.b, a.c, b.a, b.b, b.c);
}

// ---- fast ear test ----
//
// The active points sit in a uniform grid over the polygon's extent, and an ear
// candidate only visits the cells under its bounding box widened by a margin.
// The margin covers every point that the rounded inclusive test can accept
// from outside the exact triangle: each of the three edge values is computed
// with an error of at most 3u |edge| |P - corner| (u = 2^-53), so an accepted
// point lies within about 4e-15 L^3 / (2 area) of the bounding box (L the
// longest edge). The margin takes four times that. Candidates too thin for the
// bound to hold (2 area < 1e-9 L^2), or with a margin that is not finite, scan
// every active point like Snip. The answers, and so the triangles, are those
// of the plain scan.
class EarGrid {
public:
    EarGrid(const std::vector<Point>& pts, const std::vector<int>& order) : m_pts(pts) {
        const int n = static_cast<int>(pts.size());
        m_usable = true;
        double minx = pts[0].x, maxx = pts[0].x, miny = pts[0].y, maxy = pts[0].y;
        for (const Point& p : pts) {
            // Huge or non-finite coordinates leave the rounding bound behind:
            // those polygons are scanned in full.
            if (!(std::fabs(p.x) <= 1e150 && std::fabs(p.y) <= 1e150)) m_usable = false;
            minx = std::min(minx, p.x), maxx = std::max(maxx, p.x);
            miny = std::min(miny, p.y), maxy = std::max(maxy, p.y);
        }
        m_next.resize(n);
        m_prev.resize(n);
        for (int i = 0; i < n; ++i) {
            m_next[order[i]] = order[(i + 1) % n];
            m_prev[order[i]] = order[(i + n - 1) % n];
        }
        if (!m_usable) return;
        const double w = maxx - minx, h = maxy - miny;
        // About one point per cell, cells roughly square.
        double gx = 1, gy = 1;
        if (w > 0 && h > 0) {
            gx = std::clamp(std::round(std::sqrt(n * w / h)), 1.0, static_cast<double>(n));
            gy = std::clamp(std::round(n / gx), 1.0, static_cast<double>(n));
        } else if (w > 0) {
            gx = n;
        } else if (h > 0) {
            gy = n;
        }
        m_gx = static_cast<int>(gx), m_gy = static_cast<int>(gy);
        m_x0 = minx, m_y0 = miny;
        m_sx = w > 0 ? m_gx / w : 0.0;
        m_sy = h > 0 ? m_gy / h : 0.0;
        // Counting sort of the points into cells.
        std::vector<int> cellOf(n);
        m_start.assign(static_cast<size_t>(m_gx) * m_gy + 1, 0);
        for (int i = 0; i < n; ++i) {
            cellOf[i] = Cell(pts[i].x, pts[i].y);
            ++m_start[cellOf[i] + 1];
        }
        for (size_t c = 1; c < m_start.size(); ++c) m_start[c] += m_start[c - 1];
        m_count.assign(m_start.size() - 1, 0);
        m_items.resize(n);
        m_slot.resize(n);
        for (int i = 0; i < n; ++i) {
            const int c = cellOf[i];
            m_slot[i] = m_start[c] + m_count[c]++;
            m_items[m_slot[i]] = i;
        }
        m_cellOf = std::move(cellOf);
    }

    int Next(int i) const { return m_next[i]; }

    void Remove(int i) {
        m_next[m_prev[i]] = m_next[i];
        m_prev[m_next[i]] = m_prev[i];
        if (!m_usable) return;
        const int c = m_cellOf[i];
        const int last = m_start[c] + --m_count[c];
        const int moved = m_items[last];
        m_items[m_slot[i]] = moved;
        m_slot[moved] = m_slot[i];
    }

    // Snip's answer for the corner ib between its active neighbours ia and ic.
    bool IsEar(int ia, int ib, int ic) const {
        const Point &A = m_pts[ia], &B = m_pts[ib], &C = m_pts[ic];
        const double cross = EarCross(A, B, C);
        if (cross < kEarMinCross) return false;
        const double l2 = std::max({SquaredLength(A, B), SquaredLength(B, C), SquaredLength(C, A)});
        const double margin = 1.6e-14 * std::sqrt(l2) * (l2 / cross);
        if (!m_usable || cross < 1e-9 * l2 || !std::isfinite(margin)) return !AnyInsideScan(ia, ib, ic);
        const double x0 = std::min({A.x, B.x, C.x}) - margin, x1 = std::max({A.x, B.x, C.x}) + margin;
        const double y0 = std::min({A.y, B.y, C.y}) - margin, y1 = std::max({A.y, B.y, C.y}) + margin;
        const int cx0 = Column(x0), cx1 = Column(x1), cy0 = Row(y0), cy1 = Row(y1);
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx) {
                const int c = cy * m_gx + cx;
                for (int k = m_start[c], e = m_start[c] + m_count[c]; k < e; ++k) {
                    const int p = m_items[k];
                    if (p == ia || p == ib || p == ic) continue;
                    if (InTriangle(A, B, C, m_pts[p].x, m_pts[p].y)) return false;
                }
            }
        return true;
    }

private:
    static double SquaredLength(const Point& a, const Point& b) {
        return (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
    }
    // Monotone in the coordinate, so a point inside a query box always falls in
    // one of the box's cells.
    static int Index(double v, double origin, double scale, int count) {
        const double f = std::floor((v - origin) * scale);
        if (!(f > 0)) return 0;
        if (f > count - 1) return count - 1;
        return static_cast<int>(f);
    }
    int Column(double x) const { return Index(x, m_x0, m_sx, m_gx); }
    int Row(double y) const { return Index(y, m_y0, m_sy, m_gy); }
    int Cell(double x, double y) const { return Row(y) * m_gx + Column(x); }

    bool AnyInsideScan(int ia, int ib, int ic) const {
        const Point &A = m_pts[ia], &B = m_pts[ib], &C = m_pts[ic];
        for (int p = m_next[ic]; p != ia; p = m_next[p])
            if (InTriangle(A, B, C, m_pts[p].x, m_pts[p].y)) return true;
        return false;
    }

    const std::vector<Point>& m_pts;
    std::vector<int> m_next, m_prev;
    bool m_usable;
    int m_gx = 1, m_gy = 1;
    double m_x0 = 0, m_y0 = 0, m_sx = 0, m_sy = 0;
    std::vector<int> m_start, m_count, m_items, m_slot, m_cellOf;
};

}  // namespace

// ---- lifecycle ----

MRgn::MRgn() : m_bound{0, 0, 0, 0}, m_kind(RGN_NONE), m_center{0, 0}, m_radiusX(0), m_radiusY(0) {}

MRgn::MRgn(const MRgn& other) = default;

MRgn::~MRgn() = default;

MRgn& MRgn::operator=(const MRgn& other) {
    CopyRgn(other);
    return *this;
}

void MRgn::CopyRgn(const MRgn& other) {
    if (this == &other) return;
    m_bound = other.m_bound;
    m_kind = other.m_kind;
    m_center = other.m_center;
    m_radiusX = other.m_radiusX;
    m_radiusY = other.m_radiusY;
    m_polyline = other.m_polyline;
    m_triangles = other.m_triangles;
}

// ---- creation ----

int MRgn::CreateRectRgn(double x1, double y1, double x2, double y2) {
    m_kind = RGN_RECT;
    m_bound = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    return 1;
}

int MRgn::CreateEllipticRgn(double x1, double y1, double x2, double y2) {
    if (std::fabs(x2 - x1) < 1e-10 || std::fabs(y2 - y1) < 1e-10) return 0;
    m_kind = RGN_ELLIPSE;
    m_bound = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    m_radiusX = std::fabs(x2 - x1) / 2;
    m_radiusY = std::fabs(y2 - y1) / 2;
    m_center = {(x1 + x2) / 2, (y1 + y2) / 2};
    return 1;
}

int MRgn::CreateEllipticRgn(const double centre[2], double a, double b) {
    m_kind = RGN_ELLIPSE;
    m_bound = {centre[0] - a, centre[1] - b, centre[0] + a, centre[1] + b};
    m_center = {centre[0], centre[1]};
    m_radiusX = a;
    m_radiusY = b;
    return 1;
}

static MRgn::tagRECT Extent(const MRgn::tagPOINT* points, int n) {
    MRgn::tagRECT r{points[0].x, points[0].y, points[0].x, points[0].y};
    for (int i = 1; i < n; ++i) {
        r.minx = std::min(r.minx, points[i].x);
        r.miny = std::min(r.miny, points[i].y);
        r.maxx = std::max(r.maxx, points[i].x);
        r.maxy = std::max(r.maxy, points[i].y);
    }
    return r;
}

int MRgn::CreatePolylineRgn(const tagPOINT* points, int n) {
    if (n < 1 || points == nullptr) return 0;
    m_kind = RGN_POLYLINE;
    m_polyline.assign(points, points + n);
    m_bound = Extent(points, n);
    return 1;
}

int MRgn::CreatePolygonRgn(const tagPOINT* points, int n) {
    if (n < 1 || points == nullptr) return 0;
    m_kind = RGN_POLYGON;
    m_bound = Extent(points, n);
    return Triangulate(points, n);
}

// ---- triangulation ----

double MRgn::CalcArea(const std::vector<tagPOINT>& points) {
    const int n = static_cast<int>(points.size());
    double a = 0.0;
    for (int p = n - 1, q = 0; q < n; p = q++) a += points[p].x * points[q].y - points[q].x * points[p].y;
    return a * 0.5;
}

int MRgn::Snip(const std::vector<tagPOINT>& points, int u, int v, int w, int nv, const int* V) {
    const tagPOINT &A = points[V[u]], &B = points[V[v]], &C = points[V[w]];
    if (EarCross(A, B, C) < kEarMinCross) return 0;
    for (int p = 0; p < nv; ++p) {
        if (p == u || p == v || p == w) continue;
        if (InTriangle(A, B, C, points[V[p]].x, points[V[p]].y)) return 0;
    }
    return 1;
}

int MRgn::Triangulate(const tagPOINT* points, int n) {
    if (n < 3) return 0;
    m_triangles.clear();
    const std::vector<tagPOINT> pts(points, points + n);

    // The ring is always walked counter-clockwise.
    std::vector<int> order(n);
    const bool ccw = CalcArea(pts) > 0;
    for (int i = 0; i < n; ++i) order[i] = ccw ? i : n - 1 - i;

    // The active list is a ring of point indices. The corner tried next is the
    // one after `u`: after a clip `u` becomes the point after the clipped one,
    // otherwise it moves on by one, which is the order of the position-based
    // scan with its wrap-around.
    EarGrid grid(pts, order);
    int nv = n;
    int attempts = 2 * nv;
    int v = order[n - 1];
    m_triangles.reserve(n - 2);
    while (nv > 2) {
        if (attempts-- <= 0) {
            m_triangles.clear();
            return 0;
        }
        const int u = v;
        v = grid.Next(u);
        const int w = grid.Next(v);
        if (grid.IsEar(u, v, w)) {
            m_triangles.push_back({pts[u], pts[v], pts[w]});
            grid.Remove(v);
            --nv;
            attempts = 2 * nv;
            v = w;
        }
    }
    return 1;
}

// ---- queries ----

void MRgn::GetRgnBound(tagRECT* out) const {
    if (out) *out = m_bound;
}

int MRgn::IsIsectOnlyType() const { return m_kind == RGN_POLYLINE ? 1 : 0; }

int MRgn::PtInRegion(double x, double y) const {
    if (m_kind == RGN_NONE || !InBound(m_bound, x, y)) return 0;
    switch (m_kind) {
        case RGN_RECT:
            return 1;
        case RGN_ELLIPSE:
            return InEllipse(m_center, m_radiusX, m_radiusY, x, y) ? 1 : 0;
        case RGN_POLYLINE: {
            // Strictly inside a segment; a point at a vertex is not on the line.
            const double tol = static_cast<double>(1e-12f);
            for (size_t i = 0; i + 1 < m_polyline.size(); ++i) {
                const double a[2] = {m_polyline[i].x, m_polyline[i].y};
                const double b[2] = {m_polyline[i + 1].x, m_polyline[i + 1].y};
                if (is_in_line_2d(a, b, x, y, tol)) return 1;
            }
            return 0;
        }
        case RGN_POLYGON:
            for (const tagTRIANGLE& t : m_triangles)
                if (InTriangle(t, x, y)) return 1;
            return 0;
        default:
            return 0;
    }
}

int MRgn::PtInRegion(const tagPOINT& p) const { return PtInRegion(p.x, p.y); }

// Every corner tested on its own against the kind's inside.
static int AllInside(const MRgn::tagRECT& bound, int32_t kind, const MRgn::tagPOINT& centre, double a, double b,
                     const std::vector<MRgn::tagTRIANGLE>& triangles, const double* const* pts, int count) {
    if (kind == MRgn::RGN_NONE) return 0;
    for (int i = 0; i < count; ++i)
        if (!InBound(bound, pts[i][0], pts[i][1])) return 0;
    switch (kind) {
        case MRgn::RGN_RECT:
            return 1;
        case MRgn::RGN_ELLIPSE:
            for (int i = 0; i < count; ++i)
                if (!InEllipse(centre, a, b, pts[i][0], pts[i][1])) return 0;
            return 1;
        case MRgn::RGN_POLYGON:
            for (int i = 0; i < count; ++i) {
                bool found = false;
                for (const MRgn::tagTRIANGLE& t : triangles)
                    if (InTriangle(t, pts[i][0], pts[i][1])) {
                        found = true;
                        break;
                    }
                if (!found) return 0;
            }
            return 1;
        default:
            return 0;
    }
}

int MRgn::LineInRegion(const double p1[2], const double p2[2]) const {
    const double* pts[2] = {p1, p2};
    return AllInside(m_bound, m_kind, m_center, m_radiusX, m_radiusY, m_triangles, pts, 2);
}

int MRgn::TriInRegion(const double p1[2], const double p2[2], const double p3[2]) const {
    const double* pts[3] = {p1, p2, p3};
    return AllInside(m_bound, m_kind, m_center, m_radiusX, m_radiusY, m_triangles, pts, 3);
}

int MRgn::LineIsectRegion(const double p1[2], const double p2[2]) const {
    switch (m_kind) {
        case RGN_RECT: {
            // Separating axes: x, y and the segment's normal.
            const double cx = (m_bound.minx + m_bound.maxx) / 2, cy = (m_bound.miny + m_bound.maxy) / 2;
            const double ex = (m_bound.maxx - m_bound.minx) / 2, ey = (m_bound.maxy - m_bound.miny) / 2;
            const double hx = (p2[0] - p1[0]) / 2, hy = (p2[1] - p1[1]) / 2;
            const double dx = (p1[0] + p2[0]) / 2 - cx, dy = (p1[1] + p2[1]) / 2 - cy;
            if (std::fabs(dx) > std::fabs(hx) + ex) return 0;
            if (std::fabs(dy) > std::fabs(hy) + ey) return 0;
            if (std::fabs(dx * hy - dy * hx) > std::fabs(hx) * ey + std::fabs(hy) * ex) return 0;
            return 1;
        }
        case RGN_ELLIPSE:
            return SegmentEllipse(m_center, m_radiusX, m_radiusY, p1, p2) != 0 ? 1 : 0;
        case RGN_POLYLINE:
            for (size_t i = 0; i + 1 < m_polyline.size(); ++i)
                if (Crosses(m_polyline[i], m_polyline[i + 1], p1, p2)) return 1;
            return 0;
        case RGN_POLYGON:
            for (const tagTRIANGLE& t : m_triangles)
                if (SegmentMeetsTriangle(t, p1, p2)) return 1;
            return 0;
        default:
            return 0;
    }
}

int MRgn::TriIsectRegion(const double p1[2], const double p2[2], const double p3[2]) const {
    switch (m_kind) {
        case RGN_RECT: {
            const double tminx = std::min({p1[0], p2[0], p3[0]}), tmaxx = std::max({p1[0], p2[0], p3[0]});
            const double tminy = std::min({p1[1], p2[1], p3[1]}), tmaxy = std::max({p1[1], p2[1], p3[1]});
            if (m_bound.minx > tmaxx || tminx > m_bound.maxx || m_bound.miny > tmaxy || tminy > m_bound.maxy)
                return 0;
            const double cx = (m_bound.minx + m_bound.maxx) / 2, cy = (m_bound.miny + m_bound.maxy) / 2;
            const double hx = (m_bound.maxx - m_bound.minx) / 2, hy = (m_bound.maxy - m_bound.miny) / 2;
            const Point A{p1[0] - cx, p1[1] - cy}, B{p2[0] - cx, p2[1] - cy}, C{p3[0] - cx, p3[1] - cy};
            // Each edge's normal as a separating axis, with the two corners
            // that project differently on it.
            const auto separates = [&](const Point& from, const Point& to, const Point& q1, const Point& q2) {
                const double ux = to.x - from.x, uy = to.y - from.y;
                const double s1 = q1.x * uy - q1.y * ux, s2 = q2.x * uy - q2.y * ux;
                const double r = std::fabs(uy) * hx + std::fabs(ux) * hy;
                return std::min(s1, s2) > r || std::max(s1, s2) < -r;
            };
            if (separates(A, B, B, C) || separates(B, C, A, B) || separates(C, A, B, C)) return 0;
            return 1;
        }
        case RGN_ELLIPSE: {
            const Triangle t = CounterClockwise(p1, p2, p3);
            if (InTriangle(t, m_center.x, m_center.y)) return 1;
            if (SegmentEllipse(m_center, m_radiusX, m_radiusY, p1, p2) != 0 ||
                SegmentEllipse(m_center, m_radiusX, m_radiusY, p2, p3) != 0 ||
                SegmentEllipse(m_center, m_radiusX, m_radiusY, p3, p1) != 0)
                return 1;
            return 0;
        }
        case RGN_POLYLINE: {
            const Triangle t = CounterClockwise(p1, p2, p3);
            for (size_t i = 0; i + 1 < m_polyline.size(); ++i) {
                const double a[2] = {m_polyline[i].x, m_polyline[i].y};
                const double b[2] = {m_polyline[i + 1].x, m_polyline[i + 1].y};
                if (SegmentMeetsTriangle(t, a, b)) return 1;
            }
            return 0;
        }
        case RGN_POLYGON: {
            const Triangle given{{p1[0], p1[1]}, {p2[0], p2[1]}, {p3[0], p3[1]}};
            for (const tagTRIANGLE& t : m_triangles)
                if (TrianglesOverlap(t, given)) return 1;
            return 0;
        }
        default:
            return 0;
    }
}

}  // namespace zel::lib
