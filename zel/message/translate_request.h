// The translation request: the block that reports one catalogue lookup to
// the translation tool. Little-endian integers, UTF-16LE texts:
//
//   offset 0   int32   file index (position of the catalogue file that
//                      defines the key; 0 when unknown)
//          4   int32   number
//          8   int32   reserved, written as 0; readers ignore it
//         12   int32   K: bytes of the key, terminating zero included
//         16   int32   D: bytes of the default text, terminating zero included
//         20   K bytes the key, zero-terminated
//     20 + K   D bytes the default text, zero-terminated
//
// The block is 20 + K + D bytes long. Any thread.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "zel/export.h"

namespace zel::lib {

struct TranslateRequest {
    int32_t fileIndex = 0;
    int32_t number = 0;
    int32_t reserved = 0;
    std::u16string key;
    std::u16string defaultText;
};

ZEL_API std::string EncodeTranslateRequest(const TranslateRequest& request);

// Reads a block. Answers false, leaving request unchanged, when the block is
// not exactly 20 + K + D bytes, a length is negative, odd or zero, or a text
// is not zero-terminated where its length says (texts end at that zero).
ZEL_API bool DecodeTranslateRequest(std::string_view block, TranslateRequest& request);

}  // namespace zel::lib
