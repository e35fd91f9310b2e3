// Domain maker: clean-up of the curve graph (duplicate and dangling curves)
// and the angle order around every vertex.
#include "zel/region/MDomainMaker_internal.h"

namespace zel::lib {

void MDomainMaker::CleanGraph() {
    const int nv = VtexCurvArray.GetCount();
    if (nv == 0) return;  // nothing drawn: no curve to clean
    auto sameEnds = [&](int p, int q) {
        const std::pair<int, int>& a = CurvEndArray[p];
        const std::pair<int, int>& b = CurvEndArray[q];
        return (a.first == b.first && a.second == b.second) ||
               (a.first == b.second && a.second == b.first);
    };

    // Duplicates: of the curves joining the same two vertices only the one
    // listed first takes part (a curve from a vertex to itself is listed
    // twice there and so goes as well).
    // Whether a curve is out already is asked only once it has a match (most
    // curves have none), before the curves it matches go.
    IntSet dup;
    for (int v = 0; v < nv; ++v) {
        const auto list = std::as_const(VtexCurvArray)[v];
        for (int i = 0; i < list.GetCount(); ++i) {
            int out = -1;  // list[i] is out: -1 not asked yet
            for (int j = i + 1; j < list.GetCount(); ++j) {
                if (!sameEnds(list[i], list[j])) continue;
                if (out < 0) out = dup.Contains(list[i]);
                if (out) break;
                dup.SetAt(list[j], 1);
            }
        }
    }
    MarkCurvedDuplicates(dup);
    if (dup.GetCount() > 0)
        for (int v = 0; v < nv; ++v) {
            const auto list = VtexCurvArray[v];
            int out = 0;
            for (int c : list)
                if (!dup.Contains(c)) list[out++] = c;
            VtexCurvArray.Truncate(v, out);
        }

    // Dangling curves: a vertex with one curve loses it, repeatedly. The
    // curves removed are the same in any order, so the fast form follows the
    // vertices whose count just dropped to one.
    auto removeLast = [&](int v, int c) {
        const auto list = std::as_const(VtexCurvArray)[v];
        for (int i = list.GetCount() - 1; i >= 0; --i)
            if (list[i] == c) {
                VtexCurvArray.RemoveAt(v, i);
                return;
            }
    };
    // Inline at both its calls: a drawing's open curves are mostly chains of
    // pieces between mid points, pruned one piece at a time.
    auto prune = [&](int v) __attribute__((always_inline)) {
        const int c = VtexCurvArray[v][0];
        const int u = FarEnd(c, v);
        VtexCurvArray.Truncate(v, 0);  // c was its only entry
        removeLast(u, c);
        ClearId(c);
        return u;
    };
    // The ids of the curves removed are kept until the ids are indexed
    // (ClearId): room for those of a small drawing at once.
    if (!m_idsIndexed && m_clearedIds.capacity() == 0)
        m_clearedIds.reserve(static_cast<size_t>(std::min(CurvIdArray.GetCount(), 1024)));
    if (m_bPlainScan) {
        for (bool removed = true; removed;) {
            removed = false;
            for (int v = 0; v < nv; ++v)
                if (VtexCurvArray[v].GetCount() == 1) {
                    prune(v);
                    removed = true;
                }
        }
    } else {
        std::vector<int> stack;
        for (int v = nv - 1; v >= 0; --v)
            if (VtexCurvArray[v].GetCount() == 1) stack.push_back(v);
        while (!stack.empty()) {
            const int v = stack.back();
            stack.pop_back();
            if (VtexCurvArray[v].GetCount() != 1) continue;
            const int u = prune(v);
            if (VtexCurvArray[u].GetCount() == 1) stack.push_back(u);
        }
    }

    IsolatedVtexSet.Reserve(static_cast<size_t>(nv));
    for (int v = 0; v < nv; ++v)
        if (VtexCurvArray[v].IsEmpty()) IsolatedVtexSet.SetAt(v, 1);
}

// A curve with mid points stands in the graph as a chain of pieces through
// mid-point vertices (two curves each, never merged), so two copies of one
// curved curve share no piece and the pass over equal ends never sees them.
// Chains are compared whole instead: two joining the same end-point vertices
// through mid points at the same positions, in the same or the reverse order,
// are one curve drawn twice, and of those only the chain met first (from its
// lower end vertex, vertices and lists in order) takes part.
void MDomainMaker::MarkCurvedDuplicates(IntSet& dup) const {
    const int nv = VtexCurvArray.GetCount();
    std::vector<char> isEnd(static_cast<size_t>(nv), 0);
    for (const EndPoint& e : m_endPoints)
        if (e.vtex < nv) isEnd[static_cast<size_t>(e.vtex)] = 1;
    auto isMid = [&](int v) {
        return !isEnd[static_cast<size_t>(v)] && VtexCurvArray[v].GetCount() == 2;
    };
    // Every chain leaves end vertices for mid points twice (a closed one
    // twice at its one end vertex), and two chains with the same end vertices
    // both leave the lower one: with fewer than four such curves in all (one
    // curved curve at most), or no end vertex left by two (curved curves that
    // share no end), no chain repeats another.
    int leavingAll = 0, leavingMost = 0;
    for (const EndPoint& e : m_endPoints) {
        const int v = e.vtex;
        if (v >= nv) continue;
        int leaving = 0;
        for (int c : VtexCurvArray[v]) leaving += isMid(FarEnd(c, v));
        leavingAll += leaving;
        leavingMost = std::max(leavingMost, leaving);
    }
    if (leavingAll < 4 || leavingMost < 2) return;

    struct Chain {
        int a, b;            // end vertices, a <= b
        size_t from, count;  // mid vertices in `mids`, from a to b
        size_t pieceFrom, pieces;
    };
    std::vector<Chain> chains;
    std::vector<int> mids, pieces;
    std::vector<char> walked(static_cast<size_t>(CurvIdArray.GetCount()), 0);
    // key -> the chains with that key, chained through `sameKey`
    std::unordered_map<uint64_t, int> firstOfKey;
    std::vector<int> sameKey;
    auto coordBits = [&](int v, uint64_t h) {
        return HashPointBits(h, VtexCoordArray[v].x, VtexCoordArray[v].y);
    };
    auto sameAt = [&](int v, int w) {
        return VtexCoordArray[v].x == VtexCoordArray[w].x &&
               VtexCoordArray[v].y == VtexCoordArray[w].y;
    };
    // At most every mid vertex and every piece once: room for them at once.
    std::vector<int> run;
    run.reserve(static_cast<size_t>(nv));
    mids.reserve(static_cast<size_t>(nv));
    pieces.reserve(walked.size());
    for (int a = 0; a < nv; ++a) {
        if (!isEnd[static_cast<size_t>(a)]) continue;
        for (int c : VtexCurvArray[a]) {
            if (walked[static_cast<size_t>(c)] || dup.Contains(c)) continue;
            int at = FarEnd(c, a);
            if (!isMid(at)) continue;
            // Follow the chain to its other end vertex.
            run.clear();
            const size_t pieceFrom = pieces.size();
            int cur = c;
            pieces.push_back(c);
            walked[static_cast<size_t>(c)] = 1;
            bool ok = true;
            while (isMid(at)) {
                run.push_back(at);
                const auto list = std::as_const(VtexCurvArray)[at];
                const int next = list[0] == cur ? list[1] : list[0];
                if (next == cur || walked[static_cast<size_t>(next)]) {
                    ok = false;  // a ring of mid points alone, or a piece met twice
                    break;
                }
                at = FarEnd(next, at);
                cur = next;
                pieces.push_back(cur);
                walked[static_cast<size_t>(cur)] = 1;
            }
            if (!ok) {
                pieces.resize(pieceFrom);
                continue;
            }
            const int b = at;
            // Canonical order: from the lower end vertex; for a closed chain
            // the direction whose mid points come first position by position.
            bool flip = b < a;
            if (a == b) {
                for (size_t i = 0, j = run.size() - 1; i < run.size(); ++i, --j) {
                    const DM_VTEX& p = VtexCoordArray[run[i]];
                    const DM_VTEX& q = VtexCoordArray[run[j]];
                    if (p.x != q.x || p.y != q.y) {
                        flip = q.x < p.x || (q.x == p.x && q.y < p.y);
                        break;
                    }
                }
            }
            if (flip) std::reverse(run.begin(), run.end());
            Chain ch{std::min(a, b), std::max(a, b), mids.size(),
                     run.size(),     pieceFrom,      pieces.size() - pieceFrom};
            uint64_t key = (static_cast<uint64_t>(ch.a) << 32 | static_cast<uint32_t>(ch.b)) *
                           0x9E3779B97F4A7C15ull;
            for (int v : run) key = coordBits(v, key);
            auto [it, fresh] = firstOfKey.emplace(key, static_cast<int>(chains.size()));
            bool isDup = false;
            for (int k = fresh ? -1 : it->second; k >= 0 && !isDup; k = sameKey[k]) {
                const Chain& o = chains[static_cast<size_t>(k)];
                if (o.a != ch.a || o.b != ch.b || o.count != ch.count) continue;
                isDup = true;
                for (size_t i = 0; i < ch.count && isDup; ++i)
                    isDup = sameAt(mids[o.from + i], run[i]);
            }
            if (isDup) {
                for (size_t i = pieceFrom; i < pieces.size(); ++i) dup.SetAt(pieces[i], 1);
                continue;
            }
            mids.insert(mids.end(), run.begin(), run.end());
            sameKey.push_back(fresh ? -1 : it->second);
            it->second = static_cast<int>(chains.size());
            chains.push_back(ch);
        }
    }
}

// The angles in degrees are computed in floating point: directions closer
// than their rounding (a curve leaving a vertex along another and ending a
// rounding error beside it) may tie or come out in the wrong order, and a
// walk that turns by that order then leaves the face it should go round.
// Runs of angles closer than kAngleTie are put in their exact order:
// directions in the upper half plane (from +x, inclusive, up to -x) before
// the lower, and within a half by the sign of the exact orientation of the
// two far ends about the vertex. Directions that are exactly the same keep
// the order the sort by angle gave them.
void MDomainMaker::SortByAngle() {
    constexpr double kAngleTie = 1e-9;  // degrees; rounding is about 1e-13
    std::vector<double> angles;
    for (int v = 0; v < VtexCurvArray.GetCount(); ++v) {
        const auto list = VtexCurvArray[v];
        if (list.GetCount() <= 2) continue;
        angles.clear();
        const DM_VTEX& p = VtexCoordArray[v];
        for (int c : list) {
            const DM_VTEX& q = VtexCoordArray[FarEnd(c, v)];
            angles.push_back(Util_CalcAngle(q.x - p.x, q.y - p.y));
        }
        const int n = list.GetCount();
        MQSort::QSortDblWithIndex(list.GetData(), angles.data(), n);
        const double pv[2] = {p.x, p.y};
        auto farEnd = [&](int c) -> const DM_VTEX& { return VtexCoordArray[FarEnd(c, v)]; };
        auto lower = [&](const DM_VTEX& q) { return q.y < p.y || (q.y == p.y && q.x < p.x); };
        auto before = [&](int c1, int c2) {
            const DM_VTEX& q1 = farEnd(c1);
            const DM_VTEX& q2 = farEnd(c2);
            if (lower(q1) != lower(q2)) return lower(q2);
            const double a[2] = {q1.x, q1.y}, b[2] = {q2.x, q2.y};
            return orient_2d(pv, a, b) > 0;
        };
        auto atVertex = [&](int c) { return farEnd(c).x == p.x && farEnd(c).y == p.y; };
        for (int i = 0; i + 1 < n;) {
            int j = i + 1;
            while (j < n && angles[j] - angles[j - 1] <= kAngleTie && !atVertex(list[j]) &&
                   !atVertex(list[j - 1]))
                ++j;
            if (j - i > 1) std::stable_sort(list.GetData() + i, list.GetData() + j, before);
            i = j;
        }
    }
}

}  // namespace zel::lib
