// Code-page conversion of arbitrary bytes, and locale and charset names.
// Properties: Replace mode always succeeds; when strict decoding succeeds,
// Replace mode decodes the same, and encoding the result back into the same
// code page succeeds. UTF-16 input of any content encodes in Replace mode.
#include "zel/platform/codepage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "zel/platform/locale.h"

namespace p = zel::platform;

static void Check(bool ok) {
    if (!ok) __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (unsigned cp : {949u, 932u, 936u, 950u, 1252u, 65001u, 1200u}) {
        std::u16string strict = u"unchanged", replaced;
        bool ok = p::MultiByteToWide(cp, bytes, strict);
        Check(p::MultiByteToWide(cp, bytes, replaced, p::ConvertMode::Replace));
        if (ok) {
            Check(strict == replaced);
            std::string back;
            Check(p::WideToMultiByte(cp, strict, back));
        } else {
            Check(strict == u"unchanged");
        }
    }
    std::u16string wide(size / 2, u'\0');
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    for (unsigned cp : {949u, 1252u, 65001u}) {
        std::string out;
        Check(p::WideToMultiByte(cp, wide, out, p::ConvertMode::Replace));
    }
    (void)p::CodePageFromName(bytes);
    Check(p::LanguageCode(p::LanguageIdFromLocaleName(bytes)).GetLength() == 4);
    return 0;
}
