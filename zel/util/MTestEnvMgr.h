// zel::lib::MTestEnvMgr: a process-wide cache in front of the test switches
// (zel::MProduct::GetTestEnvValue). The first answer for a name stands for
// the rest of the process: later changes to the store, and the expected text
// later callers pass to IsTestEnvST, make no difference.
//
// Built on first use, destroyed at library unload. No lock: the first use
// must come from one thread, and the caches are not safe for concurrent use.
#pragma once
#include "zel/export.h"
#include "zel/frame/MHashMap.h"
#include "zel/platform/CString.h"

namespace zel::lib {

class ZEL_API MTestEnvMgr {
public:
    MTestEnvMgr();
    virtual ~MTestEnvMgr();

    // The value of the test switch `name` (empty when unset).
    static CString GetTestEnvST(const char* name);
    // 1 when the switch equals `expected` without regard to case, else 0.
    static int IsTestEnvST(const char* name, const char* expected);

protected:
    CString GetTestEnv(const char* name);
    int IsTestEnv(const char* name, const char* expected);

private:
    static MTestEnvMgr& Instance();

    zel::MHashMap<CString, CString> m_values{17};
    zel::MHashMap<CString, int> m_answers{17};
};

}  // namespace zel::lib
