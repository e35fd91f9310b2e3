// Delaunay refinement of a labelled constrained triangulation (not installed).
//
// Triangles inside a domain that miss the angle bound, the area bound or the
// edge bound get a new vertex: unless the triangle is over the area bound,
// a point on the bisector of the shortest side no farther out than the
// circumcentre, the off-centre (for a too-small angle: the point that makes
// the new triangle on that side just meet the angle bound) and the size
// off-centre (the point that makes its other sides just within the edge
// bound); otherwise the circumcentre. A new vertex goes in by replacing its
// cavity with the fan from it. A candidate point that would encroach on a
// segment (lie in its diametral circle) or lies beyond one is not inserted;
// the segments are split instead. Segments split at their midpoint, or, when
// one end is an input vertex, at the power-of-two distance from it nearest
// the midpoint, so that segments meeting at a vertex are split on the same
// concentric shells and stop encroaching on each other. A triangle whose
// shortest side joins two segments meeting at an input angle below 60
// degrees is left as it is: no vertex could improve it without cascading.
// Refinement stops when no triangle needs work or at the vertex budget.
// Then, where there is an edge bound, every free vertex whose removal leaves
// all triangles around it within the bounds is taken out (the polygon
// around it retriangulated as constrained Delaunay).
#pragma once
#include <cstdint>
#include <vector>

#include "zel/mesh/triangulation_internal.h"

namespace zel::lib::detail {

struct MeshRefineSettings {
    double minAngle = 20;  // degrees; 0 for none
    double maxArea = 0;    // 0 for none
    double maxEdge = 0;
    int budget = 10000000;  // most vertices (the enclosing triangle's not counted)
    std::vector<double> domainMaxArea, domainMaxEdge;  // per domain, 0 for the global bound
};

class MeshRefiner {
public:
    MeshRefiner(MeshTriangulation& tr, const MeshRefineSettings& set);
    // Refines; returns 1 when the budget stopped it.
    int Run();
    // Whether triangle t lies next to an input angle below 60 degrees: its
    // shortest side joins two segments meeting at such an angle, or one of
    // its corners is an input vertex where constraints meet at one.
    bool NearSmallInputAngle(int t) const;

private:
    struct TriEntry {
        int t, a, b, c;
    };
    struct SegEntry {
        int h, u, w;
        bool forced;
    };

    double MaxArea(int domain) const;
    double MaxEdge(int domain) const;
    bool AngleBad(int t) const;
    bool AngleBad(const double* a, const double* b, const double* c) const;
    bool AreaBad(int t) const;
    bool SizeBad(int t) const;
    bool SizeBad(const double* a, const double* b, const double* c, int domain) const;
    int Coarsen();
    bool SkipSmallAngle(int t) const;
    bool Encroaches(int h, const double p[2]) const;
    bool LongEnough(int h) const;
    bool SplitPoint(int h, double p[2]) const;
    bool Splittable(int h) const;
    bool SegmentNeedsSplit(int h) const;
    void QueueTriangle(int t);
    void QueueSegment(int h, bool forced);
    void AfterInsert(int v);
    void SplitSegment(int h);
    void SplitTriangle(int t);
    bool BudgetLeft() const;
    void MarkSmallInputCorners() const;

    MeshTriangulation& m_tr;
    const MeshRefineSettings& m_set;
    double m_sin2 = 0;     // squared sine of the angle bound
    double m_tanHalf = 0;  // tangent of half the angle bound
    double m_floor = 0;    // sides shorter than this are not split further
    std::vector<TriEntry> m_tris;
    size_t m_triHead = 0;
    std::vector<SegEntry> m_segs;
    std::vector<int> m_cavity, m_stack, m_hits;
    std::vector<uint32_t> m_mark;  // per triangle: m_stamp when looked at by the current cavity
                                   // search and left out, m_stamp + 1 when in the cavity
    uint32_t m_stamp = 0;
    mutable std::vector<int8_t> m_smallCorner;  // per vertex, -1 not yet known
};

}  // namespace zel::lib::detail
