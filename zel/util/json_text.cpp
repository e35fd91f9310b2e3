/*
 * Turns non-ASCII text into UTF-8 first. It then copies the text byte by byte between quotes,
 * escaping only the quote, the backslash and bytes below 0x20.
 */
#include "zel/util/json_text.h"

#include <cstdio>

#include "zel/platform/codepage.h"

namespace zel::lib {

void AppendJsonString(std::string& out, std::string_view text) {
    std::string utf8;
    bool ascii = true;
    // Pure-ASCII text is the same in UTF-8, so the conversion is skipped.
    for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (!ascii) {
        namespace zp = zel::platform;
        zp::ConvertCodePage(zp::GetACP(), zp::CP_UTF8, text, utf8, zp::ConvertMode::Replace);
        // text now views utf8, which lives until the function returns.
        text = utf8;
    }
    out += '"';
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", u);
            out += esc;
        } else {
            out += c;
        }
    }
    out += '"';
}

}  // namespace zel::lib
