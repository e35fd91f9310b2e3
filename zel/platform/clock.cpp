/*
 * Windows-style clock functions over POSIX clocks: the performance counter is CLOCK_MONOTONIC in
 * nanoseconds with a fixed frequency of 1e9. The two calendar functions break CLOCK_REALTIME into
 * UTC or local time and copy the parts into SYSTEMTIME through Fill.
 */
#include "zel/platform/clock.h"

#include <time.h>

namespace zel::platform {

namespace {

void Fill(const tm& t, long nanoseconds, SYSTEMTIME& out) {
    // tm_year counts from 1900 and tm_mon from 0.
    out.wYear = static_cast<uint16_t>(t.tm_year + 1900);
    out.wMonth = static_cast<uint16_t>(t.tm_mon + 1);
    out.wDayOfWeek = static_cast<uint16_t>(t.tm_wday);
    out.wDay = static_cast<uint16_t>(t.tm_mday);
    out.wHour = static_cast<uint16_t>(t.tm_hour);
    out.wMinute = static_cast<uint16_t>(t.tm_min);
    // A leap second (tm_sec 60) is shown as the last second of the minute.
    out.wSecond = static_cast<uint16_t>(t.tm_sec > 59 ? 59 : t.tm_sec);
    // Truncates: 999,999,999 ns gives 999 ms.
    out.wMilliseconds = static_cast<uint16_t>(nanoseconds / 1000000);
}

}  // namespace

int64_t QueryPerformanceCounter() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Example: 2 s and 5 ns give 2000000005; divide a difference by the frequency to get seconds.
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t QueryPerformanceFrequency() { return 1000000000; }

void GetSystemTime(SYSTEMTIME& out) {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    tm t;
    gmtime_r(&ts.tv_sec, &t);
    Fill(t, ts.tv_nsec, out);
}

void GetLocalTime(SYSTEMTIME& out) {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    tm t;
    localtime_r(&ts.tv_sec, &t);
    Fill(t, ts.tv_nsec, out);
}

}  // namespace zel::platform
