#include "zel/frame/MDebugHelper.h"

#include <cstring>

#include "zel/frame/load.h"

namespace zel::lib {

void MDebugHelper::Clear() {
    std::memset(m_buffer1, 0, sizeof m_buffer1);
    std::memset(m_buffer2, 0, sizeof m_buffer2);
    std::memset(m_buffer3, 0, sizeof m_buffer3);
}

}  // namespace zel::lib

// Static storage: zero before any code runs, cleared again by the load step.
zel::lib::MDebugHelper __g_DebugHelper;

ZEL_LOAD_STEP(ZEL_LOAD_PRIORITY_DEBUG_HELPER, debug_helper) { __g_DebugHelper.Clear(); }
