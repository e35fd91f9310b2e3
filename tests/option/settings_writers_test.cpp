// Several writers of one settings file: concurrent "zel options set"s lose
// nothing, a save through a symbolic link replaces the file it leads to, a
// writer killed part-way leaves no temporary behind for good, and a binary
// file is refused and left alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/read_file.h"
#include "support/run_tool.h"
#include "zel/option/MOptionRWImplFile.h"
#include "zel/platform/atomic_file.h"
#include "zel/platform/file.h"

namespace fs = std::filesystem;
using zel::lib::MOptionRWImplFile;

namespace {

// Files beside name.cfg that a writer of it made: temporaries in any naming.
std::vector<std::string> LeftBehind(const std::string& name) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(".")) {
        const std::string f = e.path().filename().string();
        if (f != name && (f.rfind(name, 0) == 0 || f.rfind("." + name, 0) == 0)) found.push_back(f);
    }
    return found;
}

TEST(SettingsWriters, ConcurrentSetsLoseNothing) {
    fs::remove("race.cfg");
    constexpr int kEach = 60;
    const std::string zel = zel::test::ShellQuote(ZEL_TOOL_PATH);
    std::string script;
    for (const char* who : {"a", "b"})
        script += "(i=0; while [ $i -lt " + std::to_string(kEach) + " ]; do " + zel +
                  " options set race.cfg Race " + who + "$i $i >/dev/null || echo FAIL; i=$((i+1)); done) & ";
    script += "wait";
    FILE* p = popen(script.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[256];
    std::string out;
    while (fgets(buf, sizeof buf, p)) out += buf;
    EXPECT_EQ(pclose(p), 0);
    EXPECT_EQ(out, "");
    MOptionRWImplFile rw(".", "race.cfg");
    rw.SetWriteBackOnDestroy(false);
    ASSERT_TRUE(rw.IsLoaded());
    EXPECT_EQ(rw.GetCategories().at("Race").size(), 2u * kEach);
    EXPECT_EQ(LeftBehind("race.cfg"), std::vector<std::string>{});
}

// The link stays a link and the file it leads to gets the new entry with its
// permission bits; the old code replaced the link by a plain file.
TEST(SettingsWriters, SavingThroughALinkReplacesTheFileItLeadsTo) {
    fs::remove_all("real");
    fs::remove("link.cfg");
    fs::create_directory("real");
    { std::ofstream("real/target.cfg") << "[ View ]\r\nLevel = 1\r\n"; }
    ASSERT_EQ(chmod("real/target.cfg", 0640), 0);
    fs::create_symlink("real/target.cfg", "link.cfg");
    const auto r = zel::test::RunTool({"options", "set", "link.cfg", "View", "Level", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(fs::is_symlink("link.cfg"));
    EXPECT_EQ(fs::read_symlink("link.cfg"), "real/target.cfg");
    EXPECT_EQ(zel::test::ReadWholeFile("real/target.cfg"), "[ View ]\r\nLevel = 2\r\n\r\n");
    struct stat st {};
    ASSERT_EQ(stat("real/target.cfg", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(LeftBehind("target.cfg").size(), 0u);
}

// A writer killed while writing (kill -9) leaves the old file whole; its
// temporary is removed by the next writer.
TEST(SettingsWriters, TemporariesOfKilledWritersAreRemovedByTheNextWriter) {
    const std::string old = "[ View ]\r\nLevel = 1\r\n\r\n";
    { std::ofstream("killed.cfg", std::ios::binary) << old; }
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // What kill -9 leaves when it strikes part-way through a save: the
        // writer's temporary, half written, its lock gone with it.
        const std::string tmp =
            ".killed.cfg.zel-tmp." + std::to_string(getpid()) + ".0123456789abcdef";
        std::ofstream(tmp) << "[ View ]\r\nLev";
        raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(LeftBehind("killed.cfg").size(), 1u) << "the killed writer left its temporary";
    EXPECT_EQ(zel::test::ReadWholeFile("killed.cfg"), old);
    EXPECT_EQ(zel::test::RunTool({"options", "set", "killed.cfg", "View", "Level", "2"}).exitCode,
              0);
    EXPECT_EQ(LeftBehind("killed.cfg"), std::vector<std::string>{});
}

// Past the file size limit ("ulimit -f"), a save is refused before a byte is
// written: the writer lives on (SIGXFSZ left at its default, which would end
// it), says why, and the old file stays whole with nothing beside it.
TEST(SettingsWriters, AFileSizeLimitIsReportedAndTheOldFileStays) {
    const std::string old = "[ View ]\r\nLevel = 1\r\n\r\n";
    { std::ofstream("limited.cfg", std::ios::binary) << old; }
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_DFL);
        rlimit lim{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &lim);
        int error = 0;
        const bool written =
            zel::platform::WriteFileAtomic("limited.cfg", std::string(5000, 'x'), {}, &error);
        _exit(!written && error == zel::platform::kErrorFileSizeLimit ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_STREQ(zel::platform::FileErrorText(zel::platform::kErrorFileSizeLimit),
                 "file size limit reached");
    EXPECT_EQ(zel::test::ReadWholeFile("limited.cfg"), old);
    EXPECT_EQ(LeftBehind("limited.cfg"), std::vector<std::string>{});

    // The front end, as a user meets it: 8 blocks of 512 bytes.
    fs::remove_all("limited-reg");
    fs::create_directory("limited-reg");
    fs::permissions("limited-reg", fs::perms::owner_all);
    const std::string zel = "ZEL_REGISTRY_DIR=limited-reg " + zel::test::ShellQuote(ZEL_TOOL_PATH);
    const std::string big(5000, 'v');
    const struct {
        std::string command;
        const char* message;  // null: any
        bool writesStore;     // the store must stay as it was
    } cases[] = {
        {zel + " options set limited.cfg View Level " + big, nullptr, false},
        {zel + " reg add 'HKEY_CURRENT_USER\\Software\\Z' big --sz " + big,
         "file size limit reached", true},
    };
    ASSERT_EQ(
        std::system(
            (zel + " reg add 'HKEY_CURRENT_USER\\Software\\Z' small --sz 1 >/dev/null").c_str()),
        0);
    ASSERT_FALSE(zel::test::ReadWholeFile("limited-reg/HKEY_CURRENT_USER.reg").empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command.substr(0, 60));
        // Loading the library may record the message language in the store
        // (a small write the limit allows), so the store is compared across
        // the command that writes it only.
        const std::string storeBefore = zel::test::ReadWholeFile("limited-reg/HKEY_CURRENT_USER.reg");
        FILE* p = popen(("ulimit -f 8; " + c.command + " 2>&1").c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char buf[512];
        while (fgets(buf, sizeof buf, p)) out += buf;
        const int st = pclose(p);
        ASSERT_TRUE(WIFEXITED(st));
        EXPECT_EQ(WEXITSTATUS(st), 1) << out;
        if (c.message) {
            EXPECT_NE(out.find(c.message), std::string::npos) << out;
        }
        if (c.writesStore) {
            EXPECT_EQ(zel::test::ReadWholeFile("limited-reg/HKEY_CURRENT_USER.reg"), storeBefore);
        }
    }
    EXPECT_EQ(zel::test::ReadWholeFile("limited.cfg"), old);
    EXPECT_EQ(LeftBehind("limited.cfg"), std::vector<std::string>{});
}

TEST(SettingsWriters, ABinaryFileIsRefusedAndLeftAlone) {
    const std::string binary("[ View ]\r\nLevel = 1\r\n\0\x01\x02", 23);
    { std::ofstream("binary.cfg", std::ios::binary) << binary; }
    const auto r = zel::test::RunTool({"options", "set", "binary.cfg", "View", "Level", "2"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("holds NUL bytes"), std::string::npos) << r.output;
    EXPECT_EQ(zel::test::ReadWholeFile("binary.cfg"), binary);
    {
        MOptionRWImplFile rw(".", "binary.cfg");  // nor does the library write it over
        EXPECT_FALSE(rw.IsLoaded());
    }
    EXPECT_EQ(zel::test::ReadWholeFile("binary.cfg"), binary);
}

// Two objects of one file, as two host processes would hold them: each
// save keeps what the other saved since it loaded, and applies only its own
// changes (a set, an added key, a removed key, a new category).
TEST(SettingsWriters, ObjectsOfOneFileKeepEachOthersChanges) {
    { std::ofstream("shared.cfg", std::ios::binary) << "[ A ]\r\nkeep = 1\r\nold = 1\r\nx = 1\r\n"; }
    MOptionRWImplFile first(".", "shared.cfg"), second(".", "shared.cfg");
    first.SetWriteBackOnDestroy(false);
    second.SetWriteBackOnDestroy(false);
    MOptionRWImplFile::CategoryMap* a = nullptr;
    first.GetCategoryData("A", &a);
    (*a)["x"] = "first";
    a->erase("old");
    ASSERT_EQ(first.Save(), 1);
    second.GetCategoryData("A", &a);
    (*a)["y"] = "second";
    MOptionRWImplFile::CategoryMap* b = nullptr;
    second.GetCategoryData("B", &b);
    (*b)["z"] = "2";
    ASSERT_EQ(second.Save(), 1);
    EXPECT_EQ(zel::test::ReadWholeFile("shared.cfg"),
              "[ A ]\r\nkeep = 1\r\nx = first\r\ny = second\r\n\r\n[ B ]\r\nz = 2\r\n\r\n");
    EXPECT_EQ(second.GetCategories().at("A").at("x"), "first");  // the object sees the merge
}

// A write that fails says why, to the object's caller and to the user.
TEST(SettingsWriters, AFailedWriteTellsItsReason) {
    MOptionRWImplFile rw("no-such-dir", "a.cfg");
    rw.SetWriteBackOnDestroy(false);
    EXPECT_EQ(rw.Save(), 0);
    EXPECT_EQ(rw.GetWriteError(), ENOENT);
    const auto r = zel::test::RunTool({"options", "set", "no-such-dir/a.cfg", "A", "k", "v"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("cannot write 'no-such-dir/a.cfg': No such file or directory"),
              std::string::npos)
        << r.output;
}

// Text that is not a settings file is shown, with a warning naming the lines.
TEST(SettingsWriters, ShowWarnsAboutLinesThatAreNotSettings) {
    { std::ofstream("notes.md") << "# Title\n\nSome text = with an equals sign\nplain line\n"; }
    const auto r = zel::test::RunTool({"options", "show", "notes.md"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("2 line(s) of 'notes.md' are not settings (no '=': line 1, 4)"),
              std::string::npos)
        << r.output;
}

}  // namespace
