// Domain maker: what the files that build the domains share (the library's
// own, not installed): loop helpers, boxes, where points and loops lie
// against loops, and the division on linked rings with its walk.
#pragma once
#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <queue>
#include <unordered_map>

#include "zel/math/MGeomFunc.h"
#include "zel/math/MMathFunc.h"
#include "zel/math/predicates.h"
#include "zel/region/MDomainMaker.h"
#include "zel/search/MQSort.h"

namespace zel::lib {

// Helpers of the domain maker's construction steps.
namespace domain_maker {

using IntSet = zel::MHashMap<int, int>;

// A curve leaving a boundary vertex this close to the direction of either
// boundary chord (cosine), and lying on it, is never used to split a domain.
constexpr double kParallelCos = 0.999999;

inline bool InSet(const IntSet* s, int k) { return s && s->Contains(k); }

template <class Loop>
inline void ReverseArrays(Loop& loop) {
    std::reverse(loop.VtexArray.begin(), loop.VtexArray.end());
    std::reverse(loop.CurvArray.begin(), loop.CurvArray.end());
    std::reverse(loop.CurvDirArray.begin(), loop.CurvDirArray.end());
}

inline void AssignRange(zel::MArray<int>& out, const std::vector<int>& in, size_t from) {
    out.SetSize(static_cast<int>(in.size() - from));  // one allocation at most
    std::copy(in.begin() + static_cast<std::ptrdiff_t>(from), in.end(), out.GetData());
}

// Removes the first k entries (all when there are fewer).
inline void DropFront(zel::MArray<int>& a, int k) {
    k = std::min(k, a.GetCount());
    if (k > 0) a.RemoveAt(0, k);
}

// Keeps the entries whose position is not marked.
inline void Compact(zel::MArray<int>& a, const std::vector<char>& drop) {
    int out = 0;
    for (int i = 0; i < a.GetCount(); ++i)
        if (static_cast<size_t>(i) >= drop.size() || !drop[i]) a[out++] = a[i];
    a.SetSize(out);
}

// Merges the pieces of one curve: an entry equal to the one before it goes,
// with the direction and vertex entries of its position where they exist. The
// first and last entries are not compared.
template <class Loop>
inline void MergePieces(Loop& loop) {
    zel::MArray<int>& c = loop.CurvArray;
    const int n = c.GetCount();
    int i0 = n - 1;  // the last entry equal to the one before it
    while (i0 >= 1 && c[i0] != c[i0 - 1]) --i0;
    if (i0 < 1) return;  // most loops: nothing to merge, nothing allocated
    std::vector<char> drop(static_cast<size_t>(n), 0);
    for (int i = i0; i >= 1; --i)
        if (c[i] == c[i - 1]) drop[i] = 1;
    // Removal runs from the last position down: a position is removed from the
    // direction or vertex array only when it still exists at that moment.
    auto dropFor = [&](const zel::MArray<int>& a) {
        std::vector<char> d(static_cast<size_t>(a.GetCount()), 0);
        int len = a.GetCount();
        for (int i = n - 1; i >= 1; --i)
            if (drop[i] && i < len) {
                d[i] = 1;
                --len;
            }
        return d;
    };
    std::vector<char> dirDrop = dropFor(loop.CurvDirArray);
    std::vector<char> vtxDrop = dropFor(loop.VtexArray);
    Compact(loop.CurvDirArray, dirDrop);
    Compact(loop.VtexArray, vtxDrop);
    Compact(c, drop);
}

struct Box {
    double minx, miny, maxx, maxy;
    bool valid;  // false: the box of no points
    bool Holds(double x, double y) const {
        return valid && !(x < minx || x > maxx || y < miny || y > maxy);
    }
};

// The box of the points at(0) .. at(count - 1).
template <class At>
inline Box BoxOfPoints(int count, At&& at) {
    Box b{0, 0, 0, 0, count > 0};
    for (int i = 0; i < count; ++i) {
        const DM_VTEX& p = at(i);
        b.minx = i ? std::min(b.minx, p.x) : p.x;
        b.maxx = i ? std::max(b.maxx, p.x) : p.x;
        b.miny = i ? std::min(b.miny, p.y) : p.y;
        b.maxy = i ? std::max(b.maxy, p.y) : p.y;
    }
    return b;
}

inline Box BoxOfAll(const zel::MArray<DM_VTEX>& coord) {
    return BoxOfPoints(coord.GetCount(), [&](int i) -> const DM_VTEX& { return coord[i]; });
}

// The box of the vertices vtex[0 .. count).
inline Box BoxOfVtex(const int* vtex, int count, const zel::MArray<DM_VTEX>& coord) {
    return BoxOfPoints(count, [&](int i) -> const DM_VTEX& { return coord[vtex[i]]; });
}

// Where a point lies against a closed loop: inside, outside, or on it.
enum class Side { kOut, kIn, kOn };

// Point against a loop given by its vertices (closing vertex repeated):
// outside the bounding box is outside; otherwise the polygon test, a point
// within its edge tolerance of the boundary being on it.
inline Side PointSideOfVtexLoop(double x, double y, const int* vtex, int count,
                                const zel::MArray<DM_VTEX>& coord) {
    // MGeomFunc::IsPointInPolygon2's test in one pass over the loop, without
    // copying it: on an edge (within its 1e-10) is kOn, else the exact
    // crossings to the left decide.
    if (count < 3 || !BoxOfVtex(vtex, count, coord).Holds(x, y)) return Side::kOut;
    const T_POINT2D p{x, y};
    int crossings = 0;
    for (int i = 0; i < count; ++i) {
        const DM_VTEX& u = coord[vtex[i]];
        const DM_VTEX& w = coord[vtex[i + 1 < count ? i + 1 : 0]];
        const T_POINT2D a{u.x, u.y}, b{w.x, w.y};
        if (MGeomFunc::IsPointOnEdge2(p, a, b)) return Side::kOn;
        crossings += MGeomFunc::EdgeCrossesRayLeft(p, a, b);
    }
    return crossings % 2 ? Side::kIn : Side::kOut;
}
inline Side PointSideOfVtexLoop(double x, double y, const zel::MArray<int>& vtex,
                                const zel::MArray<DM_VTEX>& coord) {
    return PointSideOfVtexLoop(x, y, vtex.GetData(), vtex.GetCount(), coord);
}

// Point in a loop, the boundary counting as inside.
inline int PointInVtexLoop(double x, double y, const zel::MArray<int>& vtex,
                           const zel::MArray<DM_VTEX>& coord) {
    return PointSideOfVtexLoop(x, y, vtex, coord) != Side::kOut ? 1 : 0;
}

// Where a loop lies against a region whose side of a point side(x, y) tells:
// decided by the first of the loop's vertices, from the middle of its vertex
// list on and around, that is not on the region's boundary, else by the first
// such middle of a chord. A loop that only touches the boundary at some
// vertices lies on the side of its other points; one lying wholly on the
// boundary answers kOn.
template <class SideOf>
inline Side LoopSide(const zel::MArray<int>& vtex, const zel::MArray<DM_VTEX>& coord,
                     SideOf&& side) {
    const int k = vtex.GetCount();
    for (int j = 0; j < k; ++j) {
        const DM_VTEX& p = coord[vtex[(k / 2 + j) % k]];
        const Side s = side(p.x, p.y);
        if (s != Side::kOn) return s;
    }
    for (int j = 0; j + 1 < k; ++j) {
        const int i = (k / 2 + j) % (k - 1);
        const DM_VTEX& a = coord[vtex[i]];
        const DM_VTEX& b = coord[vtex[i + 1]];
        const Side s = side((a.x + b.x) / 2, (a.y + b.y) / 2);
        if (s != Side::kOn) return s;
    }
    return Side::kOn;
}

// Where the ring of a hole with vertices hv starts: past the path that joins
// it to the outer loop until the results are converted (closed over that
// path, the polygon would take in ground beside it).
inline int HoleRingStart(const zel::MArray<int>& hv) {
    int r = 0;
    while (r + 1 < hv.GetCount() && hv[r] != hv[hv.GetCount() - 1]) ++r;
    return r;
}

// Where a loop lies against a domain: inside its outer loop and outside all
// its holes, outside, or on its boundary (see LoopSide).
inline Side LoopSideOfDomain(const zel::MArray<int>& loop, const DM_SURF& surf,
                             const zel::MArray<DM_VTEX>& coord) {
    return LoopSide(loop, coord, [&](double x, double y) {
        const Side outer = PointSideOfVtexLoop(x, y, surf.VtexArray, coord);
        if (outer != Side::kIn) return outer;
        for (const DM_SURF_SUB& hole : surf.SubArray) {
            const zel::MArray<int>& hv = hole.VtexArray;
            const int r = HoleRingStart(hv);
            const Side s = PointSideOfVtexLoop(x, y, hv.GetData() + r, hv.GetCount() - r, coord);
            if (s == Side::kOn) return Side::kOn;
            if (s == Side::kIn) return Side::kOut;
        }
        return Side::kIn;
    });
}

// The rings of the results (outer loops and holes), indexed to find the
// domains a loop may lie in without testing every domain whose box holds it:
// the test of a point against a ring counts the ring's edges that meet a ray
// from the point to the left, and an edge that cannot meet the ray or come
// near the point adds nothing, so the sides come from a few edges and equal
// PointSideOfVtexLoop's: all edges of the small rings whose box holds the
// point (found on a grid of boxes), and the edges of large rings in the
// point's horizontal strip.
// Domains are indexed when a point is first looked up after they were added,
// so a drawing divided in one piece indexes nothing.
// The parities of every ring at the last point looked up (the reference) are
// kept, and kept up to date as rings come: a point on the same horizontal
// line then differs from it only by the edges that reach between the two
// points, so a point deep inside many rings that follows one close by on its
// line (as the probes of nested loops do) costs those few edges, not the
// rings around it.
class RingIndex {
public:
    // The strips cover the drawing's vertices; `ends` are the curves' end vertices.
    void Init(const zel::MArray<DM_VTEX>& coord, const zel::MArray<std::pair<int, int>>& ends);
    // Indexes hole h of domain d, added after the domain (a domain not yet
    // indexed brings its holes when it is); answers its ring, or -1.
    int AddHole(int d, int h, const zel::MArray<DM_SURF>& surfs,
                const zel::MArray<DM_VTEX>& coord);
    // Domain d, not indexed yet, has as its outer loop the vertices of ring
    // r (a hole) the other way round: the ring stands for both, so a point
    // inside an island and its hole costs the ring's edges once.
    void ShareRing(int d, int r);
    // Calls f(d, side) in ascending order for the domains of `surfs` that
    // (x, y) lies in (side kIn) or on the boundary of (kOn), as
    // LoopSideOfDomain's test of one point gives them, until f answers true.
    template <class F>
    void Find(double x, double y, const zel::MArray<DM_SURF>& surfs,
              const zel::MArray<DM_VTEX>& coord, F&& f) {
        for (; m_indexed < surfs.GetCount(); ++m_indexed)
            AddDomain(m_indexed, surfs[m_indexed], coord);
        if (!m_refValid || y != m_refY || !Step(x, y, coord)) {
            Count(x, y, coord);
            Rebase(x, y);
            Sides(x, y);
        }
        for (const auto& [d, s] : m_found)
            if (f(d, s)) return;
    }

private:
    struct Ring {
        int domain, hole;  // hole -1: the outer loop
        int first, count;  // its vertices in m_vtex (kept for small rings)
        Box box;
        int twin;  // a domain whose outer loop it also is, walked the other way, or -1
    };
    // An edge of a large ring, from a to b in the ring's order, held in each
    // strip it reaches with its coordinates, so that a strip is read in runs
    // without looking its vertices up: as its box, whose corners its ends
    // are, so that most edges are passed over by comparisons with the box.
    struct Edge {
        double minx, miny, maxx, maxy;
        double ringMaxx;  // right side of its ring's box
        int ring;
        int aAt;  // the corners of a: kAtMaxX, kAtMaxY (b at the other ones)
        enum { kAtMaxX = 1, kAtMaxY = 2 };
    };
    // A strip's edges in blocks of a few, chained from its newest block: a
    // strip grows without moving what it holds.
    static constexpr int kBlock = 8;
    struct Block {
        Block() {}  // filled edge by edge: a new block is not cleared first
        Edge edges[kBlock];
        int count;
        int next;  // the strip's block before this one, or -1
    };
    void AddRing(int d, int h, const int* vtex, int count, const zel::MArray<DM_VTEX>& coord);
    void AddDomain(int d, const DM_SURF& s, const zel::MArray<DM_VTEX>& coord);
    // Counts the edges that can meet the ray from (x, y) or come near it,
    // each once, into the marks of their rings: whether the point lies on
    // the ring and the parity of its crossings.
    void Count(double x, double y, const zel::MArray<DM_VTEX>& coord);
    // One edge a -> b of ring r, as PointSideOfVtexLoop weighs it: on the
    // edge within 1e-10 (tested only inside the edge's box widened by more),
    // else a crossing of the ray to the left.
    void CountEdge(int r, double ax, double ay, double bx, double by, double x, double y);
    // Whether (x, y) lies within m_tol of the box of edge a -> b, where the
    // edge may pass through it (the on-edge tests are made only there).
    bool InReach(double ax, double ay, double bx, double by, double x, double y) const {
        return !(x < std::min(ax, bx) - m_tol || x > std::max(ax, bx) + m_tol ||
                 y < std::min(ay, by) - m_tol || y > std::max(ay, by) + m_tol);
    }
    // Whether the edge a -> b counts as crossing the ray to the left of
    // (x, y): it spans the point's line (one end above it, the other not) and
    // meets the line left of the point (EdgeCrossesRayLeft). Count reads the
    // answer off the coordinates where the edge lies wholly to one side.
    static bool Crosses(double ax, double ay, double bx, double by, double x, double y) {
        if ((ay > y) == (by > y)) return false;
        if (std::max(ax, bx) < x) return true;
        return std::min(ax, bx) <= x && MGeomFunc::EdgeCrossesRayLeft({x, y}, {ax, ay}, {bx, by});
    }
    // Makes (x, y), just counted, the reference: its rings' parities from
    // the counts, unless the point lies on an edge (whose ring's count then
    // stops early) or among few rings (kDeep), which leaves no reference.
    // The first reference divides the strips into columns.
    void Rebase(double x, double y);
    // Moves the reference along its line to (x, y): every edge that reaches
    // between the two points (or near the new one) is weighed at both, and a
    // ring changes parity by the crossings that differ. The domains the point
    // lies in go to m_found. False, with nothing changed, when the point
    // lies on an edge or the edges between are not found in a few cells: the
    // point is then counted in full.
    bool Step(double x, double y, const zel::MArray<DM_VTEX>& coord);
    // Flips ring r's parity at the reference, and with it the sides of its
    // domain and its twin.
    void Toggle(int r);
    // Whether domain d holds the reference (its outer ring odd, none of its
    // holes odd): kept in m_refIn.
    void UpdateIn(int d);
    // The domains the counted rings put (x, y) in or on, ascending, into
    // m_found: each ring's side from its marks, each domain from its outer
    // loop and the first of its holes (in hole order) the point is in or on.
    void Sides(double x, double y);
    int Strip(double y) const;
    int Cell(double v, double lo, double size) const;
    // The column of a strip that x lies in.
    int Column(double x) const;
    // The column of edge e (col) and how many columns right of it it
    // reaches (span).
    void Columns(const Edge& e, int& col, int& span) const;
    // Adds edge e to strip j, in column col (in its only column until the
    // strips are divided).
    template <bool kColumned>
    void Place(int j, const Edge& e, int col, int span);
    // Divides the strips into their columns.
    void SplitStrips();
    // Calls f(head) for the columns from..to of strip j that hold edges, in
    // order, with each one's newest block, while f answers true; answers
    // whether it always did.
    template <class F>
    bool ForColumns(int j, int from, int to, F&& f) const {
        if (to < from) return true;
        if (m_columns == 1) return from > 0 || f(m_stripHead[static_cast<size_t>(j)]);
        uint64_t held = m_stripColumns[static_cast<size_t>(j)] >> from;
        if (to - from < kColumns - 1) held &= (uint64_t{2} << (to - from)) - 1;
        const size_t strip = static_cast<size_t>(j) * m_columns + from;
        for (; held; held &= held - 1)
            if (!f(m_stripHead[strip + static_cast<size_t>(std::countr_zero(held))])) return false;
        return true;
    }

    // A ring of at most this many vertices is found by its box and brings all
    // its edges; a larger one's edges are found by strip.
    static constexpr int kSmallRing = 24;

    int m_strips = 1;
    double m_miny = 0, m_sh = 1, m_minx = 0;
    double m_tol = 0;   // the absolute part of the reach
    int m_indexed = 0;  // domains [0, m_indexed) are indexed
    std::vector<Ring> m_rings;
    std::vector<int> m_vtex;
    std::vector<Block> m_blocks;
    // Once a point is made the reference, a strip's edges are held by
    // columns, each edge in the column of its left end (widened by m_tol),
    // so that the edges reaching an interval of x are read from a few
    // columns: those of the interval and, before them, as many as the
    // strip's widest edge spans (m_stripSpan). Until then (and in a drawing
    // whose strips hold few edges) a strip is one column.
    static constexpr int kColumns = 64;  // at most
    int m_columns = 1;
    bool m_split = false;  // SplitStrips ran
    double m_columnWidth = 1;
    double m_width = 0, m_height = 0;  // of the drawing
    int m_vertices = 0;
    std::vector<int> m_stripHead;  // per strip and column, its newest block or -1
    std::vector<int> m_stripSpan;
    std::vector<uint64_t> m_stripColumns;  // per strip, bit c: column c holds edges
    std::vector<Edge> m_long;  // edges spanning many strips, looked at for every point
    // Small rings by box: per cell a chain through m_cellRings (ring, next);
    // boxes spanning many cells in m_wideRings, looked at for every point.
    int m_cells = 1;
    double m_cw = 1, m_ch = 1;
    std::vector<int> m_cellHead;
    std::vector<std::pair<int, int>> m_cellRings;
    std::vector<int> m_wideRings;
    // Per ring, for the point looked up: kSeen, kOnEdge and kOdd (crossings).
    // kTwinOnEdge: on the ring walked the other way, which the on-edge test,
    // unlike the crossings, may tell apart by rounding.
    enum : char { kSeen = 1, kOnEdge = 2, kOdd = 4, kTwinOnEdge = 8 };
    std::vector<int> m_twinRing;  // per domain not yet indexed, the ring it shares or -1
    std::vector<char> m_ringMarks;
    std::vector<int> m_seenRings;
    // Per domain, for the point looked up (when stamp is m_stamp): the first
    // of its holes (in hole order) the point is in or on, with that side.
    struct DomainMark {
        int stamp = -1;
        int hole = INT_MAX;
        Side holeSide = Side::kOut;
    };
    std::vector<DomainMark> m_domainMarks;
    int m_stamp = 0;
    std::vector<std::pair<int, Side>> m_found;
    // A point counted among fewer rings than this is not made the reference
    // (the next point there costs little to count as well).
    static constexpr size_t kDeep = 16;
    // The reference point and, for it, per ring the parity of its crossings
    // (as Count weighs the edges, of every ring whose box holds the point;
    // the others have even counts; sized to the rings while there is one),
    // per domain whether its outer ring is odd and how many of its holes
    // are, and the domains it lies in (positions in m_refIn per domain).
    // m_refOddRings lists the rings made odd since the reference was last
    // counted (some may be even again).
    bool m_refValid = false;
    double m_refX = 0, m_refY = 0;
    std::vector<char> m_refOdd;
    std::vector<int> m_refOddRings;
    struct DomainRef {
        int oddHoles = 0;
        int inAt = -1;  // position in m_refIn, or -1
        bool outerOdd = false;
    };
    std::vector<DomainRef> m_refDomains;
    std::vector<int> m_refIn;
    std::vector<int> m_flips;  // Step's rings to flip
};

// A hole goes to the part of a split it lies in; touching the path or the
// boundary at a vertex does not decide. The test runs against the part with
// fewer vertices, T, whose vertices are tv (a hole of the domain lies in one
// part exactly when it lies outside the other), and a hole whose middle
// vertex lies outside T's bounding box is outside it by its first test.
// put(inA, k) receives each hole's decision, A being T when testA is set.
template <class Put>
inline void HandOverHoles(const zel::MArray<DM_SURF_SUB>& holes, const zel::MArray<int>& tv,
                          bool testA, const zel::MArray<DM_VTEX>& coord, Put&& put) {
    if (holes.IsEmpty()) return;
    const Box box = BoxOfVtex(tv.GetData(), tv.GetCount(), coord);
    for (int k = 0; k < holes.GetCount(); ++k) {
        const DM_SURF_SUB& h = holes[k];
        Side side = Side::kOut;
        if (!h.VtexArray.IsEmpty()) {
            const DM_VTEX& q = coord[h.VtexArray[h.VtexArray.GetCount() / 2]];
            if (box.Holds(q.x, q.y))
                side = LoopSide(h.VtexArray, coord, [&](double x, double y) {
                    return PointSideOfVtexLoop(x, y, tv, coord);
                });
        }
        put(testA ? side != Side::kOut : side != Side::kIn, k);
    }
}

}  // namespace domain_maker

using namespace domain_maker;

// The walk, the steps of a split that both forms of the division share, and
// the division on linked rings.
struct MDomainMaker::Rings {
    // One entry of a loop: curve i with its direction and its first vertex.
    // Entries of a piece are linked in walking order; the entries that start
    // at a vertex are chained from it (vnext), whatever piece they are in.
    struct Node {
        int curv, dir, vtex;
        int next, prev;
        int piece;
        int vnext;
    };
    // A piece of the loop being divided: linked entries from `head` (ring
    // form) or whole arrays (array form); the holes live in arrays.SubArray
    // either way.
    struct Piece {
        bool ring = false;
        bool dirs = false;  // ring form: directions filled
        int head = -1;
        int count = 0;
        DM_SURF arrays;
    };

    // The plain scan keeps every piece in array form (the reference for the
    // rings); the fast scan holds pieces as rings.
    // `faces`: about how many faces the drawing has.
    Rings(MDomainMaker& maker, long long faces) : m(maker), rings(!maker.m_bPlainScan) {
        if (!rings) return;
        vhead.assign(static_cast<size_t>(maker.VtexCoordArray.GetCount()), -1);
        // A division makes an entry per curve of its outer loop and two per
        // curve of its paths, and two pieces per split: room for all of them
        // once, not by doublings.
        nodes.reserve(2 * static_cast<size_t>(maker.CurvIdArray.GetCount()) + 16);
        pieces.reserve(2 * static_cast<size_t>(std::clamp(faces, 0LL, 1LL << 28)) + 16);
    }

    // The stamp of a new walk; a vertex's marks count only when they equal it.
    static uint32_t NextStamp(MDomainMaker& m) {
        const size_t nv = static_cast<size_t>(m.VtexCoordArray.GetCount());
        if (m.m_stopMark.size() < nv) {
            m.m_stopMark.resize(nv, 0);
            m.m_stopPos.resize(nv, 0);
            m.m_visitMark.resize(nv, 0);
        }
        if (++m.m_stamp == 0) {  // wrapped: clear the old marks
            std::fill(m.m_stopMark.begin(), m.m_stopMark.end(), 0);
            std::fill(m.m_visitMark.begin(), m.m_visitMark.end(), 0);
            m.m_stamp = 1;
        }
        return m.m_stamp;
    }

    // Walks from startCurv, turning at every vertex by the turning rule, until
    // it reaches a vertex for which isStop answers true or one it visited.
    template <class IsStop, class Excluded>
    static int WalkWith(MDomainMaker& m, uint32_t stamp, int startCurv, int reverse, bool ccw,
                        IsStop&& isStop, DM_SURF& path, DM_SURF& cycle, int& status,
                        Excluded&& excluded, std::vector<int>* taken);

    // The curve after inCurv at its start (atStart != 0) or end vertex in the
    // angle order, clockwise or counter-clockwise, that excluded(curve) does
    // not refuse, or -1; nextVtex is its far end.
    template <class Excluded>
    static int Turn(const MDomainMaker& m, int inCurv, int atStart, bool clockwise,
                    Excluded&& excluded, int& nextVtex) {
        nextVtex = -1;
        if (inCurv < 0 || inCurv >= m.CurvEndArray.GetCount()) return -1;
        const int v = atStart ? m.CurvEndArray[inCurv].first : m.CurvEndArray[inCurv].second;
        if (v < 0 || v >= m.VtexCurvArray.GetCount()) return -1;
        const auto list = m.VtexCurvArray[v];
        const int n = list.GetCount();
        int p = -1;
        for (int i = 0; i < n; ++i)
            if (list[i] == inCurv) {
                p = i;
                break;
            }
        if (p < 0 || n == 1) return -1;
        for (int step = 0; step < n - 1; ++step) {
            p = clockwise ? (p + n - 1) % n : (p + 1) % n;
            const int c = list[p];
            if (!excluded(c)) {
                nextVtex = m.FarEnd(c, v);
                return c;
            }
        }
        return -1;
    }

    // The curves of v that may still split the domain.
    static int FreeAt(const MDomainMaker& m, int v, const IntSet& U) {
        int free = 0;
        for (int c : m.VtexCurvArray[v])
            if (!U.Contains(c)) ++free;
        return free;
    }
    // The curve that splits the domain from the boundary vertex b, reached
    // from a along c1 and left along c2, or -1. Puts into U the curves
    // leaving b along either boundary chord.
    static int InnerCurvAt(MDomainMaker& m, int a, int b, int c1, int c2, IntSet& U);
    // A cycle hanging inside the domain on the path P: the hole it makes in
    // the domain and the domain it is itself.
    static void HangingSplit(MDomainMaker& m, DM_SURF& P, DM_SURF&& cycle, IntSet& U,
                             DM_SURF_SUB& hole, DM_SURF& domain);

    // Divides the loop `outer` into faces, in the order the array form gives,
    // and appends them to `out`.
    void Divide(const DM_SURF& outer, zel::MArray<DM_SURF>& out);
    // Forgets the entries and pieces of the last division.
    void Reset();

private:
    // Whether loop s goes into ring form: three curves or more, closed, its
    // vertices the maker's.
    bool RingShaped(const DM_SURF& s) const;
    int AddPiece(DM_SURF&& s);
    DM_SURF TakeArrays(int id);
    int DivideArrays(int id, int& a, int& b);
    int DividePiece(int id, int& a, int& b);
    void FillDirs(Piece& p);
    int LastEntryAt(int id, int v) const;
    int AddNode(int curv, int dir, int vtex, int piece);

    MDomainMaker& m;
    const bool rings;
    std::vector<Node> nodes;
    std::vector<int> vhead;  // per vertex, its latest entry or -1
    std::vector<Piece> pieces;
};

template <class IsStop, class Excluded>
int MDomainMaker::Rings::WalkWith(MDomainMaker& m, uint32_t stamp, int startCurv, int reverse,
                                  bool ccw, IsStop&& isStop, DM_SURF& path, DM_SURF& cycle,
                                  int& status, Excluded&& excluded, std::vector<int>* taken) {
    const size_t nv = static_cast<size_t>(m.VtexCoordArray.GetCount());
    auto valid = [&](int v) { return v >= 0 && static_cast<size_t>(v) < nv; };
    auto isVisited = [&](int v) { return m.m_visitMark[v] == stamp; };

    int a = m.CurvEndArray[startCurv].first, b = m.CurvEndArray[startCurv].second;
    if (reverse) std::swap(a, b);
    if (!valid(a) || !valid(b)) return 0;
    // The maker's scratch arrays: a walk allocates nothing once they have grown.
    std::vector<int>& V = m.m_walkVtex;
    std::vector<int>& C = m.m_walkCurv;
    V.clear();
    C.clear();
    V.push_back(a);
    V.push_back(b);
    C.push_back(startCurv);
    m.m_visitMark[a] = m.m_visitMark[b] = stamp;

    auto emit = [&](DM_SURF& out, size_t from) {
        AssignRange(out.VtexArray, V, from);
        AssignRange(out.CurvArray, C, from);
        out.CurvDirArray.RemoveAll();
        out.SubArray.RemoveAll();
    };
    auto clear = [](DM_SURF& out) {
        out.VtexArray.RemoveAll();
        out.CurvArray.RemoveAll();
        out.CurvDirArray.RemoveAll();
        out.SubArray.RemoveAll();
    };
    if (isStop(b)) {
        status = 1;
        emit(path, 0);
        clear(cycle);
        return 1;
    }
    for (;;) {
        const int prev = V[V.size() - 2];
        const int cur = C.back();
        // The current vertex is the far end of cur from prev.
        const int atStart = m.CurvEndArray[cur].first != prev ? 1 : 0;
        int w = -1;
        const int next = Turn(m, cur, atStart, !ccw, excluded, w);
        if (taken && next >= 0) taken->push_back(next);
        if (next < 0 || w == prev) return 0;
        const bool visited = isVisited(w);
        const bool atStop = isStop(w);
        if (visited || atStop) {
            C.push_back(next);
            V.push_back(w);
            if (atStop) status = visited ? 2 : 1;
            emit(path, 0);
            if (!visited) {
                clear(cycle);
            } else {
                const size_t i = static_cast<size_t>(std::find(V.begin(), V.end(), w) - V.begin());
                AssignRange(cycle.VtexArray, V, i);
                AssignRange(cycle.CurvArray, C, i);
                cycle.CurvDirArray.RemoveAll();
                cycle.SubArray.RemoveAll();
            }
            return 1;
        }
        V.push_back(w);
        C.push_back(next);
        m.m_visitMark[w] = stamp;
    }
}

// The host's numbering kept aside while the fast scan runs on its own.
struct MDomainMaker::Numbering {
    std::vector<int> oldVtex;  // host vertex of each scan vertex
    std::vector<int> newVtex;  // scan vertex of each host vertex
    std::vector<int> oldCurv;  // host curve of each scan curve
    // The scan's arrays while they are built; once they are the maker's,
    // the host's arrays they came from, dropped: the numbering only moves
    // entries and the scan changes only the order within each list, so the
    // host's arrays are made again from the scan's afterwards rather than
    // kept through the scan beside them.
    VtexCurvStore lists;
    zel::MArray<DM_VTEX> coord;
    zel::MArray<std::pair<int, int>> ends;
    zel::MArray<uint32_t> ids;
};

}  // namespace zel::lib
