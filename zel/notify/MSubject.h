// zel::lib::MSubject: the observer list of a subject. An ISubject embeds one,
// forwards AttachObserver/DetachObserver to it and calls Notify to tell its
// observers of a change.
//
// Notification passes: Notify calls the observers attached when it starts,
// in order of attachment (an observer attached twice is called twice).
// During a pass, DetachObserver sets the observer's entry to null instead of
// removing it, so an observer that detaches itself or another is not called
// afterwards in that pass; when the outermost pass ends the null entries are
// dropped, keeping the order of the rest. Observers attached during a pass
// are not called by it and stay attached. Nested passes (Notify from an
// OnNotify) are allowed.
//
// Destroying the MSubject first notifies every observer with code 1 and both
// values 0, so they can drop the subject, then frees the list. Copies copy
// the owner, the list and the notifying flag and register nothing anywhere.
// No lock: one thread (the user-interface thread).
#pragma once
#include <cstdint>
#include <vector>

#include "zel/export.h"
#include "zel/notify/IObserver.h"
#include "zel/notify/ISubject.h"

namespace zel::lib {

class ZEL_API MSubject {
public:
    explicit MSubject(ISubject* owner);
    MSubject(const MSubject&) = default;
    MSubject& operator=(const MSubject&) = default;
    virtual ~MSubject();

    // Appends observer (no duplicate check); 1, or 0 for a null observer.
    int AttachObserver(IObserver* observer);
    // Removes (or, during a pass, nulls) the first entry of observer; 1, or 0
    // when it is not attached.
    int DetachObserver(IObserver* observer);
    // Calls OnNotify(owner, code, value1, value2) on every observer; returns 1.
    int Notify(unsigned int code, uint64_t value1, int64_t value2);

    ISubject* GetOwner() const { return m_pOwner; }
    // The observer list (entries may be null while a pass runs).
    const std::vector<IObserver*>& GetObservers() const { return m_observers; }
    bool IsNotifying() const { return m_bNotifying; }

private:
    ISubject* m_pOwner;
    std::vector<IObserver*> m_observers;
    bool m_bNotifying = false;
};

}  // namespace zel::lib
