// Square cells of the plane, for finding points close to a point: the cell of
// a coordinate and a hash of cell keys. The domain maker merges end points
// through them (MDomainMaker.h holds its cells) and the curve noder snaps end
// points through them. Not part of zel.h.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

namespace zel::lib {

// The cell of coordinate v for cells of the given size; far coordinates are
// clamped to the last cell so that every finite value has a key.
inline int64_t GridCell(double v, double size) {
    const double t = std::floor(v / size);
    if (t > 4e18) return static_cast<int64_t>(4e18);
    if (t < -4e18) return static_cast<int64_t>(-4e18);
    return static_cast<int64_t>(t);
}

struct GridCellHash {
    size_t operator()(const std::pair<int64_t, int64_t>& c) const noexcept {
        return std::hash<int64_t>()(
            static_cast<int64_t>(static_cast<uint64_t>(c.first) * 0x9E3779B97F4A7C15ull) ^
            c.second);
    }
};

}  // namespace zel::lib
