// Domain maker: building the domains from the curve graph.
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
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <queue>
#include <unordered_map>

#include "zel/math/MGeomFunc.h"
#include "zel/math/MMathFunc.h"
#include "zel/region/MDomainMaker.h"
#include "zel/search/MQSort.h"

namespace zel::lib {

namespace {

using IntSet = zel::MHashMap<int, int>;

// A curve leaving a boundary vertex this close to the direction of either
// boundary chord (cosine) is never used to split a domain.
constexpr double kParallelCos = 0.999999;
// A point this close to a chord lies on it (as in the point-in-loop test).
constexpr double kOnChord = 1e-10;

// Distance from p to the segment a-b.
double SegmentDistance(const DM_VTEX& a, const DM_VTEX& b, const DM_VTEX& p) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool InSet(const IntSet* s, int k) { return s && s->Contains(k); }

template <class Loop>
void ReverseArrays(Loop& loop) {
    std::reverse(loop.VtexArray.begin(), loop.VtexArray.end());
    std::reverse(loop.CurvArray.begin(), loop.CurvArray.end());
    std::reverse(loop.CurvDirArray.begin(), loop.CurvDirArray.end());
}

void AssignRange(zel::MArray<int>& out, const std::vector<int>& in, size_t from) {
    out.SetSize(static_cast<int>(in.size() - from));  // one allocation at most
    std::copy(in.begin() + static_cast<std::ptrdiff_t>(from), in.end(), out.GetData());
}

// Removes the first k entries (all when there are fewer).
void DropFront(zel::MArray<int>& a, int k) {
    k = std::min(k, a.GetCount());
    if (k > 0) a.RemoveAt(0, k);
}

// Keeps the entries whose position is not marked.
void Compact(zel::MArray<int>& a, const std::vector<char>& drop) {
    int out = 0;
    for (int i = 0; i < a.GetCount(); ++i)
        if (static_cast<size_t>(i) >= drop.size() || !drop[i]) a[out++] = a[i];
    a.SetSize(out);
}

// Merges the pieces of one curve: an entry equal to the one before it goes,
// with the direction and vertex entries of its position where they exist. The
// first and last entries are not compared.
template <class Loop>
void MergePieces(Loop& loop) {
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
Box BoxOfPoints(int count, At&& at) {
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

Box BoxOfAll(const zel::MArray<DM_VTEX>& coord) {
    return BoxOfPoints(coord.GetCount(), [&](int i) -> const DM_VTEX& { return coord[i]; });
}

// The box of the vertices vtex[0 .. count).
Box BoxOfVtex(const int* vtex, int count, const zel::MArray<DM_VTEX>& coord) {
    return BoxOfPoints(count, [&](int i) -> const DM_VTEX& { return coord[vtex[i]]; });
}

// Bounding boxes of the results' outer loops, bucketed on a uniform grid over
// the drawing, so that the hole test looks only at the domains whose box can
// hold the point. A box spanning many cells goes to one list looked at for
// every point. Candidates come out in ascending domain order, as a scan of all
// domains would meet them.
class BoxGrid {
public:
    void Init(const zel::MArray<DM_VTEX>& coord, bool scanAll) {
        m_scanAll = scanAll;
        const Box all = BoxOfAll(coord);
        const double minx = all.minx, miny = all.miny, maxx = all.maxx, maxy = all.maxy;
        m_n = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(coord.GetCount())) / 2), 1,
                         512);
        m_minx = minx;
        m_miny = miny;
        m_cw = maxx > minx ? (maxx - minx) / m_n : 1.0;
        m_ch = maxy > miny ? (maxy - miny) / m_n : 1.0;
        m_head.assign(static_cast<size_t>(m_n) * m_n, -1);
        m_tail.assign(static_cast<size_t>(m_n) * m_n, -1);
    }
    // Adds the box of the next domain.
    void Add(const Box& b) {
        const int d = static_cast<int>(m_boxes.size());
        m_boxes.push_back(b);
        if (!b.valid) return;
        const int i0 = Cell(b.minx, m_minx, m_cw), i1 = Cell(b.maxx, m_minx, m_cw);
        const int j0 = Cell(b.miny, m_miny, m_ch), j1 = Cell(b.maxy, m_miny, m_ch);
        const long long span = static_cast<long long>(i1 - i0 + 1) * (j1 - j0 + 1);
        if (span > std::max<long long>(16, static_cast<long long>(m_n) * m_n / 8)) {
            m_large.push_back(d);
            return;
        }
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                const size_t cell = static_cast<size_t>(j) * m_n + i;
                const int e = static_cast<int>(m_entries.size());
                m_entries.push_back({d, -1});
                (m_tail[cell] < 0 ? m_head[cell] : m_entries[m_tail[cell]].second) = e;
                m_tail[cell] = e;
            }
    }
    // Calls f(d) for the domains whose box holds (x, y), in ascending order,
    // until f answers true.
    template <class F>
    void Find(double x, double y, F&& f) const {
        if (m_scanAll) {  // the plain form: every domain in order
            for (size_t d = 0; d < m_boxes.size(); ++d) {
                const Box& box = m_boxes[d];
                if (!box.Holds(x, y)) continue;
                if (f(static_cast<int>(d))) return;
            }
            return;
        }
        int a = m_head[static_cast<size_t>(Cell(y, m_miny, m_ch)) * m_n + Cell(x, m_minx, m_cw)];
        size_t b = 0;
        while (a >= 0 || b < m_large.size()) {
            int d;
            if (b >= m_large.size() || (a >= 0 && m_entries[a].first < m_large[b])) {
                d = m_entries[a].first;
                a = m_entries[a].second;
            } else {
                d = m_large[b++];
            }
            const Box& box = m_boxes[d];
            if (!box.Holds(x, y)) continue;
            if (f(d)) return;
        }
    }

private:
    int Cell(double v, double lo, double w) const {
        const double t = (v - lo) / w;
        if (!(t >= 0)) return 0;
        if (t >= m_n) return m_n - 1;
        return static_cast<int>(t);
    }
    bool m_scanAll = false;
    int m_n = 1;
    double m_minx = 0, m_miny = 0, m_cw = 1, m_ch = 1;
    // Per cell, a chain of (domain, next entry) in m_entries, in the order
    // the domains were added: one array for all cells.
    std::vector<int> m_head, m_tail;
    std::vector<std::pair<int, int>> m_entries;
    std::vector<int> m_large;
    std::vector<Box> m_boxes;
};

}  // namespace

// ---------------------------------------------------------------------------
// Small helpers

int MDomainMaker::FarEnd(int curv, int vtex) const {
    const std::pair<int, int>& e = CurvEndArray[curv];
    return e.first == vtex ? e.second : e.first;
}

int MDomainMaker::FromVtex(int curv, int dir) const {
    const std::pair<int, int>& e = CurvEndArray[curv];
    return dir == 0 ? e.first : e.second;
}

double MDomainMaker::Util_CalcAngle(double dx, double dy) {
    double a;
    if (dx == 0) {
        a = dy == 0 ? 0.0 : (dy > 0 ? 90.0 : 270.0);
    } else if (dx > 0) {
        a = std::atan(dy / dx) * MMathFunc::m_trang;
        if (a < 0) a += 360.0;
    } else {
        a = std::atan(dy / dx) * MMathFunc::m_trang + 180.0;
    }
    // Differences that overflow (inf / inf) give no direction: count them as 0
    // so that the angle order stays a strict order.
    return std::isnan(a) ? 0.0 : a;
}

void MDomainMaker::Util_GetConnectedVtexIdx(int vtex, zel::MArray<int>& out) {
    if (vtex < 0 || vtex >= VtexCurvArray.GetCount()) return;
    for (int c : VtexCurvArray[vtex]) out.Add(FarEnd(c, vtex));
}

// Where a point lies against a closed loop: inside, outside, or on it.
enum class Side { kOut, kIn, kOn };

// Point against a loop given by its vertices (closing vertex repeated):
// outside the bounding box is outside; otherwise the polygon test, a point
// within its edge tolerance of the boundary being on it.
static Side PointSideOfVtexLoop(double x, double y, const int* vtex, int count,
                                const zel::MArray<DM_VTEX>& coord) {
    if (!BoxOfVtex(vtex, count, coord).Holds(x, y)) return Side::kOut;
    zel::MArray<T_POINT2D> poly;
    for (int i = 0; i < count; ++i) poly.Add(T_POINT2D{coord[vtex[i]].x, coord[vtex[i]].y});
    const T_POINT2D p{x, y};
    if (!MGeomFunc::IsPointInPolygon2(p, poly, 1)) return Side::kOut;
    return MGeomFunc::IsPointInPolygon2(p, poly, 0) ? Side::kIn : Side::kOn;
}
static Side PointSideOfVtexLoop(double x, double y, const zel::MArray<int>& vtex,
                                const zel::MArray<DM_VTEX>& coord) {
    return PointSideOfVtexLoop(x, y, vtex.GetData(), vtex.GetCount(), coord);
}

// Point in a loop, the boundary counting as inside.
static int PointInVtexLoop(double x, double y, const zel::MArray<int>& vtex,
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
static Side LoopSide(const zel::MArray<int>& vtex, const zel::MArray<DM_VTEX>& coord,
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

int MDomainMaker::Util_IsPointInSurf(double x, double y, DM_SURF_SUB& loop) {
    return PointInVtexLoop(x, y, loop.VtexArray, VtexCoordArray);
}

int MDomainMaker::Util_IsPointInSurf(double x, double y, DM_SURF& surf) {
    if (!PointInVtexLoop(x, y, surf.VtexArray, VtexCoordArray)) return 0;
    for (DM_SURF_SUB& hole : surf.SubArray)
        if (Util_IsPointInSurf(x, y, hole)) return 0;
    return 1;
}

// Where a loop lies against a domain: inside its outer loop and outside all
// its holes, outside, or on its boundary (see LoopSide).
static Side LoopSideOfDomain(const zel::MArray<int>& loop, const DM_SURF& surf,
                             const zel::MArray<DM_VTEX>& coord) {
    return LoopSide(loop, coord, [&](double x, double y) {
        const Side outer = PointSideOfVtexLoop(x, y, surf.VtexArray, coord);
        if (outer != Side::kIn) return outer;
        for (const DM_SURF_SUB& hole : surf.SubArray) {
            // The hole's ring, without the path that joins it to the outer
            // loop until the results are converted (closed over that path,
            // the polygon would take in ground beside it).
            const zel::MArray<int>& hv = hole.VtexArray;
            int r = 0;
            while (r + 1 < hv.GetCount() && hv[r] != hv[hv.GetCount() - 1]) ++r;
            const Side s = PointSideOfVtexLoop(x, y, hv.GetData() + r, hv.GetCount() - r, coord);
            if (s == Side::kOn) return Side::kOn;
            if (s == Side::kIn) return Side::kOut;
        }
        return Side::kIn;
    });
}

void MDomainMaker::Util_FillCurvDirArrayInSurf(DM_SURF& loop) {
    zel::MArray<int>& c = loop.CurvArray;
    zel::MArray<int>& d = loop.CurvDirArray;
    d.RemoveAll();
    const int n = c.GetCount();
    if (n == 0) return;
    auto start = [&](int i) { return CurvEndArray[c[i]].first; };
    auto end = [&](int i) { return CurvEndArray[c[i]].second; };
    auto touches = [&](int vtex, int i) { return vtex == start(i) || vtex == end(i); };
    if (n == 1) {
        d.Add(!loop.VtexArray.IsEmpty() && start(0) != loop.VtexArray[0] ? 1 : 0);
        return;
    }
    if (n == 2 && ((start(0) == start(1) && end(0) == end(1)) ||
                   (start(0) == end(1) && end(0) == start(1)))) {
        d.Add(0);
        d.Add(start(0) == start(1) ? 1 : 0);
        return;
    }
    for (int i = 0; i + 1 < n; ++i) d.Add(touches(start(i), i + 1) ? 1 : 0);
    d.Add(touches(start(n - 1), n - 2) ? 0 : 1);
}

void MDomainMaker::Util_FillVtexArrayInSurf(DM_SURF& loop) {
    zel::MArray<int>& v = loop.VtexArray;
    const zel::MArray<int>& c = loop.CurvArray;
    v.RemoveAll();
    if (loop.CurvDirArray.GetCount() != c.GetCount()) Util_FillCurvDirArrayInSurf(loop);
    if (loop.CurvDirArray.GetCount() != c.GetCount()) return;
    const zel::MArray<int>& d = loop.CurvDirArray;
    const int n = c.GetCount();
    auto from = [&](int i) { return FromVtex(c[i], d[i]); };
    auto to = [&](int i) { return FromVtex(c[i], d[i] == 0 ? 1 : 0); };
    if (n == 0) return;
    if (n == 1) {
        v.Add(from(0));
        v.Add(to(0));
    } else if (n == 2) {
        v.Add(from(0));
        v.Add(to(0));
        v.Add(from(0));
    } else {
        for (int i = 0; i < n; ++i) v.Add(from(i));
        v.Add(to(n - 1));
    }
}

// ---------------------------------------------------------------------------
// Turning and walking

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
        const zel::MArray<int>& list = m.VtexCurvArray[v];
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

int MDomainMaker::Sub2_FindConnectedLoop(int startCurv, int reverse, bool ccw, const DM_SURF& stop,
                                         DM_SURF& path, DM_SURF& cycle, int& status,
                                         IntSet* excluded) {
    return Walk(startCurv, reverse, ccw, &stop, path, cycle, status, excluded, nullptr);
}

int MDomainMaker::Walk(int startCurv, int reverse, bool ccw, const DM_SURF* stop, DM_SURF& path,
                       DM_SURF& cycle, int& status, IntSet* excluded, std::vector<int>* taken) {
    if (startCurv < 0 || startCurv >= CurvEndArray.GetCount()) return 0;
    const uint32_t stamp = Rings::NextStamp(*this);
    if (stop) {
        const int nv = VtexCoordArray.GetCount();
        const int count = stop->VtexArray.GetCount();
        const int* sv = stop->VtexArray.GetData();
        for (int k = 0; k < count; ++k)
            if (sv[k] >= 0 && sv[k] < nv) {
                m_stopMark[sv[k]] = stamp;
                if (k + 1 < count) m_stopPos[sv[k]] = k;
            }
    }
    return Rings::WalkWith(
        *this, stamp, startCurv, reverse, ccw, [&](int v) { return m_stopMark[v] == stamp; }, path,
        cycle, status, [this, excluded](int c) { return InSet(excluded, c) || IsSide(c); }, taken);
}

int MDomainMaker::NextCurv(int inCurv, int atStart, bool clockwise, IntSet* excluded,
                           int& nextVtex) const {
    return Rings::Turn(
        *this, inCurv, atStart, clockwise, [excluded](int c) { return InSet(excluded, c); },
        nextVtex);
}

void MDomainMaker::Sub3_FindCCWVtexIdx(int inCurv, int atStart, int& nextVtex, int& nextCurv,
                                       bool clockwise, IntSet* excluded) {
    nextCurv = NextCurv(inCurv, atStart, clockwise, excluded, nextVtex);
    if (nextCurv < 0) nextVtex = -1;
}

// ---------------------------------------------------------------------------
// Splitting

void MDomainMaker::SplitPart(const DM_SURF& S, int from, int to, const DM_SURF& P, bool back,
                             bool walked, DM_SURF& part) {
    const int n = S.CurvArray.GetCount();
    const int m = P.CurvArray.GetCount();
    // S's stretch from `from` up to `to`, cyclically: at most two runs.
    const int run1 = (to > from ? to : n) - from;
    const int run2 = to > from ? 0 : to;
    const int boundary = run1 + run2;
    const int count = boundary + m;
    // Both pieces walk their curves as S and P do (P backwards for `back`):
    // the directions and vertices are taken over, which is what filling
    // them from the curves gives for such a loop of three or more curves.
    const bool take =
        walked && count >= 3 && P.CurvDirArray.GetCount() == m && P.VtexArray.GetCount() == m + 1;
    auto copyRuns = [&](const zel::MArray<int>& src, int* out) {
        std::copy(src.GetData() + from, src.GetData() + from + run1, out);
        std::copy(src.GetData(), src.GetData() + run2, out + run1);
    };
    zel::MArray<int>& c = part.CurvArray;
    c.SetSize(count);
    copyRuns(S.CurvArray, c.GetData());
    for (int j = 0; j < m; ++j) c[boundary + j] = P.CurvArray[back ? m - 1 - j : j];
    if (!take) {
        Util_FillCurvDirArrayInSurf(part);
        Util_FillVtexArrayInSurf(part);
        return;
    }
    zel::MArray<int>& d = part.CurvDirArray;
    zel::MArray<int>& v = part.VtexArray;
    d.SetSize(count);
    v.SetSize(count + 1);
    copyRuns(S.CurvDirArray, d.GetData());
    copyRuns(S.VtexArray, v.GetData());
    for (int j = 0; j < m; ++j) {
        d[boundary + j] = back ? 1 - P.CurvDirArray[m - 1 - j] : P.CurvDirArray[j];
        v[boundary + j] = back ? P.VtexArray[m - j] : P.VtexArray[j];
    }
    v[count] = v[0];
}

void MDomainMaker::ExcludeHole(const DM_SURF_SUB& h, IntSet& U) const {
    for (int c : h.CurvArray) U.SetAt(c, 1);
    // The hole's ring: from the first position of its last vertex on (before
    // it, the path that joins the ring). At each ring vertex the curves that
    // leave into the ring's inside lie inside the hole too; a walk skipping
    // the ring's curves there would turn into them. A hole ring runs
    // clockwise: its inside lies counter-clockwise after the curve back to
    // the previous ring vertex, up to the curve on to the next one.
    const zel::MArray<int>& V = h.VtexArray;
    const zel::MArray<int>& C = h.CurvArray;
    const int k = V.GetCount();
    if (k < 4 || C.GetCount() != k - 1) return;
    int r = 0;
    while (V[r] != V[k - 1]) ++r;
    const int m = k - 1 - r;  // ring curves C[r] .. C[k - 2]
    if (m < 3) return;
    double area = 0;
    for (int j = r; j + 1 < k; ++j) {
        const DM_VTEX& p = VtexCoordArray[V[j]];
        const DM_VTEX& q = VtexCoordArray[V[j + 1]];
        area += p.x * q.y - q.x * p.y;
    }
    if (!(area < 0)) return;
    for (int j = r; j + 1 < k; ++j) {
        const int v = V[j];
        const int in = C[j == r ? k - 2 : j - 1], out = C[j];
        const zel::MArray<int>& list = VtexCurvArray[v];
        const int n = list.GetCount();
        if (n <= 2) continue;
        int p = -1;
        for (int i = 0; i < n; ++i)
            if (list[i] == in) {
                p = i;
                break;
            }
        if (p < 0) continue;
        for (int step = 1; step < n; ++step) {
            const int c = list[(p + step) % n];
            if (c == out) break;
            U.SetAt(c, 1);
        }
    }
}

int MDomainMaker::Rings::InnerCurvAt(MDomainMaker& m, int a, int b, int c1, int c2, IntSet& U) {
    if (FreeAt(m, b, U) <= 2) return -1;
    auto unitTowards = [&](int from, int to, double& ux, double& uy) {
        MMathFunc::mathNormalize(m.VtexCoordArray[to].x - m.VtexCoordArray[from].x,
                                 m.VtexCoordArray[to].y - m.VtexCoordArray[from].y, ux, uy);
    };
    // Curves that run along either boundary chord from b never split: nearly
    // parallel to it, with the far end of one on the other. A curve that
    // only starts in nearly the same direction and leaves the chord (ends
    // merged within the vertex window, not drawn one upon the other) still
    // splits: skipping it made the face it closes part of its neighbour.
    double ax, ay, cx, cy;
    const int cEnd = m.FarEnd(c2, b);
    unitTowards(b, a, ax, ay);
    unitTowards(b, cEnd, cx, cy);
    auto alongChord = [&](int uEnd, double dx, double dy, int chordEnd) {
        double ux, uy;
        unitTowards(b, uEnd, ux, uy);
        if (ux * dx + uy * dy < kParallelCos) return false;
        const zel::MArray<DM_VTEX>& p = m.VtexCoordArray;
        return uEnd == chordEnd || SegmentDistance(p[b], p[chordEnd], p[uEnd]) <= kOnChord ||
               SegmentDistance(p[b], p[uEnd], p[chordEnd]) <= kOnChord;
    };
    for (int u : m.VtexCurvArray[b]) {
        if (u == c1 || u == c2 || U.Contains(u)) continue;
        const int uEnd = m.FarEnd(u, b);
        if (alongChord(uEnd, ax, ay, a) || alongChord(uEnd, cx, cy, cEnd)) U.SetAt(u, 1);
    }
    // Sharpest left turn at b: into the domain.
    int w = -1;
    const int inner = Turn(
        m, c1, m.CurvEndArray[c1].first != a ? 1 : 0, true,
        [&](int c) { return U.Contains(c) || (c != c2 && m.IsSide(c)); }, w);
    return inner < 0 || inner == c2 ? -1 : inner;
}

// Status 0 or 2: P ends in a cycle hanging inside the domain on a path from
// b. The cycle becomes a domain of its own and, with the end of the path that
// leads to it, a hole of the domain. That end is the chain of curves through
// vertices of two curves back from the cycle. When, at the cycle's first
// vertex, the turn after the cycle's last curve is not back along the path,
// further curves leave that vertex outside the cycle: the path is then no
// bridge (faces still to be found lie on both its sides) and the hole is the
// cycle alone.
void MDomainMaker::Rings::HangingSplit(MDomainMaker& m, DM_SURF& P, DM_SURF&& cycle, IntSet& U,
                                       DM_SURF_SUB& hole, DM_SURF& domain) {
    m.Util_FillCurvDirArrayInSurf(P);
    const int t = P.CurvArray.GetCount() - cycle.CurvArray.GetCount();
    int steps = 0;
    const int last = P.CurvArray[P.CurvArray.GetCount() - 1];
    int after = -1;
    if (t > 0 && m.NextCurv(last, m.CurvEndArray[last].first == P.VtexArray[t] ? 1 : 0, true, &U,
                            after) == P.CurvArray[t - 1]) {
        for (int j = t - 1; j >= 0; --j) {
            ++steps;
            if (FreeAt(m, m.FromVtex(P.CurvArray[j], P.CurvDirArray[j]), U) > 2) break;
        }
    }
    const int cut = t - steps;
    DropFront(P.CurvArray, cut);
    DropFront(P.VtexArray, cut);
    DropFront(P.CurvDirArray, cut);
    m.MarkSides(P.CurvArray);
    hole.VtexArray = P.VtexArray;
    hole.CurvArray = P.CurvArray;
    hole.CurvDirArray = P.CurvDirArray;
    domain = DM_SURF();
    domain.VtexArray = std::move(cycle.VtexArray);
    domain.CurvArray = std::move(cycle.CurvArray);
    domain.CurvDirArray = std::move(cycle.CurvDirArray);
    ReverseArrays(domain);
}

// A hole goes to the part of a split it lies in; touching the path or the
// boundary at a vertex does not decide. The test runs against the part with
// fewer vertices, T, whose vertices are tv (a hole of the domain lies in one
// part exactly when it lies outside the other), and a hole whose middle
// vertex lies outside T's bounding box is outside it by its first test.
// put(inA, k) receives each hole's decision, A being T when testA is set.
template <class Put>
static void HandOverHoles(const zel::MArray<DM_SURF_SUB>& holes, const zel::MArray<int>& tv,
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

int MDomainMaker::Sub1_DivideDomain(DM_SURF& S, DM_SURF& A, DM_SURF& B) {
    IntSet U;
    for (const DM_SURF_SUB& h : S.SubArray) ExcludeHole(h, U);
    if (S.VtexArray.GetCount() < 2) return 0;
    const int n = S.CurvArray.GetCount();
    const int positions = std::min(n, S.VtexArray.GetCount() - 1);

    for (int i = 0; i < positions; ++i) {
        const int a = S.VtexArray[i];
        const int b = S.VtexArray[i + 1];
        const int inner =
            Rings::InnerCurvAt(*this, a, b, S.CurvArray[i], S.CurvArray[(i + 1) % n], U);
        if (inner < 0) continue;

        DM_SURF P, cycle;
        int status = 0;
        if (!Walk(inner, CurvEndArray[inner].first != b ? 1 : 0, false, &S, P, cycle, status, &U,
                  nullptr))
            return 0;

        if (status == 1) {
            // The path P runs through the domain from b to another boundary vertex.
            // Directions filled once stay right: S's curves do not change.
            if (S.CurvDirArray.GetCount() != n) Util_FillCurvDirArrayInSurf(S);
            Util_FillCurvDirArrayInSurf(P);
            const int s = P.VtexArray[0];
            const int e = P.VtexArray[P.VtexArray.GetCount() - 1];
            // A loop of three or more curves whose vertex list has one entry
            // more walks every curve from its vertex: the last curve that
            // starts at a vertex is at the vertex's last position in the
            // list, which the walk noted for its stop vertices (s and e).
            const bool walked =
                n >= 3 && S.VtexArray.GetCount() == n + 1 && S.CurvDirArray.GetCount() == n;
            int iS = -1, iE = -1;
            if (walked) {
                iS = m_stopPos[s];
                iE = m_stopPos[e];
            } else {
                for (int k = 0; k < n && k < S.CurvDirArray.GetCount(); ++k) {
                    const int from = FromVtex(S.CurvArray[k], S.CurvDirArray[k]);
                    if (from == s) iS = k;
                    if (from == e) iE = k;
                }
            }
            if (iS < 0 || iE < 0) return 0;
            MarkSides(P.CurvArray);
            A = DM_SURF();
            B = DM_SURF();
            SplitPart(S, iS, iE, P, true, walked, A);
            SplitPart(S, iE, iS, P, false, walked, B);
            const bool testA = A.VtexArray.GetCount() <= B.VtexArray.GetCount();
            HandOverHoles(S.SubArray, (testA ? A : B).VtexArray, testA, VtexCoordArray,
                          [&](bool inA, int k) { (inA ? A : B).SubArray.Add(S.SubArray[k]); });
            return 1;
        }

        DM_SURF_SUB hole;
        Rings::HangingSplit(*this, P, std::move(cycle), U, hole, B);
        A = S;
        A.SubArray.Add(hole);
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Division on linked rings
//
// A split in the array form copies both pieces and marks every vertex of the
// loop being split, so dividing a loop into F faces costs about F times its
// length. The ring form holds each piece as linked entries: a split relinks
// the loop at the two ends of the path, adds the path's entries to both
// pieces and renumbers the entries of the smaller piece, so it costs the path
// and the smaller piece. Whether a vertex lies on the piece being split is read
// from the entries chained at the vertex. The rings hold exactly the arrays
// the array form builds, so every step decides as it does there; a split the
// rings do not cover (a path back to its own start, a piece of fewer than
// three curves) is made by the array form on the piece's arrays, and pieces
// that come out as a loop of three or more curves go back into rings.

int MDomainMaker::Rings::AddNode(int curv, int dir, int vtex, int piece) {
    const int x = static_cast<int>(nodes.size());
    nodes.push_back(Node{curv, dir, vtex, -1, -1, piece, vhead[vtex]});
    vhead[vtex] = x;
    return x;
}

int MDomainMaker::Rings::AddPiece(DM_SURF&& s) {
    const int id = static_cast<int>(pieces.size());
    pieces.emplace_back();
    Piece& p = pieces.back();
    const int n = s.CurvArray.GetCount();
    const int nv = m.VtexCoordArray.GetCount();
    bool ring = rings && n >= 3 && s.VtexArray.GetCount() == n + 1 &&
                s.VtexArray[n] == s.VtexArray[0] &&
                (s.CurvDirArray.IsEmpty() || s.CurvDirArray.GetCount() == n);
    for (int k = 0; ring && k < n; ++k) ring = s.VtexArray[k] >= 0 && s.VtexArray[k] < nv;
    if (!ring) {
        p.arrays = std::move(s);
        return id;
    }
    p.ring = true;
    p.dirs = !s.CurvDirArray.IsEmpty();
    p.count = n;
    p.head = static_cast<int>(nodes.size());
    for (int k = 0; k < n; ++k)
        AddNode(s.CurvArray[k], p.dirs ? s.CurvDirArray[k] : 0, s.VtexArray[k], id);
    for (int k = 0; k < n; ++k) {
        nodes[p.head + k].next = p.head + (k + 1) % n;
        nodes[p.head + k].prev = p.head + (k + n - 1) % n;
    }
    p.arrays.SubArray = std::move(s.SubArray);
    return id;
}

// The piece's arrays; a piece in ring form is read out of its ring, which it
// leaves for good.
DM_SURF MDomainMaker::Rings::TakeArrays(int id) {
    Piece& p = pieces[id];
    DM_SURF out = std::move(p.arrays);
    if (!p.ring) return out;
    p.ring = false;
    const int n = p.count;
    out.VtexArray.SetSize(n + 1);
    out.CurvArray.SetSize(n);
    out.CurvDirArray.SetSize(p.dirs ? n : 0);
    int x = p.head;
    for (int k = 0; k < n; ++k, x = nodes[x].next) {
        out.VtexArray[k] = nodes[x].vtex;
        out.CurvArray[k] = nodes[x].curv;
        if (p.dirs) out.CurvDirArray[k] = nodes[x].dir;
    }
    out.VtexArray[n] = out.VtexArray[0];
    return out;
}

int MDomainMaker::Rings::DivideArrays(int id, int& a, int& b) {
    DM_SURF S = TakeArrays(id), A, B;
    const int r = m.Sub1_DivideDomain(S, A, B);
    if (!r) {
        pieces[id].arrays = std::move(S);  // a face: kept as the array form left it
        return 0;
    }
    a = AddPiece(std::move(A));
    b = AddPiece(std::move(B));
    return 1;
}

// Directions from the curves alone, as Util_FillCurvDirArrayInSurf fills them
// for a loop of three or more curves.
void MDomainMaker::Rings::FillDirs(Piece& p) {
    auto touches = [&](int vtex, int curv) {
        return vtex == m.CurvEndArray[curv].first || vtex == m.CurvEndArray[curv].second;
    };
    int x = p.head;
    for (int k = 0; k < p.count; ++k, x = nodes[x].next) {
        Node& e = nodes[x];
        const int start = m.CurvEndArray[e.curv].first;
        e.dir = k + 1 < p.count ? (touches(start, nodes[e.next].curv) ? 1 : 0)
                                : (touches(start, nodes[e.prev].curv) ? 0 : 1);
    }
    p.dirs = true;
}

// The entry of piece id at vertex v that comes last from the piece's head.
int MDomainMaker::Rings::LastEntryAt(int id, int v) const {
    int found = -1, count = 0;
    for (int x = vhead[v]; x >= 0; x = nodes[x].vnext)
        if (nodes[x].piece == id) {
            found = x;
            ++count;
        }
    if (count <= 1) return found;
    const Piece& p = pieces[id];
    int x = nodes[p.head].prev;
    for (int k = 0; k < p.count; ++k, x = nodes[x].prev)
        if (nodes[x].vtex == v) return x;
    return -1;
}

int MDomainMaker::Rings::DividePiece(int id, int& a, int& b) {
    if (!pieces[id].ring) return DivideArrays(id, a, b);
    IntSet U;
    for (const DM_SURF_SUB& h : pieces[id].arrays.SubArray) m.ExcludeHole(h, U);
    auto onPiece = [&](int v) {
        for (int x = vhead[v]; x >= 0; x = nodes[x].vnext)
            if (nodes[x].piece == id) return true;
        return false;
    };
    const int n = pieces[id].count;
    int x = pieces[id].head;
    for (int i = 0; i < n; ++i, x = nodes[x].next) {
        const Node& e = nodes[x];
        const Node& f = nodes[e.next];
        const int bv = f.vtex;
        const int inner = InnerCurvAt(m, e.vtex, bv, e.curv, f.curv, U);
        if (inner < 0) continue;

        DM_SURF P, cycle;
        int status = 0;
        if (!WalkWith(
                m, NextStamp(m), inner, m.CurvEndArray[inner].first != bv ? 1 : 0, false, onPiece,
                P, cycle, status, [&](int c) { return U.Contains(c) || m.IsSide(c); }, nullptr))
            return 0;

        if (status != 1) {
            DM_SURF_SUB hole;
            DM_SURF B;
            HangingSplit(m, P, std::move(cycle), U, hole, B);
            pieces[id].arrays.SubArray.Add(hole);
            a = id;
            b = AddPiece(std::move(B));
            return 1;
        }

        if (!pieces[id].dirs) FillDirs(pieces[id]);
        m.Util_FillCurvDirArrayInSurf(P);
        const int mm = P.CurvArray.GetCount();
        const int s = P.VtexArray[0];
        const int t = P.VtexArray[mm];
        const int xs = s == t ? -1 : LastEntryAt(id, s);
        const int xt = s == t ? -1 : LastEntryAt(id, t);
        if (xs < 0 || xt < 0) return DivideArrays(id, a, b);
        // A takes the boundary from s up to t and the path back; B the
        // boundary from t up to s and the path. Both runs are measured
        // together, so that only the shorter one is walked to its end.
        int lenA = -1, lenB = -1;
        for (int p = xs, q = xt, k = 0;; p = nodes[p].next, q = nodes[q].next, ++k) {
            if (p == xt) {
                lenA = k;
                lenB = n - k;
                break;
            }
            if (q == xs) {
                lenB = k;
                lenA = n - k;
                break;
            }
        }
        if (lenA + mm < 3 || lenB + mm < 3) return DivideArrays(id, a, b);
        m.MarkSides(P.CurvArray);

        // The smaller piece (A on a tie) takes a new number; the larger keeps id.
        const bool smallA = lenA <= lenB;
        const int fresh = static_cast<int>(pieces.size());
        const int idA = smallA ? fresh : id, idB = smallA ? id : fresh;
        zel::MArray<DM_SURF_SUB> holes = std::move(pieces[id].arrays.SubArray);
        pieces.emplace_back();
        for (int k = 0, y = smallA ? xs : xt; k < (smallA ? lenA : lenB); ++k, y = nodes[y].next)
            nodes[y].piece = fresh;

        const int endA = nodes[xt].prev, endB = nodes[xs].prev;
        auto link = [&](int from, int to) {
            nodes[from].next = to;
            nodes[to].prev = from;
        };
        int tail = endA;
        for (int j = 0; j < mm; ++j) {
            const int y = AddNode(P.CurvArray[mm - 1 - j], 1 - P.CurvDirArray[mm - 1 - j],
                                  P.VtexArray[mm - j], idA);
            link(tail, y);
            tail = y;
        }
        link(tail, xs);
        tail = endB;
        for (int j = 0; j < mm; ++j) {
            const int y = AddNode(P.CurvArray[j], P.CurvDirArray[j], P.VtexArray[j], idB);
            link(tail, y);
            tail = y;
        }
        link(tail, xt);

        for (int k : {idA, idB}) {
            Piece& q = pieces[k];
            q.ring = q.dirs = true;
            q.head = k == idA ? xs : xt;
            q.count = (k == idA ? lenA : lenB) + mm;
        }
        if (!holes.IsEmpty()) {
            const Piece& T = pieces[fresh];
            zel::MArray<int> tv;
            tv.SetSize(T.count + 1);
            int y = T.head;
            for (int k = 0; k < T.count; ++k, y = nodes[y].next) tv[k] = nodes[y].vtex;
            tv[T.count] = tv[0];
            HandOverHoles(holes, tv, smallA, m.VtexCoordArray, [&](bool inA, int k) {
                zel::MArray<DM_SURF_SUB>& to = pieces[inA ? idA : idB].arrays.SubArray;
                to.SetSize(to.GetCount() + 1);
                to[to.GetCount() - 1] = std::move(holes[k]);
            });
        }
        a = idA;
        b = idB;
        return 1;
    }
    return 0;
}

void MDomainMaker::Rings::Reset() {
    // Many entries: clear every vertex's chain in one sweep; few: only the
    // chains of the vertices they start at.
    if (nodes.size() > vhead.size() / 4)
        std::fill(vhead.begin(), vhead.end(), -1);
    else
        for (const Node& e : nodes) vhead[e.vtex] = -1;
    nodes.clear();
    pieces.clear();
}

void MDomainMaker::MarkSides(const zel::MArray<int>& curves) {
    if (m_sideStamp == 0) return;
    for (int c : curves) m_sideMark[static_cast<size_t>(c)] = m_sideStamp;
}

void MDomainMaker::Rings::Divide(const DM_SURF& outer, zel::MArray<DM_SURF>& out) {
    Reset();
    // A new stamp for the sides of this division, taken back when it ends.
    const size_t nc = static_cast<size_t>(m.CurvIdArray.GetCount());
    if (m.m_sideMark.size() < nc) m.m_sideMark.resize(nc, 0);
    if (++m.m_sideRounds == 0) {  // wrapped: clear the old marks
        std::fill(m.m_sideMark.begin(), m.m_sideMark.end(), 0);
        m.m_sideRounds = 1;
    }
    m.m_sideStamp = m.m_sideRounds;
    struct EndDivision {
        MDomainMaker& m;
        ~EndDivision() { m.m_sideStamp = 0; }
    } endDivision{m};
    m.MarkSides(outer.CurvArray);
    const int first = out.GetCount();
    auto append = [&out](DM_SURF&& f) {
        out.SetSize(out.GetCount() + 1);
        out[out.GetCount() - 1] = std::move(f);
    };
    const long long cap = 10LL * m.CurvIdArray.GetCount();
    long long counter = 0;
    std::vector<int> work{AddPiece(DM_SURF(outer))};
    for (;;) {
        std::vector<int> next;
        std::vector<int> kept;
        for (int id : work) {
            if (++counter > cap) {
                // Past the bound the division may never end: the loop stays
                // whole, and the curves inside it are left to the scan.
                out.SetSize(first);
                append(DM_SURF(outer));
                return;
            }
            int a = -1, b = -1;
            if (DividePiece(id, a, b)) {
                next.push_back(a);
                next.push_back(b);
            } else {
                kept.push_back(id);
            }
        }
        for (int id : kept) append(TakeArrays(id));
        if (next.empty()) return;
        work = std::move(next);
    }
}

// ---------------------------------------------------------------------------
// Graph clean-up and ordering

void MDomainMaker::CleanGraph() {
    const int nv = VtexCurvArray.GetCount();
    auto sameEnds = [&](int p, int q) {
        const std::pair<int, int>& a = CurvEndArray[p];
        const std::pair<int, int>& b = CurvEndArray[q];
        return (a.first == b.first && a.second == b.second) ||
               (a.first == b.second && a.second == b.first);
    };

    // Duplicates: of the curves joining the same two vertices only the one
    // listed first takes part (a curve from a vertex to itself is listed
    // twice there and so goes as well).
    IntSet dup;
    for (int v = 0; v < nv; ++v) {
        const zel::MArray<int>& list = VtexCurvArray[v];
        for (int i = 0; i < list.GetCount(); ++i) {
            if (dup.Contains(list[i])) continue;
            for (int j = i + 1; j < list.GetCount(); ++j)
                if (sameEnds(list[i], list[j])) dup.SetAt(list[j], 1);
        }
    }
    MarkCurvedDuplicates(dup);
    if (dup.GetCount() > 0)
        for (int v = 0; v < nv; ++v) {
            zel::MArray<int>& list = VtexCurvArray[v];
            std::vector<char> drop(static_cast<size_t>(list.GetCount()), 0);
            for (int i = 0; i < list.GetCount(); ++i) drop[i] = dup.Contains(list[i]);
            Compact(list, drop);
        }

    // Dangling curves: a vertex with one curve loses it, repeatedly. The
    // curves removed are the same in any order, so the fast form follows the
    // vertices whose count just dropped to one.
    auto removeLast = [](zel::MArray<int>& list, int c) {
        for (int i = list.GetCount() - 1; i >= 0; --i)
            if (list[i] == c) {
                list.RemoveAt(i);
                return;
            }
    };
    auto prune = [&](int v) {
        const int c = VtexCurvArray[v][0];
        const int u = FarEnd(c, v);
        removeLast(VtexCurvArray[v], c);
        removeLast(VtexCurvArray[u], c);
        CurvIdArray[c] = 0;
        return u;
    };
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
    for (int v : m_endPointVtex)
        if (v < nv) isEnd[static_cast<size_t>(v)] = 1;
    auto isMid = [&](int v) {
        return !isEnd[static_cast<size_t>(v)] && VtexCurvArray[v].GetCount() == 2;
    };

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
        uint64_t x, y;
        std::memcpy(&x, &VtexCoordArray[v].x, 8);
        std::memcpy(&y, &VtexCoordArray[v].y, 8);
        h = (h ^ x) * 0x100000001B3ull;
        return (h ^ y) * 0x100000001B3ull;
    };
    auto sameAt = [&](int v, int w) {
        return VtexCoordArray[v].x == VtexCoordArray[w].x &&
               VtexCoordArray[v].y == VtexCoordArray[w].y;
    };
    std::vector<int> run;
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
                const zel::MArray<int>& list = VtexCurvArray[at];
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

void MDomainMaker::SortByAngle() {
    std::vector<double> angles;
    for (int v = 0; v < VtexCurvArray.GetCount(); ++v) {
        zel::MArray<int>& list = VtexCurvArray[v];
        if (list.GetCount() <= 2) continue;
        angles.clear();
        const DM_VTEX& p = VtexCoordArray[v];
        for (int c : list) {
            const DM_VTEX& q = VtexCoordArray[FarEnd(c, v)];
            angles.push_back(Util_CalcAngle(q.x - p.x, q.y - p.y));
        }
        MQSort::QSortDblWithIndex(list.GetData(), angles.data(), list.GetCount());
    }
}

// ---------------------------------------------------------------------------
// Scan numbering
//
// Curves are added in any order, so the vertices and curves of one face can
// lie anywhere in the arrays, and on a large drawing nearly every step of a
// walk misses the processor's cache. The fast scan therefore runs on a
// numbering in which vertices follow a Hilbert curve over the drawing, so
// that vertices close in the plane share cache lines, and curves are numbered
// as the vertices' lists first name them. Lists keep their order, the start
// order is mapped, and nothing compares numbers, so every step decides
// exactly as it would on the host's numbering.

struct MDomainMaker::Numbering {
    std::vector<int> oldVtex;  // host vertex of each scan vertex
    std::vector<int> oldCurv;  // host curve of each scan curve
    // While the scan runs, the maker's arrays in the host's numbering,
    // untouched; swapped back after it, when only the lists take the angle
    // order the scan sorted its copies into.
    zel::MArray<zel::MArray<int>> lists;
    zel::MArray<DM_VTEX> coord;
    zel::MArray<std::pair<int, int>> ends;
    zel::MArray<uint32_t> ids;
};

namespace {

// How many vertices or curves ahead the passes between the two numberings,
// which read in an order unrelated to where the entries lie, fetch them.
constexpr int kAhead = 16;

// Maps every vertex entry of a loop through `to`; entries out of range stay.
template <class Loop>
void MapVtex(Loop& loop, const std::vector<int>& to) {
    for (int& v : loop.VtexArray)
        if (v >= 0 && static_cast<size_t>(v) < to.size()) v = to[v];
}

void MapDomainVtex(DM_SURF& s, const std::vector<int>& to) {
    MapVtex(s, to);
    for (DM_SURF_SUB& h : s.SubArray) MapVtex(h, to);
}

// Position along a Hilbert curve through a 2^bits x 2^bits grid: cells close
// on the curve are close in the plane, and most cells close in the plane are
// close on the curve.
//
// Read from the top bit down, each level picks a quadrant and may swap x and
// y and complement both for the levels below; the swap and complement are
// carried as two bits, so there is no branch.
uint32_t HilbertKey(uint32_t x, uint32_t y, int bits) {
    uint32_t d = 0, swap = 0, flip = 0;
    for (int i = bits - 1; i >= 0; --i) {
        const uint32_t xb = (x >> i) & 1, yb = (y >> i) & 1;
        const uint32_t rx = (swap ? yb : xb) ^ flip, ry = (swap ? xb : yb) ^ flip;
        d = d << 2 | ((3 * rx) ^ ry);
        const uint32_t turn = ry ^ 1;
        flip ^= turn & rx;
        swap ^= turn;
    }
    return d;
}

// The vertices ordered along a Hilbert curve over their bounding box, on a
// grid of a few cells per vertex (equal cells in index order).
std::vector<int> SpatialOrder(const zel::MArray<DM_VTEX>& coord) {
    const int nv = coord.GetCount();
    const Box all = BoxOfAll(coord);
    const double minx = all.minx, miny = all.miny, maxx = all.maxx, maxy = all.maxy;
    int bits = 1;
    while (bits < 16 && (1LL << (2 * bits)) < 16LL * nv) ++bits;
    const double cells = static_cast<double>((1u << bits) - 1);
    const double sx = maxx > minx ? cells / (maxx - minx) : 0;
    const double sy = maxy > miny ? cells / (maxy - miny) : 0;
    auto grid = [&](double t) { return static_cast<uint32_t>(std::clamp(t, 0.0, cells)); };
    // (key, vertex) sorted by key with a stable radix sort, a byte a pass.
    std::vector<uint64_t> a(static_cast<size_t>(nv)), b(static_cast<size_t>(nv));
    for (int v = 0; v < nv; ++v) {
        const DM_VTEX& p = coord[v];
        const uint64_t key = HilbertKey(grid((p.x - minx) * sx), grid((p.y - miny) * sy), bits);
        a[v] = key << 32 | static_cast<uint32_t>(v);
    }
    for (int shift = 32; shift < 32 + 2 * bits; shift += 8) {
        size_t count[257] = {};
        for (uint64_t e : a) ++count[((e >> shift) & 0xFF) + 1];
        for (int i = 0; i < 256; ++i) count[i + 1] += count[i];
        for (uint64_t e : a) b[count[(e >> shift) & 0xFF]++] = e;
        a.swap(b);
    }
    std::vector<int> out(static_cast<size_t>(nv));
    for (int i = 0; i < nv; ++i) out[i] = static_cast<int>(a[i] & 0xFFFFFFFFu);
    return out;
}

}  // namespace

void MDomainMaker::Renumber(std::vector<int>& order, int firstSurf, Numbering& nb) {
    const int nv = VtexCoordArray.GetCount();
    const int nc = CurvIdArray.GetCount();
    nb.oldVtex = SpatialOrder(VtexCoordArray);
    std::vector<int> newVtex(static_cast<size_t>(nv), -1);
    for (int p = 0; p < nv; ++p) newVtex[nb.oldVtex[p]] = p;
    for (int& v : order) v = newVtex[v];

    // The scan's arrays, built aside (running out of memory here leaves the
    // maker as it was). Each list gets storage of its own in the new order,
    // so that neighbouring vertices' lists lie side by side.
    std::vector<int> newCurv(static_cast<size_t>(nc), -1);
    nb.oldCurv.reserve(static_cast<size_t>(nc));
    nb.lists.SetSize(nv);
    // The host's lists are read in an order unrelated to where they lie:
    // their headers and then their entries are fetched some vertices ahead.
    for (int p = 0; p < nv; ++p) {
        if (p + kAhead < nv) __builtin_prefetch(&VtexCurvArray[nb.oldVtex[p + kAhead]]);
        if (p + kAhead / 2 < nv)
            __builtin_prefetch(VtexCurvArray[nb.oldVtex[p + kAhead / 2]].GetData());
        const zel::MArray<int>& from = VtexCurvArray[nb.oldVtex[p]];
        zel::MArray<int>& to = nb.lists[p];
        to.SetSize(from.GetCount());
        for (int i = 0; i < from.GetCount(); ++i) {
            const int c = from[i];
            if (newCurv[c] < 0) {
                newCurv[c] = static_cast<int>(nb.oldCurv.size());
                nb.oldCurv.push_back(c);
            }
            to[i] = newCurv[c];
        }
    }
    for (int c = 0; c < nc; ++c)
        if (newCurv[c] < 0) {
            newCurv[c] = static_cast<int>(nb.oldCurv.size());
            nb.oldCurv.push_back(c);
        }
    nb.coord.SetSize(nv);
    nb.ends.SetSize(nc);
    nb.ids.SetSize(nc);
    for (int p = 0; p < nv; ++p) {
        if (p + kAhead < nv) __builtin_prefetch(&VtexCoordArray[nb.oldVtex[p + kAhead]]);
        nb.coord[p] = VtexCoordArray[nb.oldVtex[p]];
    }
    auto vtexTo = [&](int v) { return v >= 0 && v < nv ? newVtex[v] : v; };
    for (int k = 0; k < nc; ++k) {
        if (k + kAhead < nc) {
            __builtin_prefetch(&CurvEndArray[nb.oldCurv[k + kAhead]]);
            __builtin_prefetch(&CurvIdArray[nb.oldCurv[k + kAhead]]);
        }
        const std::pair<int, int>& e = CurvEndArray[nb.oldCurv[k]];
        nb.ends[k] = {vtexTo(e.first), vtexTo(e.second)};
        nb.ids[k] = CurvIdArray[nb.oldCurv[k]];
    }

    // The maker runs on the scan's arrays; nb keeps the host's.
    VtexCurvArray.Swap(nb.lists);
    VtexCoordArray.Swap(nb.coord);
    CurvEndArray.Swap(nb.ends);
    CurvIdArray.Swap(nb.ids);
    // Earlier results take part in the hole test.
    for (int d = 0; d < firstSurf; ++d) MapDomainVtex(ResultSurfArray[d], newVtex);
}

void MDomainMaker::RestoreNumbering(Numbering& nb) {
    VtexCurvArray.Swap(nb.lists);
    VtexCoordArray.Swap(nb.coord);
    CurvEndArray.Swap(nb.ends);
    CurvIdArray.Swap(nb.ids);
    // The host's lists take the order the scan sorted its lists into (same
    // curves, same counts), fetched some vertices ahead as in Renumber.
    const int nv = static_cast<int>(nb.oldVtex.size());
    for (int p = 0; p < nv; ++p) {
        if (p + kAhead < nv) __builtin_prefetch(&VtexCurvArray[nb.oldVtex[p + kAhead]]);
        if (p + kAhead / 2 < nv)
            __builtin_prefetch(VtexCurvArray[nb.oldVtex[p + kAhead / 2]].GetData(), 1);
        zel::MArray<int>& host = VtexCurvArray[nb.oldVtex[p]];
        const zel::MArray<int>& scan = nb.lists[p];
        for (int i = 0; i < scan.GetCount() && i < host.GetCount(); ++i)
            host[i] = nb.oldCurv[scan[i]];
    }
    for (DM_SURF& s : ResultSurfArray) MapDomainVtex(s, nb.oldVtex);
}

// ---------------------------------------------------------------------------
// The scan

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

void MDomainMaker::FindDomains(const std::vector<int>& order, int firstSurf,
                               const std::vector<int>& holeCounts) {
    const int nc = CurvIdArray.GetCount();

    // Curves that belong to a domain already, or can no longer belong to one.
    std::vector<char> used(static_cast<size_t>(nc), 0);
    auto isUsed = [&used](int c) { return used[static_cast<size_t>(c)] != 0; };

    // Bounding boxes of the outer loops of the results, for the hole test.
    BoxGrid boxes;
    boxes.Init(VtexCoordArray, m_bPlainScan);
    auto boxOf = [&](const DM_SURF& s) {
        return BoxOfVtex(s.VtexArray.GetData(), s.VtexArray.GetCount(), VtexCoordArray);
    };
    for (int d = 0; d < firstSurf; ++d) boxes.Add(boxOf(ResultSurfArray[d]));

    // Per vertex, the number of its curves not yet used; a curve lies in the
    // lists of both its vertices once it survived the clean-up.
    std::vector<int> freeCount(static_cast<size_t>(VtexCurvArray.GetCount()), 0);
    std::vector<char> listed(static_cast<size_t>(nc), 0);
    long long ends = 0;
    for (int v = 0; v < VtexCurvArray.GetCount(); ++v) {
        freeCount[v] = VtexCurvArray[v].GetCount();
        ends += freeCount[v];
        for (int c : VtexCurvArray[v]) listed[c] = 1;
    }
    // A connected planar graph of E curves and V vertices has E - V + 1
    // faces: room for them at once instead of growing the results (and
    // moving every domain) as they come.
    const long long faces = ends / 2 - static_cast<long long>(order.size()) + 1;
    if (faces > 1 && faces < INT_MAX - ResultSurfArray.GetCount()) {
        const int n = ResultSurfArray.GetCount();
        ResultSurfArray.SetSize(n + static_cast<int>(faces));
        ResultSurfArray.SetSize(n);  // shrinking keeps the storage
    }
    // Per curve, the start positions whose walk failed after taking it: a
    // chain through `watches` (position, next entry) from watchHead.
    std::vector<int> watchHead(static_cast<size_t>(nc), -1);
    std::vector<std::pair<int, int>> watches;
    std::vector<int> lonely;  // vertices with one free curve
    // Start positions to try, smallest first, each held once.
    std::priority_queue<int, std::vector<int>, std::greater<int>> pending;
    std::vector<char> queued(order.size(), 0);
    auto enqueue = [&](int p) {
        if (queued[p]) return;
        queued[p] = 1;
        pending.push(p);
    };
    for (size_t p = 0; p < order.size(); ++p) enqueue(static_cast<int>(p));

    auto useCurv = [&](int c) {
        if (isUsed(c)) return;
        used[static_cast<size_t>(c)] = 1;
        if (m_bPlainScan) return;
        if (listed[c])
            for (int e : {CurvEndArray[c].first, CurvEndArray[c].second})
                if (--freeCount[e] == 1) lonely.push_back(e);
        for (int w = watchHead[c]; w >= 0; w = watches[w].second)
            if (freeCount[order[watches[w].first]] > 0) enqueue(watches[w].first);
        watchHead[c] = -1;
    };

    // A single free curve at a vertex can no longer close a loop: it is used.
    auto propagate = [&]() {
        if (m_bPlainScan) {
            for (bool changed = true; changed;) {
                changed = false;
                for (int v = 0; v < VtexCurvArray.GetCount(); ++v) {
                    if (IsolatedVtexSet.Contains(v)) continue;
                    int count = 0, last = -1;
                    for (int c : VtexCurvArray[v])
                        if (!isUsed(c)) {
                            ++count;
                            last = c;
                        }
                    if (count == 1) {
                        useCurv(last);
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
            for (int c : VtexCurvArray[v])
                if (!isUsed(c)) {
                    useCurv(c);
                    break;
                }
        }
    };

    // Whether a curve of v is not used yet.
    auto hasFree = [&](int v) {
        if (!m_bPlainScan) return freeCount[v] > 0;
        for (int c : VtexCurvArray[v])
            if (!isUsed(c)) return true;
        return false;
    };

    // Walks from v around the outside of the piece of the curves not used yet:
    // the start curve is the free chord that points most steeply downward,
    // then sharpest right turns. From the leftmost vertex of the piece that
    // walk follows its outer boundary counter-clockwise.
    auto walkFrom = [&](int v, DM_SURF& cycle, std::vector<int>* taken) {
        const zel::MArray<int>& list = VtexCurvArray[v];
        const DM_VTEX& pv = VtexCoordArray[v];
        int best = -1;
        double bestSlope = 0;
        for (int c : list) {
            if (isUsed(c)) continue;
            if (taken) taken->push_back(c);  // the choice depends on which are free
            const DM_VTEX& pu = VtexCoordArray[FarEnd(c, v)];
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
            *this, Rings::NextStamp(*this), best, CurvEndArray[best].first != v ? 1 : 0, true,
            [](int) { return false; }, path, cycle, status, isUsed, taken);
    };

    // Divides the outer loops: on linked rings in the fast scan, by arrays
    // in the plain one.
    Rings rings(*this, faces);
    auto takeLoop = [&](DM_SURF& outer) {
        // A loop that lies inside an earlier domain is a hole of it; one that
        // only touches its boundary is not. A domain holding the loop holds
        // every vertex of it, so the domains whose box holds one vertex are
        // the candidates.
        const int k = outer.VtexArray.GetCount();
        const DM_VTEX& probe = VtexCoordArray[outer.VtexArray[k / 2]];
        boxes.Find(probe.x, probe.y, [&](int d) {
            if (LoopSideOfDomain(outer.VtexArray, ResultSurfArray[d], VtexCoordArray) != Side::kIn)
                return false;
            DM_SURF_SUB hole;
            hole.VtexArray = outer.VtexArray;
            hole.CurvArray = outer.CurvArray;
            hole.CurvDirArray = outer.CurvDirArray;
            ReverseArrays(hole);
            ResultSurfArray[d].SubArray.Add(hole);
            return true;
        });

        const int first = ResultSurfArray.GetCount();
        rings.Divide(outer, ResultSurfArray);
        for (int d = first; d < ResultSurfArray.GetCount(); ++d) {
            const DM_SURF& f = ResultSurfArray[d];
            for (int c : f.CurvArray) useCurv(c);
            for (const DM_SURF_SUB& h : f.SubArray)
                for (int c : h.CurvArray) useCurv(c);
            boxes.Add(boxOf(f));
        }
        propagate();
    };

    if (m_bPlainScan) {
        for (bool found = true; found;) {
            found = false;
            for (int v : order) {
                if (!hasFree(v)) continue;
                DM_SURF cycle;
                if (!walkFrom(v, cycle, nullptr)) continue;
                takeLoop(cycle);
                found = true;
                break;  // restart from the leftmost vertex
            }
        }
    } else {
        std::vector<int> taken;
        while (!pending.empty()) {
            const int p = pending.top();
            pending.pop();
            queued[p] = 0;
            const int v = order[p];
            if (!hasFree(v)) continue;
            DM_SURF cycle;
            taken.clear();
            if (!walkFrom(v, cycle, &taken)) {
                // Fails the same way until one of the curves it took is used.
                for (int c : taken) {
                    watches.emplace_back(p, watchHead[c]);
                    watchHead[c] = static_cast<int>(watches.size()) - 1;
                }
                continue;
            }
            takeLoop(cycle);
            if (hasFree(v)) enqueue(p);  // the restart tries v again
        }
    }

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
