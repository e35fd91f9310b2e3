#include "zel/platform/timer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

#include "zel/platform/CWnd.h"
#include "zel/platform/tickcount.h"

namespace zel::platform {

namespace {

int64_t NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

struct Timer {
    CWnd* window;
    uintptr_t id;
    unsigned period;
    TIMERPROC proc;
    int64_t due;
    uint64_t serial;  // identifies the entry across SetTimer/KillTimer in callbacks
    bool running;     // its callback is on the stack
};

struct Queue {
    std::vector<Timer> timers;
    int fd = -1;
    uintptr_t nextId = 1;
    uint64_t nextSerial = 1;
};

// The queue is reached through a trivially destructible pointer, so a call
// made after the thread's objects were torn down (for instance from a static
// destructor at exit) finds no queue instead of a destroyed one.
thread_local Queue* t_queue = nullptr;

struct QueueOwner {
    ~QueueOwner() {
        if (!t_queue) return;
        if (t_queue->fd >= 0) close(t_queue->fd);
        delete t_queue;
        t_queue = nullptr;
    }
};
thread_local QueueOwner t_owner;

Queue* ThisQueue(bool create) {
    if (!t_queue && create) {
        (void)&t_owner;  // constructs the owner so the queue is freed at thread exit
        t_queue = new Queue;
    }
    return t_queue;
}

Timer* Find(Queue& q, CWnd* window, uintptr_t id) {
    for (auto& t : q.timers)
        if (t.window == window && t.id == id) return &t;
    return nullptr;
}

Timer* FindSerial(Queue& q, uint64_t serial) {
    for (auto& t : q.timers)
        if (t.serial == serial) return &t;
    return nullptr;
}

// Earliest due time of a timer that may fire now, or -1 when there is none.
int64_t Earliest(const Queue& q) {
    int64_t best = -1;
    for (const auto& t : q.timers)
        if (!t.running && (best < 0 || t.due < best)) best = t.due;
    return best;
}

// Arms the pollable descriptor for the earliest due timer (disarms it when
// there is none).
void Rearm(Queue& q) {
    if (q.fd < 0) return;
    uint64_t expirations;
    while (read(q.fd, &expirations, sizeof expirations) > 0) {
    }
    itimerspec when{};
    int64_t due = Earliest(q);
    if (due >= 0) {
        due = std::max<int64_t>(due, 1);
        when.it_value.tv_sec = due / 1000;
        when.it_value.tv_nsec = (due % 1000) * 1000000;
    }
    timerfd_settime(q.fd, TFD_TIMER_ABSTIME, &when, nullptr);
}

int FireDue(Queue& q) {
    int64_t now = NowMs();
    std::vector<uint64_t> due;
    for (const auto& t : q.timers)
        if (!t.running && t.due <= now) due.push_back(t.serial);
    int fired = 0;
    for (uint64_t serial : due) {
        Timer* t = FindSerial(q, serial);
        if (!t) continue;  // killed by an earlier callback
        t->running = true;
        t->due = now + t->period;
        CWnd* window = t->window;
        uintptr_t id = t->id;
        TIMERPROC proc = t->proc;
        Rearm(q);
        if (proc)
            proc(window, kWmTimer, id, GetTickCount());
        else if (window)
            window->SendMessage(kWmTimer, id, 0);
        ++fired;
        // The callback may have pumped, set or killed timers; the queue may
        // even be gone if the thread is being torn down.
        Queue* again = ThisQueue(false);
        if (!again) return fired;
        if (Timer* back = FindSerial(*again, serial)) back->running = false;
    }
    Rearm(q);
    return fired;
}

}  // namespace

uintptr_t SetTimer(CWnd* window, uintptr_t id, unsigned elapseMs, TIMERPROC proc) {
    if (!window && !proc) return 0;
    Queue* q = ThisQueue(true);
    unsigned period = std::max(elapseMs, 1u);
    if (window) {
        if (Timer* t = Find(*q, window, id)) {
            t->period = period;
            t->proc = proc;
            t->due = NowMs() + period;
            Rearm(*q);
            return id;
        }
    } else {
        do {
            id = q->nextId++;
            if (q->nextId == 0) q->nextId = 1;
        } while (id == 0 || Find(*q, nullptr, id));
    }
    q->timers.push_back(Timer{window, id, period, proc, NowMs() + period, q->nextSerial++, false});
    Rearm(*q);
    return id;
}

bool KillTimer(CWnd* window, uintptr_t id) {
    Queue* q = ThisQueue(false);
    if (!q) return false;
    auto it = std::find_if(q->timers.begin(), q->timers.end(),
                           [&](const Timer& t) { return t.window == window && t.id == id; });
    if (it == q->timers.end()) return false;
    q->timers.erase(it);
    Rearm(*q);
    return true;
}

int PumpMessages(int timeoutMs) {
    Queue* q = ThisQueue(false);
    int64_t deadline = timeoutMs > 0 ? NowMs() + timeoutMs : 0;
    for (;;) {
        int64_t due = q ? Earliest(*q) : -1;
        int64_t now = NowMs();
        if (due >= 0 && due <= now) return FireDue(*q);
        if (timeoutMs == 0) return 0;
        if (due < 0 && timeoutMs < 0) return 0;
        int64_t until = due;
        if (timeoutMs > 0) {
            if (now >= deadline) return 0;
            until = due < 0 ? deadline : std::min(due, deadline);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(until - now));
    }
}

int GetTimerDescriptor() {
    Queue* q = ThisQueue(true);
    if (q->fd < 0) {
        q->fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (q->fd < 0) return -1;
        Rearm(*q);
    }
    return q->fd;
}

}  // namespace zel::platform
