// zel::lib::IDocumentListener: told when a document changes.
// DoDocumentChange(document) calls OnDocumentChange(document) on every
// listener, whatever document it works on.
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
#include "zel/platform/CDocument.h"

namespace zel::lib {

class ZEL_API IDocumentListener {
public:
    // Calls OnDocumentChange(doc) on every listener, in order of construction.
    static void DoDocumentChange(const CDocument* doc);

    // The registry (entries may be null while a broadcast of this family runs).
    static const std::list<IDocumentListener*>& GetListeners();

    virtual void OnDocumentChange(const CDocument* doc) = 0;
    virtual ~IDocumentListener();

protected:
    IDocumentListener();
    IDocumentListener(const IDocumentListener& other);
    IDocumentListener& operator=(const IDocumentListener&) = default;

    static std::list<IDocumentListener*>* m_lInstance;
};

}  // namespace zel::lib
