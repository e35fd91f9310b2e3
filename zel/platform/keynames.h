// Keyboard accelerators and the names of keys.
//
// zel::ACCEL is an accelerator entry: flag bits, a key (a virtual-key code
// when FVIRTKEY is set, else a character code) and a command id.
//
// GetVirtualKeyName names a virtual-key code as a US keyboard layout labels
// its keys ("Page Up", "F5", "Num 7", ";"). The navigation keys (Page Up to
// Down, Insert, Delete) and Enter, Ctrl and Alt exist twice on a keyboard;
// `extended` selects the twin on the separate key block ("Home", "Num Enter",
// "Right Ctrl"), otherwise the numeric-keypad or left one is named ("Num 7",
// "Enter", "Ctrl"). Unknown codes have the name "". Any thread.
#pragma once
#include "zel/export.h"

namespace zel {

struct ACCEL {
    unsigned char fVirt;
    unsigned short key;
    unsigned short cmd;
};

namespace platform {

// ACCEL::fVirt bits.
constexpr unsigned char FVIRTKEY = 0x01;
constexpr unsigned char FNOINVERT = 0x02;
constexpr unsigned char FSHIFT = 0x04;
constexpr unsigned char FCONTROL = 0x08;
constexpr unsigned char FALT = 0x10;

// The key's name, a static text ("" when the code names no key).
ZEL_API const char* GetVirtualKeyName(unsigned virtualKey, bool extended);

}  // namespace platform
}  // namespace zel
