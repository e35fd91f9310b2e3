// MDomainGeometry::LabelPoint, where a domain's label goes: it passes
// over most grid points and edges by bounds, and must still pick exactly the
// point a plain scan picks: every grid point inside the outer ring and out of
// every hole (by MGeomFunc::IsPointInPolygon), the one farthest from every
// edge (by distance_segment_point_2d), the first in column order among equals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "zel/math/MGeomFunc.h"
#include "zel/math/geometry.h"
#include "zel/region/MDomainGeometry.h"

namespace {

using Point = zel::lib::DM_VTEX;
using Ring = std::vector<Point>;

Point PlainScan(const Ring& outer, const std::vector<Ring>& holes) {
    auto polygon = [](const Ring& ring) {
        zel::MArray<T_POINT2D> p;
        for (const Point& q : ring) p.Add(T_POINT2D{q.x, q.y});
        return p;
    };
    std::vector<zel::MArray<T_POINT2D>> rings{polygon(outer)};
    for (const Ring& h : holes) rings.push_back(polygon(h));
    double minx = outer[0].x, maxx = minx, miny = outer[0].y, maxy = miny;
    for (const Point& p : outer) {
        minx = std::min(minx, p.x), maxx = std::max(maxx, p.x);
        miny = std::min(miny, p.y), maxy = std::max(maxy, p.y);
    }
    Point best{(minx + maxx) / 2, (miny + maxy) / 2};
    double bestClearance = -1;
    for (int i = 0; i < 17; ++i) {
        for (int j = 0; j < 17; ++j) {
            const T_POINT2D p{minx + (maxx - minx) * (i + 0.5) / 17, miny + (maxy - miny) * (j + 0.5) / 17};
            bool in = zel::lib::MGeomFunc::IsPointInPolygon(p, rings[0]) != 0;
            for (size_t h = 1; in && h < rings.size(); ++h)
                in = !zel::lib::MGeomFunc::IsPointInPolygon(p, rings[h]);
            if (!in) continue;
            double c = std::numeric_limits<double>::max();
            for (const auto& r : rings) {
                for (int k = 0; k < r.GetCount(); ++k) {
                    const double a[2] = {r[k].x, r[k].y};
                    const double b[2] = {r[(k + 1) % r.GetCount()].x, r[(k + 1) % r.GetCount()].y};
                    const double at[2] = {p.x, p.y};
                    c = std::min(c, zel::lib::distance_segment_point_2d(a, b, at));
                }
            }
            if (c > bestClearance) {
                bestClearance = c;
                best = {p.x, p.y};
            }
        }
    }
    return best;
}

// A ring closed, its first point repeated, as LabelPoint weighs its edges.
Ring Closed(Ring r) {
    r.push_back(r.front());
    return r;
}

Ring Shifted(const Ring& r, double dx, double dy) {
    Ring s;
    for (const Point& p : r) s.push_back({p.x + dx, p.y + dy});
    return s;
}

struct Case {
    std::string name;
    Ring outer;
    std::vector<Ring> holes;
};

void ExpectSameAsPlainScan(const Case& c) {
    SCOPED_TRACE(c.name);
    const Point want = PlainScan(c.outer, c.holes);
    // The domain's rings as MDomainGeometry holds them: not closed.
    auto ring = [](const Ring& closed) {
        zel::lib::DM_RING r;
        for (size_t i = 0; i + 1 < closed.size(); ++i) r.points.Add(closed[i]);
        return r;
    };
    zel::lib::DM_DOMAIN_SHAPE shape{ring(c.outer), {}, 0, 0};
    for (const Ring& h : c.holes) shape.holes.Add(ring(h));
    const Point got = zel::lib::MDomainGeometry::LabelPoint(shape);
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
}

TEST(DomainLabelPoint, PicksThePointAPlainScanPicks) {
    const Ring room = Closed({{0, 0}, {34, 0}, {34, 20}, {32, 23}, {29, 24}, {0, 24}});
    const Ring square = Closed({{0, 0}, {17, 0}, {17, 17}, {0, 17}});
    const std::vector<Case> cases = {
        {"room with a round hole and a diamond hole",
         room,
         {Closed({{20, 12}, {19, 13}, {18, 12}, {19, 11}}), Closed({{6, 6}, {10, 6}, {10, 9}, {6, 9}})}},
        // Equal clearances on all sides: the first in column order wins.
        {"square", square, {}},
        // Hole edges through grid points (x = 8.5, y = 4.5): on an edge is
        // not inside the hole.
        {"hole edges through grid points", square, {Closed({{8.5, 4.5}, {12.5, 4.5}, {12.5, 12.5}, {8.5, 12.5}})}},
        // Points within about 4e-5 of the base's length from it count as on
        // it (distance 0), far beyond the base's bounds being near.
        {"long flat triangle", Closed({{0, 0}, {1e6, 0}, {5e5, 100}}), {}},
        // The same beside a ragged top of short edges: a point nearer the
        // top than the base still lies on the base for the library.
        {"long base under a ragged top", [] {
             Ring r{{0, 0}, {1e6, 0}};
             for (int k = 0; k <= 50; ++k) r.push_back({1e6 - k * 2e4, 60.0 + (k % 2)});
             return Closed(r);
         }(), {}},
        {"far from the origin", Shifted(room, 3.7e7, -1.2e7), {Shifted(Closed({{6, 6}, {10, 6}, {10, 9}}), 3.7e7, -1.2e7)}},
        {"repeated and collapsed points", Closed({{0, 0}, {0, 0}, {10, 0}, {10, 0}, {10, 7}, {0, 7}}), {}},
        {"hole covering the middle", square, {Closed({{1, 1}, {16, 1}, {16, 16}, {1, 16}})}},
    };
    for (const Case& c : cases) ExpectSameAsPlainScan(c);

    // Random star-shaped rings with small holes, some of them crossing the
    // outer ring or each other.
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<double> unit(0, 1);
    auto star = [&](double cx, double cy, double radius, int sides) {
        Ring r;
        for (int k = 0; k < sides; ++k) {
            const double a = 2 * M_PI * k / sides, s = radius * (0.3 + 0.7 * unit(rng));
            r.push_back({cx + s * std::cos(a), cy + s * std::sin(a)});
        }
        return Closed(r);
    };
    for (int n = 0; n < 200; ++n) {
        Case c{"random " + std::to_string(n), star(0, 0, 100, 3 + n % 40), {}};
        const int holes = n % 5;
        for (int h = 0; h < holes; ++h)
            c.holes.push_back(star(160 * unit(rng) - 80, 160 * unit(rng) - 80, 5 + 25 * unit(rng), 3 + h * 3));
        ExpectSameAsPlainScan(c);
    }
}

}  // namespace
