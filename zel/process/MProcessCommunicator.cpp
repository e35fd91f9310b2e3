/*
 * Binds a communicator to at most one process record and keeps both sides' links consistent:
 * binding sets the record's m_pCommunicator and m_bHasCommunicator, while unbinding or destruction
 * clears them. The communicator's lock is taken before the record's.
 */
#include "zel/process/MProcessCommunicator.h"

#include <cstring>

#include "zel/process/MProcessObj.h"

namespace zel::lib {

MProcessCommunicator::MProcessCommunicator() = default;

MProcessCommunicator::~MProcessCommunicator() {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    if (m_pProcess) {
        std::lock_guard<std::recursive_mutex> objLock(m_pProcess->m_cs);
        m_pProcess->m_bHasCommunicator = 0;
        m_pProcess->m_pCommunicator = nullptr;
    }
    m_pProcess = nullptr;
}

int MProcessCommunicator::IsAlive() {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    if (!m_pProcess) return 0;
    return m_pProcess->IsWorkerAlive() ? 1 : 0;
}

int MProcessCommunicator::SendMsg(const char* text) {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    if (!m_pProcess) return -1;
    // Only clears the record's run flag; the worker sees it and terminates the program.
    if (text && std::strncmp(text, "!Stop", 5) == 0) m_pProcess->m_bRun = 0;
    return 0;
}

void MProcessCommunicator::SetProcessObj(MProcessObj* newObj, MProcessObj* exceptObj) {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    // Skipping exceptObj lets Finish unbind while the record keeps its pointer, which it needs to
    // delete a self-deleting communicator.
    if (m_pProcess && m_pProcess != exceptObj && m_pProcess != newObj) {
        std::lock_guard<std::recursive_mutex> objLock(m_pProcess->m_cs);
        m_pProcess->m_bHasCommunicator = 0;
        m_pProcess->m_pCommunicator = nullptr;
    }
    m_pProcess = newObj;
    if (newObj) {
        // A new binding resets what HasEnded and GetStartError report.
        m_bEnded = 0;
        m_nStartError = 0;
        std::lock_guard<std::recursive_mutex> objLock(newObj->m_cs);
        newObj->m_pCommunicator = this;
        newObj->m_bHasCommunicator = 1;
    }
}

}  // namespace zel::lib
