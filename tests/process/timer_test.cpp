/*
 * Tests the platform timer queue. Timers set without a window run their callback, while window
 * timers send kWmTimer to the window's SendMessage. A timer fires only while the thread that set
 * it calls PumpMessages, and it stops after KillTimer. The timer descriptor becomes readable when
 * a timer is due. Record appends to the shared g_fired list, so each test that uses it clears it
 * first.
 */
#include "zel/platform/timer.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <thread>
#include <vector>

#include "zel/platform/CWnd.h"

namespace {

using zel::platform::KillTimer;
using zel::platform::PumpMessages;
using zel::platform::SetTimer;

struct Fired {
    uintptr_t id;
    std::thread::id thread;
};
// Filled only by Record and kept across tests, which is why the tests clear it before relying on
// its contents.
std::vector<Fired> g_fired;

void Record(zel::CWnd*, unsigned message, uintptr_t id, uint32_t) {
    EXPECT_EQ(message, zel::platform::kWmTimer);
    g_fired.push_back({id, std::this_thread::get_id()});
}

// Pumps in 5 ms slices until ms have passed and adds up the PumpMessages results, which the tests
// treat as the number of timers fired.
int PumpFor(int ms) {
    int n = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) n += PumpMessages(5);
    return n;
}

TEST(Timer, FiresOnlyOnThePumpingThreadThatSetIt) {
    g_fired.clear();
    uintptr_t a = SetTimer(nullptr, 1000, 10, Record);
    uintptr_t b = SetTimer(nullptr, 1000, 10, Record);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);  // without a window every timer gets its own id

    std::thread other([] { EXPECT_EQ(PumpMessages(50), 0); });  // another thread's queue is empty
    other.join();
    EXPECT_TRUE(g_fired.empty());  // nothing fires without pumping

    // With a 10 ms period, 100 ms of pumping should fire a about ten times; asking for only 3
    // leaves room for slow machines.
    PumpFor(100);
    int fromA = 0;
    for (const auto& f : g_fired) {
        EXPECT_EQ(f.thread, std::this_thread::get_id());
        fromA += f.id == a;
    }
    EXPECT_GE(fromA, 3);
    EXPECT_TRUE(KillTimer(nullptr, a));
    EXPECT_TRUE(KillTimer(nullptr, b));
    EXPECT_FALSE(KillTimer(nullptr, a));
    g_fired.clear();
    // Both timers are killed and g_fired is cleared, so any dispatch counted here would come from
    // a timer still queued after KillTimer.
    EXPECT_EQ(PumpFor(30), 0);
    EXPECT_EQ(PumpMessages(-1), 0);  // no timer left: returns instead of waiting forever
}

struct TimerWindow : zel::CWnd {
    std::vector<uintptr_t> ids;
    intptr_t SendMessage(unsigned msg, uintptr_t wParam, intptr_t) override {
        if (msg == zel::platform::kWmTimer) ids.push_back(wParam);
        return 0;
    }
};

TEST(Timer, WindowTimersKeepTheirIdAndReachTheWindow) {
    TimerWindow w;
    EXPECT_EQ(SetTimer(&w, 1000, 5, nullptr), 1000u);
    EXPECT_EQ(SetTimer(&w, 1000, 5, nullptr), 1000u);  // resets the same timer
    EXPECT_EQ(SetTimer(nullptr, 7, 5, nullptr), 0u);   // neither window nor callback
    PumpFor(30);
    ASSERT_FALSE(w.ids.empty());
    for (auto id : w.ids) EXPECT_EQ(id, 1000u);
    EXPECT_FALSE(KillTimer(nullptr, 1000));  // (window, id) is the key
    EXPECT_TRUE(KillTimer(&w, 1000));
}

uintptr_t g_self = 0;
int g_selfCount = 0;
void KillsItself(zel::CWnd*, unsigned, uintptr_t id, uint32_t) {
    ++g_selfCount;
    EXPECT_EQ(PumpMessages(20), 0);  // not re-entered while its callback runs
    EXPECT_TRUE(KillTimer(nullptr, id));
}

TEST(Timer, CallbackMayPumpAndKillItself) {
    g_selfCount = 0;
    g_self = SetTimer(nullptr, 0, 1, KillsItself);
    // With a 1 ms period, 50 ms would fire the timer many times; a count of exactly 1 shows that
    // killing a timer from inside its own callback takes effect.
    PumpFor(50);
    EXPECT_EQ(g_selfCount, 1);
}

TEST(Timer, DescriptorPollsReadableWhenATimerIsDue) {
    g_fired.clear();
    int fd = zel::platform::GetTimerDescriptor();
    ASSERT_GE(fd, 0);
    pollfd pfd{fd, POLLIN, 0};
    EXPECT_EQ(poll(&pfd, 1, 30), 0);  // no timer: never readable
    uintptr_t id = SetTimer(nullptr, 0, 150, Record);
    // The 150 ms period falls within the 1 s poll, so the descriptor turns readable once the first
    // period is due.
    EXPECT_EQ(poll(&pfd, 1, 1000), 1);
    EXPECT_EQ(PumpMessages(0), 1);
    EXPECT_EQ(poll(&pfd, 1, 0), 0);  // re-armed for the next period
    EXPECT_EQ(poll(&pfd, 1, 1000), 1);
    EXPECT_TRUE(KillTimer(nullptr, id));
    EXPECT_EQ(poll(&pfd, 1, 40), 0);
}

}  // namespace
