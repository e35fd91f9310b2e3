/*
 * Checks how locale names map to language identifiers, which LanguageCode prints as four hex
 * digits. Also checks how the system locale and UI language are read from the locale variables,
 * each case under its own ScopedEnv.
 */
#include "zel/platform/locale.h"

#include <gtest/gtest.h>

#include "support/scoped_env.h"

using namespace zel::platform;
using zel::test::ScopedEnv;

TEST(LocaleCodes, LanguageIdentifiersOfLocaleNames) {
    struct Case {
        const char* name;
        const char* code;
    };
    // The codeset and any @modifier are ignored. A bare language such as "ko" or "zh" gets a
    // default country. Unknown names, an unknown country for a known language, C, POSIX and empty
    // all give the same code as en_US.
    const Case cases[] = {
        {"ko_KR.UTF-8", "0412"}, {"ko_KR.eucKR", "0412"},
        {"ko", "0412"},          {"en_US.UTF-8", "0409"},
        {"ja_JP.SJIS", "0411"},  {"zh_CN.GBK", "0804"},
        {"zh_TW.Big5", "0404"},  {"zh", "0804"},
        {"en_GB", "0809"},       {"en_ZA.UTF-8", "0409"},
        {"fr_FR@euro", "040C"},  {"de_AT", "0C07"},
        {"C", "0409"},           {"POSIX", "0409"},
        {"C.UTF-8", "0409"},     {"", "0409"},
        {"xx_YY", "0409"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageCode(LanguageIdFromLocaleName(c.name)), c.code) << c.name;
}

TEST(LocaleCodes, SystemLocaleAndUILanguageFromTheEnvironment) {
    struct Case {
        const char* lcAll;
        const char* lcCtype;
        const char* lcMessages;
        const char* lang;
        const char* language;
        const char* system;
        const char* ui;
    };
    // The system code follows LC_ALL, then LC_CTYPE, then LANG. The UI code follows LC_MESSAGES
    // before LANG, and a LANGUAGE list gives its first non-empty entry: ":ja" skips the empty one.
    // In the fourth row, LC_CTYPE gives 0804 for the system while LC_MESSAGES gives 0412 for the
    // UI.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "ko_KR.UTF-8", nullptr, "0412", "0412"},
        {nullptr, nullptr, nullptr, nullptr, nullptr, "0409", "0409"},
        {"ja_JP.UTF-8", nullptr, nullptr, "ko_KR.UTF-8", nullptr, "0411", "0411"},
        {nullptr, "zh_CN.UTF-8", "ko_KR.UTF-8", "en_US.UTF-8", nullptr, "0804", "0412"},
        {nullptr, nullptr, nullptr, "en_US.UTF-8", "ko:ja", "0409", "0412"},
        {nullptr, nullptr, nullptr, "en_US.UTF-8", ":ja", "0409", "0411"},
        {nullptr, nullptr, nullptr, "C", "ko", "0409", "0409"},  // LANGUAGE is ignored under C
        {"", "", "", "zh_CN.GBK", "", "0804", "0804"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "LANG=" << (c.lang ? c.lang : "(unset)"));
        ScopedEnv env{{"LC_ALL", c.lcAll},
                      {"LC_CTYPE", c.lcCtype},
                      {"LC_MESSAGES", c.lcMessages},
                      {"LANG", c.lang},
                      {"LANGUAGE", c.language}};
        EXPECT_EQ(GetSystemLocaleCode(), c.system);
        EXPECT_EQ(GetUILanguageCode(), c.ui);
    }
}
