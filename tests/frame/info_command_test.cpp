// The "zel info" command.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "zel/version.h"

#ifdef ZEL_TOOL_PATH

namespace {

struct Result {
    std::string out;
    int code;
};

Result RunInfo(const std::string& env, const std::string& args = "") {
    std::string cmd = "env " + env + " '" + ZEL_TOOL_PATH + "' info " + args + " 2>/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    Result r{"", -1};
    if (!p) return r;
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace

TEST(InfoCommand, PrintsTheSettingsTheEnvironmentChooses) {
    Result r = RunInfo(
        "-u LC_ALL -u LC_CTYPE -u LC_MESSAGES -u LANGUAGE -u ZEL_ANSI_CODEPAGE LANG=ko_KR.eucKR "
        "ZEL_PROGRAM_DIR=/opt/app/ ZEL_REGISTRY_DIR=/r ZEL_RUNTIME_DIR=/run/z");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, std::string("ZEL_lib version     ") + ZEL_VERSION_STRING +
                         "\n"
                         "system locale       0412\n"
                         "UI language         0412\n"
                         "ANSI code page      949 (CP949)\n"
                         "program directory   /opt/app\n"
                         "registry directory  /r\n"
                         "runtime directory   /run/z\n");

    r = RunInfo("LC_ALL=ja_JP.UTF-8 ZEL_ANSI_CODEPAGE=936");
    EXPECT_NE(r.out.find("system locale       0411\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ANSI code page      936 (CP936)\n"), std::string::npos) << r.out;
}

TEST(InfoCommand, HelpAndBadArguments) {
    EXPECT_EQ(RunInfo("", "--help").code, 0);
    EXPECT_EQ(RunInfo("", "extra").code, 2);
}

#endif
