// The message catalogue: line rules, file encodings, loading order, lookups,
// the parse-result log and the font file.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "message/catalog_files.h"
#include "zel/message/MMSGFunction.h"
#include "zel/message/MMSGParser.h"
#include "zel/message/catalog_format.h"
#include "zel/message/translate_request.h"
#include "zel/platform/codepage.h"
#include "zel/platform/copydata.h"
#include "zel/util/MRegistry.h"

namespace {

using zel::CString;
using zel::lib::CatalogLineKind;
using zel::lib::MMSGFunction;
using zel::lib::MMSGParser;
using zel::test::ScratchDir;
using zel::test::Utf16Le;
using zel::test::WriteBytes;

// One catalogue line and what parsing it must give. key and value are null for every kind except
// Entry, meaning the line must leave both out-parameters untouched.
struct LineCase {
    const char16_t* line;
    CatalogLineKind kind;
    const char* key;
    const char* value;
};

TEST(CatalogLine, RulesGiveKeyAndValueOrDropTheLine) {
    const LineCase cases[] = {
        {u"KEY = \"text\"", CatalogLineKind::Entry, "KEY", "text"},
        {u"KEY=\"text\"", CatalogLineKind::Entry, "KEY", "text"},
        {u"  \tKEY=\"text\"  \n", CatalogLineKind::Entry, "KEY", "text"},
        // No quote: the rest after the '='; with a space before it the tail keeps the '='.
        {u"KEY=plain text", CatalogLineKind::Entry, "KEY", "plain text"},
        {u"KEY =plain", CatalogLineKind::Entry, "KEY", "=plain"},
        // First to last quote; inner quotes stay; an opening quote alone runs to the end.
        {u"KEY = \"say \"hi\" now\"", CatalogLineKind::Entry, "KEY", "say \"hi\" now"},
        {u"KEY = \"open end", CatalogLineKind::Entry, "KEY", "open end"},
        {u"KEY = \"a\" ; note \"b\"", CatalogLineKind::Entry, "KEY", "a\" ; note \"b"},
        // The marker: the key is what follows it.
        {u"1024/**/KEY = \"marked\"", CatalogLineKind::Entry, "KEY", "marked"},
        {u"/*KEY = \"x\"", CatalogLineKind::Entry, "/*KEY", "x"},
        {u"KEY = \"two\\nlines\"", CatalogLineKind::Entry, "KEY", "two\r\nlines"},
        {u"KEY = \"\\n\"", CatalogLineKind::Entry, "KEY", "\r\n"},
        {u"\uD55C\uAE00 = \"\uD55C\uAE00 \uD14D\uC2A4\uD2B8\"", CatalogLineKind::Entry, "\xED\x95\x9C\xEA\xB8\x80",
         "\xED\x95\x9C\xEA\xB8\x80 \xED\x85\x8D\xEC\x8A\xA4\xED\x8A\xB8"},
        {u"KEY = \"\xD83D\xDE00\"", CatalogLineKind::Entry, "KEY", "\xF0\x9F\x98\x80"},
        {u"", CatalogLineKind::Blank, nullptr, nullptr},
        {u" \t \n", CatalogLineKind::Blank, nullptr, nullptr},
        {u"; KEY = \"x\"", CatalogLineKind::Comment, nullptr, nullptr},
        {u"/*", CatalogLineKind::Comment, nullptr, nullptr},
        {u"  */  ", CatalogLineKind::Comment, nullptr, nullptr},
        {u"KEY \"x\"", CatalogLineKind::NoEquals, nullptr, nullptr},
        {u"= \"x\"", CatalogLineKind::EmptyKey, nullptr, nullptr},
        {u"12/**/ = \"x\"", CatalogLineKind::EmptyKey, nullptr, nullptr},
        {u"KEY = \"\"", CatalogLineKind::EmptyValue, nullptr, nullptr},
        {u"KEY=", CatalogLineKind::EmptyValue, nullptr, nullptr},
        {u"KEY =", CatalogLineKind::Entry, "KEY", "="},
        {u"KEY = \"", CatalogLineKind::EmptyValue, nullptr, nullptr},
    };
    // key and value start as "unchanged", so a Blank, Comment or error kind is also checked to
    // write neither output.
    for (const LineCase& c : cases) {
        CString key = "unchanged", value = "unchanged";
        const std::u16string_view line(c.line);
        SCOPED_TRACE(std::string(line.begin(), line.end()));
        // CP_UTF8 makes keys and values come back as UTF-8 bytes, which is what the non-ASCII
        // cases expect.
        EXPECT_EQ(zel::lib::ParseCatalogLine(line, key, value, zel::platform::CP_UTF8), c.kind);
        EXPECT_STREQ(key, c.key ? c.key : "unchanged");
        EXPECT_STREQ(value, c.value ? c.value : "unchanged");
    }
}

// Code page 1252 cannot hold the character used here. In a key it makes the whole line BadKey, but
// in a value it is only replaced by '?'. So "a", that character, "b" comes back as "a?b".
TEST(CatalogLine, KeyOutsideTheCodePageIsDroppedWhileTextGetsQuestionMarks) {
    CString key, value;
    EXPECT_EQ(zel::lib::ParseCatalogLine(u"\uD55C = \"x\"", key, value, 1252), CatalogLineKind::BadKey);
    EXPECT_EQ(zel::lib::ParseCatalogLine(u"K = \"a\uD55Cb\"", key, value, 1252), CatalogLineKind::Entry);
    EXPECT_EQ(value, "a?b");
}

// A catalogue file with the same lines in each encoding the loader accepts.
TEST(CatalogFile, EveryEncodingLoadsTheSameTexts) {
    // Mixes CR LF and bare LF endings and ends with an unquoted value with no newline. It has
    // three entries; the first line is a comment.
    const std::u16string text = u"; comment\r\nA = \"alpha\"\r\nB = \"\uBCA0\uD0C0\"\nC=gamma";
    // The same lines as UTF-8 bytes, for the file with the EF BB BF mark.
    const std::string utf8 = "; comment\r\nA = \"alpha\"\r\nB = \"\xEB\xB2\xA0\xED\x83\x80\"\nC=gamma";
    // The four files are UTF-16LE without and with the FF FE mark, UTF-8 with its mark, and
    // UTF-16LE followed by one stray byte, which must be ignored.
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"utf16_no_bom.ini", Utf16Le(text)},
        {"utf16_bom.ini", Utf16Le(text, true)},
        {"utf8_bom.ini", "\xEF\xBB\xBF" + utf8},
        {"utf16_odd_byte.ini", Utf16Le(text) + "\x41"},
    };
    ScratchDir dir;
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        WriteBytes(dir / f.name, f.bytes);
        // A fresh parser per file, so the size check counts only that file's entries.
        MMSGParser p;
        p.AddPath((dir / f.name).c_str());
        p.Load();
        // Three entries, not four, shows the comment line defines nothing.
        EXPECT_EQ(p.GetMessageTable().size(), 3u);
        EXPECT_EQ(p.GetValue("A"), "alpha");
        EXPECT_EQ(p.GetValue("B"), "\xEB\xB2\xA0\xED\x83\x80");
        EXPECT_EQ(p.GetValue("C"), "gamma");
    }
}

// Damaged input: never a crash, never a key made of part of a line.
TEST(CatalogFile, DamagedInputKeepsWholeKeysOnly) {
    ScratchDir dir;
    // A piece is 1023 units and `LONG = "` takes 8 of them, so LONG keeps 1015 x's. The remaining
    // 985 x's and the closing quote are read as a further piece that defines nothing.
    const std::u16string longText(2000, u'x');
    // 1500 units do not fit one piece, so the key is dropped whole rather than cut to 1023 units.
    const std::u16string longKey(1500, u'k');
    // A lone high surrogate in a key and a lone low surrogate in a value each become U+FFFD,
    // written as EF BF BD in UTF-8.
    std::u16string lone = u"L\xD800 = \"lone\"\nM = \"v\xDC00w\"\n";
    const struct {
        const char* name;
        std::string bytes;
        std::map<std::string, std::string> expect;
    } files[] = {
        // A text longer than a piece is cut at the piece; the rest of the line defines nothing.
        {"long_text.ini", Utf16Le(u"LONG = \"" + longText + u"\"\nNEXT = \"n\"\n"),
         {{"LONG", std::string(1023 - 8, 'x')}, {"NEXT", "n"}}},
        // A key longer than a piece is never cut into a shorter one.
        {"long_key.ini", Utf16Le(longKey + u" = \"v\"\nNEXT = \"n\"\n"), {{"NEXT", "n"}}},
        {"lone_surrogates.ini", Utf16Le(lone), {{"L\xEF\xBF\xBD", "lone"}, {"M", "v\xEF\xBF\xBDw"}}},
        // The file ends inside a surrogate pair, then inside a code unit.
        {"truncated_pair.ini", Utf16Le(u"A = \"a\"\nB = \"\xD83D"), {{"A", "a"}, {"B", "\xEF\xBF\xBD"}}},
        {"truncated_unit.ini", Utf16Le(u"A = \"a\"\n").substr(0, 13), {{"A", "a"}}},
        {"bad_utf8.ini", "\xEF\xBB\xBF" "A = \"a\xC3\"\nB\xFF = \"b\"\n", {{"A", "a\xEF\xBF\xBD"}, {"B\xEF\xBF\xBD", "b"}}},
        {"empty.ini", "", {}},
        {"bom_only.ini", "\xFF\xFE", {}},
    };
    // For truncated_unit, the 16-byte line is cut to 13 bytes. Six whole units `A = "a` remain and
    // the odd byte is dropped. The open quote then runs to the end, giving "a".
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        WriteBytes(dir / f.name, f.bytes);
        MMSGParser p;
        p.AddPath((dir / f.name).c_str());
        p.Load();
        std::map<std::string, std::string> got;
        // Copying into a std::map makes the comparison independent of the table's own key type.
        for (const auto& [k, v] : p.GetMessageTable()) got[k.str()] = v.str();
        EXPECT_EQ(got, f.expect);
    }
}

// Each file is written as UTF-16LE without a mark, one of the encodings shown to load.
TEST(CatalogFile, FirstFileWinsWhileTheIndexMapKeepsTheLast) {
    ScratchDir dir;
    WriteBytes(dir / "one.ini", Utf16Le(u"SHARED = \"from one\"\nONLY1 = \"1\"\n"));
    WriteBytes(dir / "two.ini", Utf16Le(u"SHARED = \"from two\"\nSHARED = \"again\"\nONLY2 = \"2\"\n"));
    MMSGParser p;
    p.AddPath((dir / "one.ini").c_str());
    // The missing file still counts as position 1, so two.ini is position 2 in the index map.
    p.AddPath((dir / "missing.ini").c_str());  // still takes position 1
    p.AddPath((dir / "two.ini").c_str());
    // Load still reports success with a missing file in the list.
    EXPECT_TRUE(p.Load());
    // one.ini wins although two.ini defines SHARED twice; later definitions never replace a loaded
    // text.
    EXPECT_EQ(p.GetValue("SHARED"), "from one");
    EXPECT_EQ(p.GetKeyFileTable().at("SHARED"), "one.ini");
    int index = -1;
    ASSERT_TRUE(p.GetKeyFileIndexMap().Lookup("SHARED", index));
    // Unlike the text, the index map records the last file defining the key: two.ini at position
    // 2.
    EXPECT_EQ(index, 2);
    ASSERT_TRUE(p.GetKeyFileIndexMap().Lookup("ONLY1", index));
    EXPECT_EQ(index, 0);
    // Keys are case-sensitive; the not-registered text names the key asked for.
    EXPECT_EQ(p.GetValue("shared"), "shared : Not Registered String");
    // A missing key gives the default text; a present key ignores the default.
    EXPECT_EQ(p.GetValueByDefault("shared", "fallback", 3, 7), "fallback");
    EXPECT_EQ(p.GetValueByDefault("ONLY2", "fallback", 3, 7), "2");

    // Loading again keeps the earlier texts; Clear empties the texts and the
    // file list but keeps the file each key came from.
    WriteBytes(dir / "three.ini", Utf16Le(u"SHARED = \"three\"\nONLY3 = \"3\"\n"));
    // Clear empties the file list and the texts, so three.ini's SHARED can be loaded afresh.
    p.Clear();
    EXPECT_EQ(p.GetFileList().GetSize(), 0);
    EXPECT_TRUE(p.GetMessageTable().empty());
    p.AddPath((dir / "three.ini").c_str());
    p.Load();
    EXPECT_EQ(p.GetValue("SHARED"), "three");
    // The key-to-file table survives Clear, so SHARED still names one.ini. A key seen for the
    // first time, ONLY3, gets three.ini.
    EXPECT_EQ(p.GetKeyFileTable().at("SHARED"), "one.ini");
    EXPECT_EQ(p.GetKeyFileTable().at("ONLY3"), "three.ini");
    ASSERT_TRUE(p.GetKeyFileIndexMap().Lookup("SHARED", index));
    // The index map is rebuilt by the new load: three.ini is the only file, at position 0.
    EXPECT_EQ(index, 0);
}

// Lookups go through a hash index over the message table: on random
// catalogues with keys sharing long prefixes, repeated keys within and across
// files and a Clear between loads, every lookup answers what the ordered
// table holds.
TEST(CatalogFile, IndexedLookupsAnswerAsTheMessageTable) {
    ScratchDir dir;
    // A fixed seed makes the catalogues, and so any failure, repeat on every run.
    std::mt19937 rng(21);
    // Three of the four prefixes extend each other, and at most three characters from a
    // five-letter set follow. Keys therefore share long prefixes and repeat often within and
    // across files.
    auto randomKey = [&] {
        static const char* prefixes[] = {"ZEL_MSG_", "ZEL_MSG_DIALOG_", "Z", "ZEL_MSG_DIALOG_TITLE_"};
        std::string key = prefixes[rng() % 4];
        const int n = static_cast<int>(rng() % 4);
        for (int i = 0; i < n; ++i) key += static_cast<char>("09Aa_"[rng() % 5]);
        return key;
    };
    MMSGParser p;
    // Each round begins with Clear, so the index must be rebuilt correctly after clearing.
    for (int round = 0; round < 4; ++round) {
        p.Clear();
        std::vector<std::string> asked;
        for (int file = 0; file < 3; ++file) {
            std::u16string text;
            for (int line = 0; line < 400; ++line) {
                const std::string key = randomKey();
                asked.push_back(key);
                // Values hold the file letter and a line letter, so a wrong winner among repeated
                // keys shows in the value.
                text += std::u16string(key.begin(), key.end()) + u" = \"t" + static_cast<char16_t>(u'a' + file) +
                        static_cast<char16_t>(u'a' + line % 26) + u"\"\n";
            }
            const std::string name = "r" + std::to_string(round) + "_" + std::to_string(file) + ".ini";
            WriteBytes(dir / name, Utf16Le(text));
            p.AddPath((dir / name).c_str());
        }
        p.Load();
        // 400 fresh keys, most never loaded, plus the empty key, exercise the not-registered
        // answers.
        for (int i = 0; i < 400; ++i) asked.push_back(randomKey());
        asked.push_back("");
        const auto& table = p.GetMessageTable();
        for (const std::string& key : asked) {
            // The expected answer comes straight from the ordered message table, not from the
            // parser's lookups.
            const auto it = table.find(CString(key));
            EXPECT_EQ(p.GetValue(key.c_str()), it != table.end() ? it->second : CString(key + " : Not Registered String"))
                << key;
            EXPECT_EQ(p.GetValueByDefault(key.c_str(), "def", 0, 0), it != table.end() ? it->second : CString("def"))
                << key;
        }
    }
}

// Decoding UTF-16 in one pass (units, lone surrogates, CR LF) gives what the
// three steps one after the other give.
TEST(CatalogFile, DecodingInOnePassMatchesTheStepwiseDecoding) {
    // The reference decoder runs in steps. It drops an FF FE mark and pairs bytes little-endian
    // into units; size/2 drops a final odd byte. It then replaces unpaired surrogates with U+FFFD,
    // and finally removes each CR that directly precedes LF.
    auto stepwise = [](std::string_view bytes) {
        if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') bytes.remove_prefix(2);
        std::u16string t(bytes.size() / 2, u'\0');
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
        for (size_t i = 0; i < t.size(); ++i) {
            // A high surrogate followed by a low one is a valid pair, so both are skipped. Any
            // other surrogate unit is replaced.
            if (t[i] >= 0xD800 && t[i] < 0xDC00 && i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] < 0xE000)
                ++i;
            else if (t[i] >= 0xD800 && t[i] < 0xE000)
                t[i] = 0xFFFD;
        }
        std::u16string out;
        for (size_t i = 0; i < t.size(); ++i)
            if (!(t[i] == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n')) out += t[i];
        return out;
    };
    // Includes both ends of the high and low surrogate ranges and the first unit past them. FEFF
    // inside the text is kept as an ordinary unit. CR and LF can fall apart or together.
    const char16_t units[] = {u'a', u'\r', u'\n', 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFEFF, u'='};
    std::mt19937 rng(5);
    for (int round = 0; round < 2000; ++round) {
        std::u16string text;
        const int n = static_cast<int>(rng() % 12);
        for (int i = 0; i < n; ++i) text += units[rng() % std::size(units)];
        // Half the rounds carry the byte-order mark; a quarter get a trailing odd byte below.
        std::string bytes = Utf16Le(text, rng() % 2 == 0);
        if (rng() % 4 == 0) bytes += 'x';  // a final odd byte
        // The round number identifies the failing input, since the seed is fixed.
        ASSERT_EQ(zel::lib::DecodeCatalogBytes(bytes), stepwise(bytes)) << round;
    }
}

// With the test switch TranslateINI = "yes", lookups answer where a text
// comes from instead of the text.
TEST(CatalogFile, TranslateIniAnswersFileAndKey) {
    const char* testKey = "HKEY_CURRENT_USER\\Software\\ORVEN\\TEST";
    ScratchDir dir;
    WriteBytes(dir / "Menu_us.ini", Utf16Le(u"FILE_OPEN = \"Open\"\n"));
    // The switch is read when a parser is constructed. p is built while the value is "yes", and
    // notExactlyYes while it is "Yes", showing the match is case-sensitive.
    ASSERT_TRUE(zel::lib::MRegistry::WriteProfileStringA(testKey, "TranslateINI", "yes"));
    MMSGParser p;
    zel::lib::MRegistry::WriteProfileStringA(testKey, "TranslateINI", "Yes");
    MMSGParser notExactlyYes;
    // Removing the value keeps later parsers from seeing the switch.
    zel::lib::MRegistry::WriteProfileStringA(testKey, "TranslateINI", nullptr);
    EXPECT_TRUE(p.IsTranslateINI());
    EXPECT_FALSE(notExactlyYes.IsTranslateINI());
    p.AddPath((dir / "Menu_us.ini").c_str());
    p.Load();
    // A found key answers "[file][key]". A missing key puts the not-registered text in place of
    // the file, and GetValueByDefault puts the default there.
    EXPECT_EQ(p.GetValue("FILE_OPEN"), "[Menu_us.ini][FILE_OPEN]");
    EXPECT_EQ(p.GetValue("MISSING"), "[MISSING : Not Registered String][MISSING]");
    EXPECT_EQ(p.GetValueByDefault("FILE_OPEN", "d", 0, 0), "[Menu_us.ini][FILE_OPEN]");
    EXPECT_EQ(p.GetValueByDefault("MISSING", "default", 0, 0), "[default][MISSING]");
}

// A translation tool listening when the parser is built hears every lookup.
TEST(CatalogFile, LookupsAreReportedToARunningTranslationTool) {
    ScratchDir dir;
    WriteBytes(dir / "a.ini", Utf16Le(u"A = \"a\"\n"));
    WriteBytes(dir / "b.ini", Utf16Le(u"B = \"b\"\n"));
    MMSGParser before;
    // No tool window exists yet, so a parser built now does not report lookups.
    EXPECT_FALSE(before.IsTranslationToolActive());

    // The window must exist before p is constructed, since the parser checks for the tool only
    // when built.
    zel::platform::CopyDataWindow tool;
    zel::CString error;
    ASSERT_TRUE(tool.Create("TranslateUtil", &error)) << error.GetString();
    std::vector<zel::lib::TranslateRequest> heard;
    // The listener collects decoded requests until two arrive or Receive does not return 1, so a
    // silent parser ends the wait instead of hanging.
    std::thread listener([&] {
        while (heard.size() < 2) {
            if (tool.Receive(
                    [&](std::string_view block) {
                        zel::lib::TranslateRequest r;
                        if (zel::lib::DecodeTranslateRequest(block, r)) heard.push_back(r);
                    },
                    5000) != 1)
                break;
        }
    });
    MMSGParser p;
    EXPECT_TRUE(p.IsTranslationToolActive());
    p.AddPath((dir / "a.ini").c_str());
    p.AddPath((dir / "b.ini").c_str());
    p.Load();
    // B is found in b.ini, reported with file index 1 and no default. C is missing, so it is
    // reported with index 0, its default and the number 17.
    EXPECT_EQ(p.GetValue("B"), "b");
    EXPECT_EQ(p.GetValueByDefault("C", "fallback", 4, 17), "fallback");
    // heard is filled by the listener thread, so it is read only after join.
    listener.join();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].key, u"B");
    EXPECT_EQ(heard[0].fileIndex, 1);
    EXPECT_EQ(heard[0].defaultText, u"");
    EXPECT_EQ(heard[1].key, u"C");
    EXPECT_EQ(heard[1].fileIndex, 0);
    EXPECT_EQ(heard[1].number, 17);
    EXPECT_EQ(heard[1].defaultText, u"fallback");
}

TEST(CatalogFunction, MissingKeysAreRecordedOnceRegardlessOfCase) {
    // Reset ensures the shared parser exists; the recorded lists are emptied so the count below
    // starts at zero.
    MMSGFunction::Reset();
    MMSGParser* p = MMSGFunction::GetParser();
    ASSERT_NE(p, nullptr);
    p->m_arrUnregisteredText.RemoveAll();
    p->m_arrUnregisteredKey.RemoveAll();
    EXPECT_EQ(MMSGFunction::GetValue("NoSuchKey"), "NoSuchKey : Not Registered String");
    EXPECT_EQ(MMSGFunction::GetValue("NoSuchKey"), "NoSuchKey : Not Registered String");
    // A key differing only in case is answered with its own text but not recorded again. The
    // GetValueByDefault miss is never recorded, so one entry remains.
    EXPECT_EQ(MMSGFunction::GetValue("NOSUCHKEY"), "NOSUCHKEY : Not Registered String");
    EXPECT_EQ(MMSGFunction::GetValueByDefault("Other", "d", -1, 0), "d");
    ASSERT_EQ(p->m_arrUnregisteredText.GetSize(), 1);
    EXPECT_EQ(p->m_arrUnregisteredText[0], "NoSuchKey : Not Registered String");
    EXPECT_EQ(p->m_arrUnregisteredKey[0], "NoSuchKey");
}

TEST(CatalogFunction, ParseResultLogIsAppendedWithItsFixedTexts) {
    ScratchDir dir;
    const std::string log = dir / "IniResult.txt";
    MMSGFunction::Reset();
    MMSGParser* p = MMSGFunction::GetParser();
    p->m_arrUnregisteredText.RemoveAll();
    p->m_arrUnregisteredKey.RemoveAll();
    // Both prints go to the same file. Matching the empty block followed by the listed block shows
    // the log is appended, not overwritten.
    MMSGFunction::SetINIParseResultFilePath(log.c_str());
    MMSGFunction::PrintIniParseResult();
    MMSGFunction::GetValue("K1");
    MMSGFunction::GetValue("K2");
    MMSGFunction::PrintIniParseResult();

    const std::string rule(71, '-');
    // The time stamp varies, so it is matched with digit patterns; parentheses are escaped for the
    // regex.
    const std::string head = rule + "\n             -----Log Added Time : \\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d-----\n" +
                             rule +
                             "\n------------Not Registered \\(Parsing Failed\\) Start------------\n"
                             "------------Not Registered \\(Parsing Failed\\)  Ended------------\n";
    const std::string empty = head + "  ------------Not Registered INI Resources aren't exist! ------------\n" + rule + "\n";
    const std::string listed = head +
                               "------------Not Registered \\(Load Failed\\) Start------------\n"
                               "K1 : Not Registered String\nK2 : Not Registered String\n"
                               "------------Not Registered \\(Load Failed\\) Ended------------\n" +
                               rule + "\n";
    const std::string text = zel::test::ReadBytes(log);
    EXPECT_TRUE(std::regex_match(text, std::regex(empty + listed))) << text;
    // Printing leaves the recorded list intact: both keys are still there.
    EXPECT_EQ(p->m_arrUnregisteredText.GetSize(), 2);

    // A result file that cannot be opened writes nothing and reports nothing.
    MMSGFunction::SetINIParseResultFilePath((dir / "no/such/dir/IniResult.txt").c_str());
    MMSGFunction::PrintIniParseResult();
}

TEST(CatalogFunction, ResetKeepsTheCatalogueAndClearDestroysIt) {
    // Reset keeps an existing parser instead of replacing it, which the pointer comparison below
    // shows.
    MMSGFunction::Reset();
    MMSGParser* before = MMSGFunction::GetParser();
    ASSERT_NE(before, nullptr);
    MMSGFunction::Reset();
    EXPECT_EQ(MMSGFunction::GetParser(), before);
    // Clear destroys the parser, and each static call below must still answer without one.
    MMSGFunction::Clear();
    EXPECT_EQ(MMSGFunction::GetParser(), nullptr);
    // Without a catalogue the operations answer as an empty one.
    MMSGFunction::AddFile("x.ini");
    EXPECT_TRUE(MMSGFunction::LoadFile());
    EXPECT_EQ(MMSGFunction::GetValue("K"), "K : Not Registered String");
    EXPECT_EQ(MMSGFunction::GetFont(), "Tahoma");
    {
        // An MMSGFunction object creates a parser for its lifetime and destroys it on leaving
        // scope.
        MMSGFunction f;
        EXPECT_NE(MMSGFunction::GetParser(), nullptr);
    }
    EXPECT_EQ(MMSGFunction::GetParser(), nullptr);
    // Restores a parser for later tests that rely on one.
    MMSGFunction::Reset();
}

// Only a pair of single quotes at both ends is removed. A lone quote, an open quote and double
// quotes stay. Two quotes alone give an empty text.
TEST(CatalogFunction, RemoveQuoteStripsOnlyAMatchingPairOfSingleQuotes) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"'text'", "text"}, {"'", "'"}, {"''", ""}, {"\"text\"", "\"text\""}, {"'open", "'open"}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(MMSGFunction::RemoveQuote(c.in), c.out) << c.in;
}

// Names are case-insensitive, but a name with a trailing space matches nothing, so both lines of
// the third case are ignored. SIZE takes a leading signed number: "12pt" gives 12, "pt" gives 0.
// An overflowing number clamps to 2147483647. The last FONT line wins, and lines starting ';', '/'
// or '[' only fail to match.
TEST(FontFile, LinesSetFaceAndSize) {
    const struct {
        const char* text;
        const char* font;
        int size;
    } cases[] = {
        {"FONT=Malgun Gothic\nSIZE=10\n", "Malgun Gothic", 10},
        {"font=Arial\r\nsize=12\r\n", "Arial", 12},
        {"FONT = Arial\nSIZE =9\n", "Tahoma", 8},  // a name ending in a space is not FONT
        {"SIZE=12pt\n", "Tahoma", 12},
        {"SIZE=pt\n", "Tahoma", 0},
        {"SIZE=  -3\n", "Tahoma", -3},
        {"SIZE=99999999999\n", "Tahoma", 2147483647},
        {"; FONT=A\n/FONT=B\n[FONT]\nFONT=C\nFONT=D\n", "D", 8},
        {"FONT=\n", "", 8},
        {"NOEQUALS\n\n", "Tahoma", 8},
    };
    // Font and size restart at the defaults each case, so untouched values are visible.
    for (const auto& c : cases) {
        CString font = "Tahoma";
        int size = 8;
        zel::lib::ApplyFontText(c.text, font, size);
        EXPECT_EQ(font, c.font) << c.text;
        EXPECT_EQ(size, c.size) << c.text;
    }
    // Reading stops at the first line longer than 1023 bytes.
    CString font = "Tahoma";
    int size = 8;
    // "FONT=" plus 1018 x's is 1023 bytes, so all three lines are read and 3 is returned. One more
    // x makes 1024 bytes; reading stops after the first line, returning 1, and SIZE=5 is never
    // reached.
    EXPECT_EQ(zel::lib::ApplyFontText("FONT=A\nFONT=" + std::string(1018, 'x') + "\nSIZE=5\n", font, size), 3);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(zel::lib::ApplyFontText("FONT=A\nFONT=" + std::string(1019, 'x') + "\nSIZE=5\n", font, size), 1);
}

TEST(FontFile, LoadFontKeepsTheFaceWhenTheFileIsMissing) {
    ScratchDir dir;
    MMSGParser p;
    p.SetFontPath((dir / "Font_us.ini").c_str());
    // A missing file returns false and keeps the default face and size.
    EXPECT_FALSE(p.LoadFont());
    EXPECT_EQ(p.GetFont(), "Tahoma");
    EXPECT_EQ(p.GetFontSize(), 8);
    // The font file is plain 8-bit text, unlike the UTF-16 catalogues.
    WriteBytes(dir / "Font_us.ini", "FONT=Noto Sans\nSIZE=9\n");
    EXPECT_TRUE(p.LoadFont());
    EXPECT_EQ(p.GetFont(), "Noto Sans");
    EXPECT_EQ(p.GetFontSize(), 9);
}

TEST(CatalogLineReaders, ReadPiecesOfAtMost1023Units) {
    zel::lib::CatalogTextReader in;
    in.Assign(std::u16string(1030, u'a') + u"\nb\n");
    std::u16string line;
    // The wide reader cuts 1030 units into a 1023-unit piece and then the remaining 7 units. The
    // newline stays on each piece that reaches it.
    MMSGParser::GetLine(in, line);
    EXPECT_EQ(line.size(), 1023u);
    MMSGParser::GetLine(in, line);
    EXPECT_EQ(line, std::u16string(7, u'a') + u"\n");
    MMSGParser::GetLine(in, line);
    EXPECT_EQ(line, u"b\n");
    EXPECT_TRUE(in.AtEnd());

    std::istringstream narrow("first line\nsecond\n");
    CString text;
    // The narrow stream version drops the newline.
    MMSGParser::GetLine(narrow, text);
    EXPECT_EQ(text, "first line");
    MMSGParser::GetLine(narrow, text);
    EXPECT_EQ(text, "second");
}

}  // namespace
