// Window timers: a timer queue per thread, run by the thread that pumps it.
//
// A timer belongs to the thread that set it and fires only on that thread,
// from PumpMessages() or, for hosts with their own event loop, when the host
// sees the thread's timer descriptor readable and then calls PumpMessages(0).
// A timer with a window is identified by (window, id); a timer without a
// window gets a fresh id from SetTimer. Each firing calls the callback, or,
// without a callback, sends kWmTimer to the window.
//
// Every function acts on the calling thread's queue; none may be called for
// another thread's timers.
#pragma once
#include <cstdint>

#include "zel/export.h"

namespace zel {
class CWnd;
}

namespace zel::platform {

// Message number of a timer firing sent to a window without a callback.
inline constexpr unsigned kWmTimer = 0x0113;

// Callback of a timer: the window (may be null), kWmTimer, the timer id and
// the firing time in milliseconds of the monotonic clock (wraps at 2^32).
using TIMERPROC = void (*)(CWnd* window, unsigned message, uintptr_t timerId, uint32_t time);

// Starts (or restarts with the new period) a timer firing every elapseMs
// milliseconds (at least 1). Returns the timer id: `id` when a window is
// given, a new non-zero id otherwise; 0 on failure (no window and no callback).
ZEL_API uintptr_t SetTimer(CWnd* window, uintptr_t id, unsigned elapseMs, TIMERPROC proc);

// Stops the timer; false when the calling thread has no such timer.
ZEL_API bool KillTimer(CWnd* window, uintptr_t id);

// Runs the calling thread's due timers, waiting at most timeoutMs for one to
// become due (0: do not wait; negative: wait until one is due, but return at
// once when the thread has no timer). Returns the number of firings.
// A timer that is due again while its own callback runs is not re-entered by
// a nested PumpMessages; it fires on the next pump after its callback returns.
ZEL_API int PumpMessages(int timeoutMs);

// A descriptor that polls readable while a timer of the calling thread is
// due; the host adds it to its loop and calls PumpMessages(0) when it fires.
// Owned by the thread's queue (closed when the thread ends); -1 on failure.
ZEL_API int GetTimerDescriptor();

}  // namespace zel::platform
