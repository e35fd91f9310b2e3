/*
 * Runs the units command of the tool and checks its output against the unit controller. list
 * prints a header and one tab-separated row per code, and convert prints one line with both values
 * and their labels. Bad arguments exit with 2 and a message that starts with the command name.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/run_tool.h"
#include "zel/unit/MUnitCtrl.h"

using zel::test::RunTool;

// Every code with its quantity, its label and legend written one way (UTF-8
// powers and dots, "-" where there is none, never "None") and the
// controller's factor.
TEST(UnitsCommand, ListPrintsEveryCodeWithItsQuantityLabelsAndFactor) {
    // System 3 on neutral m must match a controller set up the same way, with neutral index 2 and
    // then Initialize(3).
    auto r = RunTool({"units", "list", "--system", "3", "--neutral", "m"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    zel::lib::MUnitCtrl c(nullptr);
    c.SetNeutralUnit(2);
    c.Initialize(3);
    std::istringstream in(r.output);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "code\tquantity\tlabel\tlegend\tfactor");
    std::vector<std::vector<std::string>> rows;
    while (std::getline(in, line)) {
        std::vector<std::string> cols;
        std::istringstream fields(line);
        for (std::string f; std::getline(fields, f, '\t');) cols.push_back(f);
        ASSERT_EQ(cols.size(), 5u) << line;
        // Rows must run in order from 0, with the code equal to the row index.
        const int code = static_cast<int>(rows.size());
        EXPECT_EQ(cols[0], std::to_string(code));
        EXPECT_FALSE(cols[1].empty()) << line;
        for (int k : {2, 3}) {
            EXPECT_FALSE(cols[k].empty()) << line;
            EXPECT_EQ(cols[k].find_first_of("^*"), std::string::npos) << line;
            EXPECT_NE(cols[k], "None") << line;
        }
        char factor[64];
        // The factor is compared as text printed with %.12g, so the tool must print it with twelve
        // significant digits as well.
        std::snprintf(factor, sizeof factor, "%.12g", c.GetConvertFactorCurrent(code));
        EXPECT_EQ(cols[4], factor) << line;
        rows.push_back(cols);
    }
    // Codes 0..95 give 96 rows.
    ASSERT_EQ(rows.size(), 96u);
    const struct {
        int code;
        const char *quantity, *label, *legend;
    } spots[] = {{0, "no unit", "-", "-"},           {9, "area", "ft\u00b2", "-"},
                 {11, "second moment of area", "ft\u2074", "-"},
                 {12, "moment", "lbf\u00b7ft", "lbf\u00b7ft"},
                 {17, "stress", "lbf/ft\u00b2", "lbf/ft\u00b2"}};
    for (const auto& s : spots) {
        EXPECT_EQ(rows[s.code][1], s.quantity);
        EXPECT_EQ(rows[s.code][2], s.label);
        EXPECT_EQ(rows[s.code][3], s.legend);
    }
}

TEST(UnitsCommand, ConvertBetweenSystems) {
    // 2.5 m in inches is 2.5 / 0.0254 = 98.4251968504.
    auto r = RunTool({"units", "convert", "2.5", "--code", "1", "--from-system", "1", "--to-system", "5"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, "2.5 m = 98.4251968504 in\n");
    // Options may come in any order. -1000 N / 9.80665 = -101.971621298 kgf.
    r = RunTool({"units", "convert", "-1e3", "--neutral", "m", "--to-system", "4", "--code", "2", "--from-system", "0"});
    EXPECT_EQ(r.output, "-1000 N = -101.971621298 kgf\n");
    // With the same system on both sides, the value and the label pass through unchanged.
    r = RunTool({"units", "convert", "7", "--code", "81", "--from-system", "2", "--to-system", "2"});
    EXPECT_EQ(r.output, "7 W = 7 W\n");
}

TEST(UnitsCommand, BadArgumentsExitWithTwo) {
    // In order, the cases are: no subcommand, an unknown subcommand, a system past 5, an option
    // without a value, an unknown neutral unit, an option that list does not take, a code past 95,
    // a non-number, nan, no target system, no value, and two values.
    const std::vector<std::vector<std::string>> bad = {
        {"units"},
        {"units", "frobnicate"},
        {"units", "list", "--system", "6"},
        {"units", "list", "--system"},
        {"units", "list", "--neutral", "km"},
        {"units", "list", "--code", "1"},
        {"units", "convert", "1", "--code", "96", "--from-system", "0", "--to-system", "1"},
        {"units", "convert", "abc", "--code", "1", "--from-system", "0", "--to-system", "1"},
        {"units", "convert", "nan", "--code", "1", "--from-system", "0", "--to-system", "1"},
        {"units", "convert", "1", "--code", "1", "--from-system", "0"},
        {"units", "convert", "--code", "1", "--from-system", "0", "--to-system", "1"},
        {"units", "convert", "1", "2", "--code", "1", "--from-system", "0", "--to-system", "1"},
    };
    for (const auto& args : bad) {
        auto r = RunTool(args);
        EXPECT_EQ(r.exitCode, 2) << args.back() << ": " << r.output;
        EXPECT_NE(r.output.find("zel units:"), std::string::npos) << r.output;
    }
    // Help exits with 0, both for the command and for convert.
    EXPECT_EQ(RunTool({"units", "convert", "--help"}).exitCode, 0);
    EXPECT_EQ(RunTool({"units", "--help"}).exitCode, 0);
}
