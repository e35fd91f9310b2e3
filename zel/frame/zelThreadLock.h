// zel::zelThreadLock: a holder that drives a zelMutex and counts its own
// acquisitions, so that its destructor releases exactly as often as it
// locked. Copies share the mutex and copy the count. One thread per holder.
#pragma once
#include "zel/export.h"
#include "zel/frame/zelMutex.h"

namespace zel {

class ZEL_API zelThreadLock {
public:
    // Locks at once when lockNow is true and the mutex exists.
    explicit zelThreadLock(zelMutex* lock, bool lockNow = true);
    zelThreadLock(const zelThreadLock&) = default;
    zelThreadLock& operator=(const zelThreadLock&) = default;

    virtual ~zelThreadLock();
    virtual int Lock();     // locks and adds 1; -1 without a mutex
    virtual int TryLock();  // 0 without a mutex; else the mutex's answer, adding 1 when acquired (0 or 128)
    virtual int Unlock();   // unlocks and subtracts 1; 0 without a mutex

    int GetCount() const { return m_count; }

private:
    zelMutex* m_lock;
    int m_count;
};

}  // namespace zel
