// Every quantity code against a table written out by hand from the unit
// lists: labels, current, previous and target-unit factors and legend
// labels in several unit systems and both neutral length units.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "zel/message/symbol_chars.h"
#include "zel/unit/MUnitCtrl.h"

namespace {

using zel::lib::MUnitCtrl;

// The unit lists, indexed as T_UNIT_INDEX indexes them.
const char* kLenName[] = {"mm", "cm", "m", "in", "ft"};
// Millimetres per length unit, indexed in the same order as kLenName; for example "in" is 25.4.
const double kLenMm[] = {1.0, 10.0, 1000.0, 25.4, 304.8};
// Force in newtons per unit. Mass (kg), heat (J) and time (sec) below follow the same scheme.
const char* kForceName[] = {"kgf", "tonf", "N", "kN", "lbf", "kips"};
const double kForce[] = {9.80665, 9806.65, 1.0, 1000.0, 4.448223, 4448.223};
// Mass names and factors use the same index positions as the force list, which is why kg and ton
// appear twice.
const char* kMassName[] = {"kg", "ton", "kg", "ton", "lbm", "kip"};
const double kMass[] = {1.0, 1000.0, 1.0, 1000.0, 0.45359237, 453.59237};
const char* kHeatName[] = {"cal", "kcal", "J", "Btu", "kJ"};
const double kHeat[] = {4.186, 4186.0, 1.0, 1055.0, 1000.0};
const char* kTimeName[] = {"sec", "min", "hr"};
const double kTime[] = {1.0, 60.0, 3600.0};

// Indices into the unit lists above, one for each kind of unit.
struct Units {
    int force, length, mass, time, heat;
};

// The size of one chosen unit of each kind in base terms. L is in millimetres or in metres,
// depending on the neutral unit.
struct Base {
    double L, F, M, H, T;
};

Base BaseOf(const Units& u, int neutral) {
    return {kLenMm[u.length] / (neutral == 2 ? 1000.0 : 1.0), kForce[u.force], kMass[u.mass], kHeat[u.heat],
            kTime[u.time]};
}

using F = std::function<double(const Base&)>;

// The expected results for one quantity code. The label and legend templates use placeholders that
// Variant and Fill expand for a given unit system.
struct Code {
    F current;  // null: same as target
    F target;
    const char* label;  // null: no label; "|" separates J-sec | kJ-sec | other
    const char* legend;
};

// clang-format off
#define L_ b.L
// Short names for the Base fields, so each table entry reads like a formula.
#define F_ b.F
#define M_ b.M
#define H_ b.H
#define T_ b.T
// Wraps an expression into a lambda over Base. The cast makes plain constants such as 1 or 60
// return doubles, and (void)b silences the unused-parameter warning for those constants.
#define FX(e) [](const Base& b) { (void)b; return static_cast<double>(e); }
// Row i holds code i. For example, code 3 in system type 3 (ft, sec) expects a current factor of
// 304.8 / 1 / 1. Rows such as 20 apply the time factor only to the current factor and leave the
// target at 1.
const Code kCodes[96] = {
    /*  0 */ {FX(1), FX(1), nullptr, "None"},
    /*  1 */ {FX(L_), FX(L_), "{L}", "{L}"},
    /*  2 */ {FX(F_), FX(F_), "{F}", "{F}"},
    /*  3 */ {FX(L_ / T_ / T_), FX(L_), "{L}/{T}{2}", "{L}/{T}^2"},
    /*  4 */ {FX(1), FX(1), "[deg]", "None"},
    /*  5 */ {FX(1), FX(1), "[rad]", "[rad]"},
    /*  6 */ {FX(1), FX(1), "[T]", "[T]"},
    /*  7 */ {FX(1), FX(1), nullptr, "None"},
    /*  8 */ {FX(1), FX(1), nullptr, "None"},
    /*  9 */ {FX(L_ * L_), FX(L_ * L_), "{L}{2}", "None"},
    /* 10 */ {FX(L_ * L_ * L_), FX(L_ * L_ * L_), "{L}{3}", "None"},
    /* 11 */ {FX(L_ * L_ * L_ * L_), FX(L_ * L_ * L_ * L_), "{L}{4}", "None"},
    /* 12 */ {FX(F_ * L_), FX(F_ * L_), "{F}{x}{L}", "{F}*{L}"},
    /* 13 */ {FX(F_), FX(F_), "{F}{x}{L}/{L}", "{F}*{L}/{L}"},
    /* 14 */ {FX(F_ / L_), FX(F_ / L_), "{F}/{L}", "{F}/{L}"},
    /* 15 */ {FX(F_ * L_), FX(F_ * L_), "{F}{x}{L}/[rad]", "None"},
    /* 16 */ {FX(F_), FX(F_), "{F}/[rad]", "None"},
    /* 17 */ {FX(F_ / L_ / L_), FX(F_ / L_ / L_), "{F}/{L}{2}", "{F}/{L}^2"},
    /* 18 */ {FX(F_ / L_ / L_ / L_), FX(F_ / L_ / L_ / L_), "{F}/{L}{3}", "None"},
    /* 19 */ {FX(1), FX(1), "1/[T]", "None"},
    /* 20 */ {FX(T_), FX(1), "{T}", "None"},
    /* 21 */ {FX(L_), FX(L_), "{L}/sec{2}", "None"},
    /* 22 */ {FX(L_ / T_), FX(L_), "{L}/{T}", "{L}/{T}"},
    /* 23 */ {FX(M_), FX(M_), "{M}", "None"},
    /* 24 */ {FX(M_ * L_ * L_), FX(M_ * L_ * L_), "{M}{x}{L}{2}", "None"},
    /* 25 */ {FX(M_ / L_), FX(M_ / L_), "{M}/{L}", "None"},
    /* 26 */ {FX(M_ / L_ / L_), FX(M_ / L_ / L_), "{M}/{L}{2}", "None"},
    /* 27 */ {FX(1), FX(1), "[cps]", "None"},
    /* 28 */ {FX(1 / T_), FX(1), "1/{T}", "None"},
    /* 29 */ {FX(F_ / T_), FX(F_), "{F}/{T}", "None"},
    /* 30 */ {FX(F_ * L_ / T_), FX(F_ * L_), "{F}{x}{L}/{T}", "None"},
    /* 31 */ {FX(L_ / T_), FX(L_), "{L}/sec{2}/{T}", "None"},
    /* 32 */ {FX(1 / T_), FX(1), "[rad]/{T}", "[rad]/{T}"},
    /* 33 */ {FX(L_ * L_ * L_ * L_ * L_ * L_), FX(L_ * L_ * L_ * L_ * L_ * L_), "{L}{6}", "None"},
    /* 34 */ {FX(1), FX(1), "hr", "None"},
    /* 35 */ {FX(1), FX(1), "day", "None"},
    /* 36 */ {FX(H_), FX(H_), "{H}", "{H}"},
    /* 37 */ {FX(H_ / M_), FX(H_ / M_), "{H}/({M}{x}[T])", "None"},
    /* 38 */ {FX(L_ * L_ * L_ / T_), FX(L_ * L_ * L_), "{L}{3}/{T}", "{L}^3/{T}"},
    /* 39 */ {FX(H_ / L_ / L_), FX(H_ / L_ / L_), "W/({L}{2}{x}[T])|kW/({L}{2}{x}[T])|{H}/({L}{2}{x}{T}{x}[T])", "None"},
    /* 40 */ {FX(H_ / L_ / T_), FX(H_ / L_ / T_), "W/({L}{x}[T])|kW/({L}{x}[T])|{H}/({L}{x}{T}{x}[T])", "{H}/({L}*hr*[T])"},
    /* 41 */ {FX(H_ / L_ / L_ / L_), FX(H_ / L_ / L_ / L_), "W/{L}{3}|kW/{L}{3}|{H}/({L}{3}{x}{T})", "None"},
    /* 42 */ {FX(L_ * L_ / F_), FX(L_ * L_ / F_), "{L}{2}/{F}", "None"},
    /* 43 */ {FX(L_ * L_ / F_), FX(L_ * L_ / F_), "{L}/{L}/{F}/{L}{2}", "None"},
    /* 44 */ {FX(1 / L_), FX(1 / L_), "1/{L}", "1/{L}"},
    /* 45 */ {FX(F_ / L_), FX(F_ / L_), "{F}{x}{T}/{L}", "None"},
    /* 46 */ {FX(F_ * L_), FX(F_ * L_), "{F}{x}{L}{x}{T}/[rad]", "None"},
    /* 47 */ {FX(1 / L_), FX(1 / L_), "{T}/{L}", "None"},
    /* 48 */ {FX(M_ / L_ / L_ / L_), FX(M_ / L_ / L_ / L_), "{M}/{L}{3}", "None"},
    /* 49 */ {FX(1 / T_ / T_), FX(1), "[rad]/{T}{2}", "[rad]/{T}^2"},
    /* 50 */ {FX(60), FX(1), "min", "None"},
    /* 51 */ {FX(L_), FX(L_), "{L}{3}/{T}/{L}{2}", "None"},
    /* 52 */ {FX(L_ * L_), FX(L_ * L_), "{L}{3}/{T}/{L}", "None"},
    /* 53 */ {FX(L_ * L_ / T_), FX(L_ * L_), "{L}{2}/{T}", "None"},
    /* 54 */ {FX(L_ / T_), FX(L_), "{L}/{T}", "None"},
    /* 55 */ {FX(1 / T_), FX(1), "1/{T}", "None"},
    /* 56 */ {FX(F_ * T_ / L_), FX(F_ * T_ / L_), "{F}{x}{T}/{L}", "None"},
    /* 57 */ {FX(F_ * L_ * T_), FX(F_ * L_ * T_), "{F}{x}{L}{x}{T}/[rad]", "None"},
    /* 58 */ {FX(T_), FX(1), "{T}", "None"},
    /* 59 */ {FX(L_ / 100), FX(L_ / 100), "Gal", "None"},
    /* 60 */ {FX(1), FX(1), "Hz", "None"},
    /* 61 */ {FX(1), FX(1), "MB", "None"},
    /* 62 */ {FX(F_ * L_ * L_), FX(F_ * L_ * L_), "{F}{x}{L}{2}", "None"},
    /* 63 */ {FX(F_ * F_), FX(F_ * F_), "{F}{2}", "None"},
    /* 64 */ {FX(1 / T_), FX(1), "[rad]/{T}", "[rad]/{T}"},
    /* 65 */ {FX(1 / T_ / T_), FX(1), "{L}/sec{2}; [rad]/{T}{2}", "[rad]/{T}^2"},
    /* 66 */ {FX(F_ / L_ / L_), FX(F_ / L_ / L_), "{F}{x}{T}/{L}{2}", "{F}*{T}/{L}^2"},
    /* 67 */ {FX(F_ / L_ / L_ / L_), FX(F_ / L_ / L_ / L_), "{F}{x}{T}/{L}{3}", "None"},
    /* 68 */ {FX(L_ * L_ * L_), FX(L_ * L_ * L_), "{L}{3}/hr", "{L}^3/hr"},
    /* 69 */ {FX(1 / L_ / L_), FX(1 / L_ / L_), "1/{L}{2}", "None"},
    /* 70 */ {FX(F_ / L_ / L_ / L_), FX(F_ / L_ / L_ / L_), "{F}{x}{T}/{L}{3}", "None"},
    /* 71 */ {FX(M_ * L_), FX(M_ * L_), "{M}{x}{L}", "None"},
    /* 72 */ {FX(1 / T_), FX(1), "[rev]/{T}", "None"},
    /* 73 */ {FX(1 / T_ / T_), FX(1), "[rev]/{T}{2}", "None"},
    /* 74 */ {FX(H_), FX(H_), "{H}/hr", "{H}/hr"},
    /* 75 */ {FX(H_ / L_ / L_), FX(H_ / L_ / L_), "{H}/hr/{L}{2}", "{H}/hr/{L}^2"},
    /* 76 */ {FX(H_), FX(H_), "W/[T]|kW/[T]|{H}/{T}{x}[T]", "None"},
    /* 77 */ {FX(H_ / L_ / L_ / T_), FX(H_ / L_ / L_ / T_), "W/{L}{2}|kW/{L}{2}|{H}/({T}{x}{L}{2})", "W/{L}^2|{H}/{T}/{L}^2|{H}/{T}/{L}^2"},
    /* 78 */ {FX(H_ / L_ / L_ / L_ / T_), FX(H_ / L_ / L_ / L_ / T_), "W/{L}{3}|kW/{L}{3}|{H}/({T}{x}{L}{3})", "None"},
    /* 79 */ {FX(1), FX(1), "W/({L}{2}{x}[T]{4})|kW/({L}{2}{x}[T]{4})|{H}/({T}{x}{L}{2}{x}[T]{4})", "None"},
    /* 80 */ {FX(H_ / L_ / L_ / L_), FX(H_ / L_ / L_ / L_), "{H}/{L}{3}", "{H}/{L}{3}"},
    /* 81 */ {FX(H_ / T_), FX(H_ / T_), "W|kW|{H}/{T}", "None"},
    /* 82 */ {FX(1), FX(1), "[{T}]", "None"},
    /* 83 */ {FX(H_ / L_ / L_ / T_), FX(H_ / L_ / L_ / T_), "W/({L}{2}{x}[T])|kW/({L}{2}{x}[T])|{H}/({T}{x}{L}{2}{x}[T])", "None"},
    /* 84 */ {FX(F_ / L_ / L_), FX(F_ / L_ / L_), "{F}{x}{L}/({L}{3}{x}[t])", "None"},
    /* 85 */ {FX(F_), FX(F_), "{F}{x}{L}/{L}/[t]", "None"},
    /* 86 */ {FX(1), FX(1), "Cycle/{T}", "None"},
    /* 87 */ {FX(L_ * L_ / T_ / T_), FX(L_ * L_), "{L}{2}/{T}{2}", "{L}^2/{T}^2"},
    /* 88 */ {FX(L_ * L_ * L_ / F_), FX(L_ * L_ * L_ / F_), "{L}{3}/{F}", "None"},
    /* 89 */ {FX(1 / L_), FX(1 / L_), "[T]/{L}", "1/{L}"},
    /* 90 */ {FX(M_ / L_), FX(M_ / L_), "{M}/{L}", "None"},
    /* 91 */ {FX(M_ / L_ / T_), FX(M_ / L_ / T_), "{M}/({L}{x}{T})", "None"},
    /* 92 */ {FX(T_ * T_ / L_ / L_), FX(T_ * T_ / L_ / L_), "{T}{2}/{L}{2}", "None"},
    /* 93 */ {FX(M_ / T_ / T_ / T_), FX(M_ / T_ / T_ / T_), "", "None"},
    /* 94 */ {FX(L_ / T_ / T_ / T_), FX(L_ / T_ / T_ / T_), "", "{L}/{T}^2/{T}"},
    /* 95 */ {FX(L_ * L_), FX(L_ * L_), "{L}{2}/{L}", "None"},
};
#undef FX
#undef L_
#undef F_
#undef M_
#undef H_
#undef T_
// clang-format on

// Picks the J-sec, kJ-sec or general form of a "a|b|c" template.
std::string Variant(const std::string& t, const Units& u) {
    // A template without '|' is returned unchanged. Any time unit other than sec selects the third
    // form. With sec, heat J (index 2) selects the first form, kJ (4) the second, and any other
    // heat the third. For example, code 81 "W|kW|{H}/{T}" under {3,2,0,0,4} gives "kW".
    size_t p1 = t.find('|');
    if (p1 == std::string::npos) return t;
    size_t p2 = t.find('|', p1 + 1);
    // Time index 0 is sec, so only second-based systems can use the W and kW forms.
    int v = u.time != 0 ? 2 : u.heat == 2 ? 0 : u.heat == 4 ? 1 : 2;
    if (v == 0) return t.substr(0, p1);
    if (v == 1) return t.substr(p1 + 1, p2 - p1 - 1);
    return t.substr(p2 + 1);
}

// Scans left to right. Where a three-character key such as "{L}" or "{2}" starts, its name or
// symbol is written out; every other character is copied as is. So "{L}/{T}{2}" in m and sec
// becomes "m/sec" followed by the square symbol, and "[rad]" stays literal.
std::string Fill(std::string t, const Units& u) {
    const auto& sc = zel::lib::MSpecialChar::Instance();
    const std::pair<const char*, std::string> subs[] = {
        {"{L}", kLenName[u.length]}, {"{F}", kForceName[u.force]}, {"{M}", kMassName[u.mass]},
        {"{H}", kHeatName[u.heat]},  {"{T}", kTimeName[u.time]},   {"{x}", sc.m_strDot.str()},
        {"{2}", sc.m_strSquare.str()}, {"{3}", sc.m_strCube.str()}, {"{4}", sc.m_strPow4.str()},
        {"{6}", sc.m_strPow6.str()}};
    std::string out;
    for (size_t i = 0; i < t.size();) {
        bool done = false;
        for (const auto& [key, val] : subs)
            if (t.compare(i, 3, key) == 0) {
                out += val;
                i += 3;
                done = true;
                break;
            }
        if (!done) out += t[i++];
    }
    return out;
}

// The tolerance is relative to the expected value. Factors as large as 304.8 to the sixth power
// and as small as 1/304.8 are therefore held to the same number of significant digits.
void ExpectFactor(double got, double want, int code, const char* what) {
    EXPECT_NEAR(got, want, 1e-12 * std::fabs(want)) << what << " factor of code " << code;
}

// One unit system to test. The units field gives the indices that the expected values are computed
// from.
struct System {
    int neutral;
    int type;     // predefined type, or -1 for the units below
    Units units;  // force, length, mass, time, heat
};

// Five predefined systems and two hand-picked ones (kJ with sec; kcal with hr).
const System kSystems[] = {
    {0, 0, {2, 0, 0, 0, 2}},  {2, 1, {2, 2, 0, 0, 2}},  {0, 2, {2, 0, 1, 0, 2}},  {0, 3, {4, 4, 4, 0, 3}},
    {2, 4, {0, 1, 0, 0, 2}},  {0, 5, {4, 3, 4, 0, 3}},  {2, -1, {3, 2, 0, 0, 4}}, {0, -1, {1, 1, 0, 2, 1}},
};

// The predefined form passes only the type. The explicit form passes length, force, heat and time
// but no mass, so the mass index stored in kSystems is what the control must end up using by
// itself.
void Bring(MUnitCtrl& ctrl, const System& s) {
    ctrl.SetNeutralUnit(s.neutral);
    if (s.type >= 0)
        ctrl.Initialize(s.type);
    else
        ctrl.Initialize(s.units.length, s.units.force, s.units.heat, s.units.time);
}

}  // namespace

// For each system, a new control without a document is checked on all 96 codes. GetUnitSystem must
// return 1 exactly when the table has a label, including the empty labels of codes 93 and 94. The
// legend call must always return 1, with "None" expected as literal text.
TEST(UnitCodes, LabelsLegendsAndCurrentFactorsOfEveryCode) {
    for (const System& s : kSystems) {
        SCOPED_TRACE("neutral " + std::to_string(s.neutral) + " type " + std::to_string(s.type));
        MUnitCtrl ctrl(nullptr);
        Bring(ctrl, s);
        const Base b = BaseOf(s.units, s.neutral);
        for (int code = 0; code < 96; ++code) {
            const Code& c = kCodes[code];
            // Current factors depend on the time unit as well, while target factors do not (see
            // TargetUnitFactorsOfEveryCode).
            ExpectFactor(ctrl.GetConvertFactorCurrent(code), c.current(b), code, "current");
            zel::CString label;
            EXPECT_EQ(ctrl.GetUnitSystem(code, label), c.label ? 1 : 0) << code;
            EXPECT_EQ(label.str(), c.label ? Fill(Variant(c.label, s.units), s.units) : "") << code;
            zel::CString legend;
            EXPECT_EQ(ctrl.GetUnitSystem4Legend(code, legend), 1);
            EXPECT_EQ(legend.str(), Fill(Variant(c.legend, s.units), s.units)) << code;
        }
    }
}

TEST(UnitCodes, PreviousFactorsReferToTheUnitsBeforeTheLastChange) {
    // Walk through the systems: after each change the previous factors are
    // those of the system before.
    MUnitCtrl ctrl(nullptr);
    ctrl.SetNeutralUnit(0);
    ctrl.Initialize(0);
    Units before = kSystems[0].units;
    for (const System& s : kSystems) {
        // Only the neutral-0 systems (0, 2, 3, 5, 7) are walked, so BaseOf with neutral 0 matches
        // the control. The first step re-applies system 0, so previous and current units are the
        // same there.
        if (s.neutral != 0) continue;
        // The brace list follows the order force, length, mass, time, heat.
        ctrl.SetUnitIndexCurrent({s.units.force, s.units.length, s.units.mass, s.units.time, s.units.heat}, 0);
        const Base prev = BaseOf(before, 0), cur = BaseOf(s.units, 0);
        for (int code = 0; code < 96; ++code) {
            ExpectFactor(ctrl.GetConvertFactorPrevious(code), kCodes[code].current(prev), code, "previous");
            // Converting 3.0 from the previous units to the current ones is expected to scale by
            // previous / current. For example, going from system 2 to system 3, code 1 gives 3 × 1
            // / 304.8 ≈ 0.00984.
            ExpectFactor(ctrl.ConvertUnitDataPrevious(code, 3.0),
                         3.0 * kCodes[code].current(prev) / kCodes[code].current(cur), code, "previous/current");
        }
        before = s.units;
    }
}

// Target factors depend only on the target units passed in, so a single Initialize(3) serves all
// four targets.
TEST(UnitCodes, TargetUnitFactorsOfEveryCode) {
    // Targets across the lists, evaluated with the current catalogue's
    // factors whatever the current units are.
    const Units targets[] = {{2, 0, 0, 0, 2}, {5, 4, 5, 2, 3}, {1, 3, 4, 1, 4}, {3, 2, 1, 0, 0}};
    // Each neutral unit gets its own control, because the neutral unit changes the length base of
    // every expected factor.
    for (int neutral : {0, 2}) {
        MUnitCtrl ctrl(nullptr);
        ctrl.SetNeutralUnit(neutral);
        ctrl.Initialize(3);
        for (const Units& t : targets) {
            const Base b = BaseOf(t, neutral);
            // GetConvertFactorTgtUnit takes force, length, mass, heat, time, which is a different
            // order from the Units fields.
            for (int code = 0; code < 96; ++code)
                ExpectFactor(ctrl.GetConvertFactorTgtUnit(t.force, t.length, t.mass, t.heat, t.time, code),
                             kCodes[code].target(b), code, "target");
        }
    }
}
