/*
 * Parses vertex lists one line at a time: each line loses its carriage return, comment and outer
 * blanks, then TakeNumber reads x and y. TakeNumber writes its own message on a bad number. Any
 * failure sets errorLine and returns at once, leaving the points of earlier lines in place.
 */
#include "zel/region/polygon_text.h"

#include <charconv>
#include <cmath>
#include <string>

namespace zel::lib {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The text of a token for an error message: at most 24 printable bytes.
std::string Shown(std::string_view tok) {
    // Control bytes and DEL become '?', while bytes above 0x7F pass through unchanged.
    std::string s;
    for (char c : tok.substr(0, 24))
        s += (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) ? c : '?';
    if (tok.size() > 24) s += "...";
    return s;
}

// Reads one number at the front of line into v and drops it from line.
bool TakeNumber(std::string_view& line, double& v, CString& error) {
    // The token ends at the first blank or comma, so "1.5,2" yields "1.5" and leaves ",2".
    size_t end = 0;
    while (end < line.size() && !IsBlank(line[end]) && line[end] != ',') ++end;
    const std::string_view tok = line.substr(0, end);
    // from_chars takes no '+'; allow one in front of the digits.
    std::string_view digits = tok;
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    // Rejects "++1" and "+-1"; a lone leading '-' is left to from_chars.
    const bool signOk =
        digits.empty() || (digits[0] != '+' && !(tok[0] == '+' && digits[0] == '-'));
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v,
                                   std::chars_format::general);
    // The ptr check rejects trailing text such as "1.5x"; an empty token comes from a comma where
    // a number should be.
    if (tok.empty() || !signOk || r.ec == std::errc::invalid_argument ||
        r.ptr != digits.data() + digits.size()) {
        error.Format("not a number: '%s'", Shown(tok).c_str());
        return false;
    }
    if (r.ec == std::errc::result_out_of_range) {
        error.Format("number out of range: '%s'", Shown(tok).c_str());
        return false;
    }
    // The general format accepts "inf" and "nan", so those are caught here.
    if (!std::isfinite(v)) {
        error.Format("not a finite number: '%s'", Shown(tok).c_str());
        return false;
    }
    line.remove_prefix(end);
    return true;
}

void SkipBlanks(std::string_view& line) {
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
}

}  // namespace

bool parse_polygon_text(std::string_view text, std::vector<MRgn::tagPOINT>& points, int& errorLine,
                        CString& errorText) {
    points.clear();
    int lineNo = 0;
    // Every line counts, including blank and comment lines, so the reported number matches the
    // line in the file.
    while (!text.empty()) {
        ++lineNo;
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // The last line is read even without a final line feed.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto fail = [&](const char* msg) {
            errorLine = lineNo;
            // A null msg means TakeNumber has already written errorText.
            if (msg) errorText = msg;
            return false;
        };
        // Checked before the comment is cut, so a NUL inside a comment also fails.
        if (line.find('\0') != std::string_view::npos) return fail("NUL byte in the line");
        if (const size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        SkipBlanks(line);
        while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
        if (line.empty()) continue;

        MRgn::tagPOINT p{};
        if (!TakeNumber(line, p.x, errorText)) return fail(nullptr);
        SkipBlanks(line);
        // Only one comma is skipped: "1,,2" leaves ",2", and the second TakeNumber fails on an
        // empty token.
        if (!line.empty() && line.front() == ',') {
            line.remove_prefix(1);
            SkipBlanks(line);
        }
        if (line.empty()) return fail("expected two numbers \"x y\", found one");
        if (!TakeNumber(line, p.y, errorText)) return fail(nullptr);
        if (!line.empty()) return fail("unexpected text after \"x y\"");
        // Checked before push_back, so at most kMaxPolygonTextPoints vertices are kept.
        if (static_cast<int>(points.size()) >= kMaxPolygonTextPoints)
            return fail("too many vertices");
        points.push_back(p);
    }
    return true;
}

}  // namespace zel::lib
