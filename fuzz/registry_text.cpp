// Registry store files: whatever parses must format back to text that parses
// to the same keys and values.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "zel/platform/registry_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace zp = zel::platform;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (int root : {1, 2}) {
        zp::RegHive hive;
        zp::RegParseError error;
        if (!zp::ParseRegistryText(text, root, hive, &error)) {
            if (error.line < 1) std::abort();
            continue;
        }
        const std::string once = zp::FormatRegistryText(hive, root);
        zp::RegHive again;
        if (!zp::ParseRegistryText(once, root, again, &error) || !(again == hive)) std::abort();
        if (zp::FormatRegistryText(again, root) != once) std::abort();
    }
    return 0;
}
