// Atomic replacement of files: which temporaries count as left behind, and
// what a symbolic link at the path gets.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/read_file.h"
#include "zel/platform/atomic_file.h"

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

}  // namespace
