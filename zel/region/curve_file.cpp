// Curve files: reading the text format of curve_file.h.
#include "zel/region/curve_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "zel/platform/file.h"
#include "zel/region/field_text.h"

namespace zel::lib {

namespace {

// Splits a line into its fields, up to a comment.
void Fields(std::string_view line, std::vector<std::string_view>& out) {
    out.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        // A '#' ends the line even when it touches a field: "5 1#x" gives the fields "5" and "1",
        // because the inner scan stops at '#' and this test then breaks.
        if (i >= line.size() || line[i] == '#') break;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '#') ++j;
        out.push_back(line.substr(i, j - i));
        i = j;
    }
}

bool ParseId(std::string_view f, uint32_t& id) {
    if (f.empty() || f[0] < '0' || f[0] > '9') return false;
    uint64_t v = 0;
    for (char c : f) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
        // The check after each digit keeps v below 2^32 before the next multiply, so it cannot
        // overflow. Leading zeros pass ("007" is 7), and the value 0 is refused below.
        if (v > 0xFFFFFFFFull) return false;
    }
    if (v == 0) return false;
    id = static_cast<uint32_t>(v);
    return true;
}

// Decimal numbers only, independent of the process locale.
bool ParseCoord(std::string_view f, double& x) {
    if (f.empty()) return false;
    for (char c : f)
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'))
            return false;
    std::string_view body = f[0] == '+' ? f.substr(1) : f;
    // from_chars takes no '+', so one '+' is dropped first. "+2" reads as 2, while "+", "++1" and
    // "+-1" are refused.
    if (body.empty() || body[0] == '+' || (f[0] == '+' && body[0] == '-')) return false;
    auto r = std::from_chars(body.data(), body.data() + body.size(), x, std::chars_format::general);
    // The whole field must be used: "1e" stops after "1" and is refused. Out-of-range text such as
    // "1e400" fails through ec.
    return r.ec == std::errc() && r.ptr == body.data() + body.size() && std::isfinite(x);
}

}  // namespace

// Reads in two passes: the first checks ids and counts curves and points
// (nothing but ids and lines kept), so that the budget is checked before
// anything is allocated and the result is sized once; the second reads the
// coordinates into it. Errors are reported for the first faulty line either
// pass finds.
int read_curve_text(std::string_view text, zel::MArray<DM_CURVE>& curves, zel::CString& error) {
    curves.RemoveAll();
    error.Empty();
    struct Line {
        std::string_view text;
        int number;
    };
    // Line numbers count every line, blank or comment-only included, so they match the file. A
    // last line with no '\n' is still read, and a trailing '\n' adds no empty line. A false return
    // from f stops the walk.
    auto lines = [&](auto&& f) {
        size_t pos = 0;
        int lineNo = 0;
        while (pos < text.size()) {
            const size_t nl = text.find('\n', pos);
            std::string_view line =
                text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
            pos = nl == std::string_view::npos ? text.size() : nl + 1;
            ++lineNo;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (!f(Line{line, lineNo})) return;
        }
    };
    // Emptying the curves here means a caller never sees a partly filled result next to an error.
    auto fail = [&](int line, const std::string& msg) {
        curves.RemoveAll();
        error.Format("line %d: %s", line, msg.c_str());
        return 0;
    };

    // Pass 1: ids, curves and points up to the first line whose fields are
    // wrong.
    std::vector<std::pair<uint32_t, int>> ids;  // id, line
    int badLine = 0;
    std::string badText;
    double points = 0;
    std::vector<std::string_view> f;
    lines([&](const Line& l) {
        if (l.text.find('\0') != std::string_view::npos) {
            badLine = l.number, badText = "contains a zero byte";
            return false;
        }
        Fields(l.text, f);
        if (f.empty()) return true;
        uint32_t id = 0;
        if (!ParseId(f[0], id)) {
            badLine = l.number;
            badText =
                "the id '" + QuoteField(f[0]) + "' is not a whole number from 1 to 4294967295";
            return false;
        }
        // Example: "7 0 0 1" has 3 coordinates and is odd, while "7 0 0" has 2 and is too short.
        const size_t coords = f.size() - 1;
        if (coords % 2 != 0) {
            badLine = l.number,
            badText = "odd number of coordinates (" + std::to_string(coords) + ")";
            return false;
        }
        if (coords < 4) {
            badLine = l.number, badText = "a curve needs two points (id, then x y x y ...)";
            return false;
        }
        ids.push_back({id, l.number});
        points += static_cast<double>(coords / 2);
        return true;
    });
    // The first id used twice, by the line of its second use.
    std::vector<std::pair<uint32_t, int>> sorted(ids);
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i].first != sorted[i - 1].first) continue;
        const size_t first = i - 1;
        // The smaller line wins between a duplicate and a field error from pass 1, so the earliest
        // fault is reported.
        if (badLine == 0 || sorted[i].second < badLine) {
            badLine = sorted[i].second;
            badText = "the id " + std::to_string(sorted[i].first) + " is already used on line " +
                      std::to_string(sorted[first].second);
        }
        while (i + 1 < sorted.size() && sorted[i + 1].first == sorted[first].first) ++i;
    }
    // The sorted copy is freed before pass 2 allocates the curves.
    std::vector<std::pair<uint32_t, int>>().swap(sorted);
    size_t count = ids.size();
    while (badLine > 0 && count > 0 && ids[count - 1].second >= badLine) --count;

    const double need = static_cast<double>(count) * kCurveFileBytesPerCurve +
                        points * static_cast<double>(sizeof(DM_VTEX));
    // Example: 1 MB of text gives 16 MB, which is raised to the 64 MB floor.
    const double budget = std::clamp(static_cast<double>(text.size()) * kCurveFileMemoryPerByte,
                                     static_cast<double>(kCurveFileMemoryFloor),
                                     static_cast<double>(kCurveFileMemoryCeiling));
    if (need > budget) {
        char t[128];
        std::snprintf(t, sizeof t, "the curves need about %.0f MB, more than the %.0f MB allowed",
                      need / 1e6, budget / 1e6);
        error = t;
        // The curves were already emptied at the start, and this message carries no line number.
        return 0;
    }

    // Pass 2: the coordinates, into a result sized once.
    curves.SetSize(static_cast<int>(count));
    size_t k = 0;
    int coordLine = 0;
    std::string coordText;
    lines([&](const Line& l) {
        // Pass 2 skips blank lines just as pass 1 did, so the k-th curve line matches ids[k-1]. It
        // stops at the first faulty line.
        if (k >= count) return false;
        Fields(l.text, f);
        if (f.empty()) return true;
        DM_CURVE& c = curves[static_cast<int>(k++)];
        c.id = ids[k - 1].first;
        c.line = l.number;
        c.points.SetSize(static_cast<int>((f.size() - 1) / 2));
        for (size_t i = 1; i < f.size(); i += 2) {
            DM_VTEX& p = c.points[static_cast<int>(i / 2)];
            for (const auto& [field, v] : {std::pair{f[i], &p.x}, std::pair{f[i + 1], &p.y}}) {
                if (!ParseCoord(field, *v)) {
                    coordLine = l.number;
                    coordText = "'" + QuoteField(field) + "' is not a finite decimal number";
                    return false;
                }
            }
        }
        return true;
    });
    // A coordinate error can only come from a line before badLine, so it is checked first.
    if (coordLine > 0) return fail(coordLine, coordText);
    if (badLine > 0) return fail(badLine, badText);
    return 1;
}

int read_curve_file(const char* path, zel::MArray<DM_CURVE>& curves, zel::CString& error) {
    curves.RemoveAll();
    error.Empty();
    std::string text;
    int why = 0;
    if (!zel::platform::ReadFileBytes(path, text, kMaxCurveFileBytes, &why)) {
        // A null path is printed as an empty name.
        error.Format("cannot read '%s': %s", path ? path : "", zel::platform::FileErrorText(why));
        return 0;
    }
    return read_curve_text(text, curves, error);
}

void add_curves(MDomainMaker& maker, zel::MArray<DM_CURVE>& curves) {
    // The counts are summed first so the maker reserves once for all curves and points.
    size_t points = 0;
    for (const DM_CURVE& c : curves) points += static_cast<size_t>(c.points.GetCount());
    maker.Reserve(static_cast<size_t>(curves.GetCount()), points);
    for (DM_CURVE& c : curves) {
        // read_curve_text gives each curve at least two points, so every other curve here has more
        // than two.
        if (c.points.GetCount() == 2)
            maker.AddCurv(c.id, c.points[0], c.points[1]);
        else
            maker.AddCurvedCurvOnce(c.id, c.points);
    }
}

}  // namespace zel::lib
