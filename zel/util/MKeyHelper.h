// zel::lib::MKeyHelper: the text of a keyboard accelerator as menus and
// tooltips show it, e.g. "Ctrl+Shift+F5" or "Ctrl+Alt+A".
//
// Format writes the modifiers in the order Ctrl, Shift, Alt, each followed by
// "+", then the key: for a virtual-key entry its name from the key-name table
// (the navigation keys, codes 33 to 47, named as on the separate key block:
// "Home", not "Num 7"); for a character entry the character itself. The
// escape character (27), NUL and codes above 255 add no key text.
//
// The helper points at the caller's ACCEL (not owned), which must outlive its
// use. Used by the thread that owns it.
#pragma once
#include "zel/export.h"
#include "zel/platform/CString.h"
#include "zel/platform/keynames.h"

namespace zel::lib {

class ZEL_API MKeyHelper {
public:
    MKeyHelper() = default;
    explicit MKeyHelper(const ACCEL* accel) : m_pAccel(accel) {}
    virtual ~MKeyHelper();

    void SetAccelerator(const ACCEL* accel) { m_pAccel = accel; }
    // Replaces text by the accelerator's text; empty without an accelerator.
    void Format(CString& text) const;

protected:
    // Appends the name of one virtual key, lower case with its first letter
    // upper case ("Page up", "F5", "Num 7"), then "+" unless isLast is non-zero.
    void AddVirtKeyStr(CString& text, unsigned virtualKey, int isLast) const;

private:
    const ACCEL* m_pAccel = nullptr;
};

}  // namespace zel::lib
