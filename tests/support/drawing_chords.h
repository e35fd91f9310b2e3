// A drawing's flattened curves as a GEOS pipeline gets them, shared by the
// drawings test and the drawings benchmark: end points joined as the domain
// maker joins them (closer than 1e-8 in x and in y: to the first such end),
// so that a ring drawn with a last point 1e-14 off its first closes for GEOS
// too, then each curve's chords.
#pragma once
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "zel/frame/MArray.h"
#include "zel/region/curve_file.h"
#include "zel/region/grid_cells.h"

namespace zel_test {

// The curves with every first and last point moved onto the first end met
// before it that lies within 1e-8 in x and in y.
inline void JoinCurveEnds(zel::MArray<zel::lib::DM_CURVE>& curves) {
    using zel::lib::DM_VTEX;
    const double gap = 1e-8;
    std::unordered_map<std::pair<int64_t, int64_t>, std::vector<DM_VTEX>, zel::lib::GridCellHash>
        kept;
    auto join = [&](DM_VTEX& p) {
        const int64_t cx = zel::lib::GridCell(p.x, gap), cy = zel::lib::GridCell(p.y, gap);
        for (int64_t i = cx - 1; i <= cx + 1; ++i) {
            for (int64_t j = cy - 1; j <= cy + 1; ++j) {
                auto it = kept.find({i, j});
                if (it == kept.end()) continue;
                for (const DM_VTEX& q : it->second) {
                    if (std::fabs(q.x - p.x) < gap && std::fabs(q.y - p.y) < gap) {
                        p = q;
                        return;
                    }
                }
            }
        }
        kept[{cx, cy}].push_back(p);
    };
    for (zel::lib::DM_CURVE& c : curves) {
        if (c.points.GetCount() < 2) continue;
        join(c.points[0]);
        join(c.points[c.points.GetCount() - 1]);
    }
}

// Calls chord(x1, y1, x2, y2) for every chord of every curve, in order.
template <class Chord>
void ForEachChord(const zel::MArray<zel::lib::DM_CURVE>& curves, Chord chord) {
    for (const zel::lib::DM_CURVE& c : curves)
        for (int k = 0; k + 1 < c.points.GetCount(); ++k)
            chord(c.points[k].x, c.points[k].y, c.points[k + 1].x, c.points[k + 1].y);
}

}  // namespace zel_test
