// Debugger output. The library's diagnostic texts go to a sink the host can
// set (its log, its debugger console). Without one they are dropped, unless
// $ZEL_DEBUG_OUTPUT is "stderr": then each text is written to standard error
// as given (no newline is added). The sink is process-wide and may be set and
// used from any thread; a sink must accept calls from any thread that writes.
#pragma once
#include "zel/export.h"

namespace zel::platform {

using DebugSink = void (*)(const char* text);

// Installs sink (null restores the default) and returns the one installed before.
ZEL_API DebugSink SetDebugSink(DebugSink sink);

// Hands text to the sink; a null text is ignored.
ZEL_API void OutputDebugString(const char* text);

}  // namespace zel::platform
