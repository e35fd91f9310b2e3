/*
 * Wraps one process-wide MMSGParser pointer behind static functions. The constructor, Reset and
 * Clear create it on demand; the setters, LoadFile and the lookups forward to it only when it
 * exists and otherwise return fixed fallbacks. GetValue also records each distinct not-registered
 * answer in the parser's arrays so that PrintIniParseResult can list them.
 */
#include "zel/message/MMSGFunction.h"

namespace zel::lib {

// Constant-initialised: the library's load step fills the catalogue before
// dynamic initialisation runs.
MMSGParser* MMSGFunction::m_pParser = nullptr;

namespace {

// The pointer is taken by reference so the static member itself is set when the catalogue is
// created.
MMSGParser* Ensure(MMSGParser*& parser) {
    if (!parser) parser = new MMSGParser();
    return parser;
}

}  // namespace

MMSGFunction::MMSGFunction() { Ensure(m_pParser); }

// Destroying any instance deletes the shared catalogue even while other instances exist; later
// static calls see null until the constructor, Reset or Clear recreates it.
MMSGFunction::~MMSGFunction() {
    delete m_pParser;
    m_pParser = nullptr;
}

void MMSGFunction::AddFile(const char* path) {
    if (m_pParser) m_pParser->AddPath(path);
}

void MMSGFunction::SetFontPath(const char* path) {
    if (m_pParser) m_pParser->SetFontPath(path);
}

void MMSGFunction::SetINIParseResultFilePath(const char* path) {
    if (m_pParser) m_pParser->SetResultFilePath(path);
}

bool MMSGFunction::LoadFile() {
    if (m_pParser) m_pParser->Load();
    return true;
}

CString MMSGFunction::GetValue(const char* key) {
    if (!m_pParser) {
        CString missing;
        missing.Format("%s : Not Registered String", key ? key : "");
        return missing;
    }
    const CString answer = m_pParser->GetValue(key);
    if (answer.Find("Not Registered String") >= 0) {
        // The duplicate check ignores letter case, so answers differing only in case are recorded
        // once, under the first key seen.
        for (const CString& known : m_pParser->m_arrUnregisteredText)
            if (known.CompareNoCase(answer) == 0) return answer;
        m_pParser->m_arrUnregisteredText.Add(answer);
        m_pParser->m_arrUnregisteredKey.Add(CString(key));
    }
    return answer;
}

CString MMSGFunction::GetValueByDefault(const char* key, const char* defaultText, int project, int number) {
    if (!m_pParser) return CString(defaultText);
    return m_pParser->GetValueByDefault(key, defaultText, project, number);
}

CString MMSGFunction::GetFont() { return m_pParser ? m_pParser->GetFont() : CString("Tahoma"); }

int MMSGFunction::GetFontSize() { return m_pParser ? m_pParser->GetFontSize() : 8; }

CString MMSGFunction::RemoveQuote(const char* text) {
    const CString s(text);
    const int n = s.GetLength();
    // Example: "'abc'" gives "abc", "''" gives an empty text, and a lone "'" stays as it is, since
    // both ends must be quotes.
    if (n >= 2 && s[0] == '\'' && s[n - 1] == '\'') return s.Mid(1, n - 2);
    return s;
}

void MMSGFunction::Reset() { Ensure(m_pParser)->Clear(); }

void MMSGFunction::Clear() {
    // Ensure gives Clear a parser to empty, so it behaves the same whether or not one existed
    // before.
    Ensure(m_pParser)->Clear();
    delete m_pParser;
    m_pParser = nullptr;
}

void MMSGFunction::PrintIniParseResult() {
    if (m_pParser) m_pParser->PrintParseResult();
}

}  // namespace zel::lib
