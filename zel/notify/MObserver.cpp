#include "zel/notify/MObserver.h"

#include <algorithm>
#include <utility>

namespace zel::lib {

MObserver::MObserver(IObserver* owner) : m_pOwner(owner) {}

MObserver::~MObserver() {
    // Taken out first, so a subject that answers DetachObserver by calling
    // back into this observer finds an empty list.
    std::vector<ISubject*> subjects = std::move(m_subjects);
    m_subjects.clear();
    for (ISubject* subject : subjects) subject->DetachObserver(m_pOwner);
}

int MObserver::AttachToSubject(ISubject* subject) {
    if (!subject || std::find(m_subjects.begin(), m_subjects.end(), subject) != m_subjects.end())
        return 0;
    if (!subject->AttachObserver(m_pOwner)) return 0;
    m_subjects.push_back(subject);
    return 1;
}

int MObserver::DetachFromSubject(ISubject* subject) {
    // Removed before the call, so a call back into OnDestroySubject finds
    // nothing left to remove.
    if (!OnDestroySubject(subject)) return 0;
    subject->DetachObserver(m_pOwner);
    return 1;
}

int MObserver::OnDestroySubject(ISubject* subject) {
    auto it = std::find(m_subjects.begin(), m_subjects.end(), subject);
    if (!subject || it == m_subjects.end()) return 0;
    m_subjects.erase(it);
    return 1;
}

}  // namespace zel::lib
