/*
 * Keeps an incremental constrained Delaunay triangulation in flat half-edge arrays: triangle t
 * owns half-edges 3t to 3t+2, V holds each one's start vertex, A its twin in the neighbouring
 * triangle (-1 on the outer side), C a constraint index (-1 for none), and vh one half-edge
 * leaving each vertex. Begin must run first, since it builds the enclosing triangle that every
 * later point is located in. Points go in through a randomised walk (Locate), a split of the
 * triangle or side found, and Legalize flips. Constraints are walked from their start vertex,
 * split where they cross others, and recovered by flipping. PlanRemoval and Remove take a vertex
 * out by re-triangulating its star polygon.
 */
#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>

#include "zel/math/predicates.h"
#include "zel/mesh/triangulation_internal.h"

namespace zel::lib::detail {

namespace {

// Position along a Hilbert curve of the cell (x, y) of a 2^16 x 2^16 grid.
uint64_t HilbertIndex(uint32_t x, uint32_t y) {
    uint64_t d = 0;
    // Bits are read from the top; each level adds its quadrant's rank times the s*s cells in that
    // quadrant.
    for (uint32_t s = 1u << 15; s > 0; s >>= 1) {
        uint32_t rx = (x & s) ? 1 : 0;
        uint32_t ry = (y & s) ? 1 : 0;
        // (3*rx)^ry ranks the quadrants 0 for (0,0), 1 for (0,1), 2 for (1,1) and 3 for (1,0).
        d += static_cast<uint64_t>(s) * s * ((3 * rx) ^ ry);
        if (ry == 0) {
            if (rx == 1) {
                // Reflects only the bits below s; bits above s were already consumed and are
                // masked off on the next lines.
                x = s - 1 - (x & (s - 1)) + (x & ~(s - 1));
                y = s - 1 - (y & (s - 1)) + (y & ~(s - 1));
                x &= (s << 1) - 1;
                y &= (s << 1) - 1;
            }
            std::swap(x, y);
        }
    }
    return d;
}

}  // namespace

void MeshTriangulation::Begin(double xmin, double ymin, double xmax, double ymax) {
    XY.clear();
    kind.clear();
    vend.clear();
    vh.clear();
    V.clear();
    A.clear();
    C.clear();
    tag.clear();
    cons.clear();
    splitCrossings = 0;
    // The enclosing triangle lies 20 box sizes out. For the box [0,1]x[0,1] its corners are
    // (-19.5,-9.5), (20.5,-9.5) and (0.5,20.5), in counterclockwise order.
    double cx = 0.5 * (xmin + xmax), cy = 0.5 * (ymin + ymax);
    double d = std::max(xmax - xmin, ymax - ymin);
    AddVertex(cx - 20 * d, cy - 10 * d, MV_FAR);
    AddVertex(cx + 20 * d, cy - 10 * d, MV_FAR);
    AddVertex(cx, cy + 20 * d, MV_FAR);
    // Tag -1 keeps the enclosing triangle out of every domain, and vh[i] = i gives each far vertex
    // a half-edge.
    NewTriangle(-1);
    for (int i = 0; i < 3; ++i) V[i] = i;
    for (int i = 0; i < 3; ++i) vh[i] = i;
}

void MeshTriangulation::Reserve(size_t triangles) {
    // Three half-edges per triangle; about half as many vertices as triangles, as in a planar
    // triangulation.
    size_t h = V.size() + 3 * triangles, v = kind.size() + triangles / 2;
    V.reserve(h);
    A.reserve(h);
    C.reserve(h);
    tag.reserve(tag.size() + triangles);
    XY.reserve(2 * v);
    kind.reserve(v);
    vend.reserve(2 * v);
    vh.reserve(v);
}

int MeshTriangulation::AddVertex(double x, double y, MeshVertexKind k) {
    XY.push_back(x);
    XY.push_back(y);
    kind.push_back(k);
    // vh stays -1 until the vertex is inserted; Remove also sets it back to -1.
    vend.push_back(-1);
    vend.push_back(-1);
    vh.push_back(-1);
    return VertexCount() - 1;
}

int MeshTriangulation::NewTriangle(int parent) {
    int t = TriangleCount();
    // New triangles inherit the parent's domain tag; all slots stay -1 for the caller to fill.
    tag.push_back(parent >= 0 ? tag[parent] : -1);
    for (int i = 0; i < 3; ++i) {
        V.push_back(-1);
        A.push_back(-1);
        C.push_back(-1);
    }
    return t;
}

// Inserts vertices from first on, in Hilbert order. dup[v] ends as v, or as the vertex already at
// v's position; vertices below first map to themselves.
void MeshTriangulation::InsertSorted(int first, std::vector<int>& dup) {
    int n = VertexCount();
    dup.resize(n);
    for (int v = 0; v < n; ++v) dup[v] = v;
    if (first >= n) return;
    double xmin = XY[2 * first], xmax = xmin, ymin = XY[2 * first + 1], ymax = ymin;
    for (int v = first; v < n; ++v) {
        xmin = std::min(xmin, P(v)[0]);
        xmax = std::max(xmax, P(v)[0]);
        ymin = std::min(ymin, P(v)[1]);
        ymax = std::max(ymax, P(v)[1]);
    }
    // Coordinates scale onto the 0..65535 grid; a zero extent gives scale 0, so all points fall in
    // cell 0 on that axis.
    double sx = xmax > xmin ? 65535.0 / (xmax - xmin) : 0;
    double sy = ymax > ymin ? 65535.0 / (ymax - ymin) : 0;
    std::vector<std::pair<uint64_t, int>> order(static_cast<size_t>(n - first));
    for (int v = first; v < n; ++v) {
        auto gx = static_cast<uint32_t>((P(v)[0] - xmin) * sx);
        auto gy = static_cast<uint32_t>((P(v)[1] - ymin) * sy);
        order[static_cast<size_t>(v - first)] = {HilbertIndex(gx, gy), v};
    }
    // Points close on the curve are close in the plane, so each walk starting at the previous
    // vertex stays short.
    std::sort(order.begin(), order.end());
    int start = 0;
    for (const auto& [key, v] : order) {
        Location loc = Locate(P(v), start);
        if (loc.type == 2) {
            // Type 2 means p coincides with the vertex V[loc.h]; it is not inserted.
            dup[v] = V[loc.h];
            continue;
        }
        InsertAt(v, loc);
        start = vh[v];
    }
}

MeshTriangulation::Location MeshTriangulation::Locate(const double p[2], int start) const {
    // start is a half-edge; the walk begins in its triangle.
    int t = start / 3;
    // A walk that starts its edge tests at a random side of each triangle
    // ends in any triangulation, constrained ones included.
    for (;;) {
        // An xorshift step on the mutable m_rand picks which side is tested first.
        m_rand ^= m_rand << 13;
        m_rand ^= m_rand >> 17;
        m_rand ^= m_rand << 5;
        int r = static_cast<int>(m_rand % 3);
        bool moved = false;
        double o[3];
        for (int k = 0; k < 3; ++k) {
            int i = (r + k) % 3;
            int h = 3 * t + i;
            o[i] = orient_2d(P(V[h]), P(V[Next(h)]), p);
            // p strictly right of a side means it lies beyond it; the walk crosses only where a
            // neighbour exists.
            if (o[i] < 0 && A[h] >= 0) {
                t = A[h] / 3;
                moved = true;
                break;
            }
        }
        if (moved) continue;
        // p is inside or on the boundary of t: all three sides are known.
        for (int i = 0; i < 3; ++i) {
            int h = 3 * t + i;
            // Two zero sides mean p is their shared corner, which is returned as type 2. One zero
            // side means p is on that side (type 1). Otherwise p is interior (type 0).
            if (o[i] == 0) {
                int j = (i + 1) % 3;
                if (o[j] == 0) return {3 * t + j, 2};
                int k = (i + 2) % 3;
                if (o[k] == 0) return {h, 2};
                return {h, 1};
            }
        }
        return {3 * t, 0};
    }
}

void MeshTriangulation::InsertAt(int v, Location loc) {
    // Both splits push the sides opposite v onto m_stack, and Legalize flips from there.
    m_stack.clear();
    if (loc.type == 0)
        SplitTriangle(loc.h, v);
    else
        SplitSide(loc.h, v);
    Legalize(m_stack);
}

// mark[t] == in selects the cavity's triangles. Returns 0 with nothing changed when p is not
// strictly left of every boundary side or when the cavity is not a disc; otherwise it fills the
// cavity with a fan around v.
int MeshTriangulation::InsertInCavity(int v, const std::vector<int>& cavity,
                                      const std::vector<uint32_t>& mark, uint32_t in) {
    m_boundary.clear();
    const double* p = P(v);
    for (int s : cavity) {
        for (int h = 3 * s; h < 3 * s + 3; ++h) {
            int o = A[h];
            // Unconstrained sides between two cavity triangles are interior and dropped.
            if (C[h] < 0 && o >= 0 && mark[static_cast<size_t>(o / 3)] == in) continue;
            if (orient_2d(P(V[h]), P(V[Next(h)]), p) <= 0) return 0;
            m_boundary.push_back({V[h], V[Next(h)], o, C[h]});
        }
    }
    size_t m = cavity.size();
    // A disc of m triangles with no interior vertex has m + 2 boundary sides; for example, 2
    // triangles give 4.
    if (m_boundary.size() != m + 2) return 0;  // not a disc
    // The fan: triangle j is (a, b, v) over boundary side j, in the cavity's
    // slots and two new ones.
    int parent = cavity[0];
    // m + 2 fan triangles need two slots beyond the cavity's m.
    int extra0 = NewTriangle(parent), extra1 = NewTriangle(parent);
    auto slot = [&](size_t j) { return j < m ? cavity[j] : j == m ? extra0 : extra1; };
    for (size_t j = 0; j < m + 2; ++j) {
        const BoundarySide& e = m_boundary[j];
        int f = 3 * slot(j);
        V[f] = e.a;
        V[f + 1] = e.b;
        V[f + 2] = v;
        C[f] = e.con;
        C[f + 1] = C[f + 2] = -1;
        A[f] = e.outer;
        if (e.outer >= 0) A[e.outer] = f;
        // a's old half-edge may have been overwritten, so it is pointed at its new one.
        vh[e.a] = f;
    }
    // Neighbours in the fan: the side b -> v of (a, b, v) and v -> b of the
    // triangle over the boundary side starting at b.
    for (size_t j = 0; j < m + 2; ++j) {
        int b = m_boundary[j].b;
        size_t k = 0;
        while (m_boundary[k].a != b) ++k;
        SetOpp(3 * slot(j) + 1, 3 * slot(k) + 2);
    }
    // Half-edge 2 of each fan triangle runs v -> a, so it leaves v.
    vh[v] = 3 * slot(0) + 2;
    return 1;
}

// Triangle (a,b,c) becomes (a,b,v) in place plus (b,c,v) and (c,a,v); outer sides keep their
// neighbours and constraints.
void MeshTriangulation::SplitTriangle(int h, int v) {
    int t = h / 3;
    int e0 = 3 * t, e1 = e0 + 1, e2 = e0 + 2;
    int a = V[e0], b = V[e1], c = V[e2];
    int A1 = A[e1], C1 = C[e1], A2 = A[e2], C2 = C[e2];
    int t1 = NewTriangle(t), t2 = NewTriangle(t);
    int f = 3 * t1, g = 3 * t2;
    V[e1] = b;
    V[e2] = v;
    C[e1] = C[e2] = -1;
    V[f] = b;
    V[f + 1] = c;
    V[f + 2] = v;
    C[f] = C1;
    V[g] = c;
    V[g + 1] = a;
    V[g + 2] = v;
    C[g] = C2;
    SetOpp(f, A1);
    SetOpp(g, A2);
    SetOpp(e1, f + 2);
    SetOpp(f + 1, g + 2);
    SetOpp(g + 1, e2);
    vh[v] = e2;
    vh[a] = e0;
    vh[b] = f;
    vh[c] = g;
    // Only the three outer sides can now be non-Delaunay.
    m_stack.push_back(e0);
    m_stack.push_back(f);
    m_stack.push_back(g);
}

// h runs p -> q in (p,q,r) and its twin q -> p in (q,p,s); both are rewritten, so h needs a
// neighbour. The results are (p,v,r), (q,v,s), (v,q,r) and (v,p,s).
void MeshTriangulation::SplitSide(int h, int v) {
    int t = A[h];
    int h1 = Next(h), h2 = Prev(h), t1 = Next(t), t2 = Prev(t);
    int p = V[h], q = V[h1], r = V[h2], s = V[t2];
    int conH = C[h], conT = C[t];
    int Ah1 = A[h1], Ch1 = C[h1], At1 = A[t1], Ct1 = C[t1];
    int T3 = 3 * NewTriangle(h / 3), T4 = 3 * NewTriangle(t / 3);
    V[h1] = v;
    C[h1] = -1;
    V[t1] = v;
    C[t1] = -1;
    V[T3] = v;
    V[T3 + 1] = q;
    V[T3 + 2] = r;
    // Both halves of the split side keep its constraint marks on each face.
    C[T3] = conH;
    C[T3 + 1] = Ch1;
    V[T4] = v;
    V[T4 + 1] = p;
    V[T4 + 2] = s;
    C[T4] = conT;
    C[T4 + 1] = Ct1;
    SetOpp(h, T4);
    SetOpp(T3, t);
    SetOpp(h1, T3 + 2);
    SetOpp(t1, T4 + 2);
    SetOpp(T3 + 1, Ah1);
    SetOpp(T4 + 1, At1);
    vh[v] = h1;
    vh[p] = h;
    vh[q] = t;
    vh[r] = h2;
    vh[s] = t2;
    // The four sides of the quadrilateral are pushed for Legalize.
    m_stack.push_back(h2);
    m_stack.push_back(T3 + 1);
    m_stack.push_back(t2);
    m_stack.push_back(T4 + 1);
}

// Replaces diagonal p-q of the quadrilateral p,s,q,r with r-s. h becomes s -> r in (s,r,p) and its
// twin r -> s in (r,s,q).
void MeshTriangulation::Flip(int h) {
    int t = A[h];
    int h1 = Next(h), h2 = Prev(h), t1 = Next(t), t2 = Prev(t);
    int p = V[h], q = V[h1], r = V[h2], s = V[t2];
    int Ah1 = A[h1], Ch1 = C[h1], Ah2 = A[h2], Ch2 = C[h2];
    int At1 = A[t1], Ct1 = C[t1], At2 = A[t2], Ct2 = C[t2];
    V[h] = s;
    V[h1] = r;
    V[h2] = p;
    V[t] = r;
    V[t1] = s;
    V[t2] = q;
    SetOpp(h1, Ah2);
    C[h1] = Ch2;
    SetOpp(h2, At1);
    C[h2] = Ct1;
    SetOpp(t1, At2);
    C[t1] = Ct2;
    SetOpp(t2, Ah1);
    C[t2] = Ch1;
    // The new diagonal is unconstrained, so callers must not flip a constrained side.
    C[h] = C[t] = -1;
    vh[p] = h2;
    vh[q] = t2;
    vh[r] = h1;
    vh[s] = t1;
}

// Sides that are constrained or on the outer boundary are never flipped; a side is flipped when
// the far vertex lies strictly inside the circumcircle of its triangle.
void MeshTriangulation::Legalize(std::vector<int>& stack) {
    while (!stack.empty()) {
        int h = stack.back();
        stack.pop_back();
        int o = A[h];
        if (o < 0 || C[h] >= 0) continue;
        int r = V[Prev(h)], s = V[Prev(o)];
        if (in_circle_2d(P(V[h]), P(V[Next(h)]), P(r), P(s)) <= 0) continue;
        Flip(h);
        // r is the corner the flips radiate from; the sides opposite it in
        // the two new triangles are the ones to check next.
        stack.push_back(Prev(h));
        stack.push_back(Next(o));
    }
}

void MeshTriangulation::RestoreDelaunay() {
    std::vector<int> stack;
    // A[h] > h picks one half-edge of each interior pair and skips outer sides (A = -1).
    for (int h = 0; h < static_cast<int>(V.size()); ++h)
        if (A[h] > h) stack.push_back(h);
    while (!stack.empty()) {
        int h = stack.back();
        stack.pop_back();
        int o = A[h];
        if (o < 0 || C[h] >= 0) continue;
        if (in_circle_2d(P(V[h]), P(V[Next(h)]), P(V[Prev(h)]), P(V[Prev(o)])) <= 0) continue;
        Flip(h);
        // A flip can spoil all four sides of the quadrilateral, so each is checked again.
        for (int s : {Next(h), Prev(h), Next(o), Prev(o)}) stack.push_back(s);
    }
}

// Returns the half-edge a -> b, or -1.
int MeshTriangulation::FindEdge(int a, int b) const {
    int h0 = vh[a];
    if (h0 < 0) return -1;
    int h = h0;
    do {
        if (V[Next(h)] == b) return h;
        // The twin of the side entering a leaves a in the next triangle around a.
        int o = A[Prev(h)];
        if (o < 0) break;
        h = o;
    } while (h != h0);
    // Reached an outer side: turn the other way from the start.
    h = h0;
    for (;;) {
        int o = A[h];
        if (o < 0) return -1;
        h = Next(o);
        if (h == h0) return -1;
        if (V[Next(h)] == b) return h;
    }
}

// Collects v's star in counterclockwise order. The plan fails for a constrained spoke, a
// far-vertex neighbour, an open star, more than kMax neighbours, or when no ear cutting meets
// fits. Nothing is changed.
bool MeshTriangulation::PlanRemoval(int v, Removal& r, TriangleTest fits,
                                    const void* context) const {
    r.k = 0;
    int h0 = vh[v];
    if (h0 < 0) return false;
    int h = h0;
    do {
        // Ring corner i is the end of spoke star[i]; polygon side i is Next(star[i]).
        if (C[h] >= 0 || V[Next(h)] < 3 || r.k == Removal::kMax) return false;
        int w = V[Next(h)];
        r.star[r.k] = h;
        r.ring[r.k] = w;
        r.xy[2 * r.k] = P(w)[0];
        r.xy[2 * r.k + 1] = P(w)[1];
        ++r.k;
        h = A[Prev(h)];
        if (h < 0) return false;
    } while (h != h0);
    int k = r.k;
    if (k < 3) return false;
    // Ears cut one at a time: a convex corner whose circumcircle holds none
    // of the polygon's vertices is a triangle of the polygon's constrained
    // Delaunay triangulation, and one is left after every cut. (The
    // circles are tested against every vertex of the polygon, cut or not,
    // so that the triangles are Delaunay among all of them.) A corner is
    // first checked for being convex and passing fits (ear 0: not, 1: yes,
    // 2: its circle is empty too), its circle only when it is the one to
    // cut; this changes only for the two corners next to a cut. Every
    // triangulation of a polygon has two ears, so fewer than two corners
    // that fit end the plan at once.
    int n = k, nt = 0;
    for (int i = 0; i < k; ++i) r.live[i] = i;
    auto pt = [&r](int x) { return &r.xy[2 * x]; };
    auto fitsAt = [&](int i) -> uint8_t {
        const double* a = pt(r.live[(i + n - 1) % n]);
        const double* b = pt(r.live[i]);
        const double* c = pt(r.live[(i + 1) % n]);
        return fits(context, a, b, c) && orient_2d(a, b, c) > 0 ? 1 : 0;
    };
    auto emptyAt = [&](int i) {
        int a = r.live[(i + n - 1) % n], b = r.live[i], c = r.live[(i + 1) % n];
        for (int x = 0; x < k; ++x)
            if (x != a && x != b && x != c && in_circle_2d(pt(a), pt(b), pt(c), pt(x)) > 0)
                return false;
        return true;
    };
    int fitting = 0;
    for (int i = 0; i < k; ++i) fitting += r.ear[i] = fitsAt(i);
    // A triangle (k == 3) skips this test; its single check is the final fitsAt(1).
    if (k > 3 && fitting < 2) return false;
    while (n > 3) {
        int i = 0;
        for (; i < n; ++i) {
            // Emptiness is tested only when needed and kept as state 2. It is tested against all k
            // vertices, so cuts elsewhere do not change it.
            if (r.ear[i] == 1) r.ear[i] = emptyAt(i) ? 2 : 0;
            if (r.ear[i] == 2) break;
        }
        if (i == n) return false;
        r.tris[nt++] = r.live[(i + n - 1) % n];
        r.tris[nt++] = r.live[i];
        r.tris[nt++] = r.live[(i + 1) % n];
        // Removing corner i shifts the later corners and their ear states down by one.
        for (int j = i; j + 1 < n; ++j) {
            r.live[j] = r.live[j + 1];
            r.ear[j] = r.ear[j + 1];
        }
        --n;
        // The two corners next to the cut get a new triangle, so they lose state 2 and are checked
        // again.
        int before = (i + n - 1) % n, after = i % n;
        r.ear[before] = fitsAt(before);
        r.ear[after] = fitsAt(after);
    }
    // With n = 3, corner 1 is the middle of the last triangle.
    if (!fitsAt(1)) return false;
    r.tris[nt++] = r.live[0];
    r.tris[nt++] = r.live[1];
    r.tris[nt++] = r.live[2];
    return true;
}

// Rebuilds the k-2 planned triangles in the first k-2 star slots with the star's first domain tag;
// the last two slots are emptied.
void MeshTriangulation::Remove(int v, const Removal& r) {
    int k = r.k;
    int label = tag[r.star[0] / 3];
    // The polygon's sides: the outer half-edge and the constraint of each.
    int outer[Removal::kMax], con[Removal::kMax];
    for (int i = 0; i < k; ++i) {
        int e = Next(r.star[i]);
        outer[i] = A[e];
        con[i] = C[e];
    }
    // Diagonals placed once, waiting for their twin: (from, to, half-edge).
    int open[3 * Removal::kMax], nOpen = 0;
    // For example, k = 4 uses star[0] and star[1] and empties star[2] and star[3].
    for (int j = 0; j + 2 < k; ++j) {
        int t = r.star[j] / 3;
        tag[t] = label;
        for (int e = 0; e < 3; ++e) {
            int x = r.tris[3 * j + e];
            int y = r.tris[3 * j + (e + 1) % 3];
            int he = 3 * t + e;
            V[he] = r.ring[x];
            vh[V[he]] = he;
            // Consecutive ring corners form a polygon side, which takes the old outer neighbour
            // and constraint.
            if (y == (x + 1) % k) {
                SetOpp(he, outer[x]);
                C[he] = con[x];
                continue;
            }
            C[he] = -1;
            int f = 0;
            while (f < nOpen && !(open[3 * f] == y && open[3 * f + 1] == x)) ++f;
            if (f < nOpen) {
                SetOpp(he, open[3 * f + 2]);
                --nOpen;
                for (int q = 0; q < 3; ++q) open[3 * f + q] = open[3 * nOpen + q];
            } else {
                open[3 * nOpen] = x;
                open[3 * nOpen + 1] = y;
                open[3 * nOpen + 2] = he;
                ++nOpen;
            }
        }
    }
    // Emptied triangles become degenerate copies of the far corners with no neighbours.
    for (int j = k - 2; j < k; ++j) {
        int t = r.star[j] / 3;
        tag[t] = -1;
        for (int e = 0; e < 3; ++e) {
            V[3 * t + e] = e;  // the enclosing triangle's corners: never a domain's
            A[3 * t + e] = -1;
            C[3 * t + e] = -1;
        }
    }
    vh[v] = -1;
}

// Returns the vertex where a -> b crosses the constrained side h, reusing a vertex within
// mergeDistance or inserting a new input vertex.
int MeshTriangulation::CrossingVertex(int a, int b, int h) {
    int p = V[h], q = V[Next(h)];
    // Where a -> b crosses p - q, as a share of p - q: p and q lie strictly on
    // opposite sides of a -> b, so the share is within [0, 1] and the point
    // stays on the crossed side however flat the crossing is.
    double op = orient_2d(P(a), P(b), P(p));
    double oq = orient_2d(P(a), P(b), P(q));
    // For example, op = 2 and oq = -6 give t = 2/8 = 0.25, a quarter of the way from p.
    double t = std::clamp(op / (op - oq), 0.0, 1.0);
    const double* pp = P(p);
    const double* pq = P(q);
    double ip[2] = {pp[0] + t * (pq[0] - pp[0]), pp[1] + t * (pq[1] - pp[1])};
    // A crossing as close to a vertex as input points are merged at is that
    // vertex: the constraints are led through it.
    double len = std::sqrt((pq[0] - pp[0]) * (pq[0] - pp[0]) + (pq[1] - pp[1]) * (pq[1] - pp[1]));
    if (t * len <= mergeDistance) return p;
    if ((1 - t) * len <= mergeDistance) return q;
    // Marks on both faces are dropped before the split; the caller re-inserts the crossed
    // constraint as p-x and x-q.
    C[h] = -1;
    if (A[h] >= 0) C[A[h]] = -1;
    Location loc = Locate(ip, h);
    if (loc.type == 2) return V[loc.h];
    // Corners of the containing triangle within mergeDistance are reused; the far corners (below
    // 3) never are.
    for (int i = 0; i < 3; ++i) {
        int c = V[3 * (loc.h / 3) + i];
        double dx = P(c)[0] - ip[0], dy = P(c)[1] - ip[1];
        if (c >= 3 && std::sqrt(dx * dx + dy * dy) <= mergeDistance) return c;
    }
    int x = AddVertex(ip[0], ip[1], MV_INPUT);
    InsertAt(x, loc);
    return x;
}

// Flips away the sides in crossed until s-x is an edge, marks it with con and returns 1; returns 0
// when the flips stall or the edge is not found.
int MeshTriangulation::RecoverSegment(int s, int x, std::vector<int>& crossed, int con) {
    struct E {
        int h, u, w;
    };
    auto find = [this](E& e) {
        // Flips move half-edges, so each side is tracked by its end vertices and found again when
        // its slot no longer matches.
        if (e.h >= 0 && V[e.h] == e.u && V[Next(e.h)] == e.w) return e.h;
        e.h = FindEdge(e.u, e.w);
        return e.h;
    };
    std::deque<E> queue;
    for (int h : crossed) queue.push_back({h, V[h], V[Next(h)]});
    std::vector<E> fresh;
    // The stall guard grows with the square of the crossings; 3 crossed sides allow 208 requeues.
    size_t guard = 0, bound = 64 + 16 * crossed.size() * crossed.size();
    while (!queue.empty()) {
        E e = queue.front();
        queue.pop_front();
        int h = find(e);
        if (h < 0) continue;
        int o = A[h];
        int r = V[Prev(h)], sv = V[Prev(o)];
        double o1 = orient_2d(P(r), P(sv), P(e.u));
        double o2 = orient_2d(P(r), P(sv), P(e.w));
        // A flip is allowed only when u and w lie strictly on opposite sides of r-sv, that is,
        // when the quadrilateral is strictly convex; otherwise the side waits.
        if (!((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0))) {
            queue.push_back(e);
            if (++guard > bound) return 0;
            continue;
        }
        Flip(h);
        E n{h, sv, r};
        bool crosses = false;
        // Sides sharing an end with s-x cannot cross it.
        if (r != s && r != x && sv != s && sv != x) {
            double a1 = orient_2d(P(s), P(x), P(r));
            double a2 = orient_2d(P(s), P(x), P(sv));
            crosses = (a1 > 0 && a2 < 0) || (a1 < 0 && a2 > 0);
        }
        if (crosses)
            queue.push_back(n);
        else
            fresh.push_back(n);
    }
    int hh = FindEdge(s, x);
    if (hh < 0) return 0;
    Mark(hh, con);
    // The sides made by the flips are restored to constrained Delaunay.
    for (size_t round = 0; round < 64 + fresh.size(); ++round) {
        bool swapped = false;
        for (E& e : fresh) {
            int h = find(e);
            if (h < 0 || C[h] >= 0 || A[h] < 0) continue;
            int o = A[h];
            int r = V[Prev(h)], sv = V[Prev(o)];
            if (in_circle_2d(P(e.u), P(e.w), P(r), P(sv)) > 0) {
                Flip(h);
                e = {h, sv, r};
                swapped = true;
            }
        }
        if (!swapped) break;
    }
    return 1;
}

// True only when h is marked with a sided constraint and runs the same way as that constraint's a
// -> b.
bool MeshTriangulation::Native(int h) const {
    int k = C[h];
    if (k < 0 || !cons[k].sided) return false;
    const double* a = P(cons[k].a);
    const double* b = P(cons[k].b);
    const double* p = P(V[h]);
    const double* q = P(V[Next(h)]);
    return (b[0] - a[0]) * (q[0] - p[0]) + (b[1] - a[1]) * (q[1] - p[1]) > 0;
}

void MeshTriangulation::Mark(int h, int con) {
    // A sided constraint replaces h's mark unless that mark is native to h; the twin takes con
    // only when unmarked.
    if (C[h] < 0 || (cons[con].sided && !Native(h))) C[h] = con;
    int o = A[h];
    if (o >= 0 && C[o] < 0) C[o] = con;
}

// Inserts the pieces of a-b from a stack until none remain; returns 0 on any failure or after
// 100000 pieces.
int MeshTriangulation::InsertConstraint(int a, int b, int con) {
    struct W {
        int s, e, con;
    };
    std::vector<W> work{{a, b, con}};
    std::vector<int> crossed;
    size_t guard = 0;
    while (!work.empty()) {
        if (++guard > 100000) return 0;
        W w = work.back();
        work.pop_back();
        int s = w.s, e = w.e;
        if (s == e) continue;
        const double* ps = P(s);
        const double* pe = P(e);
        // Turns around s to find where the segment leaves: along an existing edge, through a
        // vertex on it, or through the side opposite s.
        int h0 = vh[s], h = h0, exit = -1;
        bool done = false;
        do {
            int u = V[Next(h)], x = V[Prev(h)];
            if (u == e) {
                Mark(h, w.con);
                done = true;
                break;
            }
            double ou = orient_2d(ps, pe, P(u));
            if (ou == 0 &&
                (P(u)[0] - ps[0]) * (pe[0] - ps[0]) + (P(u)[1] - ps[1]) * (pe[1] - ps[1]) > 0) {
                // u lies on the segment between its ends.
                Mark(h, w.con);
                work.push_back({u, e, w.con});
                done = true;
                break;
            }
            // u right and x left of s -> e means the segment leaves through u -> x.
            if (ou < 0 && orient_2d(ps, pe, P(x)) > 0) {
                exit = Next(h);
                break;
            }
            int o = A[Prev(h)];
            if (o < 0) break;
            h = o;
        } while (h != h0);
        if (done) continue;
        // No spoke or opening toward e was found around s.
        if (exit < 0) return 0;
        crossed.clear();
        int cur = exit;
        for (;;) {
            if (C[cur] >= 0) {
                // A constraint crosses this one: both are split at the crossing.
                int other = C[cur], otherBack = A[cur] >= 0 ? C[A[cur]] : -1;
                int p = V[cur], q = V[Next(cur)];
                int x = CrossingVertex(s, e, cur);
                ++splitCrossings;
                if (otherBack >= 0 && otherBack != other) {
                    work.push_back({q, x, otherBack});
                    work.push_back({x, p, otherBack});
                }
                work.push_back({p, x, other});
                work.push_back({x, q, other});
                // Pushed last, s-x is handled next and x-e after it.
                work.push_back({x, e, w.con});
                work.push_back({s, x, w.con});
                break;
            }
            crossed.push_back(cur);
            int o = A[cur];
            if (o < 0) return 0;
            // Invariant: cur starts right of s -> e and ends left; x is the far vertex across it.
            int x = V[Prev(o)];
            if (x == e) {
                if (!RecoverSegment(s, e, crossed, w.con)) return 0;
                break;
            }
            double ox = orient_2d(ps, pe, P(x));
            if (ox == 0) {
                if (!RecoverSegment(s, x, crossed, w.con)) return 0;
                work.push_back({x, e, w.con});
                break;
            }
            // With x on the left, the segment leaves through Next(o); otherwise it leaves through
            // Prev(o). Either way the invariant holds.
            cur = ox > 0 ? Next(o) : Prev(o);
        }
    }
    return 1;
}

}  // namespace zel::lib::detail
