/*
 * Implements the per-document unit controller on top of the stateless MUnitCatalog, which supplies
 * names, factors, formulas and labels; this code keeps the chosen indexes, both factor caches and
 * the labels in step. A unit change checks the indexes, copies the current factors to the previous
 * ones, recomputes the current factors through ComputeFactors and rebuilds all 96 labels before
 * any notification. Per-code conversions read their factor through s_formulaOfCode, so codes
 * sharing a formula share one cache entry. Target-unit factors are computed afresh on each call,
 * and snapshots live in three hash maps keyed by nesting depth.
 */
#include "zel/unit/MUnitCtrl.h"

#include <algorithm>
#include <cmath>

#include "zel/frame/globals.h"
#include "zel/message/symbol_chars.h"
#include "zel/notify/IUnitListener.h"
#include "zel/platform/winmsg.h"

namespace zel {

IUnitCtrl::~IUnitCtrl() = default;

}  // namespace zel

namespace zel::lib {

namespace {

void FillFactors(T_UNIT_FACTORCACHE& cache, double v) { std::fill(std::begin(cache.f), std::end(cache.f), v); }

// Factors compared for the "same unit" shortcut of the target conversions:
// equal up to rounding, relative to their size (factors span 1e-18..1e18, so
// an absolute tolerance would call unrelated small factors equal).
bool SameFactor(double a, double b) { return std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b)); }

}  // namespace

MUnitCtrl::MUnitCtrl(CDocument* document) : m_pDoc(document) {
    const MSpecialChar& sc = MSpecialChar::Instance();
    // The order of the marks must match what BuildLabel expects: multiplication, ^2, ^3, ^4, ^6.
    m_strMark[0] = sc.m_strDot;
    m_strMark[1] = sc.m_strSquare;
    m_strMark[2] = sc.m_strCube;
    m_strMark[3] = sc.m_strPow4;
    m_strMark[4] = sc.m_strPow6;
    // Until SetNeutralUnit and Initialize: millimetre, an empty catalogue and
    // factors of 1.0, so that early calls read defined values.
    for (int i = 0; i < 6; ++i) m_dNeutralLength[i] = MUnitCatalog::NeutralLengthFactor(m_nNeutralUnit, i);
    m_defNameFact = T_UNIT_NAMEFACT{};
    m_curNameFact = T_UNIT_NAMEFACT{};
    // Order is force, length, mass, time, heat, so this is N, mm, kg, sec, J, the default for
    // neutral millimetre.
    m_defIndex = {2, 0, 0, 0, 2};
    m_curIndex = m_defIndex;
    FillFactors(m_defFactor, 1.0);
    FillFactors(m_curFactor, 1.0);
    FillFactors(m_prevFactor, 1.0);
}

MUnitCtrl::~MUnitCtrl() = default;

// The range check is needed because Cur indexes s_formulaOfCode, which has exactly 96 entries.
double MUnitCtrl::GetConvertFactorCurrent(int code) {
    return code >= 0 && code < MUnitCatalog::kCodeCount ? Cur(code) : 1.0;
}

double MUnitCtrl::GetConvertFactorPrevious(int code) {
    return code >= 0 && code < MUnitCatalog::kCodeCount ? Prev(code) : 1.0;
}

// Only the neutral length table changes here; the catalogue and factors follow the new unit only
// at the next InitValue.
void MUnitCtrl::SetNeutralUnit(int unit) {
    if (unit != MUnitCatalog::kNeutralMillimetre && unit != MUnitCatalog::kNeutralMetre) return;
    m_nNeutralUnit = unit;
    for (int i = 0; i < 6; ++i) m_dNeutralLength[i] = MUnitCatalog::NeutralLengthFactor(unit, i);
}

int MUnitCtrl::GetNeutralUnit() { return m_nNeutralUnit; }

// Afterwards every current factor is 1.0 while m_curIndex and the labels still describe the
// earlier units, so a unit change must follow, as both Initialize forms do.
void MUnitCtrl::InitValue() {
    MUnitCatalog::FillNameFact(m_nNeutralUnit, m_defNameFact);
    MUnitCatalog::DefaultUnitIndex(m_nNeutralUnit, m_defIndex);
    FillFactors(m_defFactor, 1.0);
    m_curNameFact = m_defNameFact;
    m_curFactor = m_defFactor;
}

void MUnitCtrl::Initialize(int type) {
    InitValue();
    // SetUnitSystemType returns early for the stored type, so the preset is applied directly here.
    if (type == m_nUnitSystemType) {
        T_UNIT_INDEX choice;
        MUnitCatalog::PresetUnitIndex(type, choice);
        // The factors of 1.0 left by InitValue become the previous factors, so after Initialize a
        // "previous" value is taken as already internal.
        SetUnitIndexCurrent(choice, 0);
    } else {
        SetUnitSystemType(type, 0);
    }
    // Snapshots taken before refer to the old catalogue and are dropped.
    ForgetSaved();
}

void MUnitCtrl::Initialize(int length, int force, int heat, int time) {
    InitValue();
    // The arguments are reordered into the record's order; mass comes from the default choice.
    SetUnitIndexCurrent({force, length, m_defIndex.mass, time, heat}, 0);
    ForgetSaved();
}

// With depth 0 the next snapshot is stored under key 1.
void MUnitCtrl::ForgetSaved() {
    m_nSaveDepth = 0;
    m_savedIndex.RemoveAll();
    m_savedCurFactor.RemoveAll();
    m_savedPrevFactor.RemoveAll();
}

int MUnitCtrl::SetUnitIndexCurrent(const T_UNIT_INDEX& index, int notify) {
    if (!MUnitCatalog::IsValidIndex(m_curNameFact, index.force, index.length, index.mass, index.heat, index.time))
        return 0;
    // Must happen before ComputeFactors overwrites the current cache; a refused change leaves the
    // previous factors alone. After two changes, the previous factors reflect only the latest one.
    m_prevFactor = m_curFactor;
    m_curIndex = index;
    MUnitCatalog::ComputeFactors(m_curNameFact, m_curIndex, m_curFactor);
    // Labels are rebuilt before Notify so listeners already read the new labels.
    BuildLabels();
    if (notify) Notify();
    return 1;
}

// With the stored type this is a no-op, even if the five-argument form has since moved the indexes
// away from that type's preset.
void MUnitCtrl::SetUnitSystemType(int type, int notify) {
    if (type == m_nUnitSystemType) return;
    m_nUnitSystemType = type;
    T_UNIT_INDEX choice;
    MUnitCatalog::PresetUnitIndex(type, choice);
    SetUnitIndexCurrent(choice, notify);
}

// m_nUnitSystemType is not updated, so a later SetUnitSystemType with the stored type still
// changes nothing.
void MUnitCtrl::SetUnitSystemType(int length, int force, int heat, int time, int notify) {
    SetUnitIndexCurrent({force, length, m_defIndex.mass, time, heat}, notify);
}

// Every code is rebuilt, so codes without a label slot get BuildLabel's empty text.
void MUnitCtrl::BuildLabels() {
    for (int code = 0; code < MUnitCatalog::kCodeCount; ++code)
        m_strUnit[code] = MUnitCatalog::BuildLabel(code, m_curNameFact, m_curIndex, m_strMark);
}

void MUnitCtrl::Notify() {
    IUnitListener::DoUnitChange(m_pDoc);
    platform::SendMessage(platform::GetMainWindow(), _globalUIUpdateMessage, kUnitChangeWParam,
                          reinterpret_cast<intptr_t>(m_pDoc));
}

double MUnitCtrl::GetConvertFactorTgtUnit(int force, int length, int mass, int heat, int time, int code) const {
    // Invalid indexes would otherwise read outside the catalogue's unit rows.
    if (!MUnitCatalog::IsValidIndex(m_curNameFact, force, length, mass, heat, time)) return 1.0;
    return MUnitCatalog::TargetFactor(m_curNameFact, force, length, mass, heat, time, code);
}

double MUnitCtrl::GetMassWeightFactor() const {
    return MUnitCatalog::MassWeightFactor(m_curIndex.force, m_curIndex.length);
}

double MUnitCtrl::UnfoldNewton(double v) const {
    return v * MUnitCatalog::NewtonUnfoldFactor(m_curIndex.force, m_curIndex.length);
}

// Example: length code 1 with cm chosen (factor 10, neutral mm) turns 5 into 50.
double MUnitCtrl::ConvertUnitDataIn(int code, double v) { return v * GetConvertFactorCurrent(code); }

double MUnitCtrl::ConvertUnitDataOut(int code, double v) { return v / GetConvertFactorCurrent(code); }

double MUnitCtrl::ConvertUnitDataPrevious(int code, double v) {
    // Example: previous cm (10), current m (1000): 250 * 10 / 1000 = 2.5.
    return v * GetConvertFactorPrevious(code) / GetConvertFactorCurrent(code);
}

bool MUnitCtrl::SameAsTarget(int force, int length, int mass, int heat, int time, int code, double& c,
                                  double& t) {
    // Both factors are returned so callers can reuse them without recomputing.
    c = GetConvertFactorCurrent(code);
    t = GetConvertFactorTgtUnit(force, length, mass, heat, time, code);
    return SameFactor(c, t);
}

double MUnitCtrl::ConvertCurUnitData2TgtUnit(int force, int length, int code, double v) {
    double c, t;
    // v * c gives the internal value, and dividing by t expresses it in the target; e.g. current
    // mm (1), target m (1000): 2500 becomes 2.5.
    return SameAsTarget(force, length, 0, 0, 0, code, c, t) ? v : v * c / t;
}

double MUnitCtrl::ConvertTgtUnitData2CurUnit(int force, int length, int code, double v) {
    return ConvertTgtUnitData2CurUnit(force, length, 0, 0, 0, code, v);
}

double MUnitCtrl::ConvValueTgtUnit2CurUnit(int force, int length, int code, double v) {
    return ConvertTgtUnitData2CurUnit(force, length, 0, 0, 0, code, v);
}

double MUnitCtrl::ConvertTgtUnitData2CurUnit(int force, int length, int mass, int heat, int time, int code,
                                             double v) {
    double c, t;
    // The inverse of the current-to-target conversion: v * t is internal, and dividing by c gives
    // current units.
    return SameAsTarget(force, length, mass, heat, time, code, c, t) ? v : v * t / c;
}

double MUnitCtrl::ConvertSrcUnitData2TgtUnit(int force1, int length1, int force2, int length2, int code,
                                             double v) {
    // The current units play no part; an invalid index on either side makes that factor 1.0.
    return v * GetConvertFactorTgtUnit(force2, length2, 0, 0, 0, code) /
           GetConvertFactorTgtUnit(force1, length1, 0, 0, 0, code);
}

void MUnitCtrl::ConvertTgtUnitData2CurUnitArray(int force, int length, int code, MArray<double>& values) {
    double c, t;
    // When the factors are equal the array is left untouched; otherwise one ratio is applied to
    // every element.
    if (SameAsTarget(force, length, 0, 0, 0, code, c, t)) return;
    const double ratio = t / c;
    for (double& v : values) v *= ratio;
}

int MUnitCtrl::GetUnitSystem(int code, CString& label) const {
    // These must come before HasLabel, which answers false for 64 and 65; they are composed afresh
    // from the current labels on each call.
    switch (code) {
        case 64: label = m_strUnit[5] + "/" + m_strUnit[20]; return 1;
        case 65: label = m_strUnit[21] + "; " + m_strUnit[49]; return 1;
        default: break;
    }
    if (!MUnitCatalog::HasLabel(code)) {
        label.Empty();
        return 0;
    }
    label = m_strUnit[code];
    return 1;
}

// Answers 1 even when the label is "None".
int MUnitCtrl::GetUnitSystem4Legend(int code, CString& label) const {
    label = MUnitCatalog::BuildLegendLabel(code, m_curNameFact, m_curIndex, m_strUnit[80]);
    return 1;
}

// Only labels stored during this call are searched, so duplicates collapse; e.g. codes {1, 2, 1,
// 7} give positions 0, 1, 0, -1 with two labels stored.
void MUnitCtrl::GetUnitSystemCtrl(int count, const int* codes, T_UNIT_SYSTEM& out) const {
    out.positions.RemoveAll();
    if (!codes) return;
    // The label array has 30 slots whatever capacity the caller asks for.
    const int capacity = std::clamp(out.capacity, 0, 30);
    int filled = 0;
    CString label;
    for (int i = 0; i < count; ++i) {
        if (!GetUnitSystem(codes[i], label)) {
            out.positions.AddTail(-1);
            continue;
        }
        int pos = 0;
        while (pos < filled && !(out.labels[pos] == label)) ++pos;
        out.positions.AddTail(pos);
        if (pos == filled && filled < capacity) out.labels[filled++] = label;
    }
}

// Depth is raised first, so snapshots use keys from 1 and depth 0 means none.
void MUnitCtrl::SaveUnitChangeFactor() {
    ++m_nSaveDepth;
    m_savedIndex.SetAt(m_nSaveDepth, m_curIndex);
    m_savedCurFactor.SetAt(m_nSaveDepth, m_curFactor);
    m_savedPrevFactor.SetAt(m_nSaveDepth, m_prevFactor);
}

// Lookup writes straight into the members; the restored m_curIndex also steers GetMassWeightFactor
// and UnfoldNewton.
void MUnitCtrl::RestoreUnitChangeFactor() {
    if (m_savedIndex.Lookup(m_nSaveDepth, m_curIndex)) m_savedIndex.RemoveKey(m_nSaveDepth);
    if (m_savedCurFactor.Lookup(m_nSaveDepth, m_curFactor)) m_savedCurFactor.RemoveKey(m_nSaveDepth);
    if (m_savedPrevFactor.Lookup(m_nSaveDepth, m_prevFactor)) m_savedPrevFactor.RemoveKey(m_nSaveDepth);
    --m_nSaveDepth;
}

}  // namespace zel::lib
