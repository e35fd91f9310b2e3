// zel::platform::GetTickCount: milliseconds of the monotonic clock, wrapping
// at 2^32 like the system tick count the library's seeds and timestamps use.
// Any thread.
#pragma once
#include <cstdint>

#include "zel/export.h"

namespace zel::platform {

ZEL_API uint32_t GetTickCount();

}  // namespace zel::platform
