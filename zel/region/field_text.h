// A field of an input file quoted in an error message: at most 40 bytes,
// control and non-ASCII bytes shown as '?', "..." when cut. Used by the curve
// file and DXF readers. Internal to the library (not in zel.h).
#pragma once
#include <string>
#include <string_view>

namespace zel::lib {

inline std::string QuoteField(std::string_view f) {
    std::string s(f.substr(0, 40));
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    return s + (f.size() > 40 ? "..." : "");
}

}  // namespace zel::lib
