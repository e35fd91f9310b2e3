// The host application's profile: its own per-user values, grouped in
// sections, kept in the registry store under
//   HKEY_CURRENT_USER\Software\<company>\<application>\<section>
// (entries are the values of the section's key). The company defaults to
// "ORVEN" and the application to the program's file name; a host sets its
// own with SetProfileLocation before it reads or writes its profile.
// Any thread.
#pragma once
#include "zel/export.h"
#include "zel/platform/CString.h"

namespace zel::platform {

// Null or empty arguments keep the default for that part.
ZEL_API void SetProfileLocation(const char* company, const char* application);

// "HKEY_CURRENT_USER\Software\<company>\<application>"
ZEL_API CString GetProfileKeyPath();

// A string entry, or def when the entry is missing or not a string.
ZEL_API CString GetProfileString(const char* section, const char* entry, const char* def);
// An integer entry, or def when the entry is missing or not an integer.
ZEL_API int GetProfileInt(const char* section, const char* entry, int def);
ZEL_API bool WriteProfileString(const char* section, const char* entry, const char* value);
ZEL_API bool WriteProfileInt(const char* section, const char* entry, int value);

}  // namespace zel::platform
