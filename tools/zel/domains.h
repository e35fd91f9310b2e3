// The closed domains of a drawing read from a curve file, as the zel front
// end prints and draws them (zel domain, zel demo).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "svg.h"
#include "zel/frame/MArray.h"
#include "zel/region/curve_file.h"

namespace zel::tool {

// One loop of a domain: its curves in walking order, whether each is walked
// from its first point to its last, and the closed polyline it traces.
struct DomainLoop {
    std::vector<uint32_t> ids;
    std::vector<bool> forward;
    std::vector<SvgPoint> ring;
};

struct DrawingDomains {
    MArray<lib::DM_CURVE> curves;
    // Each domain: its outer loop (counter-clockwise), then its holes.
    std::vector<std::vector<DomainLoop>> domains;
    std::vector<uint32_t> unused;  // ids of curves in no domain, ascending
};

// Reads the curve file and builds its domains. False with error set when the
// file cannot be read or is malformed.
bool BuildDrawingDomains(const std::string& file, DrawingDomains& out, std::string& error);

// "1+ 2- 3+": the loop's curve ids, + walked forward, - backward.
std::string LoopText(const DomainLoop& loop);

// The counts, each domain with its holes and the curves in no domain, one
// line each, every line starting with indent.
void PrintDomains(FILE* f, const DrawingDomains& d, const char* indent = "");

// Faces filled (holes cut out), curves drawn over them and labelled with
// their ids; curves in no domain dashed. False when path cannot be written.
bool WriteDomainSvg(const std::string& path, const DrawingDomains& d);

}  // namespace zel::tool
