// The "zel info" command.
#include <gtest/gtest.h>

#include <string>

#include "support/run_tool.h"
#include "support/scoped_env.h"
#include "zel/version.h"

#ifdef ZEL_TOOL_PATH

using zel::test::RunTool;
using zel::test::ScopedEnv;

// Every locale variable that outranks LANG is unset, so ko_KR.eucKR alone decides locale 0412 and
// code page 949; the trailing slash of ZEL_PROGRAM_DIR must be dropped in the output.
TEST(InfoCommand, PrintsTheSettingsTheEnvironmentChooses) {
    {
        ScopedEnv env{{"LC_ALL", nullptr},
                      {"LC_CTYPE", nullptr},
                      {"LC_MESSAGES", nullptr},
                      {"LANGUAGE", nullptr},
                      {"ZEL_ANSI_CODEPAGE", nullptr},
                      {"LANG", "ko_KR.eucKR"},
                      {"ZEL_PROGRAM_DIR", "/opt/app/"},
                      {"ZEL_REGISTRY_DIR", "/r"},
                      {"ZEL_RUNTIME_DIR", "/run/z"}};
        zel::test::ToolResult r = RunTool({"info"});
        EXPECT_EQ(r.exitCode, 0);
        // The samples directory follows where the program runs from; the
        // lines before it are decided by the environment alone.
        const std::string samples = "samples directory   ";
        const size_t at = r.output.find(samples);
        ASSERT_NE(at, std::string::npos) << r.output;
        // The samples line must be the last line, its newline being the output's final character.
        EXPECT_EQ(r.output.find('\n', at), r.output.size() - 1) << r.output;
        EXPECT_EQ(r.output.substr(0, at), std::string("ZEL_lib version     ") + ZEL_VERSION_STRING +
                                "\n"
                                "system locale       0412\n"
                                "UI language         0412\n"
                                "ANSI code page      949 (CP949)\n"
                                "program directory   /opt/app\n"
                                "registry directory  /r\n"
                                "runtime directory   /run/z\n");
    }
    // Set after the first block's settings are restored: LC_ALL decides the locale, giving 0411,
    // while ZEL_ANSI_CODEPAGE sets the code page to 936.
    ScopedEnv env{{"LC_ALL", "ja_JP.UTF-8"}, {"ZEL_ANSI_CODEPAGE", "936"}};
    zel::test::ToolResult r = RunTool({"info"});
    EXPECT_NE(r.output.find("system locale       0411\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("ANSI code page      936 (CP936)\n"), std::string::npos) << r.output;
}

// --help must exit with 0; an extra argument must exit with 2 and say that the command takes no
// arguments.
TEST(InfoCommand, HelpAndBadArguments) {
    EXPECT_EQ(RunTool({"info", "--help"}).exitCode, 0);
    zel::test::ToolResult r = RunTool({"info", "extra"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("takes no arguments"), std::string::npos) << r.output;
}

#endif
