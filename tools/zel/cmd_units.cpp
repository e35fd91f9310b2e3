// zel units: the quantity codes of the unit controller, their labels and
// factors, and conversions between the predefined unit systems.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "args.h"
#include "command.h"
#include "zel/platform/codepage.h"
#include "zel/unit/MUnitCtrl.h"

namespace {

using zel::CString;
using zel::lib::MUnitCatalog;
using zel::lib::MUnitCtrl;

// Implements the units command on top of MUnitCtrl. Run splits off the verb; List and Convert each
// read their arguments through ParseOptions into an Options record and set up a controller with
// Init. List walks every quantity code, printing the name from kQuantityNames beside the
// controller's label, legend and current factor, with labels passed through Displayed. Convert
// initialises the controller in the source system, switches it to the target system and prints the
// value before and after.
const char kUsage[] =
    "usage: zel units list [--system N] [--neutral mm|m]\n"
    "       zel units convert VALUE --code N --from-system A --to-system B [--neutral mm|m]\n"
    "\n"
    "Unit systems (force, length, mass, time, heat):\n"
    "  0  N    mm  kg   sec  J        3  lbf  ft  lbm  sec  Btu\n"
    "  1  N    m   kg   sec  J        4  kgf  cm  kg   sec  J\n"
    "  2  N    mm  ton  sec  J        5  lbf  in  lbm  sec  Btu\n"
    "\n"
    "  list     prints every quantity code (0..95) with its quantity, label, legend\n"
    "           label and the factor from the system's unit to the internal unit\n"
    "           (default system 0)\n"
    "  convert  converts VALUE of quantity code N from system A to system B\n"
    "\n"
    "--neutral chooses the internal length unit (default mm).\n"
    "\n"
    "Exit codes: 0 done, 2 bad arguments.\n";

const char kListUsage[] =
    "usage: zel units list [--system N] [--neutral mm|m]\n\n"
    "Prints code, quantity, label, legend label and current factor of every\n"
    "quantity code, tab-separated; '-' stands for a code without a label or\n"
    "legend. Powers and products are written one way throughout: mm², N·mm\n"
    "when the code page is UTF-8, else mm^2, N*mm.\n";

// What each quantity code measures, by its unit.
const char* const kQuantityNames[MUnitCatalog::kCodeCount] = {
    "no unit", "length", "force", "acceleration", "angle in degrees", "angle in radians",
    "temperature", "no unit", "no unit", "area", "volume", "second moment of area", "moment",
    "moment per length", "force per length", "rotational stiffness", "force per radian", "stress",
    "force per volume", "thermal expansion coefficient", "time",
    "acceleration (per second squared)", "velocity", "mass", "mass moment of inertia",
    "mass per length", "mass per area", "frequency in cycles per second", "rate (per time)",
    "force rate", "moment rate", "acceleration rate", "angular velocity", "warping constant",
    "hours", "days", "heat (energy)", "specific heat", "volume flow rate",
    "heat transfer coefficient", "thermal conductivity", "heat generation per volume",
    "area per force", "strain per stress", "curvature (per length)", "damping per length",
    "rotational damping", "time per length", "density", "angular acceleration", "minutes",
    "volume flow per area", "volume flow per length", "area per time", "velocity",
    "frequency (per time)", "damping coefficient", "rotational damping coefficient", "time",
    "acceleration in Gal", "frequency in Hz", "memory size", "force times area", "force squared",
    "angular velocity", "acceleration; angular acceleration", "damping per area",
    "damping per volume", "volume per hour", "per area", "damping per volume", "mass times length",
    "revolutions per time", "revolutions per time squared", "heat per hour",
    "heat per hour and area", "heat flow per temperature", "heat flux", "heat flow per volume",
    "radiation coefficient", "heat per volume", "power", "time in brackets",
    "surface heat transfer coefficient", "moment per volume and [t]", "moment per length and [t]",
    "cycles per time", "velocity squared", "volume per force", "temperature gradient",
    "mass per length", "dynamic viscosity", "time squared per area", "mass per time cubed",
    "jerk (length per time cubed)", "area per length",
};

// A label as the list shows it: in UTF-8 with superscript powers and the
// multiplication dot, or, in any other code page, in ASCII (^2, *), so that
// labels and legends (which the library writes with ^ and *) read alike.
std::string Displayed(const CString& label) {
    namespace zp = zel::platform;
    // The code treats labels as text in the active code page, using them unchanged only when that
    // page is UTF-8.
    const bool utf8 = zp::GetACP() == zp::CP_UTF8;
    std::string text = label.str();
    // In any other code page the label is first converted to UTF-8 so the superscript forms below
    // can be matched.
    if (!utf8) zp::ConvertCodePage(zp::GetACP(), zp::CP_UTF8, label.str(), text, zp::ConvertMode::Replace);
    // Each row pairs an ASCII form with its UTF-8 form; which way it is replaced follows the code
    // page.
    static const char* const kForms[][2] = {{"^2", "\u00b2"}, {"^3", "\u00b3"}, {"^4", "\u2074"},
                                            {"^6", "\u2076"}, {"*", "\u00b7"}};
    for (const auto& form : kForms) {
        // With UTF-8, N*mm^2 becomes N·mm²; otherwise any ² or · is turned back into ^2 or *.
        const std::string from = utf8 ? form[0] : form[1], to = utf8 ? form[1] : form[0];
        // The search resumes past the inserted text, so a replacement is never rescanned.
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }
    return text;
}
const char kConvertUsage[] =
    "usage: zel units convert VALUE --code N --from-system A --to-system B [--neutral mm|m]\n\n"
    "Converts VALUE of quantity code N (0..95) from unit system A to B (0..5) and\n"
    "prints both with their labels.\n";

struct Options {
    // -1 in code, from and to marks an option not given, which Convert checks; system defaults to
    // 0 and the neutral unit to millimetres.
    int system = 0, code = -1, from = -1, to = -1, neutral = MUnitCatalog::kNeutralMillimetre;
    std::string value;
};

// Reads "--name value" pairs and at most one positional argument; returns
// 0 or the usage error's exit code.
int ParseOptions(const std::vector<std::string>& a, bool positional, bool list, Options& o) {
    for (size_t i = 0; i < a.size(); ++i) {
        const std::string& k = a[i];
        // Anything not starting with -- is positional, so a negative VALUE such as -5 is read as
        // VALUE, not as an option.
        if (k.rfind("--", 0) != 0) {
            // List takes no positional argument and Convert at most one.
            if (!positional || !o.value.empty()) return zel::tool::UsageError("units", "unexpected argument '" + k + "'");
            o.value = k;
            continue;
        }
        // Every option takes a value, so a trailing option name is an error.
        if (i + 1 == a.size()) return zel::tool::UsageError("units", k + " needs a value");
        const std::string& v = a[++i];
        int* target = nullptr;
        // The accepted range defaults to the system numbers 0..kSystemTypeCount-1; only --code
        // switches it to 0..kCodeCount-1.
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
        // list decides which options apply: List accepts only --system, Convert only --code,
        // --from-system and --to-system, and the rest fall to the unknown-option error. A repeated
        // option keeps its last value.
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

// Both verbs go through here, so the neutral unit is always set before Initialize selects the
// system.
void Init(MUnitCtrl& c, int neutral, int system) {
    c.SetNeutralUnit(neutral);
    c.Initialize(system);
}

int List(const std::vector<std::string>& a) {
    Options o;
    if (int rc = ParseOptions(a, false, true, o)) return rc;
    MUnitCtrl c(nullptr);
    Init(c, o.neutral, o.system);
    std::printf("code\tquantity\tlabel\tlegend\tfactor\n");
    // Codes run up to kCodeCount-1, the same bound as kQuantityNames, so each code has a name.
    for (int code = 0; code < MUnitCatalog::kCodeCount; ++code) {
        CString label, legend;
        // A code counts as labelled only if GetUnitSystem returns nonzero and the label is
        // non-empty; a legend of None counts as absent; either gap prints as '-'.
        const bool has = c.GetUnitSystem(code, label) != 0 && !label.IsEmpty();
        c.GetUnitSystem4Legend(code, legend);
        const bool hasLegend = !legend.IsEmpty() && legend != CString("None");
        std::printf("%d\t%s\t%s\t%s\t%.12g\n", code, kQuantityNames[code], has ? Displayed(label).c_str() : "-",
                    hasLegend ? Displayed(legend).c_str() : "-", c.GetConvertFactorCurrent(code));
    }
    return 0;
}

int Convert(const std::vector<std::string>& a) {
    Options o;
    if (int rc = ParseOptions(a, true, false, o)) return rc;
    if (o.value.empty()) return zel::tool::UsageError("units", "convert needs VALUE");
    // -1 left in any of the three fields means that option never appeared; their ranges were
    // already checked in ParseOptions.
    if (o.code < 0 || o.from < 0 || o.to < 0)
        return zel::tool::UsageError("units", "convert needs --code, --from-system and --to-system");
    double v = 0;
    if (!zel::tool::ParseNumber(o.value, v))
        return zel::tool::UsageError("units", "VALUE must be a finite number, not '" + o.value + "'");

    // Enter the value in system A, switch to B and re-express it there.
    MUnitCtrl c(nullptr);
    Init(c, o.neutral, o.from);
    CString from, to;
    // The source label must be read before SetUnitSystemType switches the controller to system B.
    c.GetUnitSystem(o.code, from);
    c.SetUnitSystemType(o.to, 0);
    c.GetUnitSystem(o.code, to);
    // When A equals B the value is echoed without calling the conversion.
    const double r = o.from == o.to ? v : c.ConvertUnitDataPrevious(o.code, v);
    std::printf("%.12g %s = %.12g %s\n", v, from.GetString(), r, to.GetString());
    return 0;
}

int Run(const std::vector<std::string>& args) {
    if (args.empty()) return zel::tool::UsageError("units", "missing verb (list or convert)");
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    const bool help = zel::tool::WantsHelp(rest);
    // Help is checked on the verb's own arguments and prints that verb's short usage with exit 0.
    if (args[0] == "list") return help ? (std::printf("%s", kListUsage), 0) : List(rest);
    if (args[0] == "convert") return help ? (std::printf("%s", kConvertUsage), 0) : Convert(rest);
    return zel::tool::UsageError("units", "unknown verb '" + args[0] + "'");
}

zel::tool::Command::Registrar reg{
    {"units", "list quantity codes with labels and factors; convert between unit systems", kUsage, Run}};

}  // namespace
