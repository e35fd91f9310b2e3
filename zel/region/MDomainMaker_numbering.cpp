// Domain maker: the scan numbering.
#include "zel/region/MDomainMaker_internal.h"

namespace zel::lib {

// Curves are added in any order, so the vertices and curves of one face can
// lie anywhere in the arrays, and on a large drawing nearly every step of a
// walk misses the processor's cache. The fast scan therefore runs on a
// numbering in which vertices follow a Hilbert curve over the drawing, so
// that vertices close in the plane share cache lines, and curves are numbered
// as the vertices' lists first name them. Lists keep their order, the start
// order is mapped, and nothing compares numbers, so every step decides
// exactly as it would on the host's numbering.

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

// The lists of `in` taken in the order `order` gives (the k-th list made is
// in's list order[k]) into `out`, every entry mapped by map(c) in list order.
// The lists are read in an order unrelated to where they lie: their slots and
// then their entries are fetched some vertices ahead.
template <class Map>
void CopyLists(const MDomainMaker::VtexCurvStore& in, const std::vector<int>& order,
               MDomainMaker::VtexCurvStore& out, Map&& map) {
    const int n = static_cast<int>(order.size());
    out.Reserve(order.size(), in.GetEntryCount());
    for (int k = 0; k < n; ++k) {
        if (k + kAhead < n) in.Prefetch(order[k + kAhead]);
        if (k + kAhead / 2 < n) in.PrefetchList(order[k + kAhead / 2], false);
        const auto from = in[order[k]];
        const auto to = out[out.Append(from.GetData(), from.GetCount())];
        for (int& c : to) c = map(c);
    }
}

}  // namespace

void MDomainMaker::Renumber(std::vector<int>& order, int firstSurf, Numbering& nb) {
    const int nv = VtexCoordArray.GetCount();
    const int nc = CurvIdArray.GetCount();
    nb.oldVtex = SpatialOrder(VtexCoordArray);
    std::vector<int>& newVtex = nb.newVtex;
    newVtex.assign(static_cast<size_t>(nv), -1);
    for (int p = 0; p < nv; ++p) newVtex[nb.oldVtex[p]] = p;
    for (int& v : order) v = newVtex[v];

    // The scan's arrays, built aside (running out of memory here leaves the
    // maker as it was). The lists are stored in the new order, so that
    // neighbouring vertices' lists lie side by side.
    std::vector<int> newCurv(static_cast<size_t>(nc), -1);
    nb.oldCurv.reserve(static_cast<size_t>(nc));
    CopyLists(VtexCurvArray, nb.oldVtex, nb.lists, [&](int c) {
        if (newCurv[c] < 0) {
            newCurv[c] = static_cast<int>(nb.oldCurv.size());
            nb.oldCurv.push_back(c);
        }
        return newCurv[c];
    });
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

    // The maker runs on the scan's arrays; the host's go.
    VtexCurvArray.Swap(nb.lists);
    VtexCoordArray.Swap(nb.coord);
    CurvEndArray.Swap(nb.ends);
    CurvIdArray.Swap(nb.ids);
    nb.lists = VtexCurvStore();
    nb.coord = zel::MArray<DM_VTEX>();
    nb.ends = zel::MArray<std::pair<int, int>>();
    nb.ids = zel::MArray<uint32_t>();
    // Earlier results take part in the hole test.
    for (int d = 0; d < firstSurf; ++d) MapDomainVtex(ResultSurfArray[d], newVtex);
}

void MDomainMaker::RestoreNumbering(Numbering& nb) {
    // The host's arrays from the scan's: every entry back in its place, the
    // lists in the angle order the scan sorted them into.
    const int nv = static_cast<int>(nb.oldVtex.size());
    const int nc = static_cast<int>(nb.oldCurv.size());
    auto vtexFrom = [&](int v) { return v >= 0 && v < nv ? nb.oldVtex[v] : v; };
    nb.coord.SetSize(nv);
    for (int p = 0; p < nv; ++p) nb.coord[nb.oldVtex[p]] = VtexCoordArray[p];
    nb.ends.SetSize(nc);
    nb.ids.SetSize(nc);
    for (int k = 0; k < nc; ++k) {
        const std::pair<int, int>& e = CurvEndArray[k];
        nb.ends[nb.oldCurv[k]] = {vtexFrom(e.first), vtexFrom(e.second)};
        nb.ids[nb.oldCurv[k]] = CurvIdArray[k];
    }
    // The scan's lists in the host's order.
    CopyLists(VtexCurvArray, nb.newVtex, nb.lists, [&](int c) { return nb.oldCurv[c]; });
    VtexCurvArray.Swap(nb.lists);
    VtexCoordArray.Swap(nb.coord);
    CurvEndArray.Swap(nb.ends);
    CurvIdArray.Swap(nb.ids);
    for (DM_SURF& s : ResultSurfArray) MapDomainVtex(s, nb.oldVtex);
}

}  // namespace zel::lib
