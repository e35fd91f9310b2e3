/*
 * Registry and broadcast of language-change listeners, built on the shared detail templates with
 * this family's own list pointer and broadcast state.
 */
#include "zel/notify/ILanguageListener.h"

#include "zel/frame/load.h"
#include "zel/notify/ListenerRegistry_internal.h"

namespace zel::lib {

std::list<ILanguageListener*>* ILanguageListener::m_lInstance = nullptr;

namespace {
constinit detail::BroadcastState s_broadcast;
}  // namespace

ILanguageListener::ILanguageListener() { detail::RegisterListener(m_lInstance, this); }

// Does not register, so a copy is never called, and its destructor finds no entry and returns.
ILanguageListener::ILanguageListener(const ILanguageListener&) {}

ILanguageListener::~ILanguageListener() {
    detail::UnregisterListener(m_lInstance, s_broadcast, this);
}

const std::list<ILanguageListener*>& ILanguageListener::GetListeners() {
    return detail::ListenerList(m_lInstance);
}

void ILanguageListener::DoLanguageChange() {
    // Takes no document, so every live listener is called.
    detail::BroadcastListeners(m_lInstance, s_broadcast,
                               [&](ILanguageListener* listener) { listener->OnLanguageChange(); });
}

}  // namespace zel::lib

ZEL_LOAD_STEP(ZEL_LOAD_PRIORITY_LISTENERS, language_listeners) {
    zel::lib::ILanguageListener::GetListeners();
}
