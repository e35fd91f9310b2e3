// Clocks: the high-resolution counter and the calendar time of day.
// Any thread.
#pragma once
#include <cstdint>

#include "zel/export.h"

namespace zel::platform {

// The monotonic clock (CLOCK_MONOTONIC) in nanoseconds: counts never go
// backwards and only differences between them mean anything.
ZEL_API int64_t QueryPerformanceCounter();
// Counts per second of QueryPerformanceCounter: 1,000,000,000.
ZEL_API int64_t QueryPerformanceFrequency();

// A calendar time broken into fields. Month 1-12, day of week 0 (Sunday) to 6.
struct SYSTEMTIME {
    uint16_t wYear;
    uint16_t wMonth;
    uint16_t wDayOfWeek;
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};

// The current time in UTC, and in the local time zone ($TZ, /etc/localtime).
ZEL_API void GetSystemTime(SYSTEMTIME& out);
ZEL_API void GetLocalTime(SYSTEMTIME& out);

}  // namespace zel::platform
