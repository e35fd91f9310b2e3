// zel::lib::MProcessMgr: runs console programs and streams their output to
// MProcessCommunicator receivers.
//
// Each program runs on a worker thread that reads its standard output and
// error (one pipe) as fast as the program writes them into the buffer of its
// slot (100 slots, up to 1 MiB each; a full buffer makes the worker, and so
// the program, wait). A timer on the thread that called Run (on its main
// window when it has one, see zel/platform/winmsg.h) takes the buffers, hands
// the texts to the communicators and reports "!Exit:<code>" when a program
// has ended. It ticks every 1 ms while output comes (and after a start),
// slowing down to every 100 ms while the programs are quiet; a tick hands
// out texts for at most about 20 ms, so a chatty program neither waits for
// the polling pace nor holds the thread for long. The timer runs on the platform timer queue of that
// thread: the thread must pump it (zel::platform::PumpMessages, or its timer
// descriptor in the host's own loop), or no text is ever delivered.
//
// Each program leads a process group of its own. A stop request ends the
// whole group (SIGTERM, then SIGKILL after 300 ms), and so does the host's
// death, even by SIGKILL (see zel/platform/process.h). When the program itself
// ends, its output is read for at most about 100 ms more and then closed, even
// when descendants still hold it open: they are not signalled, but their
// next write to it gets SIGPIPE (EPIPE when they ignore that signal).
//
// Threads: call Run and everything else on one thread, the one that pumps
// the timer (the host's user-interface thread).
#pragma once
#include <chrono>
#include <cstdint>

#include "zel/export.h"

namespace zel {
class CWnd;
class CStringArray;
}  // namespace zel

namespace zel::lib {

class MProcessCommunicator;
class MProcessObj;

class ZEL_API MProcessMgr {
public:
    // The single manager, created on first call; at unload it stops every
    // program still running and deletes every record.
    static MProcessMgr* Instance();

    // Starts exePath with the argument text args (split into arguments by
    // the Windows command-line rules; no shell is involved) in workDir
    // (null or empty: the current directory). priority is the worker's
    // thread priority on the Windows scale (-15 ... 15); stopExitCode is
    // the exit code reported when the program is stopped; communicator
    // (may be null) receives the output; wideMode passes every text through
    // the wide-character round trip and allows 1,000 texts per tick.
    // A bare program name is looked up on PATH (zel::platform::FindProgram).
    // Returns 0, -2 when exePath names no existing file, -3 when the worker
    // thread cannot be started, -4 when all 100 slots are taken. A program
    // found but not started (not executable, workDir missing, ...) ends with
    // the errno value of the failure as its exit code, and its communicator's
    // GetStartError() gives that value.
    int Run(const char* exePath, const char* args, const char* workDir, int priority,
            uint32_t stopExitCode, MProcessCommunicator* communicator, int wideMode);

    // The timer's tick (called by TimerProc): ticks of another timer and
    // ticks arriving while one is being processed are ignored.
    void OnTimer(CWnd* window, unsigned message, uintptr_t timerId, uint32_t time);
    static void TimerProc(CWnd* window, unsigned message, uintptr_t timerId, uint32_t time);

    // Id of the running timer, 0 when none runs.
    uintptr_t GetTimerId() const { return m_nTimerId; }

    ~MProcessMgr();
    MProcessMgr(const MProcessMgr&) = delete;
    MProcessMgr& operator=(const MProcessMgr&) = delete;

private:
    MProcessMgr();
    bool DrainOutput(MProcessObj* obj, std::chrono::steady_clock::time_point deadline,
                     bool final = false);
    void SetTimerPeriod(unsigned periodMs);
    void Finish(MProcessObj* obj);
    void FreeSlot(int slot);
    // Hands the texts to the communicator bound to obj, in order.
    static void Deliver(MProcessObj* obj, const CStringArray& texts);

    int m_nSlotCount = 100;
    int m_nNextSlot = 0;
    MProcessObj** m_pSlots = nullptr;
    uintptr_t m_nTimerId = 0;
    unsigned m_nTimerPeriod = 0;                      // milliseconds
    std::chrono::steady_clock::time_point m_lastOutput;  // of the last tick that found output
    CWnd* m_pTimerWnd = nullptr;  // the window the timer was set on (may be null)
    int m_bBusy = 0;
};

}  // namespace zel::lib
