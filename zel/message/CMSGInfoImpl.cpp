/*
 * Builds the message catalogue for one language: the constructor takes the language from the
 * registry (or records the default there) and calls LoadMessage, which gets the module file list
 * from GetCatalogueFiles and hands it to MMSGFunction in order. One table maps each language code
 * to a folder and suffix, with out-of-range codes falling back to its first row. A load step
 * creates the library's object and an unload step deletes it.
 */
#include "zel/message/CMSGInfoImpl.h"

#include "zel/frame/load.h"
#include "zel/message/MMSGFunction.h"
#include "zel/message/modules.h"
#include "zel/platform/environment.h"
#include "zel/platform/registry_store.h"
#include "zel/util/MRegistry.h"

using zel::CString;
using zel::lib::MMSGFunction;

namespace {

struct LanguageFiles {
    const char* folder;
    const char* suffix;
};

constexpr LanguageFiles kLanguages[] = {
    {"English/", "_us"}, {"Korean/", "_kr"}, {"Japanese/", "_jp"},
    {"Chinese/", "_ch"}, {"Russia/", "_rus"}, {"Global/", "_gb"},
};

const LanguageFiles& FilesOf(int language) {
    // Codes outside the table, such as -1 or 6, pick the English row; the caller's code itself is
    // left unchanged.
    return language >= 0 && language < static_cast<int>(std::size(kLanguages)) ? kLanguages[language] : kLanguages[0];
}

}  // namespace

CMSGInfoImpl::CMSGInfoImpl() {
    // -1 stands for nothing loaded yet, so the LoadMessage call below normally does the loading.
    m_nCurrentLang = -1;
    m_arrModuleNames.clear();
    for (const char* name : zel::lib::kMessageModules) m_arrModuleNames.emplace_back(name);
    int language = kDefaultLanguage;
    GetOrWriteRegLanguage(language);
    LoadMessage(language);
}

CMSGInfoImpl::CMSGInfoImpl(const CMSGInfoImpl& other) = default;
CMSGInfoImpl& CMSGInfoImpl::operator=(const CMSGInfoImpl& other) = default;

CMSGInfoImpl::~CMSGInfoImpl() {
    m_arrModuleNames.clear();
    MMSGFunction::Clear();
}

const char* CMSGInfoImpl::LanguageFolder(int language) { return FilesOf(language).folder; }
const char* CMSGInfoImpl::LanguageSuffix(int language) { return FilesOf(language).suffix; }

void CMSGInfoImpl::GetCatalogueFiles(const CString& programPath, int language, const std::vector<CString>& modules,
                                     zel::CStringArray& files, CString& fontPath) {
    const LanguageFiles& lang = FilesOf(language);
    const CString base = programPath + "Language/" + lang.folder;
    files.RemoveAll();
    for (const CString& module : modules) files.Add(base + module + lang.suffix + ".ini");
    // All message files come before all control-text files; for modules ZEL and X in English this
    // gives ZEL_us.ini, X_us.ini, ctrl_ZEL_us.ini, ctrl_X_us.ini.
    for (const CString& module : modules) files.Add(base + "ctrl_" + module + lang.suffix + ".ini");
    fontPath = base + "Font" + lang.suffix + ".ini";
}

void CMSGInfoImpl::LoadMessage(int language) {
    if (language == m_nCurrentLang) return;
    // The code is recorded before loading, so a later call with the same code returns at once.
    m_nCurrentLang = language;
    zel::CStringArray files;
    CString fontPath;
    GetCatalogueFiles(GetProgramPath(), language, m_arrModuleNames, files, fontPath);
    // The file list is set up between Reset and LoadFile, so the files are added before loading
    // starts.
    MMSGFunction::Reset();
    for (const CString& file : files) MMSGFunction::AddFile(file);
    MMSGFunction::SetFontPath(fontPath);
    MMSGFunction::LoadFile();
    MMSGFunction::SetINIParseResultFilePath(GetProgramPath() + "IniResult.txt");
}

CString CMSGInfoImpl::GetProgramPath() {
    CString dir = zel::platform::GetProgramDirectory();
    // Adds '/' only to a non-empty directory that lacks one, so callers can append file names
    // directly.
    if (!dir.IsEmpty() && dir[dir.GetLength() - 1] != '/') dir += '/';
    return dir;
}

int CMSGInfoImpl::GetCurrentLang() { return m_nCurrentLang; }

void CMSGInfoImpl::GetOrWriteRegLanguage(int& language) {
    const CString path = "HKEY_CURRENT_USER\\" + zel::lib::MRegistry::GetRegistryKey() + "LANGUAGE";
    int stored = 0;
    // A stored value replaces the caller's, even one outside 0 to 5.
    if (zel::lib::MRegistry::GetProfileIntA(path, "LANGUAGE", stored)) {
        language = stored;
        return;
    }
    // The default is recorded in a store that exists, where a user may change
    // it; loading the library never creates the store.
    if (zel::platform::RegistryStoreExists(zel::platform::RegistryRootIndex("HKEY_CURRENT_USER")))
        zel::lib::MRegistry::WriteProfileInt(path, "LANGUAGE", language);
}

// The library's message-info object: created when the library is loaded, so
// the catalogue is filled before the host's first lookup, and destroyed (with
// the catalogue) when it is unloaded.
namespace {
CMSGInfoImpl* g_pMsgInfo = nullptr;
}

ZEL_LOAD_STEP(ZEL_LOAD_PRIORITY_ENTRY_MSGINFO, entry_msginfo) {
    // Deleting first keeps a repeated load step from leaking the earlier object.
    delete g_pMsgInfo;
    g_pMsgInfo = new CMSGInfoImpl();
}

ZEL_UNLOAD_STEP(ZEL_LOAD_PRIORITY_ENTRY_MSGINFO, entry_msginfo) {
    delete g_pMsgInfo;
    g_pMsgInfo = nullptr;
}
