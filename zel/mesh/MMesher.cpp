/*
 * Implements the mesher. The Add and Set methods only check and store input and bounds. Run reads
 * all of it: it puts every input point into one list and merges nearly coincident points into one
 * vertex. It inserts ring edges and segments as constraints, then labels each triangle with its
 * domain by flood-filling across unconstrained sides and testing one point per group. It hands the
 * labelled triangulation to the refiner, then writes nodes, optional mid-side nodes, triangles,
 * constrained edges and the report into the mesh. Run clears the mesh, report and error first, so
 * each call starts fresh.
 */
#include "zel/mesh/MMesher.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "zel/math/geometry.h"
#include "zel/math/predicates.h"
#include "zel/mesh/refinement_internal.h"
#include "zel/mesh/triangulation_internal.h"

namespace zel::lib {

using detail::MeshConstraint;
using detail::MeshTriangulation;

namespace {

// Input points closer than this share of the input's extent are one point.
constexpr double kMergeShare = 1e-11;

// NaN fails std::isfinite as well, so this rejects NaN and infinities alike.
bool Finite(DM_VTEX p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The smallest angle of a triangle in degrees: the one facing its shortest
// side, so one arc tangent instead of one per corner.
double SmallestAngle(const double* a, const double* b, const double* c) {
    // Squared lengths keep the order of the sides without a square root.
    auto d2 = [](const double* p, const double* q) {
        double dx = q[0] - p[0], dy = q[1] - p[1];
        return dx * dx + dy * dy;
    };
    double ab = d2(a, b), bc = d2(b, c), ca = d2(c, a);
    // The corner o facing the shortest side u - v.
    const double* o = c;
    const double* u = a;
    const double* v = b;
    // Ties fall back to c or a, but equal sides face equal angles, so any shortest side gives the
    // same result.
    if (bc < ab && bc <= ca) {
        o = a;
        u = b;
        v = c;
    } else if (ca < ab && ca < bc) {
        o = b;
        u = c;
        v = a;
    }
    double ux = u[0] - o[0], uy = u[1] - o[1], vx = v[0] - o[0], vy = v[1] - o[1];
    // A zero-length side means a degenerate triangle, reported as angle 0.
    if (std::min({ab, bc, ca}) == 0) return 0;
    // atan2 of |cross| and dot gives the angle in [0, 180] degrees; 45 / atan(1) is 180 / pi.
    // Example: legs (1,0) and (1,1) give atan2(1, 1) = 45 degrees.
    return std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy) * 45 / std::atan(1.0);
}

// Returns the first problem found as a message, or nullptr when the ring is usable; arc centres
// are checked only for edges with arc == 1.
const char* CheckRing(const MESH_RING& r) {
    if (r.points.GetCount() < 3) return "a ring has fewer than 3 points";
    if (r.edges.GetCount() != 0 && r.edges.GetCount() != r.points.GetCount())
        return "a ring's edge tags are neither empty nor one per point";
    for (const DM_VTEX& p : r.points)
        if (!Finite(p)) return "a ring point is not finite";
    for (const MESH_RING_EDGE& e : r.edges)
        if (e.arc == 1 && !(std::isfinite(e.cx) && std::isfinite(e.cy)))
            return "an arc centre is not finite";
    return nullptr;
}

// A ring of triangulation vertices with its box, for point-in-domain tests.
struct VertexRing {
    // Triangulation vertex ids after merging, with repeats next to each other removed; the box
    // lets Winding reject far points cheaply.
    std::vector<int> v;
    double xmin, ymin, xmax, ymax;
};

// Winding number of ring r around p, every side decided exactly.
int Winding(const MeshTriangulation& tr, const VertexRing& r, const double p[2]) {
    // A point outside the ring's box cannot be enclosed, so it gets winding 0 without any
    // predicate.
    if (p[0] < r.xmin || p[0] > r.xmax || p[1] < r.ymin || p[1] > r.ymax) return 0;
    int wn = 0;
    size_t n = r.v.size();
    for (size_t i = 0; i < n; ++i) {
        const double* a = tr.P(r.v[i]);
        const double* b = tr.P(r.v[(i + 1) % n]);
        // Half-open rule: a side counts +1 when it crosses p's height going up with p on its left,
        // and -1 going down with p on its right. So a vertex at exactly p's height is counted
        // once, and a point exactly on a side (orient 0) adds nothing.
        if (a[1] <= p[1]) {
            if (b[1] > p[1] && orient_2d(a, b, p) > 0) ++wn;
        } else if (b[1] <= p[1] && orient_2d(a, b, p) < 0) {
            --wn;
        }
    }
    return wn;
}

// Groups the indices of nearly coincident points: rep[i] is the smallest
// index of i's group. Points within tol on both axes are joined, transitively.
void MergeNearPoints(const std::vector<DM_VTEX>& pts, double tol, std::vector<int>& rep) {
    // Union-find over point indices.
    int n = static_cast<int>(pts.size());
    rep.resize(n);
    for (int i = 0; i < n; ++i) rep[i] = i;
    // Path halving: each step points i at its grandparent, which keeps the trees shallow.
    auto find = [&rep](int i) {
        while (rep[i] != i) i = rep[i] = rep[rep[i]];
        return i;
    };
    struct Key {
        int64_t cx;
        double y;
        int i;
    };
    // Cells of width tol on x, so any point within tol in x lies in the same or a neighbouring
    // cell. With tol 0 the cell is 1, and only identical points join.
    double cell = tol > 0 ? tol : 1;
    std::vector<Key> keys(n);
    for (int i = 0; i < n; ++i)
        keys[i] = {static_cast<int64_t>(std::floor(pts[i].x / cell)), pts[i].y, i};
    auto less = [](const Key& a, const Key& b) {
        return a.cx != b.cx ? a.cx < b.cx : a.y != b.y ? a.y < b.y : a.i < b.i;
    };
    // Sorting by cell, then y, makes each cell's points within a y range one contiguous run, found
    // with lower_bound.
    std::sort(keys.begin(), keys.end(), less);
    for (int k = 0; k < n; ++k) {
        const Key& me = keys[k];
        for (int64_t dc = -1; dc <= 1; ++dc) {
            // An index of -1 sorts before every real key with the same cell and y, so the search
            // starts at the first candidate.
            Key lo{me.cx + dc, me.y - tol, -1};
            auto it = std::lower_bound(keys.begin(), keys.end(), lo, less);
            for (; it != keys.end() && it->cx == me.cx + dc && it->y <= me.y + tol; ++it) {
                if (it->i == me.i) continue;
                if (std::fabs(pts[it->i].x - pts[me.i].x) > tol) continue;
                int a = find(it->i), b = find(me.i);
                // Linking the larger root under the smaller keeps every root the smallest index of
                // its group.
                if (a != b) rep[std::max(a, b)] = std::min(a, b);
            }
        }
    }
    // Flattening leaves rep[i] as the root itself; Run relies on rep[i] == i for representatives.
    for (int i = 0; i < n; ++i) rep[i] = find(i);
}

}  // namespace

MMesher::MMesher() = default;

// Every ring is checked before anything is stored, so a bad hole leaves the mesher unchanged.
// Per-domain bounds start at 0, meaning the global bound applies.
int MMesher::AddDomain(const MESH_RING& outer, const zel::MArray<MESH_RING>& holes) {
    const char* bad = CheckRing(outer);
    for (int i = 0; !bad && i < holes.GetCount(); ++i) bad = CheckRing(holes[i]);
    if (bad) {
        m_error = bad;
        return -1;
    }
    DOMAIN_INPUT d;
    d.outer = outer;
    d.holes = holes;
    d.maxArea = 0;
    d.maxEdge = 0;
    return m_domains.Add(d);
}

// Returns 1 or 0, not an index.
int MMesher::AddPoint(int domain, DM_VTEX p) {
    if (domain < 0 || domain >= m_domains.GetCount()) {
        m_error = "no such domain";
        return 0;
    }
    if (!Finite(p)) {
        m_error = "a point is not finite";
        return 0;
    }
    m_points.Add({domain, p});
    return 1;
}

int MMesher::AddSegment(int domain, DM_VTEX a, DM_VTEX b, uint32_t curve) {
    if (domain < 0 || domain >= m_domains.GetCount()) {
        m_error = "no such domain";
        return 0;
    }
    if (!Finite(a) || !Finite(b)) {
        m_error = "a segment end is not finite";
        return 0;
    }
    m_segments.Add({domain, a, b, curve});
    return 1;
}

void MMesher::SetMinAngle(double degrees) {
    // A non-finite angle falls back to the default 20; others are clamped to [0, 60].
    m_minAngle = std::isfinite(degrees) ? std::clamp(degrees, 0.0, 60.0) : 20.0;
}
void MMesher::SetMaxArea(double area) { m_maxArea = std::isfinite(area) && area > 0 ? area : 0; }
void MMesher::SetMaxEdge(double length) {
    m_maxEdge = std::isfinite(length) && length > 0 ? length : 0;
}
// An unknown domain is ignored without setting the error.
void MMesher::SetDomainMaxArea(int domain, double area) {
    if (domain < 0 || domain >= m_domains.GetCount()) return;
    m_domains[domain].maxArea = std::isfinite(area) && area > 0 ? area : 0;
}
void MMesher::SetDomainMaxEdge(int domain, double length) {
    if (domain < 0 || domain >= m_domains.GetCount()) return;
    m_domains[domain].maxEdge = std::isfinite(length) && length > 0 ? length : 0;
}
void MMesher::SetOrder(int order) { m_order = order == 2 ? 2 : 1; }
void MMesher::SetVertexBudget(int count) { m_budget = count > 0 ? count : 0; }
const MESH_REPORT& MMesher::GetReport() const { return m_report; }
const zel::CString& MMesher::GetError() const { return m_error; }

// Resets to the same defaults as the member initialisers.
void MMesher::Clear() {
    m_domains.RemoveAll();
    m_segments.RemoveAll();
    m_points.RemoveAll();
    m_minAngle = 20;
    m_maxArea = 0;
    m_maxEdge = 0;
    m_order = 1;
    m_budget = 10000000;
    m_report = MESH_REPORT{};
    m_error.Empty();
}

int MMesher::Run(MMesh& mesh) {
    mesh.Clear();
    m_report = MESH_REPORT{};
    m_error.Empty();
    if (m_domains.IsEmpty()) {
        m_error = "no domain to mesh";
        return 0;
    }

    // Every input point in one list: rings first (domain by domain, outer
    // then holes), then segment ends, then single points.
    std::vector<DM_VTEX> pts;
    std::vector<int> ringStart;  // per ring, its first point in pts; rings in order
    for (const DOMAIN_INPUT& d : m_domains) {
        ringStart.push_back(static_cast<int>(pts.size()));
        for (const DM_VTEX& p : d.outer.points) pts.push_back(p);
        for (const MESH_RING& h : d.holes) {
            ringStart.push_back(static_cast<int>(pts.size()));
            for (const DM_VTEX& p : h.points) pts.push_back(p);
        }
    }
    int segStart = static_cast<int>(pts.size());
    for (const SEGMENT_INPUT& s : m_segments) {
        pts.push_back(s.a);
        pts.push_back(s.b);
    }
    for (const POINT_INPUT& p : m_points) pts.push_back(p.p);

    // pts cannot be empty here: there is at least one domain, and each ring has at least 3 points.
    double xmin = pts[0].x, xmax = xmin, ymin = pts[0].y, ymax = ymin;
    for (const DM_VTEX& p : pts) {
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
    }
    double extent = std::max(xmax - xmin, ymax - ymin);
    // Zero when all points coincide; infinite when the coordinate differences overflow.
    if (!(extent > 0) || !std::isfinite(extent)) {
        m_error = "the input has no extent";
        return 0;
    }

    // Nearly coincident points become one vertex. Exact repeats of a point
    // (the shared corner of two neighbouring domains) are the same point and
    // not counted as merged; points moved onto another are.
    std::vector<int> rep;
    // The merge distance scales with the input. Example: an extent of 100 merges points within
    // 1e-9 on both axes.
    MergeNearPoints(pts, kMergeShare * extent, rep);
    MeshTriangulation tr;
    tr.Begin(xmin, ymin, xmax, ymax);
    tr.mergeDistance = kMergeShare * extent;
    std::vector<int> vert(pts.size(), -1);
    for (size_t i = 0; i < pts.size(); ++i) {
        // Only group representatives become vertices. Since rep[i] <= i, vert[rep[i]] is already
        // set when i is reached.
        if (rep[i] == static_cast<int>(i)) {
            vert[i] = tr.AddVertex(pts[i].x, pts[i].y, detail::MV_INPUT);
        } else {
            vert[i] = vert[rep[i]];
            const DM_VTEX& q = pts[rep[i]];
            if (q.x != pts[i].x || q.y != pts[i].y) ++m_report.mergedPoints;
        }
    }
    std::vector<int> dup;
    // From here on, vertex ids are passed through dup before use.
    tr.InsertSorted(3, dup);

    // Constraints: every ring edge, then every segment.
    auto addConstraint = [&](int a, int b, const MESH_RING_EDGE& tag, int sided) {
        a = dup[a];
        b = dup[b];
        // An edge whose ends merged into one vertex is skipped and counts as inserted.
        if (a == b) return 1;
        int con = static_cast<int>(tr.cons.size());
        // The constraint's index is its position in tr.cons, which tr.C refers to later.
        tr.cons.push_back({a, b, sided, tag.curve, tag.arc == 1 ? 1 : 0, tag.cx, tag.cy});
        return tr.InsertConstraint(a, b, con);
    };
    std::vector<VertexRing> rings;  // same order as ringStart
    {
        int ri = 0;
        // Rings run with their domain on the left: outer rings
        // counter-clockwise, holes clockwise.
        auto addRing = [&](const MESH_RING& r, bool hole) {
            // ri advances in the order ringStart was filled, outer then holes per domain, so
            // rings[k] matches ringStart[k].
            int first = ringStart[ri++];
            int n = r.points.GetCount();
            VertexRing vr;
            for (int i = 0; i < n; ++i) {
                int v = dup[vert[first + i]];
                // Merging can make neighbouring points one vertex; repeats, including a last point
                // equal to the first, are removed.
                if (vr.v.empty() || vr.v.back() != v) vr.v.push_back(v);
            }
            while (vr.v.size() > 1 && vr.v.back() == vr.v.front()) vr.v.pop_back();
            vr.xmin = vr.xmax = tr.P(vr.v[0])[0];
            vr.ymin = vr.ymax = tr.P(vr.v[0])[1];
            for (int v : vr.v) {
                vr.xmin = std::min(vr.xmin, tr.P(v)[0]);
                vr.xmax = std::max(vr.xmax, tr.P(v)[0]);
                vr.ymin = std::min(vr.ymin, tr.P(v)[1]);
                vr.ymax = std::max(vr.ymax, tr.P(v)[1]);
            }
            // Fan sum from the first vertex: twice the signed area, positive for
            // counter-clockwise.
            double area = 0;
            const double* o = tr.P(vr.v[0]);
            for (size_t i = 1; i + 1 < vr.v.size(); ++i) {
                const double* p = tr.P(vr.v[i]);
                const double* q = tr.P(vr.v[i + 1]);
                area += (p[0] - o[0]) * (q[1] - o[1]) - (q[0] - o[0]) * (p[1] - o[1]);
            }
            // Example: a hole given counter-clockwise has area > 0, so it is reversed to
            // clockwise.
            bool reverse = hole ? area > 0 : area < 0;
            rings.push_back(std::move(vr));
            for (int k = 0; k < n; ++k) {
                int i = reverse ? n - 1 - k : k;
                MESH_RING_EDGE tag = r.edges.IsEmpty() ? MESH_RING_EDGE{0, 0, 0, 0} : r.edges[i];
                // When reversed, edge i is inserted from its end b to its start a, so each tag
                // stays with its own edge. Raw vert ids are passed because addConstraint applies
                // dup.
                int a = vert[first + i], b = vert[first + (i + 1) % n];
                if (!(reverse ? addConstraint(b, a, tag, 1) : addConstraint(a, b, tag, 1)))
                    return 0;
            }
            return 1;
        };
        for (const DOMAIN_INPUT& d : m_domains) {
            int ok = addRing(d.outer, false);
            for (int h = 0; ok && h < d.holes.GetCount(); ++h) ok = addRing(d.holes[h], true);
            if (!ok) {
                m_error = "a ring edge could not be inserted";
                return 0;
            }
        }
        for (int i = 0; i < m_segments.GetCount(); ++i) {
            // Segments are straight, unsided constraints (sided 0) carrying only their curve tag.
            MESH_RING_EDGE tag{m_segments[i].curve, 0, 0, 0};
            if (!addConstraint(vert[segStart + 2 * i], vert[segStart + 2 * i + 1], tag, 0)) {
                m_error = "a segment could not be inserted";
                return 0;
            }
        }
    }
    m_report.splitCrossings = tr.splitCrossings;
    // The triangulation is re-made Delaunay only when crossing constraints were split.
    if (tr.splitCrossings > 0) tr.RestoreDelaunay();

    // Domain of every triangle: the triangles reachable from one another
    // without crossing a constraint lie in the same domains, so one test per
    // such group, at the centroid of its largest triangle, labels them all.
    int nt = tr.TriangleCount();
    // label aliases tr.tag, so the refiner sees the domains. -2 means unvisited and -1 means
    // queued; afterwards it holds a domain, or -1 for outside every domain.
    std::vector<int>& label = tr.tag;
    std::fill(label.begin(), label.end(), -2);
    {
        std::vector<int> stack, group;
        for (int t0 = 0; t0 < nt; ++t0) {
            if (label[t0] != -2) continue;
            group.clear();
            stack.push_back(t0);
            label[t0] = -1;
            bool far = false;
            int best = t0;
            double bestArea = -1;
            while (!stack.empty()) {
                int t = stack.back();
                stack.pop_back();
                group.push_back(t);
                // A group touching a far triangle stays -1: it lies outside all rings.
                if (tr.IsFarTriangle(t)) {
                    far = true;
                } else {
                    // orient_2d gives twice the area; the group's point test uses the centroid of
                    // its largest triangle.
                    double a =
                        orient_2d(tr.P(tr.V[3 * t]), tr.P(tr.V[3 * t + 1]), tr.P(tr.V[3 * t + 2]));
                    if (a > bestArea) {
                        bestArea = a;
                        best = t;
                    }
                }
                for (int i = 0; i < 3; ++i) {
                    int h = 3 * t + i;
                    // The fill crosses only unconstrained sides that have a neighbour.
                    if (tr.C[h] >= 0 || tr.A[h] < 0) continue;
                    int u = tr.A[h] / 3;
                    if (label[u] == -2) {
                        label[u] = -1;
                        stack.push_back(u);
                    }
                }
            }
            if (far) continue;
            double c[2] = {0, 0};
            for (int i = 0; i < 3; ++i) {
                c[0] += tr.P(tr.V[3 * best + i])[0] / 3;
                c[1] += tr.P(tr.V[3 * best + i])[1] / 3;
            }
            int dom = -1;
            // r walks the rings in order: domain d's outer ring is rings[r] and its holes follow.
            // The first domain that contains the point wins.
            for (int d = 0, r = 0; d < m_domains.GetCount() && dom < 0; ++d) {
                int nh = m_domains[d].holes.GetCount();
                bool in = Winding(tr, rings[r], c) != 0;
                // Inside means a non-zero winding for the outer ring and zero for every hole.
                for (int h = 0; in && h < nh; ++h) in = Winding(tr, rings[r + 1 + h], c) == 0;
                if (in) dom = d;
                r += 1 + nh;
            }
            for (int t : group) label[t] = dom;
        }
    }

    // Refinement to the angle and size bounds.
    detail::MeshRefineSettings set;
    set.minAngle = m_minAngle;
    set.maxArea = m_maxArea;
    set.maxEdge = m_maxEdge;
    set.budget = m_budget;
    for (const DOMAIN_INPUT& d : m_domains) {
        set.domainMaxArea.push_back(d.maxArea);
        set.domainMaxEdge.push_back(d.maxEdge);
    }
    {
        // Room for the triangles an area or edge bound asks for, so the
        // arrays do not move while refinement fills them.
        double expect = 0;
        for (int t = 0; t < tr.TriangleCount(); ++t) {
            int d = tr.tag[t];
            if (d < 0) continue;
            double ma = m_domains[d].maxArea > 0 ? m_domains[d].maxArea : m_maxArea;
            double me = m_domains[d].maxEdge > 0 ? m_domains[d].maxEdge : m_maxEdge;
            // With both bounds set the tighter one is used, otherwise the one that is set.
            // Example: maxArea 2 and maxEdge 1 give min(2, 0.3) = 0.3.
            double bound = std::max(ma, 0.3 * me * me);
            if (ma > 0 && me > 0) bound = std::min(ma, 0.3 * me * me);
            if (bound <= 0) continue;
            const double* a = tr.P(tr.V[3 * t]);
            const double* b = tr.P(tr.V[3 * t + 1]);
            const double* c = tr.P(tr.V[3 * t + 2]);
            // Example: twice the area 4 with bound 0.3 expects 0.9 * 4 / 0.3 = 12 triangles.
            expect += 0.9 * std::fabs(orient_2d(a, b, c)) / bound;  // twice the area
        }
        // Capped at twice the vertex budget.
        expect = std::min(expect, 2.0 * m_budget);
        tr.Reserve(static_cast<size_t>(expect));
    }
    detail::MeshRefiner refiner(tr, set);
    // The refiner's result is stored as the flag for whether the budget stopped it.
    m_report.budgetReached = refiner.Run();
    // Split points sit on their segment to rounding; next to the tiny
    // features that crossings and merged points can leave, that may leave a
    // side short of locally Delaunay: one more pass settles it.
    if (m_report.splitCrossings > 0 || m_report.mergedPoints > 0) tr.RestoreDelaunay();
    nt = tr.TriangleCount();

    // The mesh: nodes in vertex order, used ones only.
    int nv = tr.VertexCount();
    // -1 for unused vertices, 0 for used ones, then replaced by the node index in vertex order.
    std::vector<int> node(nv, -1);
    for (int t = 0; t < nt; ++t)
        if (label[t] >= 0)
            for (int i = 0; i < 3; ++i) node[tr.V[3 * t + i]] = 0;
    zel::MArray<DM_VTEX>& nodes = mesh.GetNodes();
    for (int v = 0; v < nv; ++v)
        if (node[v] == 0) node[v] = nodes.Add({tr.P(v)[0], tr.P(v)[1]});
    mesh.SetOrder(m_order);
    std::vector<int> mid;
    if (m_order == 2) {
        // One entry per half-edge; a side and its twin share one node.
        mid.assign(tr.V.size(), -1);
        for (int t = 0; t < nt; ++t) {
            if (label[t] < 0) continue;
            for (int i = 0; i < 3; ++i) {
                int h = 3 * t + i;
                if (mid[h] >= 0) continue;
                const double* a = tr.P(tr.V[h]);
                const double* b = tr.P(tr.V[MeshTriangulation::Next(h)]);
                DM_VTEX m{0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1])};
                if (tr.C[h] >= 0 && tr.cons[tr.C[h]].arc == 1) {
                    // On the circle: out from the centre through the chord's midpoint.
                    const MeshConstraint& k = tr.cons[tr.C[h]];
                    // Its radius from the input edge's ends: a side from splitting
                    // the edge has its ends on the chord.
                    const double* ka = tr.P(k.a);
                    const double* kb = tr.P(k.b);
                    // The radius is the mean distance of the constraint's input ends from the
                    // centre.
                    double r = 0.5 * (std::hypot(ka[0] - k.cx, ka[1] - k.cy) +
                                      std::hypot(kb[0] - k.cx, kb[1] - k.cy));
                    double dx = m.x - k.cx, dy = m.y - k.cy, dl = std::hypot(dx, dy);
                    // When the chord midpoint is exactly the centre, no direction exists and the
                    // straight midpoint stays.
                    if (dl > 0) m = {k.cx + dx / dl * r, k.cy + dy / dl * r};
                }
                mid[h] = nodes.Add(m);
                // Setting the twin keeps the neighbouring triangle from adding a second node for
                // the same side.
                if (tr.A[h] >= 0) mid[tr.A[h]] = mid[h];
            }
        }
    }
    zel::MArray<MESH_TRIANGLE>& tris = mesh.GetTriangles();
    zel::MArray<MESH_EDGE>& edges = mesh.GetEdges();
    double minAngle = 180, sumAngle = 0;
    int below = 0;
    for (int t = 0; t < nt; ++t) {
        if (label[t] < 0) continue;
        MESH_TRIANGLE tri;
        for (int i = 0; i < 3; ++i) {
            int h = 3 * t + i;
            tri.node[i] = node[tr.V[h]];
            tri.node[3 + i] = m_order == 2 ? mid[h] : -1;
            // Only constrained sides become mesh edges.
            if (tr.C[h] < 0) continue;
            int o = tr.A[h];
            int other = o >= 0 ? label[o / 3] : -1;
            // Between two domains or on the outside, the side is written once per domain; inside
            // one domain, only from the half-edge with the smaller index.
            if (other == label[t] && o < h) continue;  // a segment inside one domain: once
            MESH_EDGE e;
            e.node[0] = node[tr.V[h]];
            e.node[1] = node[tr.V[MeshTriangulation::Next(h)]];
            e.node[2] = m_order == 2 ? mid[h] : -1;
            e.domain = label[t];
            e.curve = tr.cons[tr.C[h]].curve;
            edges.Add(e);
        }
        tri.domain = label[t];
        tris.Add(tri);
        double ang = SmallestAngle(tr.P(tr.V[3 * t]), tr.P(tr.V[3 * t + 1]), tr.P(tr.V[3 * t + 2]));
        minAngle = std::min(minAngle, ang);
        sumAngle += ang;
        if (ang < m_minAngle) {
            ++below;
            // Counts the triangles the refiner reports as next to a small input angle.
            if (refiner.NearSmallInputAngle(t)) ++m_report.belowNearSmallInput;
        }
    }
    m_report.nodes = nodes.GetCount();
    m_report.triangles = tris.GetCount();
    // Without triangles the angles are reported as 0, not the starting 180.
    m_report.minAngle = tris.IsEmpty() ? 0 : minAngle;
    m_report.meanAngle = tris.IsEmpty() ? 0 : sumAngle / tris.GetCount();
    m_report.belowBound = below;
    return 1;
}

}  // namespace zel::lib
