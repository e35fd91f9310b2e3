// zel::lib::MOptionRW: moves the values of option sets to and from storage.
// The base answers 0 and does nothing; MOptionRWImplFile keeps them in a
// settings file.
#pragma once
#include <map>
#include <vector>

#include "zel/export.h"
#include "zel/platform/CString.h"

namespace zel::lib {

class MOptionData;

class ZEL_API MOptionRW {
public:
    virtual ~MOptionRW();
    virtual int ReadOption(std::vector<MOptionData*>& sets);
    virtual int WriteOption(std::vector<MOptionData*>& sets);
    // The keyword -> value map of a category: 1 when it exists.
    virtual int GetCategoryData(CString name, std::map<CString, CString>** out);
};

}  // namespace zel::lib
