// zel::lib::MRegistry: reads and writes registry values given one full path
// ("HKEY_CURRENT_USER\Software\...") instead of a root handle and a relative
// path. The registry is the library's file-backed store
// (zel/platform/registry_store.h); the root name matches without regard to
// case and a trailing backslash is optional.
//
// Reads open the key and fail when any key on the path is missing; writes
// create every missing key first. Results are non-zero for success and 0 for
// failure; on failure the out-arguments keep their values. A store file that
// cannot be parsed answers failure to reads and refuses writes.
//
// Static-only and stateless: safe from any thread; concurrent writers, in
// this process or others, never lose a value.
#pragma once
#include <cstdint>

#include "zel/export.h"
#include "zel/frame/MArray.h"
#include "zel/platform/CString.h"
#include "zel/platform/CStringArray.h"
#include "zel/platform/registry_store.h"

namespace zel::lib {

class ZEL_API MRegistry {
public:
    MRegistry();
    virtual ~MRegistry();

    // The product's key part "SOFTWARE\ORVEN\QDRn_CH\"; callers put the root
    // in front and their sub-key behind.
    static CString GetRegistryKey();

    // Reads up to 4 bytes of the value, whatever its type, into value (a
    // shorter value fills the low bytes only). A longer value does not fit
    // and answers 0.
    static int GetProfileIntA(const char* path, const char* name, int& value);
    // Reads the value's bytes up to its first zero byte.
    static int GetProfileStringA(const char* path, const char* name, CString& value);
    // Stores a 32-bit integer value.
    static int WriteProfileInt(const char* path, const char* name, int value);
    // Stores a string value; a null text deletes the value instead and
    // answers non-zero only when it existed.
    static int WriteProfileStringA(const char* path, const char* name, const char* text);
    // Deletes the named value (not the key); non-zero when it existed. The
    // key path is created either way. The third argument plays no part.
    static int DeleteRegKey(const char* path, const char* name, const char* unused);
    // Lists the key's values (not its sub-keys): names and types (REG_SZ,
    // REG_DWORD), in creation order. Returns the number listed; names of
    // 1024 characters or more are left out. Both arrays are emptied first.
    static int GetAllSubKey(const char* path, CStringArray& names, zel::MArray<uint32_t>& types);

protected:
    // The key the path names, opened (openOnly non-zero) or opened-or-created
    // (key path created as needed); null on failure. Close with
    // zel::platform::RegCloseKey.
    static zel::platform::HKEY GetRegistryKey(const char* path, int openOnly);
};

}  // namespace zel::lib
