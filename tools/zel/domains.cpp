#include "domains.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "zel/region/MDomainMaker.h"
#include "zel/region/curve_file.h"
#include "zel/util/MColorGenerator.h"

namespace zel::tool {

namespace {

using lib::DM_CURVE;
using lib::DM_SURF;
using lib::DM_SURF_SUB;
using lib::DM_VTEX;

// How a loop walks one of its curves, with the points of that stretch.
struct Stretch {
    bool forward;
    std::vector<DM_VTEX> points;
};

int Nearest(const MArray<DM_VTEX>& pts, const DM_VTEX& p) {
    int best = 0;
    double bestD = INFINITY;
    for (int i = 0; i < pts.GetCount(); ++i) {
        const double d = std::hypot(pts[i].x - p.x, pts[i].y - p.y);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

double SignedArea(const MArray<DM_VTEX>& p) {
    double a = 0;
    for (int i = 0; i + 1 < p.GetCount(); ++i) a += p[i].x * p[i + 1].y - p[i + 1].x * p[i].y;
    return a / 2;
}

// The stretch of curve c from vertex position p to q. dir is the direction
// the maker filled in (0 from first to last point, 1 back), or -1; a closed
// curve that makes the whole loop on its own is then walked the way the loop
// turns (counter-clockwise for an outer loop, clockwise for a hole).
Stretch StretchOf(const DM_CURVE& c, const DM_VTEX& p, const DM_VTEX& q, int dir, bool ccw) {
    const MArray<DM_VTEX>& pts = c.points;
    const int n = pts.GetCount();
    const bool closed =
        std::fabs(pts[0].x - pts[n - 1].x) < 1e-8 && std::fabs(pts[0].y - pts[n - 1].y) < 1e-8;
    int ip = Nearest(pts, p), iq = Nearest(pts, q);
    Stretch s;
    if (closed && ip == iq) {  // the whole closed curve, starting anywhere on it
        s.forward = dir >= 0 ? dir == 0 : (SignedArea(pts) > 0) == ccw;
        for (int k = 0; k < n; ++k) s.points.push_back(pts[(ip + k) % (n - 1)]);
        if (!s.forward) std::reverse(s.points.begin(), s.points.end());
        return s;
    }
    if (dir >= 0) {
        s.forward = dir == 0;
    } else {
        s.forward = ip < iq || (closed && iq == 0);
    }
    if (closed) {  // the ends are one point: walk around through it
        if (s.forward && iq == 0) iq = n - 1;
        if (!s.forward && ip == 0) ip = n - 1;
    }
    if (s.forward)
        for (int k = ip; k <= iq; ++k) s.points.push_back(pts[k]);
    else
        for (int k = ip; k >= iq; --k) s.points.push_back(pts[k]);
    return s;
}

DomainLoop Describe(const MArray<int>& vtex, const MArray<int>& curv, const MArray<int>& dirs,
                    const MArray<DM_VTEX>& coord, const std::map<uint32_t, const DM_CURVE*>& byId,
                    bool ccw) {
    DomainLoop l;
    for (int i = 0; i < curv.GetCount() && i + 1 < vtex.GetCount(); ++i) {
        const uint32_t id = static_cast<uint32_t>(curv[i]);
        auto it = byId.find(id);
        const DM_VTEX& p = coord[vtex[i]];
        const DM_VTEX& q = coord[vtex[i + 1]];
        const int dir = dirs.GetCount() == curv.GetCount() ? dirs[i] : -1;
        Stretch s =
            it != byId.end() ? StretchOf(*it->second, p, q, dir, ccw) : Stretch{true, {p, q}};
        l.ids.push_back(id);
        l.forward.push_back(s.forward);
        for (size_t k = l.ring.empty() ? 0 : 1; k < s.points.size(); ++k)
            l.ring.push_back({s.points[k].x, s.points[k].y});
    }
    return l;
}

// The point halfway along the curve's length, where its label goes.
SvgPoint Middle(const MArray<DM_VTEX>& p) {
    double len = 0;
    for (int k = 1; k < p.GetCount(); ++k) len += std::hypot(p[k].x - p[k - 1].x, p[k].y - p[k - 1].y);
    double walked = 0;
    for (int k = 1; k < p.GetCount(); ++k) {
        const double seg = std::hypot(p[k].x - p[k - 1].x, p[k].y - p[k - 1].y);
        if (walked + seg >= len / 2 && seg > 0) {
            const double t = (len / 2 - walked) / seg;
            return {p[k - 1].x + t * (p[k].x - p[k - 1].x), p[k - 1].y + t * (p[k].y - p[k - 1].y)};
        }
        walked += seg;
    }
    return {p[0].x, p[0].y};
}

}  // namespace

bool BuildDrawingDomains(const std::string& file, DrawingDomains& out, std::string& error) {
    out = DrawingDomains{};
    CString why;
    if (!lib::read_curve_file(file.c_str(), out.curves, why)) {
        error = why.GetString();
        return false;
    }
    lib::MDomainMaker maker;
    lib::add_curves(maker, out.curves);
    maker.MakeDomain();
    MArray<DM_SURF> result;
    MArray<DM_VTEX> coord;
    maker.GetResultSurf(result);
    maker.GetResultVtexCoord(coord);

    std::map<uint32_t, const DM_CURVE*> byId;
    for (const DM_CURVE& c : out.curves) byId[c.id] = &c;
    std::set<uint32_t> used;
    for (DM_SURF& s : result) {
        std::vector<DomainLoop> d;
        d.push_back(Describe(s.VtexArray, s.CurvArray, s.CurvDirArray, coord, byId, true));
        for (DM_SURF_SUB& h : s.SubArray)
            d.push_back(Describe(h.VtexArray, h.CurvArray, h.CurvDirArray, coord, byId, false));
        for (const DomainLoop& l : d) used.insert(l.ids.begin(), l.ids.end());
        out.domains.push_back(std::move(d));
    }
    for (const auto& [id, c] : byId)
        if (!used.count(id)) out.unused.push_back(id);
    return true;
}

std::string LoopText(const DomainLoop& l) {
    std::string s;
    for (size_t i = 0; i < l.ids.size(); ++i) {
        if (i) s += ' ';
        s += std::to_string(l.ids[i]);
        s += l.forward[i] ? '+' : '-';
    }
    return s;
}

void PrintDomains(FILE* f, const DrawingDomains& d, const char* indent) {
    std::fprintf(f, "%s%d curves, %zu domains\n", indent, d.curves.GetCount(), d.domains.size());
    for (size_t i = 0; i < d.domains.size(); ++i) {
        std::fprintf(f, "%sdomain %zu: %s\n", indent, i + 1, LoopText(d.domains[i][0]).c_str());
        for (size_t h = 1; h < d.domains[i].size(); ++h)
            std::fprintf(f, "%s  hole %zu: %s\n", indent, h, LoopText(d.domains[i][h]).c_str());
    }
    if (!d.unused.empty()) {
        std::fprintf(f, "%sin no domain:", indent);
        for (uint32_t id : d.unused) std::fprintf(f, " %u", id);
        std::fprintf(f, "\n");
    }
}

bool WriteDomainSvg(const std::string& path, const DrawingDomains& d) {
    std::vector<SvgShape> shapes;
    MColorGenerator colours(12345);
    for (const std::vector<DomainLoop>& domain : d.domains) {
        const uint32_t c = colours.GetNextColor();  // 0x00BBGGRR
        char rgb[8];
        std::snprintf(rgb, sizeof rgb, "#%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        SvgShape face;
        face.points = domain[0].ring;
        for (size_t h = 1; h < domain.size(); ++h) face.holes.push_back(domain[h].ring);
        face.fill = rgb;
        face.fillOpacity = 0.55;
        face.stroke = "none";
        shapes.push_back(std::move(face));
    }
    std::vector<SvgLabel> labels;
    for (const DM_CURVE& c : d.curves) {
        const bool in = !std::binary_search(d.unused.begin(), d.unused.end(), c.id);
        SvgShape curve;
        curve.closed = false;
        for (const DM_VTEX& p : c.points) curve.points.push_back({p.x, p.y});
        curve.stroke = in ? "black" : "#888";
        curve.strokeWidth = 1.5;
        curve.dashed = !in;
        shapes.push_back(std::move(curve));
        labels.push_back({Middle(c.points), std::to_string(c.id)});
    }
    return WriteSvg(path, shapes, labels);
}

}  // namespace zel::tool
