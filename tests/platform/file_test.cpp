// Reading whole files: the bytes as they are, and each failure with its cause.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "zel/platform/file.h"

using zel::platform::ReadFileBytes;

TEST(ReadFileBytes, ReturnsEveryByteOfTheFile) {
    std::string bytes("\xff\xfe\0line\r\n", 9);
    for (int i = 0; i < 20000; ++i) bytes += static_cast<char>(i * 7);  // beyond one read block
    std::ofstream("bytes.bin", std::ios::binary) << bytes;
    std::ofstream("empty.bin");
    std::string out = "stale";
    int error = -1;
    ASSERT_TRUE(ReadFileBytes("bytes.bin", out, &error));
    EXPECT_EQ(out, bytes);
    EXPECT_EQ(error, 0);
    ASSERT_TRUE(ReadFileBytes("empty.bin", out));
    EXPECT_TRUE(out.empty());
}

TEST(ReadFileBytes, FailuresLeaveNothingAndSayWhy) {
    mkdir("a-directory", 0700);
    const struct {
        const char* path;
        int error;
    } cases[] = {
        {"no/such/file", ENOENT},
        {"a-directory", EISDIR},
        {nullptr, EINVAL},
    };
    for (const auto& c : cases) {
        std::string out = "stale";
        int error = 0;
        EXPECT_FALSE(ReadFileBytes(c.path, out, &error)) << (c.path ? c.path : "null");
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(error, c.error);
    }
}
