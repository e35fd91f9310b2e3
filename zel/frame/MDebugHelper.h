// zel::lib::MDebugHelper: a debugging aid with three text buffers for the
// host's own use (the library writes nothing into them). The one instance is
// the exported global __g_DebugHelper, whose buffers are zero-filled when the
// library is loaded. Unsynchronised: the host decides who writes.
#pragma once
#include <cstddef>

#include "zel/export.h"

namespace zel::lib {

class ZEL_API MDebugHelper {
public:
    static constexpr size_t kBuffer1Size = 128;
    static constexpr size_t kBuffer2Size = 128;
    static constexpr size_t kBuffer3Size = 256;

    // Zero-fills the three buffers.
    void Clear();

    char m_buffer1[kBuffer1Size];
    char m_buffer2[kBuffer2Size];
    char m_buffer3[kBuffer3Size];
};

}  // namespace zel::lib

extern ZEL_API zel::lib::MDebugHelper __g_DebugHelper;
