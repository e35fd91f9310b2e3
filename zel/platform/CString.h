// zel::CString: the library's 8-bit text value, a std::string with the
// members of the framework text string that the library's interfaces use.
// Texts are bytes in the process ANSI code page (see zel/platform/codepage.h);
// positions and lengths count bytes. Value semantics; any thread may use its
// own CString objects.
#pragma once
#include <cstdarg>
#include <string>
#include <string_view>

#include "zel/export.h"

namespace zel {

class ZEL_API CString {
public:
    CString() = default;
    CString(const char* s) : m_s(s ? s : "") {}
    CString(const char* s, int length) : m_s(s ? std::string(s, length > 0 ? length : 0) : "") {}
    CString(char ch, int repeat = 1) : m_s(repeat > 0 ? repeat : 0, ch) {}
    CString(const std::string& s) : m_s(s) {}
    CString(std::string&& s) : m_s(std::move(s)) {}
    explicit CString(std::string_view s) : m_s(s) {}

    int GetLength() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    const char* GetString() const { return m_s.c_str(); }
    operator const char*() const { return m_s.c_str(); }
    const std::string& str() const { return m_s; }
    std::string& str() { return m_s; }
    operator std::string_view() const { return m_s; }

    char GetAt(int i) const { return m_s[static_cast<size_t>(i)]; }
    void SetAt(int i, char ch) { m_s[static_cast<size_t>(i)] = ch; }
    char operator[](int i) const { return m_s[static_cast<size_t>(i)]; }

    // printf-style formatting (vsnprintf); replaces the content.
    void Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* fmt, va_list args);
    void AppendFormat(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormatV(const char* fmt, va_list args);

    // Searching: byte positions, -1 when not found.
    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* set) const;

    // Extraction: counts and positions are clamped to the text, as the
    // framework string does.
    CString Left(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Right(int count) const;

    // Trimming: whitespace (space, tab, CR, LF, VT, FF) or the given characters.
    CString& Trim();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim(const char* chars);
    CString& TrimLeft(const char* chars);
    CString& TrimRight(const char* chars);
    CString& Trim(char ch);
    CString& TrimLeft(char ch);
    CString& TrimRight(char ch);

    // ASCII case mapping: bytes above 0x7F (parts of multibyte characters) stay.
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();

    // Replaces every occurrence; returns the number replaced.
    int Replace(const char* from, const char* to);
    int Replace(char from, char to);
    int Remove(char ch);
    int Insert(int index, const char* s);
    int Delete(int index, int count = 1);

    // Byte-wise comparison (<0, 0, >0); NoCase folds ASCII letters only.
    int Compare(const char* s) const;
    int CompareNoCase(const char* s) const;

    CString& operator=(const char* s) {
        m_s = s ? s : "";
        return *this;
    }
    CString& operator+=(const CString& s) {
        m_s += s.m_s;
        return *this;
    }
    CString& operator+=(const char* s) {
        if (s) m_s += s;
        return *this;
    }
    CString& operator+=(char ch) {
        m_s += ch;
        return *this;
    }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
    friend CString operator+(const CString& a, const char* b) { return CString(a.m_s + (b ? b : "")); }
    friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.m_s); }
    friend CString operator+(const CString& a, char b) { return CString(a.m_s + b); }
    friend CString operator+(char a, const CString& b) { return CString(a + b.m_s); }
    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CString& a, const char* b) { return a.m_s == (b ? b : ""); }
    friend bool operator<(const CString& a, const CString& b) { return a.m_s < b.m_s; }

private:
    std::string m_s;
};

// The white space CString::Trim() removes: space, tab, CR, LF, VT, FF.
inline constexpr const char kTrimSpace[] = " \t\r\n\v\f";

// The text without kTrimSpace at either end; for parsers that cut views out
// of a buffer.
inline std::string_view TrimSpace(std::string_view s) {
    const size_t first = s.find_first_not_of(kTrimSpace);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kTrimSpace) - first + 1);
}

}  // namespace zel

template <>
struct std::hash<zel::CString> {
    size_t operator()(const zel::CString& s) const noexcept { return std::hash<std::string>()(s.str()); }
};
