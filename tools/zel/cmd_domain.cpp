// zel domain make: the closed domains of a drawing read from a curve file or a
// DXF drawing, printed with their curves, areas and perimeters, and optionally
// drawn as an SVG picture.
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "args.h"
#include "command.h"
#include "domain_report.h"
#include "domains.h"
#include "progress.h"

namespace {

// Handles `zel domain`: the mesh verb is passed on whole to RunDomainMesh, and make is parsed,
// built and reported here. The reading options shared with the mesh verb are parsed by
// ParseDrawingOption, and the options of this command are parsed in the same loop.
// BuildDrawingDomains then fills one DrawingDomains value while a progress line runs, and the SVG
// is drawn from that value. Only after the progress block ends does one of three reports (table,
// per-domain curve lists or JSON) go to standard output.
const char kUsage[] =
    "usage: zel domain make FILE [--node] [--snap TOL] [--layer NAME]... [--chord TOL]\n"
    "                            [--curves | --json] [--svg OUT]\n"
    "       zel domain mesh FILE ... (see zel domain mesh --help)\n"
    "\n"
    "Reads the curves of a planar drawing from FILE, builds its closed domains and\n"
    "prints a table, one row a domain: its number, area (holes subtracted),\n"
    "perimeter (holes included), holes and curves; then how many curves are in\n"
    "no domain and how many curve ends meet no other curve.\n"
    "\n"
    "With --curves, each domain is listed with its curves instead: those of its\n"
    "outer loop (counter-clockwise), then each hole (clockwise), every curve\n"
    "followed by + when the loop walks it from its first point to its last and -\n"
    "when it walks it the other way; then its area and perimeter. Curves in no\n"
    "domain and curve ends that meet no other curve (with the gap to the nearest\n"
    "such end) are named at the end. With --json, all of it is one JSON object\n"
    "on standard output, for scripts.\n"
    "\n"
    "Work that takes longer than a second shows a progress line on standard\n"
    "error.\n"
    "\n"
    "FILE is a DXF drawing when its name ends in .dxf (ASCII or binary DXF; see\n"
    "docs/dxf.md): lines, arcs, circles, polylines, splines, ellipses and the\n"
    "blocks inserted in model space are read, and curves are named by entity:\n"
    "TYPE#handle, :segment for a polyline segment, @handles of the inserts that\n"
    "placed it. Otherwise FILE is a curve file: one curve a line, an id (1 to\n"
    "4294967295), then x y pairs ('#' starts a comment; see docs/curve-file.md);\n"
    "curves are named by id.\n"
    "\n"
    "options:\n"
    "  --node        split curves where they cross or touch each other, so that\n"
    "                they meet there; pieces are named NAME(1), NAME(2), ...\n"
    "  --snap TOL    join curve ends closer than TOL, and move an end closer than\n"
    "                TOL to another curve onto it\n"
    "  --layer NAME  DXF: read only entities on this layer (given again: several)\n"
    "  --curves      list the curves of every domain instead of the table\n"
    "  --json        print everything as JSON instead of the table\n"
    "  --chord TOL   DXF: keep the chords of curved entities within TOL of them\n"
    "                (default: 1e-4 of the drawing's diagonal)\n"
    "  --svg OUT     also draw the domains into the SVG file OUT: faces filled,\n"
    "                holes cut out, curves labelled with their names; curves that\n"
    "                belong to no domain are drawn dashed\n"
    "\n"
    "Exit codes: 0 done (also when parts of the drawing do not close), 1 the file\n"
    "cannot be read or is malformed, or OUT cannot be written, 2 bad arguments.\n";

int Run(const std::vector<std::string>& args) {
    if (args.empty()) return zel::tool::UsageError("domain", "missing verb (make, mesh)");
    // The verb stays at args[0], because RunDomainMesh starts reading its options at index 1 just
    // as this loop does.
    if (args[0] == "mesh") return zel::tool::RunDomainMesh(args);
    if (args[0] != "make")
        return zel::tool::UsageError("domain", "unknown verb '" + args[0] + "' (make, mesh)");
    // Help is looked for only in the first word after the verb. printf's character count is
    // dropped by the comma operator, so the command exits with 0.
    if (args.size() > 1 && zel::tool::WantsHelp({args[1]})) return std::printf("%s", kUsage), 0;
    std::string file, svg;
    bool haveSvg = false, curves = false, json = false;
    zel::tool::DrawingOptions options;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string why;
        // The reading options shared with the mesh verb are tried first. A negative result carries
        // its reason in why, and a positive one means the word was a reading option, so the other
        // tests are skipped.
        const int taken = zel::tool::ParseDrawingOption(args, i, options, why);
        if (taken < 0) return zel::tool::UsageError("domain", why);
        if (taken > 0) continue;
        if (a == "--svg") {
            if (i + 1 >= args.size()) return zel::tool::UsageError("domain", a + " needs a value");
            if (haveSvg) return zel::tool::UsageError("domain", "--svg given twice");
            svg = args[++i];
            haveSvg = true;
        } else if (a == "--curves") {
            curves = true;
        } else if (a == "--json") {
            json = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return zel::tool::UsageError("domain", "unknown option '" + a + "'");
        } else if (file.empty()) {
            file = a;
        } else {
            return zel::tool::UsageError("domain", "takes one drawing, not also '" + a + "'");
        }
    }
    if (file.empty())
        return zel::tool::UsageError("domain", "missing drawing (curve file or .dxf)");
    // A non-empty text names an option that does not suit this kind of file, and it becomes a
    // usage error before anything is read.
    const std::string unsuited = zel::tool::CheckDrawingOptions(file, options);
    if (!unsuited.empty()) return zel::tool::UsageError("domain", unsuited);

    // This is checked after the loop, so the order of the two flags on the command line does not
    // matter.
    if (curves && json) return zel::tool::UsageError("domain", "give either --curves or --json");
    // The table names no curve, and nothing here meshes.
    options.names = curves || json || haveSvg;
    options.tags = false;

    zel::tool::DrawingDomains d;
    std::string error;
    {
        // The progress object lives only in this block, so its line on standard error is done with
        // before any report is printed.
        zel::tool::Progress progress("zel domain");
        // The lambda holds progress by reference, and options is not used again once this block
        // has ended.
        options.step = [&](const std::string& what) { progress.Step(what); };
        if (!zel::tool::BuildDrawingDomains(file, options, d, error)) {
            std::fprintf(stderr, "zel domain: %s: %s\n", file.c_str(), error.c_str());
            return 1;
        }
        if (haveSvg) {
            progress.Step("drawing " + svg);
            // A failed SVG write ends with 1 even though the domains were built, as the usage text
            // promises.
            if (!zel::tool::WriteDomainSvg(svg, d)) {
                std::fprintf(stderr, "zel domain: cannot write '%s'\n", svg.c_str());
                return 1;
            }
        }
    }
    if (json)
        std::fputs(zel::tool::DomainsJson(file, d).c_str(), stdout);
    else if (curves)
        zel::tool::PrintDomains(stdout, d);
    else
        zel::tool::PrintDomainTable(stdout, d);
    zel::tool::KeepUntilExit(std::move(d));  // the command ends here
    return 0;
}

// This object is built during static initialization and hands the command's name, summary, usage
// text and Run to Command::Registrar.
zel::tool::Command::Registrar reg{
    {"domain", "closed domains of a drawing (curve file or DXF), and their meshes", kUsage, Run}};

}  // namespace
