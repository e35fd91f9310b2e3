/*
 * Parses argument text into bounded whole numbers and finite doubles, and words an integer range
 * for usage errors. The int overload of ParseInteger widens its bounds and hands off to the long
 * long one, so both keep the same sign, hex-prefix and digit rules ahead of strtoll.
 */
#include "args.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace zel::tool {

bool ParseInteger(const std::string& text, long long lo, long long hi, long long& value) {
    if (text.empty()) return false;
    size_t i = text[0] == '+' || text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    int base = 10;
    // A "0x" prefix counts only with a digit after it; a bare "0x" stays base 10 and fails on the
    // 'x'.
    if (text.size() > i + 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Checking first refuses what strtoll alone accepts, such as leading spaces or trailing text.
    for (size_t k = i; k < text.size(); ++k)
        if (base == 10 ? !std::isdigit(static_cast<unsigned char>(text[k]))
                       : !std::isxdigit(static_cast<unsigned char>(text[k])))
            return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, base);
    if (errno == ERANGE || *end != '\0' || v < lo || v > hi) return false;
    value = v;
    return true;
}

bool ParseInteger(const std::string& text, int lo, int hi, int& value) {
    long long v = 0;
    if (!ParseInteger(text, static_cast<long long>(lo), static_cast<long long>(hi), v)) return false;
    value = static_cast<int>(v);
    return true;
}

bool ParseNumber(const std::string& text, double& value) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (*end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
    value = v;
    return true;
}

std::string IntegerRange(long long lo, long long hi) {
    return "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
}

}  // namespace zel::tool
