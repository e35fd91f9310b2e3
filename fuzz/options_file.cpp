// Settings-file text: any bytes load without harm, and the text written back
// for what was loaded loads again to the same categories and is written the
// same. The loader and writer work on this text in memory (the file around
// it is read and replaced whole by the platform layer), so an input costs no
// file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "zel/option/settings_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace zl = zel::lib;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    zl::SettingsCategories first;
    zl::ParseSettingsText(text, first);
    const std::string written = zl::FormatSettingsText(first);
    zl::SettingsCategories again;
    zl::ParseSettingsText(written, again);
    if (again != first) std::abort();
    if (zl::FormatSettingsText(again) != written) std::abort();
    return 0;
}
