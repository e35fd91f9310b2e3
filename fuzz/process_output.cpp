// Console-program output through the text splitter, fed the way the process
// manager feeds it: at most 4,095 unparsed bytes at a time (a full window
// with no end of a text is handed over), arriving in pieces whose sizes come
// from the input. An input arrives in at most 128 pieces: a short one may
// come a byte at a time, a long one comes in pieces of at least 1/128 of it,
// which bounds the calls an input costs (byte-sized pieces are fuzzed on
// short inputs, where they cost little). Checks that a full ring always
// makes progress (the writer never waits forever), that no call hands out
// more than its batch, and that the final call leaves nothing behind.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "zel/process/output_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const unsigned wide = (data[0] & 1) ? zel::lib::kParseWide : 0u;
    const char* in = reinterpret_cast<const char*>(data + 2);
    size_t left = size - 2;
    constexpr size_t kMaxPieces = 128;
    const size_t piece = std::max<size_t>(1 + data[1] * 37u,  // 1 .. 9,436 bytes a write
                                          (left + kMaxPieces - 1) / kMaxPieces);
    const int limit = wide ? zel::lib::kProcessTextsPerCallWide : zel::lib::kProcessTextsPerCall;

    zel::lib::ProcessOutputState state;
    std::string ring;  // unread bytes
    auto parse = [&](unsigned flags) {
        zel::CStringArray texts;
        int used = zel::lib::ParseProcessOutput(ring.data(), static_cast<int>(ring.size()), state,
                                                flags, texts);
        if (used < 0 || static_cast<size_t>(used) > ring.size() || texts.GetSize() > limit) abort();
        ring.erase(0, static_cast<size_t>(used));
        return used;
    };
    while (left > 0) {
        size_t chunk = piece < left ? piece : left;
        while (chunk > 0) {
            size_t room = 4095 - ring.size();
            size_t n = chunk < room ? chunk : room;
            ring.append(in, n);
            in += n;
            left -= n;
            chunk -= n;
            bool full = ring.size() == 4095;
            if (parse(wide | (full ? zel::lib::kParseFull : 0u)) == 0 && full) abort();
        }
    }
    for (int guard = 0; !ring.empty(); ++guard) {
        if (parse(wide | zel::lib::kParseFinal) == 0 || guard > 5000) abort();
    }
    return 0;
}
