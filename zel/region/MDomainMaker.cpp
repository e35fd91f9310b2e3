// Domain maker: curve input, vertex merging and result readers.
#include "zel/region/MDomainMaker.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace zel::lib {

namespace {

constexpr double kMergeTol = MDomainMaker::kEndPointMerge;

bool IsFinite(const DM_VTEX& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

MDomainMaker::MDomainMaker() = default;

MDomainMaker::MDomainMaker(const MDomainMaker&) = default;
MDomainMaker& MDomainMaker::operator=(const MDomainMaker&) = default;
MDomainMaker::~MDomainMaker() = default;

// Cell of a coordinate on a grid of 64 merge windows; far-out values share
// the outermost cells. A point's window then mostly lies in one cell. A
// product rather than a quotient: the cells only need to keep their order.
constexpr double kMergeCellsPerUnit = 1 / (64 * kMergeTol);
static int64_t MergeCell(double v) { return GridCellScaled(v * kMergeCellsPerUnit); }

static uint32_t CellHash(int64_t cx, int64_t cy) {
    uint64_t h = GridCellHash()({cx, cy}) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<uint32_t>(h ^ (h >> 32));  // the high bits into the low ones
}

MDomainMaker::CellSlot& MDomainMaker::CellOf(int64_t cx, int64_t cy, uint32_t h) {
    const size_t mask = static_cast<size_t>(m_cellSlots.GetCount()) - 1;
    auto holds = [&](const CellSlot& slot) {
        if (slot.hash != h) return false;
        const DM_VTEX& at = m_endPoints[slot.head].at;
        return MergeCell(at.x) == cx && MergeCell(at.y) == cy;
    };
    // The window of the cell's block (the table has at least one window).
    constexpr size_t w = kCellWindow;
    const size_t base = CellHash(cx >> m_blockShift, cy >> m_blockShift) & mask & ~(w - 1);
    for (size_t t = 0; t < w; ++t) {
        CellSlot& slot = m_cellSlots[static_cast<int>(base + ((h + t) & (w - 1)))];
        if (slot.head < 0 || holds(slot)) return slot;
    }
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        CellSlot& slot = m_cellSlots[static_cast<int>(i)];
        if (slot.head < 0 || holds(slot)) return slot;
    }
}

void MDomainMaker::MakeCellTable(int slots) {
    // Blocks as wide as the median step rounded up to a power of two, so
    // that the end points of a curve or two in a row mostly share one
    // (wider blocks crowd their windows).
    uint64_t total = 0;
    for (uint32_t c : m_cellSteps) total += c;
    if (total > 0) {
        uint64_t below = 0;
        int b = 0;
        while ((below += m_cellSteps[b]) * 2 < total) ++b;
        m_blockShift = std::min(b, 62);
    }
    std::fill(std::begin(m_cellSteps), std::end(m_cellSteps), 0u);
    {
        zel::MArray<CellSlot> fresh;
        fresh.SetCapacity(slots);
        for (int i = 0; i < slots; ++i) fresh.Add(CellSlot{0, -1});
        m_cellSlots.Swap(fresh);
    }
    // A cell's last end point is its head; the chains stay as they are.
    m_cellsUsed = 0;
    for (int e = 0; e < m_endPoints.GetCount(); ++e) {
        const DM_VTEX& at = m_endPoints[e].at;
        const int64_t cx = MergeCell(at.x), cy = MergeCell(at.y);
        const uint32_t h = CellHash(cx, cy);
        CellSlot& cell = CellOf(cx, cy, h);
        if (cell.head < 0) {
            cell.hash = h;
            ++m_cellsUsed;
        }
        cell.head = e;
    }
}

void MDomainMaker::SyncXIndex() {
    for (; m_xIndexed < m_endPoints.GetCount(); ++m_xIndexed) {
        const EndPoint& e = m_endPoints[m_xIndexed];
        VtexXIndex.emplace(e.at.x, e.vtex);  // after any equal keys
    }
}

void MDomainMaker::Remember(const DM_VTEX& p, int vtex) {
    m_recentLast ^= 1;
    m_recent[m_recentLast] = {p, vtex};
}

int MDomainMaker::FindOrCreateVtex(const DM_VTEX& p) {
    // The vertex is the first end-point vertex inside the square window in the
    // order of the x index: by x, equal x in insertion (= index) order.
    auto inWindow = [&](const DM_VTEX& q) {
        return std::fabs(q.x - p.x) < kMergeTol && std::fabs(q.y - p.y) < kMergeTol;
    };
    const int64_t cx = MergeCell(p.x), cy = MergeCell(p.y);
    // The point's own cell's slot as the search found it: where a new
    // vertex goes unless the table is made anew first.
    CellSlot* own = nullptr;
    if (m_bPlainScan) {
        // Straight from the x index: every vertex with x in [p.x - tol, p.x + tol].
        SyncXIndex();
        auto it = VtexXIndex.lower_bound(p.x - kMergeTol);
        auto hi = VtexXIndex.upper_bound(p.x + kMergeTol);
        for (; it != hi; ++it)
            if (inWindow(VtexCoordArray[it->second])) return it->second;
    } else {
        for (const RecentPoint& r : m_recent)
            if (r.vtex >= 0 && r.at.x == p.x && r.at.y == p.y) return r.vtex;
        // A point within the window lies in a cell that the window, widened
        // against rounding, overlaps.
        int best = -1;
        double bestX = 0;
        const int64_t x0 = MergeCell(p.x - 2 * kMergeTol), x1 = MergeCell(p.x + 2 * kMergeTol);
        const int64_t y0 = MergeCell(p.y - 2 * kMergeTol), y1 = MergeCell(p.y + 2 * kMergeTol);
        for (int64_t gx = x0; gx <= x1; ++gx)
            for (int64_t gy = y0; gy <= y1; ++gy) {
                if (m_cellSlots.IsEmpty()) continue;
                CellSlot& cell = CellOf(gx, gy, CellHash(gx, gy));
                if (gx == cx && gy == cy) own = &cell;
                // End points are numbered in the order of their vertices.
                for (int e = cell.head; e >= 0; e = m_endPoints[e].next) {
                    const DM_VTEX& q = m_endPoints[e].at;
                    if (!inWindow(q)) continue;
                    if (best < 0 || q.x < bestX || (q.x == bestX && e < best)) {
                        best = e;
                        bestX = q.x;
                    }
                }
            }
        if (best >= 0) {
            const int v = m_endPoints[best].vtex;
            Remember(p, v);
            return v;
        }
    }
    for (RecentPoint& r : m_recent)
        if (inWindow(r.at)) r.vtex = -1;
    const int j = VtexCoordArray.Add(p);
    const auto apart = [](int64_t a, int64_t b) {
        return a > b ? static_cast<uint64_t>(a) - static_cast<uint64_t>(b)
                     : static_cast<uint64_t>(b) - static_cast<uint64_t>(a);
    };
    ++m_cellSteps[std::bit_width(std::max(apart(cx, m_lastCx), apart(cy, m_lastCy)))];
    m_lastCx = cx;
    m_lastCy = cy;
    const uint32_t h = CellHash(cx, cy);
    const bool full =
        static_cast<size_t>(m_cellsUsed + 1) * 2 > static_cast<size_t>(m_cellSlots.GetCount());
    if (!own || (own->head < 0 && full)) {
        if (full)
            MakeCellTable(std::max(kCellWindow, m_cellSlots.GetCount() * 2));  // at most half used
        own = &CellOf(cx, cy, h);
    }
    CellSlot& cell = *own;
    if (cell.head < 0) {
        cell.hash = h;
        ++m_cellsUsed;
    }
    cell.head = m_endPoints.Add({p, j, cell.head});
    if (!m_bPlainScan) Remember(p, j);
    return j;
}

void MDomainMaker::VtexCurvStore::Grow(Slot& s) {
    const int room = std::max(2, 2 * s.room);
    if (s.at + s.room == m_items.GetCount()) {
        // The list ends the array: it grows where it is.
        m_items.SetSize(s.at + room);
        s.room = room;
        return;
    }
    const int at = m_items.GetCount();
    m_items.SetSize(at + room);
    std::copy_n(m_items.GetData() + s.at, s.count, m_items.GetData() + at);
    s.at = at;
    s.room = room;
}

void MDomainMaker::AddCurv(uint32_t id, DM_VTEX start, DM_VTEX end) { AddCurvAt(id, start, end); }

void MDomainMaker::Reserve(size_t curves, size_t points) {
    // A curve of n points is n - 1 curves between them; its two ends are end
    // points, the others vertices of their own listing two curves each.
    const size_t pieces = points > curves ? points - curves : 0;
    ReserveMore(CurvIdArray, pieces);
    ReserveMore(CurvEndArray, pieces);
    ReserveMore(VtexCoordArray, points);
    ReserveMore(m_endPoints, 2 * curves);
    VtexCurvArray.ReserveMore(points, 2 * pieces);
}

int MDomainMaker::AddCurvAt(uint32_t id, const DM_VTEX& start, const DM_VTEX& end) {
    // A non-finite coordinate would break the x ordering of the merge index
    // and every angle computed later; such a curve is not taken.
    if (!IsFinite(start) || !IsFinite(end)) return -1;
    int k = CurvIdArray.Add(id);
    if (m_idsIndexed && !m_firstCurvOfId.Contains(id)) m_firstCurvOfId.SetAt(id, k);
    CurvEndArray.Add({0, 0});
    for (int pass = 0; pass < 2; ++pass) {
        int j = FindOrCreateVtex(pass == 0 ? start : end);
        VtexCurvArray.SetSize(j + 1);
        VtexCurvArray.Add(j, k);
        (pass == 0 ? CurvEndArray[k].first : CurvEndArray[k].second) = j;
    }
    return k;
}

void MDomainMaker::IndexIds() {
    std::vector<uint32_t> ids(CurvIdArray.begin(), CurvIdArray.end());
    for (const auto& [c, id] : m_clearedIds) ids[static_cast<size_t>(c)] = id;
    for (size_t k = 0; k < ids.size(); ++k)
        if (!m_firstCurvOfId.Contains(ids[k])) m_firstCurvOfId.SetAt(ids[k], static_cast<int>(k));
    m_clearedIds = {};
    m_idsIndexed = true;
}

int MDomainMaker::FirstCurvOf(uint32_t id) {
    if (!m_idsIndexed) IndexIds();
    int k = -1;
    if (!m_firstCurvOfId.Lookup(id, k)) return -1;
    if (CurvIdArray[k] == id) return k;
    // The clean-up of an earlier MakeDomain cleared the id of a dangling
    // curve: the first curve that still holds it, as a search would find.
    for (int i = 0; i < CurvIdArray.GetCount(); ++i)
        if (CurvIdArray[i] == id) return i;
    return -1;
}

void MDomainMaker::AddCurvMidPoint(uint32_t id, zel::MArray<DM_VTEX>& points) {
    if (points.IsEmpty()) return;
    const int k = FirstCurvOf(id);
    if (k < 0) return;
    for (const DM_VTEX& p : points)
        if (!IsFinite(p)) return;
    SplitCurv(k, points.GetData(), points.GetCount());
}

void MDomainMaker::SplitCurv(int k, const DM_VTEX* points, int m) {
    const uint32_t id = CurvIdArray[k];

    // The new vertices and curves are appended in order, each element written
    // once (the arrays grow by their own rule, so many curves still grow
    // rarely).
    const int first = VtexCoordArray.GetCount();
    const int added = CurvIdArray.GetCount();

    // Room for the m new vertices and curves at once, written in place: a
    // curve of many mid points would otherwise move the arrays again and
    // again as it is added.
    ReserveMore(VtexCoordArray, static_cast<size_t>(m));
    ReserveMore(CurvIdArray, static_cast<size_t>(m));
    ReserveMore(CurvEndArray, static_cast<size_t>(m));
    VtexCoordArray.SetSize(first + m);
    CurvIdArray.SetSize(added + m);
    CurvEndArray.SetSize(added + m);

    // Mid points become vertices of their own: never merged, never indexed.
    std::copy_n(points, m, VtexCoordArray.GetData() + first);

    // Curve k now ends at the first mid point; new pieces with the same id
    // run from mid point to mid point and from the last one to the old end.
    // Piece 0 is k, pieces 1 to m are the curves added here, one after the
    // other (no list of them is needed).
    const int oldEnd = CurvEndArray[k].second;
    CurvEndArray[k].second = first;
    auto piece = [&](int j) { return j == 0 ? k : added + j - 1; };
    std::fill_n(CurvIdArray.GetData() + added, m, id);
    std::pair<int, int>* ends = CurvEndArray.GetData() + added;
    for (int j = 1; j <= m; ++j) ends[j - 1] = {first + j - 1, j < m ? first + j : oldEnd};
    // Each mid point lists its two pieces, side by side in the store.
    VtexCurvArray.SetSize(first);
    VtexCurvArray.ReserveMore(static_cast<size_t>(m), 2 * static_cast<size_t>(m));
    VtexCurvArray.AppendTwos(m, [&](int t) { return std::pair<int, int>{piece(t), piece(t + 1)}; });
    // The old end's entry for k now names the last piece. That is k's first
    // entry in the list; the search runs from the back, where a curve just
    // added stands, so that many curves through one vertex (identical
    // closed curves) cost one step each. A closed curve is listed twice at
    // its vertex, one entry after the other: the earlier one is replaced.
    const MDomainMaker::CurvList<int> endList = VtexCurvArray[oldEnd];
    int i = endList.GetCount() - 1;
    while (i >= 0 && endList[i] != k) --i;
    if (i > 0 && endList[i - 1] == k) --i;
    if (i >= 0) endList[i] = piece(m);
}

void MDomainMaker::AddCurvedCurvOnce(uint32_t id, zel::MArray<DM_VTEX>& points) {
    const int n = points.GetCount();
    if (n < 3) return;
    for (const DM_VTEX& p : points)
        if (!IsFinite(p)) return;
    // The curve just added is split: no search for its id.
    const int k = AddCurvAt(id, points[0], points[n - 1]);
    if (k >= 0) SplitCurv(k, points.GetData() + 1, n - 2);
}

zel::MArray<DM_SURF>& MDomainMaker::GetResultSurf() { return ResultSurfArray; }

void MDomainMaker::GetResultSurf(zel::MArray<DM_SURF>& out) { out = ResultSurfArray; }

void MDomainMaker::GetResultVtexCoord(zel::MArray<DM_VTEX>& out) { out = VtexCoordArray; }

}  // namespace zel::lib
