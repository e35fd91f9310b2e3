// Binary DXF groups written as ASCII DXF text (see dxf_binary_internal.h).
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "zel/region/dxf_binary_internal.h"

namespace zel::lib {

namespace {

// How the value of a group is stored.
enum class Value : uint8_t { kNone, kText, kChunk, kReal, kInt16, kInt32, kInt64, kFlag };

// The highest group code that has a value type; the lookup at 169 treats every code above it as
// kNone without indexing the table.
constexpr int kMaxCode = 1071;

// The value type of each group code, by the ranges of the format's table.
// In binary files 280-289 hold 16-bit integers and the flags 290-299 one
// byte (what files written from R12 to 2018 hold: any other width derails
// their groups); a binary chunk (310-319, 1004) is a byte of length and as
// many bytes.
constexpr std::array<Value, kMaxCode + 1> MakeTable() {
    // Value-initialising the array leaves every code that no set call reaches as kNone (for
    // example 80-89 and 482-998), and BinaryDxfText rejects those codes.
    std::array<Value, kMaxCode + 1> t{};
    // Later calls overwrite earlier ones, so the order of the calls matters: 1004 becomes kChunk
    // only because its set call comes after the kText range 1000-1009.
    auto set = [&t](int from, int to, Value v) {
        for (int c = from; c <= to; ++c) t[static_cast<size_t>(c)] = v;
    };
    set(0, 9, Value::kText);
    set(10, 59, Value::kReal);
    set(60, 79, Value::kInt16);
    set(90, 99, Value::kInt32);
    set(100, 102, Value::kText);
    set(105, 105, Value::kText);
    set(110, 149, Value::kReal);
    set(160, 169, Value::kInt64);
    set(170, 179, Value::kInt16);
    set(210, 239, Value::kReal);
    set(270, 289, Value::kInt16);
    set(290, 299, Value::kFlag);
    set(300, 309, Value::kText);
    set(310, 319, Value::kChunk);
    set(320, 369, Value::kText);
    set(370, 389, Value::kInt16);
    set(390, 399, Value::kText);
    set(400, 409, Value::kInt16);
    set(410, 419, Value::kText);
    set(420, 429, Value::kInt32);
    set(430, 439, Value::kText);
    set(440, 459, Value::kInt32);
    set(460, 469, Value::kReal);
    set(470, 481, Value::kText);
    set(999, 999, Value::kText);
    set(1000, 1009, Value::kText);
    set(1004, 1004, Value::kChunk);
    set(1010, 1059, Value::kReal);
    set(1060, 1070, Value::kInt16);
    set(1071, 1071, Value::kInt32);
    return t;
}

// Built at compile time, so each group's type is a single array lookup.
constexpr std::array<Value, kMaxCode + 1> kTable = MakeTable();

// Bytes of a fixed-size value.
constexpr size_t SizeOf(Value v) {
    // Text, chunk and kNone answer 0 because their length comes from the data itself.
    switch (v) {
        case Value::kReal:
        case Value::kInt64:
            return 8;
        case Value::kInt32:
            return 4;
        case Value::kInt16:
            return 2;
        case Value::kFlag:
            return 1;
        default:
            return 0;
    }
}

// A little-endian unsigned integer of n bytes at p.
uint64_t Little(const unsigned char* p, size_t n) {
    uint64_t v = 0;
    // Walks from the highest byte down so p[0] lands in the lowest 8 bits, whatever the host's
    // byte order: bytes 0x34 0x12 with n = 2 give 0x1234.
    for (size_t i = n; i-- > 0;) v = v << 8 | p[i];
    return v;
}

template <class T>
void AppendNumber(std::string& out, T v) {
    // to_chars with no format writes the shortest text that reads back to the same value; 32 chars
    // hold any double or 64-bit integer written that way.
    char t[32];
    const auto r = std::to_chars(t, t + sizeof t, v);
    out.append(t, r.ptr);
}

// Trims spaces and tabs at both ends, so " EOF\t" also ends the drawing.
bool IsEof(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s == "EOF";
}

}  // namespace

bool BinaryDxfText(std::string_view bytes, size_t most, std::string& text, BinaryDxfFault& fault) {
    text.clear();
    // Records the group, the byte offset and the message, then returns false, so each error path
    // is a single return.
    const auto fail = [&fault](int group, size_t byte, std::string what) {
        fault.group = group;
        fault.byte = byte;
        fault.what = std::move(what);
        return false;
    };
    // substr stops at the end of the bytes, so input shorter than 22 bytes also compares unequal
    // and fails here.
    if (bytes.substr(0, kBinaryDxfSentinel.size()) != kBinaryDxfSentinel)
        return fail(0, 0, "the binary DXF sentinel is damaged or cut short");
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    size_t pos = kBinaryDxfSentinel.size();
    // The first group is a 0 group: its code is two zero bytes in the form
    // of two-byte codes, one zero byte and then the first letter of its
    // string in the older form.
    const bool wide = size > pos + 1 && data[pos] == 0 && data[pos + 1] == 0;
    // The text form takes about twice the bytes (reals written out).
    text.reserve(std::min(most, 2 * size));
    static const char kHex[] = "0123456789ABCDEF";
    // Groups count from 1, as BinaryDxfFault expects; the loop also ends without an EOF group when
    // the bytes run out.
    for (int group = 1; pos < size; ++group) {
        const size_t at = pos;
        int code = 0;
        // In the one-byte form 255 is an escape followed by a two-byte code: FF E8 03 gives code
        // 1000.
        if (wide || data[pos] == 255) {
            const size_t from = wide ? pos : pos + 1;
            if (from + 2 > size) return fail(group, at, "the file ends inside a group code");
            code = static_cast<int>(Little(data + from, 2));
            pos = from + 2;
        } else {
            code = data[pos++];
        }
        const Value kind = code <= kMaxCode ? kTable[static_cast<size_t>(code)] : Value::kNone;
        if (kind == Value::kNone)
            return fail(group, at,
                        "group code " + std::to_string(code) + " is not a code of the format");
        AppendNumber(text, code);
        text += '\n';
        const auto cut = [&] {
            return fail(group, at,
                        "the file ends inside the value of group code " + std::to_string(code));
        };
        bool eof = false;
        switch (kind) {
            case Value::kText: {
                // Searches only the bytes that remain; a string with no zero byte before the end
                // of the file is a fault.
                const void* end = std::memchr(data + pos, 0, size - pos);
                if (!end)
                    return fail(group, at,
                                "the string of group code " + std::to_string(code) +
                                    " has no end (zero byte)");
                const size_t n = static_cast<size_t>(static_cast<const unsigned char*>(end) - data) - pos;
                const std::string_view s = bytes.substr(pos, n);
                if (s.find_first_of("\r\n") == std::string_view::npos) {
                    text += s;
                } else {
                    for (char ch : s) {
                        if (ch == '\n' || ch == '\r') {
                            text += '^';
                            ch = ch == '\n' ? 'J' : 'M';
                        }
                        text += ch;
                    }
                }
                // Only a 0 group whose raw string is EOF stops the loop.
                eof = code == 0 && IsEof(s);
                // The + 1 steps over the terminating zero byte.
                pos += n + 1;
                break;
            }
            case Value::kChunk: {
                if (pos >= size) return cut();
                // One length byte, so a chunk holds at most 255 bytes, each written as two hex
                // digits with the high nibble first.
                const size_t n = data[pos];
                if (pos + 1 + n > size) return cut();
                for (size_t i = 0; i < n; ++i) {
                    const unsigned char b = data[pos + 1 + i];
                    text += kHex[b >> 4];
                    text += kHex[b & 15];
                }
                pos += 1 + n;
                break;
            }
            default: {
                // Every kind that reaches this branch has a fixed size, because kNone was rejected
                // above and text and chunks have their own cases.
                const size_t n = SizeOf(kind);
                if (pos + n > size) return cut();
                const uint64_t v = Little(data + pos, n);
                pos += n;
                if (kind == Value::kReal) {
                    double d;
                    // memcpy reads the 64-bit pattern as a double without breaking aliasing rules.
                    std::memcpy(&d, &v, sizeof d);
                    AppendNumber(text, d);
                } else if (kind == Value::kInt16) {
                    // The cast reads the low bits as signed: 0xFFFF is written as -1.
                    AppendNumber(text, static_cast<int16_t>(v));
                } else if (kind == Value::kInt32) {
                    AppendNumber(text, static_cast<int32_t>(v));
                } else if (kind == Value::kInt64) {
                    AppendNumber(text, static_cast<int64_t>(v));
                } else {
                    // Flags are one byte, written as 0 to 255.
                    AppendNumber(text, static_cast<unsigned>(v));
                }
                break;
            }
        }
        text += '\n';
        // The size is checked after each whole group, so the text can exceed most by at most one
        // group before this fails; most >> 20 rounds the MB figure down.
        if (text.size() > most)
            return fail(group, at,
                        "the drawing as text is larger than " + std::to_string(most >> 20) + " MB");
        // Breaks only after the EOF value has been appended, so the text ends with "0\nEOF\n".
        if (eof) break;
    }
    return true;
}

}  // namespace zel::lib
