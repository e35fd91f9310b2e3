// Translation requests as the tool receives them: a block that decodes must
// encode back to the same bytes.
#include "zel/message/translate_request.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view block(reinterpret_cast<const char*>(data), size);
    zel::lib::TranslateRequest request;
    if (zel::lib::DecodeTranslateRequest(block, request) &&
        zel::lib::EncodeTranslateRequest(request) != block)
        std::abort();
    return 0;
}
