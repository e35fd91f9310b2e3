// Language selection: the message-info object the library creates at load,
// the registry's language value, the catalogue files of each language and
// the reload rules; the locale codes.
#include <gtest/gtest.h>

#include <string>

#include "message/catalog_files.h"
#include "support/scoped_env.h"
#include "zel/message/CMSGInfoImpl.h"
#include "zel/message/MLocaleLib.h"
#include "zel/message/MMSGFunction.h"
#include "zel/message/modules.h"
#include "zel/platform/appprofile.h"
#include "zel/util/MRegistry.h"

namespace {

using zel::CString;
using zel::lib::IMSGInfo;
using zel::lib::MMSGFunction;
using zel::lib::MRegistry;
using zel::test::ScopedEnv;
using zel::test::ScratchDir;
using zel::test::Utf16Le;
using zel::test::WriteBytes;

// The key path and the value name both end in LANGUAGE; a new CMSGInfoImpl takes its starting
// language from this value.
CString LanguageKeyPath() { return "HKEY_CURRENT_USER\\" + MRegistry::GetRegistryKey() + "LANGUAGE"; }

// A program directory with one catalogue file per language, each defining
// WHO as the language's name.
class ProgramDir {
public:
    // m_dir is declared before m_env, so its path exists when ZEL_PROGRAM_DIR is set, and on
    // destruction the variable is restored before the folder is removed.
    ProgramDir() : m_env({{"ZEL_PROGRAM_DIR", m_dir.path().c_str()}}) {}
    void Write(const std::string& relative, const std::u16string& text) {
        // Catalogue files are placed under Language/<folder> as UTF-16LE text.
        WriteBytes(m_dir / ("Language/" + relative), Utf16Le(text, true));
    }
    std::string path() const { return m_dir.path(); }

private:
    ScratchDir m_dir;
    ScopedEnv m_env;
};

// The instance made at load is a CMSGInfoImpl in the registry's language, and later objects, even
// with another program folder, do not replace it.
TEST(MessageInfo, TheLibraryCreatesOneAtLoadAndFillsTheCatalogue) {
    IMSGInfo* info = IMSGInfo::Instance();
    ASSERT_NE(info, nullptr);
    EXPECT_NE(dynamic_cast<CMSGInfoImpl*>(info), nullptr);
    int stored = -1;
    ASSERT_TRUE(MRegistry::GetProfileIntA(LanguageKeyPath(), "LANGUAGE", stored));
    EXPECT_EQ(info->GetCurrentLang(), stored);
    // Objects built later do not take over.
    {
        ProgramDir dir;
        CMSGInfoImpl other;
        EXPECT_EQ(IMSGInfo::Instance(), info);
    }
    EXPECT_EQ(IMSGInfo::Instance(), info);
}

// With no registry value the object picks 3, loads the Chinese folder and writes 3 back; with 1
// stored it loads the Korean folder instead.
TEST(MessageInfo, RegistryLanguageIsReadOrDefaultsTo3) {
    ProgramDir dir;
    dir.Write("Chinese/ZEL_ch.ini", u"WHO = \"chinese\"\n");
    dir.Write("Korean/ZEL_kr.ini", u"WHO = \"korean\"\n");
    MRegistry::DeleteRegKey(LanguageKeyPath(), "LANGUAGE", nullptr);
    {
        CMSGInfoImpl info;
        EXPECT_EQ(info.GetCurrentLang(), 3);
        EXPECT_EQ(MMSGFunction::GetValue("WHO"), "chinese");
        int stored = -1;
        ASSERT_TRUE(MRegistry::GetProfileIntA(LanguageKeyPath(), "LANGUAGE", stored));
        EXPECT_EQ(stored, 3);
    }
    ASSERT_TRUE(MRegistry::WriteProfileInt(LanguageKeyPath(), "LANGUAGE", 1));
    {
        CMSGInfoImpl info;
        EXPECT_EQ(info.GetCurrentLang(), 1);
        EXPECT_EQ(MMSGFunction::GetValue("WHO"), "korean");
    }
    // Destroying the object destroyed the catalogue.
    EXPECT_EQ(MMSGFunction::GetParser(), nullptr);
    // Puts back the value 3 that the first block stored, then calls Reset on the shared catalogue
    // functions.
    MRegistry::WriteProfileInt(LanguageKeyPath(), "LANGUAGE", 3);
    MMSGFunction::Reset();
}

// Languages 0 to 5 map to their own folder and suffix; 6, -1 and -2 fall back to English with _us.
TEST(MessageInfo, EachLanguageLoadsItsFolderAndSuffix) {
    const struct {
        int language;
        const char* folder;
        const char* suffix;
    } cases[] = {
        {0, "English", "_us"},  {1, "Korean", "_kr"}, {2, "Japanese", "_jp"}, {3, "Chinese", "_ch"},
        {4, "Russia", "_rus"},  {5, "Global", "_gb"}, {6, "English", "_us"},  {-1, "English", "_us"},
        {-2, "English", "_us"},
    };
    // kMessageModules holds 31 names, as files[30] and files[61] show: the first 31 paths are
    // message files in module order, and the next 31 are the same names with ctrl_ in front, 62 in
    // all. The font file is returned separately.
    const std::vector<CString> modules(std::begin(zel::lib::kMessageModules), std::end(zel::lib::kMessageModules));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        zel::CStringArray files;
        CString font;
        CMSGInfoImpl::GetCatalogueFiles("/opt/app/", c.language, modules, files, font);
        const std::string base = std::string("/opt/app/Language/") + c.folder + "/";
        ASSERT_EQ(files.GetSize(), 62);
        EXPECT_EQ(files[0], base + "Menu" + c.suffix + ".ini");
        EXPECT_EQ(files[1], base + "ZEL" + c.suffix + ".ini");
        EXPECT_EQ(files[30], base + zel::lib::kMessageModules[30] + c.suffix + ".ini");
        EXPECT_EQ(files[31], base + "ctrl_Menu" + c.suffix + ".ini");
        EXPECT_EQ(files[61], base + "ctrl_" + zel::lib::kMessageModules[30] + c.suffix + ".ini");
        EXPECT_EQ(font, base + "Font" + c.suffix + ".ini");
    }
}

TEST(MessageInfo, LoadMessageReloadsOnlyForAnotherCode) {
    ProgramDir dir;
    dir.Write("English/ZEL_us.ini", u"WHO = \"english\"\nCTRL = \"from messages\"\n");
    dir.Write("English/ctrl_Menu_us.ini", u"CTRL = \"from controls\"\nONLY_CTRL = \"c\"\n");
    dir.Write("English/Font_us.ini", u"");
    // Overwrites the UTF-16 font file from the line above with plain bytes, and these bytes are
    // what GetFont and GetFontSize read.
    WriteBytes(dir.path() + "/Language/English/Font_us.ini", "FONT=Noto Sans\nSIZE=11\n");
    CMSGInfoImpl info;
    info.LoadMessage(0);
    EXPECT_EQ(MMSGFunction::GetValue("WHO"), "english");
    // Every message file precedes every control-text file.
    EXPECT_EQ(MMSGFunction::GetValue("CTRL"), "from messages");
    EXPECT_EQ(MMSGFunction::GetValue("ONLY_CTRL"), "c");
    EXPECT_EQ(MMSGFunction::GetFont(), "Noto Sans");
    EXPECT_EQ(MMSGFunction::GetFontSize(), 11);
    const zel::lib::MMSGParser* parser = MMSGFunction::GetParser();
    ASSERT_NE(parser, nullptr);
    EXPECT_EQ(parser->GetFileList()[1], CString(dir.path().c_str()) + "/Language/English/ZEL_us.ini");

    // Loading the same code again does not reread the files, so the rewritten text stays hidden
    // until the code changes.
    dir.Write("English/ZEL_us.ini", u"WHO = \"english again\"\n");
    info.LoadMessage(0);
    EXPECT_EQ(MMSGFunction::GetValue("WHO"), "english");
    // 7 is a different code, so the catalogue reloads; 7 is stored as the current language and,
    // like 6, reads the English folder.
    info.LoadMessage(7);
    EXPECT_EQ(info.GetCurrentLang(), 7);
    EXPECT_EQ(MMSGFunction::GetValue("WHO"), "english again");
    dir.Write("English/ZEL_us.ini", u"WHO = \"third\"\n");
    // Going back to 0 is again a change of code, so the third text is read.
    info.LoadMessage(0);
    EXPECT_EQ(MMSGFunction::GetValue("WHO"), "third");

    // The parse-result log goes to the program directory.
    MMSGFunction::PrintIniParseResult();
    // The check only requires IniResult.txt to have some content, not any particular form.
    EXPECT_FALSE(zel::test::ReadBytes(dir.path() + "/IniResult.txt").empty());
}

// The profile value is set to the same language, 1, so the reload that AddFileName triggers reads
// the Korean folder again.
TEST(MessageInfo, AddFileNameReloadsInTheProfileLanguage) {
    ProgramDir dir;
    dir.Write("Korean/ZEL_kr.ini", u"WHO = \"korean\"\n");
    dir.Write("Korean/Extra_kr.ini", u"WHO = \"extra\"\nEXTRA = \"added\"\n");
    ASSERT_TRUE(zel::platform::WriteProfileInt("LANGUAGE", "LANGUAGE", 1));
    CMSGInfoImpl info;
    info.LoadMessage(1);
    EXPECT_EQ(MMSGFunction::GetValue("EXTRA"), "EXTRA : Not Registered String");
    CString extra = "Extra";
    info.AddFileName(extra);
    EXPECT_EQ(info.GetCurrentLang(), 1);
    EXPECT_EQ(MMSGFunction::GetValue("EXTRA"), "added");
    // WHO keeps the Korean text because ZEL_kr.ini comes before the appended Extra_kr.ini.
    EXPECT_EQ(MMSGFunction::GetValue("WHO"), "korean");
    // A name already in the list is added again, and the catalogue reloads
    // even though the language stays.
    dir.Write("Korean/Extra_kr.ini", u"EXTRA = \"changed\"\n");
    zel::CStringArray names;
    names.Add("Extra");
    info.AddFileName(names);
    EXPECT_EQ(MMSGFunction::GetValue("EXTRA"), "changed");
    // 31 modules plus Extra added twice give 33 names, and 33 times two, counting the ctrl_ forms,
    // gives 66 files.
    EXPECT_EQ(info.GetModuleNames().size(), 33u);
    EXPECT_EQ(MMSGFunction::GetParser()->GetFileList().GetSize(), 66);
    zel::platform::WriteProfileInt("LANGUAGE", "LANGUAGE", 0);
}

// Whether or not ZEL_PROGRAM_DIR ends in a slash, the instance made at load answers with the
// folder and exactly one trailing slash.
TEST(MessageInfo, ProgramPathEndsWithASlash) {
    for (const char* dir : {"/opt/app", "/opt/app/"}) {
        ScopedEnv env({{"ZEL_PROGRAM_DIR", dir}});
        EXPECT_EQ(IMSGInfo::Instance()->GetProgramPath(), "/opt/app/");
    }
}

// The static codes are fixed at load, but the three functions follow the environment at each call,
// since each row changes it and expects a different answer.
TEST(LocaleLib, CodesFollowTheEnvironment) {
    // Fixed at load from the test environment (LANG=C.UTF-8).
    EXPECT_EQ(zel::MLocaleLib::csLocale, "0409");
    EXPECT_EQ(zel::MLocaleLib::bKorean, 0);
    EXPECT_EQ(zel::MLocaleLib::bKoreanUILanguage, 0);
    EXPECT_TRUE(zel::MLocaleLib::IsEnglish());
    EXPECT_FALSE(zel::MLocaleLib::IsKorean());

    // The system code follows $LANG; the UI code follows $LANGUAGE when it is set and $LANG
    // otherwise. For zh_CN, the code answer falls back to the system code while the numeric id
    // still follows zh_CN.
    const struct {
        const char* lang;      // $LANG
        const char* language;  // $LANGUAGE
        const char* system;
        const char* ui;
        uint16_t uiId;
    } cases[] = {
        {"ko_KR.UTF-8", "", "0412", "0412", 1042},
        {"ja_JP.UTF-8", "", "0411", "0411", 1041},
        {"ko_KR.UTF-8", "en_US", "0412", "0409", 1033},
        // A Simplified Chinese interface answers the system locale's code.
        {"ko_KR.UTF-8", "zh_CN", "0412", "0412", 2052},
        {"zh_CN.UTF-8", "", "0804", "0804", 2052},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        // The LC_ variables are unset so that only LANG and LANGUAGE decide the result.
        ScopedEnv env({{"LANG", c.lang}, {"LANGUAGE", c.language}, {"LC_ALL", nullptr}, {"LC_CTYPE", nullptr},
                       {"LC_MESSAGES", nullptr}});
        EXPECT_EQ(zel::MLocaleLib::GetSystemLocale(), c.system);
        EXPECT_EQ(zel::MLocaleLib::GetUserDefaultUILanguage(), c.uiId);
        EXPECT_EQ(zel::MLocaleLib::GetUILanguage(), c.ui);
    }
}

}  // namespace
