/*
 * Same registry-and-broadcast scheme as the other listener families, for document changes; this
 * file owns the list pointer and a broadcast state separate from every other family.
 */
#include "zel/notify/IDocumentListener.h"

#include "zel/frame/load.h"
#include "zel/notify/ListenerRegistry_internal.h"

namespace zel::lib {

std::list<IDocumentListener*>* IDocumentListener::m_lInstance = nullptr;

namespace {
// Per-family depth and holes flag; constinit gives depth 0 even to a listener destroyed during
// static initialization or exit.
constinit detail::BroadcastState s_broadcast;
}  // namespace

IDocumentListener::IDocumentListener() { detail::RegisterListener(m_lInstance, this); }

IDocumentListener::IDocumentListener(const IDocumentListener&) {}

IDocumentListener::~IDocumentListener() {
    detail::UnregisterListener(m_lInstance, s_broadcast, this);
}

const std::list<IDocumentListener*>& IDocumentListener::GetListeners() {
    return detail::ListenerList(m_lInstance);
}

void IDocumentListener::DoDocumentChange(const CDocument* doc) {
    detail::BroadcastListeners(m_lInstance, s_broadcast, [&](IDocumentListener* listener) {
        listener->OnDocumentChange(doc);
    });
}

}  // namespace zel::lib

ZEL_LOAD_STEP(ZEL_LOAD_PRIORITY_LISTENERS, document_listeners) {
    zel::lib::IDocumentListener::GetListeners();
}
