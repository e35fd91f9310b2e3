// zel domain mesh: the domains of a drawing meshed into quality triangles,
// with the mesh's figures printed and the mesh written to a file and drawn.
#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "args.h"
#include "command.h"
#include "domains.h"
#include "zel/mesh/MMesher.h"
#include "zel/mesh/mesh_input.h"
#include "zel/mesh/mesh_io.h"

namespace zel::tool {

namespace {

// RunDomainMesh prints this text for help. Its reading options are the ones ParseDrawingOption
// shares with zel domain make.
const char kMeshUsage[] =
    "usage: zel domain mesh FILE [--node] [--snap TOL] [--layer NAME]... [--chord TOL]\n"
    "                            [--min-angle DEG] [--max-area A | --size H]\n"
    "                            [--order 1|2] [--out OUT] [--svg OUT]\n"
    "\n"
    "Reads the drawing as zel domain make does (same reading options), builds its\n"
    "closed domains and meshes them all at once into triangles, so that domains\n"
    "sharing a side share its nodes. Prints the node and element counts, the\n"
    "smallest angle of all triangles and the mean of each triangle's smallest\n"
    "angle, how many triangles miss the angle bound (and how many of those sit\n"
    "next to a sharper corner of the drawing, where the bound cannot be met),\n"
    "and the time the meshing took.\n"
    "\n"
    "options:\n"
    "  --min-angle DEG  smallest angle to reach in every triangle, 0 to 60\n"
    "                   (default 20; refinement is guaranteed to end up to\n"
    "                   about 30; 0 for no refinement by angle)\n"
    "  --max-area A     largest triangle area\n"
    "  --size H         longest triangle side (instead of --max-area)\n"
    "  --order 1|2      3-node (default) or 6-node triangles; the mid-side nodes\n"
    "                   of sides on arcs, circles and bulges lie on the arc\n"
    "  --out OUT        write the mesh: OUT.msh (Gmsh 4.1, physical groups\n"
    "                   \"domain N\" and \"curve ID\"), OUT.vtu (VTK, cell data\n"
    "                   domain and quality) or OUT.txt (docs/mesh-table.md)\n"
    "  --svg OUT        draw the mesh over the domains into the SVG file OUT\n"
    "\n"
    "Domains are numbered as zel domain make lists them; curve ids are those of\n"
    "the curves given to the domain maker (after --node or --snap: the pieces).\n"
    "\n"
    "Exit codes: 0 done (also when some triangles miss the bound: see the\n"
    "figures), 1 the file cannot be read, has no closed domain, cannot be meshed,\n"
    "or OUT cannot be written, 2 bad arguments.\n";

// Every usage error of this verb goes through here, so the messages are prefixed with "domain
// mesh".
int Usage(const std::string& message) { return UsageError("domain mesh", message); }

// The tail is compared case-insensitively, but only the characters of s are lowercased, so tail
// must be given in lowercase: "OUT.MSH" against ".msh" is true. A tail longer than s is false.
bool EndsWith(const std::string& s, const char* tail) {
    const std::string t = tail;
    if (s.size() < t.size()) return false;
    for (size_t i = 0; i < t.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - t.size() + i])) != t[i])
            return false;
    return true;
}

}  // namespace

// The mesh is made from d.geometry and d.tags in one mesher run. outcome is filled only when the
// method returns true, and on false, error holds the reason.
bool MeshDomains(const DrawingDomains& d, const MeshSettings& settings, lib::MMesh& mesh,
                 MeshOutcome& outcome, std::string& error) {
    if (d.geometry.GetCount() == 0) {
        error = "no closed domain to mesh (see zel domain make)";
        return false;
    }
    // The clock starts after reading, so the time covers only the adding of domains and the
    // meshing.
    const auto start = std::chrono::steady_clock::now();
    lib::MMesher mesher;
    mesher.SetMinAngle(settings.minAngle);
    mesher.SetMaxArea(settings.maxArea);
    mesher.SetMaxEdge(settings.maxEdge);
    mesher.SetOrder(settings.order);
    // Short-circuit evaluation means Run is not called when the domains cannot be added, and in
    // both cases the mesher's own error text is reported.
    if (!lib::add_mesh_domains(mesher, d.geometry, d.tags) || !mesher.Run(mesh)) {
        error = mesher.GetError().GetString();
        return false;
    }
    outcome.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    outcome.report = mesher.GetReport();
    return true;
}

void PrintMeshOutcome(FILE* f, const DrawingDomains& d, const MeshSettings& settings,
                      const lib::MMesh& mesh, const MeshOutcome& outcome, const char* indent) {
    const lib::MESH_REPORT& r = outcome.report;
    // The zero guard keeps an empty report from dividing by zero. For example, 3 of 200 triangles
    // below the bound give 1.5, printed as 1.500%.
    const double share = r.triangles > 0 ? 100.0 * r.belowBound / r.triangles : 0;
    // Order 2 is reported as 6-node triangles and any other order as 3-node, and the boundary side
    // count is taken from the mesh's edge list.
    std::fprintf(f, "%s%d domains meshed: %d nodes, %d triangles (%d-node), %d boundary sides\n",
                 indent, d.geometry.GetCount(), r.nodes, r.triangles, settings.order == 2 ? 6 : 3,
                 mesh.GetEdges().GetCount());
    std::fprintf(f, "%sangles: smallest %.2f deg, mean smallest %.2f deg\n", indent, r.minAngle,
                 r.meanAngle);
    std::fprintf(f,
                 "%sbelow %g deg: %d of %d triangles (%.3f%%), %d of them next to a sharper "
                 "input corner\n",
                 indent, settings.minAngle, r.belowBound, r.triangles, share,
                 r.belowNearSmallInput);
    // This line and the input line below are printed only when they have something to say, so a
    // clean run shows neither.
    if (r.budgetReached) std::fprintf(f, "%srefinement stopped at the vertex budget\n", indent);
    if (r.mergedPoints || r.splitCrossings)
        std::fprintf(f, "%sinput: %d points merged, %d crossings split\n", indent, r.mergedPoints,
                     r.splitCrossings);
    std::fprintf(f, "%stime: %.3f s\n", indent, outcome.seconds);
}

// This is the one-line caption passed to WriteMeshSvg. snprintf cuts anything past 159 characters,
// so the fixed buffer cannot overflow.
std::string MeshLegend(const MeshSettings& settings, const MeshOutcome& outcome) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "%d triangles (%d-node), smallest angle %.1f deg (bound %g deg)",
                  outcome.report.triangles, settings.order == 2 ? 6 : 3, outcome.report.minAngle,
                  settings.minAngle);
    return line;
}

int RunDomainMesh(const std::vector<std::string>& args) {
    // As in zel domain make, help is noticed only right after the verb.
    if (args.size() > 1 && WantsHelp({args[1]})) return std::printf("%s", kMeshUsage), 0;
    std::string file, out, svg;
    bool haveOut = false, haveSvg = false, haveAngle = false, haveArea = false, haveSize = false,
         haveOrder = false;
    // These are the defaults: a 20 degree bound and 3-node triangles. maxArea and size are used
    // only when their flags were given.
    double minAngle = 20, maxArea = 0, size = 0;
    int order = 1;
    DrawingOptions options;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string why;
        const int taken = ParseDrawingOption(args, i, options, why);
        if (taken < 0) return Usage(why);
        if (taken > 0) continue;
        // A flag that takes a value must have one before its duplicate check, so "--out" as the
        // last word is reported as needing a value.
        const bool takesValue = a == "--min-angle" || a == "--max-area" || a == "--size" ||
                                a == "--order" || a == "--out" || a == "--svg";
        if (takesValue && i + 1 >= args.size()) return Usage(a + " needs a value");
        if (takesValue) {
            // given is bound to the flag of this option. The last arm is reached only by "--svg",
            // because takesValue admits no other word.
            bool& given = a == "--min-angle"  ? haveAngle
                          : a == "--max-area" ? haveArea
                          : a == "--size"     ? haveSize
                          : a == "--order"    ? haveOrder
                          : a == "--out"      ? haveOut
                                              : haveSvg;
            if (given) return Usage(a + " given twice");
            given = true;
        }
        if (a == "--min-angle") {
            // ++i consumes the value, so args[i] in the message is the rejected text. Both ends of
            // 0 to 60 are allowed.
            if (!ParseNumber(args[++i], minAngle) || minAngle < 0 || minAngle > 60)
                return Usage("--min-angle needs degrees from 0 to 60, not '" + args[i] + "'");
        } else if (a == "--max-area") {
            // Writing the test as !(maxArea > 0) also rejects a NaN, which "maxArea <= 0" would
            // let through.
            if (!ParseNumber(args[++i], maxArea) || !(maxArea > 0))
                return Usage("--max-area needs an area > 0, not '" + args[i] + "'");
        } else if (a == "--size") {
            if (!ParseNumber(args[++i], size) || !(size > 0))
                return Usage("--size needs a length > 0, not '" + args[i] + "'");
        } else if (a == "--order") {
            if (!ParseInteger(args[++i], 1, 2, order))
                return Usage("--order needs 1 or 2, not '" + args[i] + "'");
        } else if (a == "--out") {
            out = args[++i];
            // The extension is tested without regard to case, so "mesh.VTU" is accepted.
            if (!EndsWith(out, ".msh") && !EndsWith(out, ".vtu") && !EndsWith(out, ".txt"))
                return Usage("--out needs a name ending in .msh, .vtu or .txt, not '" + out + "'");
        } else if (a == "--svg") {
            svg = args[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage("unknown option '" + a + "'");
        } else if (file.empty()) {
            file = a;
        } else {
            return Usage("takes one drawing, not also '" + a + "'");
        }
    }
    if (file.empty()) return Usage("missing drawing (curve file or .dxf)");
    // This is checked after the loop, so the two flags clash in either order.
    if (haveArea && haveSize) return Usage("--max-area and --size exclude each other");
    const std::string unsuited = CheckDrawingOptions(file, options);
    if (!unsuited.empty()) return Usage(unsuited);

    DrawingDomains d;
    std::string error;
    if (!BuildDrawingDomains(file, options, d, error)) {
        std::fprintf(stderr, "zel domain mesh: %s: %s\n", file.c_str(), error.c_str());
        return 1;
    }
    MeshSettings settings;
    settings.minAngle = minAngle;
    // A setting whose flag was not given is passed as 0.
    settings.maxArea = haveArea ? maxArea : 0;
    settings.maxEdge = haveSize ? size : 0;
    settings.order = order;
    lib::MMesh mesh;
    MeshOutcome outcome;
    if (!MeshDomains(d, settings, mesh, outcome, error)) {
        std::fprintf(stderr, "zel domain mesh: %s: %s\n", file.c_str(), error.c_str());
        return 1;
    }
    // The drawing's notes come before the mesh figures.
    for (const std::string& n : d.notes) std::printf("%s\n", n.c_str());
    PrintMeshOutcome(stdout, d, settings, mesh, outcome);

    // The mesh file is written before the SVG, so a failed write ends with 1 and no picture is
    // drawn.
    if (haveOut) {
        CString why;
        if (!lib::write_mesh_file(out.c_str(), mesh, why)) {
            std::fprintf(stderr, "zel domain mesh: %s\n", why.GetString());
            return 1;
        }
        std::printf("written: %s\n", out.c_str());
    }
    if (haveSvg) {
        if (!WriteMeshSvg(svg, d, mesh, {MeshLegend(settings, outcome)})) {
            std::fprintf(stderr, "zel domain mesh: cannot write '%s'\n", svg.c_str());
            return 1;
        }
        std::printf("drawn: %s\n", svg.c_str());
    }
    return 0;
}

}  // namespace zel::tool
