// "zel process run" as a user types it: programs found on PATH, programs
// that cannot be started reported with exit code 1 and the reason, and the
// end of the run being the program's end, whatever it prints.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/run_tool.h"

using zel::test::RunTool;

TEST(ProcessRun, FindsProgramsAndReportsStartFailures) {
    { std::ofstream("plain.txt") << "not a program\n"; }
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    } cases[] = {
        {{"sh", "-c", "echo on-path"}, 0, "on-path\n!Exit:0\n"},
        {{"sh", "-c", "exit 2"}, 0, "!Exit:2\n"},
        {{"no-such-program-here"}, 1, "cannot run 'no-such-program-here': no such program on PATH"},
        {{"--cwd", "/nonexistent", "--", "/bin/ls"}, 1,
         "working directory '/nonexistent': No such file or directory"},
        {{"--cwd", "plain.txt", "--", "/bin/ls"}, 1, "working directory 'plain.txt': Not a directory"},
        {{"./plain.txt"}, 1, "cannot run './plain.txt': Permission denied"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"process", "run"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string line;
        for (const auto& a : args) line += a + " ";
        SCOPED_TRACE(line);
        const auto r = RunTool(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        if (c.exitCode != 0) {
            EXPECT_EQ(r.output.find("!Exit:"), std::string::npos) << r.output;
        }
    }
}

TEST(ProcessRun, WaitsForTheProgramNotForALineThatLooksLikeItsEnd) {
    const auto r = RunTool({"process", "run", "--", ZEL_TOOL_PATH, "process", "emit", "line",
                            "!Exit:0", "sleep", "300", "line", "after", "exit", "5"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, "!Exit:0\nafter\n!Exit:5\n");
}
