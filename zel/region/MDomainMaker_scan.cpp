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
#include <cstdlib>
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
    // No vertex keeps a curve (nothing drawn, or only dangling curves): no
    // loop to walk, nothing to order, and the earlier results stay as they are.
    bool anyCurv = false;
    for (int v = 0; v < VtexCurvArray.GetCount() && !anyCurv; ++v)
        anyCurv = !VtexCurvArray[v].IsEmpty();
    if (!anyCurv) return;

    // The plain scan keeps the host's numbering: it is the reference for the
    // renumbered one. A graph small enough to stay in the processor's cache
    // gains nothing from the renumbering and would pay for its copies, and
    // so does one whose curves mostly join vertices numbered close together
    // (added as drawn): its walks read neighbouring entries already.
    auto scattered = [&] {
        if (m_renumberScattered <= 0) return true;
        constexpr long long kNear = 256;  // vertices: a few pages of the arrays a walk reads
        long long far = 0;
        for (const std::pair<int, int>& e : CurvEndArray)
            far += std::llabs(static_cast<long long>(e.first) - e.second) > kNear ? 1 : 0;
        return far * m_renumberScattered >= nc;
    };
    const bool renumber = !m_bPlainScan && VtexCurvArray.GetCount() == nv &&
                          CurvEndArray.GetCount() == nc && nc > 0 && nv >= m_renumberFrom &&
                          scattered();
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

void RingIndex::Init(const zel::MArray<DM_VTEX>& coord,
                     const zel::MArray<std::pair<int, int>>& ends) {
    const Box all = BoxOfAll(coord);
    m_minx = all.valid ? all.minx : 0;
    m_miny = all.valid ? all.miny : 0;
    const double h = all.valid ? all.maxy - all.miny : 0;
    // Strips about as high as the curves are on average, so that an edge
    // lies in a few strips and a strip holds the edges of a few curves.
    double rise = 0;
    int counted = 0;
    for (const std::pair<int, int>& e : ends)
        if (e.first >= 0 && e.first < coord.GetCount() && e.second >= 0 &&
            e.second < coord.GetCount()) {
            rise += std::fabs(coord[e.first].y - coord[e.second].y);
            ++counted;
        }
    const double strips = rise > 0 && h > 0 ? h / (rise / counted) : 1;
    m_strips =
        static_cast<int>(std::clamp(strips, 1.0, std::clamp(coord.GetCount(), 1, 1 << 16) * 1.0));
    m_sh = h > 0 ? h / m_strips : 1.0;
    m_vertices = coord.GetCount();
    m_width = all.valid ? all.maxx - all.minx : 0;
    m_height = h;
    double scale = 1;
    if (all.valid)
        for (double v : {all.minx, all.maxx, all.miny, all.maxy})
            scale = std::max(scale, std::fabs(v));
    // Well above the 1e-10 on-edge distance and the rounding of the reaches
    // at the drawing's scale.
    m_tol = 1e-9 * scale;
    m_stripHead.assign(static_cast<size_t>(m_strips) * m_columns, -1);
    // Small rings by their boxes, on a grid of a few vertices a cell.
    m_cells =
        std::clamp(static_cast<int>(std::sqrt(static_cast<double>(coord.GetCount())) / 2), 1, 1024);
    const double w = all.valid ? all.maxx - all.minx : 0;
    m_cw = w > 0 ? w / m_cells : 1.0;
    m_ch = h > 0 ? h / m_cells : 1.0;
    m_cellHead.assign(static_cast<size_t>(m_cells) * m_cells, -1);
}

int RingIndex::Cell(double v, double lo, double size) const {
    const double t = (v - lo) / size;
    if (!(t >= 0)) return 0;
    if (t >= m_cells) return m_cells - 1;
    return static_cast<int>(t);
}

int RingIndex::Column(double x) const {
    const double t = (x - m_minx) / m_columnWidth;
    if (!(t >= 0)) return 0;
    if (t >= m_columns) return m_columns - 1;
    return static_cast<int>(t);
}

inline void RingIndex::Columns(const Edge& e, int& col, int& span) const {
    col = Column(e.minx - m_tol);
    span = Column(e.maxx + m_tol) - col;
}

int RingIndex::Strip(double y) const {
    const double t = (y - m_miny) / m_sh;
    if (!(t >= 0)) return 0;
    if (t >= m_strips) return m_strips - 1;
    return static_cast<int>(t);
}

template <bool kColumned>
[[gnu::always_inline]] inline void RingIndex::Place(int j, const Edge& e, int col, int span) {
    if constexpr (kColumned) {
        int& widest = m_stripSpan[static_cast<size_t>(j)];
        widest = std::max(widest, span);
        m_stripColumns[static_cast<size_t>(j)] |= uint64_t{1} << col;
    }
    int& head = m_stripHead[static_cast<size_t>(j) * m_columns + col];
    if (head < 0 || m_blocks[static_cast<size_t>(head)].count == kBlock) {
        m_blocks.emplace_back();
        m_blocks.back().count = 0;
        m_blocks.back().next = head;
        head = static_cast<int>(m_blocks.size()) - 1;
    }
    Block& b = m_blocks[static_cast<size_t>(head)];
    b.edges[b.count++] = e;
}

void RingIndex::AddRing(int d, int h, const int* vtex, int count,
                        const zel::MArray<DM_VTEX>& coord) {
    const int r = static_cast<int>(m_rings.size());
    m_rings.push_back(
        {d, h, static_cast<int>(m_vtex.size()), count, BoxOfVtex(vtex, count, coord), -1});
    if (m_refValid) m_refOdd.resize(m_rings.size(), 0);  // else sized by the next Rebase
    if (count < 3) return;  // no point lies in it: its edges never count
    const Box box = m_rings.back().box;
    if (m_refValid && box.Holds(m_refX, m_refY)) {
        bool odd = false;
        for (int i = 0; i < count; ++i) {
            const DM_VTEX& a = coord[vtex[i]];
            const DM_VTEX& b = coord[vtex[i + 1 < count ? i + 1 : 0]];
            odd ^= Crosses(a.x, a.y, b.x, b.y, m_refX, m_refY);
        }
        if (odd) Toggle(r);
    }
    if (count <= kSmallRing) {
        // Its vertices are kept; a large ring's edges keep their coordinates.
        m_vtex.insert(m_vtex.end(), vtex, vtex + count);
        const int i0 = Cell(box.minx, m_minx, m_cw), i1 = Cell(box.maxx, m_minx, m_cw);
        const int j0 = Cell(box.miny, m_miny, m_ch), j1 = Cell(box.maxy, m_miny, m_ch);
        if ((i1 - i0 + 1) * (j1 - j0 + 1) > 16) {
            m_wideRings.push_back(r);
            return;
        }
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                const size_t cell = static_cast<size_t>(j) * m_cells + i;
                m_cellRings.push_back({r, m_cellHead[cell]});
                m_cellHead[cell] = static_cast<int>(m_cellRings.size()) - 1;
            }
        return;
    }
    const int wide = std::max(16, m_strips / 8);
    for (int i = 0; i < count; ++i) {
        const DM_VTEX& a = coord[vtex[i]];
        const DM_VTEX& b = coord[vtex[(i + 1) % count]];
        const Edge e{std::min(a.x, b.x),
                     std::min(a.y, b.y),
                     std::max(a.x, b.x),
                     std::max(a.y, b.y),
                     box.maxx,
                     r,
                     (a.x > b.x ? Edge::kAtMaxX : 0) | (a.y > b.y ? Edge::kAtMaxY : 0)};
        // Beyond the on-edge distance, rounded coordinates kept on the safe side.
        const int j0 = Strip(e.miny - m_tol), j1 = Strip(e.maxy + m_tol);
        if (j1 - j0 >= wide) {
            m_long.push_back(e);
            continue;
        }
        if (m_columns == 1) {
            for (int j = j0; j <= j1; ++j) Place<false>(j, e, 0, 0);
        } else {
            int col = 0, span = 0;
            Columns(e, col, span);
            for (int j = j0; j <= j1; ++j) Place<true>(j, e, col, span);
        }
    }
}

void RingIndex::SplitStrips() {
    if (m_split) return;
    m_split = true;
    // Columns about as wide as the strips are high, a few of them (Count
    // reads the columns of a strip up to the point's), and one where the
    // strips hold few edges.
    const double columns = std::min(m_height > 0 ? m_width * m_strips / m_height : 1.0,
                                    static_cast<double>(m_vertices) / m_strips / 4);
    const int wanted = static_cast<int>(std::clamp(columns, 1.0, static_cast<double>(kColumns)));
    if (wanted <= 1) return;
    m_columnWidth = m_width > 0 ? m_width / wanted : 1.0;
    std::vector<Block> blocks;
    blocks.swap(m_blocks);
    std::vector<int> heads(static_cast<size_t>(m_strips) * wanted, -1);
    heads.swap(m_stripHead);
    m_columns = wanted;
    m_stripSpan.assign(static_cast<size_t>(m_strips), 0);
    m_stripColumns.assign(static_cast<size_t>(m_strips), 0);
    m_blocks.reserve(blocks.size());
    for (int j = 0; j < m_strips; ++j)
        for (int k = heads[static_cast<size_t>(j)]; k >= 0; k = blocks[static_cast<size_t>(k)].next)
            for (int i = 0; i < blocks[static_cast<size_t>(k)].count; ++i) {
                const Edge& e = blocks[static_cast<size_t>(k)].edges[i];
                int col = 0, span = 0;
                Columns(e, col, span);
                Place<true>(j, e, col, span);
            }
}

void RingIndex::AddDomain(int d, const DM_SURF& s, const zel::MArray<DM_VTEX>& coord) {
    if (m_refValid && m_refDomains.size() <= static_cast<size_t>(d))
        m_refDomains.resize(static_cast<size_t>(d) + 1);
    const int twin = static_cast<size_t>(d) < m_twinRing.size() ? m_twinRing[d] : -1;
    if (twin >= 0) {
        m_rings[static_cast<size_t>(twin)].twin = d;
        if (m_refValid && m_refOdd[static_cast<size_t>(twin)]) {
            m_refDomains[static_cast<size_t>(d)].outerOdd = true;
            UpdateIn(d);
        }
    } else
        AddRing(d, -1, s.VtexArray.GetData(), s.VtexArray.GetCount(), coord);
    for (int h = 0; h < s.SubArray.GetCount(); ++h) {
        const zel::MArray<int>& hv = s.SubArray[h].VtexArray;
        const int r = HoleRingStart(hv);
        AddRing(d, h, hv.GetData() + r, hv.GetCount() - r, coord);
    }
}

int RingIndex::AddHole(int d, int h, const zel::MArray<DM_SURF>& surfs,
                       const zel::MArray<DM_VTEX>& coord) {
    if (d >= m_indexed) return -1;  // comes with its domain
    const zel::MArray<int>& hv = surfs[d].SubArray[h].VtexArray;
    const int r = HoleRingStart(hv);
    AddRing(d, h, hv.GetData() + r, hv.GetCount() - r, coord);
    return static_cast<int>(m_rings.size()) - 1;
}

void RingIndex::ShareRing(int d, int r) {
    if (d < m_indexed || r < 0) return;
    if (m_twinRing.size() <= static_cast<size_t>(d)) m_twinRing.resize(static_cast<size_t>(d) + 1, -1);
    m_twinRing[static_cast<size_t>(d)] = r;
}

void RingIndex::CountEdge(int r, double ax, double ay, double bx, double by, double x,
                          double y) {
    char& mark = m_ringMarks[static_cast<size_t>(r)];
    if (!mark) {
        mark = kSeen;
        m_seenRings.push_back(r);
    }
    const bool twin = m_rings[static_cast<size_t>(r)].twin >= 0;
    const char onAll = twin ? kOnEdge | kTwinOnEdge : kOnEdge;
    if ((mark & onAll) == onAll) return;
    if (InReach(ax, ay, bx, by, x, y)) {
        if (MGeomFunc::IsPointOnEdge2({x, y}, {ax, ay}, {bx, by})) mark |= kOnEdge;
        if (twin && MGeomFunc::IsPointOnEdge2({x, y}, {bx, by}, {ax, ay})) mark |= kTwinOnEdge;
        if ((mark & onAll) == onAll) return;
    }
    if (Crosses(ax, ay, bx, by, x, y)) mark ^= kOdd;
}

void RingIndex::Count(double x, double y, const zel::MArray<DM_VTEX>& coord) {
    if (m_ringMarks.size() < m_rings.size()) m_ringMarks.resize(m_rings.size(), 0);
    m_seenRings.clear();
    // The ray runs left from the point past every ring; an edge meets it or
    // comes within the on-edge distance of the point only inside its reach
    // (its box widened by m_tol, here the point's box widened instead: the
    // rounding either way is far below the margin m_tol leaves). A ring whose
    // box does not hold the point has the point outside whatever its edges
    // count (Sides), so its box is not read here. An edge wholly left of the
    // point beyond that distance only flips its ring's parity when it spans
    // the point's line; the others are weighed in full.
    const double xlo = x - m_tol, xhi = x + m_tol, ylo = y - m_tol, yhi = y + m_tol;
    auto edge = [&](const Edge& e) {
        if (e.minx > xhi || e.miny > yhi || e.maxy < ylo || x > e.ringMaxx) return;
        if (e.maxx < xlo) {
            // One end above the point's line, the other not.
            if (e.miny <= y && y < e.maxy) {
                char& mark = m_ringMarks[static_cast<size_t>(e.ring)];
                if (!mark) m_seenRings.push_back(e.ring);
                mark = static_cast<char>((mark | kSeen) ^ kOdd);
            }
            return;
        }
        const bool ax = e.aAt & Edge::kAtMaxX, ay = e.aAt & Edge::kAtMaxY;
        CountEdge(e.ring, ax ? e.maxx : e.minx, ay ? e.maxy : e.miny, ax ? e.minx : e.maxx,
                  ay ? e.miny : e.maxy, x, y);
    };
    // Edges whose column lies right of the point's start right of it.
    const int j = Strip(y);
    ForColumns(j, 0, m_columns > 1 ? Column(xhi) : 0, [&](int k) {
        for (; k >= 0; k = m_blocks[static_cast<size_t>(k)].next) {
            const Block& b = m_blocks[static_cast<size_t>(k)];
            for (int i = 0; i < b.count; ++i) edge(b.edges[i]);
        }
        return true;
    });
    for (const Edge& e : m_long) edge(e);
    // A small ring whose box holds the point brings all its edges (those that
    // cannot meet the ray add nothing).
    auto whole = [&](int r) {
        const Ring& ring = m_rings[static_cast<size_t>(r)];
        if (!ring.box.Holds(x, y)) return;
        const int* v = m_vtex.data() + ring.first;
        for (int i = 0; i < ring.count; ++i) {
            const DM_VTEX& a = coord[v[i]];
            const DM_VTEX& b = coord[v[i + 1 < ring.count ? i + 1 : 0]];
            CountEdge(r, a.x, a.y, b.x, b.y, x, y);
        }
    };
    const size_t cell =
        static_cast<size_t>(Cell(y, m_miny, m_ch)) * m_cells + Cell(x, m_minx, m_cw);
    for (int k = m_cellHead[cell]; k >= 0; k = m_cellRings[static_cast<size_t>(k)].second)
        whole(m_cellRings[static_cast<size_t>(k)].first);
    for (int r : m_wideRings) whole(r);
}

void RingIndex::Toggle(int r) {
    const Ring& ring = m_rings[static_cast<size_t>(r)];
    char& odd = m_refOdd[static_cast<size_t>(r)];
    odd ^= 1;
    if (odd) m_refOddRings.push_back(r);
    DomainRef& d = m_refDomains[static_cast<size_t>(ring.domain)];
    if (ring.hole < 0)
        d.outerOdd = !d.outerOdd;
    else
        d.oddHoles += odd ? 1 : -1;
    UpdateIn(ring.domain);
    if (ring.twin >= 0) {
        DomainRef& t = m_refDomains[static_cast<size_t>(ring.twin)];
        t.outerOdd = !t.outerOdd;
        UpdateIn(ring.twin);
    }
}

void RingIndex::UpdateIn(int d) {
    DomainRef& ref = m_refDomains[static_cast<size_t>(d)];
    const bool in = ref.outerOdd && ref.oddHoles == 0;
    if (in == (ref.inAt >= 0)) return;
    if (in) {
        ref.inAt = static_cast<int>(m_refIn.size());
        m_refIn.push_back(d);
        return;
    }
    const int last = m_refIn.back();
    m_refIn[static_cast<size_t>(ref.inAt)] = last;
    m_refDomains[static_cast<size_t>(last)].inAt = ref.inAt;
    m_refIn.pop_back();
    ref.inAt = -1;
}

void RingIndex::Rebase(double x, double y) {
    // Back to no ring odd, then the counted parities. A point among a few
    // rings is counted at little cost: it does not become the reference.
    for (int r : m_refOddRings)
        if (m_refOdd[static_cast<size_t>(r)]) Toggle(r);
    m_refOddRings.clear();
    m_refValid = false;
    if (m_seenRings.size() < kDeep) return;
    for (int r : m_seenRings)
        if (m_ringMarks[static_cast<size_t>(r)] & (kOnEdge | kTwinOnEdge)) return;
    SplitStrips();
    m_refOdd.resize(m_rings.size(), 0);
    if (m_refDomains.size() < static_cast<size_t>(m_indexed))
        m_refDomains.resize(static_cast<size_t>(m_indexed));
    for (int r : m_seenRings)
        if (m_ringMarks[static_cast<size_t>(r)] & kOdd) Toggle(r);
    m_refValid = true;
    m_refX = x;
    m_refY = y;
}

bool RingIndex::Step(double x, double y, const zel::MArray<DM_VTEX>& coord) {
    // The edges whose weighing can differ between the two points reach
    // between them; those the new point lies on reach within m_tol of it.
    const double lo = std::min(x, m_refX) - m_tol, hi = std::max(x, m_refX) + m_tol;
    const double ylo = y - m_tol, yhi = y + m_tol;
    // Small rings by the cells of the points' row between them.
    const int c0 = Cell(lo, m_minx, m_cw), c1 = Cell(hi, m_minx, m_cw);
    if (c1 - c0 > 2) return false;
    m_flips.clear();
    // One edge a -> b of ring r: false when (x, y) lies on it, as CountEdge
    // tests it (either way round, as for a twin).
    auto weigh = [&](int r, double ax, double ay, double bx, double by) {
        if (InReach(ax, ay, bx, by, x, y) &&
            (MGeomFunc::IsPointOnEdge2({x, y}, {ax, ay}, {bx, by}) ||
             MGeomFunc::IsPointOnEdge2({x, y}, {bx, by}, {ax, ay})))
            return false;
        if (Crosses(ax, ay, bx, by, x, y) != Crosses(ax, ay, bx, by, m_refX, y))
            m_flips.push_back(r);
        return true;
    };
    auto edge = [&](const Edge& e) {
        if (e.minx > hi || e.maxx < lo || e.miny > yhi || e.maxy < ylo) return true;
        const bool ax = e.aAt & Edge::kAtMaxX, ay = e.aAt & Edge::kAtMaxY;
        return weigh(e.ring, ax ? e.maxx : e.minx, ay ? e.maxy : e.miny, ax ? e.minx : e.maxx,
                     ay ? e.miny : e.maxy);
    };
    const int j = Strip(y);
    const int from = m_columns > 1 ? Column(lo) - m_stripSpan[static_cast<size_t>(j)] : 0;
    const bool clear = ForColumns(j, std::max(0, from), Column(hi), [&](int k) {
        for (; k >= 0; k = m_blocks[static_cast<size_t>(k)].next) {
            const Block& b = m_blocks[static_cast<size_t>(k)];
            for (int i = 0; i < b.count; ++i)
                if (!edge(b.edges[i])) return false;
        }
        return true;
    });
    if (!clear) return false;
    for (const Edge& e : m_long)
        if (!edge(e)) return false;
    if (m_ringMarks.size() < m_rings.size()) m_ringMarks.resize(m_rings.size(), 0);
    m_seenRings.clear();
    bool onEdge = false;
    auto whole = [&](int r) {
        char& mark = m_ringMarks[static_cast<size_t>(r)];
        const Ring& ring = m_rings[static_cast<size_t>(r)];
        if (onEdge || mark || ring.box.minx > hi || ring.box.maxx < lo || ring.box.miny > yhi ||
            ring.box.maxy < ylo)
            return;
        mark = kSeen;
        m_seenRings.push_back(r);
        const int* v = m_vtex.data() + ring.first;
        for (int i = 0; i < ring.count && !onEdge; ++i) {
            const DM_VTEX& a = coord[v[i]];
            const DM_VTEX& b = coord[v[i + 1 < ring.count ? i + 1 : 0]];
            onEdge = !weigh(r, a.x, a.y, b.x, b.y);
        }
    };
    const size_t row = static_cast<size_t>(Cell(y, m_miny, m_ch)) * m_cells;
    for (int c = c0; c <= c1; ++c)
        for (int k = m_cellHead[row + c]; k >= 0; k = m_cellRings[static_cast<size_t>(k)].second)
            whole(m_cellRings[static_cast<size_t>(k)].first);
    for (int r : m_wideRings) whole(r);
    for (int r : m_seenRings) m_ringMarks[static_cast<size_t>(r)] = 0;
    m_seenRings.clear();
    if (onEdge) return false;
    for (int r : m_flips) Toggle(r);
    m_refX = x;
    m_found.clear();
    for (int d : m_refIn) m_found.emplace_back(d, Side::kIn);
    std::sort(m_found.begin(), m_found.end(),
              [](const std::pair<int, Side>& a, const std::pair<int, Side>& b) {
                  return a.first < b.first;
              });
    return true;
}

void RingIndex::Sides(double x, double y) {
    // Each domain from its outer loop and the first of its holes the point
    // is in or on: inside the outer loop and in a hole is outside. A domain's
    // outer loop is one ring (its own or a hole's it shares), so the domains
    // whose outer loop holds the point come each once; their holes are
    // gathered beside them.
    if (m_domainMarks.size() < static_cast<size_t>(m_indexed))
        m_domainMarks.resize(static_cast<size_t>(m_indexed));
    ++m_stamp;
    m_found.clear();
    for (int ring : m_seenRings) {
        const char marks = m_ringMarks[static_cast<size_t>(ring)];
        m_ringMarks[static_cast<size_t>(ring)] = 0;
        // Outside (crossed an even number of times and on no edge, or
        // outside the box whatever the count) leaves the ring's domain and
        // its twin as they were. Rings of fewer than three vertices hold no
        // edges and are never seen.
        const Ring& r = m_rings[static_cast<size_t>(ring)];
        if (marks == kSeen || !r.box.Holds(x, y)) continue;
        // Inside by the count but on the box's edge: on.
        const bool interior =
            r.box.minx < x && x < r.box.maxx && r.box.miny < y && y < r.box.maxy;
        auto sideBy = [&](char onEdge) {
            if (marks & onEdge) return Side::kOn;
            if (!(marks & kOdd)) return Side::kOut;
            return interior ? Side::kIn : Side::kOn;
        };
        const Side side = sideBy(kOnEdge);
        if (side != Side::kOut) {
            if (r.hole < 0) {
                m_found.emplace_back(r.domain, side);
            } else {
                DomainMark& d = m_domainMarks[static_cast<size_t>(r.domain)];
                if (d.stamp != m_stamp || r.hole < d.hole) d = DomainMark{m_stamp, r.hole, side};
            }
        }
        if (r.twin >= 0) {
            const Side twinSide = sideBy(kTwinOnEdge);
            if (twinSide != Side::kOut) m_found.emplace_back(r.twin, twinSide);
        }
    }
    // Only the few domains the point is in or on are put in order.
    size_t kept = 0;
    for (const std::pair<int, Side>& f : m_found) {
        Side side = f.second;
        const DomainMark& d = m_domainMarks[static_cast<size_t>(f.first)];
        if (side == Side::kIn && d.stamp == m_stamp)
            side = d.holeSide == Side::kOn ? Side::kOn : Side::kOut;
        if (side != Side::kOut) m_found[kept++] = {f.first, side};
    }
    m_found.resize(kept);
    std::sort(m_found.begin(), m_found.end(),
              [](const std::pair<int, Side>& a, const std::pair<int, Side>& b) {
                  return a.first < b.first;
              });
}

// The scan over the cleaned graph: its state and its steps. The start
// positions are tried smallest first, each once until it is woken again: a
// cursor runs over them in order, and a position woken behind the cursor
// (each held once) sits in a min-heap, tried before the cursor moves on. A
// position whose walk failed waits on the curves that walk took.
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
    // For the hole test: the plain scan tries every domain whose box holds
    // the loop's middle vertex, in order; the fast scan asks the rings.
    std::vector<Box> boxes;
    RingIndex ringIndex;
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
    size_t next = 0;          // the cursor: positions from here on wait (queued)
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
    // Earlier results take part in the hole test.
    if (m.m_bPlainScan)
        for (int d = 0; d < firstSurf; ++d)
            boxes.push_back(BoxOfLoop(m.ResultSurfArray[d], m.VtexCoordArray));
    else
        ringIndex.Init(m.VtexCoordArray, m.CurvEndArray);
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
    // moving every domain) as they come. Curves that cross without a shared
    // vertex make this count too large, so the room is only reserved, not
    // filled: the pages never written are never touched.
    faces = ends / 2 - static_cast<long long>(order.size()) + 1;
    if (faces > 1 && faces < INT_MAX - m.ResultSurfArray.GetCount())
        m.ResultSurfArray.SetCapacity(m.ResultSurfArray.GetCount() + static_cast<int>(faces));
    watchHead.assign(static_cast<size_t>(nc), -1);
    // Every position waits at first, ahead of the cursor.
    queued.assign(order.size(), 1);
    rings = std::make_unique<Rings>(m, faces);
}

void MDomainMaker::Scan::Enqueue(int p) {
    if (queued[p]) return;  // every position from the cursor on is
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
    const auto list = std::as_const(m.VtexCurvArray)[v];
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
    // A loop that lies inside an earlier domain is a hole of it (of the
    // first in order); one that only touches its boundary is not. The test
    // starts at the loop's middle vertex, and a domain the vertex lies
    // outside of answers at once, so only the domains the vertex lies in or
    // on are tried: in the plain scan those whose box holds it, in the fast
    // scan those the rings give with the vertex's side.
    const int k = outer.VtexArray.GetCount();
    const DM_VTEX& probe = m.VtexCoordArray[outer.VtexArray[k / 2]];
    auto holds = [&](int d) {
        return LoopSideOfDomain(outer.VtexArray, m.ResultSurfArray[d], m.VtexCoordArray) ==
               Side::kIn;
    };
    int host = -1, holeRing = -1;
    if (m.m_bPlainScan) {
        for (size_t d = 0; d < boxes.size() && host < 0; ++d)
            if (boxes[d].Holds(probe.x, probe.y) && holds(static_cast<int>(d)))
                host = static_cast<int>(d);
    } else {
        // On the boundary at the middle vertex, the loop's other vertices decide.
        ringIndex.Find(probe.x, probe.y, m.ResultSurfArray, m.VtexCoordArray, [&](int d, Side s) {
            if (s == Side::kOn && !holds(d)) return false;
            host = d;
            return true;
        });
    }
    if (host >= 0) {
        DM_SURF_SUB hole;
        hole.VtexArray = outer.VtexArray;
        hole.CurvArray = outer.CurvArray;
        hole.CurvDirArray = outer.CurvDirArray;
        ReverseArrays(hole);
        m.ResultSurfArray[host].SubArray.Add(hole);
        if (!m.m_bPlainScan)
            holeRing = ringIndex.AddHole(host, m.ResultSurfArray[host].SubArray.GetCount() - 1,
                                         m.ResultSurfArray, m.VtexCoordArray);
    }

    // Divided on linked rings in the fast scan, by arrays in the plain one.
    const int first = m.ResultSurfArray.GetCount();
    rings->Divide(outer, m.ResultSurfArray);
    // A loop that stays one face is the hole it made, walked the other way.
    const int n = outer.VtexArray.GetCount();
    if (holeRing >= 0 && n > 0 && outer.VtexArray[0] == outer.VtexArray[n - 1] &&
        m.ResultSurfArray.GetCount() == first + 1 &&
        std::equal(outer.VtexArray.begin(), outer.VtexArray.end(),
                   m.ResultSurfArray[first].VtexArray.begin(),
                   m.ResultSurfArray[first].VtexArray.end()))
        ringIndex.ShareRing(first, holeRing);
    for (int d = first; d < m.ResultSurfArray.GetCount(); ++d) {
        const DM_SURF& f = m.ResultSurfArray[d];
        for (int c : f.CurvArray) UseCurv(c);
        for (const DM_SURF_SUB& h : f.SubArray)
            for (int c : h.CurvArray) UseCurv(c);
        if (m.m_bPlainScan) boxes.push_back(BoxOfLoop(f, m.VtexCoordArray));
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
    for (;;) {
        // The heap holds only positions behind the cursor: it goes first.
        int p;
        if (!pending.empty()) {
            p = pending.top();
            pending.pop();
        } else if (next < order.size()) {
            p = static_cast<int>(next++);
        } else {
            break;
        }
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
