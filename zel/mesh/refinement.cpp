#include <algorithm>
#include <cmath>

#include "zel/math/predicates.h"
#include "zel/mesh/refinement_internal.h"

namespace zel::lib::detail {

namespace {
using T = MeshTriangulation;

// Share of the edge bound that a size off-centre aims the new sides at.
constexpr double kSizeReach = 0.97;

double Dist2(const double* a, const double* b) {
    double dx = a[0] - b[0], dy = a[1] - b[1];
    return dx * dx + dy * dy;
}

// Circumcentre of a, b, c (relative to a, for its digits).
void Circumcentre(const double* a, const double* b, const double* c, double out[2]) {
    double bx = b[0] - a[0], by = b[1] - a[1];
    double cx = c[0] - a[0], cy = c[1] - a[1];
    double d = 2 * (bx * cy - by * cx);
    double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    out[0] = a[0] + (cy * b2 - by * c2) / d;
    out[1] = a[1] + (bx * c2 - cx * b2) / d;
}

}  // namespace

MeshRefiner::MeshRefiner(MeshTriangulation& tr, const MeshRefineSettings& set)
    : m_tr(tr), m_set(set) {
    double beta = std::clamp(set.minAngle, 0.0, 60.0) * M_PI / 180;
    double s = std::sin(beta);
    m_sin2 = s * s;
    m_tanHalf = std::tan(beta / 2);
    // A side this short against the extent of the input is at the limit of
    // the coordinates' digits: splitting it would make points that round
    // onto each other.
    double xmin = tr.P(3)[0], xmax = xmin, ymin = tr.P(3)[1], ymax = ymin;
    for (int v = 3; v < tr.VertexCount(); ++v) {
        xmin = std::min(xmin, tr.P(v)[0]);
        xmax = std::max(xmax, tr.P(v)[0]);
        ymin = std::min(ymin, tr.P(v)[1]);
        ymax = std::max(ymax, tr.P(v)[1]);
    }
    double ext = std::max({xmax - xmin, ymax - ymin, std::fabs(xmin), std::fabs(xmax),
                           std::fabs(ymin), std::fabs(ymax)});
    m_floor = ext * 1e-13;
}

double MeshRefiner::MaxArea(int d) const {
    double a = d < static_cast<int>(m_set.domainMaxArea.size()) ? m_set.domainMaxArea[d] : 0;
    return a > 0 ? a : m_set.maxArea;
}

double MeshRefiner::MaxEdge(int d) const {
    double a = d < static_cast<int>(m_set.domainMaxEdge.size()) ? m_set.domainMaxEdge[d] : 0;
    return a > 0 ? a : m_set.maxEdge;
}

bool MeshRefiner::AngleBad(int t) const {
    return AngleBad(m_tr.P(m_tr.V[3 * t]), m_tr.P(m_tr.V[3 * t + 1]), m_tr.P(m_tr.V[3 * t + 2]));
}

bool MeshRefiner::AngleBad(const double* a, const double* b, const double* c) const {
    if (m_sin2 <= 0) return false;
    double la = Dist2(a, b), lb = Dist2(b, c), lc = Dist2(c, a);
    double cross = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    // sin^2 of the smallest angle = (2 area)^2 / (product of the two longer sides)^2
    double lmin = std::min({la, lb, lc});
    return cross * cross * lmin < m_sin2 * la * lb * lc;
}

bool MeshRefiner::AreaBad(int t) const {
    double ma = MaxArea(m_tr.tag[t]);
    if (ma <= 0) return false;
    const double* a = m_tr.P(m_tr.V[3 * t]);
    const double* b = m_tr.P(m_tr.V[3 * t + 1]);
    const double* c = m_tr.P(m_tr.V[3 * t + 2]);
    return 0.5 * ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) > ma;
}

bool MeshRefiner::SizeBad(int t) const {
    return SizeBad(m_tr.P(m_tr.V[3 * t]), m_tr.P(m_tr.V[3 * t + 1]), m_tr.P(m_tr.V[3 * t + 2]),
                   m_tr.tag[t]);
}

bool MeshRefiner::SizeBad(const double* a, const double* b, const double* c, int domain) const {
    double ma = MaxArea(domain);
    if (ma > 0 && 0.5 * ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) > ma)
        return true;
    double me = MaxEdge(domain);
    if (me <= 0) return false;
    double m2 = me * me;
    return Dist2(a, b) > m2 || Dist2(b, c) > m2 || Dist2(c, a) > m2;
}

// The shortest side's ends lie on two segments that meet at an input vertex
// at an angle below 60 degrees, at the same distance from it.
bool MeshRefiner::SkipSmallAngle(int t) const {
    int hs = 3 * t;
    double best = -1;
    for (int i = 0; i < 3; ++i) {
        int h = 3 * t + i;
        double d = Dist2(m_tr.P(m_tr.V[h]), m_tr.P(m_tr.V[T::Next(h)]));
        if (best < 0 || d < best) {
            best = d;
            hs = h;
        }
    }
    int p = m_tr.V[hs], q = m_tr.V[T::Next(hs)];
    if (m_tr.kind[p] != MV_SEGMENT && m_tr.kind[q] != MV_SEGMENT) return false;
    // The input vertices p and q are on or end the runs of.
    auto ends = [this](int v, int out[2]) {
        if (m_tr.kind[v] == MV_INPUT) {
            out[0] = out[1] = v;
        } else if (m_tr.kind[v] == MV_SEGMENT) {
            out[0] = m_tr.vend[2 * v];
            out[1] = m_tr.vend[2 * v + 1];
        } else {
            out[0] = out[1] = -1;
        }
    };
    int ep[2], eq[2];
    ends(p, ep);
    ends(q, eq);
    for (int i = 0; i < 2; ++i) {
        int o = ep[i];
        if (o < 0 || o == p || o == q || (o != eq[0] && o != eq[1])) continue;
        const double* po = m_tr.P(o);
        const double* pp = m_tr.P(p);
        const double* pq = m_tr.P(q);
        double ux = pp[0] - po[0], uy = pp[1] - po[1], wx = pq[0] - po[0], wy = pq[1] - po[1];
        // Only ends on the same concentric shell around o: elsewhere a new
        // vertex still helps.
        double du = std::hypot(ux, uy), dw = std::hypot(wx, wy);
        if (std::fabs(du - dw) > 1e-6 * std::max(du, dw)) continue;
        double ang = std::atan2(std::fabs(ux * wy - uy * wx), ux * wx + uy * wy);
        // Two split points of one segment are joined by a piece of it, not
        // across an angle.
        if (ang < M_PI / 3 && m_tr.C[hs] < 0) return true;
    }
    return false;
}

bool MeshRefiner::Encroaches(int h, const double p[2]) const {
    const double* a = m_tr.P(m_tr.V[h]);
    const double* b = m_tr.P(m_tr.V[T::Next(h)]);
    return (a[0] - p[0]) * (b[0] - p[0]) + (a[1] - p[1]) * (b[1] - p[1]) < 0;
}

bool MeshRefiner::LongEnough(int h) const {
    return Dist2(m_tr.P(m_tr.V[h]), m_tr.P(m_tr.V[T::Next(h)])) > 4 * m_floor * m_floor;
}

bool MeshRefiner::SplitPoint(int h, double p[2]) const {
    if (!LongEnough(h)) return false;
    int u = m_tr.V[h], w = m_tr.V[T::Next(h)];
    const double* pu = m_tr.P(u);
    const double* pw = m_tr.P(w);
    double len = std::sqrt(Dist2(pu, pw));
    double f = 0.5;
    bool inU = m_tr.kind[u] == MV_INPUT, inW = m_tr.kind[w] == MV_INPUT;
    if (inU != inW) {
        // Concentric shells around the input vertex: the power of two nearest
        // half the length.
        double d = std::exp2(std::round(std::log2(0.5 * len)));
        f = inU ? d / len : 1 - d / len;
    }
    p[0] = pu[0] + f * (pw[0] - pu[0]);
    p[1] = pu[1] + f * (pw[1] - pu[1]);
    // The point is off the side by rounding; where a corner lies as close to
    // the side's line, it could land beyond it. It must split both triangles
    // into proper ones.
    for (int side : {h, m_tr.A[h]}) {
        if (side < 0) return false;
        const double* a = m_tr.P(m_tr.V[side]);
        const double* b = m_tr.P(m_tr.V[T::Next(side)]);
        const double* r = m_tr.P(m_tr.V[T::Prev(side)]);
        if (orient_2d(a, p, r) <= 0 || orient_2d(p, b, r) <= 0) return false;
    }
    return true;
}

bool MeshRefiner::Splittable(int h) const {
    double p[2];
    return SplitPoint(h, p);
}

bool MeshRefiner::SegmentNeedsSplit(int h) const {
    if (!LongEnough(h)) return false;
    double len2 = Dist2(m_tr.P(m_tr.V[h]), m_tr.P(m_tr.V[T::Next(h)]));
    for (int side : {h, m_tr.A[h]}) {
        if (side < 0) continue;
        int t = side / 3;
        if (m_tr.tag[t] < 0) continue;
        if (Encroaches(h, m_tr.P(m_tr.V[T::Prev(side)]))) return true;
        double me = MaxEdge(m_tr.tag[t]);
        if (me > 0 && len2 > me * me) return true;
    }
    return false;
}

void MeshRefiner::QueueTriangle(int t) {
    if (m_tr.tag[t] < 0) return;
    if (!AngleBad(t) && !SizeBad(t)) return;
    m_tris.push_back({t, m_tr.V[3 * t], m_tr.V[3 * t + 1], m_tr.V[3 * t + 2]});
}

void MeshRefiner::QueueSegment(int h, bool forced) {
    m_segs.push_back({h, m_tr.V[h], m_tr.V[T::Next(h)], forced});
}

bool MeshRefiner::BudgetLeft() const { return m_tr.VertexCount() - 3 < m_set.budget; }

// After vertex v went in: its triangles may need work, and its triangles'
// constrained sides may now be encroached (by v, or as new halves by the
// corner opposite them).
void MeshRefiner::AfterInsert(int v) {
    int h0 = m_tr.vh[v], h = h0;
    do {
        int t = h / 3;
        QueueTriangle(t);
        for (int i = 0; i < 3; ++i) {
            int s = 3 * t + i;
            if (m_tr.C[s] >= 0 && SegmentNeedsSplit(s)) QueueSegment(s, false);
        }
        h = m_tr.A[T::Prev(h)];
    } while (h >= 0 && h != h0);
}

void MeshRefiner::SplitSegment(int h) {
    int u = m_tr.V[h], w = m_tr.V[T::Next(h)];
    double p[2];
    if (!SplitPoint(h, p)) return;
    // The input vertices ending this run of the segment: u and w, or for a
    // split point the end of its run on its own side.
    auto runEnd = [this](int x, int other) {
        if (m_tr.kind[x] != MV_SEGMENT) return x;
        for (int i = 0; i < 2; ++i) {
            int e = m_tr.vend[2 * x + i];
            if (e < 0) continue;
            const double* pe = m_tr.P(e);
            const double* px = m_tr.P(x);
            const double* po = m_tr.P(other);
            if ((pe[0] - px[0]) * (px[0] - po[0]) + (pe[1] - px[1]) * (px[1] - po[1]) >= 0)
                return e;
        }
        return x;
    };
    int endU = runEnd(u, w), endW = runEnd(w, u);
    int v = m_tr.AddVertex(p[0], p[1], MV_SEGMENT);
    m_tr.vend[2 * v] = endU;
    m_tr.vend[2 * v + 1] = endW;
    m_tr.InsertAt(v, {h, 1});
    AfterInsert(v);
}

void MeshRefiner::SplitTriangle(int t) {
    int va = m_tr.V[3 * t], vb = m_tr.V[3 * t + 1], vc = m_tr.V[3 * t + 2];
    const double* a = m_tr.P(va);
    const double* b = m_tr.P(vb);
    const double* c = m_tr.P(vc);
    bool angleBad = AngleBad(t);
    bool sizeBad = SizeBad(t);
    if (!angleBad && !sizeBad) return;
    if (!sizeBad && SkipSmallAngle(t)) return;
    double cc[2];
    Circumcentre(a, b, c, cc);
    if (!std::isfinite(cc[0]) || !std::isfinite(cc[1])) return;
    if (Dist2(cc, a) <= m_floor * m_floor) return;
    double target[2] = {cc[0], cc[1]};
    if (!AreaBad(t)) {
        // A point on the shortest side's bisector, towards the circumcentre
        // but never farther than any of:
        // - the off-centre, where the new triangle on that side just meets
        //   the angle bound (for a thin triangle its circumcentre lies far
        //   out and would spend a vertex where the bounds need none, while
        //   the triangles that follow split its long side);
        // - the size off-centre, where the new triangle's other two sides
        //   come out at kSizeReach of the edge bound (the circumcentre or
        //   the off-centre would make them longer and need a vertex again).
        // The new triangle on the side meets both bounds then: its angles
        // at the side's ends are at least 60 degrees when the side is
        // shorter than the reach. Each limit is a fixed share of the side
        // or of the bound, so vertices never come closer than refinement
        // by circumcentres allows. A triangle over the area bound takes its
        // circumcentre, where there is the most room.
        const double* p = a;
        const double* q = b;
        double best = Dist2(a, b);
        if (Dist2(b, c) < best) best = Dist2(b, c), p = b, q = c;
        if (Dist2(c, a) < best) best = Dist2(c, a), p = c, q = a;
        double m[2] = {0.5 * (p[0] + q[0]), 0.5 * (p[1] + q[1])};
        double hc = std::sqrt(Dist2(cc, m));
        double h = hc;
        // A little inside the exact off-centre, so that the new triangle
        // meets the angle bound despite rounding instead of landing on it.
        if (angleBad && m_tanHalf > 0) h = std::min(h, 0.95 * 0.5 * std::sqrt(best) / m_tanHalf);
        double reach = kSizeReach * MaxEdge(m_tr.tag[t]);
        if (reach > 0 && best < reach * reach)
            h = std::min(h, std::sqrt(reach * reach - 0.25 * best));
        if (h < hc) {
            target[0] = m[0] + (cc[0] - m[0]) * (h / hc);
            target[1] = m[1] + (cc[1] - m[1]) * (h / hc);
        }
    }
    // Straight walk from the centroid towards the target; a constraint in
    // the way means the target lies beyond a segment that it encroaches.
    double g[2] = {(a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3};
    int cur = t;
    MeshTriangulation::Location loc{-1, 0};
    for (int steps = 0; steps < 1 << 24; ++steps) {
        double o[3];
        int exit = -1, fallback = -1;
        for (int i = 0; i < 3; ++i) {
            int h = 3 * cur + i;
            const double* p = m_tr.P(m_tr.V[h]);
            const double* q = m_tr.P(m_tr.V[T::Next(h)]);
            o[i] = orient_2d(p, q, target);
            if (o[i] < 0) {
                if (fallback < 0) fallback = h;
                double s1 = orient_2d(g, target, p), s2 = orient_2d(g, target, q);
                if (exit < 0 && ((s1 >= 0 && s2 <= 0) || (s1 <= 0 && s2 >= 0))) exit = h;
            }
        }
        if (fallback < 0) {
            loc = {3 * cur, 0};
            for (int i = 0; i < 3; ++i) {
                if (o[i] != 0) continue;
                int j = (i + 1) % 3, k = (i + 2) % 3;
                if (o[j] == 0 || o[k] == 0) return;  // on a vertex
                loc = {3 * cur + i, 1};
            }
            break;
        }
        if (exit < 0) exit = fallback;
        if (m_tr.C[exit] >= 0) {
            if (Splittable(exit)) {
                QueueSegment(exit, true);
                QueueTriangle(t);
            }
            return;
        }
        if (m_tr.A[exit] < 0) return;
        cur = m_tr.A[exit] / 3;
    }
    if (loc.h < 0) return;
    if (loc.type == 1 && m_tr.C[loc.h] >= 0) {
        if (Splittable(loc.h)) {
            QueueSegment(loc.h, true);
            QueueTriangle(t);
        }
        return;
    }

    // The target's cavity (triangles whose circumcircle holds it, up to
    // constraints): a constrained side of it that the target encroaches on
    // is split instead.
    m_cavity.clear();
    m_stack.clear();
    m_hits.clear();
    if (m_mark.size() < static_cast<size_t>(m_tr.TriangleCount()))
        m_mark.resize(static_cast<size_t>(m_tr.TriangleCount()) * 2, 0);
    // Two stamps a search: m_stamp for triangles looked at and left out,
    // m_stamp + 1 for the cavity.
    m_stamp += 2;
    if (m_stamp < 2) {  // wrapped: start the marks over
        std::fill(m_mark.begin(), m_mark.end(), 0);
        m_stamp = 2;
    }
    const uint32_t in = m_stamp + 1;
    m_stack.push_back(loc.h / 3);
    if (loc.type == 1) m_stack.push_back(m_tr.A[loc.h] / 3);
    for (int s : m_stack) {
        m_cavity.push_back(s);
        m_mark[s] = in;
    }
    while (!m_stack.empty()) {
        int s = m_stack.back();
        m_stack.pop_back();
        for (int i = 0; i < 3; ++i) {
            int h = 3 * s + i;
            if (m_tr.C[h] >= 0) {
                if (Encroaches(h, target)) {
                    // A segment too short to split cannot make room: the
                    // triangle stays as it is.
                    if (!Splittable(h)) return;
                    m_hits.push_back(h);
                }
                continue;
            }
            int o = m_tr.A[h];
            if (o < 0) continue;
            int n = o / 3;
            if (m_mark[n] == m_stamp || m_mark[n] == in) continue;
            const double* p0 = m_tr.P(m_tr.V[3 * n]);
            const double* p1 = m_tr.P(m_tr.V[3 * n + 1]);
            const double* p2 = m_tr.P(m_tr.V[3 * n + 2]);
            m_mark[n] = m_stamp;
            if (in_circle_2d(p0, p1, p2, target) > 0) {
                m_mark[n] = in;
                m_cavity.push_back(n);
                m_stack.push_back(n);
            }
        }
    }
    if (!m_hits.empty()) {
        for (int h : m_hits) QueueSegment(h, true);
        QueueTriangle(t);
        return;
    }
    // The cavity is known: its triangles give way to the fan from the new
    // vertex, which is what flips from a split would reach.
    int v = m_tr.AddVertex(target[0], target[1], MV_FREE);
    if (!m_tr.InsertInCavity(v, m_cavity, m_mark, in)) m_tr.InsertAt(v, loc);
    AfterInsert(v);
}

int MeshRefiner::Run() {
    bool sized = m_set.maxArea > 0 || m_set.maxEdge > 0;
    for (double b : m_set.domainMaxArea) sized = sized || b > 0;
    for (double b : m_set.domainMaxEdge) sized = sized || b > 0;
    if (m_sin2 <= 0 && !sized) return 0;  // nothing asked for
    for (int h = 0; h < static_cast<int>(m_tr.C.size()); ++h) {
        int o = m_tr.A[h];
        if (m_tr.C[h] >= 0 && (o < 0 || h < o) && SegmentNeedsSplit(h)) QueueSegment(h, false);
    }
    for (int t = 0; t < m_tr.TriangleCount(); ++t) QueueTriangle(t);
    for (;;) {
        if (!BudgetLeft()) return 1;
        if (!m_segs.empty()) {
            SegEntry e = m_segs.back();
            m_segs.pop_back();
            int h = e.h;
            if (h >= static_cast<int>(m_tr.V.size()) || m_tr.V[h] != e.u ||
                m_tr.V[T::Next(h)] != e.w) {
                h = m_tr.FindEdge(e.u, e.w);
            }
            if (h < 0 || m_tr.C[h] < 0) continue;
            if (e.forced || SegmentNeedsSplit(h)) SplitSegment(h);
            continue;
        }
        if (m_triHead < m_tris.size()) {
            TriEntry e = m_tris[m_triHead++];
            if (m_triHead > 4096 && m_triHead * 2 > m_tris.size()) {
                m_tris.erase(m_tris.begin(), m_tris.begin() + static_cast<long>(m_triHead));
                m_triHead = 0;
            }
            int t = e.t;
            if (m_tr.V[3 * t] != e.a || m_tr.V[3 * t + 1] != e.b || m_tr.V[3 * t + 2] != e.c)
                continue;
            SplitTriangle(t);
            continue;
        }
        if (sized) Coarsen();
        return 0;
    }
}

// Refinement puts vertices where the order of work made room for them, not
// where the bounds need them: a free vertex whose removal leaves every
// triangle around it within the angle and size bounds is taken out again.
// The polygon around it is retriangulated as constrained Delaunay, so the
// mesh stays constrained Delaunay and conforming (no segment passes through
// a free vertex, so its triangles all lie in one domain), and every new
// triangle is checked against the bounds of that domain. Only domains with
// an edge bound are looked at, and there only the vertices whose polygon
// has two ears within the bound, as every triangulation of a polygon has
// two ears.
int MeshRefiner::Coarsen() {
    int removed = 0;
    MeshTriangulation::Removal r;
    struct Fit {
        const MeshRefiner* self;
        int dom;
    };
    auto fits = [](const void* f, const double* a, const double* b, const double* c) {
        const Fit& x = *static_cast<const Fit*>(f);
        return !x.self->SizeBad(a, b, c, x.dom) && !x.self->AngleBad(a, b, c);
    };
    // The walks around the vertices are chains of dependent reads far apart
    // in memory: a batch of them goes in step, so that their reads overlap.
    // A removal in the batch only makes a later walk's count stale, and the
    // count only picks the vertices to plan for.
    constexpr int kLanes = 8;
    struct Lane {
        int v, h0, h, ears, k, dom;
        double me2;
        const double* before;
        const double* at;
        bool walking;
    } lane[kLanes];
    // The free vertices in the order of a grid of cells of about 64 of them
    // each (a counting sort by cell, cells row by row): neighbouring walks
    // then share most of their triangles and points in the caches, where
    // the order of insertion scatters them.
    int nv = m_tr.VertexCount();
    std::vector<int> order;
    {
        double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
        int free = 0;
        for (int v = 3; v < nv; ++v) {
            if (m_tr.kind[v] != MV_FREE || m_tr.vh[v] < 0) continue;
            const double* p = m_tr.P(v);
            if (free++ == 0) {
                xmin = xmax = p[0];
                ymin = ymax = p[1];
            }
            xmin = std::min(xmin, p[0]);
            xmax = std::max(xmax, p[0]);
            ymin = std::min(ymin, p[1]);
            ymax = std::max(ymax, p[1]);
        }
        double w = xmax - xmin, hgt = ymax - ymin;
        double cell = std::sqrt(std::max(w * hgt, 1e-300) * 64 / std::max(free, 1));
        int gx = 1, gy = 1;
        if (cell > 0 && std::isfinite(cell)) {
            gx = static_cast<int>(std::clamp(w / cell, 1.0, 4096.0));
            gy = static_cast<int>(std::clamp(hgt / cell, 1.0, 4096.0));
        }
        std::vector<int> cellOf(static_cast<size_t>(nv), -1),
            start(static_cast<size_t>(gx) * gy + 1, 0);
        for (int v = 3; v < nv; ++v) {
            if (m_tr.kind[v] != MV_FREE || m_tr.vh[v] < 0) continue;
            const double* p = m_tr.P(v);
            int cx = std::min(gx - 1, static_cast<int>((p[0] - xmin) / std::max(w, 1e-300) * gx));
            int cy = std::min(gy - 1, static_cast<int>((p[1] - ymin) / std::max(hgt, 1e-300) * gy));
            cx = std::max(cx, 0);
            cy = std::max(cy, 0);
            cellOf[static_cast<size_t>(v)] = cy * gx + cx;
            ++start[static_cast<size_t>(cy * gx + cx) + 1];
        }
        for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
        order.resize(static_cast<size_t>(free));
        for (int v = 3; v < nv; ++v)
            if (cellOf[static_cast<size_t>(v)] >= 0)
                order[static_cast<size_t>(
                    start[static_cast<size_t>(cellOf[static_cast<size_t>(v)])]++)] = v;
    }
    int count = static_cast<int>(order.size());
    for (int first = 0; first < count; first += kLanes) {
        int lanes = 0;
        for (int j = first; j < std::min(count, first + kLanes); ++j) {
            int v = order[static_cast<size_t>(j)];
            if (m_tr.kind[v] != MV_FREE) continue;
            int h0 = m_tr.vh[v];
            if (h0 < 0 || m_tr.A[h0] < 0) continue;
            int dom = m_tr.tag[h0 / 3];
            double me = dom >= 0 ? MaxEdge(dom) : 0;
            if (me <= 0) continue;
            // Around v: the ear at neighbour w joins the neighbours before
            // and after it.
            lane[lanes++] = {v,
                             h0,
                             h0,
                             0,
                             0,
                             dom,
                             me * me,
                             m_tr.P(m_tr.V[T::Prev(m_tr.A[h0])]),
                             m_tr.P(m_tr.V[T::Next(h0)]),
                             true};
        }
        for (bool any = lanes > 0; any;) {
            any = false;
            for (int i = 0; i < lanes; ++i) {
                Lane& l = lane[i];
                if (!l.walking) continue;
                const double* after = m_tr.P(m_tr.V[T::Prev(l.h)]);
                if (Dist2(l.before, after) <= l.me2) ++l.ears;
                l.before = l.at;
                l.at = after;
                l.h = m_tr.A[T::Prev(l.h)];
                ++l.k;
                l.walking = l.h >= 0 && l.h != l.h0 && l.k < MeshTriangulation::Removal::kMax;
                any = any || l.walking;
            }
        }
        for (int i = 0; i < lanes; ++i) {
            const Lane& l = lane[i];
            if (l.h != l.h0 || (l.k > 3 && l.ears < 2)) continue;
            Fit fit{this, l.dom};
            if (!m_tr.PlanRemoval(l.v, r, fits, &fit)) continue;
            m_tr.Remove(l.v, r);
            ++removed;
        }
    }
    return removed;
}

void MeshRefiner::MarkSmallInputCorners() const {
    int nv = m_tr.VertexCount();
    m_smallCorner.assign(nv, 0);
    for (int v = 3; v < nv; ++v) {
        if (m_tr.kind[v] != MV_INPUT || m_tr.vh[v] < 0) continue;
        // Around v, sum the corner angles of the triangles inside a domain
        // between two constrained sides.
        int h0 = m_tr.vh[v], h = h0, start = -1;
        do {
            if (m_tr.C[h] >= 0) {
                start = h;
                break;
            }
            h = m_tr.A[T::Prev(h)];
        } while (h >= 0 && h != h0);
        if (start < 0) continue;
        h = start;
        double sum = 0;
        bool inside = true;
        do {
            int t = h / 3;
            const double* p = m_tr.P(v);
            const double* q = m_tr.P(m_tr.V[T::Next(h)]);
            const double* r = m_tr.P(m_tr.V[T::Prev(h)]);
            double ux = q[0] - p[0], uy = q[1] - p[1], wx = r[0] - p[0], wy = r[1] - p[1];
            sum += std::atan2(std::fabs(ux * wy - uy * wx), ux * wx + uy * wy);
            inside = inside && m_tr.tag[t] >= 0;
            int n = m_tr.A[T::Prev(h)];
            if (n < 0) break;
            h = n;
            if (m_tr.C[h] >= 0) {
                if (inside && sum < M_PI / 3 - 1e-12) m_smallCorner[v] = 1;
                sum = 0;
                inside = true;
            }
        } while (h != start);
    }
}

bool MeshRefiner::NearSmallInputAngle(int t) const {
    if (m_smallCorner.empty()) MarkSmallInputCorners();
    for (int i = 0; i < 3; ++i)
        if (m_smallCorner[m_tr.V[3 * t + i]]) return true;
    return SkipSmallAngle(t);
}

}  // namespace zel::lib::detail
