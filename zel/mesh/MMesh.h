// zel::lib::MMesh: a triangle mesh of planar domains, as the mesher makes it
// and the mesh writers read it.
//
// Nodes are positions in the plane; a triangle names its three corner nodes
// counter-clockwise and, in a quadratic (6-node) mesh, the mid-side nodes of
// its sides n0-n1, n1-n2 and n2-n0 (-1 in a linear mesh). Every triangle
// carries the domain it lies in. Boundary edges are the triangle sides that
// lie on an input ring or segment; each carries the host's curve it lies on,
// so loads and supports can be put on what was drawn.
//
// A plain value: copies are deep. Thread use: one thread at a time.
#pragma once
#include <cstdint>

#include "zel/frame/MArray.h"
#include "zel/region/domain_records.h"

namespace zel::lib {

// One triangle: corner nodes counter-clockwise, then the mid-side nodes of
// the sides 0-1, 1-2 and 2-0 (-1 when the mesh is linear).
struct MESH_TRIANGLE {
    int node[6];
    int domain;  // the domain it lies in: position of the domain given to the mesher
};

// A triangle side on an input ring or segment: its end nodes, its mid-side
// node (-1 when the mesh is linear), the domain whose triangle has it (a
// side between two domains appears once per domain) and the curve it lies
// on (the tag given with the input edge; 0 when it has none).
struct MESH_EDGE {
    int node[3];
    int domain;
    uint32_t curve;
};

class MMesh {
public:
    // 1 for 3-node triangles, 2 for 6-node triangles.
    int GetOrder() const { return m_order; }
    void SetOrder(int order) { m_order = order == 2 ? 2 : 1; }

    zel::MArray<DM_VTEX>& GetNodes() { return m_nodes; }
    const zel::MArray<DM_VTEX>& GetNodes() const { return m_nodes; }
    zel::MArray<MESH_TRIANGLE>& GetTriangles() { return m_triangles; }
    const zel::MArray<MESH_TRIANGLE>& GetTriangles() const { return m_triangles; }
    zel::MArray<MESH_EDGE>& GetEdges() { return m_edges; }
    const zel::MArray<MESH_EDGE>& GetEdges() const { return m_edges; }

    void Clear()
    {
        m_order = 1;
        m_nodes.RemoveAll();
        m_triangles.RemoveAll();
        m_edges.RemoveAll();
    }

private:
    int m_order = 1;
    zel::MArray<DM_VTEX> m_nodes;
    zel::MArray<MESH_TRIANGLE> m_triangles;
    zel::MArray<MESH_EDGE> m_edges;
};

}  // namespace zel::lib
