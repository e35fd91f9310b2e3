// Creating the directories the library writes into. Any thread.
#pragma once
#include "zel/export.h"
#include "zel/platform/CString.h"

namespace zel::platform {

// Creates dir and any missing parents; the directories it creates get mode
// `mode`. When ownerOnly is set, dir itself must end up owned by the calling
// user with no access for group or others (wider permissions are tightened,
// another owner is refused). Returns false when that cannot be achieved.
ZEL_API bool MakeDirectories(const CString& dir, unsigned mode, bool ownerOnly);

}  // namespace zel::platform
