// The domains of a drawing as "zel domain make" reports them for people (a
// table, one row a domain) and for scripts (JSON). The curve lists of each
// loop are in PrintDomains (domains.h).
#pragma once
#include <cstdio>
#include <string>

#include "domains.h"

namespace zel::tool {

// The notes, the counts, then a table: domain number (as in every other
// listing and the picture), area (holes subtracted), perimeter (holes
// included), number of holes, number of curves; then how many curves are in
// no domain and how many curve ends are open.
void PrintDomainTable(FILE* f, const DrawingDomains& d);

// Everything as one JSON object: file, units, notes, the curve count, each
// domain with its area, perimeter and loops (curve names and directions),
// the curves in no domain and the open ends.
std::string DomainsJson(const std::string& file, const DrawingDomains& d);

}  // namespace zel::tool
