/*
 * Sends message boxes to a host handler kept in an atomic pointer, or to a writer on standard
 * error that always answers IDOK.
 */
#include "zel/platform/msgbox.h"

#include <atomic>
#include <cstdio>

namespace zel::platform {

namespace {

int StderrBox(const char* text, const char* caption, unsigned) {
    // An empty or null caption prints the text alone; a null text prints as empty.
    if (caption && *caption)
        std::fprintf(stderr, "%s: %s\n", caption, text ? text : "");
    else
        std::fprintf(stderr, "%s\n", text ? text : "");
    return IDOK;
}

constinit std::atomic<MessageBoxHandler> g_handler{nullptr};

}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    return g_handler.exchange(handler);
}

int MessageBox(const char* text, const char* caption, unsigned type) {
    MessageBoxHandler h = g_handler.load();
    return h ? h(text, caption, type) : StderrBox(text, caption, type);
}

}  // namespace zel::platform
