// Drawings shaped like real ones, generated for the benchmarks: each is a
// list of curves as point lists (two points: a straight curve; more: a curve
// flattened into chords), in the plane, in a fixed order from a fixed seed.
//
// - FloorPlan(k): k x k rooms of a tiled plan. Walls are closed polylines
//   with one bulged corner (an arc of chords), a door swing arc in every
//   room, a round column in one room of three, a furniture block inserted
//   (the same outline moved) in every other room, one wall of four drawn
//   twice (once reversed) and a long outer wall drawn as overlapping
//   collinear lines. About 40 curves a room.
// - IdenticalCircles(n): n copies of one circle, point for point.
// - ConcentricCircles(n): n circles around one centre, radii 1 + i / n.
// - TextClutter(k): k x k tiny closed outlines inside a frame (letter-like
//   rings, bars and L shapes a few thousandths of the frame across).
#pragma once
#include <cmath>
#include <random>
#include <vector>

#include "zel/region/curve_file.h"
#include "zel/region/domain_records.h"

namespace zel_bench {

using Curve = std::vector<zel::lib::DM_VTEX>;

// The drawing as the library's curves, numbered 1, 2, ... in order.
inline zel::MArray<zel::lib::DM_CURVE> ToCurves(const std::vector<Curve>& curves) {
    zel::MArray<zel::lib::DM_CURVE> drawn;
    for (size_t i = 0; i < curves.size(); ++i) {
        zel::lib::DM_CURVE c{static_cast<uint32_t>(i + 1), 0, {}};
        for (const zel::lib::DM_VTEX& p : curves[i]) c.points.Add(p);
        drawn.Add(c);
    }
    return drawn;
}

// An arc about (cx, cy) of radius r from angle a0 to a1 (radians), as
// `chords` chords.
inline Curve Arc(double cx, double cy, double r, double a0, double a1, int chords) {
    Curve c;
    for (int i = 0; i <= chords; ++i) {
        const double t = a0 + (a1 - a0) * i / chords;
        c.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
    }
    return c;
}

// A closed circle of `chords` chords that starts and ends at angle 0.
inline Curve Circle(double cx, double cy, double r, int chords) {
    Curve c = Arc(cx, cy, r, 0, 2 * M_PI, chords);
    c.back() = c.front();
    return c;
}

inline std::vector<Curve> FloorPlan(int k) {
    constexpr double kRoom = 5.0, kWall = 0.2;
    std::mt19937 rng(static_cast<unsigned>(k));
    std::vector<Curve> out;
    auto line = [&](double x0, double y0, double x1, double y1) {
        out.push_back({{x0, y0}, {x1, y1}});
    };
    // The furniture block: a table and four chairs, placed by moving it.
    std::vector<Curve> block;
    block.push_back({{0, 0}, {1.2, 0}, {1.2, 0.8}, {0, 0.8}, {0, 0}});
    for (int s = 0; s < 4; ++s)
        block.push_back(Circle(-0.3 + 1.8 * (s % 2), 0.2 + 0.4 * (s / 2), 0.15, 16));
    for (int j = 0; j < k; ++j)
        for (int i = 0; i < k; ++i) {
            const double x = i * kRoom + kWall, y = j * kRoom + kWall;
            const double w = kRoom - 2 * kWall;
            // The room's inner wall face with a bulged corner at its top right.
            Curve wall{{x, y}, {x + w, y}, {x + w, y + w - 1}};
            const Curve bulge = Arc(x + w - 1, y + w - 1, 1, 0, M_PI / 2, 12);
            wall.insert(wall.end(), bulge.begin() + 1, bulge.end());
            wall.push_back({x, y + w});
            wall.push_back({x, y});
            out.push_back(wall);
            if ((i + j) % 4 == 0) {  // one wall drawn again, reversed
                Curve again(wall.rbegin(), wall.rend());
                out.push_back(again);
            }
            // The door: a leaf line and its swing arc from the bottom wall.
            const double dx = x + 0.5 + (rng() % 100) / 100.0;
            line(dx, y, dx, y + 0.9);
            out.push_back(Arc(dx, y, 0.9, M_PI / 2, 0, 12));
            line(dx + 0.9, y, dx + 0.9, y + 0.1);  // the jamb
            if ((i + 2 * j) % 3 == 0) out.push_back(Circle(x + w / 2, y + w / 2, 0.25, 32));
            if ((i + j) % 2 == 1)
                for (const Curve& c : block) {
                    Curve moved = c;
                    for (auto& p : moved) {
                        p.x += x + 1.5;
                        p.y += y + 1.6;
                    }
                    out.push_back(moved);
                }
        }
    // The outer wall face: overlapping collinear lines along each side.
    const double span = k * kRoom;
    for (double t = 0; t < span; t += kRoom) {
        const double e = std::min(span, t + 1.5 * kRoom);
        line(t, 0, e, 0);
        line(t, span, e, span);
        line(0, t, 0, e);
        line(span, t, span, e);
    }
    return out;
}

inline std::vector<Curve> IdenticalCircles(int n) {
    return std::vector<Curve>(static_cast<size_t>(n), Circle(0, 0, 1, 64));
}

inline std::vector<Curve> ConcentricCircles(int n) {
    std::vector<Curve> out;
    for (int i = 0; i < n; ++i) out.push_back(Circle(0, 0, 1 + double(i) / n, 64));
    return out;
}

inline std::vector<Curve> TextClutter(int k) {
    std::vector<Curve> out;
    const double cell = 1.0, h = 0.004;
    out.push_back({{-1, -1}, {k + 1.0, -1}, {k + 1.0, k + 1.0}, {-1, k + 1.0}, {-1, -1}});
    for (int j = 0; j < k; ++j)
        for (int i = 0; i < k; ++i) {
            const double x = i * cell, y = j * cell;
            switch ((i + 3 * j) % 3) {
                case 0:  // a ring: outline and counter
                    out.push_back(Circle(x, y, 2 * h, 12));
                    out.push_back(Circle(x, y, h, 8));
                    break;
                case 1:  // a bar
                    out.push_back({{x, y}, {x + h, y}, {x + h, y + 4 * h}, {x, y + 4 * h}, {x, y}});
                    break;
                default:  // an L
                    out.push_back({{x, y},
                                   {x + 3 * h, y},
                                   {x + 3 * h, y + h},
                                   {x + h, y + h},
                                   {x + h, y + 4 * h},
                                   {x, y + 4 * h},
                                   {x, y}});
            }
        }
    return out;
}

}  // namespace zel_bench
