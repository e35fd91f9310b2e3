// zel::CDC: a drawing context as far as the library needs one: the extent of
// a text. The default measures every byte as one unit wide and one high;
// hosts derive from it to measure with their fonts.
#pragma once
#include "zel/export.h"
#include "zel/platform/CString.h"

namespace zel {

struct CSize {
    int cx, cy;
};

class ZEL_API CDC {
public:
    virtual ~CDC();
    virtual CSize GetTextExtent(const CString& text) const { return CSize{text.GetLength(), 1}; }
};

}  // namespace zel
