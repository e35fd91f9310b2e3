// Runs the zel front end as a user would, for tests of its commands.
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zel::test {

struct ToolResult {
    int exitCode = -1;
    std::string output;  // standard output and standard error, interleaved
};

// Quotes one argument for /bin/sh.
inline std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs `zel args...` with the test's environment and collects its output.
inline ToolResult RunTool(const std::vector<std::string>& args) {
    std::string cmd = ShellQuote(ZEL_TOOL_PATH);
    for (const std::string& a : args) cmd += " " + ShellQuote(a);
    cmd += " 2>&1";
    ToolResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace zel::test
