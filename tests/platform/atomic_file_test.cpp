// Atomic replacement of files: which temporaries count as left behind, and
// what a symbolic link at the path gets.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/read_file.h"
#include "zel/platform/atomic_file.h"

// The modes of files as they are when the process first changes their mode:
// every fchmod of the process (the library's included) passes through here
// while recording is on, so a writer's temporary is seen as it was created.
namespace {
bool g_recordModes = false;
std::vector<unsigned> g_modesBeforeChange;
}  // namespace

extern "C" int fchmod(int fd, mode_t mode) noexcept {
    struct stat st {};
    if (g_recordModes && fstat(fd, &st) == 0) g_modesBeforeChange.push_back(st.st_mode & 07777);
    return static_cast<int>(syscall(SYS_fchmod, fd, mode));
}

namespace fs = std::filesystem;
using zel::platform::AtomicWriteOptions;
using zel::platform::WriteFileAtomic;

namespace {

// A process number that is certainly not in use: a child that has ended and
// been reaped.
pid_t EndedPid() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

// Only a temporary whose lock is free and whose writer is gone (or which is
// older than any write takes) is removed; a writer at work, a temporary of
// another file, a link and a file that merely looks alike are kept.
TEST(AtomicFile, OnlyTemporariesOfGoneWritersAreRemoved) {
    fs::remove_all("stale");
    fs::create_directory("stale");
    const std::string dead = std::to_string(EndedPid());
    const std::string self = std::to_string(getpid());
    const struct {
        std::string name;
        bool locked;  // held by a live writer
        bool old;     // written two hours ago
        bool removed;
    } cases[] = {
        {".s.cfg.zel-tmp." + dead + ".1a", false, false, true},    // writer killed
        {".s.cfg.zel-tmp." + self + ".2b", false, true, true},     // number reused long after
        {".s.cfg.zel-tmp." + self + ".3c", false, false, false},   // just created, not yet locked
        {".s.cfg.zel-tmp." + self + ".4d", true, true, false},     // a writer at work
        {".s.cfg.zel-tmp." + dead + ".5e", true, false, false},    // lock held: not gone after all
        {".other.cfg.zel-tmp." + dead + ".6f", false, false, false},  // another file's
        {".s.cfg.zel-tmp.x.7a", false, false, false},              // not our naming
        {"s.cfg.XXXXXX", false, false, false},                     // not recognisably ours
    };
    std::vector<int> locks;
    for (const auto& c : cases) {
        const std::string path = "stale/" + c.name;
        std::ofstream(path) << "partial";
        if (c.old) {
            timeval t[2];
            gettimeofday(&t[0], nullptr);
            t[0].tv_sec -= 7200;
            t[1] = t[0];
            utimes(path.c_str(), t);
        }
        if (c.locked) {
            locks.push_back(open(path.c_str(), O_RDONLY));
            flock(locks.back(), LOCK_EX);
        }
    }
    fs::create_symlink("/etc/hostname", "stale/.s.cfg.zel-tmp." + dead + ".8b");

    EXPECT_EQ(zel::platform::RemoveStaleTemporaries("stale/s.cfg"), 2);
    for (const auto& c : cases) EXPECT_EQ(!fs::exists("stale/" + c.name), c.removed) << c.name;
    EXPECT_TRUE(fs::is_symlink("stale/.s.cfg.zel-tmp." + dead + ".8b"));
    for (int fd : locks) close(fd);

    // A write cleans up first, then leaves only its file.
    ASSERT_TRUE(WriteFileAtomic("stale/s.cfg", "new", AtomicWriteOptions{}));
    EXPECT_EQ(zel::test::ReadWholeFile("stale/s.cfg"), "new");
    EXPECT_TRUE(fs::exists("stale/.s.cfg.zel-tmp." + self + ".3c"));
    EXPECT_FALSE(fs::exists("stale/.s.cfg.zel-tmp." + self + ".4d")) << "its lock is free now and it is old";
}

// Following links, the file at the end of the chain is replaced (created when
// missing) and every link stays; without, a link is refused and left alone.
// Permission bits of an existing file are kept.
TEST(AtomicFile, LinksAreFollowedOrRefused) {
    fs::remove_all("links");
    fs::create_directories("links/real");
    std::ofstream("links/real/file") << "old";
    chmod("links/real/file", 0604);
    fs::create_symlink("real/file", "links/one");
    fs::create_symlink("one", "links/two");
    fs::create_symlink("real/new", "links/dangling");

    AtomicWriteOptions follow;
    follow.followLinks = true;
    ASSERT_TRUE(WriteFileAtomic("links/two", "through two", follow));
    EXPECT_TRUE(fs::is_symlink("links/two"));
    EXPECT_TRUE(fs::is_symlink("links/one"));
    EXPECT_EQ(zel::test::ReadWholeFile("links/real/file"), "through two");
    EXPECT_EQ(fs::status("links/real/file").permissions(), static_cast<fs::perms>(0604));
    ASSERT_TRUE(WriteFileAtomic("links/dangling", "created", follow));
    EXPECT_TRUE(fs::is_symlink("links/dangling"));
    EXPECT_EQ(zel::test::ReadWholeFile("links/real/new"), "created");

    int error = 0;
    EXPECT_FALSE(WriteFileAtomic("links/one", "refused", AtomicWriteOptions{}, &error));
    EXPECT_EQ(error, ELOOP);
    EXPECT_TRUE(fs::is_symlink("links/one"));
    EXPECT_EQ(zel::test::ReadWholeFile("links/real/file"), "through two");
    for (const auto& e : fs::directory_iterator("links/real"))
        EXPECT_EQ(e.path().filename().string().find(".zel-tmp."), std::string::npos) << e.path();
}

// A temporary is never more readable than the file it replaces, from its
// first byte: another user watching the directory finds nothing in it they
// could not read in the file. Root saving another user's file hands it the
// owner, group and mode of that file.
TEST(AtomicFile, TemporariesAreNoMoreReadableThanTheFile) {
    fs::remove_all("modes");
    fs::create_directory("modes");
    const mode_t oldMask = umask(022);
    struct Case {
        unsigned mode;
        uid_t owner;  // 0: the caller's
    };
    std::vector<Case> cases = {{0600, 0}, {0640, 0}, {0400, 0}, {0604, 0}};
    if (geteuid() == 0) cases.push_back({0640, 4242});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " owner " + std::to_string(c.owner));
        const std::string path = "modes/f" + std::to_string(c.mode) + "." + std::to_string(c.owner);
        std::ofstream(path) << "old";
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        if (c.owner) {
            ASSERT_EQ(chown(path.c_str(), c.owner, c.owner), 0);
        }
        AtomicWriteOptions options;  // what the settings writer uses
        options.followLinks = true;
        options.sync = true;
        g_modesBeforeChange.clear();
        g_recordModes = true;
        const bool ok = WriteFileAtomic(path.c_str(), "secret", options);
        g_recordModes = false;
        ASSERT_TRUE(ok);
        ASSERT_FALSE(g_modesBeforeChange.empty());
        EXPECT_EQ(g_modesBeforeChange.front() & ~c.mode, 0u)
            << std::oct << g_modesBeforeChange.front();
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(st.st_uid, c.owner ? c.owner : geteuid());
        EXPECT_EQ(zel::test::ReadWholeFile(path), "secret");
    }
    umask(oldMask);
}

// In a sticky directory everyone may write (such as /tmp), a link is followed
// only when it belongs to the caller or to the directory's owner, and never
// when it leads nowhere; elsewhere links are followed as before. The lock
// taken around a read-modify-write obeys the same rule.
TEST(AtomicFile, LinksInSharedDirectoriesFollowTheProtectedRule) {
    const bool root = geteuid() == 0;
    fs::remove_all("shared");
    fs::create_directories("shared/tmp");
    fs::create_directories("shared/home");
    ASSERT_EQ(chmod("shared/tmp", 01777), 0);
    const std::string home = fs::absolute("shared/home").string();
    constexpr uid_t kOther = 4242;
    const struct {
        const char* name;
        uid_t linkOwner;  // 0: the caller
        uid_t dirOwner;   // 0: the caller
        bool dangling;
        bool followed;
    } cases[] = {
        {"mine", 0, 0, false, true},
        {"mine-dangling", 0, 0, true, false},
        {"planted", kOther, 0, false, false},
        {"planted-dangling", kOther, 0, true, false},
        {"dir-owners", kOther, kOther, false, true},
    };
    AtomicWriteOptions follow;
    follow.followLinks = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if ((c.linkOwner || c.dirOwner) && !root) continue;  // needs another user's files
        ASSERT_EQ(chown("shared/tmp", c.dirOwner ? c.dirOwner : geteuid(), getegid()), 0);
        const std::string target = home + "/" + c.name;
        const std::string link = std::string("shared/tmp/") + c.name;
        if (!c.dangling) std::ofstream(target) << "private";
        fs::create_symlink(target, link);
        if (c.linkOwner) {
            ASSERT_EQ(lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        }

        int error = 0;
        EXPECT_EQ(WriteFileAtomic(link.c_str(), "saved", follow, &error), c.followed);
        {
            zel::platform::FileUpdateLock lock(link.c_str());
            EXPECT_EQ(lock.IsHeld(), c.followed);
            if (!c.followed) {
                EXPECT_EQ(lock.Error(), EACCES);
            }
        }
        if (c.followed) {
            EXPECT_EQ(zel::test::ReadWholeFile(target), "saved");
        } else {
            EXPECT_EQ(error, EACCES);
            if (c.dangling)
                EXPECT_FALSE(fs::exists(target));
            else
                EXPECT_EQ(zel::test::ReadWholeFile(target), "private");
        }
        EXPECT_TRUE(fs::is_symlink(link));
    }
    // Outside a sticky directory, another user's link is followed.
    if (root) {
        ASSERT_EQ(chmod("shared/tmp", 0777), 0);
        ASSERT_TRUE(WriteFileAtomic("shared/tmp/planted", "not sticky", follow));
        EXPECT_EQ(zel::test::ReadWholeFile(home + "/planted"), "not sticky");
    }
}

}  // namespace
