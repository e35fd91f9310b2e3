// Snapping and noding of drawn curves before the domain maker.
//
// A run is a sequence of phases over one state (the Pass below): the finite
// curves are taken in, end points are snapped to kept points and onto
// segments, segments are tested pair by pair for crossings and touching
// points, cut points a hair apart are made one, the curves are split at their
// cuts, and pieces of no length and repeated pieces are dropped.
#include "zel/region/MCurveNoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "zel/math/predicates.h"
#include "zel/region/MCurveNoder_sweep.h"
#include "zel/region/MDomainMaker.h"
#include "zel/region/grid_cells.h"

namespace zel::lib {

namespace {

using Polyline = std::vector<DM_VTEX>;

// The sweep's point tests (MCurveNoder_sweep.h), under the names used here.
bool Same(DM_VTEX a, DM_VTEX b) { return noder_detail::SamePoint(a, b); }

double Orient(DM_VTEX a, DM_VTEX b, DM_VTEX c) { return noder_detail::OrientExact(a, b, c); }

// Whether q, known to be collinear with a and b, lies on the closed segment
// a-b; exact, since it only compares coordinates.
bool OnCollinear(DM_VTEX q, DM_VTEX a, DM_VTEX b) {
    return std::min(a.x, b.x) <= q.x && q.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= q.y &&
           q.y <= std::max(a.y, b.y);
}

template <class T>
bool Opposite(T u, T v) {
    return (u > 0 && v < 0) || (u < 0 && v > 0);
}

// Parameter of p's projection on a-b (a != b).
double Along(DM_VTEX p, DM_VTEX a, DM_VTEX b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    return ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
}

bool Less(DM_VTEX a, DM_VTEX b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }

// The crossing point of two segments that cross properly, computed from the
// segments in a fixed order and direction, so that the same two segments give
// the same point bit for bit whichever curves they belong to.
//
// It is worked out in extended precision (long double: 11 more bits on
// x86-64, more elsewhere) and rounded once at the end, so that it is the
// exact crossing rounded to the nearest double but for values a hair from
// halfway between two doubles, and a crossing of nearly parallel segments,
// which loses bits in proportion to how nearly parallel they are, loses
// that many fewer. (Worked out in doubles, each of the cross products, the
// parameter and the point rounds: a point a few units in the last place
// off, so that three segments through one point, or pieces cut by one
// crossing on collinear segments, need not meet where the exact crossing
// rounds to.) When rounding still leaves the cross products without
// opposite signs (the crossing is nearly at an end), the exact orientation
// values give the parameter, so it is always a number from 0 to 1.
DM_VTEX Crossing(DM_VTEX a, DM_VTEX b, DM_VTEX c, DM_VTEX d) {
    if (Less(b, a)) std::swap(a, b);
    if (Less(d, c)) std::swap(c, d);
    if (Less(c, a) || (Same(a, c) && Less(d, b))) {
        std::swap(a, c);
        std::swap(b, d);
    }
    using Wide = long double;
    auto cross = [](DM_VTEX o, DM_VTEX p, DM_VTEX q) {
        return (Wide(p.x) - o.x) * (Wide(q.y) - o.y) - (Wide(p.y) - o.y) * (Wide(q.x) - o.x);
    };
    Wide d3 = cross(c, d, a), d4 = cross(c, d, b);
    if (!Opposite(d3, d4)) {
        d3 = Orient(c, d, a);
        d4 = Orient(c, d, b);
    }
    const Wide t = d3 / (d3 - d4);
    return {static_cast<double>(a.x + t * (Wide(b.x) - a.x)),
            static_cast<double>(a.y + t * (Wide(b.y) - a.y))};
}

// A box in the sweep: a segment (curve, k) or an end point (rep, curve = -1).
struct Item {
    double minx, maxx, miny, maxy;
    int curve;  // -1 for an end point
    int k;      // segment from point k to k + 1, or the end point's number
    // A segment runs from (minx, miny) to (maxx, maxy) when rising, else
    // from (minx, maxy) to (maxx, miny); its direction does not matter here.
    bool rising = true;
};

// Whether the boxes of s and u come within `reach` of each other in x and in y.
inline bool BoxesWithin(const Item& s, const Item& u, double reach) {
    return u.minx <= s.maxx + reach && s.minx <= u.maxx + reach && u.miny <= s.maxy + reach &&
           s.miny <= u.maxy + reach;
}

// Whether segments s and u certainly neither meet, nor have an end within
// `hair` of the other, nor lie within the hair of collinear, decided in
// floating point from their boxes: one lies strictly on one side of the
// other's line with both ends farther than the hair from it (so all of it
// is that far from the other), and has an end farther than the hair from
// the other's line, by margins above the rounding of the products. False
// whenever that is not certain, so that the exact test still sees every
// pair that may meet, touch within the hair or lie near collinear.
inline bool SurelyApart(const Item& s, const Item& u, double hair) {
    const double ax = s.minx, ay = s.rising ? s.miny : s.maxy;
    const double bx = s.maxx, by = s.rising ? s.maxy : s.miny;
    const double cx = u.minx, cy = u.rising ? u.miny : u.maxy;
    const double dx = u.maxx, dy = u.rising ? u.maxy : u.miny;
    // Orientation of q against p0 -> p1 and a bound on its rounding error.
    struct Orient {
        double o, err;
    };
    auto orient = [](double p0x, double p0y, double p1x, double p1y, double qx, double qy) {
        const double l = (p1x - p0x) * (qy - p0y), r = (p1y - p0y) * (qx - p0x);
        return Orient{l - r, 1e-14 * (std::fabs(l) + std::fabs(r))};
    };
    auto sameSide = [](Orient p, Orient q) {
        return (p.o > p.err && q.o > q.err) || (p.o < -p.err && q.o < -q.err);
    };
    // |o| is the distance from the line times the line's length, which is
    // at most the sum of its sides.
    auto far = [](Orient p, double reach) { return std::fabs(p.o) > 2 * p.err + reach; };
    const double reachS = 2 * hair * ((bx - ax) + std::fabs(by - ay));
    const double reachU = 2 * hair * ((dx - cx) + std::fabs(dy - cy));
    const Orient o1 = orient(ax, ay, bx, by, cx, cy), o2 = orient(ax, ay, bx, by, dx, dy);
    const bool farS = far(o1, reachS) || far(o2, reachS);
    if (!farS) return false;
    const Orient o3 = orient(cx, cy, dx, dy, ax, ay), o4 = orient(cx, cy, dx, dy, bx, by);
    const bool farU = far(o3, reachU) || far(o4, reachU);
    if (!farU) return false;
    return (sameSide(o1, o2) && far(o1, reachS) && far(o2, reachS)) ||
           (sameSide(o3, o4) && far(o3, reachU) && far(o4, reachU));
}

// Hash of a segment's ends (lower end first); -0 and 0 hash alike, as they
// compare equal. Each end is mixed on its own and the two joined by one
// final mix, so that the multiplications do not wait on each other.
struct EndsHash {
    size_t operator()(const std::array<double, 4>& k) const {
        uint64_t b[4];
        for (int i = 0; i < 4; ++i) {
            const double w = k[static_cast<size_t>(i)] + 0.0;
            std::memcpy(&b[i], &w, sizeof b[i]);
        }
        uint64_t h = (b[0] ^ std::rotl(b[1], 21)) * 0xFF51AFD7ED558CCDULL +
                     (b[2] ^ std::rotl(b[3], 43)) * 0xC4CEB9FE1A85EC53ULL;
        h ^= h >> 33;
        h *= 0x9E3779B97F4A7C15ULL;
        h ^= h >> 29;
        return static_cast<size_t>(h);
    }
};

// Horizontal strips over items' boxes grown by `pad`, about as high as the
// items are on average (at least one strip, at most one an item).
struct Strips {
    Strips(const std::vector<Item>& items, double pad) {
        const size_t n = items.size();
        double hi = -INFINITY, height = 0;
        for (const Item& it : items) {
            lo = std::min(lo, it.miny - pad);
            hi = std::max(hi, it.maxy + pad);
            height += it.maxy - it.miny + 2 * pad;
        }
        const double range = n > 0 ? hi - lo : 0;
        const double mean = n > 0 ? height / static_cast<double>(n) : 0;
        const double want = mean > 0 ? range / mean : static_cast<double>(n);
        count = static_cast<int>(std::clamp(want, 1.0, std::max(1.0, static_cast<double>(n))));
        sh = range > 0 ? range / count : 1.0;
    }
    // The strip of height y.
    int Of(double y) const {
        const double t = (y - lo) / sh;
        if (!(t >= 0)) return 0;
        return t >= count ? count - 1 : static_cast<int>(t);
    }
    double lo = INFINITY, sh = 1;
    int count = 1;
};

// Puts the items in the order of their left sides, as OverlappingPairs
// takes them, and from[i] the position before of the item now at i. Sorted
// as small keys, then put in that order: std::sort's order depends only on
// the outcomes of the comparisons, so it is the order sorting the items
// themselves gives, ties included. keys and sorted have room for all items.
inline void SortByLeft(std::vector<Item>& items, std::pair<double, size_t>* keys, Item* sorted,
                       size_t* from) {
    const size_t n = items.size();
    for (size_t i = 0; i < n; ++i) keys[i] = {items[i].minx, i};
    std::sort(keys, keys + n, [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < n; ++i) {
        sorted[i] = items[keys[i].second];
        from[i] = keys[i].second;
    }
    std::copy(sorted, sorted + n, items.begin());
}

// At most this many items, OverlappingPairs pairs them without its lists.
constexpr size_t kFewItems = 16;

// OverlappingPairs on at most kFewItems items, in arrays on the stack
// instead of its strip lists: the same order of the items, the same strips,
// and for each item the later items within reach in x whose strips meet its
// own (the lists hold just those; no item spans the 64 strips that would
// leave it out of them, as there are at most 16), in increasing order.
template <class F, class K, class S>
void FewPairs(std::vector<Item>& items, double pad, F&& visit, K&& keep, S&& select) {
    const size_t n = items.size();
    std::pair<double, size_t> keys[kFewItems];
    Item sorted[kFewItems];
    std::vector<size_t> from(n);
    SortByLeft(items, keys, sorted, from.data());
    const Strips strips(items, pad);
    int firstStrip[kFewItems], lastStrip[kFewItems];
    for (size_t i = 0; i < n; ++i) {
        firstStrip[i] = strips.Of(items[i].miny - pad);
        lastStrip[i] = strips.Of(items[i].maxy + pad);
    }
    // Calls add(j) for the later items j that may overlap item i, in
    // increasing order: those starting before item i ends, in strips it has.
    auto scan = [&](size_t i, auto&& add) {
        const double end = items[i].maxx + 2 * pad;
        for (size_t j = i + 1; j < n && !(end < items[j].minx); ++j)
            if (std::max(firstStrip[i], firstStrip[j]) <= std::min(lastStrip[i], lastStrip[j]))
                add(j);
    };
    auto overlapsY = [&](size_t i, size_t j) {
        return items[j].miny <= items[i].maxy + 2 * pad && items[i].miny <= items[j].maxy + 2 * pad;
    };
    const std::vector<char> flag = select(items, from, [&](size_t i) {
        std::pair<size_t, size_t> count{0, 0};
        scan(i, [&](size_t j) {
            if (!overlapsY(i, j)) return;
            ++count.first;
            if (keep(items[i], items[j])) ++count.second;
        });
        return count;
    });
    size_t later[kFewItems];
    for (size_t i = 0; i < n; ++i) {
        const Item& a = items[i];
        const bool any = flag.empty() || flag[i];
        size_t m = 0;
        scan(i, [&](size_t j) {
            if ((any || flag[j]) && overlapsY(i, j) && keep(a, items[j])) later[m++] = j;
        });
        for (size_t k = 0; k < m; ++k) visit(a, items[later[k]]);
    }
}

// Pairs of items whose boxes, each grown by `pad` on every side, overlap,
// by a sweep along x: items sorted by their left side, each paired with the
// later items that start before its right side ends and overlap it in y, in
// that order. Pairs that `keep` turns down are left out before they are
// ordered. The later items are looked up in horizontal strips about as high as the items are on average,
// so that items far apart in y (the other side of a ring, other rings
// around it) are not looked at; an item spanning many strips is looked at
// by every item whose range it starts in, and looks at all of its own.
//
// Once the items are sorted, `select(items, from, later)` may name the items
// that need pairs at all: from[i] is the position before sorting of the item
// now at i, later(i) counts the later items whose boxes overlap item i's
// (first) and of those the ones `keep` takes (second), and
// it returns a flag per sorted item (empty: all items). Then only pairs
// with a flagged item are visited, in the same order as among all pairs.
// Up to `few` items (at most kFewItems) are paired by FewPairs.
template <class F, class K, class S>
void OverlappingPairs(std::vector<Item>& items, double pad, F&& visit, K&& keep, S&& select,
                      size_t few) {
    const size_t n = items.size();
    if (n <= std::min(few, kFewItems)) {
        FewPairs(items, pad, visit, keep, select);
        return;
    }
    std::vector<size_t> from(n);
    {
        std::vector<std::pair<double, size_t>> keys(n);
        std::vector<Item> sorted(n);
        SortByLeft(items, keys.data(), sorted.data(), from.data());
    }
    const Strips stripsOf(items, pad);
    const int strips = stripsOf.count;
    std::vector<int> firstStrip(n), lastStrip(n);
    for (size_t i = 0; i < n; ++i) {
        firstStrip[i] = stripsOf.Of(items[i].miny - pad);
        lastStrip[i] = stripsOf.Of(items[i].maxy + pad);
    }
    constexpr int kTall = 64;  // strips an item may span and still be listed
    auto tall = [&](size_t i) { return lastStrip[i] - firstStrip[i] >= kTall; };
    // The items `in` takes, by strip, ascending, in one array (start[s] ..
    // start[s + 1]), and those spanning too many strips to be listed.
    struct Lists {
        std::vector<size_t> start, listed, tallItems;
    };
    auto build = [&](auto&& in) {
        Lists l;
        l.start.assign(static_cast<size_t>(strips) + 1, 0);
        for (size_t i = 0; i < n; ++i) {
            if (!in(i) || tall(i)) continue;
            for (int s = firstStrip[i]; s <= lastStrip[i]; ++s) ++l.start[s + 1];
        }
        for (int s = 0; s < strips; ++s) l.start[s + 1] += l.start[s];
        l.listed.resize(l.start.back());
        std::vector<size_t> fill(l.start.begin(), l.start.end() - 1);
        for (size_t i = 0; i < n; ++i) {
            if (!in(i)) continue;
            if (tall(i)) {
                l.tallItems.push_back(i);
                continue;
            }
            for (int s = firstStrip[i]; s <= lastStrip[i]; ++s) l.listed[fill[s]++] = i;
        }
        return l;
    };
    const Lists all = build([](size_t) { return true; });
    // Items i + 1 .. end start before item i ends.
    auto endOf = [&](size_t i) {
        return static_cast<size_t>(
            std::upper_bound(items.begin() + static_cast<std::ptrdiff_t>(i) + 1, items.end(),
                             items[i].maxx + 2 * pad,
                             [](double x, const Item& it) { return x < it.minx; }) -
            items.begin());
    };
    // Calls add(j) for the later items j listed in l that may overlap item
    // i (all of them for a tall item i), in increasing order but for the
    // tall ones of l, each once.
    auto scan = [&](const Lists& l, size_t i, size_t end, auto&& add) {
        if (tall(i)) {
            for (size_t j = i + 1; j < end; ++j) add(j);
            return;
        }
        // A later item listed in several of item i's strips is taken in the
        // first of them only.
        const int first = firstStrip[i];
        auto take = [&](int s, const size_t* from, const size_t* to) {
            for (const size_t* k = std::upper_bound(from, to, i); k != to && *k < end; ++k)
                if (s < 0 || std::max(first, firstStrip[*k]) == s) add(*k);
        };
        for (int s = first; s <= lastStrip[i]; ++s)
            take(s, l.listed.data() + l.start[s], l.listed.data() + l.start[s + 1]);
        take(-1, l.tallItems.data(), l.tallItems.data() + l.tallItems.size());
    };
    auto overlapsY = [&](size_t i, size_t j) {
        return items[j].miny <= items[i].maxy + 2 * pad && items[i].miny <= items[j].maxy + 2 * pad;
    };
    const std::vector<char> flag = select(items, from, [&](size_t i) {
        std::pair<size_t, size_t> count{0, 0};
        scan(all, i, endOf(i), [&](size_t j) {
            if (!overlapsY(i, j)) return;
            ++count.first;
            if (keep(items[i], items[j])) ++count.second;
        });
        return count;
    });
    Lists flagged;
    if (!flag.empty()) flagged = build([&](size_t i) { return flag[i] != 0; });
    std::vector<size_t> later;
    for (size_t i = 0; i < n; ++i) {
        const Item& a = items[i];
        const size_t end = endOf(i);
        later.clear();
        // An unflagged item is paired with the flagged ones alone.
        const bool any = flag.empty() || flag[i];
        auto add = [&](size_t j) {
            if ((any || flag[j]) && overlapsY(i, j) && keep(a, items[j])) later.push_back(j);
        };
        scan(any ? all : flagged, i, end, add);
        if (!std::is_sorted(later.begin(), later.end())) std::sort(later.begin(), later.end());
        for (size_t j : later) visit(a, items[j]);
    }
}

template <class F, class K>
void OverlappingPairs(std::vector<Item>& items, double pad, F&& visit, K&& keep) {
    OverlappingPairs(
        items, pad, visit, keep,
        [](const std::vector<Item>&, const std::vector<size_t>&, auto&&) {
            return std::vector<char>();
        },
        0);
}

// A curve out of the splitting phase, with the input curve it is a piece of
// (its position among the finite curves).
struct Piece {
    Polyline points;
    int parent;
};

// One run of the noder: the curves as they are being prepared, the cut
// points found for each of their segments and the counts reported.
class Pass {
public:
    Pass(double snap, bool node, bool plain, bool sweep)
        : m_snap(snap), m_node(node), m_plain(plain), m_sweep(sweep) {}

    void Run(const zel::MArray<DM_CURVE>& in, zel::MArray<DM_CURVE>& out,
             zel::MArray<NODED_PIECE>& pieces) {
        Collect(in);
        if (m_pts.empty()) {  // nothing to node: no pass has work
            KeepDistinct({}, in, out, pieces);
            return;
        }
        if (m_snap > 0) {
            SnapEnds();
            SnapOntoSegments();
        }
        if (m_node) NodeSegments();
        MergeNearCuts();
        if (m_node && m_moved > 0 && !m_swept.empty()) NoteNearSwept();
        std::vector<Piece> all = SplitAtCuts();
        // Crossing points are rounded and merging moves points by up to a
        // hair, so two lines a rounding error from collinear, cut at one
        // shared point, may come out as pieces lying one upon the other.
        // Such pieces are cut at each other's ends in one more round. (Other
        // touches such a round would find are rounding either way and are
        // left as the first round gave them.)
        if (m_node && m_anyNear && m_moved > 0) all = NodeAgain(std::move(all));
        KeepDistinct(std::move(all), in, out, pieces);
    }

    int snapped = 0, splits = 0, duplicates = 0, degenerate = 0;

private:
    // Phase 0: the curves with at least two points, all finite.
    void Collect(const zel::MArray<DM_CURVE>& in) {
        m_pts.reserve(static_cast<size_t>(in.GetCount()));
        m_src.reserve(static_cast<size_t>(in.GetCount()));
        for (int i = 0; i < in.GetCount(); ++i) {
            bool finite = in[i].points.GetCount() >= 2;
            for (const DM_VTEX& p : in[i].points)
                finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
            if (!finite) {
                ++degenerate;
                continue;
            }
            m_pts.emplace_back(in[i].points.begin(), in[i].points.end());
            m_src.push_back(i);
        }
        m_cuts.resize(m_pts.size());
        for (size_t c = 0; c < m_pts.size(); ++c) m_cuts[c].resize(m_pts[c].size() - 1);
    }

    int Curves() const { return static_cast<int>(m_pts.size()); }
    // The number of a segment in the flat per-segment arrays.
    int Flat(const Item& s) const { return m_base[s.curve] + s.k; }
    int Segments(int c) const { return static_cast<int>(m_pts[c].size()) - 1; }

    // The segments of length, as sweep items.
    std::vector<Item> SegmentItems(const std::vector<char>* only = nullptr) const {
        size_t count = 0;
        for (int c = 0; c < Curves(); ++c)
            if (!only || (*only)[static_cast<size_t>(c)]) count += static_cast<size_t>(Segments(c));
        // Written in place into room for all, then cut to those of length.
        std::vector<Item> items(count);
        Item* to = items.data();
        for (int c = 0; c < Curves(); ++c) {
            if (only && !(*only)[static_cast<size_t>(c)]) continue;
            const DM_VTEX* p = m_pts[c].data();
            for (int k = 0, segs = Segments(c); k < segs; ++k) {
                const DM_VTEX a = p[k], b = p[k + 1];
                if (Same(a, b)) continue;
                const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
                const double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
                *to++ = {x0, x1, y0, y1, c, k, (a.x <= b.x) == (a.y <= b.y)};
            }
        }
        items.resize(static_cast<size_t>(to - items.data()));
        return items;
    }

    // Phase 1a: end points to kept points. End points are taken in curve
    // order; each joins the nearest kept point closer than the tolerance,
    // or is kept. Kept points are at least the tolerance apart, so the 3 x 3
    // cells around a point hold a bounded number of them whatever the
    // tolerance.
    void SnapEnds() {
        CellLists grid(2 * static_cast<size_t>(Curves()));
        for (int c = 0; c < Curves(); ++c) {
            for (int which = 0; which < 2; ++which) {
                const int idx = which == 0 ? 0 : Segments(c);
                DM_VTEX& p = m_pts[c][idx];
                const int64_t cx = GridCell(p.x, m_snap), cy = GridCell(p.y, m_snap);
                int best = -1;
                double bestD = m_snap;
                for (int64_t i = cx - 1; i <= cx + 1; ++i) {
                    for (int64_t j = cy - 1; j <= cy + 1; ++j) {
                        grid.Find(i, j, [&](int r) {
                            const double d = std::hypot(m_reps[r].x - p.x, m_reps[r].y - p.y);
                            if (d < m_snap && (best < 0 || d < bestD || (d == bestD && r < best))) {
                                bestD = d;
                                best = r;
                            }
                            return false;
                        });
                    }
                }
                if (best < 0) {
                    best = static_cast<int>(m_reps.size());
                    m_reps.push_back(p);
                    m_ends.emplace_back();
                    grid.Add(cx, cy, best);
                } else if (!Same(p, m_reps[best])) {
                    ++snapped;
                    p = m_reps[best];
                }
                m_ends[best].push_back({c, idx});
            }
        }
    }

    // Phase 1b: a curve whose inside passes closer than the tolerance to a
    // kept point (and not that close to its own points there) is bent
    // through that point, which becomes a cut of the curve; an inner point of
    // a curve closer than the tolerance to kept points of other curves moves
    // onto the nearest and is cut there. Every such curve takes the point,
    // not only the nearest, so curves drawn twice a little apart take the
    // same points and their pieces become duplicates; the kept point itself
    // stays where it is, exactly, so whatever ends there meets them.
    void SnapOntoSegments() {
        std::vector<Item> items = SegmentItems();
        items.reserve(items.size() + m_reps.size());
        for (int r = 0; r < static_cast<int>(m_reps.size()); ++r)
            items.push_back({m_reps[r].x - m_snap, m_reps[r].x + m_snap, m_reps[r].y - m_snap,
                             m_reps[r].y + m_snap, -1, r});
        // Per curve (filled only for curves that change): kept points to
        // bend each segment through, with their parameter along it, and the
        // nearest kept point of each inner point (distance, point).
        struct Change {
            std::vector<std::vector<std::pair<double, DM_VTEX>>> into;
            std::vector<std::pair<double, int>> onto;
        };
        std::vector<Change> change(m_pts.size());
        auto of = [&](int c) -> Change& {
            Change& ch = change[c];
            if (ch.into.empty()) {
                ch.into.resize(Segments(c));
                ch.onto.assign(m_pts[c].size(), {INFINITY, -1});
            }
            return ch;
        };
        OverlappingPairs(items, 0, [&](const Item& a, const Item& b) {
            const Item& point = a.curve < 0 ? a : b;
            const Item& seg = a.curve < 0 ? b : a;
            const Polyline& pts = m_pts[seg.curve];
            const DM_VTEX p = m_reps[point.k];
            const DM_VTEX s0 = pts[seg.k], s1 = pts[seg.k + 1];
            const double d0 = std::hypot(p.x - s0.x, p.y - s0.y);
            const double d1 = std::hypot(p.x - s1.x, p.y - s1.y);
            if (d0 < m_snap || d1 < m_snap) {
                if (Same(p, pts.front()) || Same(p, pts.back())) return;
                for (const auto& [at, d] : {std::pair{seg.k, d0}, std::pair{seg.k + 1, d1}}) {
                    if (d >= m_snap || at == 0 || at == static_cast<int>(pts.size()) - 1) continue;
                    auto& best = of(seg.curve).onto[at];
                    if (d < best.first || (d == best.first && point.k < best.second))
                        best = {d, point.k};
                }
                return;
            }
            const double t = Along(p, s0, s1);
            if (!(t > 0 && t < 1)) return;
            const DM_VTEX q{s0.x + t * (s1.x - s0.x), s0.y + t * (s1.y - s0.y)};
            if (std::hypot(p.x - q.x, p.y - q.y) >= m_snap) return;
            of(seg.curve).into[seg.k].push_back({t, p});
        }, [](const Item& a, const Item& b) { return (a.curve < 0) != (b.curve < 0); });
        for (int c = 0; c < Curves(); ++c) {
            Change& ch = change[c];
            if (ch.into.empty()) continue;
            const Polyline old = std::move(m_pts[c]);
            Polyline& p = m_pts[c];
            p.assign(1, old[0]);
            std::vector<int> bends;
            auto bend = [&](DM_VTEX q) {
                if (Same(q, p.back())) return;
                bends.push_back(static_cast<int>(p.size()));
                p.push_back(q);
            };
            for (int k = 0; k + 1 < static_cast<int>(old.size()); ++k) {
                auto& v = ch.into[k];
                std::sort(v.begin(), v.end(), [](const auto& x, const auto& y) {
                    return x.first < y.first || (x.first == y.first && Less(x.second, y.second));
                });
                for (const auto& [t, q] : v) bend(q);
                const int moved = ch.onto[k + 1].second;
                if (moved >= 0)
                    bend(m_reps[moved]);
                else
                    p.push_back(old[k + 1]);
            }
            m_cuts[c].assign(p.size() - 1, {});
            for (int j : bends)
                if (j + 1 < static_cast<int>(p.size())) m_cuts[c][j - 1].push_back(p[j]);
        }
    }

    // Phase 2: every pair of segments with overlapping boxes is tested with
    // exact orientation signs. Each point where they meet becomes a cut of
    // both: a proper crossing (computed once for the pair), or a point of
    // one on the other (a touching end, a shared point, the ends of a
    // collinear overlap). A point that is a curve's own inner point cuts the
    // curve there, so a curved curve whose chord point lies on another curve
    // is cut at that point too.
    //
    // Segments with the same two ends (curves drawn several times) form a
    // group found by hashing, and only one segment of a group takes part in
    // the sweep: the members meet every other segment in the same points,
    // and each other at their two ends, so the points of a pair of groups are
    // found once and handed to the members, instead of testing every pair of
    // copies.
    //
    // With `only` given, the segments of the curves it marks are looked at
    // again for collinear overlaps alone (see NodeAgain).
    void NodeSegments(const std::vector<char>* only = nullptr) {
        const bool overlapsOnly = only != nullptr;
        std::vector<Item> all = SegmentItems(only);
        // Two lines closer than a hair to collinear (the ends of one within
        // a hair of the other's line) may come out of the merge one upon the
        // other: their curves are noted for the next round.
        if (!overlapsOnly) {
            m_hair = Hair();
            m_hairKnown = true;
            m_near.assign(m_pts.size(), 0);
        }
        // The previous segment of length along each curve, so that segments
        // with only repeated points between them count as neighbours.
        m_base.assign(m_pts.size() + 1, 0);
        for (int c = 0; c < Curves(); ++c) m_base[c + 1] = m_base[c] + Segments(c);
        m_prev.assign(static_cast<size_t>(m_base.back()), -1);
        m_first.assign(m_pts.size(), -1);
        m_last.assign(m_pts.size(), -1);
        for (int c = 0; c < Curves(); ++c) {
            int before = -1;
            for (int k = 0; k < Segments(c); ++k) {
                m_prev[m_base[c] + k] = before;
                if (!Same(m_pts[c][k], m_pts[c][k + 1])) {
                    before = k;
                    if (m_first[c] < 0) m_first[c] = k;
                    m_last[c] = k;
                }
            }
        }
        // Groups by the two ends, lower end first, numbered as they first
        // come; the members of each in curve order, and one segment a group
        // (its first) in the sweep. Without copies the sweep gets the
        // segments in curve order.
        // The groups are found in an open-addressing table of group numbers,
        // at most half full: one allocation for any number of segments.
        auto ends = [&](const Item& s) {
            DM_VTEX lo = m_pts[s.curve][s.k], hi = m_pts[s.curve][s.k + 1];
            if (Less(hi, lo)) std::swap(lo, hi);
            return std::array<double, 4>{lo.x, lo.y, hi.x, hi.y};
        };
        size_t slots = 16;
        while (slots < 2 * all.size()) slots *= 2;
        std::vector<int> groupAt(slots, -1);
        std::vector<Item> items;
        items.reserve(all.size());
        m_group.assign(static_cast<size_t>(m_base.back()), -1);
        for (size_t i = 0; i < all.size(); ++i) {
            const std::array<double, 4> key = ends(all[i]);
            size_t at = EndsHash()(key) & (slots - 1);
            while (groupAt[at] >= 0 && ends(items[static_cast<size_t>(groupAt[at])]) != key)
                at = (at + 1) & (slots - 1);
            if (groupAt[at] < 0) {
                groupAt[at] = static_cast<int>(items.size());
                items.push_back(all[i]);
            }
            m_group[Flat(all[i])] = groupAt[at];
        }
        m_groupStart.assign(items.size() + 1, 0);
        const bool copies = items.size() != all.size();
        if (!copies) {  // group g is segment g alone
            for (size_t g = 0; g < items.size(); ++g) m_groupStart[g + 1] = static_cast<int>(g + 1);
            m_members = std::move(all);
        } else {
            for (const Item& s : all) ++m_groupStart[m_group[Flat(s)] + 1];
            for (size_t g = 0; g < items.size(); ++g) m_groupStart[g + 1] += m_groupStart[g];
            m_members.resize(all.size());
            std::vector<int> fill(m_groupStart.begin(), m_groupStart.end() - 1);
            for (const Item& s : all) m_members[fill[m_group[Flat(s)]]++] = s;
        }

        // The members of a group meet each other at their two ends.
        for (int g = 0; copies && g + 1 < static_cast<int>(m_groupStart.size()); ++g) {
            if (m_groupStart[g + 1] - m_groupStart[g] < 2) continue;
            for (int i = m_groupStart[g]; i < m_groupStart[g + 1]; ++i) {
                const Item& s = m_members[i];
                const DM_VTEX a = m_pts[s.curve][s.k], b = m_pts[s.curve][s.k + 1];
                bool gotA = false, gotB = false;
                for (int j = m_groupStart[g]; j < m_groupStart[g + 1] && !(gotA && gotB); ++j) {
                    if (j == i) continue;
                    DM_VTEX shared{};
                    const bool nb = Neighbours(s, m_members[j], shared);
                    gotA = gotA || !(nb && Same(a, shared));
                    gotB = gotB || !(nb && Same(b, shared));
                }
                auto& cs = m_cuts[s.curve][s.k];
                if (gotA) cs.push_back(a);
                if (gotB) cs.push_back(b);
            }
        }

        // Neighbours along a curve that surely meet only at their shared
        // point need no test.
        if (!m_plain && NodeChains(items, overlapsOnly)) return;

        // Nested curves: let the sweep in order along x name the segments
        // that need pairs (see Swept).
        auto select = [&](const std::vector<Item>& sorted, const std::vector<size_t>& from,
                          auto&& later) {
            return m_plain ? std::vector<char>() : Swept(sorted, from, later, overlapsOnly);
        };
        std::vector<DM_VTEX> met;
        OverlappingPairs(items, m_hair, [&](const Item& s, const Item& u) {
            met.clear();
            Meet(s, u, overlapsOnly, met);
            const int gs = m_group[Flat(s)], gu = m_group[Flat(u)];
            if (m_groupStart[gs + 1] - m_groupStart[gs] == 1 &&
                m_groupStart[gu + 1] - m_groupStart[gu] == 1) {
                DM_VTEX shared{};
                const bool nb = Neighbours(s, u, shared);
                for (const DM_VTEX& q : met) {
                    if (nb && Same(q, shared)) continue;
                    m_cuts[s.curve][s.k].push_back(q);
                    m_cuts[u.curve][u.k].push_back(q);
                }
                return;
            }
            HandOut(gs, gu, met);
            HandOut(gu, gs, met);
        }, [&](const Item& s, const Item& u) { return !Quiet(s, u) && !SurelyApart(s, u, m_hair); },
        select, m_plain ? 0 : kFewItems);
    }

    // Where the boxes of the segments overlap many others' (nested rings:
    // the chords of one ring are longer than the rings are apart), the
    // search by boxes looks at pairs that grow with the nesting. Then the
    // sweep of MCurveNoder_sweep.h, with the curves' monotone stretches as
    // its chains, marks the segments that may meet or come near others, and
    // only pairs with a marked segment are looked at: the others' pairs
    // would find nothing. Neighbours along a curve that surely turn at their
    // shared point (Quiet, and the two ends of a closed curve alike) stay in
    // the sweep. sorted holds the items by their left sides, from[i] the
    // position in curve order of sorted[i]; the flags come back in sorted
    // order, empty when the search by boxes is the better way: few
    // overlapping boxes or many pairs that may meet (counted on a sample of
    // items), or a sweep that marks many segments (touching drawings).
    //
    // A pair that the sweep leaves unmarked is tested for meeting, not for
    // lying within the hair of collinear without meeting; that only matters
    // when the merge of cut points moves a point, and is then done by
    // NoteNearSwept over the unmarked segments.
    template <class Later>
    std::vector<char> Swept(const std::vector<Item>& sorted, const std::vector<size_t>& from,
                            Later&& later, bool overlapsOnly) {
        const size_t n = sorted.size();
        if (!m_sweep) {
            if (n < 256) return {};
            // Many overlapping boxes, and few segments that may meet
            // another (each would leave the sweep).
            constexpr size_t kSamples = 64, kPairsPerSegment = 3;
            const size_t stride = std::max<size_t>(1, n / kSamples);
            size_t pairs = 0, samples = 0, meeting = 0;
            for (size_t i = 0; i < n; i += stride, ++samples) {
                const auto [overlaps, kept] = later(i);
                pairs += overlaps;
                meeting += kept > 0 ? 1 : 0;
            }
            if (pairs * stride < kPairsPerSegment * n || 16 * meeting > samples) return {};
        }

        std::vector<Item> items(n);
        for (size_t i = 0; i < n; ++i) items[from[i]] = sorted[i];
        // Chains: runs of quiet neighbours along a curve going the same way
        // in (x, y) order, each from its lowest point.
        std::vector<SWEEP_SEGMENT> segs(n);
        std::vector<int> chainStart{0}, chainItems;
        chainItems.reserve(n);
        size_t run = 0;
        bool runUp = true;
        auto close = [&](size_t end) {
            for (size_t t = 0; t < end - run; ++t)
                chainItems.push_back(static_cast<int>(runUp ? run + t : end - 1 - t));
            chainStart.push_back(static_cast<int>(chainItems.size()));
        };
        for (size_t i = 0; i < n; ++i) {
            const Item& it = items[i];
            const DM_VTEX a = m_pts[it.curve][it.k], b = m_pts[it.curve][it.k + 1];
            const bool up = Less(a, b);
            segs[i] = up ? SWEEP_SEGMENT{a, b} : SWEEP_SEGMENT{b, a};
            const bool goesOn = i > 0 && items[i - 1].curve == it.curve &&
                                m_prev[Flat(it)] == items[i - 1].k && up == runUp &&
                                Quiet(items[i - 1], it);
            if (i > 0 && !goesOn) close(i);
            if (!goesOn) {
                run = i;
                runUp = up;
            }
        }
        close(n);

        auto single = [&](const Item& s) {
            const int g = m_group[Flat(s)];
            return m_groupStart[g + 1] - m_groupStart[g] == 1;
        };
        auto exempt = [&](int i, int j) {
            const Item &s = items[static_cast<size_t>(i)], &u = items[static_cast<size_t>(j)];
            if (s.curve != u.curve) return false;
            if (Quiet(s, u)) return true;
            // The last and first segments of a closed curve (of more than
            // two) that surely turn at its start.
            const int c = s.curve, lo = std::min(s.k, u.k), hi = std::max(s.k, u.k);
            return lo == m_first[c] && hi == m_last[c] && m_prev[m_base[c] + hi] != lo &&
                   Same(m_pts[c].front(), m_pts[c].back()) && single(s) && single(u) &&
                   QuietTurn(c, hi, lo);
        };
        auto conflict = [&](int i, int j) {
            const Item &s = items[static_cast<size_t>(i)], &u = items[static_cast<size_t>(j)];
            // The boxes grown by the hair.
            return BoxesWithin(s, u, 2 * m_hair) && !exempt(i, j) && !SurelyApart(s, u, m_hair);
        };
        std::vector<char> marked;
        if (!SweepForConflicts(segs, chainStart, chainItems, conflict, exempt, m_sweep ? n : n / 16,
                               marked))
            return {};
        if (!overlapsOnly) MarkEndsBeside(items, marked);
        std::vector<char> flag(n);
        for (size_t i = 0; i < n; ++i) flag[i] = marked[from[i]];
        if (!overlapsOnly) {
            m_sweptPts = m_pts;
            m_swept.clear();
            for (size_t i = 0; i < n; ++i)
                if (!marked[i]) m_swept.push_back(items[i]);
        }
        return flag;
    }

    // Whether ends (in (x, y) order, each point once) may hold an end other
    // than end i in x0 .. x1 and y0 .. y1, where i lies: the ends in x0 .. x1
    // are next to i in the order. Most ends have none in the box (at most a
    // copy a rounding error away in x, far off in y), and a look through it
    // would find nothing but i. True also when unsure (i outside the box,
    // many ends beside it in x).
    static bool Company(const std::vector<DM_VTEX>& ends, size_t i, double x0, double x1,
                        double y0, double y1) {
        constexpr int kMost = 8;
        const DM_VTEX& e = ends[i];
        if (e.x < x0 || e.x > x1 || e.y < y0 || e.y > y1) return true;
        auto inside = [&](const DM_VTEX& p) { return p.y >= y0 && p.y <= y1; };
        int n = 0;
        for (size_t a = i; a > 0 && ends[a - 1].x >= x0; --a)
            if (++n > kMost || inside(ends[a - 1])) return true;
        for (size_t b = i + 1; b < ends.size() && ends[b].x <= x1; ++b)
            if (++n > kMost || inside(ends[b])) return true;
        return false;
    }

    // The sweep compares a segment with those crossing the vertical line
    // through its ends, so an end within the hair of a segment's inside but
    // beside it in x (an upright or steep segment a fraction of the hair to
    // its side) is never compared with it. Such segments are marked here,
    // so that the pair is tested as in the search by boxes: the segments'
    // ends in (x, y) order are looked up in the strips a few hairs wide
    // about each unmarked segment's sides in x, each near the segment's end
    // there (beside a shallow segment an end is near its end in y too).
    // Marking more than needed only adds pairs that find nothing, so where
    // ends stand at many places in x within a strip the segment is marked
    // without looking. items are in curve order, as marked.
    void MarkEndsBeside(const std::vector<Item>& items, std::vector<char>& marked) const {
        // The ends in (x, y) order, each point once; slot[2 j] and
        // slot[2 j + 1] are where segment j's two ends went. A segment that
        // goes on from the one before it along its curve shares its first
        // end, which is then sorted once.
        struct End {
            DM_VTEX p;
            size_t at;  // its number in the order the ends were met
        };
        std::vector<End> sorted;
        sorted.reserve(2 * items.size());
        std::vector<size_t> slot(2 * items.size());
        for (size_t j = 0; j < items.size(); ++j) {
            const Item& s = items[j];
            if (j > 0 && items[j - 1].curve == s.curve && items[j - 1].k + 1 == s.k) {
                slot[2 * j] = slot[2 * j - 1];
            } else {
                slot[2 * j] = sorted.size();
                sorted.push_back({m_pts[s.curve][s.k], sorted.size()});
            }
            slot[2 * j + 1] = sorted.size();
            sorted.push_back({m_pts[s.curve][s.k + 1], sorted.size()});
        }
        // (x, y) order, as Less, inlined.
        auto less = [](const DM_VTEX& p, const DM_VTEX& q) {
            return p.x < q.x || (p.x == q.x && p.y < q.y);
        };
        std::sort(sorted.begin(), sorted.end(),
                  [&](const End& a, const End& b) { return less(a.p, b.p); });
        std::vector<DM_VTEX> ends;
        ends.reserve(sorted.size());
        std::vector<size_t> place(sorted.size());  // by the number met
        for (const End& e : sorted) {
            if (ends.empty() || !Same(ends.back(), e.p)) ends.push_back(e.p);
            place[e.at] = ends.size() - 1;
        }
        for (size_t& k : slot) k = place[k];
        const double h = m_hair;
        constexpr int kPlaces = 8;  // places in x looked at in one strip
        constexpr int kSteps = 8;   // ends walked over before a binary search
        const auto last = ends.cend();
        // From k, the first end at x not below (x, y), walking a few ends
        // first (most places hold one or two).
        auto skip = [&](std::vector<DM_VTEX>::const_iterator k, double x, double y) {
            for (int n = 0; k != last && k->x == x && k->y < y; ++k)
                if (++n == kSteps) return std::lower_bound(k, last, DM_VTEX{x, y}, less);
            return k;
        };
        for (size_t j = 0; j < items.size(); ++j) {
            if (marked[j]) continue;
            const Item& u = items[j];
            const DM_VTEX c = m_pts[u.curve][u.k], d = m_pts[u.curve][u.k + 1];
            const double dx = std::fabs(d.x - c.x), dy = std::fabs(d.y - c.y);
            // How far in y from the segment's end an end beside it may lie.
            const double ry = dx > 0 ? 2 * h + 4 * h * (dy / dx) : INFINITY;
            // Whether an end in the strip x0 .. x1, within ry in y of the
            // segment's end e (end i of the order), lies within the hair of
            // its inside.
            auto strip = [&](double x0, double x1, DM_VTEX e, size_t i) {
                const double y0 = std::max(u.miny - h, e.y - ry);
                const double y1 = std::min(u.maxy + h, e.y + ry);
                if (!Company(ends, i, x0, x1, y0, y1)) return false;
                auto k = std::lower_bound(ends.cbegin(), last, DM_VTEX{x0, -INFINITY}, less);
                for (int places = 0; k != last && k->x <= x1;) {
                    if (++places > kPlaces) return true;
                    const double x = k->x;
                    for (k = skip(k, x, y0); k != last && k->x == x && k->y <= y1; ++k) {
                        if (NearPoint(*k, c) || NearPoint(*k, d)) continue;
                        const double o = Orient(c, d, *k);
                        if (o != 0 && NearInside(*k, c, d, o)) return true;
                    }
                    k = skip(k, x, INFINITY);
                }
                return false;
            };
            const bool rightward = c.x <= d.x;
            const DM_VTEX lo = rightward ? c : d, hi = rightward ? d : c;
            const size_t ilo = slot[2 * j + (rightward ? 0 : 1)];
            const size_t ihi = slot[2 * j + (rightward ? 1 : 0)];
            if (strip(u.minx - 2 * h, u.minx + h, lo, ilo) ||
                strip(u.maxx - h, u.maxx + 2 * h, hi, ihi))
                marked[j] = 1;
        }
    }

    // The pairs of unmarked segments of the sweep (see Swept), as they were
    // then, tested for lying within the hair of collinear.
    void NoteNearSwept() {
        std::swap(m_pts, m_sweptPts);
        OverlappingPairs(m_swept, m_hair, [&](const Item& s, const Item& u) {
            const DM_VTEX a = m_pts[s.curve][s.k], b = m_pts[s.curve][s.k + 1];
            const DM_VTEX c = m_pts[u.curve][u.k], d = m_pts[u.curve][u.k + 1];
            const double o1 = Orient(a, b, c), o2 = Orient(a, b, d);
            if (o1 == 0 && o2 == 0) return;
            if (Near(a, b, c, d, o1, o2, Orient(c, d, a), Orient(c, d, b))) {
                NoteNear(m_group[Flat(s)]);
                NoteNear(m_group[Flat(u)]);
            }
        }, [&](const Item& s, const Item& u) { return !Quiet(s, u) && !SurelyApart(s, u, m_hair); });
        std::swap(m_pts, m_sweptPts);
        m_swept.clear();
        m_sweptPts.clear();
    }

    // Whether s and u are neighbours along one curve that surely meet only
    // at their shared point (never in the plain search).
    bool Quiet(const Item& s, const Item& u) const {
        if (m_plain || s.curve != u.curve) return false;
        const int lo = std::min(s.k, u.k), hi = std::max(s.k, u.k), b = m_base[s.curve];
        return m_prev[b + hi] == lo && m_quiet[b + lo];
    }

    // Whether segment lo of curve c and the next segment of length hi meet
    // only at their shared point and neither has its far end within the hair
    // of the other's line, decided in floating point with a margin over the
    // rounding (as SurelyApart): then their test would find nothing but the
    // shared point, which is no cut, and note nothing.
    bool QuietTurn(int c, int lo, int hi) const {
        const DM_VTEX a = m_pts[c][lo], p = m_pts[c][hi], d = m_pts[c][hi + 1];
        const double l = (p.x - a.x) * (d.y - a.y), r = (p.y - a.y) * (d.x - a.x);
        const double err = 1e-14 * (std::fabs(l) + std::fabs(r));
        const double reach = 2 * m_hair *
                             std::max(std::fabs(p.x - a.x) + std::fabs(p.y - a.y),
                                      std::fabs(d.x - p.x) + std::fabs(d.y - p.y));
        return std::fabs(l - r) > 2 * err + reach;
    }

    // The search for drawings of few long curves (arcs, ellipses, splines):
    // the segments (one of each group, in curve order) are cut into
    // monotone stretches, runs of neighbours along a curve that all go the
    // same way in x and in y (or not at all in one). Boxes of segments of one
    // stretch that are not neighbours lie apart (the segments between them
    // go on in x or in y), so only neighbours within a stretch and pairs of
    // segments of two stretches whose boxes overlap are tested, the latter
    // found by walking both stretches in order along x (or y).
    //
    // The pairs come in another order than in the sweep, and the order of a
    // segment's cuts decides which of two points a hair apart is kept when
    // cuts are merged. So the points are only given out here when no
    // segment gets two that could come out otherwise in another order (see
    // below) and no segment drawn several times is met; otherwise, and when the stretches are short or their boxes
    // overlap much (nested rings), this answers false having cut nothing,
    // for the sweep to do the work.
    //
    // Whether each segment and the next along its curve are quiet (see
    // QuietTurn) is noted here on the way, for the sweep too.
    bool NodeChains(const std::vector<Item>& items, bool overlapsOnly) {
        struct Chain {
            double minx, maxx, miny, maxy;
            int first, count;  // items[first .. first + count)
            int sx, sy;        // the way it goes in x and y (-1, 0, 1)
        };
        const size_t n = items.size();
        std::vector<Chain> chains;
        m_quiet.assign(m_group.size(), 0);
        // Without segments drawn several times every group is one segment.
        const bool copies = m_members.size() != n;
        auto single = [&](int f) {
            const int g = m_group[f];
            return m_groupStart[g + 1] - m_groupStart[g] == 1;
        };
        int prevFlat = -1;
        for (size_t i = 0; i < n; ++i) {
            const Item& it = items[i];
            const int f = Flat(it);
            const DM_VTEX a = m_pts[it.curve][it.k], b = m_pts[it.curve][it.k + 1];
            const int sx = (b.x > a.x) - (b.x < a.x), sy = (b.y > a.y) - (b.y < a.y);
            // Two neighbours of one group each are consecutive here (only
            // segments of no length lie between them along the curve).
            const Item* prev = i > 0 ? &items[i - 1] : nullptr;
            const bool next = prev && prev->curve == it.curve && m_prev[f] == prev->k;
            if (next && (!copies || (single(prevFlat) && single(f))))
                m_quiet[prevFlat] = QuietTurn(it.curve, prev->k, it.k);
            prevFlat = f;
            if (next) {
                Chain& ch = chains.back();
                if ((sx == 0 || ch.sx == 0 || sx == ch.sx) &&
                    (sy == 0 || ch.sy == 0 || sy == ch.sy)) {
                    ch.minx = std::min(ch.minx, it.minx);
                    ch.maxx = std::max(ch.maxx, it.maxx);
                    ch.miny = std::min(ch.miny, it.miny);
                    ch.maxy = std::max(ch.maxy, it.maxy);
                    ++ch.count;
                    if (ch.sx == 0) ch.sx = sx;
                    if (ch.sy == 0) ch.sy = sy;
                    continue;
                }
            }
            chains.push_back({it.minx, it.maxx, it.miny, it.maxy, static_cast<int>(i), 1, sx, sy});
        }
        if (n < 4 * chains.size()) return false;  // short stretches: the sweep

        // Pairs to test and the points each would give out.
        std::vector<std::pair<int, int>> pairs;
        auto consider = [&](int i, int j) {
            const Item &s = items[static_cast<size_t>(i)], &u = items[static_cast<size_t>(j)];
            if (!Quiet(s, u) && !SurelyApart(s, u, m_hair)) pairs.push_back({i, j});
        };
        // Stretches by their left sides; each with the later ones starting
        // before it ends. Looking at pairs of stretches and walking them may
        // take some multiple of the segments before the sweep is the better
        // way (nested rings: every stretch overlaps many).
        std::vector<int> order(chains.size());
        for (size_t c = 0; c < chains.size(); ++c) order[c] = static_cast<int>(c);
        std::sort(order.begin(), order.end(),
                  [&](int a, int b) { return chains[a].minx < chains[b].minx; });
        long budget = 4 * static_cast<long>(n) + 64;
        // A walk along x (or y) over the parts of two stretches within each
        // other's range: [a0, a1) of A and [b0, b1) of B in increasing order
        // along the axis, in which their segments' low and high sides grow.
        struct Walk {
            int A, B, a0, a1, b0, b1;
            bool alongY;
        };
        std::vector<Walk> walks;
        auto at = [&](const Chain& ch, bool alongY, int t) {
            const int way = alongY ? ch.sy : ch.sx;
            return ch.first + (way < 0 ? ch.count - 1 - t : t);
        };
        // Boxes are grown by the hair, so that an end within the hair of
        // another segment outside its box (beside a level or upright one)
        // is tested too, as in the sweep.
        const double pad = m_hair, reach = 2 * pad;
        auto lowOf = [&](int i, bool alongY) {
            const Item& it = items[static_cast<size_t>(i)];
            return (alongY ? it.miny : it.minx) - pad;
        };
        auto highOf = [&](int i, bool alongY) {
            const Item& it = items[static_cast<size_t>(i)];
            return (alongY ? it.maxy : it.maxx) + pad;
        };
        for (size_t oi = 0; oi < order.size(); ++oi) {
            const Chain& A = chains[order[oi]];
            for (size_t oj = oi + 1; oj < order.size(); ++oj) {
                const Chain& B = chains[order[oj]];
                if (B.minx > A.maxx + reach) break;
                if (--budget < 0) return false;
                if (B.miny > A.maxy + reach || A.miny > B.maxy + reach) continue;
                // Along x when both go on in x, else along y when both go on
                // in y, else along x (one is upright, the other level).
                const bool alongY = !(A.sx != 0 && B.sx != 0) && A.sy != 0 && B.sy != 0;
                const double lo =
                    (alongY ? std::max(A.miny, B.miny) : std::max(A.minx, B.minx)) - pad;
                const double hi =
                    (alongY ? std::min(A.maxy, B.maxy) : std::min(A.maxx, B.maxx)) + pad;
                auto range = [&](const Chain& ch, int& from, int& to) {
                    int l = 0, h = ch.count;  // the first with its high side >= lo
                    while (l < h) {
                        const int m = (l + h) / 2;
                        if (highOf(at(ch, alongY, m), alongY) < lo)
                            l = m + 1;
                        else
                            h = m;
                    }
                    from = l;
                    h = ch.count;  // the first with its low side > hi
                    while (l < h) {
                        const int m = (l + h) / 2;
                        if (lowOf(at(ch, alongY, m), alongY) <= hi)
                            l = m + 1;
                        else
                            h = m;
                    }
                    to = l;
                };
                Walk w{order[oi], order[oj], 0, 0, 0, 0, alongY};
                range(A, w.a0, w.a1);
                range(B, w.b0, w.b1);
                budget -= (w.a1 - w.a0) + (w.b1 - w.b0);
                if (budget < 0) return false;
                walks.push_back(w);
            }
        }
        for (const Chain& ch : chains)
            for (int i = ch.first; i + 1 < ch.first + ch.count; ++i)
                if (!m_quiet[Flat(items[static_cast<size_t>(i)])]) consider(i, i + 1);
        for (const Walk& w : walks) {
            // As at, lowOf and highOf, with the axis and the ways fixed for
            // the walk: step t of a stretch is item start + step * t.
            const Chain &A = chains[w.A], &B = chains[w.B];
            const int wayA = w.alongY ? A.sy : A.sx, wayB = w.alongY ? B.sy : B.sx;
            const int startA = wayA < 0 ? A.first + A.count - 1 : A.first;
            const int startB = wayB < 0 ? B.first + B.count - 1 : B.first;
            const int stepA = wayA < 0 ? -1 : 1, stepB = wayB < 0 ? -1 : 1;
            double Item::*const low = w.alongY ? &Item::miny : &Item::minx;
            double Item::*const high = w.alongY ? &Item::maxy : &Item::maxx;
            int j0 = w.b0;
            for (int ta = w.a0; ta < w.a1; ++ta) {
                const int i = startA + stepA * ta;
                const Item& s = items[static_cast<size_t>(i)];
                const double sLow = s.*low - pad, sHigh = s.*high + pad;
                while (j0 < w.b1 &&
                       items[static_cast<size_t>(startB + stepB * j0)].*high + pad < sLow)
                    ++j0;
                for (int tb = j0; tb < w.b1; ++tb) {
                    const int j = startB + stepB * tb;
                    const Item& u = items[static_cast<size_t>(j)];
                    if (u.*low - pad > sHigh) break;
                    if (BoxesWithin(s, u, reach)) consider(i, j);
                }
            }
        }

        // The points of each pair, kept back until all are known.
        std::vector<std::pair<int, DM_VTEX>> given;  // (flat segment, point)
        std::vector<DM_VTEX> met;
        for (const auto& [i, j] : pairs) {
            const Item &s = items[static_cast<size_t>(i)], &u = items[static_cast<size_t>(j)];
            const int gs = m_group[Flat(s)], gu = m_group[Flat(u)];
            if (m_groupStart[gs + 1] - m_groupStart[gs] != 1 ||
                m_groupStart[gu + 1] - m_groupStart[gu] != 1)
                return false;
            met.clear();
            Meet(s, u, overlapsOnly, met);
            DM_VTEX shared{};
            const bool nb = Neighbours(s, u, shared);
            for (const DM_VTEX& q : met) {
                if (nb && Same(q, shared)) continue;
                given.push_back({Flat(s), q});
                given.push_back({Flat(u), q});
            }
        }
        if (given.empty()) return true;
        // A segment's points are merged in the order it gets them, each
        // with the first kept point within the hair. Points the same to the
        // last bit (a curve passing twice through one point) come out alike
        // in any order, and so do points farther apart than twice the hair
        // (in x or y): neither can be the other's nearby kept point. Others
        // (crossings a rounding error apart, or 0 and -0) may not.
        auto bits = [](const DM_VTEX& q) {
            std::array<uint64_t, 2> b;
            std::memcpy(b.data(), &q, sizeof b);
            return b;
        };
        std::vector<std::pair<int, size_t>> bySeg(given.size());  // (segment, index in given)
        for (size_t g = 0; g < given.size(); ++g) bySeg[g] = {given[g].first, g};
        std::sort(bySeg.begin(), bySeg.end());
        const double apart = 2 * m_hair;
        for (size_t g = 0; g < bySeg.size();) {
            size_t e = g + 1;
            while (e < bySeg.size() && bySeg[e].first == bySeg[g].first) ++e;
            for (size_t i = g; i < e; ++i)
                for (size_t j = i + 1; j < e; ++j) {
                    const DM_VTEX a = given[bySeg[i].second].second;
                    const DM_VTEX b = given[bySeg[j].second].second;
                    if (bits(a) != bits(b) && !(std::fabs(a.x - b.x) > apart) &&
                        !(std::fabs(a.y - b.y) > apart))
                        return false;
                }
            g = e;
        }
        for (const auto& [f, q] : given) {
            const int c = static_cast<int>(
                std::upper_bound(m_base.begin(), m_base.end(), f) - m_base.begin()) - 1;
            m_cuts[c][f - m_base[c]].push_back(q);
        }
        return true;
    }

    // Whether segments s and u are neighbours along one curve, and the
    // point they share (which is no cut).
    bool Neighbours(const Item& s, const Item& u, DM_VTEX& shared) const {
        if (s.curve != u.curve) return false;
        const Polyline& p = m_pts[s.curve];
        const int lo = std::min(s.k, u.k), hi = std::max(s.k, u.k);
        if (m_prev[m_base[s.curve] + hi] == lo) {
            shared = p[hi];
            return true;
        }
        if (lo == m_first[s.curve] && hi == m_last[s.curve] && Same(p.front(), p.back())) {
            shared = p.front();  // the two ends of a closed curve
            return true;
        }
        return false;
    }

    // The points where segments s and u meet, in the order they are found;
    // with overlapsOnly, only where they lie one upon the other. Otherwise
    // the curves of two segments within a hair of collinear are noted.
    void Meet(const Item& s, const Item& u, bool overlapsOnly, std::vector<DM_VTEX>& met) {
        const DM_VTEX a = m_pts[s.curve][s.k], b = m_pts[s.curve][s.k + 1];
        const DM_VTEX c = m_pts[u.curve][u.k], d = m_pts[u.curve][u.k + 1];
        const double o1 = Orient(a, b, c), o2 = Orient(a, b, d);
        if (overlapsOnly && !(o1 == 0 && o2 == 0)) return;
        if (o1 == 0 && o2 == 0) {  // collinear: each end on the other
            if (OnCollinear(c, a, b)) met.push_back(c);
            if (OnCollinear(d, a, b)) met.push_back(d);
            if (OnCollinear(a, c, d)) met.push_back(a);
            if (OnCollinear(b, c, d)) met.push_back(b);
            return;
        }
        const double o3 = Orient(c, d, a), o4 = Orient(c, d, b);
        if (!overlapsOnly && Near(a, b, c, d, o1, o2, o3, o4)) {
            NoteNear(m_group[Flat(s)]);
            NoteNear(m_group[Flat(u)]);
        }
        if (Opposite(o1, o2) && Opposite(o3, o4)) {
            met.push_back(Crossing(a, b, c, d));
            return;
        }
        // An end on the other segment, or a rounding error short of its
        // inside (within the hair of it): the other is cut at that end,
        // which stays where it is.
        if (o1 == 0 ? OnCollinear(c, a, b) : NearInside(c, a, b, o1)) met.push_back(c);
        if (o2 == 0 ? OnCollinear(d, a, b) : NearInside(d, a, b, o2)) met.push_back(d);
        if (o3 == 0 ? OnCollinear(a, c, d) : NearInside(a, c, d, o3)) met.push_back(a);
        if (o4 == 0 ? OnCollinear(b, c, d) : NearInside(b, c, d, o4)) met.push_back(b);
    }

    // Whether q, off the line of a-b by o (its orientation against a -> b),
    // lies within the hair of that line and beside the inside of a-b (its
    // projection strictly between a and b), farther than the hair from
    // either end (a point that near an end is joined to it by the merge of
    // cut points anyway).
    bool NearInside(DM_VTEX q, DM_VTEX a, DM_VTEX b, double o) const {
        if (!WithinHair(o, a, b) || NearPoint(q, a) || NearPoint(q, b)) return false;
        const double dx = b.x - a.x, dy = b.y - a.y;
        return (q.x - a.x) * dx + (q.y - a.y) * dy > 0 && (b.x - q.x) * dx + (b.y - q.y) * dy > 0;
    }

    // Whether p and q are within the hair of each other in x and in y, as
    // the merge of cut points takes them.
    bool NearPoint(DM_VTEX p, DM_VTEX q) const {
        return std::fabs(p.x - q.x) <= m_hair && std::fabs(p.y - q.y) <= m_hair;
    }

    // Whether a point whose orientation against a -> b is o lies within the
    // hair of the line of a-b (|o| is the distance times the length of a-b).
    bool WithinHair(double o, DM_VTEX a, DM_VTEX b) const {
        const double dx = b.x - a.x, dy = b.y - a.y;
        return o * o <= m_hair * m_hair * (dx * dx + dy * dy);
    }

    // Whether both ends of segment c-d lie within the hair of the line of
    // a-b, or both ends of a-b within the hair of the line of c-d, given the
    // orientations of c and d against a -> b (o1, o2) and of a and b
    // against c -> d (o3, o4).
    bool Near(DM_VTEX a, DM_VTEX b, DM_VTEX c, DM_VTEX d, double o1, double o2, double o3,
              double o4) const {
        return (WithinHair(o1, a, b) && WithinHair(o2, a, b)) ||
               (WithinHair(o3, c, d) && WithinHair(o4, c, d));
    }

    // Gives each member of group g the points where the group meets group h,
    // but a point only its neighbours along its curve in h share with it.
    // A segment has at most two such neighbours.
    void HandOut(int g, int h, const std::vector<DM_VTEX>& met) {
        const int hn = m_groupStart[h + 1] - m_groupStart[h];
        for (int i = m_groupStart[g]; i < m_groupStart[g + 1]; ++i) {
            const Item& s = m_members[i];
            auto& cs = m_cuts[s.curve][s.k];
            for (const DM_VTEX& q : met) {
                bool taken = hn > 2;
                for (int j = m_groupStart[h]; j < m_groupStart[h + 1] && !taken; ++j) {
                    DM_VTEX shared{};
                    taken = !(Neighbours(s, m_members[j], shared) && Same(q, shared));
                }
                if (taken) cs.push_back(q);
            }
        }
    }

    // Notes the curves of every member of group g for the next round.
    void NoteNear(int g) {
        for (int i = m_groupStart[g]; i < m_groupStart[g + 1]; ++i)
            m_near[static_cast<size_t>(m_members[i].curve)] = 1;
        m_anyNear = true;
    }

    // How near two points, or a point and a line, must be to be taken as
    // one: a rounding error, not a gap drawn. 1e-12 of the drawing's largest
    // coordinate, but no more than 1e-12 of its extent (its box's longer
    // side), so that a drawing far from the origin (site coordinates) keeps
    // the gaps it keeps near the origin; and no less than the rounding
    // errors of its coordinates (8 units in the last place of the largest:
    // drawings moved and turned there, their crossings rounded once, were
    // found to err by up to 2), nor less than the maker's join of end points
    // (closer ends are one vertex to it anyway; keeping them apart here
    // leaves pieces it joins without the cuts that make them meet).
    double Hair() const {
        double scale = 0;
        double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
        for (const Polyline& p : m_pts) {
            for (const DM_VTEX& q : p) {
                scale = std::max({scale, std::fabs(q.x), std::fabs(q.y)});
                x0 = std::min(x0, q.x);
                x1 = std::max(x1, q.x);
                y0 = std::min(y0, q.y);
                y1 = std::max(y1, q.y);
            }
        }
        const double extent = std::max(x1 - x0, y1 - y0);
        const double rounding = 8 * (std::nextafter(scale, INFINITY) - scale);
        const double hair = std::min(
            scale * 1e-12, std::max({extent * 1e-12, rounding, MDomainMaker::kEndPointMerge}));
        return std::max(hair, 1e-300);
    }

    // Phase 3: crossing points of several segments through one point,
    // computed pair by pair, differ in their last bits; so may a crossing
    // through a point of a third curve; and a curve drawn twice (a circle
    // and an arc of it) may have its points a rounding error apart. Curve
    // points and cut points within a hair (see Hair) of an earlier curve
    // point or cut point become that point, so the pieces meet exactly, such
    // copies become duplicates and no sliver pieces appear.
    void MergeNearCuts() {
        bool anyCut = false;
        for (const auto& curve : m_cuts)
            for (const auto& seg : curve) anyCut = anyCut || !seg.empty();
        if (!anyCut) return;
        const double hair = m_hairKnown ? m_hair : Hair();
        size_t count = 0;
        for (const Polyline& p : m_pts) count += p.size();
        for (const auto& curve : m_cuts)
            for (const auto& seg : curve) count += seg.size();
        std::vector<DM_VTEX> kept;  // the points found in no earlier point's hair
        kept.reserve(count);
        CellLists grid(count);
        // Most points have no kept point near them at all. Blocks of 64 x 64
        // cells that hold a kept point are marked in a table of bits (by a
        // hash of the block: a mark may be shared, never missed), so that a
        // point at least two cells inside an unmarked block is known to
        // have none within the hair without looking at its nine cells.
        constexpr double kBlock = 64, kInside = 2 / kBlock;
        const double perBlock = 1 / (kBlock * hair);
        size_t bits = 64;
        while (bits < 8 * count) bits *= 2;
        const int shift = 64 - std::countr_zero(bits);
        std::vector<uint64_t> marked(bits / 64, 0);
        // The block of q's bit, or -1 when q lies within kInside of the
        // block's sides or so far out that the blocks are not sharp enough
        // to tell.
        auto blockBit = [&](DM_VTEX q, bool inside) -> int64_t {
            const double tx = q.x * perBlock, ty = q.y * perBlock;
            if (!(std::fabs(tx) < 1e12 && std::fabs(ty) < 1e12)) return -1;
            const double fx = static_cast<double>(GridCellScaled(tx));
            const double fy = static_cast<double>(GridCellScaled(ty));
            if (inside && (tx - fx < kInside || fx + 1 - tx < kInside || ty - fy < kInside ||
                           fy + 1 - ty < kInside))
                return -1;
            uint64_t h = static_cast<uint64_t>(static_cast<int64_t>(fx)) * 0x9E3779B97F4A7C15ULL ^
                         static_cast<uint64_t>(static_cast<int64_t>(fy)) * 0xC2B2AE3D27D4EB4FULL;
            h ^= h >> 31;
            h *= 0xFF51AFD7ED558CCDULL;
            return static_cast<int64_t>(h >> shift);
        };
        auto isMarked = [&](int64_t b) { return (marked[b >> 6] >> (b & 63)) & 1; };
        auto find = [&](DM_VTEX q, bool add) {
            const int64_t cx = GridCell(q.x, hair), cy = GridCell(q.y, hair);
            const int64_t inBlock = blockBit(q, true);
            if (inBlock < 0 || isMarked(inBlock)) {
                DM_VTEX found = q;
                auto near = [&](int k) {
                    const DM_VTEX& r = kept[static_cast<size_t>(k)];
                    if (std::fabs(r.x - q.x) > hair || std::fabs(r.y - q.y) > hair) return false;
                    found = r;
                    return true;
                };
                for (int64_t i = cx - 1; i <= cx + 1; ++i)
                    for (int64_t j = cy - 1; j <= cy + 1; ++j)
                        if (grid.Find(i, j, near)) return found;
            }
            if (add) {
                grid.Add(cx, cy, static_cast<int>(kept.size()));
                kept.push_back(q);
                const int64_t b = inBlock >= 0 ? inBlock : blockBit(q, false);
                if (b >= 0) marked[b >> 6] |= uint64_t{1} << (b & 63);
            }
            return q;
        };
        // A point the same to the last bit as the point merged just before
        // (the end of one line and the start of the next) becomes what that
        // one became: the kept points have not changed but by that point,
        // which is what it finds first if it was added.
        bool havePrevious = false;
        DM_VTEX previous{}, previousTo{};
        auto merge = [&](DM_VTEX& q) {
            const bool again = havePrevious && std::memcmp(&q, &previous, sizeof q) == 0;
            previous = q;
            havePrevious = true;
            const DM_VTEX r = again ? previousTo : find(q, true);
            previousTo = r;
            if (!Same(r, q)) ++m_moved;
            q = r;
        };
        for (Polyline& p : m_pts)
            for (DM_VTEX& q : p) merge(q);
        for (auto& curve : m_cuts)
            for (auto& seg : curve)
                for (DM_VTEX& q : seg) merge(q);
    }

    // Phase 4: the pieces between the cuts, without repeated points.
    std::vector<Piece> SplitAtCuts() {
        std::vector<Piece> all;
        all.reserve(m_pts.size());
        // Per curve, reused from curve to curve.
        std::vector<char> cutAt;  // cut at an existing point
        std::vector<std::vector<std::pair<double, DM_VTEX>>> inner;
        for (int c = 0; c < Curves(); ++c) {
            const Polyline& p = m_pts[c];
            const int segs = Segments(c);
            const auto& cuts = m_cuts[c];
            if (std::all_of(cuts.begin(), cuts.end(), [](const auto& v) { return v.empty(); })) {
                // No cut: one piece, the curve without its repeated points
                // (the curve itself when it has none; it is not needed after
                // this phase).
                bool repeats = false;
                for (int k = 0; k < segs && !repeats; ++k) repeats = Same(p[k], p[k + 1]);
                if (!repeats) {
                    all.push_back({std::move(m_pts[c]), c});
                    continue;
                }
                Piece whole{{p[0]}, c};
                whole.points.reserve(p.size());
                for (int k = 0; k < segs; ++k)
                    if (!Same(whole.points.back(), p[k + 1])) whole.points.push_back(p[k + 1]);
                all.push_back(std::move(whole));
                continue;
            }
            cutAt.assign(p.size(), 0);
            if (inner.size() < static_cast<size_t>(segs)) inner.resize(static_cast<size_t>(segs));
            for (int k = 0; k < segs; ++k) inner[static_cast<size_t>(k)].clear();
            for (int k = 0; k < segs; ++k) {
                for (const DM_VTEX& q : m_cuts[c][k]) {
                    if (Same(q, p[k])) {
                        cutAt[k] = true;
                    } else if (Same(q, p[k + 1])) {
                        cutAt[k + 1] = true;
                    } else if (!Same(p[k], p[k + 1])) {
                        inner[k].push_back({std::clamp(Along(q, p[k], p[k + 1]), 0.0, 1.0), q});
                    }
                }
                auto& v = inner[k];
                std::sort(v.begin(), v.end(), [](const auto& x, const auto& y) {
                    return x.first < y.first || (x.first == y.first && Less(x.second, y.second));
                });
                v.erase(std::unique(
                            v.begin(), v.end(),
                            [](const auto& x, const auto& y) { return Same(x.second, y.second); }),
                        v.end());
            }
            Piece cur{{p[0]}, c};
            cur.points.reserve(p.size());  // the whole curve when it has no cut
            auto add = [&](DM_VTEX q) {
                if (!Same(cur.points.back(), q)) cur.points.push_back(q);
            };
            auto finish = [&](DM_VTEX start) {
                all.push_back(std::move(cur));
                cur = Piece{{start}, c};
            };
            for (int k = 0; k < segs; ++k) {
                for (const auto& [t, q] : inner[k]) {
                    add(q);
                    ++splits;
                    finish(q);
                }
                add(p[k + 1]);
                if (cutAt[k + 1] && k + 1 < segs) {
                    ++splits;
                    finish(p[k + 1]);
                }
            }
            all.push_back(std::move(cur));
        }
        return all;
    }

    // Phases 2 to 4 again, on the pieces of the curves noted as near
    // collinear with another, as curves, for collinear overlaps only; the
    // pieces that come out keep the input curve they are part of.
    std::vector<Piece> NodeAgain(std::vector<Piece> last) {
        // Only the pieces of the curves noted as near collinear take part,
        // as curves of their own; the others stay as they are.
        m_pts.clear();
        m_cuts.clear();
        std::vector<size_t> from;  // position in `last` of each curve
        for (size_t i = 0; i < last.size(); ++i) {
            if (!m_near[static_cast<size_t>(last[i].parent)]) continue;
            from.push_back(i);
            m_cuts.emplace_back(last[i].points.size() > 1 ? last[i].points.size() - 1 : 0);
            m_pts.push_back(std::move(last[i].points));
        }
        // The cuts are end points of pieces: nothing to merge, and the
        // pieces that come out lie on the pieces they are cut from.
        const std::vector<char> all(m_pts.size(), 1);
        NodeSegments(&all);
        std::vector<Piece> split = SplitAtCuts();  // in the order of the curves
        std::vector<Piece> next;
        next.reserve(last.size() + split.size() - from.size());
        size_t k = 0;
        for (size_t i = 0, f = 0; i < last.size(); ++i) {
            if (f < from.size() && from[f] == i) {
                for (; k < split.size() && split[k].parent == static_cast<int>(f); ++k)
                    next.push_back({std::move(split[k].points), last[i].parent});
                ++f;
            } else {
                next.push_back(std::move(last[i]));
            }
        }
        return next;
    }

    // Phase 5: pieces of no length and repeated pieces (the same points in
    // the same or the reverse order) are dropped; the rest get their ids and
    // sources.
    void KeepDistinct(std::vector<Piece> all, const zel::MArray<DM_CURVE>& in,
                      zel::MArray<DM_CURVE>& out, zel::MArray<NODED_PIECE>& pieces) {
        out.RemoveAll();
        pieces.RemoveAll();
        if (all.empty()) return;  // nothing drawn: no table to look pieces up in
        out.SetCapacity(static_cast<int>(all.size()));
        pieces.SetCapacity(static_cast<int>(all.size()));
        // The kept pieces (their positions in out, each with whether its key
        // runs against its points), found by their keys' hashes through an
        // open-addressing table, at most half full.
        size_t slots = 16;
        while (slots < 2 * all.size()) slots *= 2;
        std::vector<int> table(slots, -1);
        std::vector<char> keptReversed;
        keptReversed.reserve(all.size());
        std::vector<int> kept(in.GetCount(), 0);
        for (Piece& pc : all) {
            if (pc.points.size() < 2) {
                ++degenerate;
                continue;
            }
            // The piece's key: its coordinates in the direction, as drawn or
            // reversed, whose sequence compares lower, so that a piece and
            // its reverse have one key.
            const size_t n = pc.points.size();
            bool reversed = false;
            for (size_t i = 0; i < n; ++i) {
                const DM_VTEX& f = pc.points[i];
                const DM_VTEX& b = pc.points[n - 1 - i];
                if (f.x != b.x || f.y != b.y) {
                    reversed = b.x < f.x || (b.x == f.x && b.y < f.y);
                    break;
                }
            }
            auto key = [&](size_t i) -> const DM_VTEX& { return pc.points[reversed ? n - 1 - i : i]; };
            // A piece alone repeats nothing: its key is not looked up.
            const bool alone = all.size() == 1;
            uint64_t h = 0x9E3779B97F4A7C15ULL;
            for (size_t i = 0; i < n && !alone; ++i)  // -0 and 0 hash alike, as they compare equal
                h = HashPointBits(h, key(i).x + 0.0, key(i).y + 0.0);
            size_t at = (h ^ (h >> 29)) & (slots - 1);
            bool seen = false;
            for (; !alone && table[at] >= 0 && !seen; at = (at + 1) & (slots - 1)) {
                const int o = table[at];
                const zel::MArray<DM_VTEX>& q = out[o].points;
                if (static_cast<size_t>(q.GetCount()) != n) continue;
                const bool rev = keptReversed[static_cast<size_t>(o)];
                seen = true;
                for (size_t i = 0; i < n && seen; ++i) {
                    const DM_VTEX& r = q[static_cast<int>(rev ? n - 1 - i : i)];
                    seen = r.x == key(i).x && r.y == key(i).y;
                }
            }
            if (seen) {
                ++duplicates;
                continue;
            }
            table[at] = out.GetCount();
            keptReversed.push_back(reversed);
            const int parent = m_src[pc.parent];
            // Built in place: the points are copied once, into room for all.
            out.SetSize(out.GetCount() + 1);
            DM_CURVE& curve = out[out.GetCount() - 1];
            curve.id = static_cast<uint32_t>(out.GetCount());
            curve.line = in[parent].line;
            curve.points.SetCapacity(static_cast<int>(pc.points.size()));
            for (const DM_VTEX& q : pc.points) curve.points.Add(q);
            pieces.Add({parent, kept[parent]++, 0});
        }
        for (NODED_PIECE& p : pieces) p.pieces = kept[p.parent];
    }

    int m_moved = 0;  // points the last merge of near cuts moved
    double m_hair = 0;
    bool m_hairKnown = false;  // m_hair is that of the curves as they are
    // Per curve of the first round: near collinear with another curve.
    std::vector<char> m_near;
    bool m_anyNear = false;
    const double m_snap;
    const bool m_node;
    const bool m_plain;  // every pair of overlapping boxes in one sweep
    const bool m_sweep;  // the sweep in order along x wherever it can go
    std::vector<Polyline> m_pts;  // the finite input curves
    std::vector<int> m_src;       // their positions in the input
    // Points where segment k of curve c must be cut, besides its ends.
    std::vector<std::vector<std::vector<DM_VTEX>>> m_cuts;
    // Kept end points, and the (curve, point index) ends that joined each.
    std::vector<DM_VTEX> m_reps;
    std::vector<std::vector<std::pair<int, int>>> m_ends;
    // Noding: per curve the previous segment of length of each segment and
    // its first and last segments of length; the segments of length by
    // group (group g is m_members[m_groupStart[g] .. m_groupStart[g + 1]))
    // and each segment's group.
    // Segment k of curve c is number m_base[c] + k in the flat arrays.
    std::vector<int> m_base;
    std::vector<int> m_prev;
    std::vector<int> m_first, m_last;
    std::vector<Item> m_members;
    std::vector<int> m_groupStart;
    std::vector<int> m_group;
    // Per segment (flat): it and the next segment of length along its curve
    // surely meet only at their shared point (see QuietTurn).
    std::vector<char> m_quiet;
    // The segments the sweep left unmarked and the curves as they were
    // then (see Swept), until NoteNearSwept.
    std::vector<Item> m_swept;
    std::vector<Polyline> m_sweptPts;
};

}  // namespace

void MCurveNoder::SetSnapTolerance(double tolerance) {
    m_snap = std::isfinite(tolerance) && tolerance > 0 ? tolerance : 0;
}

void MCurveNoder::Run(const zel::MArray<DM_CURVE>& in, zel::MArray<DM_CURVE>& out,
                      zel::MArray<NODED_PIECE>& pieces) {
    Pass pass(m_snap, m_node, m_plain, m_sweep);
    pass.Run(in, out, pieces);
    m_snapped = pass.snapped;
    m_splits = pass.splits;
    m_duplicates = pass.duplicates;
    m_degenerate = pass.degenerate;
}

}  // namespace zel::lib
