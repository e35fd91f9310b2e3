// zel region triangulate FILE [--svg OUT]: cuts a polygon read from a text
// file into triangles, prints them and optionally draws them as SVG.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command.h"
#include "svg.h"
#include "zel/platform/file.h"
#include "zel/region/MRgn.h"
#include "zel/region/polygon_text.h"

namespace {

using zel::lib::MRgn;

// Implements the region command, whose only verb is triangulate. Triangulate takes the file and an
// optional SVG path from the arguments, reads the file with a size limit, parses it into points
// and builds an MRgn from them. It prints the triangles the region produced, then, if asked,
// passes the points and the region to the SVG writer. Every failure after argument parsing prints
// one message to stderr and exits 1.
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

int Triangulate(const std::vector<std::string>& args) {
    std::string file, svg;
    // Options and the file may come in any order; other arguments starting with '-' are rejected,
    // but a lone '-' has size 1 and is taken as FILE.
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
    int why = 0;
    // kMaxPolygonTextBytes is passed as the size limit; on failure why receives the code that
    // FileErrorText turns into the message.
    if (!zel::platform::ReadFileBytes(file.c_str(), text, zel::lib::kMaxPolygonTextBytes, &why)) {
        std::fprintf(stderr, "zel region: cannot read %s: %s\n", file.c_str(),
                     zel::platform::FileErrorText(why));
        return 1;
    }
    std::vector<MRgn::tagPOINT> pts;
    int line = 0;
    zel::CString error;
    // On failure line holds the file line the error refers to, so the message reads as FILE:LINE:
    // reason.
    if (!zel::lib::parse_polygon_text(text, pts, line, error)) {
        std::fprintf(stderr, "zel region: %s:%d: %s\n", file.c_str(), line, error.GetString());
        return 1;
    }
    // A successful parse does not by itself guarantee three points, so the count is checked
    // separately before building the region.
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
    // The SVG is written after the triangles are printed, so a write failure still leaves the
    // listing on stdout but exits 1.
    if (!svg.empty() && !zel::tool::WriteTriangulationSvg(svg, pts, rgn)) {
        std::fprintf(stderr, "zel region: cannot write %s\n", svg.c_str());
        return 1;
    }
    return 0;
}

int Run(const std::vector<std::string>& args) {
    if (args.empty()) return zel::tool::UsageError("region", "missing verb (triangulate)");
    // rest drops the verb, so WantsHelp and Triangulate see only the verb's own arguments.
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
