#include "domains.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>

#include "zel/region/MCurveNoder.h"
#include "zel/region/MDomainMaker.h"
#include "zel/region/MDxfReader.h"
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
                    const std::map<uint32_t, std::string>& names, bool ccw) {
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
        auto name = names.find(id);
        l.names.push_back(name != names.end() ? name->second : std::to_string(id));
        l.forward.push_back(s.forward);
        for (size_t k = l.ring.empty() ? 0 : 1; k < s.points.size(); ++k)
            l.ring.push_back({s.points[k].x, s.points[k].y});
    }
    // A loop that starts inside a curve (at one of its mid points) lists that
    // curve first and last; it is named once.
    if (l.ids.size() > 1 && l.ids.front() == l.ids.back()) {
        l.ids.pop_back();
        l.names.pop_back();
        l.forward.pop_back();
    }
    return l;
}

// The point halfway along the curve's length, where its label goes.
SvgPoint Middle(const MArray<DM_VTEX>& p) {
    double len = 0;
    for (int k = 1; k < p.GetCount(); ++k)
        len += std::hypot(p[k].x - p[k - 1].x, p[k].y - p[k - 1].y);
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

std::string Number(double v) {
    char t[32];
    std::snprintf(t, sizeof t, "%.10g", v);
    return t;
}

std::string PointText(const SvgPoint& p) { return "(" + Number(p.x) + ", " + Number(p.y) + ")"; }

double RingLength(const std::vector<SvgPoint>& r) {
    double len = 0;
    for (size_t k = 1; k < r.size(); ++k)
        len += std::hypot(r[k].x - r[k - 1].x, r[k].y - r[k - 1].y);
    return len;
}

double RingArea(const std::vector<SvgPoint>& r) {
    double a = 0;
    for (size_t k = 0; k + 1 < r.size(); ++k) a += r[k].x * r[k + 1].y - r[k + 1].x * r[k].y;
    return std::fabs(a) / 2;
}

// Curve ends that no other curve end meets (by the maker's rule: closer than
// 1e-8 in x and in y), each with the nearest other open end.
std::vector<OpenEnd> OpenEnds(const MArray<DM_CURVE>& curves,
                              const std::map<uint32_t, std::string>& names) {
    struct End {
        DM_VTEX p;
        uint32_t id;
    };
    std::vector<End> ends;
    for (const DM_CURVE& c : curves) {
        const DM_VTEX a = c.points[0], b = c.points[c.points.GetCount() - 1];
        if (std::fabs(a.x - b.x) < 1e-8 && std::fabs(a.y - b.y) < 1e-8) continue;  // closed
        ends.push_back({a, c.id});
        ends.push_back({b, c.id});
    }
    std::sort(ends.begin(), ends.end(), [](const End& u, const End& v) { return u.p.x < v.p.x; });
    std::vector<End> open;
    for (size_t i = 0; i < ends.size(); ++i) {
        bool met = false;
        for (size_t j = i; !met && j-- > 0 && ends[i].p.x - ends[j].p.x < 1e-8;)
            met = std::fabs(ends[i].p.y - ends[j].p.y) < 1e-8;
        for (size_t j = i + 1; !met && j < ends.size() && ends[j].p.x - ends[i].p.x < 1e-8; ++j)
            met = std::fabs(ends[i].p.y - ends[j].p.y) < 1e-8;
        if (!met) open.push_back(ends[i]);
    }
    auto nameOf = [&](uint32_t id) {
        auto it = names.find(id);
        return it != names.end() ? it->second : std::to_string(id);
    };
    std::vector<OpenEnd> out;
    for (size_t i = 0; i < open.size(); ++i) {
        OpenEnd e;
        e.at = {open[i].p.x, open[i].p.y};
        e.curve = nameOf(open[i].id);
        for (size_t j = 0; j < open.size(); ++j) {
            if (j == i) continue;
            const double d = std::hypot(open[j].p.x - open[i].p.x, open[j].p.y - open[i].p.y);
            if (e.gap < 0 || d < e.gap) {
                e.gap = d;
                e.other = {open[j].p.x, open[j].p.y};
                e.otherCurve = nameOf(open[j].id);
            }
        }
        out.push_back(e);
    }
    return out;
}

// "LINE 4, ARC 2" from counts.
std::string CountText(const MArray<lib::DXF_COUNT>& counts) {
    std::string s;
    for (const lib::DXF_COUNT& c : counts)
        s += (s.empty() ? "" : ", ") + std::string(c.what.GetString()) + " " +
             std::to_string(c.count);
    return s.empty() ? "none" : s;
}

}  // namespace

bool IsDxfFile(const std::string& file) {
    if (file.size() < 4) return false;
    std::string ext = file.substr(file.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".dxf";
}

bool BuildDrawingDomains(const std::string& file, const DrawingOptions& options,
                         DrawingDomains& out, std::string& error) {
    out = DrawingDomains{};
    MArray<DM_CURVE> drawn;
    std::vector<std::string> drawnNames;  // by position in drawn
    if (IsDxfFile(file)) {
        lib::MDxfReader reader;
        for (const std::string& l : options.layers) reader.AddLayer(l.c_str());
        reader.SetChordTolerance(options.chord);
        if (!reader.ReadFile(file.c_str())) {
            error = reader.GetError().GetString();
            return false;
        }
        drawn = reader.GetCurves();
        for (const lib::DXF_SOURCE& s : reader.GetSources())
            drawnNames.push_back(lib::MDxfReader::CurveName(s).GetString());
        out.units = lib::MDxfReader::UnitName(reader.GetInsUnits());
        out.notes.push_back("entities read: " + CountText(reader.GetReadCounts()));
        out.notes.push_back("skipped: " + CountText(reader.GetSkippedCounts()));
        out.notes.push_back(
            "units: " + (out.units.empty() ? std::string("none given") : out.units) +
            "; chord tolerance " + Number(reader.GetChordTolerance()) +
            (reader.GetRaisedChordTolerance() > 0
                 ? " (raised from " + Number(reader.GetRaisedChordTolerance()) +
                       ", finer than this drawing's size allows)"
                 : std::string()));
    } else {
        CString why;
        if (!lib::read_curve_file(file.c_str(), drawn, why)) {
            error = why.GetString();
            return false;
        }
        for (const DM_CURVE& c : drawn) drawnNames.push_back(std::to_string(c.id));
    }
    if (options.node || options.snap > 0) {
        lib::MCurveNoder noder;
        noder.SetNode(options.node);
        noder.SetSnapTolerance(options.snap);
        MArray<lib::NODED_PIECE> pieces;
        noder.Run(drawn, out.curves, pieces);
        for (int i = 0; i < out.curves.GetCount(); ++i) {
            const lib::NODED_PIECE& p = pieces[i];
            std::string name = drawnNames[static_cast<size_t>(p.parent)];
            if (p.pieces > 1) name += "(" + std::to_string(p.piece + 1) + ")";
            out.names[out.curves[i].id] = name;
        }
        out.notes.push_back(std::string(options.node ? "noded" : "snapped") + ": " +
                            std::to_string(noder.GetSplits()) + " cuts, " +
                            std::to_string(noder.GetSnapped()) + " end points moved, " +
                            std::to_string(noder.GetDuplicates()) + " duplicate pieces and " +
                            std::to_string(noder.GetDegenerate()) + " of no length dropped");
    } else {
        out.curves = drawn;
        for (int i = 0; i < drawn.GetCount(); ++i) out.names[drawn[i].id] = drawnNames[i];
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
        d.push_back(
            Describe(s.VtexArray, s.CurvArray, s.CurvDirArray, coord, byId, out.names, true));
        for (DM_SURF_SUB& h : s.SubArray)
            d.push_back(
                Describe(h.VtexArray, h.CurvArray, h.CurvDirArray, coord, byId, out.names, false));
        double area = RingArea(d[0].ring), perimeter = 0;
        for (size_t k = 0; k < d.size(); ++k) {
            if (k > 0) area -= RingArea(d[k].ring);
            perimeter += RingLength(d[k].ring);
        }
        for (const DomainLoop& l : d) used.insert(l.ids.begin(), l.ids.end());
        out.domains.push_back(std::move(d));
        out.area.push_back(area);
        out.perimeter.push_back(perimeter);
    }
    for (const auto& [id, c] : byId)
        if (!used.count(id)) out.unused.push_back(id);
    out.openEnds = OpenEnds(out.curves, out.names);
    return true;
}

std::string LoopText(const DomainLoop& l) {
    std::string s;
    for (size_t i = 0; i < l.names.size(); ++i) {
        if (i) s += ' ';
        s += l.names[i];
        s += l.forward[i] ? '+' : '-';
    }
    return s;
}

void PrintDomains(FILE* f, const DrawingDomains& d, const char* indent) {
    for (const std::string& n : d.notes) std::fprintf(f, "%s%s\n", indent, n.c_str());
    const std::string unit = d.units.empty() ? "" : " " + d.units;
    std::fprintf(f, "%s%d curves, %zu domains\n", indent, d.curves.GetCount(), d.domains.size());
    for (size_t i = 0; i < d.domains.size(); ++i) {
        std::fprintf(f, "%sdomain %zu: %s\n", indent, i + 1, LoopText(d.domains[i][0]).c_str());
        for (size_t h = 1; h < d.domains[i].size(); ++h)
            std::fprintf(f, "%s  hole %zu: %s\n", indent, h, LoopText(d.domains[i][h]).c_str());
        std::fprintf(f, "%s  area %s%s, perimeter %s%s\n", indent, Number(d.area[i]).c_str(),
                     d.units.empty() ? "" : (unit + "^2").c_str(), Number(d.perimeter[i]).c_str(),
                     unit.c_str());
    }
    if (!d.unused.empty()) {
        std::fprintf(f, "%sin no domain:", indent);
        for (uint32_t id : d.unused) {
            auto it = d.names.find(id);
            std::fprintf(f, " %s",
                         it != d.names.end() ? it->second.c_str() : std::to_string(id).c_str());
        }
        std::fprintf(f, "\n");
    }
    if (!d.openEnds.empty()) {
        std::fprintf(f, "%sopen ends: %zu\n", indent, d.openEnds.size());
        for (const OpenEnd& e : d.openEnds) {
            std::fprintf(f, "%s  %s at %s: ", indent, e.curve.c_str(), PointText(e.at).c_str());
            if (e.gap < 0)
                std::fprintf(f, "no other open end\n");
            else
                std::fprintf(f, "gap %s%s to %s at %s\n", Number(e.gap).c_str(), unit.c_str(),
                             e.otherCurve.c_str(), PointText(e.other).c_str());
        }
    }
}

bool WriteDomainSvg(const std::string& path, const DrawingDomains& d) {
    std::vector<SvgShape> shapes;
    MColorGenerator colours(12345);
    for (const std::vector<DomainLoop>& domain : d.domains) {
        const uint32_t c = colours.GetNextColor();  // 0x00BBGGRR
        char rgb[8];
        std::snprintf(rgb, sizeof rgb, "#%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF,
                      (c >> 16) & 0xFF);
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
        auto name = d.names.find(c.id);
        labels.push_back(
            {Middle(c.points), name != d.names.end() ? name->second : std::to_string(c.id)});
    }
    return WriteSvg(path, shapes, labels);
}

}  // namespace zel::tool
