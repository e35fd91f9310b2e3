// The uniform box grid behind the point spatial indexes (not installed).
// Entry is {id, next} for the plain grid and {id, fine code, next} for the
// fine grid; entries come from a fixed-size pool of 1,024,000-byte chunks.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "zel/frame/MFixedSizeMemMgr.h"
#include "zel/search/IPointSpatialIndex.h"

namespace zel::lib::detail {

struct PlainEntry {
    uint64_t id;
    PlainEntry* next;
};
struct FineEntry {
    uint64_t id;
    uint32_t code;
    FineEntry* next;
};
static_assert(sizeof(PlainEntry) == 16 && sizeof(FineEntry) == 24);

// trunc(v) toward zero as a wide integer; false for NaN. Infinite and huge
// values saturate far outside any grid.
inline bool TruncIndex(double v, int64_t& out) {
    if (std::isnan(v)) return false;
    constexpr double kLimit = 1099511627776.0;  // 2^40
    if (v > kLimit) v = kLimit;
    if (v < -kLimit) v = -kLimit;
    out = static_cast<int64_t>(v);
    return true;
}

// Inclusive range of box (or fine cell) indices on one axis; empty when lo > hi.
struct AxisRange {
    int64_t lo = 1, hi = 0;
    bool Empty() const { return lo > hi; }
};

template <class Entry>
class PointGrid {
public:
    static constexpr bool kFine = sizeof(Entry) == sizeof(FineEntry);

    PointGrid(const double min[3], const double max[3], int division) : m_pool(sizeof(Entry), 1024000) {
        double d[3];
        for (int a = 0; a < 3; ++a) d[a] = max[a] - min[a];
        double m = d[0];
        if (d[1] > m) m = d[1];
        if (d[2] > m) m = d[2];
        const double mp = m + 0.001 * m;
        if (division % 2 == 0) ++division;
        if (division < 1) division = 1;
        m_size = mp / division;
        const double e = 0.001 * mp;
        for (int a = 0; a < 3; ++a) {
            double count = std::ceil((d[a] + e) / m_size);
            int n = (std::isfinite(count) && count >= 1 && count < 1048576) ? static_cast<int>(count) : 1;
            if (n % 2 == 0) ++n;
            m_n[a] = n;
            const double centre = (min[a] + max[a]) / 2;
            m_origin[a] = centre - (std::floor(n / 2) * m_size + m_size / 2);
            double fine = n * m_size / 1024;
            m_fine[a] = fine < 1e-15 ? 1e-15 : fine;
        }
        const int64_t total = static_cast<int64_t>(m_n[0]) * m_n[1] * m_n[2];
        if (!(m_size > 0) || !std::isfinite(m_size) || total >= (int64_t(1) << 31)) {
            // A degenerate or non-finite box, or a table beyond int range:
            // the grid has no boxes, so nothing is stored and nothing found.
            m_n[0] = m_n[1] = m_n[2] = 0;
            m_total = 0;
            return;
        }
        m_total = static_cast<int>(total);
        m_boxes = new Entry*[static_cast<size_t>(m_total)]();
    }
    ~PointGrid() { delete[] m_boxes; }  // the pool releases every entry
    PointGrid(const PointGrid&) = delete;
    PointGrid& operator=(const PointGrid&) = delete;

    int Count(int axis) const { return m_n[axis]; }
    int Total() const { return m_total; }
    double BoxSize() const { return m_size; }
    double Origin(int axis) const { return m_origin[axis]; }
    double FineSize(int axis) const { return m_fine[axis]; }

    // Box indices of a point; false when it lies outside the grid on any axis.
    bool BoxOf(const double p[3], int64_t idx[3]) const {
        for (int a = 0; a < 3; ++a)
            if (!TruncIndex((p[a] - m_origin[a]) / m_size, idx[a]) || idx[a] < 0 || idx[a] >= m_n[a]) return false;
        return true;
    }

    int BoxNumber(const int64_t idx[3]) const {
        return static_cast<int>((idx[2] * m_n[1] + idx[1]) * m_n[0] + idx[0]);
    }

    uint32_t FineCodeOfPoint(const double p[3]) const {
        uint32_t code = 0;
        for (int a = 2; a >= 0; --a) code = (code << 10) | FineCell((p[a] - m_origin[a]) / m_fine[a]);
        return code;
    }
    uint32_t FineCodeOfBox(const int64_t idx[3]) const {
        uint32_t code = 0;
        for (int a = 2; a >= 0; --a) code = (code << 10) | FineCell(static_cast<double>(idx[a]) * m_size / m_fine[a]);
        return code;
    }

    int Insert(const int64_t idx[3], uint64_t id, uint32_t code) {
        for (int a = 0; a < 3; ++a)
            if (idx[a] < 0 || idx[a] >= m_n[a]) return 0;
        Entry* e = static_cast<Entry*>(m_pool.Alloc());
        if (!e) return 0;
        Entry*& head = m_boxes[BoxNumber(idx)];
        e->id = id;
        if constexpr (kFine) e->code = code;
        e->next = head;
        head = e;
        return 1;
    }

    int Delete(const double p[3], uint64_t id) {
        int64_t idx[3];
        if (!BoxOf(p, idx)) return 0;
        for (Entry** link = &m_boxes[BoxNumber(idx)]; *link; link = &(*link)->next) {
            if ((*link)->id == id) {
                Entry* e = *link;
                *link = e->next;
                m_pool.Free(e);
                return 1;
            }
        }
        return 0;
    }

    // Box range on one axis for a query point coordinate and tolerance.
    AxisRange QueryRange(int a, double p, double t) const {
        AxisRange r;
        int64_t hi, lo;
        if (!TruncIndex((p + t - m_origin[a]) / m_size, hi) || !TruncIndex((p - t - m_origin[a]) / m_size, lo))
            return r;
        if (hi >= m_n[a]) hi = m_n[a] - 1;
        if (lo < 0) lo = 0;
        r.lo = lo;
        r.hi = hi;
        return r;
    }

    // Fine-cell range on one axis, not clamped.
    AxisRange FineRange(int a, double p, double t) const {
        AxisRange r;
        int64_t hi, lo;
        if (!TruncIndex((p + t - m_origin[a]) / m_fine[a], hi) || !TruncIndex((p - t - m_origin[a]) / m_fine[a], lo))
            return r;
        r.lo = lo;
        r.hi = hi;
        return r;
    }

    // Calls f(entry) for every entry in the boxes around p within t: z outer,
    // then y, then x, ascending; within a box newest first. f returns false
    // to stop the walk.
    template <class P, class F>
    void Visit(const P p[3], double t, F&& f) const {
        AxisRange r[3];
        for (int a = 0; a < 3; ++a) {
            r[a] = QueryRange(a, static_cast<double>(p[a]), t);
            if (r[a].Empty()) return;
        }
        for (int64_t z = r[2].lo; z <= r[2].hi; ++z)
            for (int64_t y = r[1].lo; y <= r[1].hi; ++y)
                for (int64_t x = r[0].lo; x <= r[0].hi; ++x) {
                    const int64_t idx[3] = {x, y, z};
                    for (const Entry* e = m_boxes[BoxNumber(idx)]; e; e = e->next)
                        if (!f(*e)) return;
                }
    }

    void BoxRangeOfTriangle(const float a[3], const float b[3], const float c[3], int low[3], int high[3]) const {
        const float* corners[3] = {a, b, c};
        for (int ax = 0; ax < 3; ++ax) {
            int64_t lo = m_n[ax] - 1, hi = 0;
            for (const float* corner : corners) {
                int64_t i;
                if (!TruncIndex((static_cast<double>(corner[ax]) - m_origin[ax]) / m_size, i)) continue;
                if (i < lo) lo = i;
                if (i > hi) hi = i;
            }
            if (lo < 0) lo = 0;
            if (hi >= m_n[ax]) hi = m_n[ax] - 1;
            low[ax] = static_cast<int>(lo);
            high[ax] = static_cast<int>(hi);
        }
    }

private:
    // Fine cell index, kept in its ten bits.
    static uint32_t FineCell(double v) {
        int64_t i;
        if (!TruncIndex(v, i) || i < 0) return 0;
        return i > 1023 ? 1023u : static_cast<uint32_t>(i);
    }

    Entry** m_boxes = nullptr;
    int m_n[3] = {1, 1, 1};
    int m_total = 0;
    double m_size = 0;
    double m_origin[3] = {0, 0, 0};
    double m_fine[3] = {1e-15, 1e-15, 1e-15};
    MFixedSizeMemMgr m_pool;
};

}  // namespace zel::lib::detail
