// The curve noder's sweep over segments in their order along a vertical
// line: which segments may meet others and must go through the search by
// boxes. Used by MCurveNoder.cpp only; not part of zel.h.
//
// Segments are taken in (x, y) order of their points, as the curves join
// them into chains: runs of neighbours along a curve that go the same way in
// that order, so that a chain crosses every vertical line at most once (an
// upright segment counts as going on in y). The chains that cross the sweep
// line are kept in their order along it; each segment is tested against the
// ones next to it when it comes in, when its chain goes on to it, and when
// the ones between them leave. A pair the caller cannot tell apart with
// certainty (`conflict`) takes the larger segment out of the sweep and
// marks it; its chain comes back with its next segment. While
// no two segments left in the sweep meet, their order along the line is
// right, so two that meet are next to each other before they meet (or one
// between them meets one of them first): every pair of segments that meet
// has at least one of them marked, however deeply the curves are nested and
// however long the segments are against their spacing.
//
// Two segments that meet only at a shared end point may stay (`exempt`, the
// caller's neighbours along a curve that surely turn there): they are
// ordered by the way they leave that point, and a segment next to one of them
// is tested against the other too.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "zel/math/predicates.h"
#include "zel/region/curve_file.h"

namespace zel::lib {

namespace noder_detail {

// Whether a and b are the same point.
inline bool SamePoint(const DM_VTEX& a, const DM_VTEX& b) { return a.x == b.x && a.y == b.y; }

// Sign-exact orientation of c against a -> b (> 0 left, 0 collinear).
inline double OrientExact(const DM_VTEX& a, const DM_VTEX& b, const DM_VTEX& c) {
    const double pa[2] = {a.x, a.y}, pb[2] = {b.x, b.y}, pc[2] = {c.x, c.y};
    return orient_2d(pa, pb, pc);
}

}  // namespace noder_detail

// A segment in the sweep: its ends in (x, y) order.
struct SWEEP_SEGMENT {
    DM_VTEX lo, hi;
};

// Marks (flagged[i] = 1) the segments to be tested by the caller's full
// search. chainStart[c] .. chainStart[c + 1] index chainItems, the segments
// of chain c from its lowest point to its highest (each segment's hi is the
// next one's lo). conflict(i, j) says whether segments i and j may meet or
// matter to each other; exempt(i, j) whether they may meet at a shared end
// point and are still apart otherwise (then conflict(i, j) is false). Gives
// up (false) as soon as more than `limit` segments are marked.
template <class Conflict, class Exempt>
bool SweepForConflicts(const std::vector<SWEEP_SEGMENT>& segs, const std::vector<int>& chainStart,
                       const std::vector<int>& chainItems, Conflict&& conflict, Exempt&& exempt,
                       size_t limit, std::vector<char>& flagged) {
    const int chains = static_cast<int>(chainStart.size()) - 1;
    flagged.assign(segs.size(), 0);
    size_t marked = 0;
    const auto orient = noder_detail::OrientExact;
    const auto same = noder_detail::SamePoint;

    // Events: chain c reaches its point t (the lo of its segment t, or the
    // hi of its last segment when t is its count), in (x, y) order. At one
    // point, the events of chains going on or coming in come before those of
    // chains ending (the loop below takes each point's events in three
    // rounds). Sorted as small keys along x; the few runs of one x are put
    // in order after.
    struct Event {
        double x, y;
        int last;  // 1 when the chain ends here
        int chain, t;
    };
    std::vector<Event> all;
    all.reserve(chainItems.size() + static_cast<size_t>(chains));
    for (int c = 0; c < chains; ++c) {
        const int count = chainStart[c + 1] - chainStart[c];
        for (int t = 0; t < count; ++t) {
            const DM_VTEX& p = segs[static_cast<size_t>(chainItems[chainStart[c] + t])].lo;
            all.push_back({p.x, p.y, 0, c, t});
        }
        const DM_VTEX& end = segs[static_cast<size_t>(chainItems[chainStart[c + 1] - 1])].hi;
        all.push_back({end.x, end.y, 1, c, count});
    }
    std::vector<std::pair<double, unsigned>> keys(all.size());
    for (size_t i = 0; i < all.size(); ++i) keys[i] = {all[i].x, static_cast<unsigned>(i)};
    std::sort(keys.begin(), keys.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    auto before = [&](unsigned i, unsigned j) {
        const Event &a = all[i], &b = all[j];
        if (a.y != b.y) return a.y < b.y;
        if (a.last != b.last) return a.last < b.last;
        if (a.chain != b.chain) return a.chain < b.chain;
        return a.t < b.t;
    };
    std::vector<unsigned> events(all.size());
    for (size_t i = 0; i < keys.size();) {
        size_t e = i + 1;
        while (e < keys.size() && keys[e].first == keys[i].first) ++e;
        for (size_t k = i; k < e; ++k) events[k] = keys[k].second;
        if (e - i > 1) std::sort(events.begin() + static_cast<std::ptrdiff_t>(i),
                                 events.begin() + static_cast<std::ptrdiff_t>(e), before);
        i = e;
    }

    // The chains crossing the sweep line, lowest first, with each one's
    // position there and its current segment (-1: not in the sweep).
    std::vector<int> order;
    std::vector<int> pos(static_cast<size_t>(chains), -1), cur(static_cast<size_t>(chains), -1);
    auto segOf = [&](int c) { return chainItems[chainStart[c] + cur[c]]; };
    auto mark = [&](int item) {
        flagged[static_cast<size_t>(item)] = 1;
        ++marked;
    };
    auto removeAt = [&](int p) {
        const int c = order[static_cast<size_t>(p)];
        pos[c] = -1;
        cur[c] = -1;
        order.erase(order.begin() + p);
        for (size_t q = static_cast<size_t>(p); q < order.size(); ++q) pos[order[q]] = static_cast<int>(q);
    };
    // Of two segments that may meet, the one that leaves: the larger (by
    // the sides of its box), so that one long segment across many others
    // is taken out once instead of each of those; b on a tie.
    auto size = [&](int i) {
        const SWEEP_SEGMENT& g = segs[static_cast<size_t>(i)];
        return (g.hi.x - g.lo.x) + (g.hi.y > g.lo.y ? g.hi.y - g.lo.y : g.lo.y - g.hi.y);
    };
    // Takes the chain at p out and tests the two it leaves next to each
    // other, taking one of them out too while they may meet.
    auto leave = [&](int p) {
        removeAt(p);
        while (p > 0 && p < static_cast<int>(order.size())) {
            const int a = segOf(order[static_cast<size_t>(p - 1)]);
            const int b = segOf(order[static_cast<size_t>(p)]);
            if (!conflict(a, b)) break;
            if (size(a) > size(b)) {
                mark(a);
                removeAt(--p);
            } else {
                mark(b);
                removeAt(p);
            }
        }
    };
    // Tests the segment of chain c, just placed or gone on to, against the
    // ones next to it: on each side the first one, and past every one it is
    // exempt with; of a pair that may meet one leaves (see size), until c's
    // segment has left or meets none of them.
    auto settle = [&](int c) {
        while (pos[c] >= 0) {
            const int p = pos[c], s = segOf(c);
            int hit = -1;
            for (int step : {1, -1}) {
                for (int q = p + step; hit < 0 && q >= 0 && q < static_cast<int>(order.size());
                     q += step) {
                    const int m = segOf(order[static_cast<size_t>(q)]);
                    if (conflict(s, m)) hit = q;
                    if (!exempt(s, m)) break;
                }
            }
            if (hit < 0) return;
            const int m = segOf(order[static_cast<size_t>(hit)]);
            if (size(m) > size(s)) {
                mark(m);
                leave(hit);
            } else {
                mark(s);
                leave(p);
            }
        }
    };
    // Where segment s, starting at the sweep point, goes among the chains:
    // the first position it lies below, or -1 when a comparison cannot
    // tell (it meets a segment there).
    auto place = [&](int s) {
        const SWEEP_SEGMENT& a = segs[static_cast<size_t>(s)];
        int lo = 0, hi = static_cast<int>(order.size());
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            const int m = segOf(order[static_cast<size_t>(mid)]);
            const SWEEP_SEGMENT& b = segs[static_cast<size_t>(m)];
            double o = orient(b.lo, b.hi, a.lo);
            if (o == 0) {
                // On the other segment: only a segment it may share this
                // end with is ordered, by the way it leaves.
                if (!exempt(s, m) || !(same(b.lo, a.lo) || same(b.hi, a.lo))) return -1;
                o = orient(b.lo, b.hi, a.hi);
                if (o == 0) return -1;
            }
            if (o > 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };

    // Segment t of chain c comes in at the sweep point.
    auto insert = [&](int c, int t) {
        const int s = chainItems[chainStart[c] + t];
        const int p = place(s);
        if (p < 0) {
            mark(s);
            return;
        }
        order.insert(order.begin() + p, c);
        for (size_t q = static_cast<size_t>(p); q < order.size(); ++q) pos[order[q]] = static_cast<int>(q);
        cur[c] = t;
        settle(c);
    };
    // At each point: first the segments of chains not in the sweep come in
    // (while every segment that ends there is still in it, also those of
    // chains going on there: a chain going on first and then taken out
    // would hide its ended segment), then chains go on (tested against the
    // segments that came in), then chains end.
    for (size_t g = 0; g < events.size();) {
        const Event& first = all[events[g]];
        size_t h = g + 1;
        while (h < events.size() && all[events[h]].x == first.x && all[events[h]].y == first.y) ++h;
        for (size_t k = g; k < h; ++k) {
            const Event& e = all[events[k]];
            if (!e.last && pos[e.chain] < 0) insert(e.chain, e.t);
        }
        for (size_t k = g; k < h; ++k) {
            const Event& e = all[events[k]];
            const int c = e.chain;
            if (e.last || cur[c] == e.t || flagged[static_cast<size_t>(chainItems[chainStart[c] + e.t])])
                continue;  // came in above, or could not
            if (pos[c] >= 0 && cur[c] == e.t - 1) {  // the chain goes on
                cur[c] = e.t;
                settle(c);
            } else if (pos[c] < 0) {  // taken out at this point
                insert(c, e.t);
            }
        }
        for (size_t k = g; k < h; ++k) {
            const Event& e = all[events[k]];
            if (e.last && pos[e.chain] >= 0) leave(pos[e.chain]);
        }
        if (marked > limit) return false;
        g = h;
    }
    return true;
}

}  // namespace zel::lib
