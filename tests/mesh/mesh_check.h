// Independent checks of a mesh against the domains it was made from: each one
// recomputes its property from the nodes and triangles alone.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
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

inline MESH_RING MakeRing(const std::vector<DM_VTEX>& pts,
                          const std::vector<uint32_t>& curves = {}) {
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
inline void CheckMesh(const MMesh& m, const std::vector<TestDomain>& doms, const char* what,
                      bool domainsToo = true) {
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
    if (!domainsToo) return;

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

// Segment a-b is a union of boundary edges of domain d: a chain of them,
// each with both ends on the segment (within tol, for merged points and
// split points off the exact line by rounding), runs from a to b.
inline void CheckSegmentCovered(const MMesh& m, int d, DM_VTEX a, DM_VTEX b, double tol) {
    const auto& nodes = m.GetNodes();
    double len = std::hypot(b.x - a.x, b.y - a.y);
    if (len <= tol) return;
    auto along = [&](DM_VTEX p) {
        return ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / len;
    };
    auto off = [&](DM_VTEX p) {
        return std::fabs((p.x - a.x) * (b.y - a.y) - (p.y - a.y) * (b.x - a.x)) / len;
    };
    std::multimap<int, int> next;  // node -> neighbours along boundary edges of d
    int start = -1;
    for (const auto& e : m.GetEdges()) {
        if (e.domain != d) continue;
        next.insert({e.node[0], e.node[1]});
        next.insert({e.node[1], e.node[0]});
    }
    for (const auto& [n, o] : next)
        if (std::hypot(nodes[n].x - a.x, nodes[n].y - a.y) <= tol) start = n;
    ASSERT_GE(start, 0) << "segment start (" << a.x << "," << a.y << ") not a node of domain " << d;
    int cur = start;
    double covered = 0;
    for (;;) {
        if (std::hypot(nodes[cur].x - b.x, nodes[cur].y - b.y) <= tol) break;
        // The neighbour ahead on the segment that turns least away from it.
        int best = -1;
        double bestSlope = 0;
        auto range = next.equal_range(cur);
        for (auto it = range.first; it != range.second; ++it) {
            DM_VTEX p = nodes[it->second];
            double step = along(p) - along(nodes[cur]);
            if (step <= 0 || off(p) > tol || along(p) > len + tol) continue;
            double slope = off(p) / step;
            if (best < 0 || slope < bestSlope) {
                best = it->second;
                bestSlope = slope;
            }
        }
        ASSERT_GE(best, 0) << "segment (" << a.x << "," << a.y << ")-(" << b.x << "," << b.y
                           << ") broken at (" << nodes[cur].x << "," << nodes[cur].y
                           << ") in domain " << d;
        covered += std::hypot(nodes[best].x - nodes[cur].x, nodes[best].y - nodes[cur].y);
        cur = best;
    }
    EXPECT_NEAR(covered, len, 4 * tol);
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

struct Segment {
    DM_VTEX a, b;
};

// A square [-1, 1]^2 with extra points on its sides (exactly collinear runs),
// some pulled inward, a repeated corner and a nearly coincident one; star
// holes around (+-0.4, +-0.4), sometimes two square holes touching at the
// origin, sometimes a hole with a tiny side; segments and points in the
// free strip x in [0.6, 0.85], some crossing.
struct RandomCase {
    TestDomain dom;
    std::vector<Segment> segs;
    std::vector<DM_VTEX> points;

    // Scales by s and moves by off.
    void Map(double s, DM_VTEX off) {
        auto map = [&](DM_VTEX& p) { p = {p.x * s + off.x, p.y * s + off.y}; };
        for (auto& p : dom.outer) map(p);
        for (auto& h : dom.holes)
            for (auto& p : h) map(p);
        for (auto& g : segs) {
            map(g.a);
            map(g.b);
        }
        for (auto& p : points) map(p);
    }
    void AddTo(zel::lib::MMesher& m) const {
        ASSERT_EQ(zel_test::AddTo(m, dom), 0);
        for (const Segment& s : segs) ASSERT_EQ(m.AddSegment(0, s.a, s.b, 9), 1);
        for (const DM_VTEX& p : points) ASSERT_EQ(m.AddPoint(0, p), 1);
    }
};

inline RandomCase MakeRandomCase(std::mt19937& rng) {
    std::uniform_real_distribution<double> u(0, 1);
    RandomCase c;
    auto& out = c.dom.outer;
    const DM_VTEX corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int side = 0; side < 4; ++side) {
        DM_VTEX a = corners[side], b = corners[(side + 1) % 4];
        out.push_back(a);
        if (u(rng) < 0.3) out.push_back(a);  // a repeated point
        if (u(rng) < 0.3) out.push_back({a.x + 1e-13 * (b.x - a.x), a.y + 1e-13 * (b.y - a.y)});
        int k = static_cast<int>(u(rng) * 6);
        std::vector<double> ts;
        for (int i = 0; i < k; ++i) ts.push_back(0.05 + 0.9 * u(rng));
        std::sort(ts.begin(), ts.end());
        for (double t : ts) {
            DM_VTEX p{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
            // Sides are axis-parallel, so these points are exactly on them
            // unless pulled inward.
            if (side % 2 == 0)
                p.x = a.x + std::round(t * 1024) / 1024 * (b.x - a.x);
            else
                p.y = a.y + std::round(t * 1024) / 1024 * (b.y - a.y);
            if (u(rng) < 0.25) {
                double pull = 0.1 * u(rng);
                p.x -= pull * (p.x > 0.999 ? 1 : p.x < -0.999 ? -1 : 0);
                p.y -= pull * (p.y > 0.999 ? 1 : p.y < -0.999 ? -1 : 0);
            }
            if (out.back().x != p.x || out.back().y != p.y) out.push_back(p);
        }
    }
    const DM_VTEX centres[4] = {{-0.4, -0.4}, {0.4, -0.4}, {0.4, 0.4}, {-0.4, 0.4}};
    for (const DM_VTEX& ctr : centres) {
        if (u(rng) < 0.3) continue;
        int n = 3 + static_cast<int>(u(rng) * 8);
        std::vector<DM_VTEX> h;
        for (int i = 0; i < n; ++i) {
            double ang = 2 * M_PI * (i + 0.8 * u(rng)) / n;
            double r = 0.05 + 0.1 * u(rng);
            h.push_back({ctr.x + r * std::cos(ang), ctr.y + r * std::sin(ang)});
        }
        if (u(rng) < 0.3) {  // a tiny side
            DM_VTEX q = h[0];
            h.insert(h.begin() + 1, {q.x + 1e-7 * (h[1].x - q.x), q.y + 1e-7 * (h[1].y - q.y)});
        }
        if (u(rng) < 0.5) std::reverse(h.begin(), h.end());
        c.dom.holes.push_back(h);
    }
    if (u(rng) < 0.5) {  // two holes touching at one corner
        c.dom.holes.push_back({{-0.2, -0.2}, {0, -0.2}, {0, 0}, {-0.2, 0}});
        c.dom.holes.push_back({{0, 0}, {0, 0.2}, {0.2, 0.2}, {0.2, 0}});
    }
    int ns = static_cast<int>(u(rng) * 5);
    for (int i = 0; i < ns; ++i)
        c.segs.push_back({{0.6 + 0.25 * u(rng), -0.85 + 1.7 * u(rng)},
                          {0.6 + 0.25 * u(rng), -0.85 + 1.7 * u(rng)}});
    int np = static_cast<int>(u(rng) * 20);
    for (int i = 0; i < np; ++i) c.points.push_back({0.6 + 0.25 * u(rng), -0.85 + 1.7 * u(rng)});
    return c;
}

}  // namespace zel_test
