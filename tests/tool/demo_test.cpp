// "zel demo" runs every section on the shipped samples and writes its files.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/read_file.h"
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
    EXPECT_NE(r.output.find("below 28 deg: 0 of "), std::string::npos) << r.output;
    for (const char* svg : {"/domains.svg", "/plate.svg", "/plate-mesh.svg", "/triangulation.svg"})
        EXPECT_GT(std::filesystem::file_size(out + svg), 1000u) << svg;
    EXPECT_TRUE(std::filesystem::exists(out + "/demo-settings.cfg"));

    // The plate's picture: every text inside it and none over another, the
    // seven domains numbered 1 to 7, the holes hatched, a scale in mm.
    const std::string svg = zel::test::ReadWholeFile(out + "/plate.svg");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(svg, m, std::regex(R"re(viewBox="0 0 ([0-9.]+) ([0-9.]+)")re")));
    const double width = std::stod(m[1]), height = std::stod(m[2]);
    struct Box {
        double x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    std::vector<std::string> badges;
    const std::regex text(
        R"re(<text x="([-0-9.]+)" y="([-0-9.]+)"[^>]*font-size="([0-9.]+)"([^>]*)>([^<]*)</text>)re");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), text); it != std::sregex_iterator();
         ++it) {
        const double x = std::stod((*it)[1]), y = std::stod((*it)[2]), size = std::stod((*it)[3]);
        const std::string attrs = (*it)[4], t = (*it)[5];
        const bool middle = attrs.find("text-anchor=\"middle\"") != std::string::npos;
        const double w = 0.55 * size * static_cast<double>(t.size());
        const Box b{middle ? x - w / 2 : x, y - 0.7 * size, middle ? x + w / 2 : x + w, y};
        EXPECT_TRUE(b.x0 >= 0 && b.y0 >= 0 && b.x1 <= width && b.y1 <= height) << t;
        for (const Box& o : boxes)
            EXPECT_FALSE(b.x0 < o.x1 && o.x0 < b.x1 && b.y0 < o.y1 && o.y0 < b.y1)
                << t << " overlaps";
        boxes.push_back(b);
        if (attrs.find("bold") != std::string::npos) badges.push_back(t);
    }
    EXPECT_EQ(badges, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_NE(svg.find(">20 mm</text>"), std::string::npos);
    size_t hatched = 0;
    for (size_t at = svg.find("url(#hatch)"); at != std::string::npos;
         at = svg.find("url(#hatch)", at + 1))
        ++hatched;
    EXPECT_EQ(hatched, 6u);  // the six holes, each a domain of its own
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
