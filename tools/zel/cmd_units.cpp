// zel units: the quantity codes of the unit controller, their labels and
// factors, and conversions between the predefined unit systems.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "args.h"
#include "command.h"
#include "zel/unit/MUnitCtrl.h"

namespace {

using zel::CString;
using zel::lib::MUnitCatalog;
using zel::lib::MUnitCtrl;

const char kUsage[] =
    "usage: zel units list [--system N] [--neutral mm|m]\n"
    "       zel units convert VALUE --code N --from-system A --to-system B [--neutral mm|m]\n"
    "\n"
    "Unit systems (force, length, mass, time, heat):\n"
    "  0  N    mm  kg   sec  J        3  lbf  ft  lbm  sec  Btu\n"
    "  1  N    m   kg   sec  J        4  kgf  cm  kg   sec  J\n"
    "  2  N    mm  ton  sec  J        5  lbf  in  lbm  sec  Btu\n"
    "\n"
    "  list     prints every quantity code (0..95) with its label, legend label\n"
    "           and the factor from the system's unit to the internal unit\n"
    "           (default system 0)\n"
    "  convert  converts VALUE of quantity code N from system A to system B\n"
    "\n"
    "--neutral chooses the internal length unit (default mm).\n"
    "\n"
    "Exit codes: 0 done, 2 bad arguments.\n";

const char kListUsage[] =
    "usage: zel units list [--system N] [--neutral mm|m]\n\n"
    "Prints code, label, legend label and current factor of every quantity code,\n"
    "tab-separated; '-' stands for a code without a label.\n";
const char kConvertUsage[] =
    "usage: zel units convert VALUE --code N --from-system A --to-system B [--neutral mm|m]\n\n"
    "Converts VALUE of quantity code N (0..95) from unit system A to B (0..5) and\n"
    "prints both with their labels.\n";

struct Options {
    int system = 0, code = -1, from = -1, to = -1, neutral = MUnitCatalog::kNeutralMillimetre;
    std::string value;
};

// Reads "--name value" pairs and at most one positional argument; returns
// 0 or the usage error's exit code.
int ParseOptions(const std::vector<std::string>& a, bool positional, bool list, Options& o) {
    for (size_t i = 0; i < a.size(); ++i) {
        const std::string& k = a[i];
        if (k.rfind("--", 0) != 0) {
            if (!positional || !o.value.empty()) return zel::tool::UsageError("units", "unexpected argument '" + k + "'");
            o.value = k;
            continue;
        }
        if (i + 1 == a.size()) return zel::tool::UsageError("units", k + " needs a value");
        const std::string& v = a[++i];
        int* target = nullptr;
        int hi = MUnitCatalog::kSystemTypeCount - 1;
        if (k == "--neutral") {
            if (v == "mm")
                o.neutral = MUnitCatalog::kNeutralMillimetre;
            else if (v == "m")
                o.neutral = MUnitCatalog::kNeutralMetre;
            else
                return zel::tool::UsageError("units", "--neutral takes mm or m, not '" + v + "'");
            continue;
        }
        if (list && k == "--system") target = &o.system;
        if (!list && k == "--code") target = &o.code, hi = MUnitCatalog::kCodeCount - 1;
        if (!list && k == "--from-system") target = &o.from;
        if (!list && k == "--to-system") target = &o.to;
        if (!target) return zel::tool::UsageError("units", "unknown option '" + k + "'");
        if (!zel::tool::ParseInteger(v, 0, hi, *target))
            return zel::tool::UsageError("units", k + " takes " + zel::tool::IntegerRange(0, hi) + ", not '" + v + "'");
    }
    return 0;
}

void Init(MUnitCtrl& c, int neutral, int system) {
    c.SetNeutralUnit(neutral);
    c.Initialize(system);
}

int List(const std::vector<std::string>& a) {
    Options o;
    if (int rc = ParseOptions(a, false, true, o)) return rc;
    MUnitCtrl c(nullptr);
    Init(c, o.neutral, o.system);
    std::printf("code\tlabel\tlegend\tfactor\n");
    for (int code = 0; code < MUnitCatalog::kCodeCount; ++code) {
        CString label, legend;
        const bool has = c.GetUnitSystem(code, label) != 0;
        c.GetUnitSystem4Legend(code, legend);
        std::printf("%d\t%s\t%s\t%.12g\n", code, has ? label.GetString() : "-", legend.GetString(),
                    c.GetConvertFactorCurrent(code));
    }
    return 0;
}

int Convert(const std::vector<std::string>& a) {
    Options o;
    if (int rc = ParseOptions(a, true, false, o)) return rc;
    if (o.value.empty()) return zel::tool::UsageError("units", "convert needs VALUE");
    if (o.code < 0 || o.from < 0 || o.to < 0)
        return zel::tool::UsageError("units", "convert needs --code, --from-system and --to-system");
    double v = 0;
    if (!zel::tool::ParseNumber(o.value, v))
        return zel::tool::UsageError("units", "VALUE must be a finite number, not '" + o.value + "'");

    // Enter the value in system A, switch to B and re-express it there.
    MUnitCtrl c(nullptr);
    Init(c, o.neutral, o.from);
    CString from, to;
    c.GetUnitSystem(o.code, from);
    c.SetUnitSystemType(o.to, 0);
    c.GetUnitSystem(o.code, to);
    const double r = o.from == o.to ? v : c.ConvertUnitDataPrevious(o.code, v);
    std::printf("%.12g %s = %.12g %s\n", v, from.GetString(), r, to.GetString());
    return 0;
}

int Run(const std::vector<std::string>& args) {
    if (args.empty()) return zel::tool::UsageError("units", "missing verb (list or convert)");
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    const bool help = zel::tool::WantsHelp(rest);
    if (args[0] == "list") return help ? (std::printf("%s", kListUsage), 0) : List(rest);
    if (args[0] == "convert") return help ? (std::printf("%s", kConvertUsage), 0) : Convert(rest);
    return zel::tool::UsageError("units", "unknown verb '" + args[0] + "'");
}

zel::tool::Command::Registrar reg{
    {"units", "list quantity codes with labels and factors; convert between unit systems", kUsage, Run}};

}  // namespace
