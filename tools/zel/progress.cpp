/*
 * Shows a delayed progress line on standard error while a command works. The constructor starts a
 * watcher thread, and Step changes the current step from the caller's thread. Both share the step
 * text under m_lock. The destructor tells the watcher to stop, joins it, records the last step in
 * the trace and prints the total time.
 */
#include "progress.h"

#include <unistd.h>

#include <cstdio>

#include "zel/platform/clock.h"
#include "zel/profile/MTraceRecorder.h"

namespace zel::tool {

Progress::Progress(std::string noun)
    : m_noun(std::move(noun)), m_terminal(isatty(2) == 1), m_start(std::chrono::steady_clock::now()) {
    m_thread = std::thread([this] { Watch(); });
}

Progress::~Progress() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_done = true;
    }
    m_wake.notify_all();
    // Joining first means the watcher can no longer write when the final line is printed.
    m_thread.join();
    {
        std::lock_guard<std::mutex> hold(m_lock);
        EndTraceStep();
    }
    if (!m_shown) return;
    // Spaces of the last width blank the line, so a 30-character line becomes "\r", 30 spaces and
    // "\r".
    if (m_terminal) std::fprintf(stderr, "\r%*s\r", static_cast<int>(m_width), "");
    std::fprintf(stderr, "%s: done in %.1f s\n", m_noun.c_str(), Seconds());
}

void Progress::Step(const std::string& what) {
    std::lock_guard<std::mutex> hold(m_lock);
    // The previous step is closed as a trace event before it is replaced.
    EndTraceStep();
    m_step = what;
    m_stepStart = zel::platform::QueryPerformanceCounter();
}

void Progress::EndTraceStep() {
    if (!m_step.empty())
        zel::prf::MTraceRecorder::AddEventST(m_step.c_str(), "step", m_stepStart,
                                             zel::platform::QueryPerformanceCounter());
}

double Progress::Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

void Progress::Watch() {
    std::unique_lock<std::mutex> hold(m_lock);
    const auto firstShow = m_start + std::chrono::seconds(1);
    while (!m_done) {
        const auto now = std::chrono::steady_clock::now();
        // During the first second the watcher sleeps until firstShow, and after that it wakes
        // every 500 ms. The destructor's notify wakes it early.
        m_wake.wait_until(hold, now < firstShow ? firstShow : now + std::chrono::milliseconds(500));
        if (m_done || std::chrono::steady_clock::now() < firstShow) continue;
        if (m_terminal) {
            char line[512];
            std::snprintf(line, sizeof line, "%s: %s (%.0f s)", m_noun.c_str(), m_step.c_str(), Seconds());
            const size_t width = std::char_traits<char>::length(line);
            // Padding erases what is left of a longer earlier line: after 40 characters, a
            // 35-character line gets 5 spaces.
            std::fprintf(stderr, "\r%s%*s", line, width < m_width ? static_cast<int>(m_width - width) : 0, "");
            m_width = width;
        } else if (m_step != m_shownStep) {
            std::fprintf(stderr, "%s: %s ...\n", m_noun.c_str(), m_step.c_str());
            m_shownStep = m_step;
        }
        std::fflush(stderr);
        m_shown = true;
    }
}

}  // namespace zel::tool
