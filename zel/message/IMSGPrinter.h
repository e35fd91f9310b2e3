// zel::lib::IMSGPrinter: the message window of the host application as the
// library sees it. The host implements it once; constructing the object
// registers it as the printer that every nsMsgOut* function writes to
// (zel/message/msgout.h).
//
// Registration: the last printer constructed wins; a copy does not register;
// destroying any printer (a copy included) leaves no printer registered.
// The pointer is unsynchronised: construct, destroy and use printers on the
// user-interface thread; the printer decides whether calls from other
// threads are safe for it.
#pragma once
#include "zel/export.h"
#include "zel/platform/CDocument.h"

namespace zel::lib {

class ZEL_API IMSGPrinter {
public:
    // The registered printer, or null when output is dropped.
    static IMSGPrinter* m_pInstance;

    // Copies do not take over the output.
    IMSGPrinter(const IMSGPrinter& other);
    IMSGPrinter& operator=(const IMSGPrinter&) = default;

protected:
    // Registers this object as the printer, replacing any other.
    IMSGPrinter();
    // Clears the registration, whichever printer holds it. Declared before
    // the slots so that the destructor comes first in the virtual table.
    virtual ~IMSGPrinter();

public:
    // Slots, in this order. The document is the one the message belongs to,
    // or null; text is a zero-terminated narrow text.
    virtual void ActiveMessageWnd(CDocument* doc) = 0;
    virtual void ActiveSessionWnd(CDocument* doc) = 0;
    virtual void MsgClear(CDocument* doc) = 0;
    virtual void MsgOut(CDocument* doc, const char* text) = 0;
    virtual void MsgOutSamePos(CDocument* doc, const char* text) = 0;
    virtual void MsgOutError(CDocument* doc, const char* text) = 0;
    virtual void MsgOutSamePosError(CDocument* doc, const char* text) = 0;
    virtual void MsgOutWarning(CDocument* doc, const char* text) = 0;
    virtual void MsgOutSamePosWarning(CDocument* doc, const char* text) = 0;
};

}  // namespace zel::lib
