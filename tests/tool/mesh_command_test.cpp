// "zel domain mesh": a drawing meshed, its figures printed, the mesh written
// and drawn; wrong arguments and drawings without domains refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/read_file.h"
#include "support/run_tool.h"

namespace {

// The sample drawing is found through the source-tree path passed in at build time, so the test
// does not depend on its working directory.
const std::string kPlate = std::string(ZEL_TEST_SOURCE_DIR) + "/samples/plate.dxf";

// Earlier outputs are deleted first, so that leftover files from a previous run cannot satisfy the
// content checks below.
TEST(MeshCommand, MeshesThePlateAndWritesEveryFormat) {
    for (const char* f : {"plate.msh", "plate-mesh.svg", "plate.vtu", "plate.txt"})
        std::filesystem::remove(f);
    auto r = zel::test::RunTool({"domain", "mesh", kPlate, "--min-angle", "28", "--order", "2",
                                 "--out", "plate.msh", "--svg", "plate-mesh.svg"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Each expected line is a substring match. "angles: smallest 2" therefore only requires the
    // smallest angle to start with the digit 2. "below 28 deg: 0 of " requires that no triangle
    // falls under the --min-angle bound.
    for (const char* line : {"7 domains meshed: ", "(6-node)", "angles: smallest 2",
                             "below 28 deg: 0 of ", "time: ", "written: plate.msh"})
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
    // rfind with position 0 acts as a starts-with test: the file must begin with the Gmsh 4.1
    // ASCII header, whose 8 is the size of a double.
    EXPECT_EQ(zel::test::ReadWholeFile("plate.msh").rfind("$MeshFormat\n4.1 0 8\n", 0), 0u);
    const std::string svg = zel::test::ReadWholeFile("plate-mesh.svg");
    EXPECT_NE(svg.find("smallest angle"), std::string::npos);

    // A size bound gives more, smaller triangles; the other formats by suffix.
    r = zel::test::RunTool(
        {"domain", "mesh", kPlate, "--layer", "OUTLINE", "--size", "4", "--out", "plate.vtu"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The .vtu suffix alone chooses the format, and the file must carry a data array named
    // "quality".
    EXPECT_NE(zel::test::ReadWholeFile("plate.vtu").find("Name=\"quality\""), std::string::npos);
    r = zel::test::RunTool({"domain", "mesh", kPlate, "--max-area", "2", "--out", "plate.txt"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The .txt table starts with its own header and records order 1 by default, since no --order
    // is given here.
    EXPECT_EQ(zel::test::ReadWholeFile("plate.txt").rfind("# zel mesh table 1\norder 1\n", 0), 0u);
}

TEST(MeshCommand, RefusesWrongArgumentsAndDrawingsWithoutDomains) {
    std::ofstream("open.txt") << "1 0 0 1 0\n2 1 0 1 1\n";  // two lines, nothing closed
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    };
    // Each case is appended after "domain mesh <plate>". Invalid option values exit 2, while a
    // write to a missing directory exits 1 with "cannot write".
    const Case cases[] = {
        {{"--order", "3"}, 2, "--order needs 1 or 2"},
        {{"--min-angle", "70"}, 2, "--min-angle needs degrees from 0 to 60"},
        {{"--max-area", "1", "--size", "2"}, 2, "exclude each other"},
        {{"--out", "plate.stl"}, 2, "ending in .msh, .vtu or .txt"},
        {{"--size", "0"}, 2, "--size needs a length > 0"},
        {{"--svg"}, 2, "--svg needs a value"},
        {{"--out", "no/such/dir/plate.msh"}, 1, "cannot write"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"domain", "mesh", kPlate};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = zel::test::RunTool(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.says << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
    // The open drawing is read without complaint but holds no closed domain, which gives exit 1.
    // Adding --chord to this non-DXF input is instead an argument error with exit 2.
    auto r = zel::test::RunTool({"domain", "mesh", "open.txt"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("no closed domain to mesh"), std::string::npos) << r.output;
    r = zel::test::RunTool({"domain", "mesh", "open.txt", "--chord", "0.1"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("--chord applies to DXF drawings"), std::string::npos) << r.output;
}

}  // namespace
