// Files that are no files: every command that reads a file refuses a FIFO
// without a writer and an endless device at once, with a message, instead of
// blocking forever or reading until memory runs out.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;
using zel::test::ShellQuote;

namespace {

// Runs `env <env> zel <args>` under a hard time limit; exit code 137 or 124
// means the command hung.
zel::test::ToolResult RunBounded(const std::string& env, const std::vector<std::string>& args) {
    std::string cmd = "timeout -s KILL 20 env " + env + " " + ShellQuote(ZEL_TOOL_PATH);
    for (const std::string& a : args) cmd += " " + ShellQuote(a);
    cmd += " 2>&1";
    zel::test::ToolResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0 && r.output.size() < (1u << 20)) r.output.append(buf, n);
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(FileInput, FifosAndDevicesAreRefusedAtOnceByEveryReadingCommand) {
    for (const std::string kind : {"fifo", "/dev/zero"}) {
        SCOPED_TRACE(kind);
        zel::test::ScratchDir s;
        // Puts the hostile input at path: a FIFO nobody writes to, or a link
        // to the endless device.
        auto plant = [&](const std::string& path) {
            fs::create_directories(fs::path(path).parent_path());
            if (kind == "fifo")
                ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
            else
                fs::create_symlink(kind, path);
        };
        const std::string input = s.path() + "/input";
        plant(input);
        plant(s.path() + "/cat/ZEL_us.ini");
        plant(s.path() + "/prog/Language/English/ZEL_us.ini");
        plant(s.path() + "/prog/Language/English/Font_us.ini");
        plant(s.path() + "/reg/HKEY_CURRENT_USER.reg");
        for (const char* sample : {"drawing_plate_with_hole.txt", "polygon_comb.txt"})
            plant(s.path() + "/samples/" + sample);
        fs::create_directories(s.path() + "/reg");
        fs::permissions(s.path() + "/reg", fs::perms::owner_all);
        const std::string env = "ZEL_REGISTRY_DIR=" + ShellQuote(s.path() + "/reg");
        const struct {
            std::vector<std::string> args;
            const char* says;
        } cases[] = {
            {{"options", "show", input}, "not a regular file"},
            {{"options", "set", input, "c", "k", "v"}, "not a regular file"},
            {{"region", "triangulate", input}, "not a regular file"},
            {{"domain", "make", input}, "not a regular file"},
            {{"catalog", "check", s.path() + "/cat"}, "not a regular file"},
            {{"catalog", "get", "KEY", "--lang", "0", "--dir", s.path() + "/prog"}, "not a regular file"},
            {{"reg", "query", "HKEY_CURRENT_USER\\Software"}, kind == "fifo" ? "not a regular file" : "symbolic link"},
            {{"demo", "--samples", s.path() + "/samples", "--out", s.path() + "/out"}, "not a regular file"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.args[0] + " " + c.args[1]);
            const auto r = RunBounded(env, c.args);
            EXPECT_EQ(r.exitCode, 1) << r.output;
            EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        }
        struct stat st {};
        ASSERT_EQ(lstat(input.c_str(), &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode)) << "options set left the input in place";
    }
}

}  // namespace
