#include "zel/notify/MSubject.h"

#include <algorithm>

namespace zel::lib {

MSubject::MSubject(ISubject* owner) : m_pOwner(owner) {}

MSubject::~MSubject() { Notify(IObserver::kSubjectDestroyed, 0, 0); }

int MSubject::AttachObserver(IObserver* observer) {
    if (!observer) return 0;
    m_observers.push_back(observer);
    return 1;
}

int MSubject::DetachObserver(IObserver* observer) {
    if (!observer) return 0;
    auto it = std::find(m_observers.begin(), m_observers.end(), observer);
    if (it == m_observers.end()) return 0;
    if (m_bNotifying)
        *it = nullptr;
    else
        m_observers.erase(it);
    return 1;
}

int MSubject::Notify(unsigned int code, uint64_t value1, int64_t value2) {
    // The outermost pass compacts; a nested pass leaves that to it. Null
    // entries exist only for observers detached during a pass (attaching
    // refuses null), so the whole list is compacted, late arrivals included.
    struct Pass {
        MSubject& subject;
        bool outer;
        ~Pass() {
            if (!outer) return;
            subject.m_bNotifying = false;
            std::erase(subject.m_observers, nullptr);
        }
    } pass{*this, !m_bNotifying};
    m_bNotifying = true;
    const size_t count = m_observers.size();
    for (size_t i = 0; i < count; ++i)  // by index: attaching may reallocate
        if (IObserver* observer = m_observers[i])
            observer->OnNotify(m_pOwner, code, value1, value2);
    return 1;
}

}  // namespace zel::lib
