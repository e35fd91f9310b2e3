// zel region triangulate FILE [--svg OUT]: cuts a polygon read from a text
// file into triangles, prints them and optionally draws them as SVG.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "command.h"
#include "zel/region/MRgn.h"
#include "zel/region/polygon_text.h"

namespace {

using zel::lib::MRgn;

const char kUsage[] =
    "usage: zel region triangulate FILE [--svg OUT]\n"
    "\n"
    "Reads a simple polygon from FILE, cuts it into triangles by ear clipping\n"
    "and prints them, one triangle a line: \"ax ay  bx by  cx cy\", corners in\n"
    "counter-clockwise order, after a header line \"# N vertices, M triangles\".\n"
    "\n"
    "FILE holds one vertex per line, \"x y\": two decimal numbers separated by\n"
    "spaces, tabs or one comma. Blank lines are skipped and '#' starts a\n"
    "comment. The ring closes by itself: do not repeat the first vertex at the\n"
    "end. The vertices may run either way round.\n"
    "\n"
    "options:\n"
    "  --svg OUT   also write an SVG picture of the polygon and its triangles\n"
    "\n"
    "exit status: 0 done, 1 unreadable or malformed file or a polygon that\n"
    "cannot be triangulated (not simple, or zero area), 2 bad arguments.\n";

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Drawing coordinates: y turned upwards, the longer side 800 units.
struct View {
    double minx, maxy, scale, pad;
    double X(double x) const { return pad + (x - minx) * scale; }
    double Y(double y) const { return pad + (maxy - y) * scale; }
};

bool WriteSvg(const std::string& path, const std::vector<MRgn::tagPOINT>& pts, const MRgn& rgn) {
    MRgn::tagRECT b;
    rgn.GetRgnBound(&b);
    const double w = b.maxx - b.minx, h = b.maxy - b.miny, side = std::max(w, h);
    const View v{b.minx, b.maxy, side > 0 ? 800.0 / side : 1.0, 20.0};
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fprintf(f,
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
                 "viewBox=\"0 0 %.3f %.3f\">\n"
                 "<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n",
                 w * v.scale + 2 * v.pad, h * v.scale + 2 * v.pad, w * v.scale + 2 * v.pad,
                 h * v.scale + 2 * v.pad);
    std::fprintf(
        f,
        "<g fill=\"#cfe3f7\" stroke=\"#4a7fb5\" stroke-width=\"1\" stroke-linejoin=\"round\">\n");
    for (const auto& t : rgn.GetTriangles())
        std::fprintf(f, "<polygon points=\"%.3f,%.3f %.3f,%.3f %.3f,%.3f\"/>\n", v.X(t.a.x),
                     v.Y(t.a.y), v.X(t.b.x), v.Y(t.b.y), v.X(t.c.x), v.Y(t.c.y));
    std::fprintf(f,
                 "</g>\n<polygon fill=\"none\" stroke=\"#1b2a3a\" stroke-width=\"3\" "
                 "stroke-linejoin=\"round\" points=\"");
    for (const auto& p : pts) std::fprintf(f, "%.3f,%.3f ", v.X(p.x), v.Y(p.y));
    std::fprintf(f, "\"/>\n<g fill=\"#c0392b\">\n");
    for (const auto& p : pts)
        std::fprintf(f, "<circle cx=\"%.3f\" cy=\"%.3f\" r=\"4\"/>\n", v.X(p.x), v.Y(p.y));
    std::fprintf(f, "</g>\n</svg>\n");
    const bool ok = !std::ferror(f);
    return std::fclose(f) == 0 && ok;
}

int Triangulate(const std::vector<std::string>& args) {
    std::string file, svg;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--svg") {
            if (i + 1 >= args.size())
                return zel::tool::UsageError("region", "--svg needs an output file");
            svg = args[++i];
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            return zel::tool::UsageError("region", "unknown option '" + args[i] + "'");
        } else if (file.empty()) {
            file = args[i];
        } else {
            return zel::tool::UsageError("region", "triangulate takes one FILE");
        }
    }
    if (file.empty()) return zel::tool::UsageError("region", "triangulate needs a FILE");

    std::string text;
    if (!ReadFile(file, text)) {
        std::fprintf(stderr, "zel region: cannot read %s: %s\n", file.c_str(),
                     std::strerror(errno));
        return 1;
    }
    std::vector<MRgn::tagPOINT> pts;
    int line = 0;
    zel::CString error;
    if (!zel::lib::parse_polygon_text(text, pts, line, error)) {
        std::fprintf(stderr, "zel region: %s:%d: %s\n", file.c_str(), line, error.GetString());
        return 1;
    }
    if (pts.size() < 3) {
        std::fprintf(stderr, "zel region: %s: a polygon needs at least 3 vertices, found %zu\n",
                     file.c_str(), pts.size());
        return 1;
    }
    MRgn rgn;
    if (!rgn.CreatePolygonRgn(pts.data(), static_cast<int>(pts.size()))) {
        std::fprintf(
            stderr,
            "zel region: %s: the polygon cannot be triangulated (not simple, or zero area)\n",
            file.c_str());
        return 1;
    }
    const auto& tris = rgn.GetTriangles();
    std::printf("# %zu vertices, %zu triangles\n", pts.size(), tris.size());
    for (const auto& t : tris)
        std::printf("%.17g %.17g  %.17g %.17g  %.17g %.17g\n", t.a.x, t.a.y, t.b.x, t.b.y, t.c.x,
                    t.c.y);
    if (!svg.empty() && !WriteSvg(svg, pts, rgn)) {
        std::fprintf(stderr, "zel region: cannot write %s\n", svg.c_str());
        return 1;
    }
    return 0;
}

int Run(const std::vector<std::string>& args) {
    if (args.empty()) return zel::tool::UsageError("region", "missing verb (triangulate)");
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "triangulate") {
        if (zel::tool::WantsHelp(rest)) {
            std::printf("%s", kUsage);
            return 0;
        }
        return Triangulate(rest);
    }
    return zel::tool::UsageError("region", "unknown verb '" + args[0] + "'");
}

zel::tool::Command::Registrar reg{
    {"region", "triangulate a polygon read from a text file", kUsage, Run}};

}  // namespace
