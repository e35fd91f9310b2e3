/*
 * Collects trace events in one heap-held recording guarded by a mutex, with an atomic flag that
 * lets AddEventST return without locking while nothing records. StartST resets the recording and
 * raises the flag. AddEventST appends events from any thread up to kMaxEvents and counts the rest.
 * StopST lowers the flag under the lock and takes the events out, then sorts them and builds the
 * JSON outside the lock before writing it with WriteFileAtomic.
 */
#include "zel/profile/MTraceRecorder.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "zel/platform/atomic_file.h"
#include "zel/util/json_text.h"

namespace zel::prf {

namespace {

struct Event {
    std::string name;
    const char* category;
    int64_t start, end;
    pid_t tid;
};

struct Recording {
    std::mutex lock;
    std::string path;
    std::vector<Event> events;
    size_t dropped = 0;
};

std::atomic<bool> g_recording{false};

Recording& State() {
    static Recording* state = new Recording;  // used until the very end of the process
    return *state;
}

// Whole microseconds, then a three-digit remainder: 1,234,567 ns prints as "1234.567".
void AppendMicroseconds(std::string& out, int64_t ns) {
    char text[48];
    std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(ns / 1000),
                  static_cast<long long>(ns % 1000));
    out += text;
}

}  // namespace

bool MTraceRecorder::StartST(const char* path) {
    if (!path || !*path) return false;
    Recording& r = State();
    std::lock_guard<std::mutex> hold(r.lock);
    r.path = path;
    r.events.clear();
    r.dropped = 0;
    g_recording.store(true, std::memory_order_release);
    return true;
}

bool MTraceRecorder::IsRecordingST() { return g_recording.load(std::memory_order_relaxed); }

void MTraceRecorder::AddEventST(const char* name, const char* category, int64_t startNs, int64_t endNs) {
    if (!IsRecordingST()) return;
    const pid_t tid = gettid();
    Recording& r = State();
    std::lock_guard<std::mutex> hold(r.lock);
    if (r.events.size() >= kMaxEvents) {
        ++r.dropped;
        return;
    }
    // The name is copied into the event; an end before the start is clamped to a zero duration.
    r.events.push_back(Event{name ? name : "", category, startNs, std::max(endNs, startNs), tid});
}

bool MTraceRecorder::StopST(int* error) {
    Recording& r = State();
    std::vector<Event> events;
    std::string path;
    size_t dropped;
    {
        std::lock_guard<std::mutex> hold(r.lock);
        // Lowering the flag under the lock keeps any event from joining after the swap; a second
        // stop finds the flag down and fails with EINVAL.
        if (!g_recording.exchange(false)) {
            if (error) *error = EINVAL;
            return false;
        }
        events.swap(r.events);
        path.swap(r.path);
        dropped = r.dropped;
    }
    // Viewers nest events of one thread by their order: by start, the
    // longer (outer) one first.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.start != b.start ? a.start < b.start : a.end > b.end;
    });
    const pid_t pid = getpid();
    std::string json = "{\"traceEvents\":[";
    auto add = [&](const std::string& name, const char* category, int64_t start, int64_t end, pid_t tid) {
        // Every event except the first gets a leading comma, since only the first follows the
        // opening bracket.
        if (json.back() != '[') json += ",";
        json += "\n{\"name\":";
        zel::lib::AppendJsonString(json, name);
        json += ",\"cat\":\"";
        json += category;
        json += "\",\"ph\":\"X\",\"ts\":";
        AppendMicroseconds(json, start);
        json += ",\"dur\":";
        AppendMicroseconds(json, end - start);
        json += ",\"pid\":" + std::to_string(pid) + ",\"tid\":" + std::to_string(tid) + "}";
    };
    for (const Event& e : events) add(e.name, e.category, e.start, e.end, e.tid);
    // The notice is a zero-length event at the start and on the thread of the last sorted event;
    // with no kept events, none is written.
    if (dropped > 0 && !events.empty()) {
        add("trace truncated: " + std::to_string(dropped) + " events dropped", "trace",
            events.back().start, events.back().start, events.back().tid);
    }
    json += "\n],\"displayTimeUnit\":\"ms\"}\n";
    zel::platform::AtomicWriteOptions options;
    return zel::platform::WriteFileAtomic(path.c_str(), json, options, error);
}

}  // namespace zel::prf
