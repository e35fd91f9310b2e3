#include "zel/process/output_parser.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zel::lib {

namespace {

// The code set of 8-bit texts: ZEL_ANSI_CODEPAGE (a Windows code page
// number) when set, else the code set of the user's locale.
std::string AnsiCodeSet() {
    if (const char* cp = std::getenv("ZEL_ANSI_CODEPAGE"); cp && *cp) {
        int n = std::atoi(cp);
        if (n == 65001) return "UTF-8";
        if (n > 0) return "CP" + std::to_string(n);
    }
    std::string set = "UTF-8";
    if (locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0))) {
        const char* name = nl_langinfo_l(CODESET, loc);
        if (name && *name && std::strcmp(name, "ANSI_X3.4-1968") != 0) set = name;
        freelocale(loc);
    }
    return set;
}

// Converters of the thread, opened once.
struct WideConverters {
    iconv_t toWide = reinterpret_cast<iconv_t>(-1);
    iconv_t fromWide = reinterpret_cast<iconv_t>(-1);
    WideConverters() {
        std::string set = AnsiCodeSet();
        toWide = iconv_open("WCHAR_T", set.c_str());
        fromWide = iconv_open(set.c_str(), "WCHAR_T");
    }
    ~WideConverters() {
        if (toWide != reinterpret_cast<iconv_t>(-1)) iconv_close(toWide);
        if (fromWide != reinterpret_cast<iconv_t>(-1)) iconv_close(fromWide);
    }
    bool Ok() const {
        return toWide != reinterpret_cast<iconv_t>(-1) && fromWide != reinterpret_cast<iconv_t>(-1);
    }
};

// Text to wide characters and back: byte sequences that are no character
// become U+FFFD, wide characters the code set cannot hold become '?'.
CString WideRoundTrip(const CString& text) {
    thread_local WideConverters conv;
    if (!conv.Ok() || text.IsEmpty()) return text;

    std::wstring wide;
    iconv(conv.toWide, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(text.GetString());
    size_t inLeft = static_cast<size_t>(text.GetLength());
    while (inLeft > 0) {
        wchar_t buf[256];
        char* out = reinterpret_cast<char*>(buf);
        size_t outLeft = sizeof buf;
        size_t r = iconv(conv.toWide, &in, &inLeft, &out, &outLeft);
        wide.append(buf, (sizeof buf - outLeft) / sizeof(wchar_t));
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            wide += L'\xFFFD';
            if (errno == EINVAL) break;  // incomplete sequence at the end
            ++in;
            --inLeft;
        }
    }

    std::string back;
    iconv(conv.fromWide, nullptr, nullptr, nullptr, nullptr);
    in = reinterpret_cast<char*>(wide.data());
    inLeft = wide.size() * sizeof(wchar_t);
    while (inLeft > 0) {
        char buf[512];
        char* out = buf;
        size_t outLeft = sizeof buf;
        size_t r = iconv(conv.fromWide, &in, &inLeft, &out, &outLeft);
        back.append(buf, sizeof buf - outLeft);
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            back += '?';
            in += sizeof(wchar_t);
            inLeft = inLeft >= sizeof(wchar_t) ? inLeft - sizeof(wchar_t) : 0;
        }
    }
    return CString(std::move(back));
}

class Parser {
public:
    Parser(ProcessOutputState& state, unsigned flags, CStringArray& texts)
        : m_st(state), m_flags(flags), m_texts(texts), m_first(texts.GetSize()) {}

    int Produced() const { return m_texts.GetSize() - m_first; }

    CString Take(const char* p, int n) const {
        CString t(p, n);
        return (m_flags & kParseWide) ? WideRoundTrip(t) : t;
    }

    CString Shortened() const {
        return m_st.lastProgress.Left(m_st.lastProgress.GetLength() - m_st.eraseCount);
    }

    static bool Blank(const CString& s) {
        CString t = s;
        return t.Trim().IsEmpty();
    }

    void EndLine(const CString& line) {
        if (m_st.eraseCount == 0)
            m_texts.Add(line);
        else if (!Blank(line))
            m_texts.Add("!Same:" + Shortened() + line);
        m_st.freshLine = 1;
        m_st.eraseCount = 0;
        m_st.lastProgress.Empty();
    }

    // A progress text ended by a backspace, or by a CR (which returns to the
    // start of the line).
    void EndProgress(const CString& text, bool carriageReturn) {
        if (text.IsEmpty()) {
            if (!carriageReturn && m_st.eraseCount < INT_MAX) ++m_st.eraseCount;
        } else if (m_st.freshLine) {
            m_st.lastProgress = text;
            m_st.freshLine = 0;
            m_texts.Add(text);
        } else if (Blank(text)) {
            m_texts.Add("!Same:" + Shortened());
            m_st.freshLine = 1;
        } else {
            m_texts.Add("!Same:" + Shortened() + text);
        }
        if (carriageReturn)
            m_st.eraseCount = m_st.lastProgress.GetLength();
        else if (!text.IsEmpty())
            m_st.eraseCount = 1;
    }

private:
    ProcessOutputState& m_st;
    unsigned m_flags;
    CStringArray& m_texts;
    int m_first;
};

}  // namespace

int ParseProcessOutput(const char* data, int size, ProcessOutputState& state, unsigned flags,
                       CStringArray& texts) {
    if (!data || size <= 0) return 0;
    const int limit = (flags & kParseWide) ? kProcessTextsPerCallWide : kProcessTextsPerCall;
    Parser parser(state, flags, texts);
    int start = 0, i = 0;
    bool pendingCr = false;
    while (i < size && parser.Produced() < limit) {
        char c = data[i];
        if (c == '\r') {
            if (i + 1 < size && data[i + 1] == '\n') {
                parser.EndLine(parser.Take(data + start, i + 1 - start));
                start = i = i + 2;
            } else if (i + 1 < size || (flags & kParseFinal)) {
                parser.EndProgress(parser.Take(data + start, i - start), true);
                start = i = i + 1;
            } else {
                pendingCr = true;  // its successor has not arrived yet
                break;
            }
        } else if (c == '\n') {
            parser.EndLine(parser.Take(data + start, i - start) + '\r');
            start = i = i + 1;
        } else if (c == '\b') {
            parser.EndProgress(parser.Take(data + start, i - start), false);
            start = i = i + 1;
        } else {
            ++i;
        }
    }
    if (start < size && parser.Produced() < limit) {
        // An unfinished text: hand it over when nothing more will come, or
        // when it fills the whole buffer (the writer could not go on). A CR
        // waiting for its successor stays behind.
        int end = pendingCr ? size - 1 : size;
        if (((flags & kParseFinal) || ((flags & kParseFull) && start == 0)) && end > start) {
            parser.EndLine(parser.Take(data + start, end - start));
            start = end;
        }
    }
    return start;
}

}  // namespace zel::lib
