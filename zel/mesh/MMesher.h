// zel::lib::MMesher: quality triangle meshes of planar domains.
//
// The host adds domains (an outer ring and its holes, as the domain maker
// gives them) and optionally points and segments inside them that the mesh
// must contain, sets the bounds and calls Run. The mesh is a constrained
// Delaunay triangulation of all domains at once, so a side shared by two
// domains is meshed once and the two meshes conform along it. Refinement then
// inserts vertices (off-centres of bad triangles, split points of segments)
// until every triangle meets the angle and size bounds, the vertex budget is
// reached, or the only triangles left are next to input corners too sharp to
// be improved.
//
// Geometric decisions (sides, in-circle) use exact predicates; the one
// tolerance is the merging of input points closer than 1e-11 of the input's
// extent. Segments that cross are split at their crossing. Segments are only
// ever split, never moved; sides from splitting a ring edge keep its curve.
//
// Lifecycle: add input, set bounds, Run; Clear forgets input and settings.
// Thread use: one thread at a time per mesher; separate meshers are independent.
#pragma once
#include <cstdint>

#include "zel/export.h"
#include "zel/frame/MArray.h"
#include "zel/mesh/MMesh.h"
#include "zel/platform/CString.h"
#include "zel/region/domain_records.h"

namespace zel::lib {

// Tag of one ring edge (point i -> point i + 1, the last back to the first):
// the host's curve it lies on (0: none) and, when arc is 1, the circle it
// lies on (centre cx, cy; radius = distance of the edge's ends from it), so
// quadratic mid-side nodes can be put on the curve.
struct MESH_RING_EDGE {
    uint32_t curve;
    int arc;
    double cx, cy;
};

// One closed ring: its points in order, the last not repeated; edges empty
// (all untagged, straight) or one per point.
struct MESH_RING {
    zel::MArray<DM_VTEX> points;
    zel::MArray<MESH_RING_EDGE> edges;
};

// What the last Run did.
struct MESH_REPORT {
    int nodes, triangles;
    double minAngle, meanAngle;  // degrees: the smallest angle of all triangles, and the
                                 // mean over triangles of each one's smallest angle
    int belowBound;              // triangles whose smallest angle is below the bound
    int belowNearSmallInput;     // ... of them, next to a small input angle (cannot be met)
    int budgetReached;           // 1 when the vertex budget stopped refinement
    int mergedPoints;            // input points merged as (nearly) coincident: moved onto
                                 // another point within the merge distance (exact
                                 // repeats, such as a corner shared by neighbouring
                                 // domains, are the same point and not counted)
    int splitCrossings;          // crossing constraints split at their crossing
};

class ZEL_API MMesher {
public:
    MMesher();

    // Adds a domain (outer ring, any orientation, and its holes, any
    // orientation); returns its position 0, 1, ... or -1 with the error set
    // (a ring of fewer than 3 points, a tag array of the wrong length, a
    // coordinate that is not finite).
    int AddDomain(const MESH_RING& outer, const zel::MArray<MESH_RING>& holes);
    // A point or a segment inside a domain that the mesh must contain; 1 when
    // taken, 0 with the error set (no such domain, a coordinate not finite).
    // Where it lies decides the triangles it touches; parts outside every
    // domain are dropped.
    int AddPoint(int domain, DM_VTEX p);
    int AddSegment(int domain, DM_VTEX a, DM_VTEX b, uint32_t curve);
    void SetMinAngle(double degrees);  // default 20; 0 for no refinement by angle
    void SetMaxArea(double area);      // 0 (default): no bound
    void SetMaxEdge(double length);    // 0 (default): no bound
    void SetDomainMaxArea(int domain, double area);
    void SetDomainMaxEdge(int domain, double length);
    void SetOrder(int order);         // 1 (default) or 2
    void SetVertexBudget(int count);  // most nodes refinement may reach (default 10,000,000)
    // Meshes every domain added: 1 done (the mesh valid and conforming even
    // when a bound was not met: see the report), 0 failed with the error set.
    int Run(MMesh& mesh);
    const MESH_REPORT& GetReport() const;
    const zel::CString& GetError() const;
    void Clear();

private:
    struct DOMAIN_INPUT {
        MESH_RING outer;
        zel::MArray<MESH_RING> holes;
        double maxArea, maxEdge;
    };
    struct SEGMENT_INPUT {
        int domain;
        DM_VTEX a, b;
        uint32_t curve;
    };
    struct POINT_INPUT {
        int domain;
        DM_VTEX p;
    };

    zel::MArray<DOMAIN_INPUT> m_domains;
    zel::MArray<SEGMENT_INPUT> m_segments;
    zel::MArray<POINT_INPUT> m_points;
    double m_minAngle = 20;
    double m_maxArea = 0;
    double m_maxEdge = 0;
    int m_order = 1;
    int m_budget = 10000000;
    MESH_REPORT m_report{};
    zel::CString m_error;
};

}  // namespace zel::lib
