// zel::IUnitCtrl: the conversion-factor interface of a unit controller.
//
// The virtual slots, in order: GetConvertFactorCurrent, GetConvertFactorPrevious,
// SetNeutralUnit, GetNeutralUnit, then the destructor. MUnitCtrl's generic
// conversions call the two factor queries through these slots, so a derived
// controller changes every generic conversion by overriding them.
#pragma once
#include "zel/export.h"

namespace zel {

class ZEL_API IUnitCtrl {
public:
    virtual double GetConvertFactorCurrent(int code) = 0;
    virtual double GetConvertFactorPrevious(int code) = 0;
    virtual void SetNeutralUnit(int unit) = 0;
    virtual int GetNeutralUnit() = 0;
    virtual ~IUnitCtrl();
};

}  // namespace zel
