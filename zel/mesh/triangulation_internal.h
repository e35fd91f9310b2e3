// The constrained Delaunay triangulation behind MMesher (not installed).
//
// Flat half-edge arrays: triangle t owns half-edges 3t, 3t + 1, 3t + 2 in
// counter-clockwise order; half-edge h runs from vertex V[h] to the start of
// the next half-edge of its triangle. A[h] is the opposite half-edge of the
// neighbouring triangle (-1 on the outer sides of the enclosing triangle),
// C[h] the constraint the side lies on (-1 when free). Triangles are never
// removed: an insertion splits, a flip rewrites two in place, so indices stay
// dense and arrays only grow.
//
// Three far vertices (0, 1, 2) form an enclosing triangle around all input,
// so every insertion lands inside the triangulation. Every side or in-circle
// decision goes through the exact predicates.
#pragma once
#include <cstdint>
#include <vector>

namespace zel::lib::detail {

// What a vertex is, for refinement: an input point (or a crossing of input
// segments), a split point on a segment, a free point inside, or a corner of
// the enclosing triangle.
enum MeshVertexKind : uint8_t { MV_INPUT = 0, MV_SEGMENT = 1, MV_FREE = 2, MV_FAR = 3 };

// One input constraint: its end vertices and its tag. A side of the
// triangulation lying on it carries its index in C. A ring edge is sided:
// its domain lies on its left (outer rings counter-clockwise, holes
// clockwise), and where two rings share a side each half-edge keeps the
// constraint of the ring on its own side, so both domains see their curve.
struct MeshConstraint {
    int a, b;
    int sided;
    uint32_t curve;
    int arc;
    double cx, cy;
};

class MeshTriangulation {
public:
    std::vector<double> XY;            // vertex positions, x and y
    std::vector<uint8_t> kind;         // MeshVertexKind per vertex
    std::vector<int> vend;             // per vertex two: the input vertices ending the run
                                       // of segment a split point lies on, else -1
    std::vector<int> vh;               // one half-edge leaving each vertex (-1 before insertion)
    std::vector<int> V, A, C;          // per half-edge
    std::vector<int> tag;              // per triangle: its domain, -1 outside (kept by splits)
    std::vector<MeshConstraint> cons;  // the input constraints
    int splitCrossings = 0;
    double mergeDistance = 0;  // input points this close are one point

    static int Next(int h) { return h % 3 == 2 ? h - 2 : h + 1; }
    static int Prev(int h) { return h % 3 == 0 ? h + 2 : h - 1; }
    int TriangleCount() const { return static_cast<int>(V.size() / 3); }
    int VertexCount() const { return static_cast<int>(kind.size()); }
    const double* P(int v) const { return &XY[2 * static_cast<size_t>(v)]; }

    // Starts over with the enclosing triangle of the box (xmin, ymin) -
    // (xmax, ymax), which must be finite with a positive extent.
    void Begin(double xmin, double ymin, double xmax, double ymax);
    // Makes room for about this many more triangles (and half as many vertices).
    void Reserve(size_t triangles);
    // Adds a vertex position (not yet inserted); returns its index.
    int AddVertex(double x, double y, MeshVertexKind k);
    // Inserts the vertices from first on, in a space-filling-curve order.
    // A vertex exactly on an existing one is not inserted: dup[v] names the
    // vertex it coincides with (dup[v] == v for inserted ones).
    void InsertSorted(int first, std::vector<int>& dup);

    // Result of a point location.
    struct Location {
        int h;     // the triangle (h / 3) containing the point, or the side it lies on
        int type;  // 0 inside the triangle, 1 on side h, 2 on vertex V[h]
    };
    // Walks from the triangle of half-edge start to the point.
    Location Locate(const double p[2], int start) const;
    // Inserts vertex v at a located place (type 0 or 1) and restores the
    // constrained Delaunay property around it; v's side constraint is kept
    // on both halves when v splits a constrained side. The changed triangles
    // all have v as a corner.
    void InsertAt(int v, Location loc);

    // Inserts vertex v by replacing its cavity - the triangles listed, those
    // with mark[t] == in, a connected set not crossing a constrained side -
    // with the fan from v over the cavity's boundary. Returns 0, changing
    // nothing, unless every fan triangle is proper (v strictly inside every
    // boundary side) and the cavity is a disc; then InsertAt does the work.
    int InsertInCavity(int v, const std::vector<int>& cavity, const std::vector<uint32_t>& mark,
                       uint32_t in);

    // Makes a -> b a union of sides carrying constraint con: collinear
    // vertices on it split it, crossing constraints are split at their
    // crossing (counted in splitCrossings). Returns 0 when it could not
    // (iteration bound hit).
    int InsertConstraint(int a, int b, int con);

    // Flips every free side that is not locally Delaunay until none is left
    // (after crossings were split, sides freed by the split may need it).
    void RestoreDelaunay();

    // The half-edge from a to b, or -1.
    int FindEdge(int a, int b) const;
    // Flips the side of half-edge h (its quadrilateral must be convex); the
    // new side is in half-edges h and A[h] afterwards.
    void Flip(int h);
    // Lawson flips from the given sides until they are locally Delaunay.
    void Legalize(std::vector<int>& stack);

    // Taking a vertex out: the triangles around it give way to the
    // constrained Delaunay triangulation of the polygon its neighbours form.
    // Triangles are still never freed: of the k around the vertex, k - 2
    // take the new triangles and two are left unlinked, outside every domain.
    struct Removal {
        static constexpr int kMax = 64;  // vertices of more neighbours are kept
        int k = 0;                       // neighbours
        int star[kMax];                  // the half-edges leaving the vertex, counter-clockwise
        int ring[kMax];                  // their ends: the polygon around the vertex
        double xy[2 * kMax];             // the ring's points
        int tris[3 * kMax];              // the k - 2 new triangles, as corner triples indexing ring
        int live[kMax];                  // scratch: the corners not yet cut
        uint8_t ear[kMax];               // scratch: see PlanRemoval
    };
    // Plans the removal of vertex v, whose every new triangle must pass
    // fits(context, a, b, c); false when it cannot be (a far neighbour, a
    // constrained side at v, more than Removal::kMax neighbours, no
    // triangulation from the ears that fit).
    using TriangleTest = bool (*)(const void* context, const double* a, const double* b,
                                  const double* c);
    bool PlanRemoval(int v, Removal& r, TriangleTest fits, const void* context) const;
    // Carries out a plan for v; the new triangles take the domain of the
    // star's first triangle.
    void Remove(int v, const Removal& r);

    bool IsFarTriangle(int t) const { return V[3 * t] < 3 || V[3 * t + 1] < 3 || V[3 * t + 2] < 3; }

private:
    void SplitTriangle(int h, int v);
    void SplitSide(int h, int v);
    void SetOpp(int h, int o) {
        A[h] = o;
        if (o >= 0) A[o] = h;
    }
    int NewTriangle(int parent);
    int CrossingVertex(int a, int b, int h);
    // Puts constraint con on the side of h, which runs the way con does.
    void Mark(int h, int con);
    bool Native(int h) const;
    int RecoverSegment(int a, int x, std::vector<int>& crossed, int con);

    mutable uint32_t m_rand = 2463534242u;
    std::vector<int> m_stack;
    struct BoundarySide {
        int a, b, outer, con;
    };
    std::vector<BoundarySide> m_boundary;
};

}  // namespace zel::lib::detail
