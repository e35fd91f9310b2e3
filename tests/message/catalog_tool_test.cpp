// zel catalog, run as a user runs it.
#include <gtest/gtest.h>

#include <string>

#include "message/catalog_files.h"
#include "support/run_tool.h"

namespace {

using zel::test::RunTool;
using zel::test::ScratchDir;
using zel::test::Utf16Le;
using zel::test::WriteBytes;

// Each row runs the tool with its arguments and expects an exit code and, unless that code is 2,
// the exact output; option order does not matter, as the third row puts --dir before --lang.
TEST(CatalogTool, GetAnswersInEachLanguageOfTheSamples) {
    const std::string samples = std::string(ZEL_TEST_SOURCE_DIR) + "/samples";
    const struct {
        std::vector<std::string> args;
        int exitCode;
        // Output is compared byte for byte, so the language-1 answer is written as raw bytes and
        // the third row keeps a \r\n inside the text, with one \n added at the end.
        std::string output;
    } cases[] = {
        {{"catalog", "get", "ZEL_FILE_OPEN_ERROR", "--lang", "0", "--dir", samples}, 0,
         "The file could not be opened.\n"},
        {{"catalog", "get", "ZEL_BTN_CANCEL", "--lang", "1", "--dir", samples}, 0, "\xEC\xB7\xA8\xEC\x86\x8C\n"},
        {{"catalog", "get", "ZEL_DOMAIN_OPEN_LOOP", "--dir", samples, "--lang", "0"}, 0,
         "The curves do not close:\r\nthe domain cannot be built.\n"},
        {{"catalog", "get", "NO_SUCH_KEY", "--lang", "0", "--dir", samples}, 1,
         "NO_SUCH_KEY : Not Registered String\n"},
        {{"catalog", "get", "K", "--lang", "x"}, 2, ""},
        {{"catalog", "get", "--lang", "1"}, 2, ""},
        {{"catalog"}, 2, ""},
        {{"catalog", "frobnicate"}, 2, ""},
    };
    for (const auto& c : cases) {
        const auto r = RunTool(c.args);
        std::string shown;
        // Joins the arguments with spaces so that a failing row is named in the trace.
        for (const std::string& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        // Rows that expect exit code 2 leave their output unchecked: a non-numeric --lang, no key,
        // no subcommand or an unknown subcommand.
        if (c.exitCode != 2) {
            EXPECT_EQ(r.output, c.output);
        }
    }
}

// Five findings are three dropped lines plus two repeated keys; only the three UTF-16 catalogues
// count as files, and the comment line '; fine' is not reported.
TEST(CatalogTool, CheckListsDroppedLinesAndRepeatedKeys) {
    ScratchDir dir;
    WriteBytes(dir / "ZEL_us.ini", Utf16Le(u"; fine\nA = \"a\"\nno equals here\n= \"no key\"\nE = \"\"\nB = \"b\"\n", true));
    WriteBytes(dir / "Menu_us.ini", Utf16Le(u"A = \"menu a\"\n", true));
    WriteBytes(dir / "ctrl_Menu_us.ini", Utf16Le(u"B = \"ctrl b\"\n", true));
    WriteBytes(dir / "Font_us.ini", "FONT=x\n");
    const auto r = RunTool({"catalog", "check", dir.path()});
    EXPECT_EQ(r.exitCode, 1);
    // For a repeated key, the text from the earliest file in the order Menu, ZEL, ctrl_Menu wins,
    // so A takes Menu_us.ini and B takes ZEL_us.ini.
    EXPECT_EQ(r.output,
              "ZEL_us.ini:3: dropped (no '='): no equals here\n"
              "ZEL_us.ini:4: dropped (empty key): = \"no key\"\n"
              "ZEL_us.ini:5: dropped (empty value): E = \"\"\n"
              "A: defined 2 times; the text of Menu_us.ini:1 wins; also in ZEL_us.ini:2\n"
              "B: defined 2 times; the text of ZEL_us.ini:6 wins; also in ctrl_Menu_us.ini:1\n"
              "3 file(s), 2 key(s), 5 finding(s)\n");

    const std::string samples = std::string(ZEL_TEST_SOURCE_DIR) + "/samples/Language/Korean";
    const auto clean = RunTool({"catalog", "check", samples});
    EXPECT_EQ(clean.exitCode, 0) << clean.output;
    // A folder that does not exist gives exit 1 as a finding, while no folder argument at all
    // gives 2.
    EXPECT_EQ(RunTool({"catalog", "check", dir / "missing"}).exitCode, 1);
    EXPECT_EQ(RunTool({"catalog", "check"}).exitCode, 2);
}

// A lookup that finds nothing because no catalogue file could be read says so,
// with the folder it looked in and each file that is there but unreadable;
// a merely missing key in a readable catalogue keeps the one-line answer
// (GetAnswersInEachLanguageOfTheSamples).
TEST(CatalogTool, GetSaysWhenNoCatalogueFileCouldBeRead) {
    ScratchDir dir;
    const std::string folder = dir / "Language/English";
    const auto none = RunTool({"catalog", "get", "KEY", "--lang", "0", "--dir", dir.path()});
    EXPECT_EQ(none.exitCode, 1);
    // The 62 files are the full language-0 list of message and control-text files, with
    // Menu_us.ini first.
    EXPECT_EQ(none.output, "KEY : Not Registered String\n"
                           "zel catalog: no catalogue file of language 0 found or readable in " +
                               folder + " (looked for 62 files such as Menu_us.ini)\n");

    // A directory with a catalogue file's name is present but unreadable, and the tool lists it on
    // an indented line with the system's reason.
    std::filesystem::create_directories(folder + "/ctrl_ZEL_us.ini");  // there, but a folder
    const auto unreadable = RunTool({"catalog", "get", "KEY", "--lang", "0", "--dir", dir.path()});
    EXPECT_EQ(unreadable.exitCode, 1);
    EXPECT_NE(unreadable.output.find("  " + folder + "/ctrl_ZEL_us.ini: Is a directory\n"),
              std::string::npos)
        << unreadable.output;
}

}  // namespace
