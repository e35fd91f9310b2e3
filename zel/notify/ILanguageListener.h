// zel::lib::ILanguageListener: told when the language of the messages
// changes. DoLanguageChange() calls OnLanguageChange() on every listener.
//
// Registry: constructing a listener appends it to the class-wide list
// m_lInstance (order of construction); destroying it removes its entry. A copy
// is not registered, so it is never notified and destroying it changes
// nothing. A listener constructed by a handler during a broadcast is reached
// by that same broadcast. A handler may destroy listeners of this family,
// itself included: the broadcast marks their entries null and skips them,
// and drops the null entries when it ends (mark and compact).
//
// No lock: construct, destroy and broadcast on the user-interface thread.
#pragma once
#include <list>

#include "zel/export.h"

namespace zel::lib {

class ZEL_API ILanguageListener {
public:
    // Calls OnLanguageChange on every listener, in order of construction.
    static void DoLanguageChange();

    // The registry (entries may be null while a broadcast of this family runs).
    static const std::list<ILanguageListener*>& GetListeners();

    virtual void OnLanguageChange() = 0;
    virtual ~ILanguageListener();

protected:
    ILanguageListener();
    ILanguageListener(const ILanguageListener& other);
    ILanguageListener& operator=(const ILanguageListener&) = default;

    static std::list<ILanguageListener*>* m_lInstance;
};

}  // namespace zel::lib
