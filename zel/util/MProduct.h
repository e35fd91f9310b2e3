// zel::MProduct: test switches and per-user values.
//
// Test switches are string values under "HKEY_CURRENT_USER\Software\ORVEN\TEST"
// in the registry store (set them with `zel reg add`). The value
// "Hide Version" is read once, on the first call of GetTestEnvValue for any
// name, and kept for the rest of the process; every other name is read again
// at each call (zel::lib::MTestEnvMgr caches them).
//
// Static members only; any thread.
#pragma once
#include "zel/export.h"
#include "zel/platform/CString.h"

namespace zel {

class ZEL_API MProduct {
public:
    MProduct();
    virtual ~MProduct();

    // The test switch `name`, or an empty text when the key or value is missing.
    static CString GetTestEnvValue(const char* name);
    // The application profile's entry `name` in section "USER", default "no".
    static CString GetUserValue(const char* name);
};

}  // namespace zel
