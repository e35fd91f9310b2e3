// zel::prf::MTraceRecorder: records what the profilers measure as a trace a
// person can look at on a time line: a Chrome trace-event JSON file, which
// Perfetto (ui.perfetto.dev) and chrome://tracing open.
//
// While recording, every frame of the call-stack profiler (ProfileWrite,
// zel/profile/Profiler.h) and every section measured by MProfiler
// (zel/profile/MProfileMgr.h, measuring on) becomes one complete event:
//   {"name": ..., "cat": "call" or "section", "ph": "X", "ts": start,
//    "dur": duration, "pid": process id, "tid": thread id}
// with start and duration in microseconds of the monotonic clock
// (zel::platform::QueryPerformanceCounter). Events of one thread nest as the
// calls did: a call inside another starts no earlier and ends no later. The
// file is {"traceEvents": [...], "displayTimeUnit": "ms"}, events in order
// of their start (the outer of two with one start first).
//
// Recording keeps the events in memory (about 100 bytes each) until
// StopST writes them; at most kMaxEvents are kept, later ones are counted
// and dropped (the file then ends with an event "trace truncated").
//
// Any thread may add events; start and stop from one thread.
#pragma once
#include <cstddef>
#include <cstdint>

#include "zel/export.h"

namespace zel::prf {

class ZEL_API MTraceRecorder {
public:
    static constexpr size_t kMaxEvents = size_t{1} << 22;

    // Starts recording for the file at path (written by StopST), dropping
    // what an earlier recording kept. False for an empty path.
    static bool StartST(const char* path);
    static bool IsRecordingST();
    // One complete event from startNs to endNs (QueryPerformanceCounter
    // values) on the calling thread; ignored while not recording.
    static void AddEventST(const char* name, const char* category, int64_t startNs, int64_t endNs);
    // Ends recording and writes the file (atomically). False, with *error
    // set to an errno value when given, when it cannot be written; false
    // also when nothing was recording.
    static bool StopST(int* error = nullptr);

    MTraceRecorder() = delete;
};

}  // namespace zel::prf
