/*
 * Serializes a TranslateRequest into the block described in the header and reads it back. Integers
 * and UTF-16 units are written low byte first. Decoding checks every length against the block size
 * before reading any text, and builds the result in a temporary, so a rejected block leaves the
 * caller's request untouched.
 */
#include "zel/message/translate_request.h"

namespace zel::lib {

namespace {

// Through uint32_t the two's-complement bits of a negative value round-trip; 258 becomes bytes 02
// 01 00 00.
void PutInt(std::string& out, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
}

// Every unit is written, including zero units inside the text, followed by two zero bytes as
// terminator.
void PutText(std::string& out, const std::u16string& s) {
    for (char16_t c : s) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    out.append(2, '\0');
}

// Reads four bytes from at; callers check first that the block is long enough.
int32_t GetInt(std::string_view b, size_t at) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
    return static_cast<int32_t>(u);
}

// The zero-terminated UTF-16LE text of `bytes` bytes at `at`; false when the
// last unit is not the zero.
bool GetText(std::string_view b, size_t at, size_t bytes, std::u16string& out) {
    out.clear();
    for (size_t i = 0; i + 2 <= bytes; i += 2) {
        char16_t c = static_cast<char16_t>(static_cast<unsigned char>(b[at + i]) |
                                           (static_cast<unsigned char>(b[at + i + 1]) << 8));
        if (i + 2 == bytes) return c == 0;
        out += c;
    }
    return false;
}

}  // namespace

std::string EncodeTranslateRequest(const TranslateRequest& r) {
    std::string out;
    // Twenty header bytes plus two bytes per unit, terminators counted.
    out.reserve(20 + 2 * (r.key.size() + r.defaultText.size() + 2));
    PutInt(out, r.fileIndex);
    PutInt(out, r.number);
    PutInt(out, r.reserved);
    // A key "AB" gives K = 2 * 2 + 2 = 6.
    PutInt(out, static_cast<int32_t>(2 * r.key.size() + 2));
    PutInt(out, static_cast<int32_t>(2 * r.defaultText.size() + 2));
    PutText(out, r.key);
    PutText(out, r.defaultText);
    return out;
}

bool DecodeTranslateRequest(std::string_view b, TranslateRequest& request) {
    // The header must be present before K and D can be read from it.
    if (b.size() < 20) return false;
    const int32_t k = GetInt(b, 12);
    const int32_t d = GetInt(b, 16);
    if (k < 2 || d < 2 || (k & 1) || (d & 1)) return false;
    // Compared in 64 bits so that K + D cannot overflow. For a key "AB" and an empty default text,
    // K = 6 and D = 2, so the block must be exactly 28 bytes.
    if (b.size() - 20 != static_cast<uint64_t>(k) + static_cast<uint64_t>(d)) return false;
    // Filled in a temporary and moved out only when both texts decode.
    TranslateRequest r;
    r.fileIndex = GetInt(b, 0);
    r.number = GetInt(b, 4);
    r.reserved = GetInt(b, 8);
    if (!GetText(b, 20, static_cast<size_t>(k), r.key) ||
        !GetText(b, 20 + static_cast<size_t>(k), static_cast<size_t>(d), r.defaultText))
        return false;
    request = std::move(r);
    return true;
}

}  // namespace zel::lib
