// Domain geometry: a point for each domain's label.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "zel/math/MGeomFunc.h"
#include "zel/math/geometry.h"
#include "zel/region/MDomainGeometry.h"

namespace zel::lib {

namespace {

// A box: x0 <= x <= x1, y0 <= y <= y1.
struct Box {
    double x0, y0, x1, y1;
};

constexpr int kInteriorGrid = 17;  // LabelPoint's candidates: kInteriorGrid squared

// A lower bound of the distance from p to anything inside b.
double BoundsDistance(const T_POINT2D& p, const Box& b) {
    const double dx = std::max({b.x0 - p.x, p.x - b.x1, 0.0});
    const double dy = std::max({b.y0 - p.y, p.y - b.y1, 0.0});
    return std::max(dx, dy);
}

// The plain squared distance from p to the segment a-b.
double SegmentDistance2(const T_POINT2D& p, const T_POINT2D& a, const T_POINT2D& b) {
    const double vx = b.x - a.x, vy = b.y - a.y, wx = p.x - a.x, wy = p.y - a.y;
    const double length2 = vx * vx + vy * vy;
    const double t = length2 > 0 ? std::clamp((wx * vx + wy * vy) / length2, 0.0, 1.0) : 0.0;
    const double fx = wx - t * vx, fy = wy - t * vy;
    return fx * fx + fy * fy;
}

// The rings of a polygon (outer first, then the holes) with what lets
// LabelPoint test its grid points exactly against the edges that can
// matter only. Every skip is exact: an edge is passed over only when its
// bounds lie farther from the point than the rounding of the library's
// answer could ever bring it, so each test answers as the library's test
// over every edge would.
class ClearanceGrid {
public:
    // rowY: the heights of the grid rows.
    ClearanceGrid(const std::vector<std::vector<T_POINT2D>>& rings, const double (&rowY)[kInteriorGrid]) {
        double far = 0;
        for (const auto& ring : rings)
            for (const T_POINT2D& q : ring) far = std::max({far, std::fabs(q.x), std::fabs(q.y)});
        // Far beyond the rounding of distances between points this far out,
        // and beyond half an edge shorter than 1e-4, which
        // distance_segment_point_2d measures to its nearer end.
        m_slack = 1e-4 + 1e-9 * far;
        for (const auto& ring : rings) Add(ring, rowY);
    }

    // MGeomFunc::IsPointInPolygon(p, ring) for p on grid row `row`: inside,
    // and not within 1e-10 of an edge.
    bool Inside(const T_POINT2D& p, size_t ring, int row) const {
        const Ring& r = m_rings[ring];
        const int n = r.points.GetCount();
        if (n < 3 || !MGeomFunc::IsPointInRegion2(p, r.box, 0)) return false;
        int crossings = 0;
        for (uint32_t e = r.rowStart[static_cast<size_t>(row)]; e < r.rowStart[static_cast<size_t>(row) + 1];
             ++e) {
            const int k = static_cast<int>(r.rowEdges[e]);
            const T_POINT2D& a = r.points[k];
            const T_POINT2D& b = r.points[(k + 1) % n];
            if (BoundsDistance(p, r.edges[static_cast<size_t>(k)]) <= kOnEdge + m_slack &&
                SegmentDistance2(p, a, b) <= (kOnEdge + m_slack) * (kOnEdge + m_slack) &&
                MGeomFunc::IsPointOnEdge2(p, a, b))
                return false;
            if ((a.y > p.y) != (b.y > p.y)) crossings += MGeomFunc::EdgeCrossesRayLeft(p, a, b);
        }
        return crossings % 2 != 0;
    }
    // How far the library's distances may lie from plain ones: see m_slack.
    double Slack() const { return m_slack; }
    bool InsideHole(const T_POINT2D& p, int row) const {
        for (size_t h = 1; h < m_rings.size(); ++h)
            if (Inside(p, h, row)) return true;
        return false;
    }

    // The least distance_segment_point_2d from p to an edge of any ring; as
    // soon as that is sure to be less than beat, some value less than beat.
    double Clearance(const T_POINT2D& p, double beat) const {
        // First the plain distance to the nearest edge: the library's answer
        // is at most that (it may count a point near an edge as on it, never
        // a near point as farther), so it often settles that p cannot win.
        double nearest2 = std::numeric_limits<double>::max();
        for (const Segment& s : m_segments) {
            const double wx = p.x - s.ax, wy = p.y - s.ay;
            const double t = std::clamp((wx * s.vx + wy * s.vy) * s.inv, 0.0, 1.0);
            const double fx = wx - t * s.vx, fy = wy - t * s.vy;
            nearest2 = std::min(nearest2, fx * fx + fy * fy);
        }
        const double upper = std::sqrt(nearest2) + m_slack;
        if (upper < beat) return upper;
        const double at[2] = {p.x, p.y};
        double d = std::numeric_limits<double>::max();
        for (const Ring& r : m_rings) {
            // distance_segment_point_2d counts a point as on an edge (0) up
            // to about 4e-5 of the edge's length away from it.
            const Box ringBox{r.box.minx, r.box.miny, r.box.maxx, r.box.maxy};
            if (BoundsDistance(p, ringBox) > std::max(upper, kOnReach * r.longest) + m_slack) continue;
            const int n = r.points.GetCount();
            for (int k = 0; k < n; ++k) {
                const Box& e = r.edges[static_cast<size_t>(k)];
                const double reach = kOnReach * ((e.x1 - e.x0) + (e.y1 - e.y0));
                if (BoundsDistance(p, e) > std::max(upper, reach) + m_slack) continue;
                const T_POINT2D& a = r.points[k];
                const T_POINT2D& b = r.points[(k + 1) % n];
                const double pa[2] = {a.x, a.y}, pb[2] = {b.x, b.y};
                d = std::min(d, distance_segment_point_2d(pa, pb, at));
                if (d < beat) return d;
            }
        }
        return d;
    }

private:
    static constexpr double kOnEdge = 1e-10;  // IsPointOnEdge2's distance
    static constexpr double kOnReach = 1e-4;  // see Clearance
    struct Ring {
        zel::MArray<T_POINT2D> points;
        T_REGION2D box{};
        std::vector<Box> edges;  // edge k runs from point k to point k + 1 (mod n)
        double longest = 0;      // the longest edge's width plus height
        // Per grid row, the edges whose heights reach within kOnEdge (and
        // slack) of the row: the only ones a point on it can lie on or cross.
        std::vector<uint32_t> rowStart, rowEdges;
    };
    // An edge as a + t v, 0 <= t <= 1, inv = 1 / |v|^2; or a point (v and
    // inv 0).
    struct Segment {
        double ax, ay, vx, vy, inv;
    };

    void Add(const std::vector<T_POINT2D>& ring, const double (&rowY)[kInteriorGrid]) {
        Ring r;
        for (const T_POINT2D& q : ring) r.points.Add(q);
        MGeomFunc::GetMBR(r.points, r.box);
        const int n = r.points.GetCount();
        for (int k = 0; k < n; ++k) {
            const T_POINT2D& a = r.points[k];
            const T_POINT2D& b = r.points[(k + 1) % n];
            const Box e{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
            r.edges.push_back(e);
            r.longest = std::max(r.longest, (e.x1 - e.x0) + (e.y1 - e.y0));
            // distance_segment_point_2d puts an edge shorter than 1e-8 out
            // of reach and measures one shorter than 1e-4 to its nearer end:
            // the plain distances leave the first out and take the second
            // as its two ends.
            const double vx = b.x - a.x, vy = b.y - a.y, length2 = vx * vx + vy * vy;
            if (length2 >= 1e-8) {
                m_segments.push_back({a.x, a.y, vx, vy, 1 / length2});
            } else if (length2 > 4e-16) {
                m_segments.push_back({a.x, a.y, 0, 0, 0});
                m_segments.push_back({b.x, b.y, 0, 0, 0});
            }
        }
        const double near = kOnEdge + m_slack;
        r.rowStart.push_back(0);
        for (int j = 0; j < kInteriorGrid; ++j) {
            for (int k = 0; k < n; ++k) {
                const Box& e = r.edges[static_cast<size_t>(k)];
                if (e.y0 - near <= rowY[j] && rowY[j] <= e.y1 + near) r.rowEdges.push_back(static_cast<uint32_t>(k));
            }
            r.rowStart.push_back(static_cast<uint32_t>(r.rowEdges.size()));
        }
        m_rings.push_back(std::move(r));
    }

    std::vector<Ring> m_rings;  // the outer ring, then the holes
    std::vector<Segment> m_segments;
    double m_slack = 0;
};

}  // namespace


DM_VTEX MDomainGeometry::LabelPoint(const DM_DOMAIN_SHAPE& shape) {
    // Each ring closed (its first point again at the end), as it is drawn.
    std::vector<std::vector<T_POINT2D>> rings;
    auto add = [&](const DM_RING& r) {
        std::vector<T_POINT2D> p;
        p.reserve(static_cast<size_t>(r.points.GetCount()) + 1);
        for (const DM_VTEX& v : r.points) p.push_back(T_POINT2D{v.x, v.y});
        if (!p.empty()) p.push_back(p.front());
        rings.push_back(std::move(p));
    };
    add(shape.outer);
    for (const DM_RING& h : shape.holes) add(h);
    const std::vector<T_POINT2D>& outer = rings[0];
    if (outer.empty()) return {0, 0};
    double minx = outer[0].x, maxx = minx, miny = outer[0].y, maxy = miny;
    for (const T_POINT2D& p : outer) {
        minx = std::min(minx, p.x), maxx = std::max(maxx, p.x);
        miny = std::min(miny, p.y), maxy = std::max(maxy, p.y);
    }
    double rowY[kInteriorGrid];
    for (int j = 0; j < kInteriorGrid; ++j) rowY[j] = miny + (maxy - miny) * (j + 0.5) / kInteriorGrid;
    const ClearanceGrid grid(rings, rowY);
    // The winner is the grid point farthest from every edge, the first in
    // column order among equals. The points are weighed from the middle of
    // the grid outwards, where the winner usually is, so that most others
    // are ruled out at once: a point inside the polygon is no farther from
    // its edges than from the sides of its bounding box.
    static const std::vector<int> order = [] {
        std::vector<int> o(kInteriorGrid * kInteriorGrid);
        for (int k = 0; k < kInteriorGrid * kInteriorGrid; ++k) o[static_cast<size_t>(k)] = k;
        auto depth = [](int k) {
            const int i = k / kInteriorGrid, j = k % kInteriorGrid;
            return std::min({i, kInteriorGrid - 1 - i, j, kInteriorGrid - 1 - j});
        };
        std::stable_sort(o.begin(), o.end(), [&](int a, int b) { return depth(a) > depth(b); });
        return o;
    }();
    DM_VTEX best{(minx + maxx) / 2, (miny + maxy) / 2};
    double bestClearance = -1;
    int bestIndex = -1;
    for (const int k : order) {
        const int i = k / kInteriorGrid, j = k % kInteriorGrid;
        const T_POINT2D p{minx + (maxx - minx) * (i + 0.5) / kInteriorGrid, rowY[j]};
        const double boxSide = std::min({p.x - minx, maxx - p.x, p.y - miny, maxy - p.y});
        if (boxSide + grid.Slack() < bestClearance) continue;
        if (!grid.Inside(p, 0, j) || grid.InsideHole(p, j)) continue;
        const double c = grid.Clearance(p, bestClearance);
        if (c > bestClearance || (c == bestClearance && k < bestIndex)) {
            bestClearance = c;
            bestIndex = k;
            best = {p.x, p.y};
        }
    }
    return best;
}

}  // namespace zel::lib
