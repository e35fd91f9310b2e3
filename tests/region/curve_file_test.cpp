// Curve files and the "zel domain make" command on curve files and DXF
// drawings.
#include "zel/region/curve_file.h"

#include <gtest/gtest.h>

#include <cmath>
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

// The text mixes CRLF and LF endings, a comment line, a blank line, tabs, signed, exponent and
// leading-dot numbers, a trailing comment and no final newline, and all three curves must still be
// read.
TEST(CurveFile, ReadsStraightAndCurvedCurves) {
    MArray<DM_CURVE> curves;
    zel::CString error;
    const char text[] =
        "# a comment line\r\n"
        "\n"
        "1 0 0 1 0\r\n"
        "  7\t-1.5 2e-1   +3 .5   4 5 # trailing comment\n"
        "4294967295 0 0 1 1";  // no final newline
    // read_curve_text returns 1 on success; the error text is printed only when the assertion
    // fails, to show why the read was refused.
    ASSERT_EQ(zel::lib::read_curve_text(text, curves, error), 1) << error.GetString();
    ASSERT_EQ(curves.GetCount(), 3);
    EXPECT_EQ(curves[0].id, 1u);
    EXPECT_EQ(curves[0].line, 3);
    EXPECT_EQ(curves[1].id, 7u);
    // "7 -1.5 2e-1 +3 .5 4 5" is an id followed by six coordinates, so it gives three points:
    // (-1.5, 0.2), (3, 0.5) and (4, 5).
    ASSERT_EQ(curves[1].points.GetCount(), 3);
    EXPECT_EQ(curves[1].points[0].x, -1.5);
    // This is an exact comparison, so it holds only when "2e-1" is parsed to the same nearest
    // double as the literal 0.2.
    EXPECT_EQ(curves[1].points[0].y, 0.2);
    EXPECT_EQ(curves[1].points[1].x, 3.0);
    EXPECT_EQ(curves[1].points[1].y, 0.5);
    // 4294967295 is 2^32 - 1, the largest id the error messages below allow.
    EXPECT_EQ(curves[2].id, 4294967295u);
}

// Each case pairs a text with the exact error it must give, including the number of the line that
// is at fault.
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
        // The first faulty line wins, whichever kind its fault is.
        {"1 0 0 x 1\n1 0 0 1 1\n", "line 1: 'x' is not a finite decimal number"},
        {"1 0 0 1 1\n2 0 0 1 1\n2 0 0 1 1\n1 0 0 1 1\n3 0 0 x 1\n",
         "line 3: the id 2 is already used on line 2"},
        {"1 0 0 1 1\n2 0 0 1\n1 0 0 1 1\n", "line 2: odd number of coordinates (3)"},
        {"1 0 0 nan 1\n", "line 1: 'nan' is not a finite decimal number"},
        {"1 0 0 1e999 1\n", "line 1: '1e999' is not a finite decimal number"},
        {"1 0 0 1,5 1\n", "line 1: '1,5' is not a finite decimal number"},
        {"1 0 0 +-1 1\n", "line 1: '+-1' is not a finite decimal number"},
        {"1 0 0 0x10 1\n", "line 1: '0x10' is not a finite decimal number"},
    };
    for (const Case& c : cases) {
        MArray<DM_CURVE> curves;
        // Filling the array with two entries first checks that a failed read leaves it empty, with
        // no stale or partial curves.
        curves.SetSize(2);  // emptied on failure
        zel::CString error;
        EXPECT_EQ(zel::lib::read_curve_text(c.text, curves, error), 0) << c.text;
        EXPECT_STREQ(error.GetString(), c.error);
        EXPECT_TRUE(curves.IsEmpty());
    }
    MArray<DM_CURVE> curves;
    zel::CString error;
    // A file that cannot be opened also fails with 0, but only the phrase "cannot read" is
    // checked, not the whole message.
    EXPECT_EQ(zel::lib::read_curve_file("/nonexistent/curves.txt", curves, error), 0);
    EXPECT_NE(error.Find("cannot read"), -1);
}

#ifdef ZEL_TOOL_PATH

using zel::test::RunTool;
using Result = zel::test::ToolResult;

// ZEL_TEST_SOURCE_DIR is a compile-time definition, so the sample paths do not depend on the
// directory the test runs in.
const std::string kSamples = std::string(ZEL_TEST_SOURCE_DIR) + "/samples/";

TEST(DomainCommand, PrintsDomainsAndDrawsThem) {
    Result r =
        RunTool({"domain", "make", kSamples + "drawing_plate_with_hole.txt", "--curves", "--svg", "plate.svg"});
    ASSERT_EQ(r.exitCode, 0);
    // Curve 20 appears twice: walked backward as domain 1's hole and forward as domain 4. Domain
    // 1's perimeter, 33.3643429, is 24 plus domain 4's 9.364342895. Its area plus domain 4's is
    // 36, which is what domain 1 would cover with its hole filled.
    EXPECT_EQ(r.output,
              "11 curves, 4 domains\n"
              "domain 1: 6+ 7+ 1+ 8+ 9+\n"
              "  hole 1: 20-\n"
              "  area 29.11168727, perimeter 33.3643429\n"
              "domain 2: 4+ 5+ 9- 10+\n"
              "  area 9.3, perimeter 14.649311\n"
              "domain 3: 8- 2+ 3+ 10-\n"
              "  area 14.7, perimeter 14.649311\n"
              "domain 4: 20+\n"
              "  area 6.888312726, perimeter 9.364342895\n");
    // --svg wrote plate.svg into the working directory; the test reads the file back whole.
    std::ifstream svg("plate.svg");
    std::stringstream s;
    s << svg.rdbuf();
    const std::string text = s.str();
    EXPECT_NE(text.find("<svg "), std::string::npos);
    size_t faces = 0;
    // Each search starts one character past the previous hit, so every occurrence is counted
    // exactly once.
    for (size_t at = text.find("fill-rule=\"evenodd\""); at != std::string::npos;
         at = text.find("fill-rule=\"evenodd\"", at + 1))
        ++faces;
    EXPECT_EQ(faces, 5u);  // four faces, and the hatching of the one that fills the hole
    EXPECT_NE(text.find(">20</text>"), std::string::npos);

    Result grid = RunTool({"domain", "make", kSamples + "drawing_grid.txt", "--curves"});
    ASSERT_EQ(grid.exitCode, 0);
    // rfind at position 0 returns 0 only when the output starts with this text, so the counts must
    // be the very first line.
    EXPECT_EQ(grid.output.rfind("35 curves, 12 domains\n", 0), 0u);
    EXPECT_NE(grid.output.find("in no domain: 54 60\n"), std::string::npos);
    // The stub ends on a grid line without meeting a curve end there; once
    // noded it meets it, and its other end is the only one left open.
    EXPECT_NE(grid.output.find("open ends: 2\n  60 at (3, 1.5): gap 0.6 to 60 at (3.6, 1.5)\n"),
              std::string::npos)
        << grid.output;
    // The same grid run again with --node, so any difference in the open ends comes from noding
    // alone.
    Result noded = RunTool({"domain", "make", kSamples + "drawing_grid.txt", "--node", "--curves"});
    ASSERT_EQ(noded.exitCode, 0);
    EXPECT_NE(noded.output.find("open ends: 1\n  60 at (3.6, 1.5): no other open end\n"),
              std::string::npos)
        << noded.output;
}

const std::string kDxf = std::string(ZEL_TEST_SOURCE_DIR) + "/tests/data/dxf/";

// The plate sample: its seven domains and their areas against the drawing's
// own values, each within what chords of the tolerance can cut off (the
// perimeter times the tolerance).
TEST(DomainCommand, ReadsTheDxfPlateWithItsAreas) {
    const double pi = 3.14159265358979323846;
    // bolt is the area of a circle of radius 4 and bore of radius 20; slot is a 30 by 12 rectangle
    // plus two half circles of radius 6.
    const double bolt = pi * 16, bore = pi * 400, slot = 30 * 12 + pi * 36;
    // (4 - pi) * 100 is the area that four quarter-round corners of radius 10 cut from the 160 by
    // 100 rectangle.
    const double plate = 160 * 100 - (4 - pi) * 100 - 4 * bolt - bore - slot;
    // An empty string runs with the default chord tolerance; "0.001" passes it through --chord.
    for (const char* chord : {"", "0.001"}) {
        SCOPED_TRACE(chord);
        std::vector<std::string> args = {"domain", "make", kSamples + "plate.dxf", "--layer",
                                         "OUTLINE", "--curves"};
        if (*chord) args.insert(args.end(), {"--chord", chord});
        Result r = RunTool(args);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find("entities read: ARC 2, CIRCLE 5, LINE 2, LWPOLYLINE 1\n"
                                "skipped: LINE on another layer 2, TEXT 1\n"
                                "units: mm; chord tolerance "),
                  std::string::npos)
            << r.output;
        EXPECT_NE(r.output.find("17 curves, 7 domains\n"), std::string::npos);
        // The plate's outer loop is the polyline; its holes are the four
        // inserted bolt holes, the bore and the slot.
        EXPECT_NE(r.output.find("domain 1: LWPOLYLINE#36:6+ LWPOLYLINE#36:7+ LWPOLYLINE#36:0+"),
                  std::string::npos);
        EXPECT_NE(
            r.output.find("  hole 3: CIRCLE#3F-\n  hole 4: ARC#43- LINE#42- ARC#41- LINE#40-\n"),
            std::string::npos);
        EXPECT_EQ(r.output.find("open ends"), std::string::npos);
        std::istringstream in(r.output);
        std::string line;
        double tol = 0;
        std::vector<std::pair<double, double>> found;  // area, perimeter
        while (std::getline(in, line)) {
            // 27 is the length of the prefix "units: mm; chord tolerance ", so substr(27) leaves
            // only the number.
            if (line.rfind("units: mm; chord tolerance ", 0) == 0) tol = std::stod(line.substr(27));
            double a = 0, p = 0;
            // sscanf returns 2 only for the area lines, so found collects the domains in the order
            // they are printed.
            if (std::sscanf(line.c_str(), "  area %lf mm^2, perimeter %lf mm", &a, &p) == 2)
                found.push_back({a, p});
        }
        // The default tolerance is 1e-4 times the diagonal of the 160 by 100 plate, about
        // 0.018868.
        EXPECT_NEAR(tol, *chord ? 0.001 : 1e-4 * std::hypot(160, 100), 1e-9);
        const double want[] = {plate, bolt, bolt, bore, slot, bolt, bolt};
        ASSERT_EQ(found.size(), 7u);
        for (size_t i = 0; i < 7; ++i) {
            // The allowed error is the perimeter times the tolerance: each chord can cut off at
            // most the tolerance across its length.
            EXPECT_NEAR(found[i].first, want[i], found[i].second * tol) << i;
            if (i > 0) {
                // For the round faces after the plate, chords lie inside the true arcs, so the
                // computed area must fall strictly below the exact one.
                EXPECT_LT(found[i].first, want[i]);  // chords inside a round hole
            }
        }
    }
}

// Two rectangles drawn over each other make the three faces of their
// overlap only when noded; a triangle whose corners miss by 1e-5 closes only
// with a snap tolerance above that, and until then its gaps are listed.
TEST(DomainCommand, ClosesDrawingsWithNodeAndSnap) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"crossing_rectangles.dxf"}, "8 curves, 2 domains\n"},
        {{"crossing_rectangles.dxf", "--node"}, "12 curves, 3 domains\n"},
        {{"crossing_rectangles.dxf", "--node"}, "  area 4 m^2, perimeter 8 m\n"},
        {{"gaps.dxf"},
         "3 curves, 0 domains\nin no domain: LINE#2D LINE#2E LINE#2F\nopen ends: 6\n"},
        {{"gaps.dxf"},
         "  LINE#2D at (10, 0): gap 1e-05 to LINE#2E at (10.00000958, -2.873478856e-06)\n"},
        {{"gaps.dxf", "--snap", "1e-6"}, "3 curves, 0 domains\n"},
        {{"gaps.dxf", "--snap", "1e-4"},
         "snapped: 0 cuts, 3 end points moved, 0 duplicate pieces and 0 of no length dropped\n"
         "3 curves, 1 domains\ndomain 1: LINE#2D+ LINE#2E+ LINE#2F+\n  area 50, perimeter "},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"domain", "make", kDxf + c.args[0], "--svg", "out.svg",
                                         "--curves"};
        // Everything after the file name in a case is appended after the fixed arguments.
        args.insert(args.end(), c.args.begin() + 1, c.args.end());
        Result r = RunTool(args);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
}

// The default report is a table, one row a domain; --json gives scripts all
// of it, loops included.
TEST(DomainCommand, TableAndJson) {
    // Without --curves or --json the report is the table, and curve ids are not listed.
    Result table = RunTool({"domain", "make", kSamples + "drawing_plate_with_hole.txt"});
    ASSERT_EQ(table.exitCode, 0);
    EXPECT_EQ(table.output,
              "11 curves, 4 domains\n"
              "domain      area  perimeter  holes  curves\n"
              "     1  29.11169   33.36434      1       6\n"
              "     2   9.30000   14.64931      0       4\n"
              "     3  14.70000   14.64931      0       4\n"
              "     4   6.88831    9.36434      0       1\n");
    Result grid = RunTool({"domain", "make", kSamples + "drawing_grid.txt"});
    // Without --curves, the unplaced curves are only counted, and the output points to the option
    // that names them.
    EXPECT_NE(grid.output.find("\nin no domain: 2 curves (--curves names them)\nopen ends: 2 ("),
              std::string::npos)
        << grid.output;

    Result json = RunTool({"domain", "make", kSamples + "drawing_plate_with_hole.txt", "--json"});
    ASSERT_EQ(json.exitCode, 0);
    // Only fragments are checked, so the file name and the order of the other keys stay free.
    for (const char* part :
         {"{\"file\":", ",\"units\":\"\",\"notes\":[],\"curves\":11,\"domains\":[",
          "{\"domain\":1,\"area\":29.11168727", ",\"holes\":1,\"loops\":[[{\"curve\":\"6\",\"forward\":true},",
          "[{\"curve\":\"20\",\"forward\":false}]]}", "\"inNoDomain\":[]", "\"openEnds\":[]}"})
        EXPECT_NE(json.output.find(part), std::string::npos) << part << "\n" << json.output;
    // Asking for both --json and --curves gives 2, the code for a bad command line, not 1, the
    // code for a missing file.
    EXPECT_EQ(RunTool({"domain", "make", "x.txt", "--json", "--curves"}).exitCode, 2);
}

// A layer the drawing has no curve on is an error that names the layers it
// has, not an empty result.
TEST(DomainCommand, AnUnknownLayerListsTheLayersThatExist) {
    Result r = RunTool({"domain", "make", kSamples + "plate.dxf", "--layer", "outline", "--layer", "NOPE"});
    // A layer with no curves makes the run fail with 1, the same code as a file that cannot be
    // read.
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("no curve on layer NOPE; the drawing's layers with curves: CENTER (2), "
                            "OUTLINE (17)"),
              std::string::npos)
        << r.output;
}

TEST(DomainCommand, TellsBadArgumentsFromBadFiles) {
    // Two faulty inputs are written to the working directory: a curve with an odd number of
    // coordinates, and a DXF that ends inside a LINE entity.
    std::ofstream("odd.txt") << "1 0 0 1\n";
    std::ofstream("bad.dxf") << "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n";  // ends inside
    struct Case {
        std::vector<std::string> args;
        // 2 marks bad arguments, 1 a file that cannot be read, parsed or written, and 0 is for
        // --help.
        int code;
    } cases[] = {
        {{"domain", "make"}, 2},
        {{"domain"}, 2},
        {{"domain", "build"}, 2},
        {{"domain", "make", "a.txt", "b.txt"}, 2},
        {{"domain", "make", "a.txt", "--svg"}, 2},
        {{"domain", "make", "a.txt", "--frobnicate"}, 2},
        {{"domain", "make", "a.txt", "--snap", "-1"}, 2},
        {{"domain", "make", "a.txt", "--snap", "x"}, 2},
        {{"domain", "make", "a.dxf", "--chord", "0"}, 2},
        {{"domain", "make", "a.dxf", "--layer"}, 2},
        {{"domain", "make", "a.txt", "--layer", "L"}, 2},  // DXF only
        {{"domain", "make", "a.txt", "--chord", "0.1"}, 2},
        {{"domain", "make", "/nonexistent/plate.dxf"}, 1},
        {{"domain", "make", kDxf + "make_fixtures.py", "--node"}, 1},  // not curves
        {{"domain", "make", "bad.dxf"}, 1},
        {{"domain", "make", "/nonexistent/curves.txt"}, 1},
        {{"domain", "make", "odd.txt"}, 1},
        {{"domain", "make", kSamples + "drawing_grid.txt", "--svg", "/nonexistent/dir/out.svg"}, 1},
        {{"domain", "make", "--help"}, 0},
    };
    for (const Case& c : cases) {
        Result r = RunTool(c.args);
        // The last argument is printed on failure to tell the cases apart.
        EXPECT_EQ(r.exitCode, c.code) << c.args.back();
        if (c.code != 0) {
            // Every failing run must start its output with "zel domain", whichever kind of error
            // it is.
            EXPECT_EQ(r.output.rfind("zel domain", 0), 0u) << r.output;
        }
    }
}

#endif

}  // namespace
