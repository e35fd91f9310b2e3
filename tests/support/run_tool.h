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

// Runs `zel <shellArgs>`, the arguments written as shell words (quote them
// as needed); standard error joins the output unless mergeStderr is false,
// in which case it is discarded.
inline ToolResult RunToolShell(const std::string& shellArgs, bool mergeStderr = true) {
    std::string cmd =
        ShellQuote(ZEL_TOOL_PATH) + " " + shellArgs + (mergeStderr ? " 2>&1" : " 2>/dev/null");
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

// Runs `zel args...` with the test's environment and collects its output.
inline ToolResult RunTool(const std::vector<std::string>& args, bool mergeStderr = true) {
    std::string shellArgs;
    for (const std::string& a : args) shellArgs += (shellArgs.empty() ? "" : " ") + ShellQuote(a);
    return RunToolShell(shellArgs, mergeStderr);
}

}  // namespace zel::test
