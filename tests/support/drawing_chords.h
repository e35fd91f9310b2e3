// A drawing's flattened curves as a GEOS pipeline gets them, shared by the
// drawings test and the drawings benchmark: end points joined as the domain
// maker joins them (closer than 1e-8 in x and in y: to the first such end),
// so that a ring drawn with a last point 1e-14 off its first closes for GEOS
// too, then each curve's chords. Also the drawing placed or drawn otherwise
// (ZEL_DRAWINGS_TRANSFORM), as drawings of the same kinds from elsewhere
// would come.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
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

// A change of the curves as read, the same for every pipeline compared:
//   shift:D   D added to every x and y (far from the origin);
//   scale:F   every coordinate times F;
//   rotate:A  turned A degrees about the origin;
//   twice     every curve drawn again after all of them, its points reversed;
// or several of them, separated by commas and done in order
// (shift:1e6,rotate:30 moves a drawing far off, then turns it there, so that
// its points carry the rounding errors of turning far-off coordinates).
// Named by ZEL_DRAWINGS_TRANSFORM; none when it is unset or empty.
struct DrawingTransform {
    enum Kind { kShift, kScale, kRotate, kTwice };
    struct Step {
        Kind kind;
        double value;
    };
    std::vector<Step> steps;

    // The transform named by text; false (and none) when text names none
    // of the above.
    bool Parse(const std::string& text) {
        steps.clear();
        if (text.empty()) return true;
        for (size_t from = 0; from <= text.size();) {
            size_t to = text.find(',', from);
            if (to == std::string::npos) to = text.size();
            Step step{};
            if (!ParseStep(text.substr(from, to - from), step)) {
                steps.clear();
                return false;
            }
            steps.push_back(step);
            from = to + 1;
        }
        return true;
    }

    // From ZEL_DRAWINGS_TRANSFORM; false when it is set to something unknown.
    bool FromEnvironment() {
        const char* text = std::getenv("ZEL_DRAWINGS_TRANSFORM");
        return Parse(text ? text : "");
    }

    // How much lengths grow: the factor for a chord tolerance.
    double LengthFactor() const {
        double factor = 1;
        for (const Step& step : steps)
            if (step.kind == kScale) factor *= std::fabs(step.value);
        return factor;
    }

    void Apply(zel::MArray<zel::lib::DM_CURVE>& curves) const {
        for (const Step& step : steps) ApplyStep(step, curves);
    }

private:
    static bool ParseStep(const std::string& text, Step& step) {
        if (text == "twice") {
            step = {kTwice, 0};
            return true;
        }
        const size_t colon = text.find(':');
        if (colon == std::string::npos || colon + 1 == text.size()) return false;
        const std::string what = text.substr(0, colon);
        char* end = nullptr;
        const double v = std::strtod(text.c_str() + colon + 1, &end);
        if (*end != '\0' || !std::isfinite(v)) return false;
        if (what == "shift") step = {kShift, v};
        else if (what == "scale" && v != 0) step = {kScale, v};
        else if (what == "rotate") step = {kRotate, v};
        else return false;
        return true;
    }

    static void ApplyStep(const Step& step, zel::MArray<zel::lib::DM_CURVE>& curves) {
        using zel::lib::DM_CURVE;
        using zel::lib::DM_VTEX;
        if (step.kind == kTwice) {
            const int n = curves.GetCount();
            uint32_t next = 0;
            for (const DM_CURVE& c : curves) next = std::max(next, c.id + 1);
            for (int i = 0; i < n; ++i) {
                DM_CURVE again = curves[i];
                again.id = next++;
                const int m = again.points.GetCount();
                for (int k = 0; k < m / 2; ++k) std::swap(again.points[k], again.points[m - 1 - k]);
                curves.Add(again);
            }
            return;
        }
        const double pi = 3.14159265358979323846, value = step.value;
        const double c = std::cos(value * pi / 180), s = std::sin(value * pi / 180);
        for (DM_CURVE& curve : curves) {
            for (DM_VTEX& p : curve.points) {
                if (step.kind == kShift) p = {p.x + value, p.y + value};
                if (step.kind == kScale) p = {p.x * value, p.y * value};
                if (step.kind == kRotate) p = {c * p.x - s * p.y, s * p.x + c * p.y};
            }
        }
    }
};

}  // namespace zel_test
