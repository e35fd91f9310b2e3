// JSON strings made of arbitrary bytes (trace event names, curve names).
// Properties: in every code page the result is one JSON string: quoted, no
// control character or lone quote inside, every escape complete, and valid
// UTF-8 throughout.
#include "zel/util/json_text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "zel/platform/codepage.h"

static void Check(bool ok) {
    if (!ok) __builtin_trap();
}

static bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Length of the UTF-8 sequence at s[i], or 0 when it is not one.
static size_t Utf8Length(const std::string& s, size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (unsigned cp : {65001u, 949u, 1252u}) {
        zel::platform::SetACP(cp);
        std::string out = "x";
        zel::lib::AppendJsonString(out, bytes);
        Check(out.size() >= 3 && out[0] == 'x' && out[1] == '"' && out.back() == '"');
        const std::string inner = out.substr(2, out.size() - 3);
        for (size_t i = 0; i < inner.size();) {
            const char c = inner[i];
            Check(static_cast<unsigned char>(c) >= 0x20 && c != '"');
            if (c == '\\') {
                Check(i + 1 < inner.size());
                const char e = inner[i + 1];
                if (e == 'u') {
                    Check(i + 5 < inner.size());
                    for (size_t k = 2; k < 6; ++k) Check(IsHex(inner[i + k]));
                    i += 6;
                } else {
                    Check(e == '"' || e == '\\');
                    i += 2;
                }
                continue;
            }
            const size_t n = Utf8Length(inner, i);
            Check(n > 0);
            i += n;
        }
    }
    return 0;
}
