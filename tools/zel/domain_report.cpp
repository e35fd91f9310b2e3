/*
 * Renders a DrawingDomains two ways: PrintDomainTable writes a fixed-width text table and
 * DomainsJson builds one JSON string by hand. Both index the area and perimeter vectors by the
 * same position as the geometry's domains, so each vector must hold one entry per domain. Curve
 * names come from CurveName, which falls back to the id. Small helpers format the numbers: a fixed
 * count of decimals per column for people, and 17 significant digits or null for JSON.
 */
#include "domain_report.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "zel/util/json_text.h"

namespace zel::tool {

namespace {

std::string Fixed(double v, int digits) {
    // If the text is longer than the buffer, snprintf cuts it off instead of writing past the end.
    char t[64];
    std::snprintf(t, sizeof t, "%.*f", digits, v);
    return t;
}

// Digits after the point that show a value of this size to about 7
// significant digits, for one column.
int ColumnDigits(const std::vector<double>& values) {
    double largest = 0;
    for (double v : values) largest = std::max(largest, std::fabs(v));
    // Digits before the point of the largest magnitude: 123.4 gives floor(2.09)+1 = 3, so 7-3 = 4
    // decimals ("123.4000"). Anything below 1 counts as one digit, giving 6 decimals. 5e7 gives 8,
    // and the clamp turns -1 into 0.
    const int before = largest >= 1 ? static_cast<int>(std::floor(std::log10(largest))) + 1 : 1;
    return std::clamp(7 - before, 0, 6);
}

// A number for JSON: shortest round-trip form, null when not finite.
std::string JsonNumber(double v) {
    if (!std::isfinite(v)) return "null";
    char t[32];
    // Seventeen significant digits are enough for any double to read back as the same value.
    std::snprintf(t, sizeof t, "%.17g", v);
    return t;
}

}  // namespace

void PrintDomainTable(FILE* f, const DrawingDomains& d) {
    for (const std::string& n : d.notes) std::fprintf(f, "%s\n", n.c_str());
    // The domain count comes from the geometry, and d.area and d.perimeter are read at the same
    // indices.
    const size_t domains = static_cast<size_t>(d.geometry.GetCount());
    std::fprintf(f, "%d curves, %zu domains\n", d.curves.GetCount(), domains);
    if (domains > 0) {
        const std::string unit = d.units.empty() ? "" : " " + d.units;
        const std::string areaHead = "area" + (d.units.empty() ? "" : " [" + d.units + "^2]");
        const std::string lengthHead = "perimeter" + (d.units.empty() ? "" : " [" + d.units + "]");
        // The digits are chosen once per column, so every row of a column has the same number of
        // decimals and the points line up.
        const int areaDigits = ColumnDigits(d.area), lengthDigits = ColumnDigits(d.perimeter);
        std::vector<std::string> areas, lengths;
        // Widths start at the header widths, so a header longer than every value still fits its
        // column.
        size_t areaWidth = areaHead.size(), lengthWidth = lengthHead.size();
        for (size_t i = 0; i < domains; ++i) {
            areas.push_back(Fixed(d.area[i], areaDigits));
            lengths.push_back(Fixed(d.perimeter[i], lengthDigits));
            areaWidth = std::max(areaWidth, areas.back().size());
            lengthWidth = std::max(lengthWidth, lengths.back().size());
        }
        // The number column is at least 6 wide (the width of "domain") and grows with the digit
        // count of the largest number: 1234567 domains give 7.
        const int numberWidth = std::max<int>(6, static_cast<int>(std::to_string(domains).size()));
        std::fprintf(f, "%*s  %*s  %*s  %5s  %6s\n", numberWidth, "domain", static_cast<int>(areaWidth),
                     areaHead.c_str(), static_cast<int>(lengthWidth), lengthHead.c_str(), "holes", "curves");
        for (size_t i = 0; i < domains; ++i) {
            const lib::DM_DOMAIN_SHAPE& shape = d.geometry.GetDomain(static_cast<int>(i));
            // Counts ring entries over the outer ring and every hole of the domain.
            size_t curves = static_cast<size_t>(shape.outer.curves.GetCount());
            for (const lib::DM_RING& h : shape.holes) curves += static_cast<size_t>(h.curves.GetCount());
            std::fprintf(f, "%*zu  %*s  %*s  %5zu  %6zu\n", numberWidth, i + 1, static_cast<int>(areaWidth),
                         areas[i].c_str(), static_cast<int>(lengthWidth), lengths[i].c_str(),
                         static_cast<size_t>(shape.holes.GetCount()), curves);
        }
    }
    if (!d.unused.empty())
        std::fprintf(f, "in no domain: %zu curves (--curves names them)\n", d.unused.size());
    if (!d.openEnds.IsEmpty())
        std::fprintf(f, "open ends: %d (--curves lists them with their gaps)\n", d.openEnds.GetCount());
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
    for (int i = 0; i < d.geometry.GetCount(); ++i) {
        const lib::DM_DOMAIN_SHAPE& shape = d.geometry.GetDomain(i);
        if (i) j += ",";
        // Domains are numbered from 1, as in the table and the pictures.
        j += "\n{\"domain\":" + std::to_string(i + 1) + ",\"area\":" + JsonNumber(d.area[i]) +
             ",\"perimeter\":" + JsonNumber(d.perimeter[i]) +
             ",\"holes\":" + std::to_string(shape.holes.GetCount()) + ",\"loops\":[";
        // k runs to the hole count inclusive: k = 0 is the outer ring and k = 1..n are the holes.
        // So "loops" holds 1 + holes arrays, with the outer ring first.
        for (int k = 0; k <= shape.holes.GetCount(); ++k) {
            const lib::DM_RING& ring = k ? shape.holes[k - 1] : shape.outer;
            j += k ? ",[" : "[";
            for (int c = 0; c < ring.curves.GetCount(); ++c) {
                if (c) j += ",";
                j += "{\"curve\":";
                AppendJsonString(j, CurveName(d, ring.curves[c].id));
                j += ring.curves[c].forward ? ",\"forward\":true}" : ",\"forward\":false}";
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
    for (int i = 0; i < d.openEnds.GetCount(); ++i) {
        const lib::DM_OPEN_END& e = d.openEnds[i];
        j += i ? ",\n{\"curve\":" : "\n{\"curve\":";
        AppendJsonString(j, CurveName(d, e.curve));
        j += ",\"at\":[" + JsonNumber(e.at.x) + "," + JsonNumber(e.at.y) + "]";
        // A negative gap marks an end with no other open end to pair with, so "gap", "to" and
        // "toAt" are left out for it.
        if (e.gap >= 0) {
            j += ",\"gap\":" + JsonNumber(e.gap) + ",\"to\":";
            AppendJsonString(j, CurveName(d, e.otherCurve));
            j += ",\"toAt\":[" + JsonNumber(e.other.x) + "," + JsonNumber(e.other.y) + "]";
        }
        j += "}";
    }
    j += "]}\n";
    return j;
}

}  // namespace zel::tool
