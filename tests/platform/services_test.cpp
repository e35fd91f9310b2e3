// Debug output, registered window messages, per-thread main windows, clocks.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/scoped_env.h"
#include "zel/platform/clock.h"
#include "zel/platform/debug.h"
#include "zel/platform/winmsg.h"

using namespace zel::platform;
using zel::test::ScopedEnv;

namespace {

// Collects everything the installed sink receives. The test clears it first.
std::string g_debugText;
void CollectDebug(const char* text) { g_debugText += text; }

class RecordingWnd : public zel::CWnd {
public:
    bool alive = true;
    std::vector<unsigned> received;
    bool IsWindow() const override { return alive; }
    intptr_t SendMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override {
        received.push_back(msg);
        return static_cast<intptr_t>(wParam) + lParam;
    }
};

}  // namespace

TEST(DebugOutput, GoesToTheHostSinkElseStderrOnlyWhenAskedFor) {
    g_debugText.clear();
    // SetDebugSink returns the sink it replaces, so nullptr here means no sink was installed.
    EXPECT_EQ(SetDebugSink(CollectDebug), nullptr);
    OutputDebugString("one ");
    // Null text adds nothing: the collected text is exactly "one two".
    OutputDebugString(nullptr);
    OutputDebugString("two");
    EXPECT_EQ(g_debugText, "one two");
    // Removing the sink returns the collector and leaves no sink, so the loop below exercises the
    // fallback.
    EXPECT_EQ(SetDebugSink(nullptr), &CollectDebug);

    // With no sink, only the mode "stderr" writes to stderr. Unset, empty and "stdout" leave
    // stderr empty.
    for (const char* mode : {static_cast<const char*>(nullptr), "", "stdout", "stderr"}) {
        ScopedEnv env{{"ZEL_DEBUG_OUTPUT", mode}};
        testing::internal::CaptureStderr();
        OutputDebugString("trace\n");
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, mode && std::string(mode) == "stderr" ? "trace\n" : "")
            << (mode ? mode : "(unset)");
    }
}

// Numbers lie in 0xC000 to 0xFFFF, are stable for a name and differ between names. An empty or
// null name gives 0.
TEST(WindowMessages, SameNameSameNumberFromC000) {
    unsigned a = RegisterWindowMessage("ZEL_TEST_MESSAGE_A");
    unsigned b = RegisterWindowMessage("ZEL_TEST_MESSAGE_B");
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(b, 0xFFFFu);
    EXPECT_NE(a, b);
    EXPECT_EQ(RegisterWindowMessage("ZEL_TEST_MESSAGE_A"), a);
    EXPECT_NE(RegisterWindowMessage("zel_test_message_a"), a);  // names are case-sensitive
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
    EXPECT_EQ(RegisterWindowMessage(nullptr), 0u);

    // Threads registering the same names at once agree on the numbers.
    std::vector<unsigned> seen(8);
    std::vector<std::thread> threads;
    // Eight threads register one new name at the same time, and each must get the same number.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back(
            [&seen, i] { seen[i] = RegisterWindowMessage("ZEL_TEST_MESSAGE_RACE"); });
    for (auto& t : threads) t.join();
    for (unsigned n : seen) EXPECT_EQ(n, seen[0]);
}

TEST(WindowMessages, MainWindowBelongsToTheCallingThread) {
    RecordingWnd wnd;
    SetMainWindow(&wnd);
    zel::CWnd* other = &wnd;
    // The other thread must see nullptr. `other` starts as &wnd, so a thread that left it
    // unchanged would be caught.
    std::thread([&other] { other = GetMainWindow(); }).join();
    EXPECT_EQ(GetMainWindow(), &wnd);
    EXPECT_EQ(other, nullptr);
    // Cleared so this thread is not left pointing at a window on the stack.
    SetMainWindow(nullptr);
}

TEST(WindowMessages, SendMessageReachesOnlyLiveWindows) {
    RecordingWnd wnd;
    // 40 + 2 = 42 shows that the message reached the window with its arguments intact.
    EXPECT_EQ(SendMessage(&wnd, 0xC123, 40, 2), 42);
    wnd.alive = false;
    EXPECT_EQ(SendMessage(&wnd, 0xC124, 40, 2), 0);
    EXPECT_EQ(SendMessage(nullptr, 0xC125, 40, 2), 0);
    // Only the first message is recorded: a dead window and a null window are never called, and
    // both give 0.
    EXPECT_EQ(wnd.received, std::vector<unsigned>{0xC123});
}

TEST(Clock, CounterIsMonotonicNanoseconds) {
    // A frequency of 10^9 means the ticks are nanoseconds, so a 2 ms sleep must advance the
    // counter by at least 2,000,000.
    EXPECT_EQ(QueryPerformanceFrequency(), 1000000000);
    int64_t a = QueryPerformanceCounter();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    int64_t b = QueryPerformanceCounter();
    EXPECT_GE(b - a, 2000000);
}

TEST(Clock, SystemTimeIsUtcCalendarTime) {
    ScopedEnv env{{"TZ", "UTC"}};
    // tzset applies the TZ just set, so local time matches UTC and the hours can be compared.
    tzset();
    SYSTEMTIME utc, local;
    time_t before = time(nullptr);
    GetSystemTime(utc);
    GetLocalTime(local);
    tm t;
    gmtime_r(&before, &t);
    EXPECT_EQ(utc.wYear, t.tm_year + 1900);
    EXPECT_GE(utc.wMonth, 1);
    EXPECT_LE(utc.wMonth, 12);
    EXPECT_LE(utc.wDayOfWeek, 6);
    EXPECT_LT(utc.wMilliseconds, 1000);
    EXPECT_EQ(local.wYear, utc.wYear);
    EXPECT_EQ(local.wHour, utc.wHour);  // TZ is UTC
}
