// Mesh files read back by an independent reader (meshio, run by the system's
// python3): the same nodes bit for bit, the same elements, domains, curve
// groups and qualities; the text table by its documented layout; failed
// writes leave the old file.
#include "zel/mesh/mesh_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/read_file.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using zel::lib::DM_VTEX;
using zel::lib::MESH_EDGE;
using zel::lib::MESH_TRIANGLE;
using zel::lib::MMesh;

std::string G(double v) {
    char t[40];
    std::snprintf(t, sizeof t, "%.17g", v);
    return t;
}

// Two domains side by side: a unit square (two triangles, domain 0) and a
// square with a far-off, awkward coordinate (domain 1), sharing the side
// x = 1. Boundary edges carry curves 7 (bottom, both domains), 8 (the shared
// side, listed once per domain), 9 (the rest) and 0 (one untagged edge).
// Order 2 adds mid-side nodes, one of them off the straight side as on an arc.
MMesh TwoSquares(int order) {
    MMesh m;
    m.SetOrder(order);
    auto& n = m.GetNodes();
    for (DM_VTEX p : {DM_VTEX{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2.000000000000001, 0}, {2, 1}})
        n.Add(p);
    auto tri = [&](int a, int b, int c, int d) {
        MESH_TRIANGLE t{{a, b, c, -1, -1, -1}, d};
        m.GetTriangles().Add(t);
    };
    tri(0, 1, 2, 0);
    tri(0, 2, 3, 0);
    tri(1, 4, 5, 1);
    tri(1, 5, 2, 1);
    auto edge = [&](int a, int b, int d, uint32_t c) {
        MESH_EDGE e{{a, b, -1}, d, c};
        m.GetEdges().Add(e);
    };
    edge(0, 1, 0, 7);
    edge(1, 2, 0, 8);
    edge(2, 3, 0, 9);
    edge(3, 0, 0, 0);
    edge(1, 4, 1, 7);
    edge(4, 5, 1, 9);
    edge(5, 2, 1, 9);
    edge(2, 1, 1, 8);
    if (order == 2) {
        // One mid node per distinct side, shared by the triangles and edges on it.
        std::map<std::pair<int, int>, int> mid;
        auto midOf = [&](int a, int b) {
            const std::pair<int, int> key{std::min(a, b), std::max(a, b)};
            auto it = mid.find(key);
            if (it != mid.end()) return it->second;
            DM_VTEX p{(n[a].x + n[b].x) / 2, (n[a].y + n[b].y) / 2};
            if (key == std::pair<int, int>{0, 3}) p.x -= 0.1;  // bulging out, as on an arc
            const int k = n.Add(p);
            mid[key] = k;
            return k;
        };
        for (MESH_TRIANGLE& t : m.GetTriangles())
            for (int s = 0; s < 3; ++s) t.node[3 + s] = midOf(t.node[s], t.node[(s + 1) % 3]);
        for (MESH_EDGE& e : m.GetEdges()) e.node[2] = midOf(e.node[0], e.node[1]);
    }
    return m;
}

class MeshFiles : public ::testing::Test {
protected:

    // The python3 that has meshio, or "" (the test is then skipped).
    static std::string Python() {
        for (const char* p : {"/usr/bin/python3", "python3"}) {
            const std::string cmd = std::string(p) + " -c 'import meshio' >/dev/null 2>&1";
            if (std::system(cmd.c_str()) == 0) return p;
        }
        return "";
    }

    // What meshio reads from each file, as text: points, cell blocks, cell
    // data and named groups, numbers as %.17g. One python run for all files,
    // as starting it costs a second or more.
    std::vector<std::string> ReadBack(const std::string& python,
                                      const std::vector<fs::path>& files) {
        const fs::path script = m_dir / "read.py", out = m_dir / "read.out",
                       err = m_dir / "read.err";
        std::ofstream(script) << R"(import sys, meshio
for f in sys.argv[1:]:
    m = meshio.read(f)
    o = ["points %d" % len(m.points)]
    o += ["%.17g %.17g %.17g" % tuple(p) for p in m.points]
    for b in m.cells:
        o.append("cells %s %d" % (b.type, len(b.data)))
        o += [" ".join(str(int(v)) for v in c) for c in b.data]
    for name in sorted(m.cell_data):
        if name == "gmsh:geometrical":
            continue
        o.append("data %s" % name)
        for a in m.cell_data[name]:
            o.append(" ".join("%.17g" % v for v in a))
    for name in sorted(m.field_data):
        o.append("group %s %s" % (name, " ".join(str(int(v)) for v in m.field_data[name])))
    print("@file")
    print("\n".join(o))
)";
        std::string cmd = python + " " + script.string();
        for (const fs::path& f : files) cmd += " " + f.string();
        cmd += " > " + out.string() + " 2> " + err.string();
        const int rc = std::system(cmd.c_str());
        EXPECT_EQ(rc, 0) << zel::test::ReadWholeFile(err.string());
        std::vector<std::string> texts;
        std::istringstream in(zel::test::ReadWholeFile(out.string()));
        for (std::string line; std::getline(in, line);) {
            if (line == "@file")
                texts.emplace_back();
            else if (!texts.empty() && !line.empty())  // the reader prints blank lines
                texts.back() += line + "\n";
        }
        texts.resize(files.size());
        return texts;
    }

    // Writes the two-square mesh of order 1 and of order 2 to files ending in
    // suffix and compares what meshio reads back with expected(mesh, order).
    template <class Expected>
    void CheckReadBack(const char* suffix, Expected expected) {
        const std::string python = Python();
        if (python.empty()) GTEST_SKIP() << "python3 with meshio not found";
        std::vector<fs::path> files;
        std::vector<std::string> wants;
        for (int order : {1, 2}) {
            SCOPED_TRACE("order " + std::to_string(order));
            const MMesh m = TwoSquares(order);
            const fs::path file = m_dir / ("two" + std::to_string(order) + suffix);
            zel::CString error;
            ASSERT_EQ(zel::lib::write_mesh_file(file.c_str(), m, error), 1) << error.GetString();
            files.push_back(file);
            wants.push_back(expected(m, order));
        }
        EXPECT_EQ(ReadBack(python, files), wants);
    }

    zel::test::ScratchDir m_scratch{"zel-mesh-io"};
    const fs::path m_dir = m_scratch.path();
};

std::string Points(const MMesh& m) {
    std::string s = "points " + std::to_string(m.GetNodes().GetCount()) + "\n";
    for (const DM_VTEX& p : m.GetNodes()) s += G(p.x) + " " + G(p.y) + " 0\n";
    return s;
}

std::string Nodes(const int* node, int count) {
    std::string s;
    for (int j = 0; j < count; ++j) s += (j ? " " : "") + std::to_string(node[j]);
    return s + "\n";
}

TEST_F(MeshFiles, MshReadBackWithDomainsAndCurveGroups) {
    CheckReadBack(".msh", [](const MMesh& m, int order) {
        // Line blocks by curve in the order first met (7, 8, 9; the untagged
        // edge is in no group and left out), each side once; then the
        // triangles by domain.
        const int ne = order == 2 ? 3 : 2, nt = order == 2 ? 6 : 3;
        const char* line = order == 2 ? "line3" : "line";
        const char* tri = order == 2 ? "triangle6" : "triangle";
        const auto& E = m.GetEdges();
        const auto& T = m.GetTriangles();
        std::string want = Points(m);
        const std::vector<std::vector<int>> blocks{{0, 4}, {1}, {2, 5, 6}};
        for (const auto& b : blocks) {
            want += std::string("cells ") + line + " " + std::to_string(b.size()) + "\n";
            for (int e : b) want += Nodes(E[e].node, ne);
        }
        for (int d : {0, 1}) {
            want += std::string("cells ") + tri + " 2\n";
            for (int t : {2 * d, 2 * d + 1}) want += Nodes(T[t].node, nt);
        }
        // Physical tags per block: curves 7, 8, 9, domains 1 and 2.
        want += "data gmsh:physical\n7 7\n8\n9 9 9\n1 1\n2 2\n";
        want +=
            "group curve 7 7 1\ngroup curve 8 8 1\ngroup curve 9 9 1\n"
            "group domain 1 1 2\ngroup domain 2 2 2\n";
        return want;
    });
}

TEST_F(MeshFiles, VtuReadBackWithDomainAndQuality) {
    CheckReadBack(".vtu", [](const MMesh& m, int order) {
        const int nt = order == 2 ? 6 : 3;
        std::string want = Points(m);
        want += std::string("cells ") + (order == 2 ? "triangle6" : "triangle") + " 4\n";
        for (const MESH_TRIANGLE& t : m.GetTriangles()) want += Nodes(t.node, nt);
        want += "data domain\n1 1 2 2\n";
        // Smallest angles: 45 degrees in every half square (a hair off where
        // the node is far off).
        want += "data quality\n";
        for (int t = 0; t < 4; ++t) {
            const double q = zel::lib::mesh_triangle_quality(m, t);
            EXPECT_NEAR(q, 45, 1e-9);
            want += (t ? " " : "") + G(q);
        }
        return want + "\n";
    });
}

TEST_F(MeshFiles, TableAndRefusals) {
    const MMesh m = TwoSquares(2);
    const fs::path file = m_dir / "two.TXT";
    zel::CString error;
    ASSERT_EQ(zel::lib::write_mesh_file(file.c_str(), m, error), 1) << error.GetString();
    const std::string text = zel::test::ReadWholeFile(file.string());
    EXPECT_EQ(text.rfind("# zel mesh table 1\norder 2\nnodes 15\n1 0 0\n2 1 0\n", 0), 0u) << text;
    EXPECT_NE(text.find("\n5 2.0000000000000009 0\n"), std::string::npos);
    EXPECT_NE(text.find("\ntriangles 4\n1 1 1 2 3 7 8 9\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nedges 8\n1 1 7 1 2 7\n"), std::string::npos) << text;

    // A wrong suffix, a bad node number and a folder that does not exist are
    // refused; the file written before stays as it was.
    MMesh broken = m;
    broken.GetTriangles()[1].node[4] = 99;
    struct Case {
        fs::path path;
        const MMesh* mesh;
        const char* says;
    };
    const Case cases[] = {{m_dir / "two.stl", &m, "must end in .msh, .vtu or .txt"},
                          {file, &broken, "triangle 1: node 99 out of range"},
                          {m_dir / "no" / "such.vtu", &m, "cannot write"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        error.Empty();
        EXPECT_EQ(zel::lib::write_mesh_file(c.path.c_str(), *c.mesh, error), 0);
        EXPECT_NE(std::string(error.GetString()).find(c.says), std::string::npos)
            << error.GetString();
    }
    EXPECT_EQ(zel::test::ReadWholeFile(file.string()), text);
}

}  // namespace
