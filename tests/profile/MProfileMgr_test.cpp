/*
 * These tests drive the section profiler. MProfiler objects add to per-name sections, but only
 * while profiling is both enabled and started. Sections are printed through an adaptor whose
 * BeforePrint decides whether anything is written, and they can be cleared all at once or by id.
 * An MProfileStart scope reports and removes the sections first seen inside it. The fixture clears
 * the data and leaves profiling stopped around every test, so each test must start profiling
 * itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/message_window.h"
#include "zel/profile/MProfileMgr.h"

using zel::prf::MProfileMgr;
using zel::prf::MProfiler;
using zel::prf::MProfileStart;

namespace {

// Keeps each printed line. `before` is the value BeforePrint returns; a zero return makes PrintST
// write nothing at all.
struct RecordingPrinter : zel::prf::MProfilePrinterAdaptor {
    std::vector<std::string> lines;
    int before = 1;
    void PrintLine(const char* text) override { lines.push_back(text); }
    int BeforePrint() override { return before; }
};

using Window = zel::test::MessageWindow;

// One MProfiler lives for the call, so each call records one entry under the name with file
// "calc.cpp". Printed lines start "calc.cpp(line) name".
void Section(const char* name, int line = 10) { MProfiler p("calc.cpp", line, name); }

class ProfileMgr : public ::testing::Test {
protected:
    // Clearing, enabling and stopping here means no test sees sections or a running state left by
    // an earlier one.
    void SetUp() override {
        MProfileMgr::ClearProfileDataST();
        MProfileMgr::EnableProfilingST(1);
        MProfileMgr::StopProfilingST();
    }
    // Leaves profiling disabled as well as stopped, so tests outside this fixture start
    // unaffected.
    void TearDown() override {
        MProfileMgr::ClearProfileDataST();
        MProfileMgr::EnableProfilingST(0);
        MProfileMgr::StopProfilingST();
    }
};

}  // namespace

TEST_F(ProfileMgr, RecordsOnlyWhileEnabledAndRunning) {
    struct Case {
        int enable, stopped, recorded;
    } cases[] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 1}};
    for (const Case& c : cases) {
        // Clearing per case makes the count reflect only this case's single Section call.
        MProfileMgr::ClearProfileDataST();
        MProfileMgr::EnableProfilingST(c.enable);
        if (c.stopped)
            MProfileMgr::StopProfilingST();
        else
            MProfileMgr::StartProfilingST();
        Section("solve");
        EXPECT_EQ(MProfileMgr::GetSectionCountST(), c.recorded) << c.enable << c.stopped;
    }
}

TEST_F(ProfileMgr, AccumulatesAndKeepsTheFirstDescription) {
    MProfileMgr::StartProfilingST();
    Section("solve", 10);
    Section("assemble", 20);
    Section("solve", 99);
    zel::prf::T_PROFILE_D d{};
    ASSERT_TRUE(MProfileMgr::GetProfileDataST("solve", d));
    EXPECT_EQ(d.id, 1);
    EXPECT_EQ(d.calls, 2);
    EXPECT_GE(d.ticks, 0);

    RecordingPrinter printer;
    MProfileMgr::PrintST(&printer);
    ASSERT_EQ(printer.lines.size(), 3u);
    EXPECT_EQ(printer.lines[0], "*** Dumping Profiling Result ***");
    EXPECT_EQ(printer.lines[1].rfind("calc.cpp(10) solve : 2, ", 0), 0u) << printer.lines[1];
    EXPECT_EQ(printer.lines[2].rfind("calc.cpp(20) assemble : 1, ", 0), 0u) << printer.lines[2];

    // Ids follow first recording: "solve" is 1 and "assemble" is 2, so this selects "assemble"
    // only.
    const int only[] = {2};
    RecordingPrinter partial;
    MProfileMgr::PrintST(&partial, only, 1);
    ASSERT_EQ(partial.lines.size(), 2u);
    EXPECT_EQ(partial.lines[1].rfind("calc.cpp(20) assemble : 1, ", 0), 0u);

    RecordingPrinter refusing;
    refusing.before = 0;
    MProfileMgr::PrintST(&refusing);
    EXPECT_TRUE(refusing.lines.empty());

    // Clearing id 2 leaves only "solve". Clearing everything then leaves PrintST with nothing to
    // print.
    MProfileMgr::ClearProfileDataST(only, 1);
    EXPECT_EQ(MProfileMgr::GetSectionCountST(), 1);
    MProfileMgr::ClearProfileDataST();
    RecordingPrinter empty;
    MProfileMgr::PrintST(&empty);
    EXPECT_TRUE(empty.lines.empty());  // not even the banner
}

TEST_F(ProfileMgr, ForgettingSomeSectionsNeverGivesTheirIdsToLiveOnes) {
    MProfileMgr::StartProfilingST();
    Section("a", 1);
    Section("b", 2);
    const int first[] = {1};
    // After "a" (id 1) is forgotten, "c" still gets an id distinct from b's, and printing keeps
    // recording order.
    MProfileMgr::ClearProfileDataST(first, 1);
    Section("c", 3);
    zel::prf::T_PROFILE_D b{}, c{};
    ASSERT_TRUE(MProfileMgr::GetProfileDataST("b", b));
    ASSERT_TRUE(MProfileMgr::GetProfileDataST("c", c));
    EXPECT_NE(b.id, c.id);
    RecordingPrinter printer;
    MProfileMgr::PrintST(&printer);
    ASSERT_EQ(printer.lines.size(), 3u);
    EXPECT_EQ(printer.lines[1].rfind("calc.cpp(2) b : 1, ", 0), 0u) << printer.lines[1];
    EXPECT_EQ(printer.lines[2].rfind("calc.cpp(3) c : 1, ", 0), 0u) << printer.lines[2];
    const int onlyB[] = {b.id};
    RecordingPrinter partial;
    MProfileMgr::PrintST(&partial, onlyB, 1);
    ASSERT_EQ(partial.lines.size(), 2u);
    EXPECT_EQ(partial.lines[1].rfind("calc.cpp(2) b : 1, ", 0), 0u) << partial.lines[1];
}

// A section first seen inside a start scope is printed and removed when that scope ends. One
// already known stays with the scope that first saw it.
TEST_F(ProfileMgr, NestedStartsPrintAndForgetTheirOwnSections) {
    Window window;
    MProfileMgr::StartProfilingST();
    Section("before");  // outside any start: stays
    {
        MProfileStart outer;
        Section("outer-a");
        {
            MProfileStart inner;
            Section("inner-a");
            Section("outer-a");  // known already: belongs to the outer start
        }
        // The inner scope's report is the banner plus "inner-a". Two sections remain: "before" and
        // "outer-a".
        ASSERT_EQ(window.lines.size(), 2u);
        EXPECT_EQ(window.lines[0], "*** Dumping Profiling Result ***");
        EXPECT_NE(window.lines[1].find(") inner-a : 1, "), std::string::npos);
        zel::prf::T_PROFILE_D gone{};
        EXPECT_FALSE(MProfileMgr::GetProfileDataST("inner-a", gone));
        EXPECT_EQ(MProfileMgr::GetSectionCountST(), 2);
        EXPECT_EQ(MProfileMgr::m_pCurStart, &outer);
    }
    // The outer report shows "outer-a" with both calls, the one made inside the inner scope
    // included. Only "before" survives, and the current-start state returns to empty.
    ASSERT_EQ(window.lines.size(), 4u);
    EXPECT_NE(window.lines[3].find(") outer-a : 2, "), std::string::npos);
    EXPECT_EQ(MProfileMgr::GetSectionCountST(), 1);
    EXPECT_EQ(MProfileMgr::m_nCurIndexOfProfileID, 0);
    EXPECT_EQ(MProfileMgr::m_pCurStart, nullptr);
}

// A start scope runs profiling for its lifetime, then restores a stopped state. If profiling was
// already running, it stays running.
TEST_F(ProfileMgr, StartRestoresAStoppedState) {
    MProfileMgr::StopProfilingST();
    { MProfileStart s; EXPECT_EQ(MProfileMgr::IsProfilingStoppedST(), 0); }
    EXPECT_EQ(MProfileMgr::IsProfilingStoppedST(), 1);
    MProfileMgr::StartProfilingST();
    { MProfileStart s; }
    EXPECT_EQ(MProfileMgr::IsProfilingStoppedST(), 0);
}

TEST_F(ProfileMgr, ReporterPrintsThroughItsPrinterAndTheFile) {
    MProfileMgr::StartProfilingST();
    Section("solve");
    auto* owned = new RecordingPrinter;
    { zel::prf::CProfileReporter reporter(owned, 1); }  // deletes it

    // Removing the file first proves the line read below came from this reporter.
    zel::prf::CProfilePrinter::SetFileName("profile-test.txt");
    std::remove("profile-test.txt");
    { zel::prf::CProfileReporter toFile; }
    std::FILE* f = std::fopen("profile-test.txt", "r");
    ASSERT_NE(f, nullptr);
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "*** Dumping Profiling Result ***\n");
    std::fclose(f);

    // A path in a directory that does not exist cannot be opened, so BeforePrint returns 0. A null
    // name restores the default "profile.txt".
    zel::prf::CProfilePrinter::SetFileName("no-such-dir/profile.txt");
    zel::prf::CProfilePrinter missing;
    EXPECT_EQ(missing.BeforePrint(), 0);
    zel::prf::CProfilePrinter::SetFileName(nullptr);
    EXPECT_EQ(zel::prf::CProfilePrinter::GetFileName(), zel::CString("profile.txt"));
}

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

// The "Profiling" test switch is read when the library loads, and the full
// report goes to the profile file when it unloads with measuring on. The
// test runs this executable again with a registry that has the switch.
TEST(ProfileSwitch, ReadAtLoadAndReportedAtUnload) {
    // Child run: the registry switch left profiling running at load. Recording one section gives
    // the unload report something to write.
    if (std::getenv("ZEL_TEST_EXPECT_PROFILING")) {
        EXPECT_EQ(MProfileMgr::IsProfilingStoppedST(), 0);
        MProfileMgr::EnableProfilingST(1);
        Section("at-exit");
        return;
    }
    EXPECT_EQ(MProfileMgr::IsProfilingStoppedST(), 1);  // no switch in this run's registry
    // The parent finds its own executable and builds a private registry directory. It adds the
    // Profiling value with the tool, then reruns only this test in "switch-run". Exit status 0
    // means the child's checks passed.
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    mkdir("switch-run", 0700);
    mkdir("switch-run/registry", 0700);
    std::remove("switch-run/profile.txt");
    const std::string env = "cd switch-run && ZEL_REGISTRY_DIR=$PWD/registry ";
    ASSERT_EQ(std::system((env + "'" ZEL_TOOL_PATH "' reg add 'HKEY_CURRENT_USER\\Software\\ORVEN\\TEST' Profiling "
                                 "--sz yes >/dev/null").c_str()),
              0);
    ASSERT_EQ(std::system((env + "ZEL_TEST_EXPECT_PROFILING=1 '" + self +
                           "' --gtest_filter=ProfileSwitch.* >/dev/null")
                              .c_str()),
              0);
    std::ifstream report("switch-run/profile.txt");
    std::stringstream text;
    text << report.rdbuf();
    // The profile file must begin with the banner followed by the child's "at-exit" line.
    EXPECT_EQ(text.str().rfind("*** Dumping Profiling Result ***\ncalc.cpp(10) at-exit : 1, ", 0), 0u) << text.str();
}
