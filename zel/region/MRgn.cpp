#include "zel/region/MRgn.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "zel/math/geometry.h"

namespace zel::lib {

namespace {

using Point = MRgn::tagPOINT;
using Triangle = MRgn::tagTRIANGLE;

// (q - p) x (r - p) >= 0, the side of r against the line from p to q. Where
// the products overflow (coordinates beyond about 1e154) the same value is
// taken over the points scaled by 2^-600.
// The rare overflowing case stays out of line so that the common one inlines
// into the ear test's inner loop.
[[gnu::noinline]] bool LeftOrOnOverflow(double d, double px, double py, double qx, double qy,
                                        double rx, double ry) {
    if (std::isnan(d) && !(std::isfinite(px + py + qx + qy + rx + ry))) return false;
    auto s = [](double v) { return std::ldexp(v, -600); };
    return (s(qx) - s(px)) * (s(ry) - s(py)) - (s(qy) - s(py)) * (s(rx) - s(px)) >= 0;
}
inline double Side(double px, double py, double qx, double qy, double rx, double ry) {
    return (qx - px) * (ry - py) - (qy - py) * (rx - px);
}
inline bool LeftOrOn(double px, double py, double qx, double qy, double rx, double ry) {
    const double d = Side(px, py, qx, qy, rx, ry);
    if (std::isfinite(d)) [[likely]]
        return d >= 0;
    return LeftOrOnOverflow(d, px, py, qx, qy, rx, ry);
}

// Inclusive point-in-triangle test for a counter-clockwise triangle abc:
// points on an edge or a corner are inside.
inline bool InTriangle(const Point& a, const Point& b, const Point& c, double px, double py) {
    return LeftOrOn(b.x, b.y, c.x, c.y, px, py) && LeftOrOn(c.x, c.y, a.x, a.y, px, py) &&
           LeftOrOn(a.x, a.y, b.x, b.y, px, py);
}
bool InTriangle(const Triangle& t, double px, double py) {
    return InTriangle(t.a, t.b, t.c, px, py);
}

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
    if (Crosses(t.a, t.b, p1, p2) || Crosses(t.b, t.c, p1, p2) || Crosses(t.c, t.a, p1, p2))
        return true;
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

bool TestEdge(const Point& p1, const Point& q1, const Point& r1, const Point& p2,
              const Point& /*q2*/, const Point& r2) {
    if (Orient(r2, p2, q1) >= 0) {
        if (Orient(p1, p2, q1) >= 0) return Orient(p1, q1, r2) >= 0;
        return Orient(q1, r1, p2) >= 0 && Orient(r1, p1, p2) >= 0;
    }
    if (Orient(r2, p2, r1) >= 0) {
        if (Orient(p1, p2, r1) >= 0) return Orient(p1, r1, r2) >= 0 || Orient(q1, r1, r2) >= 0;
    }
    return false;
}

bool CounterClockwiseOverlap(const Point& p1, const Point& q1, const Point& r1, const Point& p2,
                             const Point& q2, const Point& r2) {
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

// ---- the active ring ----
//
// The active points as a ring of point indices in walking order. Each point
// keeps its rank in the original order, so the ring is the original order
// without the clipped points: a Fenwick tree over the ranks counts the active
// points of a stretch, and a two-level bit set marks the corners that pass
// the doubled-area test with their current neighbours. The walk can thus jump
// over a run of corners that fail that test in one step, charging one attempt
// for each as the corner-by-corner walk would.
class Ring {
public:
    // minCross: the doubled area a corner needs to be an ear candidate.
    Ring(const std::vector<Point>& pts, const std::vector<int>& order, double minCross)
        : m_pts(pts), m_order(order), m_minCross(minCross) {
        const int n = static_cast<int>(order.size());
        m_next.resize(n);
        m_prev.resize(n);
        m_rank.resize(n);
        for (int i = 0; i < n; ++i) {
            m_next[order[i]] = order[(i + 1) % n];
            m_prev[order[i]] = order[(i + n - 1) % n];
            m_rank[order[i]] = i;
        }
        m_tree.assign(n + 1, 0);
        for (int r = 1; r <= n; ++r) {
            m_tree[r] += 1;
            if (const int up = r + (r & -r); up <= n) m_tree[up] += m_tree[r];
        }
        m_words.assign((n + 63) / 64, 0);
        m_summary.assign((m_words.size() + 63) / 64, 0);
        for (int i = 0; i < n; ++i) Refresh(i);
    }

    int Next(int i) const { return m_next[i]; }
    int Prev(int i) const { return m_prev[i]; }

    // The first corner, from `from` on in walking order, that passes the
    // doubled-area test; -1 when no active corner passes.
    int NextCandidate(int from) const {
        int r = FindFrom(m_rank[from]);
        if (r < 0) r = FindFrom(0);
        return r < 0 ? -1 : m_order[r];
    }
    // The number of active corners from `from` on in walking order before
    // `to`, at most the number of active corners less one.
    int Between(int from, int to) const {
        const int r0 = m_rank[from], r = m_rank[to];
        return r >= r0 ? Count(r0, r) : Count(r0, static_cast<int>(m_order.size())) + Count(0, r);
    }

    void Remove(int i) {
        const int before = m_prev[i], after = m_next[i];
        m_next[before] = after;
        m_prev[after] = before;
        for (int r = m_rank[i] + 1, n = static_cast<int>(m_order.size()); r <= n; r += r & -r)
            --m_tree[r];
        SetBit(m_rank[i], false);
        Refresh(before);
        Refresh(after);
    }

private:
    void Refresh(int i) {
        SetBit(m_rank[i], EarCross(m_pts[m_prev[i]], m_pts[i], m_pts[m_next[i]]) >= m_minCross);
    }
    void SetBit(int r, bool on) {
        uint64_t& w = m_words[r / 64];
        w = (w & ~(uint64_t{1} << (r % 64))) | (uint64_t{on} << (r % 64));
        uint64_t& s = m_summary[r / 4096];
        s = (s & ~(uint64_t{1} << (r / 64 % 64))) | (uint64_t{w != 0} << (r / 64 % 64));
    }
    // Smallest marked rank >= r, or -1.
    int FindFrom(int r) const {
        const int nw = static_cast<int>(m_words.size());
        if (r >= static_cast<int>(m_order.size())) return -1;
        int wi = r / 64;
        if (const uint64_t w = m_words[wi] & (~uint64_t{0} << (r % 64)))
            return wi * 64 + __builtin_ctzll(w);
        ++wi;
        if (wi >= nw) return -1;
        int si = wi / 64;
        uint64_t s = m_summary[si] & (~uint64_t{0} << (wi % 64));
        while (!s) {
            if (++si >= static_cast<int>(m_summary.size())) return -1;
            s = m_summary[si];
        }
        wi = si * 64 + __builtin_ctzll(s);
        return wi * 64 + __builtin_ctzll(m_words[wi]);
    }
    // Active points with rank in [a, b).
    int Count(int a, int b) const { return Prefix(b) - Prefix(a); }
    int Prefix(int r) const {
        int c = 0;
        for (; r > 0; r -= r & -r) c += m_tree[r];
        return c;
    }

    const std::vector<Point>& m_pts;
    const std::vector<int>& m_order;
    std::vector<int> m_next, m_prev, m_rank, m_tree;
    double m_minCross;
    std::vector<uint64_t> m_words, m_summary;
};

// ---- fast ear test ----
//
// The active points sit in a k-d tree with tight bounding boxes and a count of
// live points per node; whenever their number has halved the boxes shrink to
// the remaining points. An ear candidate descends only into nodes whose box may
// hold a point that the inclusive test accepts; the points of the leaves it
// reaches go through that same test, so the answers, and the triangles, are
// those of Snip's full scan.
//
// Pruning must allow for rounding. The test computes each edge value
// E(P) = (c - b) x (P - b) with an error of at most 3u |c - b| |P - b|
// (u = 2^-53), so a point it accepts satisfies, for every edge,
// E(P) >= -3u |edge| |P - corner|. A node is skipped when for one edge even the
// largest value of E over its box stays below -1e-13 |edge| D (D the box's
// largest distance from the edge's first corner), which leaves ample room for
// the rounding of the pruning arithmetic too. For triangles that are not very
// thin (2 area >= 1e-12 L^2, L the longest edge) accepted points also lie
// within 2.1e-15 L^3 / (2 area) of the triangle (from the barycentric
// coordinates, each at least -3.4e-16 L R / (2 area) for R the largest
// distance from P to a corner), and nodes beyond the triangle's bounding box
// widened by eight times that are skipped as well. Polygons with coordinates
// beyond 1e150 (or not finite) scan every active point like Snip.
class EarIndex {
public:
    EarIndex(const std::vector<Point>& pts, const Ring& ring, int start, double minCross)
        : m_pts(pts), m_ring(ring), m_minCross(minCross) {
        const int n = static_cast<int>(pts.size());
        for (const Point& p : pts) {
            if (!(std::fabs(p.x) <= 1e150 && std::fabs(p.y) <= 1e150)) m_usable = false;
            m_maxAbs = std::max({m_maxAbs, std::fabs(p.x), std::fabs(p.y)});
        }
        m_slot.resize(n);
        if (m_usable) Build(start, n);
    }

    // Takes point i (already out of the ring) out of the tree; `active` is the
    // number of points left in the ring.
    void Remove(int i, int active) {
        if (!m_usable) return;
        // The leaf keeps its live items first: the removed one swaps with the
        // leaf's last live item.
        const int s = m_slot[i];
        const int leaf = m_leafOf[s];
        const int last = m_nodes[leaf].begin + m_nodes[leaf].count - 1;
        std::swap(m_items[s], m_items[last]);
        m_slot[m_items[s].index] = s;
        m_slot[i] = last;
        // Only the leaf's count is kept exact; the counts above it, which only
        // let searches pass over emptied subtrees, are brought down by Refit.
        --m_nodes[leaf].count;
        if (active >= 64 && active <= m_built / 2) Refit(active);
    }

    // Snip's answer for the corner ib between its active neighbours ia and ic.
    bool IsEar(int ia, int ib, int ic) const {
        const Point &A = m_pts[ia], &B = m_pts[ib], &C = m_pts[ic];
        const double cross = EarCross(A, B, C);
        if (cross < m_minCross) return false;
        if (!m_usable) return !AnyInsideScan(ia, ib, ic);
        const Point* corner[3] = {&B, &C, &A};  // edge k runs from corner[k] to corner[(k + 1) % 3]
        // |dx| + |dy| stands for an edge's length: it is at least the length,
        // so every bound below stays on the safe side, and needs no root.
        double len[3];
        for (int k = 0; k < 3; ++k)
            len[k] = std::fabs(corner[(k + 1) % 3]->x - corner[k]->x) +
                     std::fabs(corner[(k + 1) % 3]->y - corner[k]->y);
        const double L = std::max({len[0], len[1], len[2]});
        double xmin = -HUGE_VAL, xmax = HUGE_VAL, ymin = -HUGE_VAL, ymax = HUGE_VAL;
        const double margin = 1.6e-14 * L * (L * L / cross);
        if (cross >= 1e-12 * L * L && std::isfinite(margin)) {
            const double reach = margin * (1 + 1e-9) + 1e-9 * m_maxAbs;
            xmin = std::min({A.x, B.x, C.x}) - reach, xmax = std::max({A.x, B.x, C.x}) + reach;
            ymin = std::min({A.y, B.y, C.y}) - reach, ymax = std::max({A.y, B.y, C.y}) + reach;
        }

        Edge edge[3];
        for (int k = 0; k < 3; ++k) {
            const Point &p = *corner[k], &q = *corner[(k + 1) % 3];
            edge[k] = {p.x, p.y, q.x - p.x, q.y - p.y, 1e-13 * len[k]};
        }

        // Start at the deepest node whose split leaves the whole widened box on
        // one side: no point of the other side can be accepted.
        int entry = 0;
        while (m_nodes[entry].left >= 0) {
            const Node& nd = m_nodes[entry];
            const double lo = nd.splitX ? xmin : ymin, hi = nd.splitX ? xmax : ymax;
            if (hi < nd.split)
                entry = nd.left;
            else if (lo > nd.split)
                entry = nd.left + 1;
            else
                break;
        }
        if (xmin == -HUGE_VAL) return !AnyInsideUnbounded(entry, edge, ia, ib, ic);

        // With the widened box finite, an accepted point lies in the part of a
        // node's box inside the widened box, within D = its width plus height
        // of every corner: the box is clipped to the widened box and each edge
        // allows 1e-13 |edge| D, one figure per edge for the whole search.
        // The largest edge value over the clipped box is at the corner picked
        // by the signs of the edge vector (clip[] holds x0, y0, x1, y1).
        struct Cut {
            double px, py, ex, ey, floor;
            int ix, iy;
        } cut[3];
        const double span = (xmax - xmin) + (ymax - ymin);
        for (int k = 0; k < 3; ++k) {
            const Edge& e = edge[k];
            cut[k] = {e.px,
                      e.py,
                      e.ex,
                      e.ey,
                      -(e.k * span + 1e-300),
                      2 * (e.ey <= 0),
                      1 + 2 * (e.ex > 0)};
        }
        const Corner low = MakeCorner(xmin, ymin), high = MakeCorner(xmax, ymax);
        int stack[128];
        int top = 0;
        stack[top++] = entry;
        while (top > 0) {
            const Node& nd = m_nodes[stack[--top]];
            double clip[4] = {std::max(nd.minx, xmin), std::max(nd.miny, ymin),
                              std::min(nd.maxx, xmax), std::min(nd.maxy, ymax)};
            // Whether a node is skipped is hard to guess: the tests are
            // combined without branches.
            auto outside = [&clip](const Cut& c) -> int {
                return c.ex * (clip[c.iy] - c.py) - c.ey * (clip[c.ix] - c.px) < c.floor;
            };
            const int out0 = outside(cut[0]), out1 = outside(cut[1]), out2 = outside(cut[2]);
            if ((nd.count == 0) | (clip[0] > clip[2]) | (clip[1] > clip[3]) | out0 | out1 | out2)
                continue;
            if (nd.left >= 0) {
                stack[top++] = nd.left;
                stack[top++] = nd.left + 1;
                continue;
            }
            // The leaf's live items inside the widened box are gathered first,
            // then tested; both passes run without branching on the data, as
            // which items pass is hard to guess. Coordinates up to 1e150 keep
            // every product of the test finite.
            int near[kLeafSize];
            int found = 0;
            for (int s = nd.begin, e = nd.begin + nd.count; s < e; ++s) {
                near[found] = s;
                found += InBox(m_items[s], low, high);
            }
            for (int k = 0; k < found; ++k) {
                const Item& it = m_items[near[k]];
                const double d0 = Side(B.x, B.y, C.x, C.y, it.x, it.y),
                             d1 = Side(C.x, C.y, A.x, A.y, it.x, it.y),
                             d2 = Side(A.x, A.y, B.x, B.y, it.x, it.y);
                if ((d0 >= 0) & (d1 >= 0) & (d2 >= 0) & (it.index != ia) & (it.index != ib) &
                    (it.index != ic))
                    return false;
            }
        }
        return true;
    }

private:
    // An edge of the candidate: its first corner, its vector and the rounding
    // allowance per unit of distance from that corner.
    struct Edge {
        double px, py, ex, ey, k;
    };
    struct Item {
        double x, y;  // loaded together by InBox
        int index;
    };
    // 1 when the item lies in the closed box from low to high, as a number so
    // that callers can count without branching; x and y are compared in one
    // step where the processor allows.
#ifdef __SSE2__
    using Corner = __m128d;
    static Corner MakeCorner(double x, double y) { return _mm_set_pd(y, x); }
    static int InBox(const Item& it, Corner low, Corner high) {
        const __m128d at = _mm_loadu_pd(&it.x);
        return _mm_movemask_pd(_mm_and_pd(_mm_cmpge_pd(at, low), _mm_cmple_pd(at, high))) == 3;
    }
#else
    struct Corner {
        double x, y;
    };
    static Corner MakeCorner(double x, double y) { return {x, y}; }
    static int InBox(const Item& it, Corner low, Corner high) {
        return (it.x >= low.x) & (it.x <= high.x) & (it.y >= low.y) & (it.y <= high.y);
    }
#endif
    struct Node {
        double minx, miny, maxx, maxy;
        int begin;     // first item of the subtree; a leaf's live ones come first
        int left;      // children left and left + 1; -1 for a leaf
        int count;     // live items (exact in leaves, at least that above them)
        double split;  // items of the left child lie at or below it, those of the right at or above
        bool splitX;   // the split is on x (else on y)
    };
    static constexpr int kLeafSize = 64;

    // Tree over the `count` active points of the ring through `start`.
    void Build(int start, int count) {
        m_built = count;
        m_items.resize(count);
        m_scratch.resize(count);
        int i = start;
        for (int k = 0; k < count; ++k, i = m_ring.Next(i))
            m_items[k] = {m_pts[i].x, m_pts[i].y, i};
        m_nodes.clear();
        m_nodes.reserve(2 * (count / kLeafSize + 1) * 2);
        m_leafOf.resize(count);
        m_nodes.push_back({});
        double x0 = m_items[0].x, y0 = m_items[0].y, x1 = x0, y1 = y0;
        for (const Item& it : m_items) {
            x0 = std::min(x0, it.x), x1 = std::max(x1, it.x);
            y0 = std::min(y0, it.y), y1 = std::max(y1, it.y);
        }
        Split(0, 0, count, x0, y0, x1, y1);
        for (int s = 0; s < count; ++s) m_slot[m_items[s].index] = s;
    }

    // Shrinks every box to the live items under it and brings the counts of
    // inner nodes down to the sums of their leaves', keeping the tree's shape:
    // children follow their parent in m_nodes, so one backward pass suffices.
    void Refit(int active) {
        m_built = active;
        for (int node = static_cast<int>(m_nodes.size()) - 1; node >= 0; --node) {
            Node& nd = m_nodes[node];
            if (nd.left >= 0) nd.count = m_nodes[nd.left].count + m_nodes[nd.left + 1].count;
            if (nd.count == 0) continue;
            if (nd.left < 0) {
                const Item* it = &m_items[nd.begin];
                nd.minx = nd.maxx = it[0].x;
                nd.miny = nd.maxy = it[0].y;
                for (int s = 1; s < nd.count; ++s) {
                    nd.minx = std::min(nd.minx, it[s].x), nd.maxx = std::max(nd.maxx, it[s].x);
                    nd.miny = std::min(nd.miny, it[s].y), nd.maxy = std::max(nd.maxy, it[s].y);
                }
                continue;
            }
            const Node &l = m_nodes[nd.left], &r = m_nodes[nd.left + 1];
            if (l.count == 0 || r.count == 0) {
                const Node& only = l.count ? l : r;
                nd.minx = only.minx, nd.miny = only.miny, nd.maxx = only.maxx, nd.maxy = only.maxy;
            } else {
                nd.minx = std::min(l.minx, r.minx), nd.maxx = std::max(l.maxx, r.maxx);
                nd.miny = std::min(l.miny, r.miny), nd.maxy = std::max(l.maxy, r.maxy);
            }
        }
    }

    // Node `node` over items [begin, end), whose points lie in the box
    // (x0, y0)-(x1, y1); the split runs across the box's longer side. The
    // node's tight box is gathered from its children, so every item is
    // visited once per level only by the partition.
    void Split(int node, int begin, int end, double x0, double y0, double x1, double y1) {
        Node nd{};
        nd.begin = begin, nd.left = -1, nd.count = end - begin;
        if (end - begin <= kLeafSize) {
            nd.minx = nd.maxx = m_items[begin].x;
            nd.miny = nd.maxy = m_items[begin].y;
            for (int s = begin + 1; s < end; ++s) {
                nd.minx = std::min(nd.minx, m_items[s].x), nd.maxx = std::max(nd.maxx, m_items[s].x);
                nd.miny = std::min(nd.miny, m_items[s].y), nd.maxy = std::max(nd.maxy, m_items[s].y);
            }
            for (int s = begin; s < end; ++s) m_leafOf[s] = node;
            m_nodes[node] = nd;
            return;
        }
        const bool byX = x1 - x0 >= y1 - y0;
        const double Item::*key = byX ? &Item::x : &Item::y;
        // The box's midpoint splits when it leaves a quarter of the items or
        // more on each side (the tree's depth stays logarithmic); the items
        // move in one pass without branching on their keys, which are hard to
        // guess. Otherwise the median splits.
        double split = byX ? x0 + (x1 - x0) / 2 : y0 + (y1 - y0) / 2;
        int below = 0, above = end - begin;
        for (int s = begin; s < end; ++s) {
            const Item& it = m_items[s];
            const int low = it.*key < split;
            m_scratch[low ? below : above - 1] = it;
            below += low;
            above -= 1 - low;
        }
        int mid = begin + below;
        if (4 * below >= end - begin && 4 * (end - begin - below) >= end - begin) {
            std::copy(m_scratch.begin(), m_scratch.begin() + (end - begin), m_items.begin() + begin);
        } else {
            mid = begin + (end - begin) / 2;
            std::nth_element(m_items.begin() + begin, m_items.begin() + mid, m_items.begin() + end,
                             [key](const Item& a, const Item& b) { return a.*key < b.*key; });
            split = m_items[mid].*key;
        }
        const int left = static_cast<int>(m_nodes.size());
        m_nodes.push_back({});
        m_nodes.push_back({});
        Split(left, begin, mid, x0, y0, byX ? split : x1, byX ? y1 : split);
        Split(left + 1, mid, end, byX ? split : x0, byX ? y0 : split, x1, y1);
        const Node &l = m_nodes[left], &r = m_nodes[left + 1];
        nd.minx = std::min(l.minx, r.minx), nd.maxx = std::max(l.maxx, r.maxx);
        nd.miny = std::min(l.miny, r.miny), nd.maxy = std::max(l.maxy, r.maxy);
        nd.left = left, nd.split = split, nd.splitX = byX;
        m_nodes[node] = nd;
    }

    // The search of IsEar for a triangle too thin for a widened box: a node is
    // skipped only when an edge separates its whole box, with an allowance
    // that grows with the box's distance from the edge's first corner.
    bool AnyInsideUnbounded(int entry, Edge (&edge)[3], int ia, int ib, int ic) const {
        const Point &A = m_pts[ia], &B = m_pts[ib], &C = m_pts[ic];
        // Long edges separate most often: try them first (a stable order of
        // three by k, descending).
        if (edge[1].k > edge[0].k) std::swap(edge[0], edge[1]);
        if (edge[2].k > edge[1].k) {
            std::swap(edge[1], edge[2]);
            if (edge[1].k > edge[0].k) std::swap(edge[0], edge[1]);
        }
        int stack[128];
        int top = 0;
        stack[top++] = entry;
        while (top > 0) {
            const Node& nd = m_nodes[stack[--top]];
            if (nd.count == 0) continue;
            bool outside = false;
            for (const Edge& e : edge) {
                // Largest edge value over the box, at the corner farthest along
                // the edge's inner normal; the allowance takes dx + dy as the
                // box's largest distance from the edge's first corner.
                const double bx = e.ey > 0 ? nd.minx : nd.maxx, by = e.ex > 0 ? nd.maxy : nd.miny;
                const double dx = std::max(std::fabs(nd.minx - e.px), std::fabs(nd.maxx - e.px));
                const double dy = std::max(std::fabs(nd.miny - e.py), std::fabs(nd.maxy - e.py));
                if (e.ex * (by - e.py) - e.ey * (bx - e.px) < -(e.k * (dx + dy) + 1e-300)) {
                    outside = true;
                    break;
                }
            }
            if (outside) continue;
            if (nd.left >= 0) {
                stack[top++] = nd.left;
                stack[top++] = nd.left + 1;
                continue;
            }
            for (int s = nd.begin, e = nd.begin + nd.count; s < e; ++s) {
                const Item& it = m_items[s];
                if (it.index == ia || it.index == ib || it.index == ic) continue;
                if (InTriangle(A, B, C, it.x, it.y)) return true;
            }
        }
        return false;
    }

    bool AnyInsideScan(int ia, int ib, int ic) const {
        const Point &A = m_pts[ia], &B = m_pts[ib], &C = m_pts[ic];
        for (int p = m_ring.Next(ic); p != ia; p = m_ring.Next(p))
            if (InTriangle(A, B, C, m_pts[p].x, m_pts[p].y)) return true;
        return false;
    }

    const std::vector<Point>& m_pts;
    const Ring& m_ring;
    bool m_usable = true;
    double m_minCross;
    double m_maxAbs = 0;
    int m_built = 0;
    std::vector<Item> m_items;
    std::vector<Item> m_scratch;  // Split's buffer
    std::vector<Node> m_nodes;
    std::vector<int> m_slot;    // point index -> item slot
    std::vector<int> m_leafOf;  // item slot -> leaf node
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
    return ring_signed_area_2d(points.data(), static_cast<int>(points.size()));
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

    // A point equal to the one before it (the last compared with the first)
    // adds an edge of no length, whose corner could never be an ear: the ring
    // is triangulated without it.
    auto same = [](const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; };
    std::vector<tagPOINT> ring0;
    ring0.reserve(n);
    for (int i = 0; i < n; ++i)
        if (ring0.empty() || !same(points[i], ring0.back())) ring0.push_back(points[i]);
    while (ring0.size() > 1 && same(ring0.back(), ring0.front())) ring0.pop_back();
    const std::vector<tagPOINT>& pts = ring0;
    n = static_cast<int>(pts.size());
    if (n < 3) return 0;

    // Beyond 1e150 the products of the tests could overflow: the tests then
    // run on a copy scaled by a power of two (exact), with the ear threshold
    // scaled alike but kept above 0, and the triangles take the given points.
    double maxAbs = 0;
    for (const Point& p : pts) maxAbs = std::max({maxAbs, std::fabs(p.x), std::fabs(p.y)});
    double minCross = kEarMinCross;
    std::vector<tagPOINT> scaled;
    if (maxAbs > 1e150 && std::isfinite(maxAbs)) {
        const int shift = 490 - std::ilogb(maxAbs);
        scaled.reserve(pts.size());
        for (const Point& p : pts) scaled.push_back({std::ldexp(p.x, shift), std::ldexp(p.y, shift)});
        minCross = std::max(std::ldexp(kEarMinCross, 2 * shift),
                            std::numeric_limits<double>::denorm_min());
    }
    const std::vector<tagPOINT>& work = scaled.empty() ? pts : scaled;

    // The ring is always walked counter-clockwise.
    std::vector<int> order(n);
    const bool ccw = CalcArea(work) > 0;
    for (int i = 0; i < n; ++i) order[i] = ccw ? i : n - 1 - i;

    // The active list is a ring of point indices. The corner tried next is the
    // one after `v`: after a clip `v` becomes the point after the clipped one,
    // otherwise it is the corner just tried, which is the order of the
    // position-based scan with its wrap-around. Corners that fail the
    // doubled-area test are passed over in one step, each charged one attempt.
    // Fewer than nv corners are passed over, so while nv attempts or more are
    // left their number is only needed after a failed ear test.
    Ring ring(work, order, minCross);
    EarIndex index(work, ring, order[0], minCross);
    int nv = n;
    int attempts = 2 * nv;
    int v = order[n - 1];
    m_triangles.reserve(n - 2);
    while (nv > 2) {
        const int from = ring.Next(v);
        const int c = ring.NextCandidate(from);
        bool charged = false;
        if (c >= 0 && attempts < nv) {
            const int skipped = ring.Between(from, c);
            if (attempts <= skipped) {
                m_triangles.clear();
                return 0;
            }
            attempts -= skipped + 1;
            charged = true;
        }
        if (c < 0) {
            m_triangles.clear();
            return 0;
        }
        const int u = ring.Prev(c), w = ring.Next(c);
        v = c;
        if (index.IsEar(u, c, w)) {
            m_triangles.push_back({pts[u], pts[c], pts[w]});
            ring.Remove(c);
            --nv;
            index.Remove(c, nv);
            attempts = 2 * nv;
            v = w;
        } else if (!charged) {
            attempts -= ring.Between(from, c) + 1;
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
static int AllInside(const MRgn::tagRECT& bound, int32_t kind, const MRgn::tagPOINT& centre,
                     double a, double b, const std::vector<MRgn::tagTRIANGLE>& triangles,
                     const double* const* pts, int count) {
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
            const double cx = (m_bound.minx + m_bound.maxx) / 2,
                         cy = (m_bound.miny + m_bound.maxy) / 2;
            const double ex = (m_bound.maxx - m_bound.minx) / 2,
                         ey = (m_bound.maxy - m_bound.miny) / 2;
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
            const double tminx = std::min({p1[0], p2[0], p3[0]}),
                         tmaxx = std::max({p1[0], p2[0], p3[0]});
            const double tminy = std::min({p1[1], p2[1], p3[1]}),
                         tmaxy = std::max({p1[1], p2[1], p3[1]});
            if (m_bound.minx > tmaxx || tminx > m_bound.maxx || m_bound.miny > tmaxy ||
                tminy > m_bound.maxy)
                return 0;
            const double cx = (m_bound.minx + m_bound.maxx) / 2,
                         cy = (m_bound.miny + m_bound.maxy) / 2;
            const double hx = (m_bound.maxx - m_bound.minx) / 2,
                         hy = (m_bound.maxy - m_bound.miny) / 2;
            const Point A{p1[0] - cx, p1[1] - cy}, B{p2[0] - cx, p2[1] - cy},
                C{p3[0] - cx, p3[1] - cy};
            // Each edge's normal as a separating axis, with the two corners
            // that project differently on it.
            const auto separates = [&](const Point& from, const Point& to, const Point& q1,
                                       const Point& q2) {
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
