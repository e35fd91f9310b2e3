#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/message_window.h"
#include "zel/frame/MProcessMemory.h"  // the earlier path still reaches the class
#include "zel/profile/MProcessMemory.h"

TEST(MProcessMemory, ReportsTheGrowthOfTheResidentSet) {
    zel::test::MessageWindow window;
    std::vector<char> block;
    {
        zel::MProcessMemory probe("grow");
        EXPECT_GT(probe.GetMemeryUsageByte(), 0u);
        block.assign(64 << 20, 1);  // touch 64 MiB
        std::memset(block.data(), 2, block.size());
        // The bytes are never read: tell the optimiser they escape, or it may
        // drop the allocation and the writes (clang -O3 does).
        asm volatile("" : : "r"(block.data()) : "memory");
    }
    ASSERT_EQ(window.lines.size(), 1u);
    long bytes = 0;
    double kb = 0, mb = 0;
    ASSERT_EQ(std::sscanf(window.lines[0].c_str(), "grow : (%ld Byte) (%lf Kb) (%lf Mb)", &bytes, &kb, &mb), 3)
        << window.lines[0];
    EXPECT_GE(bytes, 60L << 20);
    EXPECT_NEAR(kb, bytes / 1024.0, 1e-3 * kb);
    EXPECT_NEAR(mb, bytes / 1048576.0, 1e-3 * mb);
}
