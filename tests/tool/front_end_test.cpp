// The zel front end as a whole, run as a process: every command answers
// --help, rejects bad arguments with exit code 2 and unreadable files with
// exit code 1, with a message and never a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_tool.h"

using zel::test::RunTool;

namespace {

// The command names listed by "zel --help".
std::vector<std::string> ListedCommands() {
    // Runs "zel --help" and collects command names. Each line that starts with two spaces after a
    // line that is exactly "commands:" gives its first word. Unlike VerbsOf, the list never
    // closes, so any indented line further down is taken as a name too.
    const auto r = RunTool({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    std::vector<std::string> names;
    std::istringstream in(r.output);
    std::string line;
    bool inList = false;
    while (std::getline(in, line)) {
        // The header must fill the whole line, so a mention of "commands:" inside running text
        // does not start the list.
        if (line == "commands:") {
            inList = true;
        } else if (inList && line.rfind("  ", 0) == 0) {
            // Stream extraction skips the leading spaces and stops at the next blank, so "  region
            // triangulate meshes" yields "region".
            std::istringstream words(line);
            std::string name;
            words >> name;
            names.push_back(name);
        }
    }
    return names;
}

// For each listed command, both help flags must exit 0 and print a "usage: zel " line. An option
// that no command knows must exit 2 with a message naming the tool.
TEST(FrontEnd, EveryCommandAnswersHelpAndRejectsAnUnknownArgument) {
    const auto names = ListedCommands();
    // The floor of eight guards against a help layout the parser no longer recognises. Without it,
    // an empty name list would make the loop below pass without testing anything.
    ASSERT_GE(names.size(), 8u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        for (const char* flag : {"--help", "-h"}) {
            const auto help = RunTool({name, flag}, false);
            EXPECT_EQ(help.exitCode, 0);
            EXPECT_NE(help.output.find("usage: zel "), std::string::npos) << help.output;
        }
        // Not a verb, option or file of any command.
        const auto bad = RunTool({name, "--no-such-option"});
        EXPECT_EQ(bad.exitCode, 2) << bad.output;
        EXPECT_NE(bad.output.find("zel "), std::string::npos) << bad.output;
    }
}

// The verbs a command's help names: "zel <noun> <verb> ..." usage lines and
// the entries of a "verbs:" list.
std::vector<std::string> VerbsOf(const std::string& noun) {
    // Collects verbs from two places in a command's help: the third word of usage lines whose
    // second word is the noun, and the first word of indented lines under "verbs:".
    const auto help = RunTool({noun, "--help"}, false);
    std::vector<std::string> verbs;
    std::istringstream in(help.output);
    std::string line;
    bool inVerbs = false;
    auto add = [&](const std::string& w) {
        if (!w.empty() && w.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos &&
            std::find(verbs.begin(), verbs.end(), w) == verbs.end())
            verbs.push_back(w);
    };
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first, second, third;
        words >> first >> second >> third;
        // Both "usage: zel region triangulate FILE" and an indented-free "zel region mesh ..."
        // match. Reading from "zel " onward gives zel, region and triangulate, and the verb is
        // added only when the middle word is this noun.
        if ((first == "usage:" && second == "zel") || first == "zel") {
            std::istringstream rest(line.substr(line.find("zel ")));
            std::string zel, n, verb;
            rest >> zel >> n >> verb;
            if (n == noun) add(verb);
        }
        // A "verbs:" list runs over the indented lines that follow it. The first line that is not
        // indented ends it.
        if (line == "verbs:") inVerbs = true;
        else if (inVerbs && line.rfind("  ", 0) == 0) add(first);
        else inVerbs = false;
    }
    return verbs;
}

// Asks every verb of every listed command for help. The help must exit 0 and mention the full "zel
// <noun> <verb>" form.
TEST(FrontEnd, EveryVerbAnswersHelp) {
    size_t total = 0;
    for (const std::string& noun : ListedCommands()) {
        for (const std::string& verb : VerbsOf(noun)) {
            SCOPED_TRACE(noun + " " + verb);
            ++total;
            const auto help = RunTool({noun, verb, "--help"}, false);
            EXPECT_EQ(help.exitCode, 0) << help.output;
            EXPECT_NE(help.output.find("zel " + noun + " " + verb), std::string::npos) << help.output;
        }
    }
    // A floor on the total keeps the test from passing when VerbsOf finds few or no verbs.
    EXPECT_GE(total, 15u);  // catalog, domain, options, path, process, reg, region, translate, units
}

// Checks the top level. With no arguments it exits 2 and prints usage; "help" lists the commands.
// For "--version", only the presence of a dot is checked, not any particular number.
TEST(FrontEnd, TopLevel) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    } cases[] = {
        {{}, 2, "usage: zel [--trace FILE] <command>"},
        {{"help"}, 0, "commands:"},
        {{"--version"}, 0, "."},
        {{"no-such-command"}, 2, "unknown command 'no-such-command'"},
    };
    for (const auto& c : cases) {
        const auto r = RunTool(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
}

// Each verb answers --help, and missing operands or an unreadable file give
// a message and the documented exit code.
TEST(FrontEnd, VerbsHelpAndErrorPaths) {
    // A relative path with missing parent directories, so the file cannot be opened from any
    // working directory.
    const std::string missing = "no/such/dir/file.txt";
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {{"options", "show", missing}, 1},
        {{"options", "show", "."}, 1},
        {{"options", "show"}, 2},
        {{"options", "set", "f"}, 2},
        {{"region", "triangulate", "--help"}, 0},
        {{"region", "triangulate", missing}, 1},
        {{"region", "triangulate", "."}, 1},  // a directory
        {{"region", "triangulate"}, 2},
        {{"region", "triangulate", "a", "--svg"}, 2},
        {{"domain", "make", missing}, 1},
        {{"domain", "make", "."}, 1},
        {{"domain"}, 2},
        {{"domain", "make", "a", "--svg"}, 2},
        {{"process", "run", "--help"}, 0},
        {{"process", "emit", "--help"}, 0},
        {{"process", "run", missing}, 1},
        {{"process", "run"}, 2},
        {{"process", "run", "--priority", "99", "x"}, 2},
        {{"process", "emit", "exit"}, 2},
        {{"path", "split"}, 2},
        {{"reg", "query"}, 2},
        {{"reg", "add", "HKEY_CURRENT_USER\\Software\\X", "n", "--dword", "nan"}, 2},
        {{"translate", "listen", "--count"}, 2},
        {{"info", "extra"}, 2},
        {{"demo", "--out"}, 2},
        {{"demo", "--out", "d", "--samples", missing}, 1},
    };
    // Argument errors are expected to exit 2, and a missing file or a directory in place of a file
    // to exit 1.
    for (const auto& c : cases) {
        std::string line;
        // The trace shows the arguments joined with spaces, including a trailing space.
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const auto r = RunTool(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        // Every case must print something, help included. Any failing case must also name the tool
        // in its message.
        EXPECT_FALSE(r.output.empty());
        if (c.exitCode != 0) {
            EXPECT_NE(r.output.find("zel "), std::string::npos) << r.output;
        }
    }
}

}  // namespace
