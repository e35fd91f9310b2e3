// The trace the profilers record: a Chrome trace-event file that a JSON
// reader loads, with each thread's events nested as the calls were.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "zel/profile/MProfileMgr.h"
#include "zel/profile/MTraceRecorder.h"
#include "zel/profile/Profiler.h"

namespace {

using zel::prf::MTraceRecorder;

// Loads the trace with Python's JSON reader, checks every event's fields and
// prints one line per event: its thread's order number, then its name
// indented by its depth among that thread's earlier events that enclose
// it; "OVERLAP" when an event ends after its enclosing one.
std::string Outline(const std::string& file) {
    static const char* script = R"PY(
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
stacks, threads, out = {}, {}, []
for e in d["traceEvents"]:
    assert e["ph"] == "X" and e["dur"] >= 0 and isinstance(e["pid"], int), e
    s = stacks.setdefault(e["tid"], [])
    threads.setdefault(e["tid"], len(threads))
    end = e["ts"] + e["dur"]
    while s and e["ts"] >= s[-1]:
        s.pop()
    if s and end > s[-1]:
        out.append("OVERLAP")
    out.append(str(threads[e["tid"]]) + " " + "  " * len(s) + e["name"])
    s.append(end)
print("\n".join(out))
)PY";
    { std::FILE* f = std::fopen("outline.py", "w"); std::fputs(script, f); std::fclose(f); }
    std::string out;
    std::FILE* p = popen(("python3 outline.py " + file + " 2>&1").c_str(), "r");
    if (!p) return "cannot run python3";
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    return out;
}

bool HavePython() { return std::system("python3 -c 'import json' >/dev/null 2>&1") == 0; }

void Spin(int microseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
    while (std::chrono::steady_clock::now() < until) {
    }
}

TEST(Trace, CallsAndSectionsNestAsTheyRan) {
    if (!HavePython()) GTEST_SKIP() << "python3 is not installed";
    using zel::prf::MProfileMgr;
    zel::lib::Profiler::SetOutputFile("trace-table.csv");
    ASSERT_TRUE(MTraceRecorder::StartST("trace.json"));
    MProfileMgr::EnableProfilingST(1);
    MProfileMgr::StartProfilingST();
    {
        zel::lib::ProfileWrite load("load");
        for (int i = 0; i < 2; ++i) {
            zel::lib::ProfileWrite parse("parse");
            Spin(50);
        }
        zel::prf::MProfiler solve(__FILE__, __LINE__, "solve \"fast\" \\ path");
        zel::lib::ProfileWrite step("step");
        Spin(50);
    }
    std::thread([] { zel::lib::ProfileWrite other("other thread"); }).join();
    MProfileMgr::StopProfilingST();
    MProfileMgr::EnableProfilingST(0);
    MProfileMgr::ClearProfileDataST();
    ASSERT_TRUE(MTraceRecorder::StopST());
    EXPECT_EQ(Outline("trace.json"),
              "0 load\n"
              "0   parse\n"
              "0   parse\n"
              "0   solve \"fast\" \\ path\n"
              "0     step\n"
              "1 other thread\n");
    EXPECT_FALSE(MTraceRecorder::StopST());  // nothing records any more
}

TEST(Trace, FrontEndTracesACommand) {
    if (!HavePython()) GTEST_SKIP() << "python3 is not installed";
    std::filesystem::remove("PROF.csv");
    const std::string cmd = std::string(ZEL_TOOL_PATH) + " --trace cmd.json units list >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(Outline("cmd.json"), "0 zel units list\n");
    EXPECT_FALSE(std::filesystem::exists("PROF.csv"));  // the trace replaces the table
    EXPECT_NE(std::system((std::string(ZEL_TOOL_PATH) + " --trace no/such/dir/t.json units list "
                                                        ">/dev/null 2>&1")
                              .c_str()),
              0);
}

}  // namespace
