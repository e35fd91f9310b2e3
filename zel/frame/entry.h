// The library's entry as hosts see it.
#pragma once
#include "zel/export.h"

// Does nothing. A host calls it once so that it links against the library and
// the library is loaded (and its load-time set-up has run) before any other call.
extern "C" ZEL_API void Init_ZEL_libdll();

namespace zel {

// The version of the loaded library ("1.0.0"), which may differ from the
// ZEL_VERSION_STRING a host was compiled against.
ZEL_API const char* GetLibraryVersion();

}  // namespace zel
