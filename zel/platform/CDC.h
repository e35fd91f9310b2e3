// zel::CDC: a drawing context as far as the library needs one: the extent of
// a text and the conversion of logical to device units. The default measures
// every byte as one unit wide and one high, with logical units equal to device
// units; hosts derive from it to measure with their fonts and mapping.
#pragma once
#include "zel/export.h"
#include "zel/platform/CString.h"

namespace zel {

struct CSize {
    int cx, cy;
};

struct CRect {
    int left, top, right, bottom;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

class ZEL_API CDC {
public:
    virtual ~CDC();
    virtual CSize GetTextExtent(const CString& text) const { return CSize{text.GetLength(), 1}; }
    // Converts a size from logical to device units in place.
    virtual void LPtoDP(CSize& size) const { (void)size; }
};

}  // namespace zel
