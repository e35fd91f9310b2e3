#include "zel/process/MProcessMgr.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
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
constexpr int kRingSize = 4096;
constexpr int kReadChunk = 8191;
constexpr unsigned kTimerId = 1000;
constexpr unsigned kTimerPeriodMs = 100;
constexpr int kFullRingSleepMs = 100;
constexpr int kPipeWaitMs = 50;    // how long the worker waits for output before it
                                   // looks at the run flag again
constexpr int kStopGraceMs = 300;  // SIGTERM to SIGKILL

// Output state of one slot, shared by the slot's worker (writer of the ring
// and of writePos) and the timer's thread (reader of the ring, owner of
// readPos and of the parser state). The lock guards the ring and both positions.
struct SlotOutput {
    std::mutex lock;
    char ring[kRingSize];
    int readPos = 0;
    int writePos = 0;
    ProcessOutputState parse;
};

SlotOutput* Slots() {
    static SlotOutput slots[kSlotCount];
    return slots;
}

void ResetSlot(int slot) {
    SlotOutput& out = Slots()[slot];
    std::lock_guard<std::mutex> lock(out.lock);
    out.readPos = out.writePos = 0;
    out.parse = ProcessOutputState{};
}

// Copies data into the slot's ring, keeping one byte free. While the ring is
// full the worker sleeps and tries again, so no byte is lost; it gives up
// the rest only when the program is being stopped or nobody listens any more.
void WriteRing(SlotOutput& out, const char* data, long size, const MProcessObj& obj) {
    long done = 0;
    while (done < size) {
        {
            std::lock_guard<std::mutex> lock(out.lock);
            int room = (out.readPos - out.writePos - 1 + kRingSize) % kRingSize;
            while (room > 0 && done < size) {
                int run = std::min<long>({room, size - done, kRingSize - out.writePos});
                std::memcpy(out.ring + out.writePos, data + done, static_cast<size_t>(run));
                out.writePos = (out.writePos + run) % kRingSize;
                done += run;
                room -= run;
            }
        }
        if (done >= size) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(kFullRingSleepMs));
        if (obj.m_bRun.load() == 0 || obj.m_bHasCommunicator.load() == 0) break;
    }
}

void Worker(MProcessWorkerParam* param) {
    MProcessObj* obj = param->pObj;
    SlotOutput& out = Slots()[obj->m_nSlot];
    uint32_t code = 0;
    platform::ChildProcess child;
    int rc = child.Start(*param->pExePath, *param->pArgs, *param->pWorkDir);
    if (rc != 0) {
        code = static_cast<uint32_t>(rc);
    } else {
        // Set after the start so that the program keeps the host's priority.
        platform::SetThreadPriorityNice(obj->m_nPriority);
        std::vector<char> buffer(kReadChunk + 1);
        bool stopped = false;
        for (;;) {
            if (param->pRun->load() == 0) {
                child.Terminate(kStopGraceMs);
                stopped = true;
                break;
            }
            long n = child.Read(buffer.data(), kReadChunk, kPipeWaitMs);
            if (n < 0) continue;  // nothing yet: look at the run flag again
            if (n == 0) break;    // the program closed its output
            buffer[static_cast<size_t>(n)] = '\0';
            if (obj->m_bHasCommunicator.load() == 0) continue;
            WriteRing(out, buffer.data(), n, *obj);
        }
        child.CloseOutput();
        if (!stopped) {
            // The output may close long before the program ends; a stop
            // request still reaches it while we wait.
            while (!child.Wait(kPipeWaitMs, code)) {
                if (param->pRun->load() == 0) {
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

bool IsExistingFile(const char* path) {
    struct stat st;
    return path && *path && stat(path, &st) == 0 && !S_ISDIR(st.st_mode);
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
    if (!IsExistingFile(exePath)) {
        rc = -2;
    } else {
        obj->m_strExePath = exePath;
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
    if (!m_nTimerId) {
        m_pTimerWnd = platform::GetMainWindow();
        m_nTimerId = platform::SetTimer(m_pTimerWnd, kTimerId, kTimerPeriodMs, TimerProc);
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

    int alive = 0;
    for (int slot = 0; slot < m_nSlotCount; ++slot) {
        MProcessObj* obj = m_pSlots[slot];
        if (!obj) continue;
        if (obj->IsWorkerAlive()) {
            ParseOutput(obj, false);
            ++alive;
        } else {
            Finish(obj);
            m_pSlots[slot] = nullptr;
            delete obj;
            FreeSlot(slot);
        }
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
    m_bBusy = 0;
}

// Parses the unread output of obj's slot and hands the texts over. Normally
// one batch; at the end (final) everything left, including an unfinished
// last text. Returns the number of texts.
int MProcessMgr::ParseOutput(MProcessObj* obj, bool final) {
    SlotOutput& out = Slots()[obj->m_nSlot];
    unsigned flags = (obj->m_bWide ? kParseWide : 0u) | (final ? kParseFinal : 0u);
    CStringArray texts;
    char linear[kRingSize];
    for (;;) {
        std::lock_guard<std::mutex> lock(out.lock);
        int unread = (out.writePos - out.readPos + kRingSize) % kRingSize;
        if (unread == 0) break;
        int first = std::min(unread, kRingSize - out.readPos);
        std::memcpy(linear, out.ring + out.readPos, static_cast<size_t>(first));
        std::memcpy(linear + first, out.ring, static_cast<size_t>(unread - first));
        unsigned full = unread == kRingSize - 1 ? kParseFull : 0u;
        int used = ParseProcessOutput(linear, unread, out.parse, flags | full, texts);
        out.readPos = (out.readPos + used) % kRingSize;
        if (!final || used == 0) break;
    }
    Deliver(obj, texts);
    return texts.GetSize();
}

void MProcessMgr::Finish(MProcessObj* obj) {
    if (obj->m_bClosed) return;
    obj->m_bClosed = 1;
    ParseOutput(obj, true);
    CStringArray exitText;
    CString text;
    text.Format("!Exit:%d", static_cast<int>(obj->m_nExitCode));
    exitText.Add(text);
    Deliver(obj, exitText);
    // Unbind on the communicator's side; the record keeps its pointer so that
    // destroying the record deletes a self-deleting communicator.
    MProcessCommunicator* comm;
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
