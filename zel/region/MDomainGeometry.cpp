#include "zel/region/MDomainGeometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "zel/frame/MHashMap.h"
#include "zel/math/geometry.h"

namespace zel::lib {

namespace {

bool SamePoint(const DM_VTEX& a, const DM_VTEX& b) { return a.x == b.x && a.y == b.y; }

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
        ring.points.Add(fromMid ? P[0] : start);
        if (forward)
            for (int i = 1; i + 1 < n; ++i) ring.points.Add(P[i]);
        else
            for (int i = n - 2; i >= 1; --i) ring.points.Add(P[i]);
        for (int i = 0; i + 1 < n; ++i) ring.edgeCurves.Add(id);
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
    zel::MArray<DM_VTEX> vertices;
    maker.GetResultVtexCoord(vertices);
    Build(maker.GetResultSurf(), vertices, curves);
}

void MDomainGeometry::Build(const zel::MArray<DM_SURF>& results,
                            const zel::MArray<DM_VTEX>& vertices,
                            const zel::MArray<DM_CURVE>& curves) {
    m_domains.RemoveAll();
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
    for (int i = 0; i < curves.GetCount(); ++i) {
        const zel::MArray<DM_VTEX>& P = curves[i].points;
        if (P.GetCount() < 2) continue;
        const DM_VTEX a = P[0], b = P[P.GetCount() - 1];
        if (meet(a, b)) continue;  // closed
        ends.push_back({a, curves[i].id, 2 * i});
        ends.push_back({b, curves[i].id, 2 * i + 1});
    }
    auto byX = [](const End& u, const End& v) {
        return u.p.x < v.p.x || (u.p.x == v.p.x && u.order < v.order);
    };
    std::sort(ends.begin(), ends.end(), byX);
    std::vector<End> open;
    for (size_t i = 0; i < ends.size(); ++i) {
        bool met = false;
        for (size_t j = i; !met && j-- > 0 && ends[i].p.x - ends[j].p.x < tol;)
            met = meet(ends[i].p, ends[j].p);
        for (size_t j = i + 1; !met && j < ends.size() && ends[j].p.x - ends[i].p.x < tol; ++j)
            met = meet(ends[i].p, ends[j].p);
        if (!met) open.push_back(ends[i]);
    }
    // Nearest other open end: the ends are in x order, so the search on each
    // side stops once the x distance alone is no nearer than the best found.
    // Candidates are compared by their squared distance; only a nearer one
    // pays for the root.
    std::vector<DM_OPEN_END> found(open.size());
    for (size_t i = 0; i < open.size(); ++i) {
        DM_OPEN_END e{open[i].p, open[i].id, -1, {0, 0}, 0};
        double best2 = 0;
        auto consider = [&](size_t j) {
            const double dx = open[j].p.x - e.at.x, dy = open[j].p.y - e.at.y;
            const double d2 = dx * dx + dy * dy;
            if (e.gap < 0 || d2 < best2) {
                const double d = std::hypot(dx, dy);
                if (e.gap >= 0 && !(d < e.gap)) return;  // nearer only by rounding
                best2 = d2;
                e.gap = d;
                e.other = open[j].p;
                e.otherCurve = open[j].id;
            }
        };
        for (size_t j = i + 1; j < open.size() && (e.gap < 0 || open[j].p.x - e.at.x < e.gap); ++j)
            consider(j);
        for (size_t j = i; j-- > 0 && (e.gap < 0 || e.at.x - open[j].p.x < e.gap);) consider(j);
        found[i] = e;
    }
    std::vector<size_t> order(open.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t u, size_t v) { return open[u].order < open[v].order; });
    for (size_t i : order) out.Add(found[i]);
}

}  // namespace zel::lib
