/*
 * Lists the translated module names, finds a module's position by name, detects the tool and sends
 * lookup reports. SendTranslateMessage first checks for the tool's socket file, then fills a
 * TranslateRequest and sends it encoded; every path returns the default text.
 */
#include "zel/message/TranslateUtil.h"

#include <sys/stat.h>

#include "zel/message/translate_request.h"
#include "zel/platform/codepage.h"
#include "zel/platform/copydata.h"

namespace zel::lib {

namespace {

std::u16string Widen(const char* text) {
    std::u16string wide;
    // A null text gives an empty string instead of being converted.
    if (text)
        zel::platform::MultiByteToWide(zel::platform::CP_ACP, text, wide,
                                       zel::platform::ConvertMode::Replace);
    return wide;
}

}  // namespace

TranslateUtil::TranslateUtil() = default;
TranslateUtil::~TranslateUtil() = default;

int TranslateUtil::GetMsgFileList(CStringArray& names) {
    names.RemoveAll();
    // Positions match the MSGPROJ values, which the header's static_asserts tie to the module
    // table.
    for (int i = 0; i < kTranslatedModuleCount; ++i) names.Add(TranslatedModuleName(i));
    return kTranslatedModuleCount;
}

TranslateUtil::MSGPROJ TranslateUtil::GetMSGPROJbyName(CString& name) {
    for (int i = 0; i < kTranslatedModuleCount; ++i)
        if (name == TranslatedModuleName(i)) return static_cast<MSGPROJ>(i);
    return MSGPROJ_NONE;
}

bool TranslateUtil::IsToolRunning() { return zel::platform::FindCopyDataWindow(kWindowTitle); }

CString TranslateUtil::SendTranslateMessage(const CString& key, const char* defaultText, MSGPROJ,
                                            int number,
                                            const zel::MHashMap<CString, int>* keyFileIndex) {
    // Most of the time no tool runs: skip building the report then.
    const CString path = zel::platform::CopyDataSocketPath(kWindowTitle);
    struct stat st;
    // An empty path, a failed stat or a file that is not a socket returns the default before any
    // conversion or encoding is done.
    if (path.IsEmpty() || stat(path.GetString(), &st) != 0 || !S_ISSOCK(st.st_mode))
        return CString(defaultText);
    TranslateRequest request;
    // A null map or a key without an entry reports position 0, the same as the first file.
    if (!keyFileIndex || !keyFileIndex->Lookup(key, request.fileIndex)) request.fileIndex = 0;
    request.number = number;
    request.key = Widen(key.GetString());
    request.defaultText = Widen(defaultText);
    // A tool that is absent, of another user, hung or gone changes nothing.
    zel::platform::SendCopyData(kWindowTitle, EncodeTranslateRequest(request), kTimeoutMs);
    return CString(defaultText);
}

}  // namespace zel::lib
