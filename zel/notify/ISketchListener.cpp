/*
 * Registry and broadcast of sketch listeners on the shared detail templates; unlike the
 * document-event family, a broadcast filters by document inside the callback.
 */
#include "zel/notify/ISketchListener.h"

#include "zel/frame/load.h"
#include "zel/notify/ListenerRegistry_internal.h"

namespace zel::lib {

std::list<ISketchListener*>* ISketchListener::m_lInstance = nullptr;

namespace {
constinit detail::BroadcastState s_broadcast;
}  // namespace

ISketchListener::ISketchListener() { detail::RegisterListener(m_lInstance, this); }

ISketchListener::ISketchListener(const ISketchListener&) {}

ISketchListener::~ISketchListener() { detail::UnregisterListener(m_lInstance, s_broadcast, this); }

const std::list<ISketchListener*>& ISketchListener::GetListeners() {
    return detail::ListenerList(m_lInstance);
}

void ISketchListener::DoSketchChange(const CDocument* doc, int value) {
    detail::BroadcastListeners(m_lInstance, s_broadcast, [&](ISketchListener* listener) {
        // Compares addresses only, so a listener whose GetDocument() is null is reached only by a
        // null doc; every live listener is still visited and asked.
        if (listener->GetDocument() == doc) listener->OnSketchChange(value);
    });
}

}  // namespace zel::lib

ZEL_LOAD_STEP(ZEL_LOAD_PRIORITY_LISTENERS, sketch_listeners) {
    zel::lib::ISketchListener::GetListeners();
}
