// Domain maker: the scan that finds the outer loops and builds the domains.
//
// MakeDomain cleans the graph, orders the curves around every vertex by angle,
// then repeatedly takes the leftmost vertex that still has a curve not used
// by a domain, walks around the outside of the piece of unused curves there
// (sharpest right turns) to get an outer loop, registers that loop as a hole
// of an earlier domain it lies inside, and splits the loop along the curves
// inside it (sharpest left turns) until every piece is a face.
//
// The scan restarts from the leftmost vertex after every outer loop. The fast
// scan gives the same answers without rescanning: a vertex whose walk failed
// is walked again only once one of the curves that walk took, or one of the
// vertex's own curves, has been used since, because the walk depends on
// nothing else that changes; vertices without unused curves drop out for
// good; the clean-up passes follow the vertices whose curve count changed
// instead of rescanning every vertex (the curves they remove do not depend on
// the order). m_bPlainScan selects the plain form.
#include <memory>

#include "zel/region/MDomainMaker_internal.h"

namespace zel::lib {

void MDomainMaker::MakeDomain() {
    const int nv = VtexCoordArray.GetCount();
    if (VtexCurvArray.GetCount() < nv) VtexCurvArray.SetSize(nv);
    const int nc = CurvIdArray.GetCount();
    const int firstSurf = ResultSurfArray.GetCount();
    std::vector<int> holeCounts;
    for (int d = 0; d < firstSurf; ++d)
        holeCounts.push_back(ResultSurfArray[d].SubArray.GetCount());

    CleanGraph();

    // Start order: the vertices that keep curves, by x.
    std::vector<int> order;
    {
        std::vector<double> xs;
        for (int v = 0; v < VtexCurvArray.GetCount(); ++v)
            if (!IsolatedVtexSet.Contains(v)) {
                order.push_back(v);
                xs.push_back(VtexCoordArray[v].x);
            }
        if (!order.empty())
            MQSort::QSortDblWithIndex(order.data(), xs.data(), static_cast<int>(order.size()));
    }

    // The plain scan keeps the host's numbering: it is the reference for the
    // renumbered one.
    const bool renumber =
        !m_bPlainScan && VtexCurvArray.GetCount() == nv && CurvEndArray.GetCount() == nc && nc > 0;
    if (!renumber) {
        SortByAngle();
        FindDomains(order, firstSurf, holeCounts);
        return;
    }
    Numbering nb;
    Renumber(order, firstSurf, nb);
    try {
        SortByAngle();  // on the scan's lists; their order goes back to the host's
        FindDomains(order, firstSurf, holeCounts);
    } catch (...) {
        RestoreNumbering(nb);
        throw;
    }
    RestoreNumbering(nb);
}

// The scan over the cleaned graph: its state and its steps. The start
// positions still to try sit in a min-heap (each held once); a position whose
// walk failed waits on the curves that walk took.
struct MDomainMaker::Scan {
    Scan(MDomainMaker& maker, const std::vector<int>& order, int firstSurf);

    // Whether curve c belongs to a domain already, or can no longer belong to one.
    bool IsUsed(int c) const { return used[static_cast<size_t>(c)] != 0; }
    // Whether a curve of v is not used yet.
    bool HasFree(int v) const;
    void Enqueue(int p);
    // Marks c used; in the fast scan, counts it off its vertices and wakes
    // the positions that wait on it.
    void UseCurv(int c);
    // A single free curve at a vertex can no longer close a loop: it is used.
    void Propagate();
    // Walks from v around the outside of the piece of the curves not used
    // yet: the start curve is the free chord that points most steeply
    // downward, then sharpest right turns. From the leftmost vertex of the
    // piece that walk follows its outer boundary counter-clockwise.
    int WalkFrom(int v, DM_SURF& cycle, std::vector<int>* taken);
    // Registers an outer loop as a hole of the earlier domain it lies in,
    // divides it into faces and uses their curves.
    void TakeLoop(DM_SURF& outer);
    // Restarts from the leftmost vertex after every outer loop.
    void RunPlain();
    // Tries the positions in the heap, smallest first.
    void RunFast();

    MDomainMaker& m;
    const std::vector<int>& order;
    std::vector<char> used;
    BoxGrid boxes;
    // Per vertex, the number of its curves not yet used; a curve lies in the
    // lists of both its vertices once it survived the clean-up.
    std::vector<int> freeCount;
    std::vector<char> listed;
    long long faces = 0;  // about how many faces the drawing has
    // Per curve, the start positions whose walk failed after taking it: a
    // chain through `watches` (position, next entry) from watchHead.
    std::vector<int> watchHead;
    std::vector<std::pair<int, int>> watches;
    std::vector<int> lonely;  // vertices with one free curve
    std::priority_queue<int, std::vector<int>, std::greater<int>> pending;
    std::vector<char> queued;
    std::unique_ptr<Rings> rings;
};

static Box BoxOfLoop(const DM_SURF& s, const zel::MArray<DM_VTEX>& coord) {
    return BoxOfVtex(s.VtexArray.GetData(), s.VtexArray.GetCount(), coord);
}

MDomainMaker::Scan::Scan(MDomainMaker& maker, const std::vector<int>& startOrder, int firstSurf)
    : m(maker), order(startOrder) {
    const int nc = m.CurvIdArray.GetCount();
    const int nv = m.VtexCurvArray.GetCount();
    used.assign(static_cast<size_t>(nc), 0);
    // Bounding boxes of the outer loops of the results, for the hole test.
    boxes.Init(m.VtexCoordArray, m.m_bPlainScan);
    for (int d = 0; d < firstSurf; ++d)
        boxes.Add(BoxOfLoop(m.ResultSurfArray[d], m.VtexCoordArray));
    freeCount.assign(static_cast<size_t>(nv), 0);
    listed.assign(static_cast<size_t>(nc), 0);
    long long ends = 0;
    for (int v = 0; v < nv; ++v) {
        freeCount[v] = m.VtexCurvArray[v].GetCount();
        ends += freeCount[v];
        for (int c : m.VtexCurvArray[v]) listed[c] = 1;
    }
    // A connected planar graph of E curves and V vertices has E - V + 1
    // faces: room for them at once instead of growing the results (and
    // moving every domain) as they come.
    faces = ends / 2 - static_cast<long long>(order.size()) + 1;
    if (faces > 1 && faces < INT_MAX - m.ResultSurfArray.GetCount()) {
        const int n = m.ResultSurfArray.GetCount();
        m.ResultSurfArray.SetSize(n + static_cast<int>(faces));
        m.ResultSurfArray.SetSize(n);  // shrinking keeps the storage
    }
    watchHead.assign(static_cast<size_t>(nc), -1);
    queued.assign(order.size(), 0);
    for (size_t p = 0; p < order.size(); ++p) Enqueue(static_cast<int>(p));
    rings = std::make_unique<Rings>(m, faces);
}

void MDomainMaker::Scan::Enqueue(int p) {
    if (queued[p]) return;
    queued[p] = 1;
    pending.push(p);
}

void MDomainMaker::Scan::UseCurv(int c) {
    if (IsUsed(c)) return;
    used[static_cast<size_t>(c)] = 1;
    if (m.m_bPlainScan) return;
    if (listed[c])
        for (int e : {m.CurvEndArray[c].first, m.CurvEndArray[c].second})
            if (--freeCount[e] == 1) lonely.push_back(e);
    for (int w = watchHead[c]; w >= 0; w = watches[w].second)
        if (freeCount[order[watches[w].first]] > 0) Enqueue(watches[w].first);
    watchHead[c] = -1;
}

void MDomainMaker::Scan::Propagate() {
    if (m.m_bPlainScan) {
        for (bool changed = true; changed;) {
            changed = false;
            for (int v = 0; v < m.VtexCurvArray.GetCount(); ++v) {
                if (m.IsolatedVtexSet.Contains(v)) continue;
                int count = 0, last = -1;
                for (int c : m.VtexCurvArray[v])
                    if (!IsUsed(c)) {
                        ++count;
                        last = c;
                    }
                if (count == 1) {
                    UseCurv(last);
                    changed = true;
                }
            }
        }
        return;
    }
    while (!lonely.empty()) {
        const int v = lonely.back();
        lonely.pop_back();
        if (freeCount[v] != 1) continue;
        for (int c : m.VtexCurvArray[v])
            if (!IsUsed(c)) {
                UseCurv(c);
                break;
            }
    }
}

bool MDomainMaker::Scan::HasFree(int v) const {
    if (!m.m_bPlainScan) return freeCount[v] > 0;
    for (int c : m.VtexCurvArray[v])
        if (!IsUsed(c)) return true;
    return false;
}

int MDomainMaker::Scan::WalkFrom(int v, DM_SURF& cycle, std::vector<int>* taken) {
    const zel::MArray<int>& list = m.VtexCurvArray[v];
    const DM_VTEX& pv = m.VtexCoordArray[v];
    int best = -1;
    double bestSlope = 0;
    for (int c : list) {
        if (IsUsed(c)) continue;
        if (taken) taken->push_back(c);  // the choice depends on which are free
        const DM_VTEX& pu = m.VtexCoordArray[m.FarEnd(c, v)];
        const double dist = MMathFunc::mathLength(pv.x, pv.y, pu.x, pu.y);
        const double slope = dist == 0 ? pu.y - pv.y : (pu.y - pv.y) / dist;
        if (best < 0 || slope < bestSlope) {
            best = c;
            bestSlope = slope;
        }
    }
    if (best < 0) return 0;
    DM_SURF path;
    int status = 0;
    return Rings::WalkWith(
        m, Rings::NextStamp(m), best, m.CurvEndArray[best].first != v ? 1 : 0, true,
        [](int) { return false; }, path, cycle, status, [this](int c) { return IsUsed(c); }, taken);
}

void MDomainMaker::Scan::TakeLoop(DM_SURF& outer) {
    // A loop that lies inside an earlier domain is a hole of it; one that
    // only touches its boundary is not. A domain holding the loop holds
    // every vertex of it, so the domains whose box holds one vertex are
    // the candidates.
    const int k = outer.VtexArray.GetCount();
    const DM_VTEX& probe = m.VtexCoordArray[outer.VtexArray[k / 2]];
    boxes.Find(probe.x, probe.y, [&](int d) {
        if (LoopSideOfDomain(outer.VtexArray, m.ResultSurfArray[d], m.VtexCoordArray) != Side::kIn)
            return false;
        DM_SURF_SUB hole;
        hole.VtexArray = outer.VtexArray;
        hole.CurvArray = outer.CurvArray;
        hole.CurvDirArray = outer.CurvDirArray;
        ReverseArrays(hole);
        m.ResultSurfArray[d].SubArray.Add(hole);
        return true;
    });

    // Divided on linked rings in the fast scan, by arrays in the plain one.
    const int first = m.ResultSurfArray.GetCount();
    rings->Divide(outer, m.ResultSurfArray);
    for (int d = first; d < m.ResultSurfArray.GetCount(); ++d) {
        const DM_SURF& f = m.ResultSurfArray[d];
        for (int c : f.CurvArray) UseCurv(c);
        for (const DM_SURF_SUB& h : f.SubArray)
            for (int c : h.CurvArray) UseCurv(c);
        boxes.Add(BoxOfLoop(f, m.VtexCoordArray));
    }
    Propagate();
}

void MDomainMaker::Scan::RunPlain() {
    for (bool found = true; found;) {
        found = false;
        for (int v : order) {
            if (!HasFree(v)) continue;
            DM_SURF cycle;
            if (!WalkFrom(v, cycle, nullptr)) continue;
            TakeLoop(cycle);
            found = true;
            break;  // restart from the leftmost vertex
        }
    }
}

void MDomainMaker::Scan::RunFast() {
    std::vector<int> taken;
    while (!pending.empty()) {
        const int p = pending.top();
        pending.pop();
        queued[p] = 0;
        const int v = order[p];
        if (!HasFree(v)) continue;
        DM_SURF cycle;
        taken.clear();
        if (!WalkFrom(v, cycle, &taken)) {
            // Fails the same way until one of the curves it took is used.
            for (int c : taken) {
                watches.emplace_back(p, watchHead[c]);
                watchHead[c] = static_cast<int>(watches.size()) - 1;
            }
            continue;
        }
        TakeLoop(cycle);
        if (HasFree(v)) Enqueue(p);  // the restart tries v again
    }
}

void MDomainMaker::FindDomains(const std::vector<int>& order, int firstSurf,
                               const std::vector<int>& holeCounts) {
    Scan scan(*this, order, firstSurf);
    m_usedCurv = &scan.used;
    if (m_bPlainScan)
        scan.RunPlain();
    else
        scan.RunFast();
    m_usedCurv = nullptr;
    ConvertResults(firstSurf, holeCounts);
}

void MDomainMaker::ConvertResults(int firstSurf, const std::vector<int>& holeCounts) {
    auto toIds = [&](zel::MArray<int>& curves) {
        for (int& c : curves)
            if (c >= 0 && c < CurvIdArray.GetCount()) c = static_cast<int>(CurvIdArray[c]);
    };
    for (int d = 0; d < ResultSurfArray.GetCount(); ++d) {
        DM_SURF& s = ResultSurfArray[d];
        const bool added = d >= firstSurf;
        if (added) {
            toIds(s.CurvArray);
            MergePieces(s);
        }
        for (int h = added ? 0 : holeCounts[d]; h < s.SubArray.GetCount(); ++h) {
            DM_SURF_SUB& hole = s.SubArray[h];
            // Drop a leading path that joined the hole to the outer boundary.
            if (!hole.VtexArray.IsEmpty()) {
                const int last = hole.VtexArray[hole.VtexArray.GetCount() - 1];
                int k = 0;
                while (hole.VtexArray[k] != last) ++k;
                DropFront(hole.VtexArray, k);
                DropFront(hole.CurvArray, k);
                DropFront(hole.CurvDirArray, k);
            }
            toIds(hole.CurvArray);
            MergePieces(hole);
        }
    }
}

}  // namespace zel::lib
