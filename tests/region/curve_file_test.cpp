// Curve files and the "zel domain make" command.
#include "zel/region/curve_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifdef ZEL_TOOL_PATH
#include "support/run_tool.h"
#endif

namespace {

using zel::MArray;
using zel::lib::DM_CURVE;

TEST(CurveFile, ReadsStraightAndCurvedCurves) {
    MArray<DM_CURVE> curves;
    zel::CString error;
    const char text[] =
        "# a comment line\r\n"
        "\n"
        "1 0 0 1 0\r\n"
        "  7\t-1.5 2e-1   +3 .5   4 5 # trailing comment\n"
        "4294967295 0 0 1 1";  // no final newline
    ASSERT_EQ(zel::lib::read_curve_text(text, curves, error), 1) << error.GetString();
    ASSERT_EQ(curves.GetCount(), 3);
    EXPECT_EQ(curves[0].id, 1u);
    EXPECT_EQ(curves[0].line, 3);
    EXPECT_EQ(curves[1].id, 7u);
    ASSERT_EQ(curves[1].points.GetCount(), 3);
    EXPECT_EQ(curves[1].points[0].x, -1.5);
    EXPECT_EQ(curves[1].points[0].y, 0.2);
    EXPECT_EQ(curves[1].points[1].x, 3.0);
    EXPECT_EQ(curves[1].points[1].y, 0.5);
    EXPECT_EQ(curves[2].id, 4294967295u);
}

TEST(CurveFile, RefusesMalformedLinesWithTheirNumber) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"1 0 0 1\n", "line 1: odd number of coordinates (3)"},
        {"1 0 0\n", "line 1: a curve needs two points (id, then x y x y ...)"},
        {"\n\n0 0 0 1 1\n", "line 3: the id '0' is not a whole number from 1 to 4294967295"},
        {"4294967296 0 0 1 1\n",
         "line 1: the id '4294967296' is not a whole number from 1 to 4294967295"},
        {"-3 0 0 1 1\n", "line 1: the id '-3' is not a whole number from 1 to 4294967295"},
        {"1 0 0 1 1\n2 1 1 2 2\n1 5 5 6 6\n", "line 3: the id 1 is already used on line 1"},
        {"1 0 0 nan 1\n", "line 1: 'nan' is not a finite decimal number"},
        {"1 0 0 1e999 1\n", "line 1: '1e999' is not a finite decimal number"},
        {"1 0 0 1,5 1\n", "line 1: '1,5' is not a finite decimal number"},
        {"1 0 0 +-1 1\n", "line 1: '+-1' is not a finite decimal number"},
        {"1 0 0 0x10 1\n", "line 1: '0x10' is not a finite decimal number"},
    };
    for (const Case& c : cases) {
        MArray<DM_CURVE> curves;
        curves.SetSize(2);  // emptied on failure
        zel::CString error;
        EXPECT_EQ(zel::lib::read_curve_text(c.text, curves, error), 0) << c.text;
        EXPECT_STREQ(error.GetString(), c.error);
        EXPECT_TRUE(curves.IsEmpty());
    }
    MArray<DM_CURVE> curves;
    zel::CString error;
    EXPECT_EQ(zel::lib::read_curve_file("/nonexistent/curves.txt", curves, error), 0);
    EXPECT_NE(error.Find("cannot read"), -1);
}

#ifdef ZEL_TOOL_PATH

using zel::test::RunTool;
using Result = zel::test::ToolResult;

const std::string kSamples = std::string(ZEL_TEST_SOURCE_DIR) + "/samples/";

TEST(DomainCommand, PrintsDomainsAndDrawsThem) {
    Result r = RunTool({"domain", "make", kSamples + "drawing_plate_with_hole.txt", "--svg", "plate.svg"});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output,
              "11 curves, 4 domains\n"
              "domain 1: 6+ 7+ 1+ 8+ 9+\n"
              "  hole 1: 20-\n"
              "domain 2: 4+ 5+ 9- 10+\n"
              "domain 3: 8- 2+ 3+ 10-\n"
              "domain 4: 20+\n");
    std::ifstream svg("plate.svg");
    std::stringstream s;
    s << svg.rdbuf();
    const std::string text = s.str();
    EXPECT_NE(text.find("<svg "), std::string::npos);
    size_t faces = 0;
    for (size_t at = text.find("fill-rule=\"evenodd\""); at != std::string::npos;
         at = text.find("fill-rule=\"evenodd\"", at + 1))
        ++faces;
    EXPECT_EQ(faces, 4u);
    EXPECT_NE(text.find(">20</text>"), std::string::npos);

    Result grid = RunTool({"domain", "make", kSamples + "drawing_grid.txt"});
    ASSERT_EQ(grid.exitCode, 0);
    EXPECT_EQ(grid.output.rfind("35 curves, 12 domains\n", 0), 0u);
    EXPECT_NE(grid.output.find("in no domain: 54 60\n"), std::string::npos);
}

TEST(DomainCommand, TellsBadArgumentsFromBadFiles) {
    std::ofstream("odd.txt") << "1 0 0 1\n";
    struct Case {
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {{"domain", "make"}, 2},
        {{"domain"}, 2},
        {{"domain", "build"}, 2},
        {{"domain", "make", "a.txt", "b.txt"}, 2},
        {{"domain", "make", "a.txt", "--svg"}, 2},
        {{"domain", "make", "a.txt", "--frobnicate"}, 2},
        {{"domain", "make", "/nonexistent/curves.txt"}, 1},
        {{"domain", "make", "odd.txt"}, 1},
        {{"domain", "make", kSamples + "drawing_grid.txt", "--svg", "/nonexistent/dir/out.svg"}, 1},
        {{"domain", "make", "--help"}, 0},
    };
    for (const Case& c : cases) {
        Result r = RunTool(c.args);
        EXPECT_EQ(r.exitCode, c.code) << c.args.back();
        if (c.code != 0) {
            EXPECT_EQ(r.output.rfind("zel domain", 0), 0u) << r.output;
        }
    }
}

#endif

}  // namespace
