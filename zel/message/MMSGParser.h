// zel::lib::MMSGParser: the message catalogue. It keeps the list of
// catalogue files, loads their key = "text" lines (zel/message/catalog_format.h),
// answers lookups by key and writes the parse-result log.
//
// The first file that defines a key fixes its text and the file name the key
// is reported with; the key-file index map keeps the position of the last
// file that defined it. A missing key answers "<key> : Not Registered String"
// (or the caller's default). Two switches are read once, when the parser is
// built: the test switch "TranslateINI" = "yes" makes every lookup answer
// "[file][key]" instead of the text, and a running translation tool
// (zel/message/TranslateUtil.h) gets every lookup reported.
//
// The process's catalogue is reached through zel::lib::MMSGFunction. Not
// synchronised: load, look up and write the log on one thread (the host's
// user-interface thread).
#pragma once
#include <istream>
#include <map>
#include <memory>
#include <string>

#include "zel/export.h"
#include "zel/frame/MHashMap.h"
#include "zel/platform/CString.h"
#include "zel/platform/CStringArray.h"

namespace zel::lib {

class CatalogTextReader;
class CatalogIndex;

class ZEL_API MMSGParser {
public:
    MMSGParser();
    // Runs Clear first.
    virtual ~MMSGParser();
    MMSGParser(const MMSGParser&) = delete;
    MMSGParser& operator=(const MMSGParser&) = delete;

    // Appends a catalogue file (no check for duplicates or existence).
    void AddPath(const char* path);
    // Empties the message table and the file list; everything else stays.
    void Clear();
    // Loads the font file, then every catalogue file in list order; files
    // that cannot be opened are skipped. Keeps what is already loaded.
    // Always true.
    bool Load();
    // Reads the font file; false (name and size unchanged) when it cannot be opened.
    bool LoadFont();

    CString GetValue(const char* key);
    CString GetValueByDefault(const char* key, const char* defaultText, int project, int number);
    CString GetFont() const { return m_csFontName; }
    int GetFontSize() const { return m_nFontSize; }
    void SetFontPath(const char* path) { m_csFontPath = path; }
    void SetResultFilePath(const char* path) { m_csResultFilePath = path; }
    // Appends the parse-result log to the result file; nothing when it
    // cannot be opened.
    void PrintParseResult();

    // Line readers: at most 1023 UTF-16 units of a catalogue file, or at
    // most 1023 bytes of a narrow stream (the line end is consumed and not
    // stored; the bytes are checked through the ANSI code page, and a line
    // that is not valid text in it reads as '?' for each offending byte).
    static CatalogTextReader& GetLine(CatalogTextReader& in, std::u16string& text);
    static std::istream& GetLine(std::istream& in, CString& text);

    // The not-registered answers handed out by MMSGFunction::GetValue, once
    // each, and their keys.
    CStringArray m_arrUnregisteredText;
    CStringArray m_arrUnregisteredKey;
    // Listed in the log's "Parsing Failed" section; nothing fills it.
    CStringArray m_arrParseFailed;

    // Read access for tools and tests.
    const std::map<CString, CString>& GetMessageTable() const { return m_mapMessage; }
    const std::map<CString, CString>& GetKeyFileTable() const { return m_mapKeyFile; }
    const zel::MHashMap<CString, int>& GetKeyFileIndexMap() const { return m_mapKeyFileIndex; }
    const CStringArray& GetFileList() const { return m_arrFiles; }
    bool IsTranslateINI() const { return m_bTranslateINI; }
    bool IsTranslationToolActive() const { return m_bTranslationTool; }

private:
    // Loads one catalogue file at position index of the file list.
    bool LoadMessageFile(const CString& path, int index, unsigned cp);

    CString m_csResultFilePath;
    std::map<CString, CString> m_mapMessage;
    // Finds the entries of m_mapMessage by hash (zel/message/catalog_index_internal.h).
    std::unique_ptr<CatalogIndex> m_messageIndex;
    std::map<CString, CString> m_mapKeyFile;
    zel::MHashMap<CString, int> m_mapKeyFileIndex;
    CStringArray m_arrFiles;
    CString m_csFontPath;
    CString m_csFontName = "Tahoma";
    int m_nFontSize = 8;
    bool m_bTranslateINI = false;
    bool m_bTranslationTool = false;
};

}  // namespace zel::lib
