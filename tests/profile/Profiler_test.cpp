#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "zel/platform/clock.h"
#include "zel/profile/Profiler.h"

using zel::lib::Profiler;
using zel::lib::ProfileWrite;

namespace {
std::string ReadFile(const char* path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Recurse(int depth) {
    ProfileWrite frame("recurse");
    if (depth > 0) Recurse(depth - 1);
}
}  // namespace

TEST(Profiler, FnvHashOfSignedBytes) {
    EXPECT_EQ(zel::lib::myhash(""), 2166136261u);
    EXPECT_EQ(zel::lib::myhash("a"), 0xe40c292cu);
    // A byte above 0x7F is sign-extended before the exclusive-or.
    const char high[] = {static_cast<char>(0xE9), 0};
    EXPECT_EQ(zel::lib::myhash(high), (2166136261u ^ 0xFFFFFFE9u) * 16777619u);
}

TEST(Profiler, RecursiveFramesAccumulateTotalAndChildTimes) {
    Profiler* p = Profiler::GetInstance();
    Profiler::SetOutputFile("prof-test.csv");
    p->PrintResult();  // start empty
    {
        ProfileWrite outer("outer");
        Recurse(2);
    }
    EXPECT_EQ(p->GetDepth(), 0);
    Profiler::Record outer{}, rec{};
    ASSERT_TRUE(p->GetRecord("outer", outer));
    ASSERT_TRUE(p->GetRecord("recurse", rec));
    EXPECT_EQ(outer.calls, 1);
    EXPECT_EQ(rec.calls, 3);
    // Every call adds its own total; the child time of "recurse" holds its nested calls.
    EXPECT_GT(rec.total, rec.child);
    EXPECT_GT(rec.child, 0.0);
    EXPECT_GE(outer.child, 0.0);
    EXPECT_NEAR(outer.child, rec.total - rec.child, outer.total);

    p->PrintResult();
    std::string table = ReadFile("prof-test.csv");
    EXPECT_EQ(table.rfind("Total Work Time : ", 0), 0u);
    EXPECT_NE(table.find("Function Name,   Percentage, Independent Work Time, Unit Work Time,        Calls, "
                         "Total Work Time, Child Work Time\n"),
              std::string::npos);
    EXPECT_NE(table.find("     recurse, "), std::string::npos);
    EXPECT_FALSE(p->GetRecord("outer", outer));  // records emptied
}

TEST(Profiler, EmptyTableHasItsHeadings) {
    Profiler* p = Profiler::GetInstance();
    Profiler::SetOutputFile("prof-empty.csv");
    p->PrintResult();
    std::string table = ReadFile("prof-empty.csv");
    EXPECT_EQ(table,
              "Total Work Time :     0.000000\n"
              "Function Name,   Percentage, Independent Work Time, Unit Work Time,        Calls, Total Work Time, "
              "Child Work Time\n");
    p->StackPop();  // an unpaired pop does nothing
    EXPECT_EQ(p->GetDepth(), 0);
}

// Frames find their record through the address of the name: a buffer whose
// text changed names another record, and a print while a frame is live
// leaves that frame to start its record afresh, as a name looked up at the
// pop would.
TEST(Profiler, RecordsFollowTheNameTextAndSurviveAPrintMidFrame) {
    Profiler* p = Profiler::GetInstance();
    Profiler::SetOutputFile("prof-names.csv");
    p->PrintResult();
    char name[16] = "alpha";
    for (int i = 0; i < 3; ++i) ProfileWrite frame(name);
    std::snprintf(name, sizeof name, "beta");
    for (int i = 0; i < 2; ++i) ProfileWrite frame(name);
    Profiler::Record alpha{}, beta{};
    ASSERT_TRUE(p->GetRecord("alpha", alpha));
    ASSERT_TRUE(p->GetRecord("beta", beta));
    EXPECT_EQ(alpha.calls, 3);
    EXPECT_EQ(beta.calls, 2);

    {
        ProfileWrite outer("beta");
        ProfileWrite inner("alpha");
        p->PrintResult();
        EXPECT_FALSE(p->GetRecord("alpha", alpha));
    }
    ASSERT_TRUE(p->GetRecord("alpha", alpha));
    ASSERT_TRUE(p->GetRecord("beta", beta));
    EXPECT_EQ(alpha.calls, 1);
    EXPECT_EQ(beta.calls, 1);
    EXPECT_GE(beta.child, alpha.total);
    { ProfileWrite again("beta"); }
    ASSERT_TRUE(p->GetRecord("beta", beta));
    EXPECT_EQ(beta.calls, 2);
    p->PrintResult();
}

// The profiler's counter runs at the rate of the monotonic clock.
TEST(Profiler, FrameTimesAgreeWithTheMonotonicClock) {
    Profiler* p = Profiler::GetInstance();
    Profiler::SetOutputFile("prof-clock.csv");
    p->PrintResult();
    const int64_t before = zel::platform::QueryPerformanceCounter();
    {
        ProfileWrite frame("sleep");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const double outside = static_cast<double>(zel::platform::QueryPerformanceCounter() - before) / 1e9;
    Profiler::Record r{};
    ASSERT_TRUE(p->GetRecord("sleep", r));
    EXPECT_GE(r.total, 0.020 * (1 - 1e-3));
    EXPECT_LE(r.total, outside * (1 + 1e-3));
    EXPECT_GE(r.overhead, 0.0);
    EXPECT_LT(r.overhead, r.total);
    p->PrintResult();
}
