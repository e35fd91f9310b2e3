/*
 * Implements the catalogue formats. DecodeCatalogBytes turns a message file into UTF-16,
 * CatalogTextReader hands it out in bounded pieces, ParseCatalogLine classifies each piece and
 * extracts key and text in the target code page, and ApplyFontText with ApplyFontLine reads the
 * font file's FONT and SIZE settings. MMSGParser drives them in order: Open, ReadPiece until
 * false, and ParseCatalogLine on each first piece.
 */
#include "zel/message/catalog_format.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "zel/platform/codepage.h"
#include "zel/platform/file.h"

namespace zel::lib {

namespace {

namespace zp = zel::platform;

// Matches the C locale's white space: space, and tab through carriage return (tab, line feed,
// vertical tab, form feed, CR).
bool IsSpace16(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

std::u16string_view Trim16(std::u16string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsSpace16(s[b])) ++b;
    while (e > b && IsSpace16(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// The last n units of s (all of s when n exceeds its length, none when n < 0).
std::u16string_view Right16(std::u16string_view s, std::ptrdiff_t n) {
    if (n <= 0) return {};
    if (static_cast<size_t>(n) >= s.size()) return s;
    return s.substr(s.size() - static_cast<size_t>(n));
}

}  // namespace

const char* CatalogLineKindText(CatalogLineKind kind) {
    switch (kind) {
        case CatalogLineKind::Entry: return "entry";
        case CatalogLineKind::Blank: return "blank line";
        case CatalogLineKind::Comment: return "comment";
        case CatalogLineKind::NoEquals: return "no '='";
        case CatalogLineKind::EmptyKey: return "empty key";
        case CatalogLineKind::EmptyValue: return "empty value";
        case CatalogLineKind::BadKey: return "key not representable in the ANSI code page";
        case CatalogLineKind::Continuation: return "continuation of a line longer than 1023 characters";
    }
    return "?";
}

std::u16string DecodeCatalogBytes(std::string_view bytes) {
    std::u16string text;
    // Only a mark in the very first three bytes selects UTF-8; that text then goes through the CR
    // LF loop at the end, while the UTF-16 branch folds CR LF itself and returns early.
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
        static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF) {
        // Replace mode never fails on valid code page arguments.
        zp::MultiByteToWide(zp::CP_UTF8, bytes.substr(3), text, zp::ConvertMode::Replace);
    } else {
        // FF FE is only stripped; input without it is read the same way, low byte first.
        if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
            static_cast<unsigned char>(bytes[1]) == 0xFE)
            bytes.remove_prefix(2);
        // One pass: the units, lone surrogates replaced, CR LF read as LF.
        const size_t n = bytes.size() / 2;
        auto unit = [&](size_t i) {
            return static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
        };
        // The output never exceeds n units, so it is sized once up front and shrunk to out
        // afterwards.
        text.resize(n);
        size_t out = 0;
        for (size_t i = 0; i < n; ++i) {
            const char16_t c = unit(i);
            // Units outside D800–DFFF are copied; a high surrogate D800–DBFF followed by a low one
            // DC00–DFFF is copied as a pair; a lone low surrogate or a high one without its
            // partner becomes U+FFFD.
            if (c < 0xD800 || c >= 0xE000) {
                // Only the CR of a CR LF pair is dropped; a lone CR stays in the text.
                if (c == u'\r' && i + 1 < n && unit(i + 1) == u'\n') continue;
                text[out++] = c;
            } else if (c < 0xDC00 && i + 1 < n && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000) {
                text[out++] = c;
                text[out++] = unit(++i);
            } else {
                text[out++] = 0xFFFD;
            }
        }
        text.resize(out);
        return text;
    }
    // Text mode: CR LF reads as LF.
    size_t out = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
        text[out++] = text[i];
    }
    text.resize(out);
    return text;
}

CatalogLineKind ParseCatalogLine(std::u16string_view raw, CString& key, CString& value, unsigned cp) {
    const std::u16string_view line = Trim16(raw);
    if (line.empty()) return CatalogLineKind::Blank;
    if (line[0] == u';' || line == u"/*" || line == u"*/") return CatalogLineKind::Comment;

    const size_t eq = line.find(u'=');
    // Without '=' the key part is empty; the text is still extracted so the outcome checks below
    // run in one fixed order.
    std::u16string_view keyPart = eq == std::u16string_view::npos ? std::u16string_view() : line.substr(0, eq);
    const size_t marker = keyPart.find(u"/**/");
    if (marker != std::u16string_view::npos) keyPart.remove_prefix(marker + 4);
    const std::u16string_view wideKey = Trim16(keyPart);

    // The tail is counted from the end of the line: everything but the key's
    // length and one more character.
    const std::u16string_view tail =
        Right16(line, static_cast<std::ptrdiff_t>(line.size()) - static_cast<std::ptrdiff_t>(wideKey.size()) - 1);
    const size_t first = tail.find(u'"');
    size_t last = tail.rfind(u'"');
    // With no quote both finds are npos and the whole tail is kept; with one quote the text runs
    // from after it to the tail's end.
    if (first == last) last = tail.size();
    const size_t begin = first == std::u16string_view::npos ? 0 : first + 1;
    std::u16string_view wideValue = tail.substr(begin, last - begin);
    std::u16string expanded;  // only a text with a line break is copied
    if (wideValue.find(u"\\n") != std::u16string_view::npos) {
        expanded.assign(wideValue);
        // Each two-character \n becomes CR LF; the search resumes after the inserted pair, so
        // replaced text is not scanned again.
        for (size_t at = expanded.find(u"\\n"); at != std::u16string::npos; at = expanded.find(u"\\n", at + 2))
            expanded.replace(at, 2, u"\r\n");
        wideValue = expanded;
    }

    if (eq == std::u16string_view::npos) return CatalogLineKind::NoEquals;
    if (wideKey.empty()) return CatalogLineKind::EmptyKey;
    if (wideValue.empty()) return CatalogLineKind::EmptyValue;

    std::string narrowKey, narrowValue;
    // A failed strict key conversion gives BadKey, but a failed text conversion reports
    // EmptyValue.
    if (!zp::WideToMultiByte(cp, wideKey, narrowKey) || narrowKey.empty()) return CatalogLineKind::BadKey;
    if (!zp::WideToMultiByte(cp, wideValue, narrowValue, zp::ConvertMode::Replace) || narrowValue.empty())
        return CatalogLineKind::EmptyValue;
    key = CString(std::move(narrowKey));
    value = CString(std::move(narrowValue));
    return CatalogLineKind::Entry;
}

bool CatalogTextReader::Open(const char* path, int* error) {
    // The reader is reset before reading, so a failed Open leaves it empty with AtEnd true.
    m_text.clear();
    m_pos = 0;
    m_midLine = false;
    std::string bytes;
    if (!platform::ReadFileBytes(path, bytes, kMaxCatalogFileBytes, error)) return false;
    m_text = DecodeCatalogBytes(bytes);
    return true;
}

void CatalogTextReader::Assign(std::u16string text) {
    m_text = std::move(text);
    m_pos = 0;
    m_midLine = false;
}

bool CatalogTextReader::ReadPiece(std::u16string& piece, bool* continuation) {
    if (m_pos >= m_text.size()) return false;
    const size_t left = m_text.size() - m_pos;
    const size_t limit = left < kCatalogPieceLength ? left : kCatalogPieceLength;
    size_t n = 0;
    while (n < limit && m_text[m_pos + n] != u'\n') ++n;
    // A line feed that stopped the scan joins the piece; when the limit stopped it, the next call
    // is flagged as a continuation. A 1023-unit line plus LF gives a 1023-unit piece and then a
    // piece holding only the LF, flagged as a continuation.
    if (n < limit) ++n;  // the line feed goes with the piece
    if (continuation) *continuation = m_midLine;
    piece.assign(m_text, m_pos, n);
    m_pos += n;
    // back() is valid because m_pos was below the text size, so the piece has at least one unit.
    m_midLine = piece.back() != u'\n';
    return true;
}

bool ApplyFontLine(std::string_view line, CString& fontName, int& fontSize) {
    // Section headers and comment lines set nothing, and neither does a line without '='.
    if (line.empty() || line[0] == ';' || line[0] == '/' || line[0] == '[') return false;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;  // the name is empty
    std::string name(line.substr(0, eq));
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const std::string_view value = line.substr(eq + 1);
    if (name == "FONT") {
        // The value is taken as it stands, trailing spaces and any CR left by the caller included.
        fontName = CString(value);
        return true;
    }
    if (name != "SIZE") return false;
    // Decimal reading: leading white space, an optional sign, digits; no
    // digits give 0, and values beyond the int range stop at its ends.
    size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || (value[i] >= '\t' && value[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
    long long n = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        n = n * 10 + (value[i] - '0');
        // n is clamped at INT_MAX+1 so it cannot overflow and -n can still reach INT_MIN; the line
        // below maps the positive excess to INT_MAX. Example: "-99999999999" gives INT_MIN,
        // "99999999999" INT_MAX.
        if (n > static_cast<long long>(INT_MAX) + 1) n = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) n = -n;
    fontSize = n > INT_MAX ? INT_MAX : static_cast<int>(n);
    return true;
}

int ApplyFontText(std::string_view bytes, CString& fontName, int& fontSize) {
    int lines = 0;
    while (!bytes.empty()) {
        size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        // With no line feed left, end is npos: the rest is the last line and the view is emptied.
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        // Text mode: CR LF reads as LF.
        if (!line.empty() && line.back() == '\r' && end != std::string_view::npos) line.remove_suffix(1);
        // The length check comes after CR removal and before the zero-byte cut, so a 1024-byte
        // line stops reading even if it holds an early zero.
        if (line.size() > kFontLineLength) break;
        // A zero byte ends the text of the line.
        line = line.substr(0, line.find('\0'));
        ApplyFontLine(line, fontName, fontSize);
        // Every line read is counted, including those that set nothing.
        ++lines;
    }
    return lines;
}

}  // namespace zel::lib
