/*
 * Runs the "reg" subcommand of the tool as a user would and checks its exit codes and its output.
 * Values written by the tool are read back through MRegistry, so the tool and the library must
 * share one store file. The tool's errors exit with 2 for bad usage, 1 for a missing key or value
 * or an unreadable store, and 0 for help. A malformed store is reported with its file name and
 * line number and is left unchanged.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "support/run_tool.h"
#include "zel/platform/registry_store.h"
#include "zel/util/MRegistry.h"

using zel::test::RunTool;

namespace {

const char* kKey = "HKEY_CURRENT_USER\\Software\\ORVEN\\TEST";

class RegTool : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("ZEL_REGISTRY_DIR"), nullptr)
            << "run through ctest: never touch the user's store";
        // Only the root-1 file is removed, since every case here writes under HKEY_CURRENT_USER.
        std::remove(zel::platform::RegistryFilePath(1).GetString());
    }
};

}  // namespace

TEST_F(RegTool, AddQueryDeleteAsAUserWould) {
    EXPECT_EQ(RunTool({"reg", "add", kKey, "Profiling", "--sz", "yes"}).exitCode, 0);
    // The lower-case root and the trailing backslash still name kKey. "0x2a" is read as hex, so
    // Count reads back as 42 below.
    EXPECT_EQ(RunTool({"reg", "add", "hkey_current_user\\Software\\ORVEN\\TEST\\", "Count",
                       "--dword", "0x2a"})
                  .exitCode,
              0);
    // "-1" is accepted for --dword, and Sub becomes a sub-key of kKey.
    EXPECT_EQ(RunTool({"reg", "add", "HKEY_CURRENT_USER\\Software\\ORVEN\\TEST\\Sub", "n",
                       "--dword", "-1"})
                  .exitCode,
              0);

    // The library sees what the tool wrote.
    zel::CString s;
    int n = 0;
    EXPECT_TRUE(zel::lib::MRegistry::GetProfileStringA(kKey, "Profiling", s));
    EXPECT_EQ(s, "yes");
    EXPECT_TRUE(zel::lib::MRegistry::GetProfileIntA(kKey, "Count", n));
    EXPECT_EQ(n, 42);

    auto q = RunTool({"reg", "query", kKey});
    EXPECT_EQ(q.exitCode, 0);
    // The query lists the key's own values with their types, then a blank line, then the full
    // paths of its sub-keys, here the one Sub.
    EXPECT_EQ(q.output,
              "HKEY_CURRENT_USER\\Software\\ORVEN\\TEST\n"
              "    Profiling    REG_SZ    yes\n"
              "    Count    REG_DWORD    0x2a\n"
              "\n"
              "HKEY_CURRENT_USER\\Software\\ORVEN\\TEST\\Sub\n");
    // The value name "profiling" matches "Profiling" without regard to case, and only that value
    // is printed.
    q = RunTool({"reg", "query", kKey, "profiling"});
    EXPECT_EQ(q.exitCode, 0);
    EXPECT_EQ(q.output,
              "HKEY_CURRENT_USER\\Software\\ORVEN\\TEST\n    Profiling    REG_SZ    yes\n");

    EXPECT_EQ(RunTool({"reg", "delete", kKey, "Count"}).exitCode, 0);
    EXPECT_EQ(zel::lib::MRegistry::GetProfileIntA(kKey, "Count", n), 0);
    // The second delete finds no value and exits with 1.
    EXPECT_EQ(RunTool({"reg", "delete", kKey, "Count"}).exitCode, 1);
}

TEST_F(RegTool, ErrorsAndExitCodes) {
    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    } cases[] = {
        {{"reg"}, 2, "missing verb"},
        {{"reg", "list"}, 2, "unknown verb"},
        {{"reg", "query"}, 2, "query takes"},
        {{"reg", "query", "HKEY_NOWHERE\\x"}, 2, "not a key path"},
        {{"reg", "query", "HKEY_CURRENT_USER"}, 2, "not a key path"},
        {{"reg", "add", kKey, "n", "--dword", "4294967296"}, 2, "32-bit integer"},
        {{"reg", "add", kKey, "n", "--dword", "12abc"}, 2, "32-bit integer"},
        {{"reg", "add", kKey, "n", "--text", "x"}, 2, "--sz TEXT or --dword N"},
        {{"reg", "add", kKey, "n"}, 2, "add takes"},
        {{"reg", "query", "HKEY_CURRENT_USER\\No\\Such"}, 1, "key not found"},
        {{"reg", "delete", "HKEY_CURRENT_USER\\No\\Such", "v"}, 1, "value not found"},
        {{"reg", "add", "--help"}, 0, "usage: zel reg add"},
        {{"reg", "--help"}, 0, "usage: zel reg query"},
    };
    for (const auto& c : cases) {
        auto r = RunTool(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back() << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
}

TEST_F(RegTool, ReportsAMalformedStoreWithItsLine) {
    const std::string bad = "[HKEY_CURRENT_USER\\Software]\n\"a\"=\"b\"\n\"c\"=hex:00\n";
    std::ofstream(zel::platform::RegistryFilePath(1).str(), std::ios::binary) << bad;
    for (const char* verb : {"query", "add"}) {
        std::vector<std::string> args{"reg", verb, "HKEY_CURRENT_USER\\Software"};
        if (std::string(verb) == "add") args.insert(args.end(), {"x", "--sz", "y"});
        auto r = RunTool(args);
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find("HKEY_CURRENT_USER.reg:3:"), std::string::npos) << r.output;
    }
    std::ifstream in(zel::platform::RegistryFilePath(1).str(), std::ios::binary);
    std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The failed add must not have rewritten the malformed file.
    EXPECT_EQ(now, bad);
}
