// zel::lib::MProcessObj: the record of one program started by MProcessMgr,
// owned by the manager's slot from Run until the timer reports its end.
//
// Threads: the worker thread reads the run flag, the has-communicator flag
// and the strings, and writes the exit code before it sets the done flag;
// everything else is used on the thread that pumps the manager's timer.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "zel/export.h"
#include "zel/platform/CString.h"

namespace zel::lib {

class MProcessCommunicator;
class MProcessObj;

// What the worker thread needs to run its program.
struct MProcessWorkerParam {
    std::atomic<int>* pRun;  // 1 while the program may run
    const CString* pExePath;
    const CString* pArgs;
    const CString* pWorkDir;
    int bCapture;            // always 1: output goes to the slot's buffer
    uint32_t nStopExitCode;  // exit code reported when the program is stopped
    MProcessObj* pObj;
};

class ZEL_API MProcessObj {
public:
    explicit MProcessObj(int slot);
    // Joins the worker (asking it to stop first if it still runs), unbinds
    // the communicator and deletes it when it is self-deleting.
    ~MProcessObj();
    MProcessObj(const MProcessObj&) = delete;
    MProcessObj& operator=(const MProcessObj&) = delete;

    // True while the worker thread runs; once it has ended, joins it.
    bool IsWorkerAlive();

    int m_nSlot;
    std::atomic<int> m_bHasCommunicator{0};
    std::recursive_mutex m_cs;  // guards m_pCommunicator
    MProcessCommunicator* m_pCommunicator = nullptr;
    MProcessWorkerParam* m_pParam = nullptr;
    std::atomic<int> m_bRun{1};
    CString m_strExePath, m_strArgs, m_strWorkDir;
    int m_nPriority = 0;
    std::thread m_thread;
    int m_bWide = 0;
    int m_bClosed = 0;
    uint32_t m_nExitCode = 0;  // valid once m_bWorkerDone is set
    int m_nStartError = 0;     // errno of a failed start; valid once m_bWorkerDone is set
    std::atomic<bool> m_bWorkerDone{false};
};

}  // namespace zel::lib
