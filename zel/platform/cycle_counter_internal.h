// A cheaper stand-in for QueryPerformanceCounter on hot timing paths (the
// call-stack profiler reads the clock four times a frame): the processor's
// time-stamp counter scaled to nanoseconds. It is used only where the kernel
// keeps time with the same counter (clock source "tsc", which the kernel
// picks only when the counter runs at a constant rate and agrees between
// processors), so readings on different processors compare. The scale is
// measured against CLOCK_MONOTONIC once, over about 2 ms, on first use;
// elsewhere (another clock source, another processor family) the reading is
// QueryPerformanceCounter itself. Counts are nanoseconds either way; only
// differences between readings of the same scale mean anything.
#pragma once
#include <cstdint>

#if defined(__x86_64__)
#include <x86intrin.h>
#endif

#include "zel/platform/clock.h"

namespace zel::platform {

// Nanoseconds per counter tick as a 32.32 fixed-point factor; 0 when the
// time-stamp counter is not used.
struct CycleScale {
    uint64_t mult = 0;
};

// Measured on the first call (any thread); constant afterwards.
const CycleScale& GetCycleScale();

inline int64_t CycleCounterNs(const CycleScale& scale) {
#if defined(__x86_64__)
    if (scale.mult) {
        // ticks * mult / 2^32 without a 128-bit product: the high half of the
        // ticks multiplies exactly, the low half carries its fraction.
        const uint64_t ticks = __rdtsc();
        return static_cast<int64_t>((ticks >> 32) * scale.mult + (((ticks & 0xFFFFFFFFu) * scale.mult) >> 32));
    }
#endif
    return QueryPerformanceCounter();
}

}  // namespace zel::platform
