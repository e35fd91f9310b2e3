// zel::lib::IDocEventListener: told of coded events of documents.
// NotifyEvent(document, value1, value2) calls OnDocEvent with the same three
// arguments on every listener; the meaning of the values belongs to the
// application.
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
#include <cstdint>
#include <list>

#include "zel/export.h"
#include "zel/platform/CDocument.h"

namespace zel::lib {

class ZEL_API IDocEventListener {
public:
    // Calls OnDocEvent(doc, value1, value2) on every listener, in order of
    // construction.
    static void NotifyEvent(const CDocument* doc, uint64_t value1, int64_t value2);

    // The registry (entries may be null while a broadcast of this family runs).
    static const std::list<IDocEventListener*>& GetListeners();

    virtual ~IDocEventListener();
    virtual void OnDocEvent(const CDocument* doc, uint64_t value1, int64_t value2) = 0;

protected:
    IDocEventListener();
    IDocEventListener(const IDocEventListener& other);
    IDocEventListener& operator=(const IDocEventListener&) = default;

    static std::list<IDocEventListener*>* m_lInstance;
};

}  // namespace zel::lib
