/*
 * Hands diagnostic text to a function pointer kept in an atomic, so any thread may install or call
 * it; without one, standard error is the only fallback.
 */
#include "zel/platform/debug.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zel::platform {

namespace {
constinit std::atomic<DebugSink> g_sink{nullptr};
}  // namespace

DebugSink SetDebugSink(DebugSink sink) { return g_sink.exchange(sink); }

void OutputDebugString(const char* text) {
    if (!text) return;
    if (DebugSink sink = g_sink.load()) {
        sink(text);
        return;
    }
    // Read again on each call; any value other than "stderr", or none, drops the text.
    const char* mode = std::getenv("ZEL_DEBUG_OUTPUT");
    if (mode && std::strcmp(mode, "stderr") == 0) std::fputs(text, stderr);
}

}  // namespace zel::platform
