// zel::lib::IUnitListener: told when the unit selection of a document
// changes. The unit controller calls DoUnitChange(document) after it has
// switched units; every listener whose GetDocument() is that document gets
// OnUnitChange().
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

class ZEL_API IUnitListener {
public:
    // Calls OnUnitChange on every listener whose GetDocument() equals doc (by
    // address; a null doc reaches the listeners of no document), in order
    // of construction.
    static void DoUnitChange(const CDocument* doc);

    // The registry (entries may be null while a broadcast of this family runs).
    static const std::list<IUnitListener*>& GetListeners();

    // The document this listener belongs to.
    virtual const CDocument* GetDocument() const = 0;
    virtual void OnUnitChange() = 0;
    virtual ~IUnitListener();

protected:
    IUnitListener();
    IUnitListener(const IUnitListener& other);
    IUnitListener& operator=(const IUnitListener&) = default;

    static std::list<IUnitListener*>* m_lInstance;
};

}  // namespace zel::lib
