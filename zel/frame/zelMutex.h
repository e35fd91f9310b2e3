// zel::zelMutex: a system mutex that works across threads and processes.
//
// The mutex is a process-shared, robust, recursive pthread mutex in POSIX
// shared memory named after the text "UUID:%02d:%02d:%02d:%03d:%02d:%02d:%02d:%04d"
// filled at construction with the current UTC day of month, day of week,
// hour, milliseconds, minute, month, second and year. Objects constructed
// with the same name (in this or another process, for example a child that
// is handed GetName()) share one mutex. The creator removes the name when it
// is destroyed; objects that opened it keep working.
//
// Results: Lock() and TryLock() answer 0 when the mutex was acquired and 128
// when it was acquired from an owner (thread or process) that ended while
// holding it; TryLock() answers 16 when 10 ms passed without acquiring it.
// Unlock() answers 1 when released, 0 when the calling thread did not hold it.
// Any thread may use the object.
#pragma once
#include "zel/export.h"
#include "zel/platform/CString.h"

namespace zel {

class ZEL_API zelMutex {
public:
    // Creates a mutex named from the current time.
    zelMutex();
    // Opens (or creates) the mutex of the given name.
    explicit zelMutex(const char* name);
    zelMutex(const zelMutex&) = delete;
    zelMutex& operator=(const zelMutex&) = delete;

    virtual ~zelMutex();
    virtual int Lock();
    virtual int TryLock();
    virtual int Unlock();

    const CString& GetName() const { return m_name; }
    // False when the shared memory could not be created or mapped; every
    // operation then answers failure (Lock/TryLock -1, Unlock 0).
    bool IsValid() const { return m_shared != nullptr; }

    static constexpr int kAcquired = 0;
    static constexpr int kTimeout = 16;
    static constexpr int kAbandoned = 128;

private:
    void Open(const CString& name);

    CString m_name;
    struct Shared;
    Shared* m_shared = nullptr;
    int m_fd = -1;
    bool m_creator = false;
    int m_flag = 1;
};

}  // namespace zel
