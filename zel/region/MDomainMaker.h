// zel::lib::MDomainMaker: closed planar domains from a set of curves.
//
// The host adds the curves of a drawing in the XY plane, each with an id of
// its own and its two end points (AddCurv), plus points along it when it is
// not straight (AddCurvMidPoint, or AddCurvedCurvOnce with all points). End
// points closer than 1e-8 in both x and y share one vertex; mid points never
// merge with anything. MakeDomain then cleans the curve graph (duplicate
// curves, dangling curves, isolated vertices), finds every closed outer loop
// and splits it along the curves inside it into faces: each face is one
// DM_SURF with its outer loop counter-clockwise and its holes clockwise. The
// results hold the host's curve ids (a curve split at mid points stands once)
// and vertex indices into GetResultVtexCoord.
//
// Curves are taken as the straight chords between their vertices; crossing
// curves that share no vertex are not detected. A curve with a coordinate
// that is not finite is ignored when it is added. Ids are stored in the int
// arrays of the results as their 32-bit patterns (ids above 2^31 - 1 read
// back negative).
//
// Dividing an outer loop, a curve joins at most one splitting path (the sides
// of the pieces are never walked again), so the division ends after fewer
// splits than curves even where curves cross without a vertex. As a guard it
// is also bounded by 10 splitting attempts per curve; a loop that ran past
// that bound would come out as one domain, undivided.
//
// Lifecycle: add every curve, call MakeDomain once, read the results. A
// second MakeDomain appends again and converts only what it added. Copies are
// deep and independent.
//
// Thread use: one thread at a time per maker; separate makers are independent.
#pragma once
#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "zel/export.h"
#include "zel/frame/MArray.h"
#include "zel/frame/MHashMap.h"
#include "zel/region/domain_records.h"
#include "zel/region/grid_cells.h"

namespace zel::lib {

class ZEL_API MDomainMaker {
public:
    // The entries of one vertex's curve list, in order.
    template <class T>
    class CurvList {
    public:
        CurvList(T* data, int count) : m_data(data), m_count(count) {}
        T* begin() const { return m_data; }
        T* end() const { return m_data + m_count; }
        T* GetData() const { return m_data; }
        int GetCount() const { return m_count; }
        bool IsEmpty() const { return m_count == 0; }
        T& operator[](int i) const { return m_data[i]; }

    private:
        T* m_data;
        int m_count;
    };

    // The curves meeting at each vertex, every list in one array: vertex v's
    // list is `count` entries from `at`, with room for `room` there. A list
    // that outgrows its room moves to the end of the array with twice the
    // room (or grows where it is when it ends the array). The room a list
    // left behind in its moves adds up to less than the room it has now, so
    // the array stays under twice the room in use. A mid point's two curves
    // take 8 bytes of the array and 12 of the slots, without an allocation
    // of their own.
    class VtexCurvStore {
    public:
        int GetCount() const { return m_slots.GetCount(); }
        // Vertices from GetCount() up to n get empty lists (n never shrinks it).
        void SetSize(int n) {
            const int from = GetCount();
            if (n <= from) return;
            m_slots.SetSize(n);
            const Slot empty{m_items.GetCount(), 0, 0};
            std::fill(m_slots.GetData() + from, m_slots.GetData() + n, empty);
        }
        CurvList<int> operator[](int v) {
            const Slot& s = m_slots[v];
            return {m_items.GetData() + s.at, s.count};
        }
        CurvList<const int> operator[](int v) const {
            const Slot& s = m_slots[v];
            return {m_items.GetData() + s.at, s.count};
        }
        // The number of entries in all lists.
        size_t GetEntryCount() const {
            size_t n = 0;
            for (const Slot& s : m_slots) n += static_cast<size_t>(s.count);
            return n;
        }
        // Room for this many vertices and entries in all, made once (a
        // store filled by Append to a known size grows no further).
        void Reserve(size_t vertices, size_t entries) {
            m_slots.SetCapacity(static_cast<int>(vertices));
            m_items.SetCapacity(static_cast<int>(entries));
        }
        // Appends curve c to v's list.
        void Add(int v, int c) {
            Slot& s = m_slots[v];
            if (s.count == s.room) Grow(s);
            m_items[s.at + s.count++] = c;
        }
        // A new vertex at the end whose list is the n entries from `from`
        // (room for just those); answers the vertex.
        int Append(const int* from, int n) {
            const int at = m_items.GetCount();
            for (int i = 0; i < n; ++i) m_items.Add(from[i]);
            return m_slots.Add({at, n, n});
        }
        // n new vertices at the end, vertex t's list the two entries two(t)
        // gives (a pair), with room for just those.
        template <class F>
        void AppendTwos(int n, F two) {
            const int at = m_items.GetCount(), from = m_slots.GetCount();
            m_items.SetSize(at + 2 * n);
            m_slots.SetSize(from + n);
            int* items = m_items.GetData() + at;
            Slot* slots = m_slots.GetData() + from;
            for (int t = 0; t < n; ++t) {
                const std::pair<int, int> e = two(t);
                items[2 * t] = e.first;
                items[2 * t + 1] = e.second;
                slots[t] = {at + 2 * t, 2, 2};
            }
        }
        // Keeps the first n entries of v's list (n at most its count).
        void Truncate(int v, int n) { m_slots[v].count = n; }
        // Room for this many more vertices and entries, taken at once: at
        // least double the room there was, so that many small additions
        // still grow rarely.
        void ReserveMore(size_t vertices, size_t entries) {
            MDomainMaker::ReserveMore(m_slots, vertices);
            MDomainMaker::ReserveMore(m_items, entries);
        }
        // Removes entry i of v's list; the later ones move up.
        void RemoveAt(int v, int i) {
            Slot& s = m_slots[v];
            int* p = m_items.GetData() + s.at;
            for (int j = i + 1; j < s.count; ++j) p[j - 1] = p[j];
            --s.count;
        }
        void Swap(VtexCurvStore& o) noexcept {
            m_slots.Swap(o.m_slots);
            m_items.Swap(o.m_items);
        }
        void Prefetch(int v) const { __builtin_prefetch(&m_slots[v]); }
        void PrefetchList(int v, bool write) const {
            const int* p = m_items.GetData() + m_slots[v].at;
            if (write)
                __builtin_prefetch(p, 1);
            else
                __builtin_prefetch(p);
        }

    private:
        struct Slot {
            int at, count, room;
        };
        void Grow(Slot& s);
        // Both grow with realloc (see MArray): a drawing's lists move by
        // remapping pages, not by copying them.
        zel::MArray<Slot> m_slots;
        zel::MArray<int> m_items;
    };

    MDomainMaker();
    MDomainMaker(const MDomainMaker& o);
    MDomainMaker& operator=(const MDomainMaker& o);
    virtual ~MDomainMaker();

    // End points closer than this in both x and y share one vertex.
    static constexpr double kEndPointMerge = 1e-8;

    // Adds a curve from start to end.
    void AddCurv(uint32_t id, DM_VTEX start, DM_VTEX end);
    // Splits the first curve with this id at the given points, in order from
    // its start; does nothing when no curve has the id or points is empty.
    void AddCurvMidPoint(uint32_t id, zel::MArray<DM_VTEX>& points);
    // Adds a curve through all points, first to last; needs at least three.
    // The id must not have been used before.
    void AddCurvedCurvOnce(uint32_t id, zel::MArray<DM_VTEX>& points);
    // Room for `curves` more curves of `points` points in all (two a
    // straight one), taken at once before they are added, so that the
    // arrays do not grow curve by curve. Optional; changes no result.
    void Reserve(size_t curves, size_t points);

    // Builds the domains and appends them to the results.
    void MakeDomain();

    zel::MArray<DM_SURF>& GetResultSurf();
    void GetResultSurf(zel::MArray<DM_SURF>& out);
    void GetResultVtexCoord(zel::MArray<DM_VTEX>& out);

protected:
    // ---- state ----
    zel::MArray<DM_VTEX> VtexCoordArray;  // vertex positions; index = vertex
    // x -> vertex, end-point vertices only, in creation order for equal x.
    // Brought up to date only when the plain scan looks into it (SyncXIndex).
    std::multimap<double, int> VtexXIndex;
    zel::MArray<uint32_t> CurvIdArray;              // host id per internal curve
    zel::MArray<std::pair<int, int>> CurvEndArray;  // (start vertex, end vertex) per curve
    VtexCurvStore VtexCurvArray;                    // curves meeting at each vertex
    // A set of vertex numbers with the calls of the integer hash map it
    // stands in for (Contains, Lookup, SetAt, RemoveKey, RemoveAll, GetCount,
    // IsEmpty, ForEach), held as one mark per vertex: the clean-up marks
    // every vertex of a dangling curve, and a hash insert per vertex cost
    // more than the rest of a small drawing's clean-up. The stored value is
    // always 1; ForEach walks the vertices in ascending order.
    class VtexSet {
    public:
        bool Contains(int v) const {
            return v >= 0 && static_cast<size_t>(v) < m_marks.size() &&
                   m_marks[static_cast<size_t>(v)];
        }
        bool Lookup(int v, int& value) const {
            if (!Contains(v)) return false;
            value = 1;
            return true;
        }
        // Adds v (a vertex number, not negative); the value is not kept.
        void SetAt(int v, int /*value*/ = 1) {
            if (v < 0) return;
            const size_t at = static_cast<size_t>(v);
            if (at >= m_marks.size()) m_marks.resize(at + 1, 0);
            m_count += m_marks[at] ? 0 : 1;
            m_marks[at] = 1;
        }
        bool RemoveKey(int v) {
            if (!Contains(v)) return false;
            m_marks[static_cast<size_t>(v)] = 0;
            --m_count;
            return true;
        }
        void RemoveAll() {
            m_marks.clear();
            m_count = 0;
        }
        int GetCount() const { return m_count; }
        bool IsEmpty() const { return m_count == 0; }
        template <class F>
        void ForEach(F&& f) const {
            for (size_t v = 0; v < m_marks.size(); ++v)
                if (m_marks[v]) f(static_cast<int>(v), 1);
        }
        // Room for the marks of vertices [0, n).
        void Reserve(size_t n) {
            if (m_marks.size() < n) m_marks.resize(n, 0);
        }

    private:
        std::vector<char> m_marks;
        int m_count = 0;
    };
    // The vertices a clean-up left without curves; such a vertex stays out of
    // the scan from then on.
    VtexSet IsolatedVtexSet;
    zel::MArray<DM_SURF> ResultSurfArray;  // the domains found

    // When set, MakeDomain runs its scan the plain way: every restart walks
    // the start order from its beginning and re-walks every vertex, and the
    // clean-up passes rescan all vertices. Same results, slower; kept as the
    // reference for the fast scan.
    bool m_bPlainScan = false;
    // The fast scan runs on a cache-friendly renumbering of graphs of at
    // least this many vertices; smaller ones stay in the cache as they are.
    // Same results either way.
    int m_renumberFrom = 4096;
    // ... and only when at least one curve in this many joins vertices whose
    // numbers lie far apart (0: whatever the numbering): curves added as
    // they are drawn are numbered close together already.
    int m_renumberScattered = 8;

    // ---- construction steps ----
    // 1 when S was split into A and B, 0 when S is a final face.
    int Sub1_DivideDomain(DM_SURF& S, DM_SURF& A, DM_SURF& B);
    // Walks from a start curve, turning at every vertex by the turning rule,
    // until it reaches a vertex of the stop loop or one it visited already.
    int Sub2_FindConnectedLoop(int startCurv, int reverse, bool ccw, const DM_SURF& stop,
                               DM_SURF& path, DM_SURF& cycle, int& status,
                               zel::MHashMap<int, int>* excluded);
    // The curve after inCurv at its start (atStart != 0) or end vertex: the
    // counter-clockwise neighbour in the angle order, or the clockwise one.
    void Sub3_FindCCWVtexIdx(int inCurv, int atStart, int& nextVtex, int& nextCurv, bool clockwise,
                             zel::MHashMap<int, int>* excluded);
    // Direction of (dx, dy) in degrees, 0 <= angle < 360.
    double Util_CalcAngle(double dx, double dy);
    void Util_FillCurvDirArrayInSurf(DM_SURF& loop);
    void Util_FillVtexArrayInSurf(DM_SURF& loop);
    void Util_GetConnectedVtexIdx(int vtex, zel::MArray<int>& out);
    int Util_IsPointInSurf(double x, double y, DM_SURF& surf);
    int Util_IsPointInSurf(double x, double y, DM_SURF_SUB& loop);

private:
    // Room in a for `more` elements beyond its count, taken at once: at
    // least double the room there was, so that many small additions still
    // grow rarely.
    template <class A>
    static void ReserveMore(A& a, size_t more) {
        const size_t count = static_cast<size_t>(a.GetCount());
        const size_t room = static_cast<size_t>(a.GetCapacity());
        if (count + more > room) a.SetCapacity(static_cast<int>(std::max(count + more, 2 * room)));
    }
    // The division of outer loops into faces (by Sub1_DivideDomain in the
    // plain scan, on linked rings in the fast one) and the steps both share.
    struct Rings;
    int FindOrCreateVtex(const DM_VTEX& p);
    // Adds a curve and answers its index, or -1 when it is not taken.
    int AddCurvAt(uint32_t id, const DM_VTEX& start, const DM_VTEX& end);
    // The first curve added with this id, or -1.
    int FirstCurvOf(uint32_t id);
    // Splits curve k at the m points, in order from its start.
    void SplitCurv(int k, const DM_VTEX* points, int m);
    // The other end of a curve from vtex, and the vertex a curve is left
    // from in direction dir (0 from its start); in the header, since every
    // walk and the clean-up ask them per curve.
    int FarEnd(int curv, int vtex) const {
        const std::pair<int, int>& e = CurvEndArray[curv];
        return e.first == vtex ? e.second : e.first;
    }
    int FromVtex(int curv, int dir) const {
        const std::pair<int, int>& e = CurvEndArray[curv];
        return dir == 0 ? e.first : e.second;
    }
    int NextCurv(int inCurv, int atStart, bool clockwise, zel::MHashMap<int, int>* excluded,
                 int& nextVtex) const;
    int Walk(int startCurv, int reverse, bool ccw, const DM_SURF* stop, DM_SURF& path,
             DM_SURF& cycle, int& status, zel::MHashMap<int, int>* excluded,
             std::vector<int>* taken);
    void CleanGraph();
    // Puts into dup the pieces of every curve with mid points that repeats
    // an earlier one, point for point.
    void MarkCurvedDuplicates(zel::MHashMap<int, int>& dup) const;
    void SortByAngle();
    // Puts into U the curves of a hole of the domain being split and the
    // curves that leave its ring into its inside.
    void ExcludeHole(const DM_SURF_SUB& hole, zel::MHashMap<int, int>& U) const;
    // One part of a split of S along the path P: S's curves from position
    // `from` up to `to`, then P's curves, backwards when `back` is set.
    void SplitPart(const DM_SURF& S, int from, int to, const DM_SURF& P, bool back, bool walked,
                   DM_SURF& part);
    // The scan over the cleaned graph from the start order; appends the
    // domains it finds and converts them to the host's ids.
    void FindDomains(const std::vector<int>& order, int firstSurf,
                     const std::vector<int>& holeCounts);
    struct Scan;
    void ConvertResults(int firstSurf, const std::vector<int>& holeCounts);

    // The fast scan runs on vertices numbered along a space-filling curve and
    // curves numbered as they are first met in that order, so that the
    // curves and vertices a walk or a split touches lie close together in
    // memory. The numbering only moves entries (every list keeps its order),
    // so every step decides as on the host's numbering; the results and the
    // maker's arrays are put back afterwards. Renumber also maps the start
    // order.
    struct Numbering;
    void Renumber(std::vector<int>& order, int firstSurf, Numbering& nb);
    void RestoreNumbering(Numbering& nb);

    // End-point vertices by cells of 64 merge windows, so that finding the
    // vertex of a point mostly looks at one cell instead of every vertex
    // with a close x (a column of aligned points). An open-addressing table
    // maps a cell to its last end point; each end point chains to the one
    // added to its cell before it (-1 at the end). A slot keeps a 32-bit
    // hash of the cell, so that a probe past other cells reads only the
    // table, and the cell follows from its last end point's position. Slots
    // of 8 bytes: the table of a drawing's end points is a third of one that
    // held the position too, and more of it stays in the cache. The end
    // points keep their own positions beside their chain, so that walking a
    // cell reads one small record per end point and mid points take no room.
    struct CellSlot {
        uint32_t hash;
        int head;  // last end point of the cell (its number in m_endPoints); -1: free slot
    };
    struct EndPoint {
        DM_VTEX at;
        int vtex;  // its vertex
        int next;  // the end point added to the same cell before it, or -1
    };
    // Where a cell's probe starts: curves are mostly added near the ones
    // added just before them, so a cell first tries a window of
    // kCellWindow slots (two cache lines) that every cell of its block
    // shares, at a place the hash of the block gives; a block is a square
    // of 2^m_blockShift cells a side. Only when its window is full does a
    // cell go on from a place of its own hash, one slot after the other,
    // so a crowded block costs one window more than a scattered table and
    // never a long run. The block side follows the steps between vertices
    // made one after the other (m_cellSteps: how many steps had a bit
    // width of i, in cells), chosen anew whenever the table is made.
    static constexpr int kCellWindow = 16;
    zel::MArray<CellSlot> m_cellSlots;  // size a power of two, at most half used
    zel::MArray<EndPoint> m_endPoints;  // end-point vertices in creation order
    int m_xIndexed = 0;  // how many of them VtexXIndex holds
    void SyncXIndex();
    int m_cellsUsed = 0;
    int m_blockShift = 0;
    uint32_t m_cellSteps[65] = {};
    int64_t m_lastCx = 0, m_lastCy = 0;
    // Makes the table anew with the given number of slots, from the end
    // points in creation order (so that it is filled block by block).
    void MakeCellTable(int slots);
    // host id -> the first curve added with it, so that splitting a curve
    // by its id costs the same at any size of the drawing. Made when a curve
    // is first looked up by id (a host that adds every curve whole never
    // pays for it) and kept up to date from then on; until then, the ids
    // the clean-up cleared are kept beside it (curve, id) so that it is made
    // from the ids as they were added.
    zel::MHashMap<uint32_t, int> m_firstCurvOfId;
    bool m_idsIndexed = false;
    std::vector<std::pair<int, uint32_t>> m_clearedIds;
    void IndexIds();
    // Clears the id of a dangling curve.
    void ClearId(int curv) {
        if (!m_idsIndexed && CurvIdArray[curv] != 0)
            m_clearedIds.emplace_back(curv, CurvIdArray[curv]);
        CurvIdArray[curv] = 0;
    }
    // The slot of a cell whose hash is h, free (where it goes) if the cell
    // has none.
    CellSlot& CellOf(int64_t cx, int64_t cy, uint32_t h);
    // The last two points looked up and their vertices (-1: none). Curves
    // drawn one after the other mostly start where the last one ended, and a
    // point's vertex changes only when a vertex is made inside its window:
    // such a point is dropped here then.
    struct RecentPoint {
        DM_VTEX at;
        int vtex = -1;
    };
    RecentPoint m_recent[2];
    int m_recentLast = 0;
    void Remember(const DM_VTEX& p, int vtex);

    // Scratch marks for the walks: a vertex is marked when its entry equals
    // the current stamp, so a walk needs no set of its own.
    std::vector<uint32_t> m_stopMark;
    std::vector<int> m_stopPos;  // last position of a stop vertex in the stop loop
    std::vector<uint32_t> m_visitMark;
    uint32_t m_stamp = 0;
    std::vector<int> m_walkVtex, m_walkCurv;  // vertices and curves of the current walk

    // The sides of the pieces of the division under way: the outer loop's
    // curves, and every path or hole a split made. A splitting walk never
    // takes a side, and no side starts one: on curves that meet only at
    // vertices a walk inside a piece never reaches another piece's side, and
    // where curves cross without a vertex, taking it again led walks back
    // into pieces already split, round after round, up to the division's
    // bound. A curve is a side when its mark equals m_sideStamp (0: no
    // division under way).
    std::vector<uint32_t> m_sideMark;
    uint32_t m_sideStamp = 0, m_sideRounds = 0;
    bool IsSide(int curv) const {
        return m_sideStamp != 0 && (m_sideMark[static_cast<size_t>(curv)] == m_sideStamp ||
                                    (m_usedCurv && (*m_usedCurv)[static_cast<size_t>(curv)]));
    }
    // The scan's used curves (sides of earlier domains), while it runs.
    const std::vector<char>* m_usedCurv = nullptr;
    void MarkSides(const zel::MArray<int>& curves);
};

}  // namespace zel::lib
