// zel::lib::MUnitCtrl: the unit controller of one document.
//
// Holds the unit catalogue (MUnitCatalog), the current unit choice, the
// conversion factor of every quantity code for the current and the previous
// unit choice, and the label of every code. A conversion is one
// multiplication or division on a cached factor; factors and labels are
// recomputed once per unit change.
//
// Set-up, in this order: construct with the document, SetNeutralUnit(0 or 2),
// Initialize(type) or Initialize(length, force, heat, time). Conversions
// before Initialize answer with factor 1.0.
//
// A unit change (SetUnitIndexCurrent and the SetUnitSystemType forms) moves
// the current factors to the previous ones, computes the new factors and
// labels and, when asked to notify, calls IUnitListener::DoUnitChange for the
// document and then sends the "WM_GLOBAL_UIUPDATE_MESSAGE" message to the
// calling thread's main window with wParam 0x27190000 and the document as
// lParam, both before it returns.
//
// Initialize(type) always applies the units of type, also when type is the
// system type already stored: the catalogue was just rebuilt and its factors
// reset, so skipping the unit change would leave every factor at 1.0 beside
// labels of the earlier units.
//
// Unit indexes outside their quantity's count are refused: the unit change
// then changes nothing and answers 0, and the target-unit factor is 1.0.
//
// SaveUnitChangeFactor / RestoreUnitChangeFactor keep nested snapshots of the
// unit choice and both factor caches; a restore does not rebuild labels and
// notifies nobody.
//
// Copyable (every member, including the document pointer and the saved
// snapshots). Not synchronised: use it from the thread that owns the document.
#pragma once
#include <cstdint>

#include "zel/export.h"
#include "zel/frame/MArray.h"
#include "zel/frame/MHashMap.h"
#include "zel/platform/CDocument.h"
#include "zel/platform/CString.h"
#include "zel/unit/IUnitCtrl.h"
#include "zel/unit/MUnitCatalog.h"
#include "zel/unit/unit_records.h"

namespace zel::lib {

class ZEL_API MUnitCtrl : public IUnitCtrl {
public:
    // wParam of the refresh message sent to the main window after a unit change.
    static constexpr uintptr_t kUnitChangeWParam = 0x27190000;

    explicit MUnitCtrl(CDocument* document);
    MUnitCtrl(const MUnitCtrl&) = default;
    MUnitCtrl& operator=(const MUnitCtrl&) = default;
    ~MUnitCtrl() override;

    // Cached factor of code for the current / previous units; 1.0 for a code
    // outside 0..95.
    double GetConvertFactorCurrent(int code) override;
    double GetConvertFactorPrevious(int code) override;
    // 0 selects millimetre, 2 metre, as the internal length unit of the
    // catalogues built afterwards (call before Initialize); other values
    // change nothing.
    void SetNeutralUnit(int unit) override;
    int GetNeutralUnit() override;

    // InitValue, then the units of the predefined system type, without
    // notification; forgets all saved snapshots.
    void Initialize(int type);
    // InitValue, then the given units (and the default mass unit), without
    // notification; forgets all saved snapshots.
    void Initialize(int length, int force, int heat, int time);
    // Rebuilds the default catalogue for the neutral unit, the default unit
    // choice and factors (1.0), and copies them to the current catalogue and
    // factors. Leaves the current unit choice, the labels and the previous
    // factors alone.
    void InitValue();

    // The unit change. Answers 1, or 0 (and changes nothing) when an index is
    // outside its quantity's count.
    int SetUnitIndexCurrent(const T_UNIT_INDEX& index, int notify);
    // Applies the units of a predefined type unless type is the stored type.
    void SetUnitSystemType(int type, int notify);
    // Applies the given units and the default mass unit; the stored type stays.
    void SetUnitSystemType(int length, int force, int heat, int time, int notify);
    int GetUnitSystemType() const { return m_nUnitSystemType; }
    CDocument* GetDoc() const { return m_pDoc; }

    void GetUnitIndexCurrent(T_UNIT_INDEX& out) const { out = m_curIndex; }
    void GetUnitIndexDefault(T_UNIT_INDEX& out) const { out = m_defIndex; }
    void GetUnitNameCurrent(T_UNIT_NAMEFACT& out) const { out = m_curNameFact; }
    void GetUnitNameDefault(T_UNIT_NAMEFACT& out) const { out = m_defNameFact; }

    // Target-unit factor of code for the given unit indexes, not cached.
    double GetConvertFactorTgtUnit(int force, int length, int mass, int heat, int time, int code) const;
    double GetLengthConvertFactorForNeutralUnit(int i) const { return i >= 0 && i < 6 ? m_dNeutralLength[i] : 1.0; }
    double GetMassWeightFactor() const;

    // In: shown value to internal; Out: internal to shown; Previous: value
    // shown in the previous units re-expressed in the current ones.
    double ConvertUnitLengthIn(double v) const { return v * m_curFactor.f[kLen]; }
    double ConvertUnitForceIn(double v) const { return v * m_curFactor.f[kForce]; }
    double ConvertUnitMassIn(double v) const { return v * m_curFactor.f[kMass]; }
    double ConvertUnitTimeIn(double v) const { return v * m_curFactor.f[kTime]; }
    double ConvertUnitEnergyIn(double v) const { return v * m_curFactor.f[kHeat]; }
    double ConvertUnitLengthOut(double v) const { return v / m_curFactor.f[kLen]; }
    double ConvertUnitForceOut(double v) const { return v / m_curFactor.f[kForce]; }
    double ConvertUnitMassOut(double v) const { return v / m_curFactor.f[kMass]; }
    double ConvertUnitTimeOut(double v) const { return v / m_curFactor.f[kTime]; }
    double ConvertUnitEnergyOut(double v) const { return v / m_curFactor.f[kHeat]; }
    double ConvertUnitLengthPrevious(double v) const { return v * m_prevFactor.f[kLen] / m_curFactor.f[kLen]; }
    double ConvertUnitForcePrevious(double v) const { return v * m_prevFactor.f[kForce] / m_curFactor.f[kForce]; }
    double ConvertUnitMassPrevious(double v) const { return v * m_prevFactor.f[kMass] / m_curFactor.f[kMass]; }
    double ConvertUnitTimePrevious(double v) const { return v * m_prevFactor.f[kTime] / m_curFactor.f[kTime]; }
    double ConvertUnitEnergyPrevious(double v) const { return v * m_prevFactor.f[kHeat] / m_curFactor.f[kHeat]; }

    double ConvertUnitDataIn(int code, double v);
    double ConvertUnitDataOut(int code, double v);
    double ConvertUnitDataPrevious(int code, double v);
    double ConvertMassToWeight(double v) const { return v * GetMassWeightFactor(); }
    double ConvertWeightToMass(double v) const { return v / GetMassWeightFactor(); }

    // Conversions against target units; the four-argument forms take mass,
    // heat and time index 0 (kg, cal, sec) for the target.
    double ConvertCurUnitData2TgtUnit(int force, int length, int code, double v);
    double ConvertTgtUnitData2CurUnit(int force, int length, int code, double v);
    double ConvValueTgtUnit2CurUnit(int force, int length, int code, double v);
    double ConvertTgtUnitData2CurUnit(int force, int length, int mass, int heat, int time, int code, double v);
    double ConvertSrcUnitData2TgtUnit(int force1, int length1, int force2, int length2, int code, double v);
    void ConvertTgtUnitData2CurUnitArray(int force, int length, int code, MArray<double>& values);

    // Label of code: 1 and the label, or 0 and an empty label for codes 0, 7,
    // 8 and codes outside 0..95.
    int GetUnitSystem(int code, CString& label) const;
    void GetUnitSystemLength(CString& label) const { label = m_strUnit[1]; }
    void GetUnitSystemForce(CString& label) const { label = m_strUnit[2]; }
    void GetUnitSystemMass(CString& label) const { label = m_strUnit[23]; }
    void GetUnitSystemTime(CString& label) const { label = m_strUnit[20]; }
    void GetUnitSystemHeat(CString& label) const { label = m_strUnit[36]; }
    // Plain-text legend label ("None" for codes without one); answers 1.
    int GetUnitSystem4Legend(int code, CString& label) const;
    // Gathers the distinct labels of count codes: one position per code in
    // out.positions (-1 without a label), new labels stored while fewer than
    // out.capacity (at most 30) are filled. The label texts are not cleared.
    void GetUnitSystemCtrl(int count, const int* codes, T_UNIT_SYSTEM& out) const;
    // v scaled to newton-metre style units: by 1000, 100, 39.370079 or
    // 3.28084 for mm, cm, in, ft when force is N or kN; else unchanged.
    double UnfoldNewton(double v) const;

    void SaveUnitChangeFactor();
    void RestoreUnitChangeFactor();

private:
    // Cache entries of the plain length, force, mass, time and heat codes (1, 2, 23, 20, 36).
    static constexpr int kLen = MUnitCatalog::kEntryLength, kForce = MUnitCatalog::kEntryForce,
                         kMass = MUnitCatalog::kEntryMass, kTime = MUnitCatalog::kEntryTime,
                         kHeat = MUnitCatalog::kEntryHeat;
    double Cur(int code) const { return m_curFactor.f[MUnitCatalog::s_formulaOfCode[code]]; }
    double Prev(int code) const { return m_prevFactor.f[MUnitCatalog::s_formulaOfCode[code]]; }
    // Current factor c and target factor t of code; true when they are equal.
    bool SameAsTarget(int force, int length, int mass, int heat, int time, int code, double& c, double& t);
    void ForgetSaved();
    void BuildLabels();
    void Notify();

    // Labels by quantity code (codes without a label slot stay empty).
    CString m_strUnit[MUnitCatalog::kCodeCount];
    // Multiplication, ^2, ^3, ^4 and ^6 marks.
    CString m_strMark[5];
    int m_nNeutralUnit = MUnitCatalog::kNeutralMillimetre;
    double m_dNeutralLength[6];
    T_UNIT_NAMEFACT m_defNameFact;
    T_UNIT_INDEX m_defIndex;
    T_UNIT_FACTORCACHE m_defFactor;
    T_UNIT_NAMEFACT m_curNameFact;
    T_UNIT_INDEX m_curIndex;
    T_UNIT_FACTORCACHE m_curFactor;
    T_UNIT_FACTORCACHE m_prevFactor;
    unsigned m_nSaveDepth = 0;
    MHashMap<unsigned, T_UNIT_INDEX> m_savedIndex{17};
    MHashMap<unsigned, T_UNIT_FACTORCACHE> m_savedCurFactor{17};
    MHashMap<unsigned, T_UNIT_FACTORCACHE> m_savedPrevFactor{17};
    CDocument* m_pDoc;
    int m_nUnitSystemType = -1;
};

}  // namespace zel::lib
