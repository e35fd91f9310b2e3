// Independent checks of a mesh against the domains it was made from: each one
// recomputes its property from the nodes and triangles alone.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "zel/math/predicates.h"
#include "zel/mesh/MMesher.h"

namespace zel_test {

using zel::MArray;
using zel::lib::DM_VTEX;
using zel::lib::MESH_RING;
using zel::lib::MESH_RING_EDGE;
using zel::lib::MMesh;

struct TestDomain {
    std::vector<DM_VTEX> outer;
    std::vector<std::vector<DM_VTEX>> holes;
    std::vector<uint32_t> outerCurves;  // empty or one per outer point
};

inline MESH_RING MakeRing(const std::vector<DM_VTEX>& pts, const std::vector<uint32_t>& curves = {}) {
    MESH_RING r;
    for (const DM_VTEX& p : pts) r.points.Add(p);
    for (uint32_t c : curves) r.edges.Add(MESH_RING_EDGE{c, 0, 0, 0});
    return r;
}

inline int AddTo(zel::lib::MMesher& m, const TestDomain& d) {
    MArray<MESH_RING> holes;
    for (const auto& h : d.holes) holes.Add(MakeRing(h));
    return m.AddDomain(MakeRing(d.outer, d.outerCurves), holes);
}

inline double RingArea(const std::vector<DM_VTEX>& r) {
    double a = 0;
    for (size_t i = 0; i < r.size(); ++i) {
        // Relative to the first point, so that far-off coordinates keep their digits.
        double px = r[i].x - r[0].x, py = r[i].y - r[0].y;
        double qx = r[(i + 1) % r.size()].x - r[0].x, qy = r[(i + 1) % r.size()].y - r[0].y;
        a += px * qy - qx * py;
    }
    return 0.5 * a;
}

// Crossing-number test; points on the ring count as outside (a centroid of a
// triangle never lies on an input ring).
inline bool InRing(const std::vector<DM_VTEX>& r, DM_VTEX p) {
    bool in = false;
    for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
        const DM_VTEX& a = r[i];
        const DM_VTEX& b = r[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

inline const double* XY(const MArray<DM_VTEX>& n, int i) { return &n[i].x; }

inline double TriArea(const MMesh& m, int t) {
    const auto& n = m.GetNodes();
    const auto& tri = m.GetTriangles()[t];
    const DM_VTEX& a = n[tri.node[0]];
    const DM_VTEX& b = n[tri.node[1]];
    const DM_VTEX& c = n[tri.node[2]];
    return 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
}

inline DM_VTEX Centroid(const MMesh& m, int t) {
    const auto& n = m.GetNodes();
    const auto& tri = m.GetTriangles()[t];
    DM_VTEX c{0, 0};
    for (int i = 0; i < 3; ++i) {
        c.x += n[tri.node[i]].x / 3;
        c.y += n[tri.node[i]].y / 3;
    }
    return c;
}

// Counter-clockwise corners, every side shared by at most two triangles
// with opposite directions, and every side between two triangles that is
// not a boundary edge locally Delaunay (exact in-circle test). Then the
// domain labels: each triangle's centroid lies in its domain, outside its
// holes, and the triangle areas of a domain sum to its area.
inline void CheckMesh(const MMesh& m, const std::vector<TestDomain>& doms, const char* what) {
    SCOPED_TRACE(what);
    const auto& nodes = m.GetNodes();
    const auto& tris = m.GetTriangles();
    std::set<std::pair<int, int>> constrained;
    for (const auto& e : m.GetEdges()) {
        constrained.insert({e.node[0], e.node[1]});
        constrained.insert({e.node[1], e.node[0]});
    }
    std::map<std::pair<int, int>, std::pair<int, int>> side;  // directed side -> (triangle, corner)
    int bad = 0;
    for (int t = 0; t < tris.GetCount(); ++t) {
        const int* v = tris[t].node;
        if (zel::lib::orient_2d(XY(nodes, v[0]), XY(nodes, v[1]), XY(nodes, v[2])) <= 0) ++bad;
        for (int i = 0; i < 3; ++i) {
            auto key = std::make_pair(v[i], v[(i + 1) % 3]);
            EXPECT_FALSE(side.count(key)) << "side used twice in one direction";
            side[key] = {t, (i + 2) % 3};
        }
    }
    EXPECT_EQ(bad, 0) << "triangles not counter-clockwise";
    int notDelaunay = 0;
    for (const auto& [key, tc] : side) {
        auto it = side.find({key.second, key.first});
        if (it == side.end() || constrained.count(key)) continue;
        int apex = tris[it->second.first].node[it->second.second];
        const int* v = tris[tc.first].node;
        if (zel::lib::in_circle_2d(XY(nodes, v[0]), XY(nodes, v[1]), XY(nodes, v[2]),
                                   XY(nodes, apex)) > 0)
            ++notDelaunay;
    }
    EXPECT_EQ(notDelaunay, 0) << "sides not locally Delaunay";

    std::vector<double> area(doms.size(), 0.0);
    int misplaced = 0;
    for (int t = 0; t < tris.GetCount(); ++t) {
        int d = tris[t].domain;
        ASSERT_GE(d, 0);
        ASSERT_LT(d, static_cast<int>(doms.size()));
        area[d] += TriArea(m, t);
        DM_VTEX c = Centroid(m, t);
        bool in = InRing(doms[d].outer, c);
        for (const auto& h : doms[d].holes) in = in && !InRing(h, c);
        if (!in) ++misplaced;
    }
    EXPECT_EQ(misplaced, 0) << "triangles outside their domain or in a hole";
    for (size_t d = 0; d < doms.size(); ++d) {
        double expect = std::fabs(RingArea(doms[d].outer));
        for (const auto& h : doms[d].holes) expect -= std::fabs(RingArea(h));
        EXPECT_NEAR(area[d], expect, 1e-9 * std::fabs(RingArea(doms[d].outer))) << "domain " << d;
    }
}

// Segment a-b is a union of boundary edges of domain d: the boundary edges
// with both ends on it (within tol, for merged and split points) cover
// exactly its length.
inline void CheckSegmentCovered(const MMesh& m, int d, DM_VTEX a, DM_VTEX b, double tol) {
    const auto& nodes = m.GetNodes();
    double len = std::hypot(b.x - a.x, b.y - a.y);
    if (len <= tol) return;
    auto onSeg = [&](DM_VTEX p) {
        double along = ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / len;
        double dist = std::fabs((p.x - a.x) * (b.y - a.y) - (p.y - a.y) * (b.x - a.x)) / len;
        return along > -tol && along < len + tol && dist <= tol;
    };
    double covered = 0;
    std::set<std::pair<int, int>> seen;
    for (const auto& e : m.GetEdges()) {
        if (e.domain != d) continue;
        auto key = std::minmax(e.node[0], e.node[1]);
        if (seen.count(key)) continue;
        if (onSeg(nodes[e.node[0]]) && onSeg(nodes[e.node[1]])) {
            seen.insert(key);
            const DM_VTEX& p = nodes[e.node[0]];
            const DM_VTEX& q = nodes[e.node[1]];
            covered += std::hypot(q.x - p.x, q.y - p.y);
        }
    }
    EXPECT_NEAR(covered, len, 4 * tol) << "segment (" << a.x << "," << a.y << ")-(" << b.x << ","
                                       << b.y << ") in domain " << d;
}

inline void CheckRingsCovered(const MMesh& m, const std::vector<TestDomain>& doms, double tol) {
    for (size_t d = 0; d < doms.size(); ++d) {
        auto ring = [&](const std::vector<DM_VTEX>& r) {
            for (size_t i = 0; i < r.size(); ++i)
                CheckSegmentCovered(m, static_cast<int>(d), r[i], r[(i + 1) % r.size()], tol);
        };
        ring(doms[d].outer);
        for (const auto& h : doms[d].holes) ring(h);
    }
}

}  // namespace zel_test
