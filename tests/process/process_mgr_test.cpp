// Runs real console programs through the manager. The programs are the zel
// tool's "process emit" scripts.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "zel/platform/process.h"
#include "zel/platform/timer.h"
#include "zel/platform/winmsg.h"
#include "zel/process/MProcessCommunicator.h"
#include "zel/process/MProcessMgr.h"

namespace {

using zel::lib::MProcessMgr;
using Texts = std::vector<std::string>;

#ifdef ZEL_TOOL_PATH
const char* Tool() { return ZEL_TOOL_PATH; }
#else
const char* Tool() { return nullptr; }
#endif

#define REQUIRE_TOOL() \
    if (!Tool()) GTEST_SKIP() << "the zel tool is not built"

struct Collector : zel::lib::MProcessCommunicator {
    Texts texts;
    bool* deleted = nullptr;
    Collector() { SetSelfDelete(0); }
    ~Collector() override {
        if (deleted) *deleted = true;
    }
    int OnProcessMsg(const char* text) override {
        texts.emplace_back(text);
        return 0;
    }
    bool Ended() const { return HasEnded() != 0; }
};

std::string Args(const std::vector<std::string>& args) {
    return zel::platform::JoinCommandLine(args);
}

// Pumps the timer queue until every collector has seen "!Exit:" (or 60 s).
bool PumpUntilEnded(const std::vector<Collector*>& all) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        bool done = true;
        for (auto* c : all) done = done && c->Ended();
        if (done) return true;
        zel::platform::PumpMessages(100);
    }
    return false;
}

Texts RunToEnd(const std::vector<std::string>& args, uint32_t stopCode = 1, const char* dir = "") {
    Collector c;
    EXPECT_EQ(MProcessMgr::Instance()->Run(Tool(), Args(args).c_str(), dir, 0, stopCode, &c, 0), 0);
    EXPECT_TRUE(PumpUntilEnded({&c}));
    return c.texts;
}

TEST(ProcessMgr, DeliversTextsThenExitCode) {
    REQUIRE_TOOL();
    struct Case {
        const char* name;
        std::vector<std::string> script;
        Texts texts;
    } cases[] = {
        {"silent program", {"exit", "3"}, {"!Exit:3"}},
        {"CR LF line", {"line", "abc"}, {"abc\r", "!Exit:0"}},
        {"backspace progress on a fresh line",
         {"raw", "10%\\b\\b\\b", "sleep", "150", "raw", "20%\\b\\b\\b", "line", ""},
         {"10%", "!Same:20%", "!Exit:0"}},
        {"lone CR progress then its line",
         {"raw", "copy 1/2\\r", "sleep", "150", "raw", "copy 2/2\\r", "lf", "copied"},
         {"copy 1/2", "!Same:copy 2/2", "!Same:copied\r", "!Exit:0"}},
        {"standard error shares the pipe",
         {"line", "out", "sleep", "50", "err", "err", "sleep", "50", "line", "out2", "exit", "7"},
         {"out\r", "err\r", "out2\r", "!Exit:7"}},
        {"unfinished last text is not lost",
         {"line", "one", "raw", "two"},
         {"one\r", "two", "!Exit:0"}},
        {"output closed long before the end",
         {"line", "bye", "close", "sleep", "300", "exit", "4"},
         {"bye\r", "!Exit:4"}},
        {"quoted arguments arrive intact",
         {"args", "a b", "", "q\"uote", "back\\", "; echo injected", "$(id)"},
         {"[a b]\r", "[]\r", "[q\"uote]\r", "[back\\]\r", "[; echo injected]\r", "[$(id)]\r",
          "!Exit:0"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"process", "emit"};
        args.insert(args.end(), c.script.begin(), c.script.end());
        EXPECT_EQ(RunToEnd(args), c.texts) << c.name;
    }
}

TEST(ProcessMgr, ArgumentTextIsSplitNotInterpreted) {
    REQUIRE_TOOL();
    Collector c;
    const char* text = R"(process emit args "two words" x\"y "tail\\" & echo $HOME >out)";
    ASSERT_EQ(MProcessMgr::Instance()->Run(Tool(), text, nullptr, 0, 1, &c, 0), 0);
    ASSERT_TRUE(PumpUntilEnded({&c}));
    EXPECT_EQ(c.texts, (Texts{"[two words]\r", "[x\"y]\r", "[tail\\]\r", "[&]\r", "[echo]\r",
                              "[$HOME]\r", "[>out]\r", "!Exit:0"}));
    struct stat st;
    EXPECT_NE(stat("out", &st), 0);  // no shell made a file
}

TEST(ProcessMgr, RunsInTheWorkingDirectory) {
    REQUIRE_TOOL();
    Texts texts = RunToEnd({"process", "emit", "cwd"}, 1, "/tmp");
    EXPECT_EQ(texts, (Texts{"/tmp\r", "!Exit:0"}));
}

TEST(ProcessMgr, StopRequest) {
    REQUIRE_TOOL();
    struct Case {
        const char* text;
        bool stops;
    } cases[] = {{"Stop", false},  {"xStop!", false}, {"!!Stop", false},
                 {"Stop!", false}, {"!Stop", true},   {"!Stopped", true}};
    for (const auto& k : cases) {
        // A program that prints nothing must still be stoppable.
        Collector c;
        ASSERT_EQ(MProcessMgr::Instance()->Run(Tool(), "process emit sleep 600", "", 0, 42, &c, 0),
                  0);
        EXPECT_EQ(c.IsAlive(), 1);
        EXPECT_EQ(c.SendMsg(k.text), 0);
        ASSERT_TRUE(PumpUntilEnded({&c}));
        EXPECT_EQ(c.texts, Texts{k.stops ? "!Exit:42" : "!Exit:0"}) << k.text;
        EXPECT_EQ(c.IsAlive(), 0);
        EXPECT_EQ(c.SendMsg("!Stop"), -1);  // unbound after the end
    }
}

TEST(ProcessMgr, FailedStarts) {
    REQUIRE_TOOL();
    bool deleted = false;
    auto* c = new Collector;
    c->SetSelfDelete(1);
    c->deleted = &deleted;
    EXPECT_EQ(MProcessMgr::Instance()->Run("no/such/program", "", "", 0, 1, c, 0), -2);
    EXPECT_TRUE(deleted);  // the library owned the self-deleting receiver
    EXPECT_EQ(MProcessMgr::Instance()->Run("/tmp", "", "", 0, 1, nullptr, 0), -2);  // a directory

    // A program found but not started: the system error is the exit code,
    // and the receiver can tell it from a program that ended with it.
    { std::ofstream("not_executable.txt") << "text\n"; }
    struct Case {
        const char* program;
        const char* dir;
        int error;
    } cases[] = {{"not_executable.txt", "", EACCES},
                 {"./not_executable.txt", "", EACCES},
                 {Tool(), "no/such/dir", ENOENT},
                 {Tool(), "not_executable.txt", ENOTDIR}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.program) + " in '" + k.dir + "'");
        Collector c;
        ASSERT_EQ(MProcessMgr::Instance()->Run(k.program, "", k.dir, 0, 1, &c, 0), 0);
        ASSERT_TRUE(PumpUntilEnded({&c}));
        EXPECT_EQ(c.texts, Texts{"!Exit:" + std::to_string(k.error)});
        EXPECT_EQ(c.HasEnded(), 1);
        EXPECT_EQ(c.GetStartError(), k.error);
    }
    // A program that ran and ended with such a code, after printing a line
    // that looks like the end: no start error, and the end came once.
    Collector ran;
    ASSERT_EQ(MProcessMgr::Instance()->Run(Tool(), "process emit line !Exit:0 exit 13", "", 0, 1,
                                           &ran, 0),
              0);
    ASSERT_TRUE(PumpUntilEnded({&ran}));
    EXPECT_EQ(ran.texts, (Texts{"!Exit:0\r", "!Exit:13"}));
    EXPECT_EQ(ran.GetStartError(), 0);
}

// A bare name is looked up on PATH the way a shell does, an executable file
// winning over an earlier one that is not; a name with a slash is a path.
TEST(ProcessMgr, FindsProgramsOnPath) {
    namespace fs = std::filesystem;
    const fs::path here = fs::current_path();
    fs::create_directories("path-a");
    fs::create_directories("path-b");
    fs::create_directories("path-a/dir-only");
    auto make = [](const fs::path& p, bool executable) {
        { std::ofstream(p) << "#!/bin/sh\necho found\n"; }
        fs::permissions(p, executable ? fs::perms::owner_all : fs::perms::owner_read);
    };
    make("path-a/tool-x", false);
    make("path-b/tool-x", true);
    make("path-a/plain-only", false);
    make("local-only", true);
    const std::string a = (here / "path-a").string(), b = (here / "path-b").string();
    const char* saved = getenv("PATH");
    const std::string savedPath = saved ? saved : "";
    struct Case {
        std::string path, name, found;
    } cases[] = {
        {a + ":" + b, "tool-x", b + "/tool-x"},
        {b + ":" + a, "tool-x", b + "/tool-x"},
        {a, "plain-only", a + "/plain-only"},  // found; its start fails with EACCES
        {a + ":" + b, "dir-only", ""},
        {a + "::" + b, "local-only", (here / "local-only").string()},  // empty entry: here
        {a, "local-only", (here / "local-only").string()},  // on no PATH directory: here
        {a, "no-such-tool", ""},
        {a, "path-b/tool-x", b + "/tool-x"},  // a path, not looked up
        {a, "path-b", ""},
        {"/bin:/usr/bin", "/bin/sh", "/bin/sh"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.path + " " + k.name);
        setenv("PATH", k.path.c_str(), 1);
        std::string found = zel::platform::FindProgram(k.name.c_str());
        EXPECT_EQ(fs::path(found).lexically_normal(), fs::path(k.found).lexically_normal());
    }
    setenv("PATH", savedPath.c_str(), 1);

    // The manager runs what it finds: "sh" from PATH.
    Collector c;
    ASSERT_EQ(MProcessMgr::Instance()->Run("sh", "-c \"echo from-path\"", "", 0, 1, &c, 0), 0);
    ASSERT_TRUE(PumpUntilEnded({&c}));
    EXPECT_EQ(c.texts, (Texts{"from-path\r", "!Exit:0"}));
}

TEST(ProcessMgr, SelfDeletingReceiverGoesAfterExit) {
    REQUIRE_TOOL();
    bool deleted = false;
    auto* c = new Collector;
    c->SetSelfDelete(1);
    c->deleted = &deleted;
    ASSERT_EQ(MProcessMgr::Instance()->Run(Tool(), "process emit line x", "", 0, 1, c, 0), 0);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!deleted && std::chrono::steady_clock::now() < end) zel::platform::PumpMessages(100);
    EXPECT_TRUE(deleted);
}

TEST(ProcessMgr, HundredProgramsAtOnceAndNoMore) {
    REQUIRE_TOOL();
    std::vector<std::unique_ptr<Collector>> all;
    std::vector<Collector*> raw;
    for (int i = 0; i < 100; ++i) {
        all.push_back(std::make_unique<Collector>());
        raw.push_back(all.back().get());
        std::string args = "process emit line p" + std::to_string(i) + " hang";
        ASSERT_EQ(MProcessMgr::Instance()->Run(Tool(), args.c_str(), "", 0, 9, raw.back(), 0), 0)
            << i;
    }
    Collector extra;
    EXPECT_EQ(MProcessMgr::Instance()->Run(Tool(), "process emit", "", 0, 1, &extra, 0), -4);

    // Every program's line arrives while they all run.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto allSpoke = [&] {
        for (auto* c : raw)
            if (c->texts.empty()) return false;
        return true;
    };
    while (!allSpoke() && std::chrono::steady_clock::now() < end) zel::platform::PumpMessages(100);
    for (auto* c : raw) c->SendMsg("!Stop");
    ASSERT_TRUE(PumpUntilEnded(raw));
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(raw[i]->texts, (Texts{"p" + std::to_string(i) + "\r", "!Exit:9"}));
    EXPECT_EQ(MProcessMgr::Instance()->GetTimerId(), 0u);  // the timer stops with the last program
}

// What the program writes, read straight from a pipe.
std::string RawOutput(const std::string& args) {
    std::string cmd = std::string("'") + Tool() + "' " + args;
    std::string out;
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return out;
    char buf[8192];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    pclose(f);
    return out;
}

TEST(ProcessMgr, FloodThroughFullRingLosesNoByte) {
    REQUIRE_TOOL();
    // About 200 KB in lines of 1 to 173 letters; the ring holds 4,095 bytes,
    // so the program waits on a full ring many times.
    std::string written = RawOutput("process emit flood 200000 raw 'end'");
    ASSERT_EQ(written.size(), 200003u);
    Texts texts = RunToEnd({"process", "emit", "flood", "200000", "raw", "end"});
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "!Exit:0");
    std::string received;
    for (size_t i = 0; i + 1 < texts.size(); ++i) {
        received += texts[i];
        if (!texts[i].empty() && texts[i].back() == '\r') received += '\n';
    }
    EXPECT_EQ(received.size(), written.size());
    EXPECT_TRUE(received == written);
}

TEST(ProcessMgr, LineLongerThanTheRingDoesNotHang) {
    REQUIRE_TOOL();
    Texts texts =
        RunToEnd({"process", "emit", "repeat", "10000", "x", "line", "", "line", "after"});
    ASSERT_GE(texts.size(), 4u);
    std::string joined;
    for (size_t i = 0; i + 2 < texts.size(); ++i) joined += texts[i];
    EXPECT_EQ(joined, std::string(10000, 'x') + "\r");
    EXPECT_EQ(texts[texts.size() - 2], "after\r");
    EXPECT_EQ(texts.back(), "!Exit:0");
}

TEST(ProcessMgr, LargeOutputArrivesCompleteAndInOrder) {
    REQUIRE_TOOL();
    // Several times the slot's buffer, with a text longer than the longest
    // one (handed over in pieces) and an unfinished text at the very end.
    std::vector<std::string> script = {"process", "emit", "flood", "3000000", "repeat", "10000",
                                       "x", "flood", "1500000", "raw", "tail"};
    std::string written = RawOutput("process emit flood 3000000 repeat 10000 x flood 1500000 "
                                    "raw tail");
    ASSERT_EQ(written.size(), 4510004u);
    Texts texts = RunToEnd(script);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "!Exit:0");
    std::string received;
    for (size_t i = 0; i + 1 < texts.size(); ++i) {
        EXPECT_LE(texts[i].size(), 4095u);
        received += texts[i];
        if (!texts[i].empty() && texts[i].back() == '\r') received += '\n';
    }
    ASSERT_EQ(received.size(), written.size());
    EXPECT_TRUE(received == written) << "first difference at byte "
                                     << std::mismatch(received.begin(), received.end(),
                                                      written.begin())
                                                .first -
                                            received.begin();
}

// True while the process pid runs (not a zombie) and its command line holds
// marker (so a reused id does not count).
bool Running(pid_t pid, const std::string& marker) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    size_t paren = line.rfind(')');
    if (paren == std::string::npos || paren + 2 >= line.size() || line[paren + 2] == 'Z')
        return false;
    std::ifstream cmd("/proc/" + std::to_string(pid) + "/cmdline");
    std::string args((std::istreambuf_iterator<char>(cmd)), std::istreambuf_iterator<char>());
    for (char& c : args)
        if (c == '\0') c = ' ';
    return args.find(marker) != std::string::npos;
}

// Polls until ready() answers true, for up to 10 s; answers whether it did.
template <class Ready>
bool WithinTenSeconds(Ready ready) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        if (ready()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool Gone(pid_t pid, const std::string& marker) {
    return WithinTenSeconds([&] { return !Running(pid, marker); });
}

// Seen once is enough: a job whose id the shell printed may be inside exec,
// when its command line reads empty for a moment.
bool Started(pid_t pid, const std::string& marker) {
    return WithinTenSeconds([&] { return Running(pid, marker); });
}

// A shell script (run by /bin/sh) whose first line is the id of the
// background job it started.
struct Script {
    Collector c;
    pid_t job = -1;
    explicit Script(const std::string& text) {
        EXPECT_EQ(MProcessMgr::Instance()->Run("/bin/sh", Args({"-c", text}).c_str(), "", 0, 9, &c,
                                               0),
                  0);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (c.texts.empty() && std::chrono::steady_clock::now() < end)
            zel::platform::PumpMessages(20);
        if (!c.texts.empty()) job = static_cast<pid_t>(std::atol(c.texts[0].c_str()));
    }
};

TEST(ProcessMgr, StopEndsTheProgramsBackgroundJobsToo) {
    struct Case {
        const char* name;
        const char* script;
    } cases[] = {
        {"job ends on SIGTERM", "sleep 297 & echo $!; wait"},
        {"job and shell ignore SIGTERM", "trap '' TERM; sleep 297 & echo $!; wait"},
    };
    for (const auto& k : cases) {
        Script s(k.script);
        ASSERT_GT(s.job, 0) << k.name;
        EXPECT_TRUE(Started(s.job, "297")) << k.name;
        s.c.SendMsg("!Stop");
        ASSERT_TRUE(PumpUntilEnded({&s.c})) << k.name;
        EXPECT_EQ(s.c.texts.back(), "!Exit:9") << k.name;
        EXPECT_TRUE(Gone(s.job, "297")) << k.name;
        if (Running(s.job, "297")) kill(s.job, SIGKILL);
    }
}

TEST(ProcessMgr, BackgroundJobHoldingTheOutputDoesNotDelayTheEnd) {
    // The job keeps the output pipe open for seconds, then writes to it.
    Script s("(sleep 3; echo late; exec sleep 296) & echo $!; exit 5");
    ASSERT_GT(s.job, 0);
    ASSERT_TRUE(PumpUntilEnded({&s.c}));
    EXPECT_EQ(s.c.texts, (Texts{std::to_string(s.job) + "\r", "!Exit:5"}));
    // The end was reported while the job still ran; it is left alone, but
    // its write to the closed output ends it (SIGPIPE) before it gets further.
    EXPECT_TRUE(Running(s.job, "late"));
    EXPECT_TRUE(Gone(s.job, "late"));
    EXPECT_FALSE(Running(s.job, "296"));
    if (Running(s.job, "sleep")) kill(s.job, SIGKILL);
}

// Starts "zel process run -- /bin/sh -c script" and reads its output up to
// the end of the first line, the number the script prints first.
pid_t StartRunCommand(zel::platform::ChildProcess& run, const char* script, std::string& out) {
    if (run.Start(Tool(), Args({"process", "run", "--", "/bin/sh", "-c", script}).c_str(), "") != 0)
        return -1;
    char buf[256];
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (out.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
        long n = run.Read(buf, sizeof buf, 100);
        if (n == 0) break;
        if (n > 0) out.append(buf, static_cast<size_t>(n));
    }
    return static_cast<pid_t>(std::atol(out.c_str()));
}

TEST(ProcessMgr, InterruptedRunCommandStopsItsProgram) {
    // The program does not share the command's process group, so a Ctrl-C
    // reaches only the command, which passes it on as a stop request.
    REQUIRE_TOOL();
    zel::platform::ChildProcess run;
    std::string out;
    const pid_t job = StartRunCommand(run, "sleep 295 & echo $!; wait", out);
    ASSERT_GT(job, 0) << out;
    char buf[256];
    kill(run.Pid(), SIGINT);
    for (long n; (n = run.Read(buf, sizeof buf, 1000)) != 0;)
        if (n > 0) out.append(buf, static_cast<size_t>(n));
    uint32_t code = 0;
    ASSERT_TRUE(run.Wait(-1, code));
    EXPECT_EQ(out, std::to_string(job) + "\n!Exit:1\n");
    EXPECT_EQ(code, 128u + SIGINT);  // the command itself ends by the signal
    EXPECT_TRUE(Gone(job, "295"));
    if (Running(job, "295")) kill(job, SIGKILL);
}

// A host killed outright (kill -9 of "zel process run") cannot stop its
// program: the program ends with it all the same, and so does what the
// program started in its group.
TEST(ProcessMgr, KilledHostTakesTheProgramsGroupAlong) {
    REQUIRE_TOOL();
    struct Case {
        const char* script;  // prints the id of the process that must go
        const char* marker;
    } cases[] = {
        {"echo $$; exec sleep 293", "293"},
        {"sleep 292 & echo $!; wait", "292"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.script);
        zel::platform::ChildProcess run;
        std::string out;
        const pid_t job = StartRunCommand(run, k.script, out);
        ASSERT_GT(job, 0) << out;
        EXPECT_TRUE(Started(job, k.marker));
        kill(run.Pid(), SIGKILL);
        uint32_t code = 0;
        ASSERT_TRUE(run.Wait(-1, code));
        EXPECT_EQ(code, 128u + SIGKILL);
        EXPECT_TRUE(Gone(job, k.marker));
        if (Running(job, k.marker)) kill(job, SIGKILL);
    }
}

TEST(ProcessMgr, WideModeDeliversTheSameTexts) {
    REQUIRE_TOOL();
    Collector c;
    ASSERT_EQ(MProcessMgr::Instance()->Run(
                  Tool(), "process emit line h\xc3\xa9 raw 5%\\b\\b9%\\b\\b", "", 0, 1, &c, 1),
              0);
    ASSERT_TRUE(PumpUntilEnded({&c}));
    EXPECT_EQ(c.texts, (Texts{"h\xc3\xa9\r", "5%", "!Same:9%", "!Exit:0"}));
}

// A receiver that starts the next program when its own has ended.
struct Chain : Collector {
    Collector* next = nullptr;
    int OnProcessMsg(const char* text) override {
        Collector::OnProcessMsg(text);
        if (next && std::string(text).rfind("!Exit:", 0) == 0) {
            EXPECT_EQ(
                MProcessMgr::Instance()->Run(Tool(), "process emit line second", "", 0, 1, next, 0),
                0);
        }
        return 0;
    }
};

TEST(ProcessMgr, ProgramStartedFromAReceiverKeepsTheTimer) {
    REQUIRE_TOOL();
    Chain first;
    Collector second;
    first.next = &second;
    ASSERT_EQ(MProcessMgr::Instance()->Run(Tool(), "process emit line first", "", 0, 1, &first, 0),
              0);
    ASSERT_TRUE(PumpUntilEnded({&first, &second}));
    EXPECT_EQ(first.texts, (Texts{"first\r", "!Exit:0"}));
    EXPECT_EQ(second.texts, (Texts{"second\r", "!Exit:0"}));
}

TEST(ProcessMgr, HostLoopDrivesTheTimerThroughItsDescriptor) {
    REQUIRE_TOOL();
    Collector c;
    ASSERT_EQ(MProcessMgr::Instance()->Run(Tool(), "process emit line a sleep 200 line b", "", 0, 1,
                                           &c, 0),
              0);
    pollfd pfd{zel::platform::GetTimerDescriptor(), POLLIN, 0};
    ASSERT_GE(pfd.fd, 0);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!c.Ended() && std::chrono::steady_clock::now() < end)
        if (poll(&pfd, 1, 1000) == 1) zel::platform::PumpMessages(0);
    EXPECT_EQ(c.texts, (Texts{"a\r", "b\r", "!Exit:0"}));
}

TEST(ProcessMgr, TimerRunsOnTheMainWindowWhenThereIsOne) {
    REQUIRE_TOOL();
    zel::CWnd main;
    zel::platform::SetMainWindow(&main);
    Collector c;
    ASSERT_EQ(MProcessMgr::Instance()->Run(Tool(), "process emit line m", "", 0, 1, &c, 0), 0);
    EXPECT_EQ(MProcessMgr::Instance()->GetTimerId(), 1000u);
    EXPECT_TRUE(PumpUntilEnded({&c}));
    EXPECT_EQ(c.texts, (Texts{"m\r", "!Exit:0"}));
    EXPECT_EQ(MProcessMgr::Instance()->GetTimerId(), 0u);
    zel::platform::SetMainWindow(nullptr);
}

TEST(ProcessMgr, UnboundCommunicator) {
    Collector c;
    EXPECT_EQ(c.IsAlive(), 0);
    EXPECT_EQ(c.SendMsg("!Stop"), -1);
}

}  // namespace
