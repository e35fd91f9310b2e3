// zel::lib::ISketchListener: told when a sketch of a document changes.
// DoSketchChange(document, value) calls OnSketchChange(value) on every
// listener whose GetDocument() is that document.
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

class ZEL_API ISketchListener {
public:
    // Calls OnSketchChange(value) on every listener whose GetDocument() equals
    // doc (by address), in order of construction.
    static void DoSketchChange(const CDocument* doc, int value);

    // The registry (entries may be null while a broadcast of this family runs).
    static const std::list<ISketchListener*>& GetListeners();

    // The document this listener belongs to.
    virtual const CDocument* GetDocument() const = 0;
    virtual void OnSketchChange(int value) = 0;
    virtual ~ISketchListener();

protected:
    ISketchListener();
    ISketchListener(const ISketchListener& other);
    ISketchListener& operator=(const ISketchListener&) = default;

    static std::list<ISketchListener*>* m_lInstance;
};

}  // namespace zel::lib
