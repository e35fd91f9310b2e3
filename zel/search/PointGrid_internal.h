// The uniform box grid behind the point spatial indexes (not installed).
//
// Every entry carries a 30-bit key besides its id: for the fine grid
// (MHHPointSpatialIndex) the fine cell code, for the plain grid the point's
// position inside its box in steps of 1/512 box per axis. Keys let a query
// leave out, without asking the distance object, entries that the grid's own
// geometry places beyond the tolerance on some axis - exactly as a box outside
// the query range is never visited.
//
// Storage has two parts:
// - settled entries, grouped by box in one flat table (each box owns a
//   slice that its head points to) and sorted inside each box by key, so a dense
//   box is searched by binary search on the x part of the key; each entry
//   keeps its insertion rank within the box, which restores the newest-first
//   order of the answers;
// - recent entries, appended by Insert to a plain array (nothing else is
//   touched, so insertion costs about a vector push). The first query or
//   Delete after insertions settles them: many at once are merged into the
//   table; a few (relative to the table) are chained per box instead, newest
//   first, so alternating inserts and queries never rebuild the table each
//   time.
// Within a box the visiting order is recent entries newest first, then
// settled entries by rank, newest first: one order, insertion order reversed.
// Queries may settle storage (never change an answer), so one index must not
// be used by two threads at once, queries included.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// The plain grid files points with SSE2 on x86-64 (two axes, or two points,
// per register); elsewhere with the scalar expressions, which give the same
// entries.
#if defined(__SSE2__) && defined(__x86_64__)
#define ZEL_POINT_GRID_SSE2 1
#include <emmintrin.h>
#endif

#include "zel/frame/MList.h"
#include "zel/search/IPointSpatialIndex.h"

namespace zel::lib::detail {

// Tags naming the two kinds of grid: plain (box-relative keys) and fine
// (fine cell codes).
struct PlainEntry;
struct FineEntry;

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

// Key range of a query per axis (see PointGrid::Visit).
struct KeyFilter {
    int64_t lo[3] = {0, 0, 0}, hi[3] = {-1, -1, -1};
};

// A key packs three 10-bit cells, x in the high bits so that sorting by key
// sorts by x first.
inline uint32_t PackKey(uint32_t x, uint32_t y, uint32_t z) { return x << 20 | y << 10 | z; }

template <class Kind>
class PointGrid {
public:
    static constexpr bool kFine = std::is_same_v<Kind, FineEntry>;
    // Plain grid: steps per box edge of the box-relative key (cells 0..511).
    // A power of two, so v * kSteps is exact: trunc(v * kSteps) is the box
    // index times kSteps plus the cell, both from one conversion.
    static constexpr int kSteps = 512;
    static constexpr int kStepBits = 9;
    // Doubles ahead of the point being inserted that InsertPoint prefetches.
    static constexpr int kPrefetchAhead = 128;
    // Plain grid: key of an entry inserted by box indices, position unknown.
    static constexpr uint32_t kUnknown = 0x3FFFFFFFu;

    PointGrid(const double min[3], const double max[3], int division) {
        double d[3];
        for (int a = 0; a < 3; ++a) d[a] = max[a] - min[a];
        double m = d[0];
        if (d[1] > m) m = d[1];
        if (d[2] > m) m = d[2];
        const double mp = m + 0.001 * m;
        if (division % 2 == 0) ++division;
        if (division < 1) division = 1;
        m_size = mp / division;
        m_size2[0] = m_size2[1] = m_size;
        const double e = 0.001 * mp;
        for (int a = 0; a < 3; ++a) {
            double count = std::ceil((d[a] + e) / m_size);
            int n = (std::isfinite(count) && count >= 1 && count < 1048576)
                        ? static_cast<int>(count)
                        : 1;
            if (n % 2 == 0) ++n;
            m_n[a] = n;
            m_nd[a] = n;
            m_stepLimit[a] = Biased(static_cast<uint32_t>(n) * kSteps + kSteps - 1);
            const double centre = (min[a] + max[a]) / 2;
            m_origin[a] = centre - (std::floor(n / 2) * m_size + m_size / 2);
            double fine = n * m_size / 1024;
            m_fine[a] = fine < 1e-15 ? 1e-15 : fine;
        }
        const int64_t total = static_cast<int64_t>(m_n[0]) * m_n[1] * m_n[2];
        if (!(m_size > 0) || !std::isfinite(m_size) || total >= (int64_t(1) << 31)) {
            // A degenerate or non-finite box, or a table beyond int range:
            // the grid has no boxes, so nothing is stored and nothing found.
            // -1 < v < m_nd holds for no point, nor g + 511 < 0.
            for (int a = 0; a < 3; ++a) {
                m_n[a] = 0;
                m_nd[a] = -1;
                m_stepLimit[a] = Biased(0);
            }
            m_total = 0;
            return;
        }
        m_total = static_cast<int>(total);
    }
    PointGrid(const PointGrid&) = delete;
    PointGrid& operator=(const PointGrid&) = delete;

    int Count(int axis) const { return m_n[axis]; }
    int Total() const { return m_total; }
    double BoxSize() const { return m_size; }
    double Origin(int axis) const { return m_origin[axis]; }
    double FineSize(int axis) const { return m_fine[axis]; }

    // Box indices of a point; false when it lies outside the grid on any axis.
    bool BoxOf(const double p[3], int64_t idx[3]) const {
        double v[3];
        return Locate(p, idx, v);
    }

    // Key of an entry inserted by box indices: the fine code of the box's
    // lower corner (fine grid), unknown position (plain grid).
    uint32_t KeyOfBox(const int64_t idx[3]) const {
        if constexpr (kFine) {
            uint32_t c[3];
            for (int a = 0; a < 3; ++a)
                c[a] = FineCell(static_cast<double>(idx[a]) * m_size / m_fine[a]);
            return PackKey(c[0], c[1], c[2]);
        } else {
            (void)idx;
            return kUnknown;
        }
    }

    int Insert(const int64_t idx[3], uint64_t id, uint32_t key) {
        for (int a = 0; a < 3; ++a)
            if (idx[a] < 0 || idx[a] >= m_n[a]) return 0;
        return Push(static_cast<uint64_t>(BoxNumber(idx)) << 32 | key, id);
    }

    // Box number << 32 | key of a point; false when it lies outside the grid.
    // Written out per axis: this is the whole cost of an insert.
    //
    // Plain grid: per axis v = (p - origin) / size, as for BoxOf, and
    // g = trunc(v * 512) (exact scaling). The point is inside exactly when
    // -512 < g < 512 n (that is -1 < v < n; NaN and huge values convert to
    // INT32_MIN), that is when g + 511 < 512 n + 511 unsigned; with g clamped
    // at 0 (v in (-1, 0) lies in box 0), the box index is g >> 9 and the key
    // cell g & 511.
    [[gnu::always_inline]] bool Filing(const double p[3], uint64_t& boxKey) const {
#if defined(ZEL_POINT_GRID_SSE2)
        if constexpr (!kFine) {
            // x and y divided in the two lanes of one register, z alone; the
            // steps of x, y, z then lie in lanes 0-2 of one integer register
            // (lane 3 zero), checked and split together. The unsigned
            // comparison is a signed one with both sides' top bits flipped:
            // adding INT32_MIN + 511 to g, against m_stepLimit.
            const __m128d size = _mm_loadu_pd(m_size2), steps = _mm_set1_pd(kSteps);
            const __m128d vxy = _mm_div_pd(_mm_sub_pd(_mm_loadu_pd(p), _mm_loadu_pd(m_origin)), size);
            const __m128d vz =
                _mm_div_sd(_mm_sub_sd(_mm_load_sd(p + 2), _mm_load_sd(m_origin + 2)), size);
            const __m128i g = _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_mul_pd(vxy, steps)),
                                                 _mm_cvttpd_epi32(_mm_mul_pd(vz, steps)));
            const __m128i in =
                _mm_cmpgt_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m_stepLimit)),
                                _mm_add_epi32(g, _mm_set1_epi32(INT32_MIN + kSteps - 1)));
            if (_mm_movemask_ps(_mm_castsi128_ps(in)) != 15) return false;
            const __m128i c = _mm_andnot_si128(_mm_srai_epi32(g, 31), g);
            const auto xy = static_cast<uint64_t>(_mm_cvtsi128_si64(c));
            boxKey = BoxKey(static_cast<uint32_t>(xy), static_cast<uint32_t>(xy >> 32),
                            static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(c, c))));
            return true;
        }
#endif
        const double vx = (p[0] - m_origin[0]) / m_size;
        const double vy = (p[1] - m_origin[1]) / m_size;
        const double vz = (p[2] - m_origin[2]) / m_size;
        // trunc(v) lies in [0, n) exactly when -1 < v < n (NaN fails both).
        if (!((vx > -1.0) & (vx < m_nd[0]) & (vy > -1.0) & (vy < m_nd[1]) & (vz > -1.0) &
              (vz < m_nd[2])))
            return false;
        if constexpr (kFine) {
            const int64_t ix = static_cast<int64_t>(vx), iy = static_cast<int64_t>(vy),
                          iz = static_cast<int64_t>(vz);
            const auto box = static_cast<uint64_t>((iz * m_n[1] + iy) * m_n[0] + ix);
            boxKey = box << 32 | FineKey(p);
        } else {
            boxKey = BoxKey(StepOf(vx), StepOf(vy), StepOf(vz));
        }
        return true;
    }

    // Inserts a point's id; 0 when the point lies outside the grid.
    // Callers mostly insert points that lie one after the other in an array,
    // and at sizes beyond the caches the wait for each point's coordinates is
    // most of an insert: the line 1 KiB ahead is asked for now. A prefetch
    // never faults, so the address need not be valid.
    [[gnu::always_inline]] int InsertPoint(const double p[3], uint64_t id) {
        __builtin_prefetch(p + kPrefetchAhead);
        uint64_t boxKey;
        return Filing(p, boxKey) ? Push(boxKey, id) : 0;
    }

    // Inserts n points (x, y, z each) with their ids, filed as InsertPoint
    // files each; answers how many lay inside the grid. Room for all of them
    // is made once, so the loop only files and stores.
    int InsertPoints(const double* xyz, const uint64_t* ids, size_t n) {
        const size_t size = m_recent.size();
        const size_t room = kMaxEntries - m_slot.size();
        bool reserved = n <= room && size <= room - n;
        if (reserved && m_recent.capacity() - size < n) {
            try {
                m_recent.reserve(std::max(size + n, std::min(2 * size, room)));
            } catch (const std::bad_alloc&) {
                reserved = false;
            }
        }
        if (!reserved) {  // one at a time, each refused once the index is full
            int count = 0;
            for (size_t i = 0; i < n; ++i) count += InsertPoint(xyz + 3 * i, ids[i]);
            return count;
        }
        // The new entries are written in place (the array's elements are left
        // uninitialised by resize) and the array cut to the points inside.
        m_recent.resize(size + n);
        Recent* const first = m_recent.data() + size;
        Recent* out = first;
        size_t i = 0;
#if defined(ZEL_POINT_GRID_SSE2)
        if constexpr (!kFine) i = FilePairs(xyz, ids, n, out);
#endif
        for (; i < n; ++i) {
            uint64_t boxKey;
            if (Filing(xyz + 3 * i, boxKey)) *out++ = {boxKey, ids[i]};
        }
        m_recent.resize(size + static_cast<size_t>(out - first));
        return static_cast<int>(m_recent.size() - size);
    }

    // Removes the newest entry of the point's box with the id.
    int Delete(const double p[3], uint64_t id) {
        int64_t idx[3];
        if (!BoxOf(p, idx)) return 0;
        Settle();
        const uint32_t box = static_cast<uint32_t>(BoxNumber(idx));
        for (size_t i = m_recent.size(); i-- > m_linked;) {
            if (RecentBox(i) == box && RecentLive(i) && m_recent[i].id == id) return KillRecent(i);
        }
        if (!m_head.empty()) {
            for (int32_t i = m_head[box]; i >= 0; i = m_next[static_cast<size_t>(i)]) {
                const auto k = static_cast<size_t>(i);
                if (RecentLive(k) && m_recent[k].id == id) return KillRecent(k);
            }
        }
        if (m_heads.empty()) return 0;
        size_t best = 0;
        bool any = false;
        const Slice slice = SliceOf(box);
        for (size_t i = slice.begin; i < slice.end; ++i) {
            const Slot& e = m_slot[i];
            if ((e.rank & kDead) == 0 && e.id == id && (!any || e.rank > m_slot[best].rank)) {
                best = i;
                any = true;
            }
        }
        if (!any) return 0;
        m_slot[best].rank |= kDead;
        ++m_deadSettled;
        return 1;
    }

    // Walks the boxes around p within t: z outer, then y, then x, ascending.
    // In each box it offers the sink every entry whose key lies in the
    // query's key range (below): first the recent entries, newest first,
    // through sink.Newer(id); then the settled ones, in key order, through
    // sink.Older(id, rank) - the higher the rank, the newer; then
    // sink.EndBox(). A false answer from the sink stops the walk.
    //
    // Key range per axis. Fine grid: the query's fine cell range (not
    // clamped). Plain grid: the cells the key of a point within |t| of p on
    // that axis can take, widened by one step on each side, so an entry left
    // out is farther than |t| (by about a step) on that axis. It uses the
    // expressions of the box of a point, so rounding keeps every point within
    // |t| inside the range.
    template <class P, class Sink>
    void Visit(const P p[3], double t, Sink& sink) const {
        AxisRange box[3];
        KeyFilter f;
        const double at = std::fabs(t);
        for (int a = 0; a < 3; ++a) {
            const double pa = static_cast<double>(p[a]);
            const double vhi = (pa + t - m_origin[a]) / m_size,
                         vlo = (pa - t - m_origin[a]) / m_size;
            int64_t hi, lo;
            if (!TruncIndex(vhi, hi) || !TruncIndex(vlo, lo)) return;
            box[a].hi = hi >= m_n[a] ? m_n[a] - 1 : hi;
            box[a].lo = lo < 0 ? 0 : lo;
            if (box[a].Empty()) return;
            if constexpr (kFine) {
                if (!TruncIndex((pa + t - m_origin[a]) / m_fine[a], hi) ||
                    !TruncIndex((pa - t - m_origin[a]) / m_fine[a], lo) || lo > hi)
                    return;  // no fine cell: nothing is measured
            } else {
                const double klo = t >= 0 ? vlo : (pa - at - m_origin[a]) / m_size;
                const double khi = t >= 0 ? vhi : (pa + at - m_origin[a]) / m_size;
                if (!TruncIndex(klo * kSteps, lo) || !TruncIndex(khi * kSteps, hi)) return;
                --lo;
                ++hi;
            }
            f.lo[a] = lo;
            f.hi[a] = hi;
        }
        Settle();
        for (int64_t z = box[2].lo; z <= box[2].hi; ++z)
            for (int64_t y = box[1].lo; y <= box[1].hi; ++y)
                for (int64_t x = box[0].lo; x <= box[0].hi; ++x) {
                    const int64_t idx[3] = {x, y, z};
                    if (!VisitBox(idx, f, sink) || !sink.EndBox()) return;
                }
    }

    void BoxRangeOfTriangle(const float a[3], const float b[3], const float c[3], int low[3],
                            int high[3]) const {
        const float* corners[3] = {a, b, c};
        for (int ax = 0; ax < 3; ++ax) {
            int64_t lo = m_n[ax] - 1, hi = 0;
            for (const float* corner : corners) {
                int64_t i;
                if (!TruncIndex((static_cast<double>(corner[ax]) - m_origin[ax]) / m_size, i))
                    continue;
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
    struct Recent {
        uint64_t boxKey;  // box number << 32 | key; kDead set once deleted
        uint64_t id;
    };
    // Allocator of the recent entries: a new element is left uninitialised
    // (resize does not clear what InsertPoints writes at once).
    template <class T>
    struct UninitAllocator : std::allocator<T> {
        template <class U>
        struct rebind {
            using other = UninitAllocator<U>;
        };
        UninitAllocator() = default;
        template <class U>
        UninitAllocator(const UninitAllocator<U>&) noexcept {}
        template <class U>
        void construct(U* p) noexcept {
            ::new (static_cast<void*>(p)) U;
        }
        template <class U, class... A>
        void construct(U* p, A&&... args) {
            ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
        }
    };

#if defined(ZEL_POINT_GRID_SSE2)
    // StepOf in the two low lanes (the two high lanes come out zero).
    static __m128i StepLanes(__m128d v) {
        const __m128i g = _mm_cvttpd_epi32(_mm_mul_pd(v, _mm_set1_pd(kSteps)));
        return _mm_andnot_si128(_mm_srai_epi32(g, 31), g);
    }

    // The plain grid's filing of two points at a time: the divisions and
    // comparisons of Filing's scalar form, one point per lane, and the steps
    // of StepOf (the same operations, so the same results; inside the grid
    // every index and step fits 32 bits, since an axis has fewer than 2^20
    // boxes). Answers how many points it took (an even number); the caller
    // files the rest.
    size_t FilePairs(const double* xyz, const uint64_t* ids, size_t n, Recent*& out) const {
        const __m128d o0 = _mm_set1_pd(m_origin[0]), o1 = _mm_set1_pd(m_origin[1]),
                      o2 = _mm_set1_pd(m_origin[2]);
        const __m128d size = _mm_set1_pd(m_size), minus1 = _mm_set1_pd(-1.0);
        const __m128d n0 = _mm_set1_pd(m_nd[0]), n1 = _mm_set1_pd(m_nd[1]), n2 = _mm_set1_pd(m_nd[2]);
        const __m128i rowX = _mm_set1_epi32(m_n[0]), rowY = _mm_set1_epi32(m_n[1]);
        const __m128i zero = _mm_setzero_si128(), cell = _mm_set1_epi32(kSteps - 1);
        // Two 32-bit lanes (0, 1) spread to the even lanes for _mm_mul_epu32.
        auto spread = [](__m128i v) { return _mm_shuffle_epi32(v, 0x50); };
        size_t i = 0;
        for (; i + 2 <= n; i += 2) {
            const double* p = xyz + 3 * i;
            // As InsertPoint does: the coordinates and ids 1 KiB ahead.
            __builtin_prefetch(p + kPrefetchAhead);
            __builtin_prefetch(ids + i + kPrefetchAhead / 2);
            const __m128d a = _mm_loadu_pd(p), b = _mm_loadu_pd(p + 2), c = _mm_loadu_pd(p + 4);
            const __m128d vx = _mm_div_pd(_mm_sub_pd(_mm_shuffle_pd(a, b, 2), o0), size);
            const __m128d vy = _mm_div_pd(_mm_sub_pd(_mm_shuffle_pd(a, c, 1), o1), size);
            const __m128d vz = _mm_div_pd(_mm_sub_pd(_mm_shuffle_pd(b, c, 2), o2), size);
            const __m128d in =
                _mm_and_pd(_mm_and_pd(_mm_and_pd(_mm_cmpgt_pd(vx, minus1), _mm_cmplt_pd(vx, n0)),
                                      _mm_and_pd(_mm_cmpgt_pd(vy, minus1), _mm_cmplt_pd(vy, n1))),
                           _mm_and_pd(_mm_cmpgt_pd(vz, minus1), _mm_cmplt_pd(vz, n2)));
            const int inside = _mm_movemask_pd(in);
            if (inside == 0) continue;
            const __m128i gx = StepLanes(vx), gy = StepLanes(vy), gz = StepLanes(vz);
            const __m128i key = _mm_or_si128(
                _mm_or_si128(_mm_slli_epi32(_mm_and_si128(gx, cell), 20),
                             _mm_slli_epi32(_mm_and_si128(gy, cell), 10)),
                _mm_and_si128(gz, cell));
            const __m128i ix = _mm_srli_epi32(gx, kStepBits), iy = _mm_srli_epi32(gy, kStepBits),
                          iz = _mm_srli_epi32(gz, kStepBits);
            // (iz * rows + iy) * columns + ix in 64-bit lanes; inside the grid
            // every partial result is below the box count (< 2^31).
            __m128i box =
                _mm_add_epi64(_mm_mul_epu32(spread(iz), rowY), _mm_unpacklo_epi32(iy, zero));
            box = _mm_add_epi64(_mm_mul_epu32(box, rowX), _mm_unpacklo_epi32(ix, zero));
            const __m128i boxKey =
                _mm_or_si128(_mm_slli_epi64(box, 32), _mm_unpacklo_epi32(key, zero));
            const __m128i id = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ids + i));
            const __m128i e0 = _mm_unpacklo_epi64(boxKey, id), e1 = _mm_unpackhi_epi64(boxKey, id);
            if (inside == 3) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), e0);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 1), e1);
                out += 2;
            } else {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), inside == 1 ? e0 : e1);
                ++out;
            }
        }
        return i;
    }
#endif
    // A settled entry: key, insertion rank in its box (kDead set once
    // deleted) and id, together so that one entry is one cache line read.
    struct Slot {
        uint32_t key;
        uint32_t rank;
        uint64_t id;
    };
    // Where a box's settled entries lie in the table (while regrouping).
    struct BoxHead {
        uint32_t begin = 0;
        uint32_t count = 0;
    };
    struct Slice {
        size_t begin, end;
    };
    // The settled table's box heads take five bytes a box: the position of
    // the box's first entry (32 bits) and its entry count (8 bits). A count
    // of kManyMark or more is kept in m_many instead, by box: boxes that full
    // are few, and a query of one reads hundreds of entries anyway.
    static constexpr uint32_t kManyMark = 255;
    static constexpr size_t kHeadBytes = 5;
    Slice SliceOf(uint32_t box) const {
        const uint8_t* head = m_heads.data() + kHeadBytes * box;
        uint32_t begin;
        std::memcpy(&begin, head, sizeof begin);
        size_t count = head[4];
        if (count == kManyMark) {
            const auto it = std::lower_bound(
                m_many.begin(), m_many.end(), box,
                [](const std::pair<uint32_t, uint32_t>& m, uint32_t b) { return m.first < b; });
            count = it->second;
        }
        return {begin, begin + count};
    }
    static constexpr uint32_t kDead = 0x80000000u;
    static constexpr size_t kMaxEntries = 0x7FFFFFFF;
    static constexpr size_t kScanLimit = 16;  // boxes up to this size are scanned, not searched

    int BoxNumber(const int64_t idx[3]) const {
        return static_cast<int>((idx[2] * m_n[1] + idx[1]) * m_n[0] + idx[0]);
    }

    // trunc(v) lies in [0, n) exactly when -1 < v < n (NaN fails both).
    bool Locate(const double p[3], int64_t idx[3], double v[3]) const {
        bool inside = true;
        for (int a = 0; a < 3; ++a) {
            v[a] = (p[a] - m_origin[a]) / m_size;
            inside &= (v[a] > -1.0) & (v[a] < m_nd[a]);
        }
        if (!inside) return false;
        for (int a = 0; a < 3; ++a) idx[a] = static_cast<int64_t>(v[a]);
        return true;
    }

    // An unsigned value with its top bit flipped, so that signed comparisons
    // of such values order the unsigned ones.
    static constexpr int32_t Biased(uint32_t u) { return static_cast<int32_t>(u ^ 0x80000000u); }

    // Plain grid: trunc(v * kSteps) of a point inside the grid on this axis
    // (-1 < v < n), clamped at 0. Since v * kSteps is exact, its high bits
    // (>> kStepBits) are trunc(v), the box index, and its low bits the key
    // cell.
    static uint32_t StepOf(double v) {
        const auto g = static_cast<int32_t>(v * kSteps);
        return static_cast<uint32_t>(g < 0 ? 0 : g);
    }
    // Box number << 32 | key from the steps of the three axes.
    uint64_t BoxKey(uint32_t gx, uint32_t gy, uint32_t gz) const {
        constexpr uint32_t kCell = kSteps - 1;
        const uint32_t box = ((gz >> kStepBits) * static_cast<uint32_t>(m_n[1]) + (gy >> kStepBits)) *
                                 static_cast<uint32_t>(m_n[0]) +
                             (gx >> kStepBits);
        return static_cast<uint64_t>(box) << 32 | PackKey(gx & kCell, gy & kCell, gz & kCell);
    }

    // Fine cell index, kept in its ten bits.
    static uint32_t FineCell(double v) {
        int64_t i;
        if (!TruncIndex(v, i) || i < 0) return 0;
        return i > 1023 ? 1023u : static_cast<uint32_t>(i);
    }
    uint32_t FineKey(const double p[3]) const {
        uint32_t c[3];
        for (int a = 0; a < 3; ++a) c[a] = FineCell((p[a] - m_origin[a]) / m_fine[a]);
        return PackKey(c[0], c[1], c[2]);
    }

    uint32_t RecentBox(size_t i) const { return static_cast<uint32_t>(m_recent[i].boxKey >> 32); }
    uint32_t RecentKey(size_t i) const { return static_cast<uint32_t>(m_recent[i].boxKey); }
    bool RecentLive(size_t i) const { return (RecentKey(i) & kDead) == 0; }
    int KillRecent(size_t i) {
        m_recent[i].boxKey |= kDead;
        return 1;
    }

    // Key range of one box: the query filter made relative to the box
    // (plain grid) and clamped to the cells a key can hold.
    struct BoxFilter {
        uint32_t lo[3], span[3];
        bool none;  // no known key can match
        bool Match(uint32_t key) const {
            return ((key >> 20) - lo[0]) <= span[0] && (((key >> 10) & 1023u) - lo[1]) <= span[1] &&
                   ((key & 1023u) - lo[2]) <= span[2];
        }
    };
    BoxFilter FilterForBox(const KeyFilter& f, const int64_t idx[3]) const {
        BoxFilter b{};
        b.none = false;
        constexpr int64_t kTop = kFine ? 1023 : kSteps - 1;
        for (int a = 0; a < 3; ++a) {
            int64_t lo = f.lo[a], hi = f.hi[a];
            if constexpr (!kFine) {
                lo -= idx[a] * kSteps;
                hi -= idx[a] * kSteps;
            }
            if (lo < 0) lo = 0;
            if (hi > kTop) hi = kTop;
            if (lo > hi) {
                b.none = true;
                lo = hi = 0;
            }
            b.lo[a] = static_cast<uint32_t>(lo);
            b.span[a] = static_cast<uint32_t>(hi - lo);
        }
        return b;
    }

    // Offers one box's candidates to the sink; false when the sink stopped.
    template <class Sink>
    bool VisitBox(const int64_t idx[3], const KeyFilter& filter, Sink& sink) const {
        const uint32_t box = static_cast<uint32_t>(BoxNumber(idx));
        const BoxFilter bf = FilterForBox(filter, idx);
        auto wanted = [&](uint32_t key) {
            if constexpr (!kFine) {
                if (key == kUnknown) return true;
            }
            return !bf.none && bf.Match(key);
        };
        // Recent entries not chained (only after a failed allocation), then chained.
        for (size_t i = m_recent.size(); i-- > m_linked;) {
            if (RecentBox(i) == box && RecentLive(i) && wanted(RecentKey(i)) &&
                !sink.Newer(m_recent[i].id))
                return false;
        }
        if (!m_head.empty()) {
            for (int32_t i = m_head[box]; i >= 0; i = m_next[static_cast<size_t>(i)]) {
                const auto k = static_cast<size_t>(i);
                if (RecentLive(k) && wanted(RecentKey(k)) && !sink.Newer(m_recent[k].id))
                    return false;
            }
        }
        if (m_heads.empty()) return true;
        const Slice slice = SliceOf(box);
        const size_t s = slice.begin, e = slice.end;
        const Slot* slot = m_slot.data();
        auto offer = [&](size_t i) {
            return (slot[i].rank & kDead) != 0 || sink.Older(slot[i].id, slot[i].rank);
        };
        if (e - s <= kScanLimit) {
            for (size_t i = s; i < e; ++i)
                if (wanted(slot[i].key) && !offer(i)) return false;
            return true;
        }
        auto keyBelow = [](const Slot& e, uint32_t k) { return e.key < k; };
        if (!bf.none) {
            size_t i = static_cast<size_t>(
                std::lower_bound(slot + s, slot + e, bf.lo[0] << 20, keyBelow) - slot);
            const uint32_t end = (bf.lo[0] + bf.span[0] + 1) << 20;
            for (; i < e && slot[i].key < end; ++i)
                if (bf.Match(slot[i].key) && !offer(i)) return false;
        }
        if constexpr (!kFine) {
            if (m_unknownSettled != 0) {
                for (size_t i = static_cast<size_t>(
                         std::lower_bound(slot + s, slot + e, kUnknown, keyBelow) - slot);
                     i < e; ++i)
                    if (!offer(i)) return false;
            }
        }
        return true;
    }

    [[gnu::always_inline]] int Push(uint64_t boxKey, uint64_t id) {
        if (m_recent.size() == m_recent.capacity()) return Append(boxKey, id);
        m_recent.push_back({boxKey, id});
        return 1;
    }

    // Push's slow path: room for more recent entries. The first time it
    // reserves one entry per box (address space only; pages are touched as
    // entries arrive), so a bulk load of about one point per box never moves
    // the array.
    [[gnu::noinline]] int Append(uint64_t boxKey, uint64_t id) {
        const size_t room = kMaxEntries - m_slot.size();  // entries the index may still take
        const size_t size = m_recent.size();
        if (size >= room) return 0;
        size_t want =
            size == 0 ? std::min<size_t>(static_cast<size_t>(m_total), size_t(1) << 24) : 2 * size;
        want = std::min(std::max<size_t>(want, 16), room);
        try {
            m_recent.reserve(want);
        } catch (const std::bad_alloc&) {
            try {
                m_recent.reserve(size + 1);
            } catch (const std::bad_alloc&) {
                return 0;
            }
        }
        m_recent.push_back({boxKey, id});
        return 1;
    }

    // Makes every recent entry visible to queries: merges them into the
    // settled table when they are many, else chains them per box.
    void Settle() const {
        const size_t n = m_recent.size();
        const bool manyDead = m_deadSettled > 64 && m_deadSettled * 2 > m_slot.size();
        if (n == m_linked && !manyDead) return;
        const size_t threshold = std::max(m_slot.size(), static_cast<size_t>(m_total) / 8);
        if (n >= threshold || manyDead) {
            try {
                Rebuild();
                return;
            } catch (const std::bad_alloc&) {
            }
        }
        try {
            if (m_head.empty()) m_head.assign(static_cast<size_t>(m_total), -1);
            m_next.resize(n);
        } catch (const std::bad_alloc&) {
            return;  // the unchained rest is scanned by every query
        }
        for (size_t i = m_linked; i < n; ++i) {
            int32_t& head = m_head[RecentBox(i)];
            m_next[i] = head;
            head = static_cast<int32_t>(i);
        }
        m_linked = n;
    }

    // Merges recent entries into the settled table and drops deleted ones.
    // Boxes are laid out in the order they were first filled (boxes already
    // settled keep their order, new ones follow in insertion order), so the
    // table follows the order the points came in: a caller that queries in
    // that order reads it nearly sequentially.
    void Rebuild() const {
        const size_t total = static_cast<size_t>(m_total);
        constexpr uint32_t kNone = 0xFFFFFFFFu;
        std::vector<BoxHead> heads(total);
        std::vector<uint32_t> order;  // boxes in layout order
        if (!m_heads.empty()) {
            // The settled boxes in table order: each marks where it begins.
            std::vector<uint32_t> at(m_slot.size(), kNone);
            for (uint32_t b = 0; b < total; ++b) {
                const Slice h = SliceOf(b);
                if (h.end != h.begin) at[h.begin] = b;
            }
            for (const uint32_t b : at) {
                if (b == kNone) continue;
                const Slice h = SliceOf(b);
                if (m_deadSettled == 0) {
                    heads[b].count = static_cast<uint32_t>(h.end - h.begin);
                } else {
                    for (size_t i = h.begin; i < h.end; ++i)
                        heads[b].count += (m_slot[i].rank & kDead) == 0;
                }
                if (heads[b].count != 0) order.push_back(b);
            }
        }
        for (size_t i = 0; i < m_recent.size(); ++i)
            if (RecentLive(i)) ++heads[RecentBox(i)].count;
        // Lay the boxes out.
        for (auto& h : heads) h.begin = kNone;
        uint32_t offset = 0;
        for (const uint32_t b : order) {
            heads[b].begin = offset;
            offset += heads[b].count;
        }
        const size_t settledBoxes = order.size();
        for (size_t i = 0; i < m_recent.size(); ++i) {
            BoxHead& h = heads[RecentBox(i)];
            if (RecentLive(i) && h.begin == kNone) {
                h.begin = offset;
                offset += h.count;
                order.push_back(RecentBox(i));
            }
        }
        std::vector<Slot> slot(offset);
        std::vector<uint32_t> fill(total, 0);  // entries placed per box
        auto byRank = [](const Slot& x, const Slot& y) { return x.rank < y.rank; };
        // Settled entries first, still in key order; ranks renumbered in
        // insertion order where deletions left gaps.
        for (size_t k = 0; k < settledBoxes; ++k) {
            const uint32_t b = order[k];
            const Slice old = SliceOf(b);
            Slot* out = slot.data() + heads[b].begin;
            size_t n = 0;
            for (size_t i = old.begin; i < old.end; ++i)
                if ((m_slot[i].rank & kDead) == 0) out[n++] = m_slot[i];
            if (n != old.end - old.begin) {
                std::sort(out, out + n, byRank);
                for (size_t j = 0; j < n; ++j) out[j].rank = static_cast<uint32_t>(j);
            }
            fill[b] = static_cast<uint32_t>(n);
        }
        // Recent entries follow in insertion order, ranked after the settled ones.
        for (size_t i = 0; i < m_recent.size(); ++i) {
            if (!RecentLive(i)) continue;
            const uint32_t b = RecentBox(i);
            const uint32_t rank = fill[b]++;
            slot[heads[b].begin + rank] = {RecentKey(i), rank, m_recent[i].id};
        }
        // Each box sorted by (key, rank).
        auto byKey = [](const Slot& x, const Slot& y) {
            return x.key < y.key || (x.key == y.key && x.rank < y.rank);
        };
        for (auto& h : heads) {
            if (h.count == 0) {
                h.begin = 0;
                continue;
            }
            Slot* first = slot.data() + h.begin;
            if (h.count > 1 && !std::is_sorted(first, first + h.count, byKey))
                std::sort(first, first + h.count, byKey);
        }
        size_t unknown = 0;
        if constexpr (!kFine)
            unknown = static_cast<size_t>(std::count_if(
                slot.begin(), slot.end(), [](const Slot& e) { return e.key == kUnknown; }));
        std::vector<uint8_t> packed(kHeadBytes * total, 0);
        std::vector<std::pair<uint32_t, uint32_t>> many;
        for (uint32_t b = 0; b < total; ++b) {
            const BoxHead& h = heads[b];
            if (h.count == 0) continue;
            uint8_t* head = packed.data() + kHeadBytes * b;
            std::memcpy(head, &h.begin, 4);
            head[4] = static_cast<uint8_t>(std::min(h.count, kManyMark));
            if (h.count >= kManyMark) many.emplace_back(b, h.count);
        }
        m_heads.swap(packed);
        m_many.swap(many);
        m_slot.swap(slot);
        m_unknownSettled = unknown;
        m_deadSettled = 0;
        decltype(m_recent)().swap(m_recent);
        std::vector<int32_t>().swap(m_head);
        std::vector<int32_t>().swap(m_next);
        m_linked = 0;
    }

    int m_n[3] = {1, 1, 1};
    int m_total = 0;
    double m_size = 0;
    double m_origin[3] = {0, 0, 0};
    double m_nd[3] = {1, 1, 1};  // m_n as doubles (-1 when the grid has no boxes)
    double m_size2[2] = {0, 0};  // m_size in both lanes
    // Plain grid: n * kSteps + kSteps - 1 per axis (0 when the grid has no
    // boxes), then kSteps, which the zero fourth lane of a point's steps
    // (plus 511) lies below; top bits flipped (see Filing).
    int32_t m_stepLimit[4] = {Biased(2 * kSteps - 1), Biased(2 * kSteps - 1), Biased(2 * kSteps - 1),
                              Biased(kSteps)};
    double m_fine[3] = {1e-15, 1e-15, 1e-15};
    // Settled table (empty until the first merge).
    mutable std::vector<uint8_t> m_heads;  // kHeadBytes per box (see SliceOf)
    mutable std::vector<std::pair<uint32_t, uint32_t>> m_many;  // (box, count) of full boxes
    mutable std::vector<Slot> m_slot;
    mutable size_t m_deadSettled = 0;
    mutable size_t m_unknownSettled = 0;
    // Recent entries and their per-box chains (m_head empty until first used).
    mutable std::vector<Recent, UninitAllocator<Recent>> m_recent;
    mutable std::vector<int32_t> m_head;
    mutable std::vector<int32_t> m_next;
    mutable size_t m_linked = 0;
};

// Query sinks for PointGrid::Visit. Each asks the distance object about
// every entry offered; the answers are those of a walk over every entry of
// the visited boxes in visiting order.

// Nearest id with d < the starting value; ties go to the entry met first.
// Settled entries of a box arrive in key order, so among them a tie goes to
// the higher rank (the newer one, met first).
template <class P>
struct NearestSink {
    const P* p;
    const ICalcDist* dist;
    double bestValue;
    uint64_t best = 0;
    uint32_t bestRank = 0;
    bool bestOlderHere = false;  // best is a settled entry of the current box

    bool Newer(uint64_t id) {
        const double d = dist->CalcSquareDist(p, id);
        if (d < bestValue) {
            bestValue = d;
            best = id;
            bestOlderHere = false;
        }
        return true;
    }
    bool Older(uint64_t id, uint32_t rank) {
        const double d = dist->CalcSquareDist(p, id);
        if (d < bestValue || (d == bestValue && bestOlderHere && rank > bestRank)) {
            bestValue = d;
            best = id;
            bestRank = rank;
            bestOlderHere = true;
        }
        return true;
    }
    bool EndBox() {
        bestOlderHere = false;
        return true;
    }
};

// Every id with t2 >= d, appended in visiting order.
template <class P>
struct WithinSink {
    const P* p;
    const ICalcDist* dist;
    double t2;
    zel::MList<uint64_t>& found;
    // Settled hits of the current box, put in newest-first order at EndBox.
    std::pair<uint32_t, uint64_t> hits[16] = {};
    size_t count = 0;
    std::vector<std::pair<uint32_t, uint64_t>> more;

    WithinSink(const P* point, const ICalcDist* d, double tt, zel::MList<uint64_t>& out)
        : p(point), dist(d), t2(tt), found(out) {}
    bool Newer(uint64_t id) {
        if (t2 >= dist->CalcSquareDist(p, id)) found.AddTail(id);
        return true;
    }
    bool Older(uint64_t id, uint32_t rank) {
        if (t2 >= dist->CalcSquareDist(p, id)) {
            if (count < 16)
                hits[count++] = {rank, id};
            else
                more.push_back({rank, id});
        }
        return true;
    }
    bool EndBox() {
        if (count == 0) return true;
        auto newerFirst = [](const std::pair<uint32_t, uint64_t>& a,
                             const std::pair<uint32_t, uint64_t>& b) { return a.first > b.first; };
        if (more.empty()) {
            std::sort(hits, hits + count, newerFirst);
            for (size_t i = 0; i < count; ++i) found.AddTail(hits[i].second);
        } else {
            more.insert(more.end(), hits, hits + count);
            std::sort(more.begin(), more.end(), newerFirst);
            for (const auto& h : more) found.AddTail(h.second);
            more.clear();
        }
        count = 0;
        return true;
    }
};

// Whether any id has t2 >= d; stops at the first.
template <class P>
struct ExistSink {
    const P* p;
    const ICalcDist* dist;
    double t2;
    int found = 0;

    bool Newer(uint64_t id) { return Ask(id); }
    bool Older(uint64_t id, uint32_t) { return Ask(id); }
    bool EndBox() { return true; }
    bool Ask(uint64_t id) {
        if (t2 >= dist->CalcSquareDist(p, id)) found = 1;
        return found == 0;
    }
};

}  // namespace zel::lib::detail
