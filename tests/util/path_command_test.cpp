// The "zel path" command: output and exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#ifdef ZEL_TOOL_PATH

#include "support/run_tool.h"

namespace {
// Captured output and exit code of one run of the tool.
struct Result {
    std::string out;
    int code;
};
Result RunTool(const std::string& args) {
    auto r = zel::test::RunToolShell(args, false);
    return Result{r.output, r.exitCode};
}
}  // namespace

// The expected codes are 0 for a result, 1 when the operation cannot be done, and 2 for bad usage.
// For "short" with 17, "C:\...\d\file.txt" is exactly 17 characters. For "split", the folder keeps
// its backslash and the title drops only "gz".
TEST(PathCommand, PrintsResultsAndTellsFailuresApart) {
    struct Case {
        const char* args;
        const char* out;
        int code;
    } cases[] = {
        {"path split 'C:\\a\\name.tar.gz'", "C:\\a\\\nname.tar\ngz\n", 0},
        {"path short 'C:\\a\\b\\c\\d\\file.txt' 17", "C:\\...\\d\\file.txt\n", 0},
        {"path relative 'C:\\p\\q\\b.dat' 'C:\\p\\r\\x.txt'", "..\\r\\x.txt\n", 0},
        {"path absolute /p/q/b.dat ../r/x.txt", "/p/r/x.txt\n", 0},
        {"path clean 'a/b?c'", "a b c\n", 0},
        {"path absolute proj/b.dat ../../x", "", 1},
        {"path copy /nonexistent/a /nonexistent/b", "", 1},
        {"path short a.txt -3", "", 2},
        {"path split", "", 2},
        {"path frobnicate x", "", 2},
        {"path", "", 2},
    };
    // Each case starts a separate tool process, so one case's failure cannot affect the next.
    for (const Case& c : cases) {
        Result r = RunTool(c.args);
        EXPECT_EQ(r.code, c.code) << c.args;
        EXPECT_EQ(r.out, c.out) << c.args;
    }
}

#endif
