// Domains of a DXF drawing handed to the mesher: ring edges tagged with their
// curve, edges of arcs, circles and bulges with the true centre (also after
// noding cut them), and quadratic nodes of those edges on the drawn circle.
#include "zel/mesh/mesh_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using zel::MArray;
using zel::lib::DM_CURVE;
using zel::lib::DM_VTEX;
using zel::lib::MESH_CURVE_TAGS;
using zel::lib::MESH_RING;
using zel::lib::MESH_RING_EDGE;

TEST(MeshInput, ArcCentreThroughThreePoints) {
    struct Case {
        const char* what;
        double cx, cy, r, from, sweep;
        int points;
        bool closed;
        double tol = 1e-9;  // of the radius
    };
    const Case cases[] = {
        {"quarter arc", 1, 2, 3, 0.3, M_PI / 2, 5, false},
        {"three points", -4, 0.5, 0.25, 2.0, 1.0, 3, false},
        {"whole circle", 10, -10, 2, 0.7, 2 * M_PI, 24, true},
        // The points themselves hold only about 1e-10 here.
        {"tiny arc far out", 1e6, 1e6, 1e-5, 1.0, 0.5, 4, false, 1e-4},
        {"huge arc", 0, 0, 1e7, -0.2, 0.1, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MArray<DM_VTEX> p;
        for (int i = 0; i < c.points; ++i) {
            const double a = c.from + c.sweep * i / (c.points - 1);
            p.Add({c.cx + c.r * std::cos(a), c.cy + c.r * std::sin(a)});
        }
        if (c.closed) p[c.points - 1] = p[0];
        DM_VTEX o{};
        ASSERT_TRUE(zel::lib::mesh_arc_centre(p, o));
        EXPECT_NEAR(o.x, c.cx, c.tol * c.r);
        EXPECT_NEAR(o.y, c.cy, c.tol * c.r);
    }
    MArray<DM_VTEX> line, two;
    for (int i = 0; i < 5; ++i) line.Add({double(i), 2.0 * i});
    two.Add({0, 0});
    two.Add({1, 1});
    DM_VTEX o{};
    EXPECT_FALSE(zel::lib::mesh_arc_centre(line, o));
    EXPECT_FALSE(zel::lib::mesh_arc_centre(two, o));
}

// A 40 x 20 plate whose right side is a bulge (centre (40, 10)), with a bolt
// circle (centre (15, 10), radius 5) cut by a line across it, and a slot
// closed by an ARC (centre (30, 5), radius 2) and a line.
const char kPlate[] =
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLWPOLYLINE\n5\nA1\n8\nPLATE\n90\n4\n70\n1\n"
    "10\n0\n20\n0\n10\n40\n20\n0\n42\n1\n10\n40\n20\n20\n10\n0\n20\n20\n"
    "0\nCIRCLE\n5\nB2\n8\nHOLES\n10\n15\n20\n10\n40\n5\n"
    "0\nLINE\n5\nC3\n8\nHOLES\n10\n15\n20\n3\n11\n15\n21\n17\n"
    "0\nARC\n5\nD4\n8\nHOLES\n10\n30\n20\n5\n40\n2\n50\n0\n51\n180\n"
    "0\nLINE\n5\nE5\n8\nHOLES\n10\n28\n20\n5\n11\n32\n21\n5\n"
    "0\nENDSEC\n0\nEOF\n";

struct Prepared {
    zel::lib::MDxfReader reader;
    MArray<DM_CURVE> curves;
    MArray<zel::lib::NODED_PIECE> pieces;
    zel::lib::MDomainGeometry geometry;
    MESH_CURVE_TAGS tags;
};

void Prepare(Prepared& p) {
    p.reader.SetChordTolerance(0.01);
    ASSERT_TRUE(p.reader.ReadText(kPlate)) << p.reader.GetError().GetString();
    zel::lib::MCurveNoder noder;
    noder.Run(p.reader.GetCurves(), p.curves, p.pieces);
    zel::lib::MDomainMaker maker;
    zel::lib::add_curves(maker, p.curves);
    maker.MakeDomain();
    p.geometry.Build(maker, p.curves);
    zel::lib::mesh_curve_tags(p.curves, p.pieces, p.reader.GetCurves(), &p.reader, p.tags);
}

// The circle an edge of a curve read from this entity must carry; false for
// a straight entity.
bool TrueCentre(const zel::lib::DXF_SOURCE& s, DM_VTEX& c, double& r) {
    if (s.handle == "B2") {
        c = {15, 10}, r = 5;
    } else if (s.handle == "D4") {
        c = {30, 5}, r = 2;
    } else if (s.handle == "A1" && s.segment == 1) {
        c = {40, 10}, r = 10;
    } else {
        return false;
    }
    return true;
}

TEST(MeshInput, EdgesCarryTheirCurveAndTheDrawnCircle) {
    Prepared p;
    Prepare(p);
    ASSERT_EQ(p.geometry.GetCount(), 4);  // plate, two half discs, the slot
    int arcs = 0, straight = 0;
    for (const zel::lib::DM_DOMAIN_SHAPE& shape : p.geometry.GetDomains()) {
        MESH_RING outer;
        MArray<MESH_RING> holes;
        zel::lib::mesh_domain_rings(shape, p.tags, outer, holes);
        ASSERT_EQ(holes.GetCount(), shape.holes.GetCount());
        holes.Add(outer);
        for (int h = 0; h < holes.GetCount(); ++h) {
            const MESH_RING& ring = holes[h];
            const zel::lib::DM_RING& from = h + 1 < holes.GetCount() ? shape.holes[h] : shape.outer;
            ASSERT_EQ(ring.points.GetCount(), from.points.GetCount());
            ASSERT_EQ(ring.edges.GetCount(), ring.points.GetCount());
            for (int i = 0; i < ring.edges.GetCount(); ++i) {
                const MESH_RING_EDGE& e = ring.edges[i];
                ASSERT_EQ(e.curve, from.edgeCurves[i]);
                const auto source = p.reader.GetSource(p.pieces[int(e.curve) - 1].parent);
                DM_VTEX c;
                double r;
                if (TrueCentre(source, c, r)) {
                    ++arcs;
                    ASSERT_EQ(e.arc, 1) << zel::lib::MDxfReader::CurveName(source).GetString();
                    EXPECT_NEAR(e.cx, c.x, 1e-9);
                    EXPECT_NEAR(e.cy, c.y, 1e-9);
                } else {
                    ++straight;
                    EXPECT_EQ(e.arc, 0) << zel::lib::MDxfReader::CurveName(source).GetString();
                }
            }
        }
    }
    EXPECT_GT(arcs, 50);
    EXPECT_EQ(straight, 7);  // 3 plate sides, the chord twice, the slot's line twice
}

TEST(MeshInput, QuadraticNodesOfArcEdgesLieOnTheDrawnCircle) {
    Prepared p;
    Prepare(p);
    zel::lib::MMesher mesher;
    ASSERT_EQ(zel::lib::add_mesh_domains(mesher, p.geometry, p.tags), 1)
        << mesher.GetError().GetString();
    mesher.SetOrder(2);
    mesher.SetMinAngle(25);
    zel::lib::MMesh mesh;
    ASSERT_EQ(mesher.Run(mesh), 1) << mesher.GetError().GetString();
    ASSERT_EQ(mesh.GetOrder(), 2);
    const MArray<DM_VTEX>& nodes = mesh.GetNodes();
    // A mid-side node lies on the circle when both ends do, else (an end cut
    // by noding, on a chord) between the ends' distances from the centre.
    int onArc = 0;
    for (const zel::lib::MESH_EDGE& e : mesh.GetEdges()) {
        const auto source = p.reader.GetSource(p.pieces[int(e.curve) - 1].parent);
        DM_VTEX c;
        double R;
        if (!TrueCentre(source, c, R) || e.node[2] < 0) continue;
        auto radius = [&](int n) { return std::hypot(nodes[n].x - c.x, nodes[n].y - c.y); };
        const double r0 = radius(e.node[0]), r1 = radius(e.node[1]), rm = radius(e.node[2]);
        EXPECT_GE(rm, std::min(r0, r1) - 1e-9 * R);
        EXPECT_LE(rm, std::max(r0, r1) + 1e-9 * R);
        if (std::fabs(r0 - R) < 1e-9 * R && std::fabs(r1 - R) < 1e-9 * R) {
            EXPECT_NEAR(rm, R, 1e-9 * R);
            ++onArc;
        }
    }
    EXPECT_GT(onArc, 50);
    // The triangles cover the domains.
    double area = 0, covered = 0;
    for (const auto& d : p.geometry.GetDomains()) area += d.area;
    for (const zel::lib::MESH_TRIANGLE& t : mesh.GetTriangles()) {
        const DM_VTEX &a = nodes[t.node[0]], &b = nodes[t.node[1]], &c = nodes[t.node[2]];
        covered += ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
    }
    EXPECT_NEAR(covered, area, 1e-9 * area);
}

}  // namespace
