/*
 * Checks the unit controller. Each controller is built with a neutral length unit and a preset
 * system type, then asked for labels, conversion factors and conversions between its current,
 * previous and target units. Changing the current units keeps the old ones as the previous set, so
 * the Previous conversions depend on the order of the SetUnitIndexCurrent and SetUnitSystemType
 * calls. Save and Restore keep a last-in, first-out set of unit states that copies carry and
 * Initialize clears. Codes outside the table and unit indexes outside their ranges give neutral
 * answers rather than errors.
 */
#include "zel/unit/MUnitCtrl.h"

#include <gtest/gtest.h>

#include <vector>

#include "zel/message/symbol_chars.h"

namespace {

using zel::CString;
using zel::lib::MUnitCtrl;

// Unit indexes by name, as T_UNIT_INDEX takes them.
enum { kgf = 0, tonf = 1, N = 2, kN = 3, lbf = 4, kips = 5 };
enum { mm = 0, cm = 1, m = 2, in = 3, ft = 4 };
enum { kg = 0, ton = 1, lbm = 4, kip = 5 };
enum { cal = 0, kcal = 1, J = 2, Btu = 3, kJ = 4 };
enum { sec = 0, min = 1, hr = 2 };

// Builds a controller with no document, sets the neutral length unit and then applies the preset
// type; every test but the last starts from one of these.
MUnitCtrl Made(int neutral, int type) {
    MUnitCtrl c(nullptr);
    c.SetNeutralUnit(neutral);
    c.Initialize(type);
    return c;
}

// Returns the label that GetUnitSystem writes for a code and drops its return value; an unknown
// code yields an empty string.
CString Label(const MUnitCtrl& c, int code) {
    CString s;
    c.GetUnitSystem(code, s);
    return s;
}

}  // namespace

TEST(UnitCtrl, NeutralUnitDecidesTheInternalLength) {
    // Neutral m with the type 1 preset, whose length is m, so a length passes in unchanged: 1.0
    // stays 1.0.
    MUnitCtrl c = Made(2, 1);
    EXPECT_DOUBLE_EQ(c.ConvertUnitLengthIn(1.0), 1.0);
    EXPECT_EQ(Label(c, 1), "m");
    c.SetUnitSystemType(0, 0);
    EXPECT_EQ(Label(c, 1), "mm");
    // After the switch to mm, 1 mm enters as 0.001 m, because the internal length follows the
    // neutral unit and not the current one.
    EXPECT_DOUBLE_EQ(c.ConvertUnitLengthIn(1.0), 0.001);
    EXPECT_DOUBLE_EQ(c.GetConvertFactorCurrent(59), 0.00001);  // Gal on mm

    MUnitCtrl d = Made(0, 1);
    // Neutral mm with current m, so 1 m enters as 1000 mm.
    EXPECT_DOUBLE_EQ(d.ConvertUnitLengthIn(1.0), 1000.0);
    EXPECT_DOUBLE_EQ(Made(2, 1).GetConvertFactorCurrent(59), 0.01);

    // Neutral length table; other neutral values are ignored.
    const double mmTable[] = {1.0, 10.0, 1000.0, 25.4, 304.8, 0.001};
    const double mTable[] = {0.001, 0.01, 1.0, 0.0254, 0.3048, 1e-6};
    d.SetNeutralUnit(1);
    EXPECT_EQ(d.GetNeutralUnit(), 0);
    // Index i of each table is a length index. The two tables differ by a factor of 1000 at every
    // index, for example 304.8 against 0.3048. d is still on neutral mm after the refused
    // SetNeutralUnit(1).
    for (int i = 0; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(d.GetLengthConvertFactorForNeutralUnit(i), mmTable[i]);
        EXPECT_DOUBLE_EQ(c.GetLengthConvertFactorForNeutralUnit(i), mTable[i]);
    }
    // Indexes outside 0..5, above or below, give 1.0 rather than a table entry.
    EXPECT_EQ(c.GetLengthConvertFactorForNeutralUnit(6), 1.0);
    EXPECT_EQ(c.GetLengthConvertFactorForNeutralUnit(-1), 1.0);

    // The default choice follows the neutral unit; the catalogue lists its factors.
    T_UNIT_INDEX def;
    c.GetUnitIndexDefault(def);
    EXPECT_EQ(def.length, m);
    d.GetUnitIndexDefault(def);
    EXPECT_EQ(def.length, mm);
    T_UNIT_NAMEFACT cat;
    c.GetUnitNameCurrent(cat);
    // The five rows of the catalogue hold 25 named units in all.
    EXPECT_EQ(cat.counts[0] + cat.counts[1] + cat.counts[2] + cat.counts[3] + cat.counts[4], 25);
    // This entry equals the ft factor 0.3048 of the metre table above, so catalogue factors are
    // relative to the neutral unit.
    EXPECT_DOUBLE_EQ(cat.factors[0][4], 0.3048);
    EXPECT_EQ(cat.names[2][3], "ton");
    EXPECT_EQ(cat.names[4][3], "");
    EXPECT_EQ(cat.factors[4][3], 0.0);
}

TEST(UnitCtrl, PresetsAndOutOfRangeTypes) {
    struct Case {
        int type;
        T_UNIT_INDEX want;  // force, length, mass, time, heat
    } cases[] = {
        {2, {N, mm, ton, sec, J}}, {3, {lbf, ft, lbm, sec, Btu}}, {7, {N, mm, kg, sec, J}}, {-5, {N, mm, kg, sec, J}},
    };
    // Types 7 and -5 lie outside the presets and fall back to N, mm, kg and J, yet
    // GetUnitSystemType still reports the number passed in. The time field is not compared.
    for (const Case& k : cases) {
        MUnitCtrl c = Made(0, k.type);
        T_UNIT_INDEX got;
        c.GetUnitIndexCurrent(got);
        EXPECT_EQ(got.force, k.want.force) << k.type;
        EXPECT_EQ(got.length, k.want.length) << k.type;
        EXPECT_EQ(got.mass, k.want.mass) << k.type;
        EXPECT_EQ(got.heat, k.want.heat) << k.type;
        EXPECT_EQ(c.GetUnitSystemType(), k.type);
    }
}

TEST(UnitCtrl, InitializeWithTheStoredTypeStillAppliesItsUnits) {
    MUnitCtrl c = Made(0, 3);
    c.Initialize(3);  // same type: the rebuilt catalogue still gets lbf/ft factors
    // 4.448223 N per lbf and 304.8 mm per ft, measured against the neutral mm.
    EXPECT_DOUBLE_EQ(c.GetConvertFactorCurrent(2), 4.448223);
    EXPECT_DOUBLE_EQ(c.GetConvertFactorCurrent(1), 304.8);
    EXPECT_EQ(Label(c, 2), "lbf");
}

TEST(UnitCtrl, BaseConversionsInOutAndPrevious) {
    MUnitCtrl c = Made(0, 0);
    // Every mass index round-trips through In and then Out, including zero, a negative and 1e9, so
    // the In and Out factors are inverses within double rounding.
    for (int mass : {0, 1, 2, 3, 4, 5}) {
        c.SetUnitIndexCurrent({N, mm, mass, sec, J}, 0);
        for (double v : {0.0, 1.0, -3.25, 1e9}) EXPECT_DOUBLE_EQ(c.ConvertUnitMassOut(c.ConvertUnitMassIn(v)), v);
    }

    c.SetUnitIndexCurrent({N, mm, kg, sec, J}, 0);
    // After N and then kN, the previous force is N. A stored 1 N reads as 0.001 kN, and 2 kN
    // enters as 2000 N internally.
    c.SetUnitIndexCurrent({kN, mm, kg, sec, J}, 0);
    EXPECT_DOUBLE_EQ(c.ConvertUnitForcePrevious(1.0), 0.001);
    EXPECT_DOUBLE_EQ(c.ConvertUnitDataPrevious(2, 1.0), 0.001);
    EXPECT_DOUBLE_EQ(c.ConvertUnitForceIn(2.0), 2000.0);
    EXPECT_DOUBLE_EQ(c.ConvertUnitForceOut(2000.0), 2.0);

    // A velocity stored under minutes, shown after the change to seconds.
    c.SetUnitIndexCurrent({N, m, kg, min, kcal}, 0);
    c.SetUnitIndexCurrent({N, m, kg, sec, kcal}, 0);
    // Code 22 with previous m/min against internal mm per second: 1 m/min is 1000 mm over 60 s, so
    // a stored 60 m/min shows as 1 m/s.
    EXPECT_DOUBLE_EQ(c.GetConvertFactorPrevious(22), 1000.0 / 60.0);
    EXPECT_DOUBLE_EQ(c.ConvertUnitDataPrevious(22, 60.0), 1.0);
    // 1 min in the previous unit is 60 s now, and 1 kcal enters as 4186 J.
    EXPECT_DOUBLE_EQ(c.ConvertUnitTimePrevious(1.0), 60.0);
    EXPECT_DOUBLE_EQ(c.ConvertUnitEnergyIn(1.0), 4186.0);
    EXPECT_DOUBLE_EQ(c.GetConvertFactorCurrent(50), 60.0);  // "min" ignores the time unit

    // Codes outside the table.
    for (int code : {-1, 96, 1000}) {
        EXPECT_EQ(c.GetConvertFactorCurrent(code), 1.0);
        EXPECT_EQ(c.GetConvertFactorPrevious(code), 1.0);
        EXPECT_EQ(c.GetConvertFactorTgtUnit(kN, m, kg, J, sec, code), 1.0);
        CString s = "x";
        EXPECT_EQ(c.GetUnitSystem(code, s), 0);
        EXPECT_EQ(s, "");
        EXPECT_EQ(c.GetUnitSystem4Legend(code, s), 1);
        EXPECT_EQ(s, "None");
    }
}

TEST(UnitCtrl, OutOfRangeUnitIndexesAreRefused) {
    MUnitCtrl c = Made(0, 0);
    // Each entry has one field out of range: force 6, length 5, mass -1, time 3 and heat 5, each
    // past the last enum value here or below zero.
    T_UNIT_INDEX bad[] = {{6, mm, kg, sec, J}, {N, 5, kg, sec, J}, {N, mm, -1, sec, J}, {N, mm, kg, 3, J},
                          {N, mm, kg, sec, 5}};
    // Each entry is refused with 0 and leaves the current units untouched, so the force factor
    // stays 1.0 for N.
    for (const T_UNIT_INDEX& b : bad) EXPECT_EQ(c.SetUnitIndexCurrent(b, 0), 0);
    T_UNIT_INDEX got;
    c.GetUnitIndexCurrent(got);
    EXPECT_EQ(got.force, N);
    EXPECT_EQ(c.GetConvertFactorCurrent(2), 1.0);
    // A target time index of 9 likewise gives the neutral factor 1.0.
    EXPECT_EQ(c.GetConvertFactorTgtUnit(N, mm, kg, J, 9, 1), 1.0);
}

TEST(UnitCtrl, TargetUnitConversions) {
    MUnitCtrl c = Made(0, 0);  // N, mm
    // Moment (F*L): current 1, target kN*m = 1e6.
    EXPECT_DOUBLE_EQ(c.ConvertCurUnitData2TgtUnit(kN, m, 12, 5e6), 5.0);
    EXPECT_DOUBLE_EQ(c.ConvertTgtUnitData2CurUnit(kN, m, 12, 5.0), 5e6);
    EXPECT_DOUBLE_EQ(c.ConvValueTgtUnit2CurUnit(kN, m, 12, 5.0), 5e6);
    // The five-unit form takes the heat and time of the target: W/(mm*[T]) vs kcal/(ft*hr*[T]).
    EXPECT_DOUBLE_EQ(c.ConvertTgtUnitData2CurUnit(N, ft, kg, kcal, hr, 40, 1.0), 4186.0 / (304.8 * 3600.0));
    // The four-argument targets use kg, cal, sec: energy converts cal to J.
    EXPECT_DOUBLE_EQ(c.ConvertTgtUnitData2CurUnit(N, mm, 36, 1.0), 4.186);
    // Same units: the value comes back untouched.
    EXPECT_EQ(c.ConvertCurUnitData2TgtUnit(N, mm, 12, 0.1), 0.1);
    EXPECT_EQ(c.ConvertTgtUnitData2CurUnit(N, mm, 11, 0.1), 0.1);
    EXPECT_DOUBLE_EQ(c.ConvertSrcUnitData2TgtUnit(N, mm, kN, m, 17, 1.0), 1.0 * 1e3 / 1e6);

    zel::MArray<double> values;
    for (double v : {1.0, 2.0, -4.0}) values.Add(v);
    // Code 2 is force. 1 kN is 1000 N, so the array becomes 1000, 2000 and -4000 in place.
    c.ConvertTgtUnitData2CurUnitArray(kN, mm, 2, values);
    EXPECT_DOUBLE_EQ(values[0], 1000.0);
    EXPECT_DOUBLE_EQ(values[2], -4000.0);
    c.ConvertTgtUnitData2CurUnitArray(N, cm, 23, values);  // mass: same factor, unchanged
    EXPECT_DOUBLE_EQ(values[1], 2000.0);

    // Small factors (L^4 in metres) are told apart by their size, not by an
    // absolute tolerance.
    MUnitCtrl mc = Made(2, 1);  // m on metres: L^4 = 1
    // Code 11 is the second moment of area. 1 m^4 is (1000 mm)^4, or 1e12 mm^4.
    EXPECT_DOUBLE_EQ(mc.ConvertCurUnitData2TgtUnit(N, mm, 11, 1.0), 1e12);
}

TEST(UnitCtrl, MassWeightAndNewtonUnfolding) {
    struct Case {
        int force, length;
        double weight, unfold;
    } cases[] = {
        {N, mm, 9.80665, 1000.0}, {kN, cm, 9.80665, 100.0}, {N, m, 9.80665, 1.0},     {kN, in, 9.80665, 39.370079},
        {N, ft, 9.80665, 3.28084}, {lbf, in, 386.0886, 1.0}, {kips, ft, 32.17405, 1.0}, {kgf, mm, 1.0, 1.0},
        {tonf, m, 1.0, 1.0},
    };
    // The weight factor is 9.80665 for N and kN whatever the length, 386.0886 for lbf on in,
    // 32.17405 for kips on ft, and 1 for kgf and tonf. UnfoldNewton multiplies by lengths per
    // metre for N and kN (1000 for mm, 39.370079 for in) and by 1 for the other forces.
    MUnitCtrl c = Made(0, 0);
    for (const Case& k : cases) {
        c.SetUnitIndexCurrent({k.force, k.length, kg, sec, J}, 0);
        EXPECT_DOUBLE_EQ(c.GetMassWeightFactor(), k.weight) << k.force << "/" << k.length;
        // Mass to weight multiplies by the factor and weight to mass divides by it, so the two
        // undo each other.
        EXPECT_DOUBLE_EQ(c.ConvertMassToWeight(2.0), 2.0 * k.weight);
        EXPECT_DOUBLE_EQ(c.ConvertWeightToMass(2.0 * k.weight), 2.0);
        EXPECT_DOUBLE_EQ(c.UnfoldNewton(2.0), 2.0 * k.unfold) << k.force << "/" << k.length;
    }
}

TEST(UnitCtrl, ComposedAndHeatOverTimeLabels) {
    const auto& sc = zel::lib::MSpecialChar::Instance();
    MUnitCtrl c = Made(0, 0);
    // Labels are built from the current units: the time after [rad] follows the time unit, and the
    // acceleration label uses mm with the square sign.
    EXPECT_EQ(Label(c, 64), "[rad]/sec");
    EXPECT_EQ(Label(c, 65), "mm/sec" + sc.m_strSquare + "; [rad]/sec" + sc.m_strSquare);
    EXPECT_EQ(Label(c, 81), "W");
    EXPECT_EQ(Label(c, 39), "W/(mm" + sc.m_strSquare + sc.m_strDot + "[T])");
    c.SetUnitIndexCurrent({N, mm, kg, sec, kJ}, 0);
    // With kJ and sec, code 81 is named as a power, kW; with min it becomes kJ/min.
    EXPECT_EQ(Label(c, 81), "kW");
    c.SetUnitIndexCurrent({N, mm, kg, min, kJ}, 0);
    EXPECT_EQ(Label(c, 81), "kJ/min");
    EXPECT_EQ(Label(c, 64), "[rad]/min");
    EXPECT_EQ(Label(c, 68), "mm" + sc.m_strCube + "/hr");  // "hr" is fixed text
    CString s;
    c.GetUnitSystemTime(s);
    EXPECT_EQ(s, "min");
    c.GetUnitSystemHeat(s);
    EXPECT_EQ(s, "kJ");
    c.GetUnitSystemMass(s);
    EXPECT_EQ(s, "kg");
    c.GetUnitSystemForce(s);
    EXPECT_EQ(s, "N");
    c.GetUnitSystemLength(s);
    EXPECT_EQ(s, "mm");
}

TEST(UnitCtrl, LabelGatheringSharesPositionsOfEqualLabels) {
    MUnitCtrl c = Made(0, 0);
    // Each case lists the codes asked for, the slot capacity, the slot each code should get and
    // the codes whose labels should fill the slots in order. Equal labels share a slot, and codes
    // 7 and 0 get -1 and use no slot. Once the slots are full, each new label gets the capacity as
    // its position: 2 in the third case and 0 when the capacity is 0.
    struct Case {
        std::vector<int> codes;
        int capacity;
        std::vector<int> positions;
        std::vector<int> stored;  // codes whose labels fill the slots
    } cases[] = {
        {{1, 9, 1, 7}, 30, {0, 1, 0, -1}, {1, 9}},
        {{22, 54, 0, 2}, 30, {0, 0, -1, 1}, {22, 2}},  // codes 22 and 54 share "mm/sec"
        {{1, 2, 9, 2, 10}, 2, {0, 1, 2, 1, 2}, {1, 2}},  // full: new labels get the capacity
        {{1, 2}, 0, {0, 0}, {}},
    };
    for (const Case& k : cases) {
        T_UNIT_SYSTEM out;
        out.capacity = k.capacity;
        // No case here reaches slot 5, so its text shows that slots past the used ones are left as
        // they were.
        out.labels[5] = "kept";
        c.GetUnitSystemCtrl(static_cast<int>(k.codes.size()), k.codes.data(), out);
        std::vector<int> got(out.positions.begin(), out.positions.end());
        EXPECT_EQ(got, k.positions);
        for (size_t i = 0; i < k.stored.size(); ++i) EXPECT_EQ(out.labels[i], Label(c, k.stored[i]));
        EXPECT_EQ(out.labels[5], "kept");
    }

    // A capacity above the 30 slots stops at 30.
    std::vector<int> many(96);
    for (int i = 0; i < 96; ++i) many[i] = i;
    T_UNIT_SYSTEM out;
    out.capacity = 1000;
    out.positions.AddTail(99);  // emptied first
    c.GetUnitSystemCtrl(96, many.data(), out);
    // There is one position per code, and the stale 99 is gone.
    EXPECT_EQ(out.positions.GetCount(), 96);
    int maxPos = -1;
    for (int p : out.positions) maxPos = std::max(maxPos, p);
    EXPECT_EQ(maxPos, 30);
}

TEST(UnitCtrl, SaveChangeRestore) {
    MUnitCtrl c = Made(0, 0);
    c.SetUnitSystemType(3, 0);  // lbf ft; previous is N mm
    c.SaveUnitChangeFactor();
    c.SetUnitSystemType(4, 0);  // kgf cm
    c.SaveUnitChangeFactor();
    c.SetUnitSystemType(5, 0);  // lbf in
    // lbf and in give 25.4 mm per in.
    EXPECT_DOUBLE_EQ(c.GetConvertFactorCurrent(1), 25.4);

    // Restore takes the last snapshot, kgf and cm with previous lbf and ft, so the length factors
    // become 10 and 304.8.
    c.RestoreUnitChangeFactor();
    EXPECT_DOUBLE_EQ(c.GetConvertFactorCurrent(1), 10.0);
    EXPECT_DOUBLE_EQ(c.GetConvertFactorPrevious(1), 304.8);
    EXPECT_EQ(Label(c, 1), "in");  // labels are not rebuilt
    // The second restore returns to the first snapshot: lbf and ft, with previous N and mm, whose
    // length factor is 1.
    c.RestoreUnitChangeFactor();
    T_UNIT_INDEX got;
    c.GetUnitIndexCurrent(got);
    EXPECT_EQ(got.force, lbf);
    EXPECT_EQ(got.length, ft);
    EXPECT_DOUBLE_EQ(c.GetConvertFactorCurrent(2), 4.448223);
    EXPECT_DOUBLE_EQ(c.GetConvertFactorPrevious(1), 1.0);

    // A restore with nothing saved changes nothing.
    c.RestoreUnitChangeFactor();
    EXPECT_DOUBLE_EQ(c.GetConvertFactorCurrent(2), 4.448223);

    // A copy carries the snapshots; Initialize forgets them.
    c.Initialize(0);
    c.SaveUnitChangeFactor();
    c.SetUnitSystemType(1, 0);
    // The copy restores the saved N and mm state, giving 1 mm. The original keeps type 1, whose
    // length is 1000 mm.
    MUnitCtrl copy = c;
    copy.RestoreUnitChangeFactor();
    EXPECT_DOUBLE_EQ(copy.GetConvertFactorCurrent(1), 1.0);
    EXPECT_DOUBLE_EQ(c.GetConvertFactorCurrent(1), 1000.0);
    // Initialize(1) clears the saved snapshot, so the restore after it leaves 1000.
    c.Initialize(1);
    c.RestoreUnitChangeFactor();
    EXPECT_DOUBLE_EQ(c.GetConvertFactorCurrent(1), 1000.0);
}

TEST(UnitCtrl, GenericConversionsGoThroughTheVirtualFactors) {
    // Only GetConvertFactorCurrent is overridden, and it doubles each factor.
    struct Doubled : MUnitCtrl {
        using MUnitCtrl::MUnitCtrl;
        double GetConvertFactorCurrent(int code) override { return 2.0 * MUnitCtrl::GetConvertFactorCurrent(code); }
    };
    zel::CDocument doc;
    Doubled d(&doc);
    d.SetNeutralUnit(0);
    d.Initialize(1);
    zel::IUnitCtrl& i = d;
    // Calls through the interface reach the override: 1000 mm per m doubled is 2000. DataIn and
    // DataOut use the same virtual factor, so they stay inverse to each other.
    EXPECT_DOUBLE_EQ(i.GetConvertFactorCurrent(1), 2000.0);
    EXPECT_DOUBLE_EQ(d.ConvertUnitDataIn(1, 1.0), 2000.0);
    EXPECT_DOUBLE_EQ(d.ConvertUnitDataOut(1, 2000.0), 1.0);
    EXPECT_DOUBLE_EQ(d.ConvertUnitLengthIn(1.0), 1000.0);  // base conversions read the cache
    // The controller keeps the document pointer it was built with.
    EXPECT_EQ(d.GetDoc(), &doc);
}
