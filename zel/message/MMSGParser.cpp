/*
 * Implements the catalogue. Load reads the font file, then each listed message file, whose entry
 * lines feed a key-to-text map (found through a hash index), a key-to-file-name map and a
 * key-to-file-position map. GetValue and GetValueByDefault answer from the hash index unless the
 * TranslateINI switch replaces the answer with "[file][key]", and report to the translation tool
 * when one ran at construction. PrintParseResult appends the failure lists, stamped with local
 * time, to the result file.
 */
#include "zel/message/MMSGParser.h"

#include <cstdio>
#include <ctime>
#include <iterator>
#include <string_view>
#include <string>

#include "zel/message/TranslateUtil.h"
#include "zel/message/catalog_format.h"
#include "zel/message/catalog_index_internal.h"
#include "zel/message/msgout.h"
#include "zel/platform/codepage.h"
#include "zel/platform/file.h"
#include "zel/util/MProduct.h"

namespace zel::lib {

namespace {

CString NotRegistered(const char* key) {
    CString s;
    s.Format("%s : Not Registered String", key ? key : "");
    return s;
}

// The file name of a catalogue path: the text after its last separator.
CString FileNameOf(const CString& path) {
    const int slash = path.ReverseFind('/');
    const int backslash = path.ReverseFind('\\');
    // ReverseFind gives -1 when a separator is absent, so a bare name yields Mid(0), the whole
    // path; "a/b\c.ini" has slash 1 and backslash 3 and gives "c.ini".
    return path.Mid((slash > backslash ? slash : backslash) + 1);
}

bool TranslateIniRequested() { return zel::MProduct::GetTestEnvValue("TranslateINI") == "yes"; }

}  // namespace

MMSGParser::MMSGParser() : m_messageIndex(std::make_unique<CatalogIndex>()) {
    // Both switches are sampled only here, so a tool started after construction never receives
    // reports from this parser.
    m_bTranslateINI = TranslateIniRequested();
    m_bTranslationTool = TranslateUtil::IsToolRunning();
}

MMSGParser::~MMSGParser() { Clear(); }

void MMSGParser::AddPath(const char* path) { m_arrFiles.Add(CString(path)); }

void MMSGParser::Clear() {
    // m_mapKeyFile and m_mapKeyFileIndex are not emptied, so their keys survive reloads and keep
    // their earlier file name.
    m_messageIndex->Clear();
    m_mapMessage.clear();
    m_arrFiles.RemoveAll();
}

bool MMSGParser::Load() {
    LoadFont();
    // The code page is read once per load, so every file's keys and texts convert in the same code
    // page.
    const unsigned cp = zel::platform::GetACP();
    // Each file gets its list position as its index; a file that fails to open returns false and
    // the result is ignored.
    for (int i = 0; i < m_arrFiles.GetSize(); ++i) LoadMessageFile(m_arrFiles[i], i, cp);
    return true;
}

bool MMSGParser::LoadMessageFile(const CString& path, int index, unsigned cp) {
    CatalogTextReader reader;
    if (!reader.Open(path)) return false;
    const CString fileName = FileNameOf(path);
    std::u16string piece;
    bool continuation = false;
    CString key, value;
    // Keys mostly come in order within a run of a file: each insertion first
    // tries the place after the previous key, and a wrong guess costs only
    // the ordinary search.
    auto nextMessage = m_mapMessage.end();
    auto nextKeyFile = m_mapKeyFile.end();
    while (reader.ReadPiece(piece, &continuation)) {
        // Skipping continuation pieces means only the first piece of a long line can define a key.
        if (continuation) continue;
        if (ParseCatalogLine(piece, key, value, cp) != CatalogLineKind::Entry) continue;
        // Neither table replaces a key it has; the file table also keeps the
        // file of a key defined before the last Clear.
        const size_t before = m_mapMessage.size();
        // try_emplace does not touch value when the key already exists; the size comparison shows
        // whether a node was added, and only then is its address put in the hash index. Map nodes
        // never move, so that pointer stays valid until Clear.
        auto message = m_mapMessage.try_emplace(nextMessage, key, std::move(value));
        if (m_mapMessage.size() != before) m_messageIndex->Insert(&*message);
        nextMessage = std::next(message);
        nextKeyFile = std::next(m_mapKeyFile.try_emplace(nextKeyFile, key, fileName));
        // Unlike the two maps, SetAt overwrites, so a key defined in several files ends with the
        // last file's position.
        m_mapKeyFileIndex.SetAt(key, index);
    }
    return true;
}

bool MMSGParser::LoadFont() {
    std::string bytes;
    if (!platform::ReadFileBytes(m_csFontPath, bytes, kMaxFontFileBytes)) {
        nsMsgOutFormatD("file open error : %s", m_csFontPath.GetString());
        return false;
    }
    ApplyFontText(bytes, m_csFontName, m_nFontSize);
    return true;
}

CString MMSGParser::GetValue(const char* key) {
    // The key is copied only for the two switches' paths.
    const std::string_view k(key ? key : "");
    if (m_bTranslateINI) {
        // In this mode the hash index is not consulted; key "OK" from menu.ini answers
        // "[menu.ini][OK]", an unknown key "[OK : Not Registered String][OK]".
        auto it = m_mapKeyFile.find(CString(k));
        const CString v = it != m_mapKeyFile.end() ? it->second : NotRegistered(key);
        return "[" + v + "][" + CString(k) + "]";
    }
    if (m_bTranslationTool)
        TranslateUtil::SendTranslateMessage(CString(k), "", TranslateUtil::MSGPROJ_NONE, 0, &m_mapKeyFileIndex);
    const auto* found = m_messageIndex->Find(k);
    return found ? found->second : NotRegistered(key);
}

CString MMSGParser::GetValueByDefault(const char* key, const char* defaultText, int project, int number) {
    const std::string_view k(key ? key : "");
    if (m_bTranslateINI) {
        auto it = m_mapKeyFile.find(CString(k));
        return "[" + (it != m_mapKeyFile.end() ? it->second : CString(defaultText)) + "][" + CString(k) + "]";
    }
    if (m_bTranslationTool)
        TranslateUtil::SendTranslateMessage(CString(k), defaultText ? defaultText : "",
                                            static_cast<TranslateUtil::MSGPROJ>(project), number, nullptr);
    const auto* found = m_messageIndex->Find(k);
    return found ? found->second : CString(defaultText);
}

void MMSGParser::PrintParseResult() {
    // Append mode lets each call add a block after earlier logs.
    FILE* f = std::fopen(m_csResultFilePath, "a");
    if (!f) return;
    const char* rule = "-----------------------------------------------------------------------\n";
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets in the stamp.
    localtime_r(&now, &t);
    std::fputs(rule, f);
    std::fprintf(f, "             -----Log Added Time : %4d-%02d-%02d-%02d-%02d-%02d-----\n", t.tm_year + 1900,
                 t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    std::fputs(rule, f);
    std::fputs("------------Not Registered (Parsing Failed) Start------------\n", f);
    for (const CString& s : m_arrParseFailed) std::fprintf(f, "%s\n", s.GetString());
    std::fputs("------------Not Registered (Parsing Failed)  Ended------------\n", f);
    if (m_arrUnregisteredText.IsEmpty()) {
        std::fputs("  ------------Not Registered INI Resources aren't exist! ------------\n", f);
    } else {
        std::fputs("------------Not Registered (Load Failed) Start------------\n", f);
        for (const CString& s : m_arrUnregisteredText) std::fprintf(f, "%s\n", s.GetString());
        std::fputs("------------Not Registered (Load Failed) Ended------------\n", f);
    }
    std::fputs(rule, f);
    std::fclose(f);
}

CatalogTextReader& MMSGParser::GetLine(CatalogTextReader& in, std::u16string& text) {
    // At the end of the text the reader returns false and the string is cleared, so callers see an
    // empty line rather than the previous text.
    if (!in.ReadPiece(text)) text.clear();
    return in;
}

std::istream& MMSGParser::GetLine(std::istream& in, CString& text) {
    char buf[kFontLineLength + 1];
    // getline stores at most 1023 bytes and always writes a terminating zero, so length() below
    // stops at the stored text; a longer line sets failbit on the stream.
    in.getline(buf, sizeof buf);
    const std::string_view bytes(buf, std::char_traits<char>::length(buf));
    std::u16string wide;
    std::string narrow;
    zel::platform::MultiByteToWide(zel::platform::CP_ACP, bytes, wide, zel::platform::ConvertMode::Replace);
    zel::platform::WideToMultiByte(zel::platform::CP_ACP, wide, narrow, zel::platform::ConvertMode::Replace);
    text = CString(std::move(narrow));
    return in;
}

}  // namespace zel::lib
