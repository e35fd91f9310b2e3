/*
 * Implements CString's formatting, searching, slicing, trimming, case and edit operations over its
 * std::string m_s. Positions are int indices, with -1 meaning not found. Slicing and insertion
 * clamp out-of-range arguments instead of failing. Case changes and case-insensitive compares
 * touch only ASCII letters, so other bytes, such as multibyte text, pass through unchanged.
 */
#include "zel/platform/CString.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace zel {

namespace {

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

void CString::FormatV(const char* fmt, va_list args) {
    // Format and FormatV replace the contents; AppendFormat keeps them. All of them go through
    // AppendFormatV.
    m_s.clear();
    AppendFormatV(fmt, args);
}

void CString::Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    FormatV(fmt, args);
    va_end(args);
}

// Formats first into a 256-byte stack buffer, using a copy of args. vsnprintf returns the full
// length needed, so when n is 256 or more a heap buffer of n+1 bytes is filled in a second pass
// over the original args. A negative n leaves the string unchanged.
void CString::AppendFormatV(const char* fmt, va_list args) {
    if (!fmt) return;
    char small[256];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof small) {
        m_s.append(small, static_cast<size_t>(n));
        return;
    }
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), fmt, args);
    m_s.append(big.data(), static_cast<size_t>(n));
}

void CString::AppendFormat(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    AppendFormatV(fmt, args);
    va_end(args);
}

int CString::Find(char ch, int start) const {
    // Unlike the substring Find, a start equal to the length is refused here.
    if (start < 0 || start >= GetLength()) return -1;
    size_t p = m_s.find(ch, static_cast<size_t>(start));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::Find(const char* sub, int start) const {
    if (!sub || start < 0 || start > GetLength()) return -1;
    size_t p = m_s.find(sub, static_cast<size_t>(start));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(char ch) const {
    size_t p = m_s.rfind(ch);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::FindOneOf(const char* set) const {
    if (!set) return -1;
    size_t p = m_s.find_first_of(set);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

CString CString::Left(int count) const {
    count = std::clamp(count, 0, GetLength());
    return CString(m_s.substr(0, static_cast<size_t>(count)));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
    first = std::clamp(first, 0, GetLength());
    // count is clamped to what remains after first: Mid(3, 10) on "abcdef" yields "def".
    count = std::clamp(count, 0, GetLength() - first);
    return CString(m_s.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Right(int count) const {
    count = std::clamp(count, 0, GetLength());
    // Right(10) on "abc" clamps count to 3 and returns the whole string.
    return CString(m_s.substr(m_s.size() - static_cast<size_t>(count)));
}

CString& CString::TrimLeft(const char* chars) {
    // A null set trims nothing, since find_first_not_of("") stops at the first character.
    size_t p = m_s.find_first_not_of(chars ? chars : "");
    m_s.erase(0, p == std::string::npos ? m_s.size() : p);
    return *this;
}

CString& CString::TrimRight(const char* chars) {
    size_t p = m_s.find_last_not_of(chars ? chars : "");
    m_s.erase(p == std::string::npos ? 0 : p + 1);
    return *this;
}

CString& CString::Trim(const char* chars) { return TrimRight(chars).TrimLeft(chars); }
CString& CString::Trim() { return Trim(kTrimSpace); }
CString& CString::TrimLeft() { return TrimLeft(kTrimSpace); }
CString& CString::TrimRight() { return TrimRight(kTrimSpace); }
CString& CString::Trim(char ch) {
    const char set[2] = {ch, 0};
    return Trim(set);
}
CString& CString::TrimLeft(char ch) {
    const char set[2] = {ch, 0};
    return TrimLeft(set);
}
CString& CString::TrimRight(char ch) {
    const char set[2] = {ch, 0};
    return TrimRight(set);
}

CString& CString::MakeUpper() {
    std::transform(m_s.begin(), m_s.end(), m_s.begin(), AsciiUpper);
    return *this;
}

CString& CString::MakeLower() {
    std::transform(m_s.begin(), m_s.end(), m_s.begin(), AsciiLower);
    return *this;
}

CString& CString::MakeReverse() {
    std::reverse(m_s.begin(), m_s.end());
    return *this;
}

// The search resumes after each match, so matches never overlap and inserted text is not searched
// again. Replacing "aa" with "a" in "aaaa" gives "aa" and a count of 2. m_s is swapped only when
// something matched.
int CString::Replace(const char* from, const char* to) {
    if (!from || !*from) return 0;
    const std::string f(from), t(to ? to : "");
    int count = 0;
    std::string out;
    size_t pos = 0, hit;
    while ((hit = m_s.find(f, pos)) != std::string::npos) {
        out.append(m_s, pos, hit - pos);
        out += t;
        pos = hit + f.size();
        ++count;
    }
    if (count) {
        out.append(m_s, pos, std::string::npos);
        m_s.swap(out);
    }
    return count;
}

int CString::Replace(char from, char to) {
    int count = 0;
    for (char& c : m_s)
        if (c == from) c = to, ++count;
    return count;
}

int CString::Remove(char ch) {
    size_t before = m_s.size();
    m_s.erase(std::remove(m_s.begin(), m_s.end(), ch), m_s.end());
    return static_cast<int>(before - m_s.size());
}

// The index is clamped into the string and a null s inserts nothing; the new length is returned.
int CString::Insert(int index, const char* s) {
    index = std::clamp(index, 0, GetLength());
    if (s) m_s.insert(static_cast<size_t>(index), s);
    return GetLength();
}

// A negative index becomes 0, and erase stops at the end, so Delete(2, 100) on "abcdef" leaves
// "ab".
int CString::Delete(int index, int count) {
    if (index < 0) index = 0;
    if (count > 0 && index < GetLength())
        m_s.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

int CString::Compare(const char* s) const { return std::strcmp(m_s.c_str(), s ? s : ""); }

int CString::CompareNoCase(const char* s) const {
    const unsigned char* a = reinterpret_cast<const unsigned char*>(m_s.c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(s ? s : "");
    // Compares the lowered bytes as unsigned values and stops at the first difference or at a
    // shared terminator, so a prefix sorts lower: "ab" against "ABC" gives 0 - 'c', which is
    // negative.
    for (;; ++a, ++b) {
        int ca = static_cast<unsigned char>(AsciiLower(static_cast<char>(*a)));
        int cb = static_cast<unsigned char>(AsciiLower(static_cast<char>(*b)));
        if (ca != cb || ca == 0) return ca - cb;
    }
}

}  // namespace zel
