// zel::lib::MUnitCatalog: the fixed unit catalogue behind MUnitCtrl.
//
// Five base quantities carry a selectable unit: length, force, mass, heat
// (energy) and time. Values are held internally in the neutral length unit
// (millimetre, neutral unit 0, or metre, neutral unit 2), newtons,
// kilograms, joules and seconds. A unit's factor is the size of one such
// unit in the internal unit: entering multiplies by it, showing divides.
//
// Unit lists (index: name factor):
//   length  0 mm 1, 1 cm 10, 2 m 1000, 3 in 25.4, 4 ft 304.8 (neutral mm;
//           all divided by 1000 for neutral m)
//   force   0 kgf 9.80665, 1 tonf 9806.65, 2 N 1, 3 kN 1000, 4 lbf 4.448223,
//           5 kips 4448.223
//   mass    0 kg 1, 1 ton 1000, 2 kg 1, 3 ton 1000, 4 lbm 0.45359237,
//           5 kip 453.59237
//   heat    0 cal 4.186, 1 kcal 4186, 2 J 1, 3 Btu 1055, 4 kJ 1000
//   time    0 sec 1, 1 min 60, 2 hr 3600
//
// Quantity codes 0..95 each have a label template, a current-factor formula
// (cached per unit change by MUnitCtrl) and a target-unit formula (evaluated
// on request). Codes 0, 7 and 8 have no label; the labels of 64 and 65 are
// put together from other labels by MUnitCtrl::GetUnitSystem; 93 and 94 have
// an empty label.
//
// Codes 70, 93 and 94: their current and previous factors are their
// target-unit formulas with the time factor where their units carry time,
// i.e. F/L^3 for 70 (the formula of code 67, whose label it shares), M/T^3
// for 93 and L/T^3 for 94 (the unit of its legend label), so that every code
// with a unit converts.
//
// Stateless: every function may be called from any thread.
#pragma once
#include <array>

#include "zel/export.h"
#include "zel/platform/CString.h"
#include "zel/unit/unit_records.h"

namespace zel::lib {

class ZEL_API MUnitCatalog {
public:
    static constexpr int kCodeCount = 96;
    // Neutral length units.
    static constexpr int kNeutralMillimetre = 0;
    static constexpr int kNeutralMetre = 2;
    // Rows of T_UNIT_NAMEFACT.
    enum Quantity { kLength = 0, kForce = 1, kMass = 2, kHeat = 3, kTime = 4 };
    // Number of predefined unit systems (types 0..5; any other type selects
    // the units of type 0).
    static constexpr int kSystemTypeCount = 6;

    MUnitCatalog() = default;
    virtual ~MUnitCatalog();

    // Fills names, factors and counts; the length factors are those of the
    // neutral unit (any neutral unit other than 2 counts as millimetre).
    static void FillNameFact(int neutralUnit, T_UNIT_NAMEFACT& out);
    // Factor of length unit i relative to the neutral unit: mm, cm, m, in, ft
    // and (i = 5) micrometre; 1.0 for any other i.
    static double NeutralLengthFactor(int neutralUnit, int i);
    // The default choice: N, m (neutral m) or mm, kg, sec, J.
    static void DefaultUnitIndex(int neutralUnit, T_UNIT_INDEX& out);
    // The choice of predefined unit system type (see kSystemTypeCount).
    static void PresetUnitIndex(int type, T_UNIT_INDEX& out);
    // True when every index of choice is within its quantity's count.
    static bool IsValidIndex(const T_UNIT_NAMEFACT& cat, int force, int length, int mass, int heat, int time);

    // Cache entry of the current-factor formula of code (entry of the
    // constant 1.0 for codes outside 0..95 and the codes without a formula).
    static int GetFormula(int code);
    // Cache entry of each code's current-factor formula (GetFormula for
    // codes 0..95, readable without a call), and the entries of the five
    // base quantities.
    static const std::array<unsigned char, kCodeCount> s_formulaOfCode;
    static constexpr int kEntryLength = 1, kEntryForce = 2, kEntryMass = 3, kEntryHeat = 4, kEntryTime = 5;
    // Fills every cache entry from the factors of the chosen units.
    static void ComputeFactors(const T_UNIT_NAMEFACT& cat, const T_UNIT_INDEX& index, T_UNIT_FACTORCACHE& out);
    // Target-unit formula of code with the factors of the given units; 1.0
    // for a code outside 0..95. Indexes must be valid (IsValidIndex).
    static double TargetFactor(const T_UNIT_NAMEFACT& cat, int force, int length, int mass, int heat, int time,
                               int code);

    // Whether code has a label slot of its own (all codes 1..95 except 7, 8,
    // 64 and 65).
    static bool HasLabel(int code);
    // Label of a code with a label slot, built from the chosen unit names
    // and the marks (multiplication, ^2, ^3, ^4, ^6 in that order); empty
    // for any other code.
    static CString BuildLabel(int code, const T_UNIT_NAMEFACT& cat, const T_UNIT_INDEX& index,
                              const CString marks[5]);
    // Plain-text legend label of code, or "None" for a code without one.
    // Code 80 has its ordinary label, which the caller passes in.
    static CString BuildLegendLabel(int code, const T_UNIT_NAMEFACT& cat, const T_UNIT_INDEX& index,
                                    const CString& label80);

    // Factor from mass to weight for the chosen force and length units.
    static double MassWeightFactor(int force, int length);
    // Factor by which UnfoldNewton scales a value for the chosen units.
    static double NewtonUnfoldFactor(int force, int length);
};

}  // namespace zel::lib
