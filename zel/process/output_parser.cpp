#include "zel/process/output_parser.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "zel/platform/codepage.h"

namespace zel::lib {

namespace {

// Text to wide characters and back, as code page acp (the ANSI code page)
// has it: bytes that are no character become U+FFFD, characters the code
// page cannot hold '?'. Every ANSI code page the library knows keeps the
// bytes below 0x80 as they are both ways, so plain ASCII text (most console
// output) is left as it is.
CString WideRoundTrip(const CString& text, unsigned acp) {
    const std::string& bytes = text.str();
    if (acp != platform::CP_UTF16LE &&
        std::all_of(bytes.begin(), bytes.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return text;
    std::u16string wide;
    std::string back;
    if (!platform::MultiByteToWide(acp, text.str(), wide, platform::ConvertMode::Replace) ||
        !platform::WideToMultiByte(acp, wide, back, platform::ConvertMode::Replace))
        return text;
    return CString(std::move(back));
}

class Parser {
public:
    Parser(ProcessOutputState& state, unsigned flags, CStringArray& texts)
        : m_st(state), m_flags(flags), m_texts(texts), m_first(texts.GetSize()) {}

    int Produced() const { return m_texts.GetSize() - m_first; }

    CString Take(const char* p, int n) const {
        CString t(p, n);
        return (m_flags & kParseWide) ? WideRoundTrip(t, Acp()) : t;
    }

    // A line ended by a LF alone: its text ends with CR all the same.
    CString TakeLfLine(const char* p, int n) const {
        if (m_flags & kParseWide) return Take(p, n) + '\r';
        std::string line;
        line.reserve(static_cast<size_t>(n) + 1);
        line.append(p, static_cast<size_t>(n)).push_back('\r');
        return CString(std::move(line));
    }

    CString Shortened() const {
        return m_st.lastProgress.Left(m_st.lastProgress.GetLength() - m_st.eraseCount);
    }

    static bool Blank(const CString& s) {
        CString t = s;
        return t.Trim().IsEmpty();
    }

    void EndLine(CString line) {
        if (m_st.eraseCount == 0)
            m_texts.Add(std::move(line));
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
    // The ANSI code page, looked up once a call: it comes from the
    // environment, which a call's texts all share, and looking it up reads
    // several variables.
    unsigned Acp() const {
        if (m_acp == 0) m_acp = platform::GetACP();
        return m_acp;
    }

    ProcessOutputState& m_st;
    unsigned m_flags;
    CStringArray& m_texts;
    int m_first;
    mutable unsigned m_acp = 0;
};

// Position of the first CR, LF or backspace at or after i (size when none).
int NextControl(const char* data, int i, int size) {
    const char* p = data + i;
    const char* end = data + size;
    if (const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p)))
        end = static_cast<const char*>(lf);
    if (const void* cr = std::memchr(p, '\r', static_cast<size_t>(end - p)))
        end = static_cast<const char*>(cr);
    if (const void* bs = std::memchr(p, '\b', static_cast<size_t>(end - p)))
        end = static_cast<const char*>(bs);
    return static_cast<int>(end - data);
}

}  // namespace

int ParseProcessOutput(const char* data, int size, ProcessOutputState& state, unsigned flags,
                       CStringArray& texts) {
    if (!data || size <= 0) return 0;
    const int limit = (flags & kParseWide) ? kProcessTextsPerCallWide : kProcessTextsPerCall;
    Parser parser(state, flags, texts);
    int start = 0;
    // The bytes an earlier call already searched hold no CR, LF or backspace.
    int i = state.scanned < size ? state.scanned : size;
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
            parser.EndLine(parser.TakeLfLine(data + start, i - start));
            start = i = i + 1;
        } else if (c == '\b') {
            parser.EndProgress(parser.Take(data + start, i - start), false);
            start = i = i + 1;
        } else {
            i = NextControl(data, i, size);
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
    // What of the unread rest is known to be plain text: up to the control
    // byte the loop stopped at (a CR waiting for its successor, or the start
    // of the unread rest when the batch was full), or all of it.
    state.scanned = (i < size ? i : size) - start;
    if (state.scanned < 0) state.scanned = 0;
    return start;
}

}  // namespace zel::lib
