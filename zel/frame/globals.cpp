#include "zel/frame/globals.h"

#include "zel/frame/load.h"
#include "zel/platform/winmsg.h"

namespace zel::lib {

uint32_t _globalUIUpdateMessage = 0;

ZEL_LOAD_STEP(ZEL_LOAD_PRIORITY_UIUPDATE_MESSAGE, uiupdate_message) {
    _globalUIUpdateMessage = platform::RegisterWindowMessage("WM_GLOBAL_UIUPDATE_MESSAGE");
}

}  // namespace zel::lib

namespace zel {

std::recursive_mutex& GlobalCriticalSection() {
    // Built by the load step below, so it exists before the host's first call;
    // destroyed with the library's other statics at unload.
    static std::recursive_mutex section;
    return section;
}

ZEL_LOAD_STEP(ZEL_LOAD_PRIORITY_CRITICAL_SECTION, critical_section) { GlobalCriticalSection(); }

}  // namespace zel
