#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "zel/platform/cycle_counter_internal.h"

namespace zel::platform {

namespace {

#if defined(__x86_64__)
// Whether the kernel keeps time with the time-stamp counter.
bool KernelUsesTsc() {
    std::FILE* f = std::fopen("/sys/devices/system/clocksource/clocksource0/current_clocksource", "r");
    if (!f) return false;
    char name[32] = {};
    const bool ok = std::fgets(name, sizeof name, f) != nullptr;
    std::fclose(f);
    return ok && std::strcmp(name, "tsc\n") == 0;
}

// A counter reading paired with the monotonic clock: the tightest of a few
// tries of counter, clock, counter, taking the counter's midpoint.
struct Pair {
    uint64_t ticks;
    int64_t ns;
};
Pair ReadPair() {
    Pair best{0, 0};
    uint64_t bestSpan = UINT64_MAX;
    for (int i = 0; i < 16; ++i) {
        const uint64_t a = __rdtsc();
        const int64_t ns = QueryPerformanceCounter();
        const uint64_t b = __rdtsc();
        if (b >= a && b - a < bestSpan) {
            bestSpan = b - a;
            best = Pair{a + (b - a) / 2, ns};
        }
    }
    return best;
}

CycleScale Measure() {
    CycleScale scale;
    if (!KernelUsesTsc()) return scale;
    const Pair first = ReadPair();
    timespec pause{0, 2000000};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
    const Pair second = ReadPair();
    if (second.ticks <= first.ticks || second.ns <= first.ns) return scale;
    const long double nsPerTick =
        static_cast<long double>(second.ns - first.ns) / static_cast<long double>(second.ticks - first.ticks);
    // A rate outside 10 MHz .. 100 GHz means the measurement went wrong.
    if (nsPerTick < 0.01L || nsPerTick > 100.0L) return scale;
    scale.mult = static_cast<uint64_t>(nsPerTick * 4294967296.0L + 0.5L);
    return scale;
}
#else
CycleScale Measure() { return CycleScale{}; }
#endif

}  // namespace

const CycleScale& GetCycleScale() {
    static const CycleScale scale = Measure();
    return scale;
}

}  // namespace zel::platform
