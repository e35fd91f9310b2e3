#include "zel/process/MProcessMgr.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "zel/platform/CStringArray.h"
#include "zel/platform/process.h"
#include "zel/platform/timer.h"
#include "zel/platform/winmsg.h"
#include "zel/process/MProcessCommunicator.h"
#include "zel/process/MProcessObj.h"
#include "zel/process/output_parser.h"

namespace zel::lib {

namespace {

constexpr int kSlotCount = 100;
// Output a slot holds for the timer: when the timer has not taken it yet,
// the worker waits (and with it the program).
constexpr size_t kBufferSize = size_t{1} << 20;
// The longest text: output that holds no end of a text for this many bytes
// is handed over as one text (the parser sees at most this much at a time).
constexpr size_t kLongestText = 4095;
constexpr size_t kReadChunk = 65536;  // one read of the pipe (its default capacity)
constexpr unsigned kTimerId = 1000;
constexpr unsigned kTimerPeriodMs = 100;  // while the programs are quiet
constexpr unsigned kBusyPeriodMs = 1;     // while output comes
constexpr int kPauseMs = 20;  // a pause in the output this long keeps the busy pace; after
                              // it, each quiet tick doubles the period up to kTimerPeriodMs
constexpr int kTickBudgetMs = 20;         // a tick hands out texts for at most this long
constexpr int kFullBufferWaitMs = 50;     // a worker on a full buffer looks at its flags again
constexpr int kPipeWaitMs = 50;    // how long the worker waits for output before it
                                   // looks at the run flag and the program again
constexpr int kDrainMs = 100;      // output still read after the program itself ended
constexpr int kStopGraceMs = 300;  // SIGTERM to SIGKILL

using Clock = std::chrono::steady_clock;

// Output state of one slot, shared by the slot's worker (writer of
// `incoming`) and the timer's thread (which takes `incoming` over and owns
// everything else). The lock guards `incoming`; `room` wakes a worker that
// waits on a full buffer.
struct SlotOutput {
    std::mutex lock;
    std::condition_variable room;
    std::string incoming;  // read from the pipe, not yet taken by the timer
    // The timer thread's own:
    std::string pending;  // taken output; bytes before `parsed` are done
    size_t parsed = 0;
    std::string spare;  // an empty buffer to trade for `incoming`
    ProcessOutputState parse;
};

SlotOutput* Slots() {
    static SlotOutput slots[kSlotCount];
    return slots;
}

// Empties the slot and gives its buffers' memory back.
void ResetSlot(int slot) {
    SlotOutput& out = Slots()[slot];
    {
        std::lock_guard<std::mutex> lock(out.lock);
        std::string().swap(out.incoming);
    }
    std::string().swap(out.pending);
    std::string().swap(out.spare);
    out.parsed = 0;
    out.parse = ProcessOutputState{};
}

// Appends data to the slot's buffer. While the buffer is full the worker
// waits for the timer to take it, so no byte is lost; it gives up the rest
// only when the program is being stopped or nobody listens any more.
void WriteOutput(SlotOutput& out, const char* data, size_t size, const MProcessObj& obj) {
    std::unique_lock<std::mutex> lock(out.lock);
    while (size > 0) {
        size_t room = kBufferSize - std::min(out.incoming.size(), kBufferSize);
        if (room == 0) {
            if (obj.m_bRun.load() == 0 || obj.m_bHasCommunicator.load() == 0) return;
            out.room.wait_for(lock, std::chrono::milliseconds(kFullBufferWaitMs));
            continue;
        }
        size_t n = std::min(room, size);
        out.incoming.append(data, n);
        data += n;
        size -= n;
    }
}

// Moves what the worker buffered behind the unparsed rest of `pending`.
// False when there was nothing.
bool TakeOutput(SlotOutput& out) {
    {
        std::lock_guard<std::mutex> lock(out.lock);
        if (out.incoming.empty()) return false;
        out.incoming.swap(out.spare);  // the worker goes on in the empty one
    }
    out.room.notify_one();
    if (out.parsed == out.pending.size()) {
        out.pending.swap(out.spare);
    } else {
        out.pending.erase(0, out.parsed);
        out.pending.append(out.spare);
    }
    out.parsed = 0;
    out.spare.clear();
    return true;
}

int RemainingMs(Clock::time_point until) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void Worker(MProcessWorkerParam* param) {
    MProcessObj* obj = param->pObj;
    SlotOutput& out = Slots()[obj->m_nSlot];
    uint32_t code = 0;
    platform::ChildProcess child;
    int rc = child.Start(*param->pExePath, *param->pArgs, *param->pWorkDir);
    if (rc != 0) {
        code = static_cast<uint32_t>(rc);
        obj->m_nStartError = rc;
    } else {
        // Set after the start so that the program keeps the host's priority.
        platform::SetThreadPriorityNice(obj->m_nPriority);
        std::vector<char> buffer(kReadChunk);
        auto keep = [&](long n) {
            if (obj->m_bHasCommunicator.load() != 0)
                WriteOutput(out, buffer.data(), static_cast<size_t>(n), *obj);
        };
        auto stopRequested = [&] { return param->pRun->load() == 0; };
        bool stopped = false, ended = false;
        for (;;) {
            if (stopRequested()) {
                child.Terminate(kStopGraceMs);
                stopped = true;
                break;
            }
            long n = child.Read(buffer.data(), buffer.size(), kPipeWaitMs);
            if (n == 0) break;  // the output closed
            if (n > 0) keep(n);
            if (child.HasEnded()) {
                ended = true;
                break;
            }
        }
        if (ended) {
            // The program ended, but its descendants may hold the output
            // open. Everything the program wrote is in the pipe now: read
            // that, and what else comes within a short drain, then close
            // the pipe; a descendant that writes to it later gets SIGPIPE
            // (EPIPE when it ignores that signal).
            long owed = child.Pending();
            auto until = Clock::now() + std::chrono::milliseconds(kDrainMs);
            for (;;) {
                if (stopRequested()) {
                    child.Terminate(kStopGraceMs);
                    stopped = true;
                    break;
                }
                long n = child.Read(buffer.data(), buffer.size(), RemainingMs(until));
                if (n <= 0) break;  // closed, or quiet until the end of the drain
                keep(n);
                owed -= n;
                if (owed <= 0 && Clock::now() >= until) break;
            }
        }
        child.CloseOutput();
        if (!stopped) {
            // The output may close long before the program ends; a stop
            // request still reaches it while we wait.
            while (!child.Wait(kPipeWaitMs, code)) {
                if (stopRequested()) {
                    child.Terminate(kStopGraceMs);
                    stopped = true;
                    break;
                }
            }
        }
        if (stopped) code = param->nStopExitCode;
    }
    obj->m_nExitCode = code;
    obj->m_bWorkerDone.store(true, std::memory_order_release);
}

}  // namespace

MProcessMgr::MProcessMgr() {
    Slots();  // built first, so it outlives the manager
    m_pSlots = new MProcessObj*[static_cast<size_t>(m_nSlotCount)]();
}

MProcessMgr::~MProcessMgr() {
    for (int i = 0; i < m_nSlotCount; ++i)
        if (m_pSlots[i]) m_pSlots[i]->m_bRun = 0;
    for (int i = 0; i < m_nSlotCount; ++i) delete m_pSlots[i];
    delete[] m_pSlots;
    if (m_nTimerId) platform::KillTimer(m_pTimerWnd, m_nTimerId);
}

MProcessMgr* MProcessMgr::Instance() {
    static MProcessMgr manager;
    return &manager;
}

int MProcessMgr::Run(const char* exePath, const char* args, const char* workDir, int priority,
                     uint32_t stopExitCode, MProcessCommunicator* communicator, int wideMode) {
    if (m_nNextSlot == m_nSlotCount) m_nNextSlot = 0;
    int slot = -1;
    if (!m_pSlots[m_nNextSlot]) {
        slot = m_nNextSlot;
    } else {
        for (int i = 0; i < m_nSlotCount; ++i)
            if (!m_pSlots[i]) {
                slot = i;
                break;
            }
    }
    if (slot < 0) return -4;
    ++m_nNextSlot;

    auto* obj = new MProcessObj(slot);
    ResetSlot(slot);
    obj->m_bWide = wideMode;
    obj->m_nPriority = priority;
    if (communicator) communicator->SetProcessObj(obj, nullptr);

    int rc = 0;
    // Found now, so that a missing program fails here; the worker starts the
    // file found (a bare name is looked up on PATH).
    std::string program = platform::FindProgram(exePath);
    if (program.empty()) {
        rc = -2;
    } else {
        obj->m_strExePath = program.c_str();
        obj->m_strArgs = args ? args : "";
        obj->m_strWorkDir = workDir ? workDir : "";
        obj->m_pParam = new MProcessWorkerParam{
            &obj->m_bRun, &obj->m_strExePath, &obj->m_strArgs, &obj->m_strWorkDir, 1, stopExitCode,
            obj};
        try {
            obj->m_thread = std::thread(Worker, obj->m_pParam);
        } catch (const std::system_error&) {
            rc = -3;
        }
    }
    if (rc != 0) {
        delete obj;
        FreeSlot(slot);
        return rc;
    }
    m_pSlots[slot] = obj;
    // A program that just started is taken as one that writes: its first
    // texts (or all of a short program's) come at the busy pace.
    m_lastOutput = Clock::now();
    if (!m_nTimerId) {
        m_pTimerWnd = platform::GetMainWindow();
        m_nTimerId = platform::SetTimer(m_pTimerWnd, kTimerId, kBusyPeriodMs, TimerProc);
        m_nTimerPeriod = kBusyPeriodMs;
    } else {
        SetTimerPeriod(kBusyPeriodMs);
    }
    return 0;
}

void MProcessMgr::TimerProc(CWnd* window, unsigned message, uintptr_t timerId, uint32_t time) {
    Instance()->OnTimer(window, message, timerId, time);
}

void MProcessMgr::OnTimer(CWnd* window, unsigned message, uintptr_t timerId, uint32_t time) {
    (void)window;
    (void)message;
    (void)time;
    if (timerId != m_nTimerId || m_bBusy) return;
    m_bBusy = 1;

    // Every program's output is handed over in rounds (one take of each
    // buffer a round) until no more comes or the tick's budget is spent.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kTickBudgetMs);
    int alive = 0;
    bool output = false;
    for (int slot = 0; slot < m_nSlotCount; ++slot) {
        MProcessObj* obj = m_pSlots[slot];
        if (!obj) continue;
        if (obj->IsWorkerAlive()) {
            output = DrainOutput(obj, deadline) || output;
            ++alive;
        } else {
            Finish(obj);
            m_pSlots[slot] = nullptr;
            delete obj;
            FreeSlot(slot);
        }
    }
    for (bool more = output; more && Clock::now() < deadline;) {
        more = false;
        for (int slot = 0; slot < m_nSlotCount; ++slot)
            if (m_pSlots[slot] && m_pSlots[slot]->IsWorkerAlive())
                more = DrainOutput(m_pSlots[slot], deadline) || more;
    }
    if (alive == 0) {
        // A receiver may have started a program while the texts were handed out.
        for (int slot = 0; slot < m_nSlotCount && !alive; ++slot)
            if (m_pSlots[slot] && m_pSlots[slot]->IsWorkerAlive()) ++alive;
        if (!alive) {
            platform::KillTimer(m_pTimerWnd, m_nTimerId);
            m_nTimerId = 0;
        }
    }
    // Output keeps coming: tick again at once, so the programs are not held
    // back by the polling pace. A short pause in the output (a program
    // that is not scheduled on a busy machine) must not cost a full period,
    // so the pace slows down only after a pause and then step by step.
    const Clock::time_point now = Clock::now();
    if (output) m_lastOutput = now;
    if (m_nTimerId) {
        bool paused = now - m_lastOutput >= std::chrono::milliseconds(kPauseMs);
        SetTimerPeriod(paused ? std::min(m_nTimerPeriod * 2, kTimerPeriodMs) : kBusyPeriodMs);
    }
    m_bBusy = 0;
}

void MProcessMgr::SetTimerPeriod(unsigned periodMs) {
    if (periodMs == m_nTimerPeriod) return;
    if (m_pTimerWnd) {
        platform::SetTimer(m_pTimerWnd, kTimerId, periodMs, TimerProc);
    } else {
        // A timer without a window cannot be restarted under its id.
        platform::KillTimer(nullptr, m_nTimerId);
        m_nTimerId = platform::SetTimer(nullptr, kTimerId, periodMs, TimerProc);
    }
    m_nTimerPeriod = periodMs;
}

// Parses obj's output and hands the texts over: what was taken before and is
// not parsed yet, then once more after taking what the worker buffered since.
// Stops at the deadline. When final (the worker has ended) it parses
// everything, the unfinished last text included. True when it took or
// handed out anything.
bool MProcessMgr::DrainOutput(MProcessObj* obj, std::chrono::steady_clock::time_point deadline,
                              bool final) {
    SlotOutput& out = Slots()[obj->m_nSlot];
    const unsigned wide = obj->m_bWide ? kParseWide : 0u;
    bool progress = false;
    auto parse = [&] {
        for (;;) {
            size_t unread = out.pending.size() - out.parsed;
            if (unread == 0) return;
            // The parser sees at most the longest text: a text that does not
            // end within it is handed over as it is.
            size_t size = std::min(unread, kLongestText);
            unsigned flags = wide | (size == kLongestText ? kParseFull : 0u) |
                             (final && size == unread ? kParseFinal : 0u);
            CStringArray texts;
            int used = ParseProcessOutput(out.pending.data() + out.parsed, static_cast<int>(size),
                                          out.parse, flags, texts);
            out.parsed += static_cast<size_t>(used);
            Deliver(obj, texts);
            if (used == 0) return;  // an unfinished text waits for more
            progress = true;
            if (!final && Clock::now() >= deadline) return;
        }
    };
    if (final) {
        // The worker has ended: what it buffered is the rest of the output.
        progress = TakeOutput(out);
        parse();
        return progress;
    }
    parse();
    if (Clock::now() < deadline && TakeOutput(out)) {
        progress = true;
        parse();
    }
    return progress;
}

void MProcessMgr::Finish(MProcessObj* obj) {
    if (obj->m_bClosed) return;
    obj->m_bClosed = 1;
    DrainOutput(obj, Clock::time_point::max(), true);
    MProcessCommunicator* comm;
    {
        std::lock_guard<std::recursive_mutex> lock(obj->m_cs);
        comm = obj->m_pCommunicator;
    }
    if (comm) {
        // Set before "!Exit:" so that its receiver can tell a program that
        // could not be started from one that ended with that code.
        std::lock_guard<std::recursive_mutex> lock(comm->m_cs);
        comm->m_bEnded = 1;
        comm->m_nStartError = obj->m_nStartError;
    }
    CStringArray exitText;
    CString text;
    text.Format("!Exit:%d", static_cast<int>(obj->m_nExitCode));
    exitText.Add(text);
    Deliver(obj, exitText);
    // Unbind on the communicator's side; the record keeps its pointer so that
    // destroying the record deletes a self-deleting communicator.
    {
        std::lock_guard<std::recursive_mutex> lock(obj->m_cs);
        comm = obj->m_pCommunicator;
    }
    if (comm) comm->SetProcessObj(nullptr, obj);
}

// Hands the texts to the communicator bound to obj, in order.
void MProcessMgr::Deliver(MProcessObj* obj, const CStringArray& texts) {
    for (int i = 0; i < texts.GetSize(); ++i) {
        MProcessCommunicator* comm;
        {
            std::lock_guard<std::recursive_mutex> lock(obj->m_cs);
            comm = obj->m_pCommunicator;
        }
        if (!comm) return;
        std::lock_guard<std::recursive_mutex> lock(comm->m_cs);
        comm->OnProcessMsg(texts[i]);
    }
}

void MProcessMgr::FreeSlot(int slot) { ResetSlot(slot); }

}  // namespace zel::lib
