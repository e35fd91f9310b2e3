/*
 * Reads test switches from one fixed registry key through MRegistry, and user values from the
 * application profile; only the hide-version switch is kept, in a function-local static.
 */
#include "zel/util/MProduct.h"

#include <cstring>

#include "zel/platform/appprofile.h"
#include "zel/util/MRegistry.h"

namespace zel {

namespace {

constexpr const char* kTestEnvKey = "HKEY_CURRENT_USER\\Software\\ORVEN\\TEST";
constexpr const char* kHideVersion = "Hide Version";

CString ReadTestEnv(const char* name) {
    CString value;
    // A missing key and a missing value both come back as empty text.
    if (!lib::MRegistry::GetProfileStringA(kTestEnvKey, name, value)) value.Empty();
    return value;
}

}  // namespace

MProduct::MProduct() = default;
MProduct::~MProduct() = default;

CString MProduct::GetTestEnvValue(const char* name) {
    // Filled on the very first call, whatever name that call asks for; C++ makes this one-time
    // initialisation thread-safe.
    static const CString hideVersion = ReadTestEnv(kHideVersion);
    if (name && std::strcmp(name, kHideVersion) == 0) return hideVersion;
    return ReadTestEnv(name);
}

CString MProduct::GetUserValue(const char* name) {
    return platform::GetProfileString("USER", name, "no");
}

}  // namespace zel
