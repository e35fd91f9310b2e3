/*
 * Writes an MMesh as Gmsh MSH, VTK XML or a plain numbered table. Each writer first checks node
 * numbers with CheckNodes, builds the whole text in an Out buffer and hands it to a single atomic
 * write, so a mesh fault writes nothing. The MSH writer groups triangles by domain in an ordered
 * map and boundary edges by curve through EdgesByCurve. Entity tags, bounding boxes and element
 * blocks all come from those two groupings. write_mesh_file picks a writer from the name's suffix.
 */
#include "zel/mesh/mesh_io.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "zel/math/geometry.h"
#include "zel/platform/atomic_file.h"
#include "zel/platform/file.h"

namespace zel::lib {

namespace {

// Text built in memory, then written in one atomic replacement.
class Out {
public:
    // Formats into a 256-byte buffer. Longer output is cut to 255 characters, and a formatting
    // error or empty result adds nothing.
    void Put(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char buf[256];
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(buf, sizeof buf, format, args);
        va_end(args);
        // vsnprintf returns the length it wanted, which can exceed the buffer; the minimum keeps
        // the copy inside it and leaves out the terminating zero.
        if (n > 0) m_text.append(buf, static_cast<size_t>(std::min<int>(n, sizeof buf - 1)));
    }
    void Text(const char* s) { m_text += s; }
    // x, y and z = 0, with 17 significant digits.
    void Point(const DM_VTEX& p) { Put("%.17g %.17g 0\n", p.x, p.y); }
    // Returns 1 on success, otherwise 0 with error naming the path and the reason code that
    // WriteFileAtomic reported.
    int Write(const char* path, zel::CString& error) const {
        int why = 0;
        zel::platform::AtomicWriteOptions options;
        if (zel::platform::WriteFileAtomic(path, m_text, options, &why)) return 1;
        error.Format("cannot write %s: %s", path, zel::platform::FileErrorText(why));
        return 0;
    }

private:
    std::string m_text;
};

// Order 2 means 6-node triangles; every other order is treated as linear.
int NodesPerTriangle(const MMesh& m) { return m.GetOrder() == 2 ? 6 : 3; }
int NodesPerEdge(const MMesh& m) { return m.GetOrder() == 2 ? 3 : 2; }

// Every node number of the triangles and edges must name a node.
int CheckNodes(const MMesh& m, zel::CString& error) {
    const int n = m.GetNodes().GetCount(), nt = NodesPerTriangle(m), ne = NodesPerEdge(m);
    for (int t = 0; t < m.GetTriangles().GetCount(); ++t)
        for (int k = 0; k < nt; ++k) {
            const int v = m.GetTriangles()[t].node[k];
            if (v < 0 || v >= n) {
                // Only the first bad number is reported.
                error.Format("triangle %d: node %d out of range (%d nodes)", t, v, n);
                return 0;
            }
        }
    for (int e = 0; e < m.GetEdges().GetCount(); ++e)
        for (int k = 0; k < ne; ++k) {
            const int v = m.GetEdges()[e].node[k];
            if (v < 0 || v >= n) {
                error.Format("boundary edge %d: node %d out of range (%d nodes)", e, v, n);
                return 0;
            }
        }
    return 1;
}

// 2147483647 is the largest signed 32-bit value.
bool HasGroup(uint32_t curve) { return curve != 0 && curve <= 2147483647u; }

// The boundary edges once each (a side between two domains is listed once
// per domain), by curve, in the order first met.
struct CurveEdges {
    uint32_t curve;
    std::vector<int> edges;
};

// Duplicates are found by the sorted corner pair, so edges (4,9) and (9,4) count once and only the
// first keeps its place. slot maps a curve id to its index in out, which keeps curves in the order
// first met.
std::vector<CurveEdges> EdgesByCurve(const MMesh& m) {
    std::vector<CurveEdges> out;
    std::map<uint32_t, size_t> slot;
    std::map<std::pair<int, int>, bool> seen;
    const zel::MArray<MESH_EDGE>& edges = m.GetEdges();
    for (int e = 0; e < edges.GetCount(); ++e) {
        const int a = edges[e].node[0], b = edges[e].node[1];
        // Edges in no physical group are left out, as Gmsh leaves them out
        // of files with groups.
        if (!HasGroup(edges[e].curve)) continue;
        if (!seen.emplace(std::minmax(a, b), true).second) continue;
        auto it = slot.find(edges[e].curve);
        if (it == slot.end()) {
            it = slot.emplace(edges[e].curve, out.size()).first;
            out.push_back({edges[e].curve, {}});
        }
        out[it->second].edges.push_back(e);
    }
    return out;
}

struct Box {
    double minx = 0, miny = 0, maxx = 0, maxy = 0;
    bool any = false;
    // The first point sets every bound; a box that never gets a point stays at zero.
    void Add(const DM_VTEX& p) {
        if (!any) {
            minx = maxx = p.x;
            miny = maxy = p.y;
            any = true;
        }
        minx = std::min(minx, p.x);
        miny = std::min(miny, p.y);
        maxx = std::max(maxx, p.x);
        maxy = std::max(maxy, p.y);
    }
};

}  // namespace

// Uses only the three corner nodes, so a 6-node triangle's mid-side nodes play no part. The index
// is not checked.
double mesh_triangle_quality(const MMesh& mesh, int triangle) {
    const MESH_TRIANGLE& t = mesh.GetTriangles()[triangle];
    const zel::MArray<DM_VTEX>& n = mesh.GetNodes();
    const double a[2] = {n[t.node[0]].x, n[t.node[0]].y};
    const double b[2] = {n[t.node[1]].x, n[t.node[1]].y};
    const double c[2] = {n[t.node[2]].x, n[t.node[2]].y};
    return triangle_smallest_angle_2d(a, b, c);
}

int write_mesh_msh(const char* path, const MMesh& mesh, zel::CString& error) {
    if (!CheckNodes(mesh, error)) return 0;
    const zel::MArray<DM_VTEX>& nodes = mesh.GetNodes();
    const zel::MArray<MESH_TRIANGLE>& tris = mesh.GetTriangles();
    const zel::MArray<MESH_EDGE>& edges = mesh.GetEdges();
    const int nt = NodesPerTriangle(mesh), ne = NodesPerEdge(mesh);

    // Surfaces: the domains that have triangles, by position.
    std::map<int, std::vector<int>> byDomain;
    // Keyed by domain, so surfaces come out in rising domain order rather than the order met.
    for (int t = 0; t < tris.GetCount(); ++t) byDomain[tris[t].domain].push_back(t);
    const std::vector<CurveEdges> curves = EdgesByCurve(mesh);

    Out o;
    o.Text("$MeshFormat\n4.1 0 8\n$EndMeshFormat\n");
    // One physical name per domain that has triangles and one per curve group.
    int named = static_cast<int>(byDomain.size());
    named += static_cast<int>(curves.size());
    o.Put("$PhysicalNames\n%d\n", named);
    for (const auto& [d, list] : byDomain) o.Put("2 %d \"domain %d\"\n", d + 1, d + 1);
    for (const CurveEdges& c : curves) o.Put("1 %u \"curve %u\"\n", c.curve, c.curve);
    o.Text("$EndPhysicalNames\n");

    // Entities: curve k + 1 holds curves[k]; surface d + 1 holds domain d.
    o.Put("$Entities\n0 %zu %zu 0\n", curves.size(), byDomain.size());
    std::map<uint32_t, int> entityOf;  // curve id -> its curve entity
    for (size_t k = 0; k < curves.size(); ++k) {
        Box b;
        for (int e : curves[k].edges)
            for (int j = 0; j < ne; ++j) b.Add(nodes[edges[e].node[j]]);
        // Curve entity tag k + 1 and its box from every node of its edges, mid-side nodes
        // included.
        o.Put("%zu %.17g %.17g 0 %.17g %.17g 0 ", k + 1, b.minx, b.miny, b.maxx, b.maxy);
        // One physical tag, the curve id, then no bounding points.
        o.Put("1 %u 0\n", curves[k].curve);
        entityOf[curves[k].curve] = static_cast<int>(k + 1);
    }
    std::map<int, std::vector<int>> bounding;  // domain -> its curve entities
    for (const MESH_EDGE& e : edges)
        if (HasGroup(e.curve)) bounding[e.domain].push_back(entityOf[e.curve]);
    for (auto& [d, list] : bounding) {
        // Sorting then unique leaves each curve entity once per domain.
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    for (const auto& [d, list] : byDomain) {
        Box b;
        for (int t : list)
            for (int j = 0; j < nt; ++j) b.Add(nodes[tris[t].node[j]]);
        // Surface tag d + 1, its box, and one physical tag d + 1, followed by the count and tags
        // of its bounding curves.
        o.Put("%d %.17g %.17g 0 %.17g %.17g 0 1 %d ", d + 1, b.minx, b.miny, b.maxx, b.maxy, d + 1);
        // A domain with no grouped edges gets an empty list here and writes a count of 0.
        const std::vector<int>& bc = bounding[d];
        o.Put("%zu", bc.size());
        for (int c : bc) o.Put(" %d", c);
        o.Text("\n");
    }
    o.Text("$EndEntities\n");

    const int n = nodes.GetCount();
    // All nodes go in one block on the lowest surface tag, or on 1 when there are no triangles.
    const int firstSurface = byDomain.empty() ? 1 : byDomain.begin()->first + 1;
    // Blocks, nodes and lowest and highest node tag: "1 n 1 n", or "0 0 0 0" for an empty mesh.
    o.Put("$Nodes\n%d %d %d %d\n", n > 0 ? 1 : 0, n, n > 0 ? 1 : 0, n);
    if (n > 0) {
        // Dimension 2, the surface tag, not parametric, n nodes; the tags 1..n follow, then the
        // coordinates.
        o.Put("2 %d 0 %d\n", firstSurface, n);
        for (int i = 1; i <= n; ++i) o.Put("%d\n", i);
        for (const DM_VTEX& p : nodes) o.Point(p);
    }
    o.Text("$EndNodes\n");

    size_t lineCount = 0;
    for (const CurveEdges& c : curves) lineCount += c.edges.size();
    // Element tags run on without gaps across all blocks. For example, curves of 3 and 5 edges and
    // 10 triangles give a total of 18: lines take 1..8 and triangles 9..18.
    const size_t total = static_cast<size_t>(tris.GetCount()) + lineCount;
    o.Put("$Elements\n%zu %zu %d %zu\n", curves.size() + byDomain.size(), total, total > 0 ? 1 : 0,
          total);
    size_t tag = 0;
    for (size_t k = 0; k < curves.size(); ++k) {
        // Type 8 is the 3-node line and type 1 the 2-node line.
        o.Put("1 %zu %d %zu\n", k + 1, ne == 3 ? 8 : 1, curves[k].edges.size());
        for (int e : curves[k].edges) {
            o.Put("%zu", ++tag);
            // MSH numbers nodes from 1 and MMesh from 0.
            for (int j = 0; j < ne; ++j) o.Put(" %d", edges[e].node[j] + 1);
            o.Text("\n");
        }
    }
    for (const auto& [d, list] : byDomain) {
        // Type 9 is the 6-node triangle and type 2 the 3-node one.
        o.Put("2 %d %d %zu\n", d + 1, nt == 6 ? 9 : 2, list.size());
        for (int t : list) {
            o.Put("%zu", ++tag);
            for (int j = 0; j < nt; ++j) o.Put(" %d", tris[t].node[j] + 1);
            o.Text("\n");
        }
    }
    o.Text("$EndElements\n");
    return o.Write(path, error);
}

int write_mesh_vtu(const char* path, const MMesh& mesh, zel::CString& error) {
    if (!CheckNodes(mesh, error)) return 0;
    const zel::MArray<DM_VTEX>& nodes = mesh.GetNodes();
    const zel::MArray<MESH_TRIANGLE>& tris = mesh.GetTriangles();
    const int nt = NodesPerTriangle(mesh);
    Out o;
    o.Text(
        "<?xml version=\"1.0\"?>\n"
        "<VTKFile type=\"UnstructuredGrid\" version=\"1.0\" byte_order=\"LittleEndian\" "
        "header_type=\"UInt64\">\n<UnstructuredGrid>\n");
    o.Put("<Piece NumberOfPoints=\"%d\" NumberOfCells=\"%d\">\n", nodes.GetCount(),
          tris.GetCount());
    o.Text("<Points>\n<DataArray type=\"Float64\" NumberOfComponents=\"3\" format=\"ascii\">\n");
    for (const DM_VTEX& p : nodes) o.Point(p);
    o.Text(
        "</DataArray>\n</Points>\n<Cells>\n"
        "<DataArray type=\"Int64\" Name=\"connectivity\" format=\"ascii\">\n");
    for (const MESH_TRIANGLE& t : tris) {
        // VTK connectivity is zero-based, so node numbers go out unchanged.
        for (int j = 0; j < nt; ++j) o.Put(j ? " %d" : "%d", t.node[j]);
        o.Text("\n");
    }
    o.Text("</DataArray>\n<DataArray type=\"Int64\" Name=\"offsets\" format=\"ascii\">\n");
    // Each offset is where a cell's nodes end: with 3 nodes, cells end at 3, 6, 9 and so on.
    for (int t = 0; t < tris.GetCount(); ++t) o.Put("%lld\n", static_cast<long long>(t + 1) * nt);
    o.Text("</DataArray>\n<DataArray type=\"UInt8\" Name=\"types\" format=\"ascii\">\n");
    // 22 is VTK's quadratic triangle and 5 its linear one.
    for (int t = 0; t < tris.GetCount(); ++t) o.Text(nt == 6 ? "22\n" : "5\n");
    o.Text(
        "</DataArray>\n</Cells>\n<CellData Scalars=\"quality\">\n"
        "<DataArray type=\"Int32\" Name=\"domain\" format=\"ascii\">\n");
    for (const MESH_TRIANGLE& t : tris) o.Put("%d\n", t.domain + 1);
    o.Text("</DataArray>\n<DataArray type=\"Float64\" Name=\"quality\" format=\"ascii\">\n");
    // Smallest angle in degrees, one value per cell in cell order.
    for (int t = 0; t < tris.GetCount(); ++t) o.Put("%.17g\n", mesh_triangle_quality(mesh, t));
    o.Text("</DataArray>\n</CellData>\n</Piece>\n</UnstructuredGrid>\n</VTKFile>\n");
    return o.Write(path, error);
}

int write_mesh_table(const char* path, const MMesh& mesh, zel::CString& error) {
    if (!CheckNodes(mesh, error)) return 0;
    const zel::MArray<DM_VTEX>& nodes = mesh.GetNodes();
    const zel::MArray<MESH_TRIANGLE>& tris = mesh.GetTriangles();
    const zel::MArray<MESH_EDGE>& edges = mesh.GetEdges();
    const int nt = NodesPerTriangle(mesh), ne = NodesPerEdge(mesh);
    Out o;
    o.Put("# zel mesh table 1\norder %d\n", mesh.GetOrder());
    o.Put("nodes %d\n", nodes.GetCount());
    for (int i = 0; i < nodes.GetCount(); ++i) {
        o.Put("%d %.17g %.17g\n", i + 1, nodes[i].x, nodes[i].y);
    }
    o.Put("triangles %d\n", tris.GetCount());
    for (int t = 0; t < tris.GetCount(); ++t) {
        o.Put("%d %d", t + 1, tris[t].domain + 1);
        for (int j = 0; j < nt; ++j) o.Put(" %d", tris[t].node[j] + 1);
        o.Text("\n");
    }
    o.Put("edges %d\n", edges.GetCount());
    for (int e = 0; e < edges.GetCount(); ++e) {
        // Edge number, domain + 1, then the curve id as stored, 0 included.
        o.Put("%d %d %u", e + 1, edges[e].domain + 1, edges[e].curve);
        for (int j = 0; j < ne; ++j) o.Put(" %d", edges[e].node[j] + 1);
        o.Text("\n");
    }
    return o.Write(path, error);
}

int write_mesh_file(const char* path, const MMesh& mesh, zel::CString& error) {
    // A null path becomes an empty name, which has no suffix and so ends in the error below.
    std::string name = path ? path : "";
    // The suffix is taken from the last dot anywhere in the path, so "Mesh.MSH" gives ".msh" while
    // "out.d/mesh" gives ".d/mesh" and is refused.
    const size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".msh") return write_mesh_msh(path, mesh, error);
    if (ext == ".vtu") return write_mesh_vtu(path, mesh, error);
    if (ext == ".txt") return write_mesh_table(path, mesh, error);
    error.Format("%s: the name must end in .msh, .vtu or .txt", name.c_str());
    return 0;
}

}  // namespace zel::lib
