/*
 * Keeps a process-wide name-to-number table behind a mutex, giving each new name the next number
 * from kFirstRegisteredMessage, and a per-thread main window pointer; SendMessage forwards to the
 * window only while it answers IsWindow.
 */
#include "zel/platform/winmsg.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace zel::platform {

namespace {

struct MessageTable {
    std::mutex lock;
    std::unordered_map<std::string, unsigned> numbers;
    unsigned next = kFirstRegisteredMessage;
};

// A function-local static: registration runs from the library's load steps,
// before namespace-scope objects are constructed.
MessageTable& Table() {
    static MessageTable* table = new MessageTable;  // lives until exit
    return *table;
}

thread_local CWnd* t_mainWindow = nullptr;

}  // namespace

unsigned RegisterWindowMessage(const char* name) {
    if (!name || !*name) return 0;
    MessageTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    auto it = t.numbers.find(name);
    if (it != t.numbers.end()) return it->second;
    // The lookup comes first, so a name registered earlier still gets its number after next has
    // passed kLastRegisteredMessage and the table is full.
    if (t.next > kLastRegisteredMessage) return 0;
    unsigned number = t.next++;
    t.numbers.emplace(name, number);
    return number;
}

void SetMainWindow(CWnd* wnd) { t_mainWindow = wnd; }
CWnd* GetMainWindow() { return t_mainWindow; }

intptr_t SendMessage(CWnd* wnd, unsigned msg, uintptr_t wParam, intptr_t lParam) {
    if (!wnd || !wnd->IsWindow()) return 0;
    return wnd->SendMessage(msg, wParam, lParam);
}

}  // namespace zel::platform
