// Domains for the mesh benchmarks, shaped like what hosts mesh: a plate with
// rows of round holes (their edges tagged as arcs), and a coastline-like
// polygon - jagged at every scale, with islands as holes. Plain rings of
// points, so that any mesher can be fed from them.
#pragma once
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "zel/mesh/MMesher.h"

namespace zel_bench {

struct MeshBenchRing {
    std::vector<zel::lib::DM_VTEX> points;
    std::vector<zel::lib::MESH_RING_EDGE> edges;  // one per point
};

struct MeshBenchDomain {
    MeshBenchRing outer;
    std::vector<MeshBenchRing> holes;
    int Segments() const {
        size_t n = outer.points.size();
        for (const auto& h : holes) n += h.points.size();
        return static_cast<int>(n);
    }
};

inline double RingArea(const MeshBenchRing& r) {
    double a = 0;
    const auto& p = r.points;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& q = p[(i + 1) % p.size()];
        a += (p[i].x - p[0].x) * (q.y - p[0].y) - (q.x - p[0].x) * (p[i].y - p[0].y);
    }
    return 0.5 * a;
}

// Area of the domain: outer ring less its holes.
inline double DomainArea(const MeshBenchDomain& d) {
    double a = std::fabs(RingArea(d.outer));
    for (const auto& h : d.holes) a -= std::fabs(RingArea(h));
    return a;
}

// Circle of n sides tagged as arcs of curve `curve`, clockwise when cw.
inline MeshBenchRing Circle(double cx, double cy, double r, int n, uint32_t curve, bool cw) {
    MeshBenchRing ring;
    for (int i = 0; i < n; ++i) {
        double a = 2 * M_PI * i / n * (cw ? -1 : 1);
        ring.points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        ring.edges.push_back({curve, 1, cx, cy});
    }
    return ring;
}

// A 200 x 100 plate with holesX x holesY round holes of 48 sides; the sides
// carry curves 1 to 4, hole k curve 10 + k.
inline MeshBenchDomain Plate(int holesX = 8, int holesY = 4) {
    MeshBenchDomain d;
    const double W = 200, H = 100;
    const zel::lib::DM_VTEX corners[4] = {{0, 0}, {W, 0}, {W, H}, {0, H}};
    for (int i = 0; i < 4; ++i) {
        d.outer.points.push_back(corners[i]);
        d.outer.edges.push_back({static_cast<uint32_t>(1 + i), 0, 0, 0});
    }
    double dx = W / holesX, dy = H / holesY, r = 0.3 * std::min(dx, dy);
    for (int j = 0; j < holesY; ++j)
        for (int i = 0; i < holesX; ++i)
            d.holes.push_back(Circle((i + 0.5) * dx, (j + 0.5) * dy, r, 48,
                                     static_cast<uint32_t>(10 + j * holesX + i), true));
    return d;
}

// A coastline of about `segments` sides around (0, 0), radius about 1000:
// a star-shaped polygon whose radius is a sum of octaves of random-phase
// waves with amplitudes falling as frequency^-0.7, so it is jagged at every
// scale (sharp capes, narrow bays) yet never crosses itself; plus `islands`
// holes of 20 to 200 sides on a grid well inside it.
inline MeshBenchDomain Coastline(int segments, int islands, uint32_t seed = 1) {
    MeshBenchDomain d;
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    const int octaves = 14;
    double phase[octaves][2];
    for (auto& p : phase) p[0] = 2 * M_PI * u(rng), p[1] = 2 * M_PI * u(rng);
    double norm = 0;
    for (int k = 0; k < octaves; ++k) norm += std::pow(2.0, -0.7 * k);
    for (int i = 0; i < segments; ++i) {
        double t = 2 * M_PI * i / segments;
        double r = 0;
        for (int k = 0; k < octaves; ++k) {
            double f = std::pow(2.0, k);
            r += std::pow(2.0, -0.7 * k) *
                 (std::sin(f * t + phase[k][0]) + std::cos((f + 1) * t + phase[k][1])) / 2;
        }
        r = 1000 * (1 + 0.3 * r / norm);  // between 700 and 1300
        d.outer.points.push_back({r * std::cos(t), r * std::sin(t)});
        d.outer.edges.push_back({1, 0, 0, 0});
    }
    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(islands))));
    double cell = 900.0 / std::max(side, 1);  // islands within the square of half-size 450
    for (int k = 0; k < islands; ++k) {
        double cx = -450 + (k % side + 0.5) * cell, cy = -450 + (k / side + 0.5) * cell;
        int n = 20 + static_cast<int>(u(rng) * 180);
        MeshBenchRing ring;
        for (int i = 0; i < n; ++i) {
            double t = -2 * M_PI * i / n;
            double r = 0.3 * cell * (0.6 + 0.4 * u(rng));
            ring.points.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
            ring.edges.push_back({static_cast<uint32_t>(100 + k), 0, 0, 0});
        }
        d.holes.push_back(std::move(ring));
    }
    return d;
}

inline zel::lib::MESH_RING ToRing(const MeshBenchRing& r) {
    zel::lib::MESH_RING ring;
    for (const auto& p : r.points) ring.points.Add(p);
    for (const auto& e : r.edges) ring.edges.Add(e);
    return ring;
}

inline int AddTo(zel::lib::MMesher& m, const MeshBenchDomain& d) {
    zel::MArray<zel::lib::MESH_RING> holes;
    for (const auto& h : d.holes) holes.Add(ToRing(h));
    return m.AddDomain(ToRing(d.outer), holes);
}

}  // namespace zel_bench
