#include "domain_report.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "zel/util/json_text.h"

namespace zel::tool {

namespace {

std::string Fixed(double v, int digits) {
    char t[64];
    std::snprintf(t, sizeof t, "%.*f", digits, v);
    return t;
}

// Digits after the point that show a value of this size to about 7
// significant digits, for one column.
int ColumnDigits(const std::vector<double>& values) {
    double largest = 0;
    for (double v : values) largest = std::max(largest, std::fabs(v));
    const int before = largest >= 1 ? static_cast<int>(std::floor(std::log10(largest))) + 1 : 1;
    return std::clamp(7 - before, 0, 6);
}

// A number for JSON: shortest round-trip form, null when not finite.
std::string JsonNumber(double v) {
    if (!std::isfinite(v)) return "null";
    char t[32];
    std::snprintf(t, sizeof t, "%.17g", v);
    return t;
}

std::string CurveName(const DrawingDomains& d, uint32_t id) {
    auto it = d.names.find(id);
    return it != d.names.end() ? it->second : std::to_string(id);
}

}  // namespace

void PrintDomainTable(FILE* f, const DrawingDomains& d) {
    for (const std::string& n : d.notes) std::fprintf(f, "%s\n", n.c_str());
    std::fprintf(f, "%d curves, %zu domains\n", d.curves.GetCount(), d.domains.size());
    if (!d.domains.empty()) {
        const std::string unit = d.units.empty() ? "" : " " + d.units;
        const std::string areaHead = "area" + (d.units.empty() ? "" : " [" + d.units + "^2]");
        const std::string lengthHead = "perimeter" + (d.units.empty() ? "" : " [" + d.units + "]");
        const int areaDigits = ColumnDigits(d.area), lengthDigits = ColumnDigits(d.perimeter);
        std::vector<std::string> areas, lengths;
        size_t areaWidth = areaHead.size(), lengthWidth = lengthHead.size();
        for (size_t i = 0; i < d.domains.size(); ++i) {
            areas.push_back(Fixed(d.area[i], areaDigits));
            lengths.push_back(Fixed(d.perimeter[i], lengthDigits));
            areaWidth = std::max(areaWidth, areas.back().size());
            lengthWidth = std::max(lengthWidth, lengths.back().size());
        }
        const int numberWidth = std::max<int>(6, static_cast<int>(std::to_string(d.domains.size()).size()));
        std::fprintf(f, "%*s  %*s  %*s  %5s  %6s\n", numberWidth, "domain", static_cast<int>(areaWidth),
                     areaHead.c_str(), static_cast<int>(lengthWidth), lengthHead.c_str(), "holes", "curves");
        for (size_t i = 0; i < d.domains.size(); ++i) {
            size_t curves = 0;
            for (const DomainLoop& l : d.domains[i]) curves += l.ids.size();
            std::fprintf(f, "%*zu  %*s  %*s  %5zu  %6zu\n", numberWidth, i + 1, static_cast<int>(areaWidth),
                         areas[i].c_str(), static_cast<int>(lengthWidth), lengths[i].c_str(),
                         d.domains[i].size() - 1, curves);
        }
    }
    if (!d.unused.empty())
        std::fprintf(f, "in no domain: %zu curves (--curves names them)\n", d.unused.size());
    if (!d.openEnds.empty())
        std::fprintf(f, "open ends: %zu (--curves lists them with their gaps)\n", d.openEnds.size());
}

std::string DomainsJson(const std::string& file, const DrawingDomains& d) {
    using zel::lib::AppendJsonString;
    std::string j = "{\"file\":";
    AppendJsonString(j, file);
    j += ",\"units\":";
    AppendJsonString(j, d.units);
    j += ",\"notes\":[";
    for (size_t i = 0; i < d.notes.size(); ++i) {
        if (i) j += ",";
        AppendJsonString(j, d.notes[i]);
    }
    j += "],\"curves\":" + std::to_string(d.curves.GetCount()) + ",\"domains\":[";
    for (size_t i = 0; i < d.domains.size(); ++i) {
        if (i) j += ",";
        j += "\n{\"domain\":" + std::to_string(i + 1) + ",\"area\":" + JsonNumber(d.area[i]) +
             ",\"perimeter\":" + JsonNumber(d.perimeter[i]) +
             ",\"holes\":" + std::to_string(d.domains[i].size() - 1) + ",\"loops\":[";
        for (size_t k = 0; k < d.domains[i].size(); ++k) {
            const DomainLoop& l = d.domains[i][k];
            j += k ? ",[" : "[";
            for (size_t c = 0; c < l.names.size(); ++c) {
                if (c) j += ",";
                j += "{\"curve\":";
                AppendJsonString(j, l.names[c]);
                j += l.forward[c] ? ",\"forward\":true}" : ",\"forward\":false}";
            }
            j += "]";
        }
        j += "]}";
    }
    j += "],\n\"inNoDomain\":[";
    for (size_t i = 0; i < d.unused.size(); ++i) {
        if (i) j += ",";
        AppendJsonString(j, CurveName(d, d.unused[i]));
    }
    j += "],\n\"openEnds\":[";
    for (size_t i = 0; i < d.openEnds.size(); ++i) {
        const OpenEnd& e = d.openEnds[i];
        j += i ? ",\n{\"curve\":" : "\n{\"curve\":";
        AppendJsonString(j, e.curve);
        j += ",\"at\":[" + JsonNumber(e.at.x) + "," + JsonNumber(e.at.y) + "]";
        if (e.gap >= 0) {
            j += ",\"gap\":" + JsonNumber(e.gap) + ",\"to\":";
            AppendJsonString(j, e.otherCurve);
            j += ",\"toAt\":[" + JsonNumber(e.other.x) + "," + JsonNumber(e.other.y) + "]";
        }
        j += "}";
    }
    j += "]}\n";
    return j;
}

}  // namespace zel::tool
