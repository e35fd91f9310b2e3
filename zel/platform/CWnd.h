// zel::CWnd: a window of the host as the library sees it: it exists or not,
// holds control texts by id and receives messages synchronously. Hosts
// implement it over their own toolkit; the library never owns one.
// Called on the host's user-interface thread.
#pragma once
#include <cstdint>

#include "zel/export.h"
#include "zel/platform/CString.h"

namespace zel {

class ZEL_API CWnd {
public:
    virtual ~CWnd();
    virtual bool IsWindow() const { return true; }
    virtual bool GetDlgItemText(int id, CString& text) const {
        (void)id;
        (void)text;
        return false;
    }
    virtual bool SetDlgItemText(int id, const CString& text) {
        (void)id;
        (void)text;
        return false;
    }
    virtual intptr_t SendMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) {
        (void)msg;
        (void)wParam;
        (void)lParam;
        return 0;
    }
};

}  // namespace zel
