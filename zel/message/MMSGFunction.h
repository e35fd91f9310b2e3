// zel::lib::MMSGFunction: the process's one message catalogue
// (zel::lib::MMSGParser) behind static operations. The library fills it when
// it is loaded, in the language chosen in the registry (zel/message/IMSGInfo.h);
// hosts and the library look texts up with GetValue.
//
// The catalogue is created by the constructor, Reset or Clear when there is
// none, and destroyed by Clear or by destroying any MMSGFunction object.
// Without a catalogue the other operations change nothing and answer as an
// empty catalogue would.
//
// Not synchronised: use it on the host's user-interface thread.
#pragma once
#include "zel/export.h"
#include "zel/message/MMSGParser.h"
#include "zel/platform/CString.h"

namespace zel::lib {

class ZEL_API MMSGFunction {
public:
    // Creates the catalogue if there is none.
    MMSGFunction();
    // Destroys the catalogue.
    virtual ~MMSGFunction();

    static void AddFile(const char* path);
    static void SetFontPath(const char* path);
    static void SetINIParseResultFilePath(const char* path);
    // Loads the font file and the catalogue files; always true.
    static bool LoadFile();
    // The key's text, or "<key> : Not Registered String" (recorded once for
    // the log, letter case aside).
    static CString GetValue(const char* key);
    // The key's text, or defaultText; records nothing.
    static CString GetValueByDefault(const char* key, const char* defaultText, int project, int number);
    static CString GetFont();
    static int GetFontSize();
    // The text between a leading and a trailing single quote, when the text
    // has both (and at least 2 characters); otherwise the text unchanged.
    static CString RemoveQuote(const char* text);
    // Creates the catalogue if needed and empties its texts and file list.
    static void Reset();
    // Creates the catalogue if needed, empties it and destroys it.
    static void Clear();
    static void PrintIniParseResult();

    // The catalogue, or null.
    static MMSGParser* GetParser() { return m_pParser; }

private:
    static MMSGParser* m_pParser;
};

}  // namespace zel::lib
