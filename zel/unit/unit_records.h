// Value records of the unit subsystem: plain structures with no constructor,
// copied member-wise.
#pragma once
#include "zel/frame/MList.h"
#include "zel/platform/CString.h"

// Chosen unit index of each base quantity, in the order force, length, mass,
// time, heat. Each index must be below the count of its quantity in the
// catalogue (T_UNIT_NAMEFACT::counts).
struct T_UNIT_INDEX {
    int force, length, mass, time, heat;
};

// Unit catalogue: names and factors of the units of each base quantity. The
// first index runs length (0), force (1), mass (2), heat (3), time (4); the
// second is the unit index. A factor is the size of one unit in the internal
// unit (neutral length unit, N, kg, J, s). Slots beyond counts[q] hold an
// empty name and 0.0.
struct T_UNIT_NAMEFACT {
    zel::CString names[5][10];
    double factors[5][10];
    int counts[5];
};

// Result of MUnitCtrl::GetUnitSystemCtrl: one position per requested code
// (-1 for a code without a label), the distinct labels at their positions,
// and how many of the 30 label slots the caller lets the controller fill
// (set by the caller before the call).
struct T_UNIT_SYSTEM {
    zel::MList<int> positions;
    zel::CString labels[30];
    int capacity;
};

// Derived-factor cache: one factor per distinct conversion formula of the
// quantity codes (MUnitCatalog::GetFormula maps a code to its entry), so
// codes with the same formula share one entry.
struct T_UNIT_FACTORCACHE {
    static constexpr int kCount = 51;
    double f[kCount];
};
