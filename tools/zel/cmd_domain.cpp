// zel domain make: the closed domains of a drawing read from a curve file, printed
// as curve ids and optionally drawn as an SVG picture.
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "domains.h"

namespace {

const char kUsage[] =
    "usage: zel domain make FILE [--svg OUT]\n"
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

int Run(const std::vector<std::string>& args) {
    if (args.empty()) return zel::tool::UsageError("domain", "missing verb (make)");
    if (args[0] != "make")
        return zel::tool::UsageError("domain", "unknown verb '" + args[0] + "' (make)");
    if (args.size() > 1 && zel::tool::WantsHelp({args[1]})) return std::printf("%s", kUsage), 0;
    std::string file, svg;
    bool haveSvg = false;
    for (size_t i = 1; i < args.size(); ++i) {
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

    zel::tool::DrawingDomains d;
    std::string error;
    if (!zel::tool::BuildDrawingDomains(file, d, error)) {
        std::fprintf(stderr, "zel domain: %s: %s\n", file.c_str(), error.c_str());
        return 1;
    }
    zel::tool::PrintDomains(stdout, d);
    if (haveSvg && !zel::tool::WriteDomainSvg(svg, d)) {
        std::fprintf(stderr, "zel domain: cannot write '%s'\n", svg.c_str());
        return 1;
    }
    return 0;
}

zel::tool::Command::Registrar reg{
    {"domain", "closed domains of a drawing read from a curve file", kUsage, Run}};

}  // namespace
