/*
 * Tears down a program record and polls its worker: the destructor stops and joins the worker,
 * then unbinds the communicator on both sides; IsWorkerAlive joins only once the done flag is set.
 */
#include "zel/process/MProcessObj.h"

#include "zel/process/MProcessCommunicator.h"

namespace zel::lib {

MProcessObj::MProcessObj(int slot) : m_nSlot(slot) {}

MProcessObj::~MProcessObj() {
    m_bRun = 0;
    // The worker may still read m_pParam, so it is joined before that is deleted.
    if (m_thread.joinable()) m_thread.join();
    delete m_pParam;

    MProcessCommunicator* comm;
    {
        std::lock_guard<std::recursive_mutex> lock(m_cs);
        comm = m_pCommunicator;
        m_pCommunicator = nullptr;
        m_bHasCommunicator = 0;
    }
    if (!comm) return;
    {
        std::lock_guard<std::recursive_mutex> lock(comm->m_cs);
        if (comm->m_pProcess == this) comm->m_pProcess = nullptr;
    }
    if (comm->IsSelfDelete()) delete comm;
}

bool MProcessObj::IsWorkerAlive() {
    if (!m_bWorkerDone.load(std::memory_order_acquire)) return true;
    if (m_thread.joinable()) m_thread.join();
    return false;
}

}  // namespace zel::lib
