/*
 * Registry and broadcast of unit listeners on the shared detail templates, with this family's own
 * list pointer and broadcast state.
 */
#include "zel/notify/IUnitListener.h"

#include "zel/frame/load.h"
#include "zel/notify/ListenerRegistry_internal.h"

namespace zel::lib {

std::list<IUnitListener*>* IUnitListener::m_lInstance = nullptr;

namespace {
constinit detail::BroadcastState s_broadcast;
}  // namespace

IUnitListener::IUnitListener() { detail::RegisterListener(m_lInstance, this); }

IUnitListener::IUnitListener(const IUnitListener&) {}

// During a broadcast this nulls the entry instead of unlinking it.
IUnitListener::~IUnitListener() { detail::UnregisterListener(m_lInstance, s_broadcast, this); }

const std::list<IUnitListener*>& IUnitListener::GetListeners() {
    return detail::ListenerList(m_lInstance);
}

void IUnitListener::DoUnitChange(const CDocument* doc) {
    detail::BroadcastListeners(m_lInstance, s_broadcast, [&](IUnitListener* listener) {
        // Listeners appended during the broadcast are checked too, since the walk reaches appended
        // nodes.
        if (listener->GetDocument() == doc) listener->OnUnitChange();
    });
}

}  // namespace zel::lib

ZEL_LOAD_STEP(ZEL_LOAD_PRIORITY_LISTENERS, unit_listeners) {
    zel::lib::IUnitListener::GetListeners();
}
