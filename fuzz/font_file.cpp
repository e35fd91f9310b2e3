// Font files: any bytes apply without harm; the size is whatever the last
// SIZE line read says, and reading never goes past an over-long line.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "zel/message/catalog_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    zel::CString font = "Tahoma";
    int fontSize = 8;
    const int lines = zel::lib::ApplyFontText(bytes, font, fontSize);
    if (lines < 0 || static_cast<size_t>(lines) > size) std::abort();
    if (font.GetLength() > static_cast<int>(zel::lib::kFontLineLength)) std::abort();
    return 0;
}
