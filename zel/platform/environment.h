// Where the program and the library's files live. Paths use '/' and carry no
// trailing separator (the root stays "/"). Nothing here creates a directory:
// the code that writes into one creates it (the runtime directory with mode
// 0700, checking that it belongs to the user).
//
// Every call reads the environment again. Any thread (as long as no thread
// changes the environment at the same time).
#pragma once
#include "zel/export.h"
#include "zel/platform/CString.h"

namespace zel::platform {

// The full path of the running executable (/proc/self/exe), or "" when it
// cannot be read.
ZEL_API CString GetModuleFileName();

// $ZEL_PROGRAM_DIR when set and not empty, else the directory of
// GetModuleFileName(), else "".
ZEL_API CString GetProgramDirectory();

// The registry store: $ZEL_REGISTRY_DIR, else $XDG_CONFIG_HOME/zel/registry
// (an absolute $XDG_CONFIG_HOME only), else $HOME/.config/zel/registry (the
// password database's home when $HOME is unset).
ZEL_API CString GetRegistryDirectory();

// Sockets and other per-session files: $ZEL_RUNTIME_DIR, else
// $XDG_RUNTIME_DIR/zel (absolute only), else /tmp/zel-<uid>.
ZEL_API CString GetRuntimeDirectory();

// path without its trailing '/' separators ("/" stays "/").
ZEL_API CString StripTrailingSlashes(const CString& path);

}  // namespace zel::platform
