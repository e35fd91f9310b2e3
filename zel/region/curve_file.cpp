// Curve files: reading the text format of curve_file.h.
#include "zel/region/curve_file.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "zel/platform/file.h"
#include "zel/region/field_text.h"

namespace zel::lib {

namespace {

// Splits a line into its fields, up to a comment.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size() || line[i] == '#') break;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '#') ++j;
        out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

bool ParseId(std::string_view f, uint32_t& id) {
    if (f.empty() || f[0] < '0' || f[0] > '9') return false;
    uint64_t v = 0;
    for (char c : f) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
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
    if (body.empty() || body[0] == '+' || (f[0] == '+' && body[0] == '-')) return false;
    auto r = std::from_chars(body.data(), body.data() + body.size(), x, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == body.data() + body.size() && std::isfinite(x);
}

}  // namespace

int read_curve_text(std::string_view text, zel::MArray<DM_CURVE>& curves, zel::CString& error) {
    curves.RemoveAll();
    error.Empty();
    std::unordered_map<uint32_t, int> seen;  // id -> line
    int lineNo = 0;
    size_t pos = 0;
    auto fail = [&](const std::string& msg) {
        curves.RemoveAll();
        error.Format("line %d: %s", lineNo, msg.c_str());
        return 0;
    };
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find('\0') != std::string_view::npos) return fail("contains a zero byte");
        std::vector<std::string_view> f = Fields(line);
        if (f.empty()) continue;
        DM_CURVE c{0, lineNo, {}};
        if (!ParseId(f[0], c.id))
            return fail("the id '" + QuoteField(f[0]) + "' is not a whole number from 1 to 4294967295");
        auto [it, fresh] = seen.emplace(c.id, lineNo);
        if (!fresh)
            return fail("the id " + std::to_string(c.id) + " is already used on line " +
                        std::to_string(it->second));
        const size_t coords = f.size() - 1;
        if (coords % 2 != 0)
            return fail("odd number of coordinates (" + std::to_string(coords) + ")");
        if (coords < 4) return fail("a curve needs two points (id, then x y x y ...)");
        for (size_t k = 1; k < f.size(); k += 2) {
            DM_VTEX p;
            if (!ParseCoord(f[k], p.x))
                return fail("'" + QuoteField(f[k]) + "' is not a finite decimal number");
            if (!ParseCoord(f[k + 1], p.y))
                return fail("'" + QuoteField(f[k + 1]) + "' is not a finite decimal number");
            c.points.Add(p);
        }
        curves.Add(c);
    }
    return 1;
}

int read_curve_file(const char* path, zel::MArray<DM_CURVE>& curves, zel::CString& error) {
    curves.RemoveAll();
    error.Empty();
    std::string text;
    int why = 0;
    if (!zel::platform::ReadFileBytes(path, text, kMaxCurveFileBytes, &why)) {
        error.Format("cannot read '%s': %s", path ? path : "", zel::platform::FileErrorText(why));
        return 0;
    }
    return read_curve_text(text, curves, error);
}

void add_curves(MDomainMaker& maker, zel::MArray<DM_CURVE>& curves) {
    for (DM_CURVE& c : curves) {
        if (c.points.GetCount() == 2)
            maker.AddCurv(c.id, c.points[0], c.points[1]);
        else
            maker.AddCurvedCurvOnce(c.id, c.points);
    }
}

}  // namespace zel::lib
