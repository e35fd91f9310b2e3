#include "zel/region/MDomainGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "zel/frame/MHashMap.h"
#include "zel/math/geometry.h"

namespace zel::lib {

namespace {

bool SamePoint(const DM_VTEX& a, const DM_VTEX& b) { return a.x == b.x && a.y == b.y; }

// Sorts items by less, an order whose first key is x(item): the items are
// first dealt by x into about one bucket an item (the buckets keep x's
// order), so that each sort is of a few items, in cache, instead of one sort
// of them all. Infinite or NaN x: one plain sort.
template <class T, class X, class Less>
void SortDealtByX(std::vector<T>& items, X x, Less less) {
    const size_t n = items.size();
    double x0 = 0, x1 = 0;
    bool finite = true;
    for (const T& t : items) {
        const double v = x(t);
        finite = finite && std::isfinite(v);
        x0 = &t == items.data() ? v : std::min(x0, v);
        x1 = &t == items.data() ? v : std::max(x1, v);
    }
    // Infinite (all x equal) or zero (a span of x beyond a double): one
    // plain sort.
    const double scale = static_cast<double>(n) / (x1 - x0);
    if (n < 64 || n >= UINT32_MAX || !finite || !(scale > 0) || !std::isfinite(scale)) {
        std::sort(items.begin(), items.end(), less);
        return;
    }
    const double last = static_cast<double>(n - 1);
    auto bucket = [&](const T& t) {
        const double at = (x(t) - x0) * scale;  // never below 0, grows with x
        return at >= last ? n - 1 : static_cast<size_t>(at);
    };
    std::vector<uint32_t> end(n + 1, 0);
    for (const T& t : items) ++end[bucket(t) + 1];
    for (size_t b = 0; b < n; ++b) end[b + 1] += end[b];
    std::vector<T> dealt(n);
    for (const T& t : items) dealt[end[bucket(t)]++] = t;  // end[b]: past bucket b
    std::vector<T>().swap(items);
    for (size_t b = 0, from = 0; b < n; from = end[b++])
        if (end[b] - from > 1)
            std::sort(dealt.data() + from, dealt.data() + end[b], less);
    items.swap(dealt);
}

// Traces the loops of the maker's results over the host's curves.
class RingTracer {
public:
    RingTracer(const zel::MArray<DM_VTEX>& vertices, const zel::MArray<DM_CURVE>& curves)
        : m_vertices(vertices), m_curves(curves) {
        for (int i = 0; i < curves.GetCount(); ++i) {
            int known;
            if (curves[i].points.GetCount() >= 2 && !m_byId.Lookup(curves[i].id, known))
                m_byId.SetAt(curves[i].id, i);
        }
    }

    // One loop: vertices V (the first repeated at the end), curve ids C and
    // directions D (0 from the curve's start, 1 back; may be empty). ccw: the
    // loop is an outer ring, which runs counter-clockwise.
    void Trace(const zel::MArray<int>& V, const zel::MArray<int>& C, const zel::MArray<int>& D,
               bool ccw, DM_RING& ring) const {
        const int m = C.GetCount();
        if (m == 0 || V.GetCount() < m + 1) return;
        const bool dirs = D.GetCount() == m;
        // A loop that starts inside a curve (at one of its mid points) lists
        // that curve first and last: the ring starts where that curve's last
        // entry starts and walks the curve once, first.
        const bool wrapped =
            m > 1 && static_cast<uint32_t>(C[0]) == static_cast<uint32_t>(C[m - 1]);
        const int count = wrapped ? m - 1 : m;
        for (int j = 0; j < count; ++j) {
            const int k = wrapped ? (j == 0 ? m - 1 : j) : j;
            const int to = wrapped && j == 0 ? V[1] : V[k + 1];
            Stretch(static_cast<uint32_t>(C[k]), V[k], to, dirs ? D[k] : -1, ccw, count == 1, ring);
        }
    }

private:
    // Appends the curve's points from vertex `from` up to, not including,
    // vertex `to`: the whole curve, since its mid points are vertices of its
    // own pieces only and a loop cannot leave it between its ends.
    void Stretch(uint32_t id, int from, int to, int dir, bool ccw, bool alone,
                 DM_RING& ring) const {
        DM_RING_CURVE rc{id, 1, ring.edgeCurves.GetCount(), 0};
        const DM_VTEX start = m_vertices[from];
        int c;
        if (!m_byId.Lookup(id, c)) {  // not given: straight between its vertices
            ring.points.Add(start);
            ring.edgeCurves.Add(id);
            rc.count = 1;
            ring.curves.Add(rc);
            return;
        }
        const zel::MArray<DM_VTEX>& P = m_curves[c].points;
        const int n = P.GetCount();
        bool forward;
        if (dir >= 0) {
            forward = dir == 0;
        } else if (from != to) {
            const DM_VTEX& end = m_vertices[to];
            auto d = [](const DM_VTEX& a, const DM_VTEX& b) {
                return std::hypot(a.x - b.x, a.y - b.y);
            };
            forward = d(start, P[0]) + d(end, P[n - 1]) <= d(start, P[n - 1]) + d(end, P[0]);
        } else {  // a closed curve: walked the way the ring turns
            forward = (ring_signed_area_2d(P.GetData(), n) > 0) == ccw;
        }
        // A ring of one closed curve may be reported from one of its mid
        // points; it starts at the curve's first point instead.
        bool fromMid = false;
        if (alone)
            for (int i = 1; i + 1 < n && !fromMid; ++i) fromMid = SamePoint(P[i], start);
        // The curve's n - 1 points and edges are put in place in one growth.
        int at = ring.points.GetCount();
        ring.points.SetSize(at + n - 1);
        ring.points[at++] = fromMid ? P[0] : start;
        if (forward)
            for (int i = 1; i + 1 < n; ++i) ring.points[at++] = P[i];
        else
            for (int i = n - 2; i >= 1; --i) ring.points[at++] = P[i];
        const int edges = ring.edgeCurves.GetCount();
        ring.edgeCurves.SetSize(edges + n - 1);
        for (int i = 0; i + 1 < n; ++i) ring.edgeCurves[edges + i] = id;
        rc.forward = forward ? 1 : 0;
        rc.count = n - 1;
        ring.curves.Add(rc);
    }

    const zel::MArray<DM_VTEX>& m_vertices;
    const zel::MArray<DM_CURVE>& m_curves;
    zel::MHashMap<uint32_t, int> m_byId;  // id -> position of its first curve
};

double RingLength(const DM_RING& r) {
    const int n = r.points.GetCount();
    double len = 0;
    for (int i = 0; i < n; ++i) {
        const DM_VTEX& a = r.points[i];
        const DM_VTEX& b = r.points[i + 1 < n ? i + 1 : 0];
        len += std::hypot(b.x - a.x, b.y - a.y);
    }
    return n > 1 ? len : 0;
}

double RingArea(const DM_RING& r) {
    return std::fabs(ring_signed_area_2d(r.points.GetData(), r.points.GetCount()));
}

}  // namespace

void MDomainGeometry::Build(MDomainMaker& maker, const zel::MArray<DM_CURVE>& curves) {
    if (maker.GetResultSurf().IsEmpty()) {  // no domain: no vertex to copy
        m_domains.RemoveAll();
        return;
    }
    zel::MArray<DM_VTEX> vertices;
    maker.GetResultVtexCoord(vertices);
    Build(maker.GetResultSurf(), vertices, curves);
}

void MDomainGeometry::Build(const zel::MArray<DM_SURF>& results,
                            const zel::MArray<DM_VTEX>& vertices,
                            const zel::MArray<DM_CURVE>& curves) {
    m_domains.RemoveAll();
    if (results.IsEmpty()) return;  // no curve to index
    RingTracer tracer(vertices, curves);
    m_domains.SetSize(results.GetCount());
    for (int d = 0; d < results.GetCount(); ++d) {
        const DM_SURF& s = results[d];
        DM_DOMAIN_SHAPE& out = m_domains[d];
        tracer.Trace(s.VtexArray, s.CurvArray, s.CurvDirArray, true, out.outer);
        out.area = RingArea(out.outer);
        out.perimeter = RingLength(out.outer);
        out.holes.SetSize(s.SubArray.GetCount());
        for (int h = 0; h < s.SubArray.GetCount(); ++h) {
            const DM_SURF_SUB& sub = s.SubArray[h];
            tracer.Trace(sub.VtexArray, sub.CurvArray, sub.CurvDirArray, false, out.holes[h]);
            out.area -= RingArea(out.holes[h]);
            out.perimeter += RingLength(out.holes[h]);
        }
    }
}

void MDomainGeometry::FindOpenEnds(const zel::MArray<DM_CURVE>& curves,
                                   zel::MArray<DM_OPEN_END>& out) {
    out.RemoveAll();
    constexpr double tol = MDomainMaker::kEndPointMerge;
    auto meet = [](const DM_VTEX& a, const DM_VTEX& b) {
        return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol;
    };
    struct End {
        DM_VTEX p;
        uint32_t id;
        int order;  // curve position * 2 + (0 first point, 1 last)
    };
    std::vector<End> ends;
    ends.reserve(2 * static_cast<size_t>(curves.GetCount()));
    for (int i = 0; i < curves.GetCount(); ++i) {
        const zel::MArray<DM_VTEX>& P = curves[i].points;
        if (P.GetCount() < 2) continue;
        const DM_VTEX a = P[0], b = P[P.GetCount() - 1];
        if (meet(a, b)) continue;  // closed
        ends.push_back({a, curves[i].id, 2 * i});
        ends.push_back({b, curves[i].id, 2 * i + 1});
    }
    if (ends.empty()) return;
    // In x order, then y: ends of equal x (a drawing's aligned walls give
    // long runs of them) form runs sorted by y, searched by bisection, so an
    // end looks only at the runs within the merge distance in x and, in
    // each, at the ends within it in y.
    auto xOf = [](const End& e) { return e.p.x; };
    SortDealtByX(ends, xOf, [](const End& u, const End& v) {
        if (u.p.x != v.p.x) return u.p.x < v.p.x;
        if (u.p.y != v.p.y) return u.p.y < v.p.y;
        return u.order < v.order;
    });
    std::vector<size_t> runStart;  // index of the first end of each run of equal x
    runStart.reserve(ends.size() + 1);
    for (size_t i = 0; i < ends.size(); ++i)
        if (i == 0 || ends[i].p.x != ends[i - 1].p.x) runStart.push_back(i);
    runStart.push_back(ends.size());
    auto metInRun = [&](size_t run, size_t self) {
        const auto first = ends.begin() + static_cast<std::ptrdiff_t>(runStart[run]);
        const auto last = ends.begin() + static_cast<std::ptrdiff_t>(runStart[run + 1]);
        const DM_VTEX& p = ends[self].p;
        auto it = std::lower_bound(first, last, p.y - tol,
                                   [](const End& e, double y) { return e.p.y < y; });
        for (; it != last && it->p.y - p.y < tol; ++it)
            if (static_cast<size_t>(it - ends.begin()) != self && meet(it->p, p)) return true;
        return false;
    };
    std::vector<End> open;
    open.reserve(ends.size());
    const size_t runs = runStart.size() - 1;
    for (size_t r = 0; r < runs; ++r)
        for (size_t i = runStart[r]; i < runStart[r + 1]; ++i) {
            const double x = ends[i].p.x;
            // In its own run the ends nearest in y are its neighbours.
            const double y = ends[i].p.y;
            bool met = (i > runStart[r] && y - ends[i - 1].p.y < tol) ||
                       (i + 1 < runStart[r + 1] && ends[i + 1].p.y - y < tol);
            for (size_t q = r; !met && q-- > 0 && x - ends[runStart[q]].p.x < tol;)
                met = metInRun(q, i);
            for (size_t q = r + 1; !met && q < runs && ends[runStart[q]].p.x - x < tol; ++q)
                met = metInRun(q, i);
            if (!met) open.push_back(ends[i]);
        }
    // Nearest other open end, by a uniform grid over the open ends with about
    // two ends a cell, searched ring by ring around the end's cell; a few ends
    // are all looked at instead, without a grid. Of ends equally near, the
    // one first in (x, curve order) order after this end, else the nearest
    // before it in that order, is taken.
    SortDealtByX(open, xOf, [](const End& u, const End& v) {
        return u.p.x < v.p.x || (u.p.x == v.p.x && u.order < v.order);
    });
    const size_t n = open.size();
    std::vector<DM_OPEN_END> found(n);
    if (n > 0) {
        double x0 = open[0].p.x, x1 = x0, y0 = open[0].p.y, y1 = y0;
        for (const End& e : open) {
            x0 = std::min(x0, e.p.x);
            x1 = std::max(x1, e.p.x);
            y0 = std::min(y0, e.p.y);
            y1 = std::max(y1, e.p.y);
        }
        const double w = x1 - x0, h = y1 - y0;
        const double cells = std::max(1.0, static_cast<double>(n) / 2);
        double side = std::sqrt(w * h / cells);
        if (!(side > 0)) side = std::max(w, h) / cells;
        // Cells per axis, bounded so that the grid's size stays near n.
        auto count = [&](double extent) {
            if (!(side > 0) || !std::isfinite(extent / side)) return 1;
            return static_cast<int>(std::clamp(extent / side, 1.0, cells));
        };
        const int gx = count(w), gy = count(h);
        const double sx = gx > 1 ? w / gx : 0, sy = gy > 1 ? h / gy : 0;
        auto cell = [](double offset, double side, int cells) {
            const double t = side > 0 ? offset / side : 0;
            if (!(t > 0)) return 0;
            return t >= cells - 1 ? cells - 1 : static_cast<int>(t);
        };
        auto cellX = [&](double x) { return cell(x - x0, sx, gx); };
        auto cellY = [&](double y) { return cell(y - y0, sy, gy); };
        // Ends by cell: counting sort of their positions in `open`.
        constexpr size_t kFewEnds = 16;
        const bool few = n <= kFewEnds;
        const size_t gridSize = few ? 0 : static_cast<size_t>(gx) * static_cast<size_t>(gy);
        std::vector<uint32_t> cellStart(few ? 0 : gridSize + 1, 0), inCell(few ? 0 : n);
        std::vector<uint32_t> cellOf(few ? 0 : n);
        for (size_t i = 0; i < n && !few; ++i) {
            cellOf[i] = static_cast<uint32_t>(static_cast<size_t>(cellY(open[i].p.y)) * gx +
                                              static_cast<size_t>(cellX(open[i].p.x)));
            ++cellStart[cellOf[i] + 1];
        }
        for (size_t c = 0; c < gridSize; ++c) cellStart[c + 1] += cellStart[c];
        if (!few) {
            std::vector<uint32_t> fill(cellStart.begin(), cellStart.end() - 1);
            for (size_t i = 0; i < n; ++i) inCell[fill[cellOf[i]]++] = static_cast<uint32_t>(i);
        }
        // The smaller cell side bounds how near an end outside the rings
        // searched can be, less a margin far above the rounding of the cell
        // positions.
        const double step = gx > 1 && gy > 1 ? std::min(sx, sy) : (gx > 1 ? sx : sy);
        const double slack =
            1e-9 * step +
            1e-12 * std::max({std::fabs(x0), std::fabs(x1), std::fabs(y0), std::fabs(y1)});
        const int maxRing = std::max(gx, gy);
        for (size_t i = 0; i < n; ++i) {
            DM_OPEN_END e{open[i].p, open[i].id, -1, {0, 0}, 0};
            size_t bestRank = 0;
            double best2 = 0;  // the square of the gap, to pass over far ends cheaply
            auto consider = [&](size_t j) {
                if (j == i) return;
                const double dx = open[j].p.x - e.at.x, dy = open[j].p.y - e.at.y;
                const double d2 = dx * dx + dy * dy;
                // Rounding moves a square by a few parts in 1e16 only: an end
                // this much farther is never nearer nor equally near.
                if (e.gap >= 0 && best2 > 1e-280 && d2 > best2 * (1 + 1e-9)) return;
                const double d = std::hypot(dx, dy);
                const size_t rank = j > i ? j - i : n + (i - j);
                if (e.gap < 0 || d < e.gap || (d == e.gap && rank < bestRank)) {
                    e.gap = d;
                    best2 = d2;
                    bestRank = rank;
                    e.other = open[j].p;
                    e.otherCurve = open[j].id;
                }
            };
            if (few) {
                for (size_t j = 0; j < n; ++j) consider(j);
                found[i] = e;
                continue;
            }
            const int cx = static_cast<int>(cellOf[i] % static_cast<uint32_t>(gx));
            const int cy = static_cast<int>(cellOf[i] / static_cast<uint32_t>(gx));
            auto visit = [&](int x, int y) {
                if (x < 0 || y < 0 || x >= gx || y >= gy) return;
                const size_t c = static_cast<size_t>(y) * gx + static_cast<size_t>(x);
                for (uint32_t k = cellStart[c]; k < cellStart[c + 1]; ++k) consider(inCell[k]);
            };
            for (int r = 0; r <= maxRing; ++r) {
                if (r == 0) {
                    visit(cx, cy);
                } else {
                    for (int x = cx - r; x <= cx + r; ++x) {
                        visit(x, cy - r);
                        visit(x, cy + r);
                    }
                    for (int y = cy - r + 1; y <= cy + r - 1; ++y) {
                        visit(cx - r, y);
                        visit(cx + r, y);
                    }
                }
                // Ends beyond ring r are at least r cell sides away.
                if (e.gap >= 0 && step > 0 && e.gap < r * step - slack) break;
            }
            found[i] = e;
        }
    }
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t u, size_t v) { return open[u].order < open[v].order; });
    out.SetSize(static_cast<int>(n));
    for (size_t i = 0; i < n; ++i) out[static_cast<int>(i)] = found[order[i]];
}

}  // namespace zel::lib
