#include "zel/platform/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "zel/platform/locale_internal.h"

namespace zel::platform {

namespace {

struct CodePageEntry {
    unsigned cp;
    const char* charset;
};

constexpr CodePageEntry kCodePages[] = {
    {949, "CP949"},   {932, "CP932"},   {936, "CP936"},     {950, "CP950"},
    {1252, "CP1252"}, {65001, "UTF-8"}, {1200, "UTF-16LE"},
};

// Charset and codeset names (upper case, without '-', '_', '.' and spaces)
// and the code page each stands for.
struct NameEntry {
    const char* name;
    unsigned cp;
};

constexpr NameEntry kNames[] = {
    {"UTF8", 65001},     {"UTF16LE", 1200},     {"CP949", 949},      {"MS949", 949},
    {"WINDOWS949", 949}, {"UHC", 949},          {"EUCKR", 949},      {"KSC5601", 949},
    {"CP932", 932},      {"MS932", 932},        {"WINDOWS31J", 932}, {"SJIS", 932},
    {"SHIFTJIS", 932},   {"MSKANJI", 932},      {"CP936", 936},      {"MS936", 936},
    {"GBK", 936},        {"GB2312", 936},       {"EUCCN", 936},      {"CP950", 950},
    {"MS950", 950},      {"BIG5", 950},         {"CP1252", 1252},    {"WINDOWS1252", 1252},
    {"ISO88591", 1252},  {"LATIN1", 1252},      {"ISO885915", 1252}, {"ASCII", 1252},
    {"USASCII", 1252},   {"ANSIX341968", 1252},
};

// Set by SetACP; 0 when the environment decides.
constinit std::atomic<unsigned> g_hostAcp{0};

const char* NativeUtf16() {
    return std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
}

unsigned CodePageFromLocale() {
    detail::LocaleName n =
        detail::ParseLocaleName(detail::FirstEnv({"LC_ALL", "LC_CTYPE", "LANG"}));
    if (!n.codeset.empty()) return CodePageFromName(n.codeset);
    if (detail::IsDefaultLocale(n)) return 0;
    if (n.language == "ko") return 949;
    if (n.language == "ja") return 932;
    if (n.language == "zh")
        return (n.territory == "TW" || n.territory == "HK" || n.territory == "MO") ? 950 : 936;
    return 1252;
}

unsigned EnvironmentAcpUncached() {
    if (const char* v = std::getenv("ZEL_ANSI_CODEPAGE")) {
        unsigned cp = CodePageFromName(v);
        if (cp) return cp;
    }
    unsigned cp = CodePageFromLocale();
    return cp ? cp : CP_UTF8;
}

// The code page the environment gives, worked out again only when one of the
// variables it comes from changed: every conversion through CP_ACP asks for
// it (a program's output, line by line), and the environment rarely changes.
unsigned EnvironmentAcp() {
    static constexpr const char* kNames[] = {"ZEL_ANSI_CODEPAGE", "LC_ALL", "LC_CTYPE", "LANG"};
    struct Seen {
        bool valid = false;
        std::string values[std::size(kNames)];
        bool set[std::size(kNames)] = {};
        unsigned cp = 0;
    };
    thread_local Seen seen;
    bool same = seen.valid;
    const char* now[std::size(kNames)];
    for (size_t i = 0; i < std::size(kNames); ++i) {
        now[i] = std::getenv(kNames[i]);
        if (same && (seen.set[i] != (now[i] != nullptr) || (now[i] && seen.values[i] != now[i])))
            same = false;
    }
    if (same) return seen.cp;
    for (size_t i = 0; i < std::size(kNames); ++i) {
        seen.set[i] = now[i] != nullptr;
        seen.values[i] = now[i] ? now[i] : "";
    }
    seen.cp = EnvironmentAcpUncached();
    seen.valid = true;
    return seen.cp;
}

enum class Unit { Byte, Utf16 };

// Length in bytes of the offending input element at p (left bytes remain):
// one byte of multibyte input, one UTF-16 character (2 bytes, or 4 for a
// surrogate pair) of native UTF-16 input.
size_t OffendingLength(Unit unit, const char* p, size_t left) {
    if (unit == Unit::Byte || left < 2) return 1;
    char16_t u;
    std::memcpy(&u, p, 2);
    if (u >= 0xD800 && u < 0xDC00 && left >= 4) {
        char16_t v;
        std::memcpy(&v, p + 2, 2);
        if (v >= 0xDC00 && v < 0xE000) return 4;
    }
    return 2;
}

// The conversion descriptors a thread opened, kept for its next conversion
// between the same charsets: opening one loads the charsets' conversion
// modules, and closing the last one unloads them, which cost far more than
// converting a line. A thread holds at most a few (the charsets are the
// handful of code pages above and UTF-16); they close when it ends.
class ConverterCache {
public:
    ~ConverterCache() {
        for (const Entry& e : m_entries) iconv_close(e.cd);
    }
    // A descriptor in its initial state, or (iconv_t)-1.
    iconv_t Get(const char* to, const char* from) {
        for (const Entry& e : m_entries)
            if (std::strcmp(e.to, to) == 0 && std::strcmp(e.from, from) == 0) {
                iconv(e.cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
                return e.cd;
            }
        iconv_t cd = iconv_open(to, from);
        if (cd == reinterpret_cast<iconv_t>(-1)) return cd;
        if (m_entries.size() == kMax) {
            iconv_close(m_entries.front().cd);
            m_entries.erase(m_entries.begin());
        }
        m_entries.push_back({to, from, cd});
        return cd;
    }

private:
    static constexpr size_t kMax = 8;
    // The charset names are the static texts of the tables above.
    struct Entry {
        const char* to;
        const char* from;
        iconv_t cd;
    };
    std::vector<Entry> m_entries;
};

// Converts n bytes at in from charset `from` to charset `to` into out.
// Strict mode fails on the first offending sequence; Replace mode writes
// `replacement` for each one and goes on. out is assigned only on success.
bool Iconv(const char* to, const char* from, const char* in, size_t n, std::string& out,
           ConvertMode mode, Unit unit, std::string_view replacement) {
    thread_local ConverterCache converters;
    iconv_t cd = converters.Get(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string result(n * 2 + 16, '\0');
    size_t used = 0;
    char* ip = const_cast<char*>(in);
    size_t il = n;
    bool ok = true;
    bool flushing = false;
    for (;;) {
        char* op = result.data() + used;
        size_t ol = result.size() - used;
        size_t r = flushing ? iconv(cd, nullptr, nullptr, &op, &ol) : iconv(cd, &ip, &il, &op, &ol);
        used = static_cast<size_t>(op - result.data());
        if (r != static_cast<size_t>(-1)) {
            if (flushing) break;
            flushing = true;
            continue;
        }
        if (errno == E2BIG) {
            result.resize(result.size() * 2);
            continue;
        }
        if ((errno != EILSEQ && errno != EINVAL) || mode == ConvertMode::Strict) {
            ok = false;
            break;
        }
        // EINVAL: the input ends inside a sequence, which is dropped whole.
        // Some converters (glibc's CP949) take in the whole input and then
        // report EILSEQ with nothing left: what they rejected is already
        // consumed, so it gets one replacement and the descriptor's pending
        // state is dropped before flushing.
        const bool consumed = il == 0;
        size_t skip = errno == EINVAL ? il : std::min(il, OffendingLength(unit, ip, il));
        ip += skip;
        il -= skip;
        if (consumed) {
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            flushing = true;
        }
        if (result.size() - used < replacement.size())
            result.resize(result.size() * 2 + replacement.size());
        std::memcpy(result.data() + used, replacement.data(), replacement.size());
        used += replacement.size();
    }
    if (!ok) return false;
    result.resize(used);
    out.swap(result);
    return true;
}

// The text U+FFFD or '?' in the given charset.
std::string_view ReplacementFor(const char* charset) {
    if (std::strcmp(charset, "UTF-16LE") == 0) return std::string_view("\xFD\xFF", 2);
    if (std::strcmp(charset, "UTF-16BE") == 0) return std::string_view("\xFF\xFD", 2);
    return "?";
}

// UTF-16 to UTF-8 without iconv: the conversion the library does most (the
// ANSI code page of a UTF-8 locale), on many short texts. Same results as the
// iconv path: a lone surrogate fails, or becomes '?' in Replace mode.
bool WideToUtf8(std::u16string_view in, std::string& out, ConvertMode mode) {
    // Two passes: the first finds the length (and, when strict, whether
    // every surrogate is paired), the second writes the bytes into a string
    // of exactly that length, with no growing and no per-byte appends.
    auto pairAt = [&](size_t i) {
        return in[i] < 0xDC00 && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] < 0xE000;
    };
    size_t length = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        const char16_t c = in[i];
        if (c >= 0xD800 && c < 0xE000) {
            if (pairAt(i)) {
                length += 4;
                ++i;
            } else {
                if (mode == ConvertMode::Strict) return false;
                length += 1;  // '?'
            }
        } else {
            length += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        }
    }
    std::string result(length, '\0');
    char* o = result.data();
    for (size_t i = 0; i < in.size(); ++i) {
        uint32_t c = in[i];
        if (c >= 0xD800 && c < 0xE000) {
            if (!pairAt(i)) {
                *o++ = '?';
                continue;
            }
            c = 0x10000 + ((c - 0xD800) << 10) + (in[++i] - 0xDC00u);
        }
        if (c < 0x80) {
            *o++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *o++ = static_cast<char>(0xC0 | (c >> 6));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *o++ = static_cast<char>(0xE0 | (c >> 12));
            *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *o++ = static_cast<char>(0xF0 | (c >> 18));
            *o++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    out.swap(result);
    return true;
}

}  // namespace

unsigned GetACP() {
    unsigned cp = g_hostAcp.load(std::memory_order_relaxed);
    return cp ? cp : EnvironmentAcp();
}

void SetACP(unsigned cp) {
    if (cp == CP_ACP || CodePageCharset(cp)) g_hostAcp.store(cp, std::memory_order_relaxed);
}

bool IsCodePageSupported(unsigned cp) { return cp == CP_ACP || CodePageCharset(cp) != nullptr; }

const char* CodePageCharset(unsigned cp) {
    if (cp == CP_ACP) cp = GetACP();
    for (const auto& e : kCodePages)
        if (e.cp == cp) return e.charset;
    return nullptr;
}

unsigned CodePageFromName(std::string_view name) {
    std::string key;
    bool digits = !name.empty();
    for (char c : name) {
        if (c == '-' || c == '_' || c == '.' || c == ' ') continue;
        if (c < '0' || c > '9') digits = false;
        key += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    if (digits && key.size() <= 5) {
        unsigned cp = static_cast<unsigned>(std::strtoul(key.c_str(), nullptr, 10));
        return cp != CP_ACP && CodePageCharset(cp) ? cp : 0;
    }
    for (const auto& e : kNames)
        if (key == e.name) return e.cp;
    return 0;
}

bool MultiByteToWide(unsigned cp, std::string_view in, std::u16string& out, ConvertMode mode) {
    const char* charset = CodePageCharset(cp);
    if (!charset) return false;
    std::string bytes;
    if (!Iconv(NativeUtf16(), charset, in.data(), in.size(), bytes, mode, Unit::Byte,
               ReplacementFor(NativeUtf16())))
        return false;
    std::u16string wide(bytes.size() / 2, u'\0');
    std::memcpy(wide.data(), bytes.data(), wide.size() * 2);
    out.swap(wide);
    return true;
}

bool WideToMultiByte(unsigned cp, std::u16string_view in, std::string& out, ConvertMode mode) {
    const char* charset = CodePageCharset(cp);
    if (!charset) return false;
    if (std::strcmp(charset, "UTF-8") == 0) return WideToUtf8(in, out, mode);
    return Iconv(charset, NativeUtf16(), reinterpret_cast<const char*>(in.data()), in.size() * 2,
                 out, mode, Unit::Utf16, ReplacementFor(charset));
}

bool ConvertCodePage(unsigned fromCp, unsigned toCp, std::string_view in, std::string& out,
                     ConvertMode mode) {
    if (!CodePageCharset(toCp)) return false;
    std::u16string wide;
    return MultiByteToWide(fromCp, in, wide, mode) && WideToMultiByte(toCp, wide, out, mode);
}

bool IsDBCSLeadByte(unsigned cp, unsigned char b) {
    switch (cp == CP_ACP ? GetACP() : cp) {
        case 932:
            return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        case 936:
        case 949:
        case 950:
            return b >= 0x81 && b <= 0xFE;
        default:
            return false;
    }
}

size_t CharSizeAt(unsigned cp, std::string_view text, size_t pos) {
    if (pos >= text.size()) return 0;
    if (cp == CP_ACP) cp = GetACP();
    const auto b = static_cast<unsigned char>(text[pos]);
    const size_t left = text.size() - pos;
    if (cp != CP_UTF8) return IsDBCSLeadByte(cp, b) && left >= 2 ? 2 : 1;
    const size_t want = b >= 0xC2 && b <= 0xDF   ? 2
                        : b >= 0xE0 && b <= 0xEF ? 3
                        : b >= 0xF0 && b <= 0xF4 ? 4
                                                 : 1;
    size_t n = 1;
    while (n < want && n < left && (static_cast<unsigned char>(text[pos + n]) & 0xC0) == 0x80) ++n;
    return n;
}

}  // namespace zel::platform
