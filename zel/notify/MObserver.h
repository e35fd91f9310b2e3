// zel::lib::MObserver: the subject list of an observer. An IObserver embeds
// one and attaches to subjects through it; destroying it detaches from every
// subject left in the list, so no subject keeps a pointer to the observer.
//
// The owner's OnNotify calls OnDestroySubject(subject) on code 1, when the
// subject is going away. Copies copy the owner and the list and register
// nothing anywhere. No lock: one thread (the user-interface thread).
#pragma once
#include <vector>

#include "zel/export.h"
#include "zel/notify/IObserver.h"
#include "zel/notify/ISubject.h"

namespace zel::lib {

class ZEL_API MObserver {
public:
    explicit MObserver(IObserver* owner);
    MObserver(const MObserver&) = default;
    MObserver& operator=(const MObserver&) = default;
    virtual ~MObserver();

    // 0 without calling anything when subject is null or already in the
    // list; else asks subject->AttachObserver(owner): 0 when it refuses,
    // 1 (and the subject appended to the list) when it accepts.
    int AttachToSubject(ISubject* subject);
    // 0 when subject is not in the list; else removes it (order kept), calls
    // subject->DetachObserver(owner) and returns 1.
    int DetachFromSubject(ISubject* subject);
    // Removes subject from the list without calling it; 1, or 0 when absent.
    int OnDestroySubject(ISubject* subject);

    IObserver* GetOwner() const { return m_pOwner; }
    const std::vector<ISubject*>& GetSubjects() const { return m_subjects; }

private:
    IObserver* m_pOwner;
    std::vector<ISubject*> m_subjects;
};

}  // namespace zel::lib
