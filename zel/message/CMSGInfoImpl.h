// CMSGInfoImpl: the library's message-info object. It loads the catalogue
// files of a language from the program directory:
//
//   <program dir>/Language/<folder>/<module><suffix>.ini        messages
//   <program dir>/Language/<folder>/ctrl_<module><suffix>.ini   control texts
//   <program dir>/Language/<folder>/Font<suffix>.ini            font
//   <program dir>/IniResult.txt                                 parse-result log
//
// with folder and suffix by language code: 0 English _us, 1 Korean _kr,
// 2 Japanese _jp, 3 Chinese _ch, 4 Russia _rus, 5 Global _gb; any other code
// loads English. Every message file comes before every control-text file, in
// module order; the first file that defines a key wins.
//
// Construction reads the language from the registry value LANGUAGE under
// HKEY_CURRENT_USER\<product key>LANGUAGE (writing 3 there when it is
// missing) and loads it. Destruction empties the module list and destroys
// the catalogue.
//
// Not synchronised: use it on the host's user-interface thread.
#pragma once
#include "zel/export.h"
#include "zel/message/IMSGInfo.h"

class ZEL_API CMSGInfoImpl : public zel::lib::IMSGInfo {
public:
    // Language loaded when the registry has no choice yet.
    static constexpr int kDefaultLanguage = 3;

    CMSGInfoImpl();
    CMSGInfoImpl(const CMSGInfoImpl& other);
    CMSGInfoImpl& operator=(const CMSGInfoImpl& other);
    ~CMSGInfoImpl() override;

    // Rebuilds the catalogue from the language's files, unless language is
    // the current one. The code is kept as given, even outside 0 to 5.
    void LoadMessage(int language) override;
    zel::CString GetProgramPath() override;
    int GetCurrentLang() override;

    // Replaces language with the registry's choice; when there is none,
    // writes language there instead.
    void GetOrWriteRegLanguage(int& language);

    // The catalogue files LoadMessage reads for a language, in loading order
    // (each module's message file, then each module's control-text file),
    // and the font file, below programPath (which ends in '/').
    static void GetCatalogueFiles(const zel::CString& programPath, int language,
                                  const std::vector<zel::CString>& modules, zel::CStringArray& files,
                                  zel::CString& fontPath);

    // Folder (with trailing '/') and file suffix of a language code.
    static const char* LanguageFolder(int language);
    static const char* LanguageSuffix(int language);
};
