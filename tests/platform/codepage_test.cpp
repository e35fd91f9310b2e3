/*
 * Checks conversions between byte strings and UTF-16 in each supported code page, how bad input is
 * handled in strict and Replace modes, how GetACP picks the ANSI code page, and how code pages are
 * looked up by name. MultiByteToWide and WideToMultiByte are tested against each other, and
 * ConvertCodePage chains the two in one call. Each environment case runs under a ScopedEnv that
 * restores the variables when it ends. SetACP(CP_ACP) clears any host choice, so only the
 * environment decides the result.
 */
#include "zel/platform/codepage.h"

#include <gtest/gtest.h>

#include "support/scoped_env.h"

using namespace zel::platform;
using zel::test::ScopedEnv;

namespace {

// One case: a code page number, its bytes, and the UTF-16 text those bytes must decode to and be
// encoded back from exactly.
struct RoundTrip {
    unsigned cp;
    std::string bytes;
    std::u16string wide;
};

// The 1200 entry is built with an explicit length of 4 because it holds a zero byte that a plain
// literal would cut short. The last entry checks that empty input succeeds with empty output.
const RoundTrip kRoundTrips[] = {
    {949, "\xC7\xD1\xB1\xDB", u"\uD55C\uAE00"},   // two Hangul syllables
    {949, "\x8C\x63", u"\uB620"},                 // beyond EUC-KR: the extended code page
    {932, "\x93\xFA\x96\x7B", u"\u65E5\u672C"},   // two kanji
    {936, "\xD6\xD0\xCE\xC4", u"\u4E2D\u6587"},   // two hanzi
    {1252, "caf\xE9 \x80", u"caf\u00E9 \u20AC"},  // e acute, euro sign at 0x80
    {65001, "\xED\x95\x9C\xF0\x9F\x98\x80", u"\uD55C\U0001F600"},  // surrogate pair
    {1200, std::string("\x5C\xD5\x41\x00", 4), u"\uD55CA"},
    {949, "", u""},
};

}  // namespace

TEST(CodePage, ConvertsBothWaysInEverySupportedCodePage) {
    for (const auto& c : kRoundTrips) {
        SCOPED_TRACE(c.cp);
        std::u16string wide;
        // An ASSERT here ends the whole test at the first entry that fails, not just that loop
        // pass.
        ASSERT_TRUE(MultiByteToWide(c.cp, c.bytes, wide));
        EXPECT_EQ(wide, c.wide);
        std::string bytes;
        ASSERT_TRUE(WideToMultiByte(c.cp, c.wide, bytes));
        EXPECT_EQ(bytes, c.bytes);
    }
    std::string utf8;
    // Goes from the source bytes straight to the target bytes, with no UTF-16 step visible to the
    // caller.
    ASSERT_TRUE(ConvertCodePage(949, CP_UTF8, "\xC7\xD1\xB1\xDB", utf8));
    EXPECT_EQ(utf8, "\xED\x95\x9C\xEA\xB8\x80");
}

// The same two outputs are seeded with "keep" and reused by every failing call, so the checks at
// the end prove that no failure wrote a partial result.
TEST(CodePage, StrictConversionFailsAndLeavesTheOutputAlone) {
    std::u16string wide = u"keep";
    std::string bytes = "keep";
    EXPECT_FALSE(MultiByteToWide(CP_UTF8, "ok\xFF", wide));      // invalid byte
    EXPECT_FALSE(MultiByteToWide(CP_UTF8, "ok\xED\x95", wide));  // cut inside a character
    EXPECT_FALSE(MultiByteToWide(949, "\xC7", wide));            // lead byte alone
    // Three bytes is an odd length, and code page 1200 reads its input two bytes at a time.
    EXPECT_FALSE(MultiByteToWide(1200, std::string("A\x00\x42", 3), wide));  // odd UTF-16 length
    EXPECT_FALSE(WideToMultiByte(1252, u"\uD55C", bytes));                   // not in the target
    EXPECT_FALSE(WideToMultiByte(CP_UTF8, u"a\xD800z", bytes));              // lone surrogate
    EXPECT_FALSE(MultiByteToWide(437, "abc", wide));  // unsupported code page
    EXPECT_FALSE(ConvertCodePage(65001, 437, "abc", bytes));
    // The source is valid UTF-8, but its character cannot be written in 1252, so the chained
    // conversion fails as a whole.
    EXPECT_FALSE(ConvertCodePage(65001, 1252, "\xED\x95\x9C", bytes));
    EXPECT_EQ(wide, u"keep");
    EXPECT_EQ(bytes, "keep");
}

// In Replace mode, each bad element becomes one marker and the call still succeeds. Trace: "a",
// two bad bytes giving two U+FFFD, "b", then a two-byte sequence cut off at the end, which gives a
// single U+FFFD.
TEST(CodePage, ReplaceModeMarksEachOffendingElement) {
    std::u16string wide;
    ASSERT_TRUE(MultiByteToWide(CP_UTF8,
                                "a\xFF\xFE"
                                "b\xED\x95",
                                wide, ConvertMode::Replace));
    EXPECT_EQ(wide, u"a\uFFFD\uFFFDb\uFFFD");
    std::string bytes;
    // The marker toward 1252 is '?', one for each code point: the surrogate pair gives one '?',
    // not two. Trace: x, ?, ?, y, and ? for the lone surrogate.
    ASSERT_TRUE(WideToMultiByte(1252, u"x\uD55C\U0001F600y\xD800", bytes, ConvertMode::Replace));
    EXPECT_EQ(bytes, "x??y?");
    // UTF-8 in every width, a low surrogate alone and a high one at the end.
    ASSERT_TRUE(WideToMultiByte(CP_UTF8, u"a\u00E9\xDC00\uD55C\U0001F600\xD800", bytes,
                                ConvertMode::Replace));
    // Encoding to UTF-8 also uses '?' as the marker, not the replacement character that decoding
    // produces.
    EXPECT_EQ(bytes, "a\xC3\xA9?\xED\x95\x9C\xF0\x9F\x98\x80?");
    ASSERT_TRUE(ConvertCodePage(949, 1252,
                                "A\xC7\xD1"
                                "B",
                                bytes, ConvertMode::Replace));
    // The two-byte character from 949 has no form in 1252, so it becomes a single '?' between A
    // and B.
    EXPECT_EQ(bytes, "A?B");
    // The CP949 converter takes in a trailing bad pair before refusing it.
    ASSERT_TRUE(ConvertCodePage(949, CP_UTF8, "\xA2\xA2\xA2\xA2\xA2\xA2\xA2\xE8", bytes,
                                ConvertMode::Replace));
    // Only the tail is checked: the trailing bad pair must end the output with the UTF-8 form of
    // the replacement character.
    EXPECT_EQ(bytes.substr(bytes.size() - 3), "\xEF\xBF\xBD");
}

// From the cases: LC_ALL comes before LC_CTYPE, which comes before LANG, and empty values count as
// unset. A supported override, given as a number or a "cp" name, beats the locale. A codeset with
// no code page, C, or no locale at all gives 65001.
TEST(CodePage, AnsiCodePageFollowsHostThenOverrideThenLocale) {
    struct Case {
        const char* lcAll;
        const char* lcCtype;
        const char* lang;
        const char* overrideCp;
        unsigned expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, "ko_KR.UTF-8", nullptr, 65001},
        {nullptr, nullptr, "ko_KR.eucKR", nullptr, 949},
        {nullptr, nullptr, "ko_KR", nullptr, 949},
        {nullptr, nullptr, "ja_JP.SJIS", nullptr, 932},
        {nullptr, nullptr, "zh_CN.GBK", nullptr, 936},
        {nullptr, nullptr, "zh_TW", nullptr, 950},
        {nullptr, nullptr, "en_US.ISO-8859-1", nullptr, 1252},
        {nullptr, nullptr, "de_DE@euro", nullptr, 1252},
        {nullptr, nullptr, "C", nullptr, 65001},
        {nullptr, nullptr, nullptr, nullptr, 65001},
        {nullptr, nullptr, "ja_JP.eucJP", nullptr, 65001},  // codeset without a code page here
        {"ko_KR.CP949", nullptr, "en_US.UTF-8", nullptr, 949},
        {nullptr, "ja_JP.SJIS", "en_US.UTF-8", nullptr, 932},
        {"", "", "zh_CN.GB2312", nullptr, 936},  // empty values count as unset
        {nullptr, nullptr, "en_US.UTF-8", "949", 949},
        {nullptr, nullptr, "en_US.UTF-8", "cp1252", 1252},
        {nullptr, nullptr, "ko_KR.eucKR", "437", 949},  // unsupported override is ignored
        {nullptr, nullptr, "ko_KR.eucKR", "nonsense", 949},
    };
    // Clears any code page a host may have set, so that each case below is decided by its
    // variables alone.
    SetACP(CP_ACP);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.lang ? c.lang : "(unset)") << " override "
                                        << (c.overrideCp ? c.overrideCp : "(unset)"));
        // A nullptr value unsets the variable for this pass only.
        ScopedEnv env{{"LC_ALL", c.lcAll},
                      {"LC_CTYPE", c.lcCtype},
                      {"LANG", c.lang},
                      {"ZEL_ANSI_CODEPAGE", c.overrideCp}};
        EXPECT_EQ(GetACP(), c.expected);
    }

    // LANG names 949 and the override names 65001, so the results below show that SetACP beats the
    // override, and the override beats the locale.
    ScopedEnv env{{"LC_ALL", nullptr}, {"LANG", "ko_KR.eucKR"}, {"ZEL_ANSI_CODEPAGE", "65001"}};
    SetACP(932);
    EXPECT_EQ(GetACP(), 932u);
    SetACP(437);  // ignored
    EXPECT_EQ(GetACP(), 932u);
    std::u16string wide;
    // CP_ACP is resolved at call time, to the 932 set just above.
    ASSERT_TRUE(
        MultiByteToWide(CP_ACP, "\x93\xFA", wide));  // CP_ACP converts with the code page in force
    EXPECT_EQ(wide, u"\u65E5");
    SetACP(CP_ACP);
    // With the host choice cleared, the override's 65001 wins over the 949 that LANG would give.
    EXPECT_EQ(GetACP(), 65001u);
}

TEST(CodePage, NamesAndNumbers) {
    EXPECT_EQ(CodePageFromName("utf8"), 65001u);
    EXPECT_EQ(CodePageFromName("UHC"), 949u);
    EXPECT_EQ(CodePageFromName("Shift_JIS"), 932u);
    EXPECT_EQ(CodePageFromName("1200"), 1200u);
    // The failure value is 0, so "0", an out-of-range number and an empty name all give the same
    // result.
    EXPECT_EQ(CodePageFromName("0"), 0u);
    EXPECT_EQ(CodePageFromName("99999999"), 0u);
    EXPECT_EQ(CodePageFromName(""), 0u);
    EXPECT_STREQ(CodePageCharset(936), "CP936");
    // A code page that is not supported has no charset name and gives nullptr.
    EXPECT_EQ(CodePageCharset(437), nullptr);
    EXPECT_TRUE(IsCodePageSupported(CP_ACP));
    EXPECT_FALSE(IsCodePageSupported(20932));
}
