/*
 * Forwards the static calls to one lazily built instance. That instance caches each switch's value
 * and each comparison answer in two separate maps keyed by name. A map is filled from MProduct the
 * first time a name misses it.
 */
#include "zel/util/MTestEnvMgr.h"

#include "zel/frame/MLazySingleton.h"
#include "zel/util/MProduct.h"

namespace zel::lib {

MTestEnvMgr::MTestEnvMgr() = default;
MTestEnvMgr::~MTestEnvMgr() = default;

MTestEnvMgr& MTestEnvMgr::Instance() { return MLazySingleton<MTestEnvMgr>::Instance(); }

CString MTestEnvMgr::GetTestEnvST(const char* name) { return Instance().GetTestEnv(name); }

int MTestEnvMgr::IsTestEnvST(const char* name, const char* expected) {
    return Instance().IsTestEnv(name, expected);
}

CString MTestEnvMgr::GetTestEnv(const char* name) {
    const CString key(name);
    CString value;
    // Even an empty value for an unset switch is stored, so the store is read once per name.
    if (!m_values.Lookup(key, value)) {
        value = MProduct::GetTestEnvValue(name);
        m_values.SetAt(key, value);
    }
    return value;
}

int MTestEnvMgr::IsTestEnv(const char* name, const char* expected) {
    const CString key(name);
    int answer = 0;
    // This map is separate from m_values, so the first IsTestEnv for a name reads the store again
    // even if GetTestEnv already cached that name.
    if (!m_answers.Lookup(key, answer)) {
        // A null expected compares against empty text, so an unset switch answers 1.
        answer =
            MProduct::GetTestEnvValue(name).CompareNoCase(expected ? expected : "") == 0 ? 1 : 0;
        m_answers.SetAt(key, answer);
    }
    return answer;
}

}  // namespace zel::lib
