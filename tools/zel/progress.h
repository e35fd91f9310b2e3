// A progress line on standard error for commands whose work can take a
// while. Nothing is shown for work done within a second; after that the
// current step and the seconds so far, rewritten in place every half second
// when standard error is a terminal, else one line per step. At the end a
// line says how long it took. Standard output stays untouched, so results
// can be piped while the user watches the progress. While a trace is
// recorded (zel --trace), each step is also an event of the trace.
#pragma once
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace zel::tool {

class Progress {
public:
    // noun: the command, as in "zel domain".
    explicit Progress(std::string noun);
    ~Progress();  // ends the line (see above)
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // What is being done now ("reading plan.dxf").
    void Step(const std::string& what);

private:
    void Watch();
    double Seconds() const;
    void EndTraceStep();  // with m_lock held

    const std::string m_noun;
    const bool m_terminal;
    const std::chrono::steady_clock::time_point m_start;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::string m_step;
    std::string m_shownStep;  // the step last written (line mode)
    int64_t m_stepStart = 0;  // monotonic start of m_step, for the trace
    bool m_done = false;
    bool m_shown = false;
    size_t m_width = 0;  // of the line written last (terminal mode)
    std::thread m_thread;
};

}  // namespace zel::tool
