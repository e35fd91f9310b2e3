#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/run_tool.h"
#include "zel/unit/MUnitCtrl.h"

using zel::test::RunTool;

TEST(UnitsCommand, ListPrintsEveryCodeWithTheControllersLabelsAndFactors) {
    auto r = RunTool({"units", "list", "--system", "3", "--neutral", "m"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    zel::lib::MUnitCtrl c(nullptr);
    c.SetNeutralUnit(2);
    c.Initialize(3);
    std::istringstream in(r.output);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "code\tlabel\tlegend\tfactor");
    int rows = 0;
    while (std::getline(in, line)) {
        zel::CString label, legend;
        const bool has = c.GetUnitSystem(rows, label);
        c.GetUnitSystem4Legend(rows, legend);
        char factor[64];
        std::snprintf(factor, sizeof factor, "%.12g", c.GetConvertFactorCurrent(rows));
        EXPECT_EQ(line, std::to_string(rows) + "\t" + (has ? label.str() : "-") + "\t" + legend.str() + "\t" + factor);
        ++rows;
    }
    EXPECT_EQ(rows, 96);
}

TEST(UnitsCommand, ConvertBetweenSystems) {
    auto r = RunTool({"units", "convert", "2.5", "--code", "1", "--from-system", "1", "--to-system", "5"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, "2.5 m = 98.4251968504 in\n");
    r = RunTool({"units", "convert", "-1e3", "--neutral", "m", "--to-system", "4", "--code", "2", "--from-system", "0"});
    EXPECT_EQ(r.output, "-1000 N = -101.971621298 kgf\n");
    r = RunTool({"units", "convert", "7", "--code", "81", "--from-system", "2", "--to-system", "2"});
    EXPECT_EQ(r.output, "7 W = 7 W\n");
}

TEST(UnitsCommand, BadArgumentsExitWithTwo) {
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
    EXPECT_EQ(RunTool({"units", "convert", "--help"}).exitCode, 0);
    EXPECT_EQ(RunTool({"units", "--help"}).exitCode, 0);
}
