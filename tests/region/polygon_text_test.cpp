/*
 * Tests the polygon text parser and, when ZEL_TOOL_PATH is defined, the `zel region` command built
 * on it. The parser tests pass text to parse_polygon_text and check four things: the returned
 * flag, the line number it reports, the vertices it collected and a fragment of its error message.
 * The tool tests run the command through RunToolShell and check the exit code and output. Input
 * files are written to the current directory first, and the tool writes its SVG file there too.
 */
#include "zel/region/polygon_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/run_tool.h"

using zel::lib::MRgn;
using zel::lib::parse_polygon_text;

TEST(PolygonText, ReadsVerticesWithCommentsBlanksAndSeparators) {
    // The seeded {9, 9} shows that the parser discards earlier contents: after the failing call
    // only the three parsed vertices remain.
    std::vector<MRgn::tagPOINT> pts = {{9, 9}};
    int line = 0;
    zel::CString err;
    EXPECT_FALSE(
        parse_polygon_text("# outline\n1 2\r\n\n  3,4  \n-5e-1\t+6 # tip\n0x 0\n", pts, line, err));
    // Lines are "# outline", "1 2\r", "", "  3,4  ", "-5e-1\t+6 # tip", "0x 0", so the sixth is
    // the first bad one.
    EXPECT_EQ(line, 6);         // "0x" is not a number
    EXPECT_EQ(pts.size(), 3u);  // the vertices before the bad line
    // Same text without the bad line: CRLF endings, blank lines, comma or tab separators, signs,
    // exponents and trailing comments are all accepted.
    ASSERT_TRUE(parse_polygon_text("# outline\n1 2\r\n\n  3,4  \n-5e-1\t+6 # tip", pts, line, err));
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_TRUE(pts[1].x == 3 && pts[1].y == 4);
    EXPECT_TRUE(pts[2].x == -0.5 && pts[2].y == 6);
    // Empty text succeeds and clears the three vertices left from the previous call.
    ASSERT_TRUE(parse_polygon_text("", pts, line, err));
    EXPECT_TRUE(pts.empty());
}

TEST(PolygonText, MalformedLinesAreReportedWithTheirNumber) {
    struct Case {
        std::string text;
        int line;
        const char* message;
    } cases[] = {
        {"0 0\n1\n", 2, "found one"},
        {"0 0\n1 2 3\n", 2, "after"},
        {"0 0\n\n1,,2\n", 3, "not a number"},
        {"a b\n", 1, "not a number: 'a'"},
        {"1 nan\n", 1, "finite"},
        {"1 -inf\n", 1, "finite"},
        {"1e400 0\n", 1, "out of range"},
        {"+-1 0\n", 1, "not a number"},
        {"1 0x10\n", 1, "not a number"},
        {std::string("1 2\n3\0 4\n", 9), 2, "NUL"},
    };
    // The NUL case is built with an explicit length of 9, so the string keeps its embedded zero
    // byte and the trailing " 4\n" that follows it.
    for (const auto& c : cases) {
        // Fresh outputs for each case keep one failure from leaking into the next.
        std::vector<MRgn::tagPOINT> pts;
        int line = 0;
        zel::CString err;
        EXPECT_FALSE(parse_polygon_text(c.text, pts, line, err)) << c.text;
        EXPECT_EQ(line, c.line) << c.text;
        // Only containment of the message fragment is checked, so surrounding wording may change.
        EXPECT_NE(std::string(err).find(c.message), std::string::npos)
            << c.text << " -> " << err.GetString();
    }
}

#ifdef ZEL_TOOL_PATH
namespace {

// Runs `zel region <args>` (shell words); answers its exit code.
int RunTool(const std::string& args, std::string& out) {
    const zel::test::ToolResult r = zel::test::RunToolShell("region " + args);
    out = r.output;
    return r.exitCode;
}

}  // namespace

TEST(RegionCommand, TriangulatesTheSampleAndDrawsIt) {
    std::string out;
    const std::string sample = std::string(ZEL_TEST_SOURCE_DIR) + "/samples/polygon_l_shape.txt";
    ASSERT_EQ(RunTool("triangulate " + sample + " --svg l_shape.svg", out), 0) << out;
    // rfind with position 0 is a prefix test: the header must come first, followed by the first
    // triangle. Six vertices give 6 - 2 = 4 triangles.
    EXPECT_EQ(out.rfind("# 6 vertices, 4 triangles\n0 0  6 0  6 2\n", 0), 0u) << out;
    // The SVG path is relative, so it is read back from the working directory; only its opening
    // and closing tags are checked.
    std::ifstream svg("l_shape.svg");
    std::stringstream s;
    s << svg.rdbuf();
    EXPECT_NE(s.str().find("<svg"), std::string::npos);
    EXPECT_NE(s.str().find("</svg>"), std::string::npos);
}

TEST(RegionCommand, ErrorsAndExitCodes) {
    {
        // The inner block closes both streams, flushing the files before the tool reads them.
        std::ofstream bad("bad_polygon.txt");
        bad << "0 0\n4 0\nfour 4\n";
        // These four points make the edges (2,2)-(2,0) and (0,2)-(0,0) cross the diagonals, giving
        // a self-intersecting outline.
        std::ofstream tie("bow_tie.txt");
        tie << "0 0\n2 2\n2 0\n0 2\n";
    }
    struct Case {
        std::string args;
        int code;
        const char* message;
    } cases[] = {
        {"triangulate bad_polygon.txt", 1, "bad_polygon.txt:3: not a number: 'four'"},
        {"triangulate bow_tie.txt", 1, "cannot be triangulated"},
        {"triangulate missing.txt", 1, "cannot read missing.txt"},
        {"triangulate", 2, "needs a FILE"},
        {"triangulate a b", 2, "one FILE"},
        {"triangulate bow_tie.txt --svg", 2, "--svg needs"},
        {"triangulate bow_tie.txt --frobnicate", 2, "unknown option"},
        {"cut x", 2, "unknown verb"},
        {"", 2, "missing verb"},
        {"triangulate --help", 0, "usage: zel region triangulate"},
    };
    // The table expects exit code 1 for input or geometry failures, 2 for usage errors and 0 for
    // --help.
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(RunTool(c.args, out), c.code) << c.args << "\n" << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.args << "\n" << out;
    }
}
#endif
