/*
 * Checks how SplitCommandLine divides a command line by Windows argument rules, that
 * JoinCommandLine builds text that splits back into the same list, and that SetThreadPriorityNice
 * changes only the calling thread.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "zel/platform/process.h"

namespace {

using Args = std::vector<std::string>;

// Backslashes are literal unless a quote follows. Before a quote, 2n backslashes give n and the
// quote toggles quoting; 2n+1 give n and a literal quote. Trace: a\\"b c" gives one backslash,
// then the quote opens and keeps the space, giving a\b c. Shell symbols are plain text.
TEST(CommandLine, SplitsByWindowsRules) {
    struct Case {
        const char* text;
        Args args;
    } cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"a b\tc", {"a", "b", "c"}},
        {"  lead  trail  ", {"lead", "trail"}},
        {"\"a b\" c", {"a b", "c"}},
        {"x\"a b\"y", {"xa by"}},
        {"\"\"", {""}},
        {"a \"\" b", {"a", "", "b"}},
        {"\"unterminated quote", {"unterminated quote"}},
        {R"(a\\b c\d)", {R"(a\\b)", R"(c\d)"}},      // backslashes not before a quote
        {R"(a\"b)", {R"(a"b)"}},                     // odd count: literal quote
        {R"(a\\"b c")", {R"(a\b c)"}},               // even count: quote toggles
        {R"(a\\\"b)", {R"(a\"b)"}},                  // 3 -> one backslash and a quote
        {R"("path\\" next)", {R"(path\)", "next"}},  // trailing backslash in quotes
        {R"("say ""hi""")", {R"(say "hi")"}},        // "" inside quotes
        {"; rm -rf / | $(x) `y` > z", {";", "rm", "-rf", "/", "|", "$(x)", "`y`", ">", "z"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zel::platform::SplitCommandLine(c.text), c.args) << c.text;
    EXPECT_TRUE(zel::platform::SplitCommandLine(nullptr).empty());
}

TEST(CommandLine, JoinRoundTrips) {
    const Args cases[] = {
        {},
        {"plain", "words"},
        {"with space", "", "tab\there"},
        {R"(quote"inside)", R"(ends\)", R"(ends with space\ )", R"(\\")", R"(a\\\"b)"},
        {R"(C:\Program Files\x\)", "\"", "\"\"", "\\"},
    };
    for (const auto& args : cases) {
        std::string text = zel::platform::JoinCommandLine(args);
        // Join must quote and escape so that empty arguments, trailing backslashes and lone quotes
        // all come back unchanged.
        EXPECT_EQ(zel::platform::SplitCommandLine(text.c_str()), args) << text;
    }
    // Only the argument that needs quotes gets them.
    EXPECT_EQ(zel::platform::JoinCommandLine({"a", "b c"}), "a \"b c\"");
}

}  // namespace

namespace {

// With PRIO_PROCESS and a thread id, getpriority reads the nice value of that one thread.
int ThreadNice() { return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); }

TEST(ThreadPriority, MovesTheCallingThreadOnly) {
    int before = ThreadNice();
    // The calls run in a new thread so this thread's priority stays as it was, which the check
    // after the join confirms.
    std::thread([before] {
        EXPECT_TRUE(zel::platform::SetThreadPriorityNice(0));
        EXPECT_EQ(ThreadNice(), before);
        EXPECT_TRUE(zel::platform::SetThreadPriorityNice(-1));  // below normal
        // Below normal adds 5 to the starting nice, capped at 19, the lowest priority. Idle goes
        // straight to 19.
        EXPECT_EQ(ThreadNice(), std::min(before + 5, 19));
        EXPECT_TRUE(zel::platform::SetThreadPriorityNice(-15));  // idle: as low as it goes
        EXPECT_EQ(ThreadNice(), 19);
    }).join();
    EXPECT_EQ(ThreadNice(), before);
}

}  // namespace
