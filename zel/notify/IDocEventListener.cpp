/*
 * Keeps this family's list pointer and broadcast state and hands both to the shared detail
 * templates, which register, unregister and broadcast with mark and compact.
 */
#include "zel/notify/IDocEventListener.h"

#include "zel/frame/load.h"
#include "zel/notify/ListenerRegistry_internal.h"

namespace zel::lib {

// Constant-initialized, so it is null before any dynamic initializer runs; the first listener or
// the first GetListeners call creates the list.
std::list<IDocEventListener*>* IDocEventListener::m_lInstance = nullptr;

namespace {
constinit detail::BroadcastState s_broadcast;
}  // namespace

IDocEventListener::IDocEventListener() { detail::RegisterListener(m_lInstance, this); }

IDocEventListener::IDocEventListener(const IDocEventListener&) {}

IDocEventListener::~IDocEventListener() {
    detail::UnregisterListener(m_lInstance, s_broadcast, this);
}

const std::list<IDocEventListener*>& IDocEventListener::GetListeners() {
    return detail::ListenerList(m_lInstance);
}

void IDocEventListener::NotifyEvent(const CDocument* doc, uint64_t value1, int64_t value2) {
    detail::BroadcastListeners(m_lInstance, s_broadcast, [&](IDocEventListener* listener) {
        listener->OnDocEvent(doc, value1, value2);
    });
}

}  // namespace zel::lib

ZEL_LOAD_STEP(ZEL_LOAD_PRIORITY_LISTENERS, doc_event_listeners) {
    // Called for its side effect: it creates the empty list.
    zel::lib::IDocEventListener::GetListeners();
}
