// zel::lib::MProcessCommunicator: the host's receiver of one console
// program's output. The host derives from it, implements OnProcessMsg and
// passes it to MProcessMgr::Run, which binds it to the started program.
//
// OnProcessMsg receives, in order, every text of the program's output (see
// zel/process/output_parser.h), then "!Exit:<code>" when the program has
// ended; after that the communicator is unbound. A self-deleting
// communicator (the default) belongs to the library from the moment it is
// passed to Run: it is deleted when its program's record goes, which is
// right after "!Exit:" and also when Run fails.
//
// Threads: create, use and destroy it on the thread that pumps the
// manager's timer (the host's user-interface thread); OnProcessMsg is called
// on that thread only. OnProcessMsg must not delete its own communicator;
// use self-deletion instead.
#pragma once
#include <mutex>

#include "zel/export.h"

namespace zel::lib {

class MProcessObj;
class MProcessMgr;

class ZEL_API MProcessCommunicator {
public:
    MProcessCommunicator();
    virtual ~MProcessCommunicator();

    // One text of the program's output; the result is not used.
    virtual int OnProcessMsg(const char* text) = 0;

    // Non-zero: deleted together with its program's record.
    void SetSelfDelete(int flag) { m_bSelfDelete = flag; }
    int IsSelfDelete() const { return m_bSelfDelete; }

    // 1 while the bound program's worker is still running, else 0 (also
    // when unbound).
    int IsAlive();

    // -1 when unbound, else 0. The text "!Stop" (an exclamation mark
    // followed by Stop, at the start) asks the program to stop: it is
    // terminated and ends with the stop exit code given to Run. Other texts
    // are ignored.
    int SendMsg(const char* text);

    // Set just before "!Exit:<code>" is handed over, and kept until the
    // communicator is bound again: the program's end has been reported. A
    // text the program printed that looks like "!Exit:" does not set it.
    int HasEnded() const { return m_bEnded; }

    // Once HasEnded(): 0 when the program ran, else the errno value of why
    // it could not be started (ENOENT for a missing working directory,
    // EACCES for a file that may not be executed, ...), which is then also
    // the code of "!Exit:".
    int GetStartError() const { return m_nStartError; }

protected:
    // Binds to newObj (null: unbinds). A previously bound record other than
    // exceptObj is told first that it has no communicator any more.
    void SetProcessObj(MProcessObj* newObj, MProcessObj* exceptObj);

    std::recursive_mutex m_cs;  // guards m_pProcess
    MProcessObj* m_pProcess = nullptr;
    int m_bSelfDelete = 1;
    int m_bEnded = 0;
    int m_nStartError = 0;

    friend class MProcessMgr;
    friend class MProcessObj;
};

}  // namespace zel::lib
