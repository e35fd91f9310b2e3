// "zel demo" runs every section on the shipped samples and writes its files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_tool.h"

TEST(Demo, RunsEverySectionOnTheShippedSamples) {
    const std::string out = "demo-run";
    std::filesystem::remove_all(out);
    const auto r = zel::test::RunTool(
        {"demo", "--out", out, "--samples", std::string(ZEL_TEST_SOURCE_DIR) + "/samples"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("all sections ran"), std::string::npos) << r.output;
    for (const char* section :
         {"== 1. one message key in two languages ==", "== 2. a force and a stress",
          "== 3. the domains of a drawing ==", "== 7. profiled sections"})
        EXPECT_NE(r.output.find(section), std::string::npos) << section;
    EXPECT_NE(r.output.find("Korean   ZEL_FILE_OPEN_ERROR"), std::string::npos);
    EXPECT_NE(r.output.find("force   12.5 N (system 0) = 2.81011 lbf (system 3)"),
              std::string::npos);
    // The plate with a hole: the hole is cut out of the left face and is a
    // face of its own.
    EXPECT_NE(r.output.find("  domain 1: 6+ 7+ 1+ 8+ 9+\n    hole 1: 20-\n"), std::string::npos);
    EXPECT_NE(r.output.find("  domain 4: 20+\n"), std::string::npos);
    // The DXF plate: the plate with its six holes, and each hole a face.
    EXPECT_NE(r.output.find("plate.dxf, layer OUTLINE"), std::string::npos);
    EXPECT_NE(r.output.find("  17 curves, 7 domains\n"), std::string::npos);
    EXPECT_NE(r.output.find("    hole 6: CIRCLE#35@39-\n    area "), std::string::npos);
    for (const char* svg : {"/domains.svg", "/plate.svg", "/triangulation.svg"})
        EXPECT_GT(std::filesystem::file_size(out + svg), 1000u) << svg;
    EXPECT_TRUE(std::filesystem::exists(out + "/demo-settings.cfg"));
}

// A demo that cannot run leaves no empty output folder behind.
TEST(Demo, AFailedDemoLeavesNoFolder) {
    const std::string out = "demo-failed";
    std::filesystem::remove_all(out);
    const auto r = zel::test::RunTool({"demo", "--out", out, "--samples", "no/such/samples"});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("no samples at no/such/samples"), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(out));
}
