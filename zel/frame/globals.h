// Process-wide objects the library sets up when it is loaded.
#pragma once
#include <cstdint>
#include <mutex>

#include "zel/export.h"

namespace zel::lib {

// The window-message number registered at load under the name
// "WM_GLOBAL_UIUPDATE_MESSAGE" (zel/platform/winmsg.h). The library sends it
// to the host's windows with a notification code as the first message
// parameter; the host's windows compare incoming messages with it. 0 until
// the library is loaded.
extern ZEL_API uint32_t _globalUIUpdateMessage;

}  // namespace zel::lib

namespace zel {

// The library's global critical section: a recursive mutex built at load and
// destroyed at unload. Any thread may lock it; the same thread may lock it
// again and must unlock it as often.
ZEL_API std::recursive_mutex& GlobalCriticalSection();

}  // namespace zel
