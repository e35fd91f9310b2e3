// Reading whole files: the bytes as they are, each failure with its cause,
// and nothing that is not a regular file, or larger than the caller's bound.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "zel/platform/file.h"

using zel::platform::ReadFileBytes;

namespace {
constexpr size_t kAny = size_t{1} << 20;
}

TEST(ReadFileBytes, ReturnsEveryByteOfTheFile) {
    std::string bytes("\xff\xfe\0line\r\n", 9);
    for (int i = 0; i < 20000; ++i) bytes += static_cast<char>(i * 7);  // beyond one read block
    std::ofstream("bytes.bin", std::ios::binary) << bytes;
    std::ofstream("empty.bin");
    std::string out = "stale";
    int error = -1;
    ASSERT_TRUE(ReadFileBytes("bytes.bin", out, kAny, &error));
    EXPECT_EQ(out, bytes);
    EXPECT_EQ(error, 0);
    ASSERT_TRUE(ReadFileBytes("bytes.bin", out, bytes.size()));  // exactly the bound
    EXPECT_EQ(out, bytes);
    ASSERT_TRUE(ReadFileBytes("empty.bin", out, 0));
    EXPECT_TRUE(out.empty());
}

// A FIFO without a writer, a device that never ends and a socket are refused
// at once (a blocking open or read would hang or exhaust memory), and so is a
// file beyond the bound.
TEST(ReadFileBytes, FailuresLeaveNothingAndSayWhy) {
    mkdir("a-directory", 0700);
    unlink("a-fifo");
    ASSERT_EQ(mkfifo("a-fifo", 0600), 0);
    unlink("a-socket");
    const int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, "a-socket");
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    std::ofstream("eleven.txt") << "eleven byte";
    const struct {
        const char* path;
        size_t bound;
        int error;
    } cases[] = {
        {"no/such/file", kAny, ENOENT},
        {"a-directory", kAny, EISDIR},
        {nullptr, kAny, EINVAL},
        {"a-fifo", kAny, zel::platform::kErrorNotRegularFile},
        {"/dev/zero", kAny, zel::platform::kErrorNotRegularFile},
        {"a-socket", kAny, ENXIO},  // a socket cannot be opened at all
        {"eleven.txt", 10, EFBIG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "null");
        std::string out = "stale";
        int error = 0;
        EXPECT_FALSE(ReadFileBytes(c.path, out, c.bound, &error));
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(error, c.error) << zel::platform::FileErrorText(error);
    }
    close(s);
    EXPECT_STREQ(zel::platform::FileErrorText(zel::platform::kErrorNotRegularFile),
                 "not a regular file (a FIFO, device or socket)");
}

// A file that grows past the bound while it is read (its size said less) is
// cut off with EFBIG: /proc files report size 0.
TEST(ReadFileBytes, TheBoundHoldsWhenTheSizeIsNotKnownAhead) {
    std::string out;
    int error = 0;
    EXPECT_TRUE(ReadFileBytes("/proc/self/status", out, kAny, &error));
    EXPECT_FALSE(out.empty());
    EXPECT_FALSE(ReadFileBytes("/proc/self/status", out, 8, &error));
    EXPECT_EQ(error, EFBIG);
    EXPECT_TRUE(out.empty());
}
