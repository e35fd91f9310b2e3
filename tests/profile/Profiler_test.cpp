#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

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
