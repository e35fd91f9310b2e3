// Square cells of the plane, for finding points close to a point: the cell of
// a coordinate and a hash of cell keys. The domain maker merges end points
// through them (MDomainMaker.h holds its cells) and the curve noder snaps end
// points through them. Not part of zel.h.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace zel::lib {

// A point's coordinates, bit for bit, mixed into hash h (FNV-1a steps of 64
// bits): points that are the same to the last bit hash alike.
inline uint64_t HashPointBits(uint64_t h, double x, double y) {
    uint64_t bx, by;
    std::memcpy(&bx, &x, sizeof bx);
    std::memcpy(&by, &y, sizeof by);
    h = (h ^ bx) * 0x100000001B3ull;
    return (h ^ by) * 0x100000001B3ull;
}

// The cell of a coordinate already in cell units (t = v / size, or v times
// a precomputed 1 / size: any scaling that never decreases with v keeps
// neighbouring cells neighbours); far coordinates are clamped to the last
// cell so that every finite value has a key.
inline int64_t GridCellScaled(double t) {
    if (t > 4e18) return static_cast<int64_t>(4e18);
    if (t < -4e18) return static_cast<int64_t>(-4e18);
    // floor(t), without a call to the library's floor: the cast rounds
    // toward zero, one too high below zero but for whole numbers.
    const int64_t i = static_cast<int64_t>(t);
    return t < static_cast<double>(i) ? i - 1 : i;
}

// The cell of coordinate v for cells of the given size.
inline int64_t GridCell(double v, double size) { return GridCellScaled(v / size); }

struct GridCellHash {
    size_t operator()(const std::pair<int64_t, int64_t>& c) const noexcept {
        return std::hash<int64_t>()(
            static_cast<int64_t>(static_cast<uint64_t>(c.first) * 0x9E3779B97F4A7C15ull) ^
            c.second);
    }
};

// Lists of ints by cell, in one open-addressed table and one array of
// entries, sized once for the number of entries expected: no allocation per
// cell and no rehash, which matters on the small inputs where a hash map of
// vectors costs more than the search itself. Each cell's list keeps
// insertion order.
class CellLists {
public:
    explicit CellLists(size_t expected) {
        size_t n = 16;
        while (n < 2 * expected) n *= 2;
        m_slots.assign(n, Slot{});
        m_entries.reserve(expected);
    }

    // Calls f(value) for the cell's entries in insertion order until f
    // returns true; returns whether it did.
    template <class F>
    bool Find(int64_t cx, int64_t cy, F&& f) const {
        const Slot& s = m_slots[SlotOf(cx, cy)];
        for (int e = s.head; e >= 0; e = m_entries[static_cast<size_t>(e)].next)
            if (f(m_entries[static_cast<size_t>(e)].value)) return true;
        return false;
    }

    void Add(int64_t cx, int64_t cy, int value) {
        if (2 * (m_used + 1) > m_slots.size()) Grow();
        Slot& s = m_slots[SlotOf(cx, cy)];
        const int e = static_cast<int>(m_entries.size());
        m_entries.push_back({value, -1});
        if (s.head < 0) {
            s = {cx, cy, e, e};
            ++m_used;
        } else {
            m_entries[static_cast<size_t>(s.tail)].next = e;
            s.tail = e;
        }
    }

private:
    struct Slot {
        int64_t cx = 0, cy = 0;
        int head = -1, tail = -1;
    };
    struct Entry {
        int value, next;
    };

    // The slot of the cell, or the empty slot where it would go.
    size_t SlotOf(int64_t cx, int64_t cy) const {
        uint64_t h = GridCellHash()({cx, cy}) * 0xC2B2AE3D27D4EB4Full;
        h ^= h >> 32;
        const size_t mask = m_slots.size() - 1;
        for (size_t i = static_cast<size_t>(h) & mask;; i = (i + 1) & mask) {
            const Slot& s = m_slots[i];
            if (s.head < 0 || (s.cx == cx && s.cy == cy)) return i;
        }
    }

    void Grow() {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        for (const Slot& s : old)
            if (s.head >= 0) m_slots[SlotOf(s.cx, s.cy)] = s;
    }

    std::vector<Slot> m_slots;
    std::vector<Entry> m_entries;
    size_t m_used = 0;  // cells with entries
};

}  // namespace zel::lib
