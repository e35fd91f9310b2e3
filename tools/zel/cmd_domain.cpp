// zel domain: the closed domains of a drawing read from a curve file, printed
// as curve ids and optionally drawn as an SVG picture.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "command.h"
#include "zel/region/MDomainMaker.h"
#include "zel/region/curve_file.h"
#include "zel/util/MColorGenerator.h"

namespace {

using zel::MArray;
using zel::lib::DM_CURVE;
using zel::lib::DM_SURF;
using zel::lib::DM_SURF_SUB;
using zel::lib::DM_VTEX;

const char kUsage[] =
    "usage: zel domain FILE [--svg OUT]\n"
    "\n"
    "Reads the curves of a planar drawing from FILE, builds its closed domains and\n"
    "prints each one: the curve ids of its outer loop (counter-clockwise), then\n"
    "each hole (clockwise), every id followed by + when the loop walks the curve\n"
    "from its first point to its last and - when it walks it the other way.\n"
    "\n"
    "FILE holds one curve a line: an id (1 to 4294967295), then x y pairs, two\n"
    "points for a straight curve, more for a curve through mid points; '#' starts\n"
    "a comment. See docs/curve-file.md.\n"
    "\n"
    "options:\n"
    "  --svg OUT   also draw the domains into the SVG file OUT: faces filled,\n"
    "              holes cut out, curves labelled with their ids; curves that\n"
    "              belong to no domain are drawn dashed\n"
    "\n"
    "Exit codes: 0 done, 1 the file cannot be read or is malformed, or OUT cannot\n"
    "be written, 2 bad arguments.\n";

// How a loop walks one of its curves, with the points of that stretch.
struct Stretch {
    bool forward;
    std::vector<DM_VTEX> points;
};

int Nearest(const MArray<DM_VTEX>& pts, const DM_VTEX& p) {
    int best = 0;
    double bestD = INFINITY;
    for (int i = 0; i < pts.GetCount(); ++i) {
        double d = std::hypot(pts[i].x - p.x, pts[i].y - p.y);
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

struct Loop {
    std::vector<int> ids;
    std::vector<bool> forward;
    std::vector<DM_VTEX> ring;  // closed polyline of the loop
};

Loop Describe(const MArray<int>& vtex, const MArray<int>& curv, const MArray<int>& dirs,
              const MArray<DM_VTEX>& coord, const std::map<uint32_t, const DM_CURVE*>& byId,
              bool ccw) {
    Loop l;
    for (int i = 0; i < curv.GetCount() && i + 1 < vtex.GetCount(); ++i) {
        const uint32_t id = static_cast<uint32_t>(curv[i]);
        auto it = byId.find(id);
        const DM_VTEX& p = coord[vtex[i]];
        const DM_VTEX& q = coord[vtex[i + 1]];
        const int dir = dirs.GetCount() == curv.GetCount() ? dirs[i] : -1;
        Stretch s =
            it != byId.end() ? StretchOf(*it->second, p, q, dir, ccw) : Stretch{true, {p, q}};
        l.ids.push_back(static_cast<int>(id));
        l.forward.push_back(s.forward);
        for (size_t k = l.ring.empty() ? 0 : 1; k < s.points.size(); ++k)
            l.ring.push_back(s.points[k]);
    }
    return l;
}

std::string Text(const Loop& l) {
    std::string s;
    for (size_t i = 0; i < l.ids.size(); ++i) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%s%u%c", i ? " " : "", static_cast<uint32_t>(l.ids[i]),
                      l.forward[i] ? '+' : '-');
        s += buf;
    }
    return s;
}

struct Frame {
    double minx, maxy, scale, margin;
    double X(double x) const { return margin + (x - minx) * scale; }
    double Y(double y) const { return margin + (maxy - y) * scale; }
};

bool WriteSvg(const char* path, const MArray<DM_CURVE>& curves,
              const std::vector<std::vector<Loop>>& domains, const std::set<uint32_t>& used) {
    double minx = INFINITY, miny = INFINITY, maxx = -INFINITY, maxy = -INFINITY;
    for (const DM_CURVE& c : curves)
        for (const DM_VTEX& p : c.points) {
            minx = std::min(minx, p.x);
            maxx = std::max(maxx, p.x);
            miny = std::min(miny, p.y);
            maxy = std::max(maxy, p.y);
        }
    if (curves.IsEmpty()) minx = miny = 0, maxx = maxy = 1;
    const double span = std::max({maxx - minx, maxy - miny, 1e-12});
    const Frame fr{minx, maxy, 760.0 / span, 20.0};
    const double w = (maxx - minx) * fr.scale + 2 * fr.margin,
                 h = (maxy - miny) * fr.scale + 2 * fr.margin;

    FILE* f = std::fopen(path, "w");
    if (!f) return false;
    std::fprintf(f,
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
                 "viewBox=\"0 0 %.0f %.0f\">\n"
                 "<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n",
                 w, h, w, h);
    zel::MColorGenerator colours(12345);
    for (const std::vector<Loop>& d : domains) {
        const uint32_t c = colours.GetNextColor();
        std::fprintf(f,
                     "<path fill=\"#%02x%02x%02x\" fill-opacity=\"0.55\" fill-rule=\"evenodd\" "
                     "stroke=\"none\" d=\"",
                     c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        for (const Loop& l : d) {
            for (size_t k = 0; k < l.ring.size(); ++k)
                std::fprintf(f, "%s%.3f %.3f ", k ? "L" : "M", fr.X(l.ring[k].x),
                             fr.Y(l.ring[k].y));
            std::fprintf(f, "Z ");
        }
        std::fprintf(f, "\"/>\n");
    }
    for (const DM_CURVE& c : curves) {
        const bool in = used.count(c.id) != 0;
        std::fprintf(f, "<polyline fill=\"none\" stroke=\"%s\" stroke-width=\"1.5\"%s points=\"",
                     in ? "black" : "#888", in ? "" : " stroke-dasharray=\"5 4\"");
        for (const DM_VTEX& p : c.points) std::fprintf(f, "%.3f,%.3f ", fr.X(p.x), fr.Y(p.y));
        std::fprintf(f, "\"/>\n");
    }
    for (const DM_CURVE& c : curves) {
        // Label at the middle of the curve's length.
        const MArray<DM_VTEX>& p = c.points;
        double len = 0;
        for (int k = 1; k < p.GetCount(); ++k)
            len += std::hypot(p[k].x - p[k - 1].x, p[k].y - p[k - 1].y);
        DM_VTEX at = p[0];
        double walked = 0;
        for (int k = 1; k < p.GetCount(); ++k) {
            const double seg = std::hypot(p[k].x - p[k - 1].x, p[k].y - p[k - 1].y);
            if (walked + seg >= len / 2 && seg > 0) {
                const double t = (len / 2 - walked) / seg;
                at = {p[k - 1].x + t * (p[k].x - p[k - 1].x),
                      p[k - 1].y + t * (p[k].y - p[k - 1].y)};
                break;
            }
            walked += seg;
        }
        std::fprintf(f,
                     "<text x=\"%.3f\" y=\"%.3f\" font-family=\"sans-serif\" font-size=\"13\" "
                     "text-anchor=\"middle\" "
                     "dominant-baseline=\"middle\" stroke=\"white\" stroke-width=\"3\" "
                     "paint-order=\"stroke\">%u</text>\n",
                     fr.X(at.x), fr.Y(at.y), c.id);
    }
    std::fprintf(f, "</svg>\n");
    const bool ok = std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
}

int Run(const std::vector<std::string>& args) {
    std::string file, svg;
    bool haveSvg = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--svg") {
            if (i + 1 >= args.size())
                return zel::tool::UsageError("domain", "--svg needs an output file");
            if (haveSvg) return zel::tool::UsageError("domain", "--svg given twice");
            svg = args[++i];
            haveSvg = true;
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            return zel::tool::UsageError("domain", "unknown option '" + args[i] + "'");
        } else if (file.empty()) {
            file = args[i];
        } else {
            return zel::tool::UsageError("domain",
                                         "takes one curve file, not also '" + args[i] + "'");
        }
    }
    if (file.empty()) return zel::tool::UsageError("domain", "missing curve file");

    MArray<DM_CURVE> curves;
    zel::CString error;
    if (!zel::lib::read_curve_file(file.c_str(), curves, error)) {
        std::fprintf(stderr, "zel domain: %s: %s\n", file.c_str(), error.GetString());
        return 1;
    }
    zel::lib::MDomainMaker maker;
    zel::lib::add_curves(maker, curves);
    maker.MakeDomain();
    MArray<DM_SURF> result;
    MArray<DM_VTEX> coord;
    maker.GetResultSurf(result);
    maker.GetResultVtexCoord(coord);

    std::map<uint32_t, const DM_CURVE*> byId;
    for (const DM_CURVE& c : curves) byId[c.id] = &c;
    std::set<uint32_t> used;
    std::vector<std::vector<Loop>> domains;
    for (DM_SURF& s : result) {
        std::vector<Loop> d;
        d.push_back(Describe(s.VtexArray, s.CurvArray, s.CurvDirArray, coord, byId, true));
        for (DM_SURF_SUB& h : s.SubArray)
            d.push_back(Describe(h.VtexArray, h.CurvArray, h.CurvDirArray, coord, byId, false));
        for (const Loop& l : d)
            for (int id : l.ids) used.insert(static_cast<uint32_t>(id));
        domains.push_back(std::move(d));
    }

    std::printf("%d curves, %zu domains\n", curves.GetCount(), domains.size());
    for (size_t i = 0; i < domains.size(); ++i) {
        std::printf("domain %zu: %s\n", i + 1, Text(domains[i][0]).c_str());
        for (size_t h = 1; h < domains[i].size(); ++h)
            std::printf("  hole %zu: %s\n", h, Text(domains[i][h]).c_str());
    }
    if (used.size() < byId.size()) {
        std::printf("in no domain:");
        for (const auto& [id, c] : byId)
            if (!used.count(id)) std::printf(" %u", id);
        std::printf("\n");
    }
    if (haveSvg && !WriteSvg(svg.c_str(), curves, domains, used)) {
        std::fprintf(stderr, "zel domain: cannot write '%s'\n", svg.c_str());
        return 1;
    }
    return 0;
}

zel::tool::Command::Registrar reg{
    {"domain", "closed domains of a drawing read from a curve file", kUsage, Run}};

}  // namespace
