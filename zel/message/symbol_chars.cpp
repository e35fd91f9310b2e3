/*
 * Builds the twenty locale symbols and offers caption formatting and character filtering helpers.
 * At construction TableFor picks one of five parallel tables by locale, and InAnsi converts each
 * entry into the ANSI code page. The entry is then stored through kFields, whose position i names
 * the field that entry i of every table fills. FillWindowChar runs FormatCaption over a control's
 * text. RemoveGlobalChar and Conv2DianaString share KeepCharacters, which walks the text one ANSI
 * character at a time.
 */
#include "zel/message/symbol_chars.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "zel/message/MLocaleLib.h"
#include "zel/platform/codepage.h"

namespace zel::lib {

namespace {

using platform::CP_ACP;
using platform::CP_UTF8;

// A symbol: its text and the code page it is written in here.
struct Symbol {
    // All entries are UTF-8 text unless they name another code page.
    const char* text;
    unsigned cp = CP_UTF8;
};

// The code page of the two Chinese entries that are not UTF-8.
constexpr unsigned CP_GBK = 936;

// Slot order of the fields, dot first.
constexpr CString MSpecialChar::*kFields[20] = {
    &MSpecialChar::m_strDot,      &MSpecialChar::m_strSquare, &MSpecialChar::m_strCube,
    &MSpecialChar::m_strPow4,     &MSpecialChar::m_strPow6,   &MSpecialChar::m_strAlpha,
    &MSpecialChar::m_strBeta,     &MSpecialChar::m_strGamma,  &MSpecialChar::m_strDelta,
    &MSpecialChar::m_strTheta,    &MSpecialChar::m_strRho,    &MSpecialChar::m_strSigma,
    &MSpecialChar::m_strPhi,      &MSpecialChar::m_strTau,    &MSpecialChar::m_strDegree,
    &MSpecialChar::m_strNu,       &MSpecialChar::m_strMu,     &MSpecialChar::m_strLambda,
    &MSpecialChar::m_strCapGamma, &MSpecialChar::m_strEta,
};

// Entry i goes to kFields[i]; for example index 4 is "^6" in every table, so m_strPow6 never
// changes with the locale.
const Symbol kKorean[20] = {
    {"\u00B7"}, {"\u00B2"}, {"\u00B3"}, {"\u2074"}, {"^6"},     {"\u03B1"}, {"\u03B2"},
    {"\u03B3"}, {"\u03B4"}, {"\u03B8"}, {"\u03C1"}, {"\u03C3"}, {"\u03C6"}, {"\u03C4"},
    {"\u00B0"}, {"\u03BD"}, {"\u03BC"}, {"\u03BB"}, {"Gamma"},  {"\u03B7"},
};
// Uses UTF-8 only for the dot, the powers 2 and 3, and micro; the Greek letters are spelled out.
const Symbol kEnglish[20] = {
    {"\u00B7"}, {"\u00B2"}, {"\u00B3"}, {"^4"},    {"^6"},    {"Alpha"}, {"Beta"},
    {"Gamma"},  {"Delta"},  {"Theta"},  {"Rho"},   {"Sigma"}, {"Phi"},   {"Tau"},
    {"Deg."},   {"Nu"},     {"\u00B5"}, {"Lamda"}, {"Gamma"}, {"Eta"},
};
// Uses ASCII for the dot and every power, and UTF-8 for the Greek letters and the degree sign.
const Symbol kJapanese[20] = {
    {"*"},      {"^2"},     {"^3"},     {"^4"},     {"^6"},     {"\u03B1"}, {"\u03B2"},
    {"\u03B3"}, {"\u03B4"}, {"\u03B8"}, {"\u03C1"}, {"\u03C3"}, {"\u03C6"}, {"\u03C4"},
    {"\u00B0"}, {"\u03BD"}, {"\u03BC"}, {"\u03BB"}, {"\u0393"}, {"\u03B7"},
};
// Index 17 (lambda) and 18 (capital gamma) are the only entries in any table written in code page
// 936.
const Symbol kChinese[20] = {
    {"."},
    {"^2"},
    {"^3"},
    {"^4"},
    {"^6"},
    {"Alpha"},
    {"Beta"},
    {"Gamma"},
    {"Delta"},
    {"Theta"},
    {"Rou"},
    {"Sigma"},
    {"Fi"},
    {"Tau"},
    {"Deg"},
    {"Nu"},
    {"Mu"},
    {"\xA6\xCB", CP_GBK},
    {"\xA7\xA4", CP_GBK},
    {"\u03B7"},
};
// Pure ASCII, so conversion into any ASCII-compatible code page leaves it unchanged.
const Symbol kAscii[20] = {
    {"*"},     {"^2"},    {"^3"},    {"^4"},    {"^6"},    {"Alpha"}, {"Beta"},
    {"Gamma"}, {"Delta"}, {"Theta"}, {"Rho"},   {"Sigma"}, {"Phi"},   {"Tau"},
    {"Deg."},  {"Nu"},    {"Mu"},    {"Lamda"}, {"Gamma"}, {"Eta"},
};

// The locale string is tested before the MLocaleLib predicates; the first test that matches
// decides, and any locale matching none gets kAscii.
const Symbol* TableFor(const CString& locale) {
    if (locale == "0412") return kKorean;
    if (MLocaleLib::IsEnglish()) return kEnglish;
    if (MLocaleLib::IsJapanese()) return kJapanese;
    if (MLocaleLib::IsChinese()) return kChinese;
    return kAscii;
}

// The symbol in the ANSI code page ("?" for each character it cannot hold).
CString InAnsi(const Symbol& s, unsigned acp) {
    // When the source code page already is the ANSI one, the bytes are copied as they are, without
    // conversion.
    if (s.cp == acp) return CString(s.text);
    // If the conversion call fails, the whole symbol becomes a single "?".
    std::string out;
    if (!platform::ConvertCodePage(s.cp, acp, s.text, out, platform::ConvertMode::Replace))
        out = "?";
    return CString(std::move(out));
}

// The printf flag characters; because '0' is one, a leading zero is read as a flag, never as part
// of the width.
bool IsFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the digits at caption[j], moving j past them; the value stops at
// limit (a longer field would be cut by the window anyway).
int ReadField(const std::string& caption, size_t& j, int limit) {
    // Digits past the cap are still consumed but no longer change the value: "99999" with limit
    // 1024 gives 9, 99, 999, then min(1024, 9999) = 1024, and j ends past all five digits.
    int value = 0;
    for (; j < caption.size() && IsDigit(caption[j]); ++j)
        if (value < limit) value = std::min(limit, value * 10 + (caption[j] - '0'));
    return value;
}

// printf-style substitution of texts into a caption, limited to "%s"
// conversions (with flags, width, precision) and "%%". Width and precision
// stop at MSpecialChar::kMaxCaptionField, so a caption cannot ask for a
// text larger than its window can show.
CString FormatCaption(const std::string& caption, std::initializer_list<const CString*> texts) {
    // Texts are taken in order, one per filled "%s".
    auto next = texts.begin();
    std::string out;
    size_t i = 0;
    while (i < caption.size()) {
        if (caption[i] != '%') {
            out += caption[i++];
            continue;
        }
        // A lone "%" at the very end falls through to the parsing below and is copied as written.
        if (i + 1 < caption.size() && caption[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        constexpr int kLimit = MSpecialChar::kMaxCaptionField;
        size_t j = i + 1;
        while (j < caption.size() && IsFlag(caption[j])) ++j;
        const size_t flagsEnd = j;
        // Zero means no width was written.
        const int width = ReadField(caption, j, kLimit);
        // -1 means no "." was present; "%.s" gives precision 0 and so an empty piece.
        int precision = -1;
        if (j < caption.size() && caption[j] == '.') precision = ReadField(caption, ++j, kLimit);
        if (j < caption.size() && caption[j] == 's' && next != texts.end()) {
            // The conversion holds only flags, width and precision (as
            // checked above), the numbers capped.
            std::string conversion = caption.substr(i, flagsEnd - i);
            if (width > 0) conversion += std::to_string(width);
            if (precision >= 0) conversion += "." + std::to_string(precision);
            conversion += 's';
            const char* arg = (*next++)->GetString();
            // The first call only measures. When the result is 0 (an empty text padded to no
            // width) or negative, nothing is appended.
            const int n = std::snprintf(nullptr, 0, conversion.c_str(), arg);
            if (n > 0) {
                // One extra byte for the terminator that snprintf writes; the resize drops it
                // again.
                std::string piece(static_cast<size_t>(n) + 1, '\0');
                std::snprintf(piece.data(), piece.size(), conversion.c_str(), arg);
                piece.resize(static_cast<size_t>(n));
                out += piece;
            }
            // Skips past the 's'.
            i = j + 1;
            continue;
        }
        // Not a conversion we fill: keep it as written.
        const size_t end = j < caption.size() ? j + 1 : j;
        out.append(caption, i, end - i);
        i = end;
    }
    return CString(std::move(out));
}

int Fill(CWnd* dlg, int id, std::initializer_list<const CString*> texts) {
    // Returns 0 without touching the window when it is null or gone, and likewise when its text
    // cannot be read.
    if (!dlg || !dlg->IsWindow()) return 0;
    CString caption;
    if (!dlg->GetDlgItemText(id, caption)) return 0;
    // 1 only when writing the new text succeeds.
    return dlg->SetDlgItemText(id, FormatCaption(caption.str(), texts)) ? 1 : 0;
}

// The same six characters as isspace in the C locale.
bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Rewrites text with the characters (split by the ANSI code page) that
// keep(text, position, size, first byte) accepts.
template <class Keep>
void KeepCharacters(CString& text, Keep keep) {
    // Bytes are grouped by platform::CharSizeAt under the current ANSI code page. keep sees the
    // whole character and its offset in the original text, and a multibyte character is copied or
    // dropped as one unit.
    const std::string& in = text.str();
    const unsigned acp = platform::GetACP();
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        const size_t n = platform::CharSizeAt(acp, in, i);
        if (keep(in, i, n, in[i])) out.append(in, i, n);
        i += n;
    }
    text = CString(std::move(out));
}

}  // namespace

// Construction is delegated to MLazySingleton, which the class befriends so that it can call the
// protected constructor.
MSpecialChar& MSpecialChar::Instance() { return MLazySingleton<MSpecialChar>::Instance(); }

MSpecialChar::MSpecialChar() { InitSpecialChar(); }

MSpecialChar::~MSpecialChar() = default;

// The table and the ANSI code page are read once here, so the fields keep the code page in force
// at construction.
int MSpecialChar::InitSpecialChar() {
    const Symbol* table = TableFor(MLocaleLib::csLocale);
    const unsigned acp = platform::GetACP();
    // Assigns through the member pointer, so field order follows kFields, not the declaration
    // order.
    for (int i = 0; i < 20; ++i) this->*kFields[i] = InAnsi(table[i], acp);
    return 1;
}

// The text fills the first "%s" that is filled.
int MSpecialChar::FillWindowChar(CWnd* dlg, int id, const CString& text1) {
    return Fill(dlg, id, {&text1});
}

// text1 fills the first filled "%s", text2 the second.
int MSpecialChar::FillWindowChar(CWnd* dlg, int id, const CString& text1, const CString& text2) {
    return Fill(dlg, id, {&text1, &text2});
}

// A multibyte character is never compared with c, even if one of its bytes equals c.
void MSpecialChar::RemoveGlobalChar(CString& text, char c) {
    KeepCharacters(text, [c](const std::string&, size_t, size_t n, char first) {
        return n > 1 || first != c;
    });
}

// The dot test counts bytes of the input, including bytes dropped later. "a.b.txt" loses its first
// dot (6 bytes follow it) and keeps the second, giving "ab.txt". "x.a =" keeps its dot because "
// =" still counts, giving "x.a".
void MSpecialChar::Conv2DianaString(CString& text) {
    KeepCharacters(text, [](const std::string& in, size_t i, size_t n, char first) {
        if (n > 1) return true;
        if (first == '.') return in.size() - i == 4;
        return !IsWhiteSpace(first) && first != '=';
    });
}

}  // namespace zel::lib
