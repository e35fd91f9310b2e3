// Window messages between the library and the host's windows.
//
// Registered messages: a process-wide table gives each name a number from
// 0xC000 upwards, the same number for the same name (compared exactly,
// case-sensitive) for the life of the process. The table is locked: any
// thread may register.
//
// Main window: each thread has its own main window (a zel::CWnd the host
// implements and owns), null until the host sets one.
//
// Sending calls the window's SendMessage synchronously on the calling thread.
#pragma once
#include <cstdint>

#include "zel/export.h"
#include "zel/platform/CWnd.h"

namespace zel::platform {

constexpr unsigned WM_USER = 0x0400;
constexpr unsigned WM_COPYDATA = 0x004A;
constexpr unsigned kFirstRegisteredMessage = 0xC000;
constexpr unsigned kLastRegisteredMessage = 0xFFFF;

// The message number of name, registering it on first use. A null or empty
// name, or a full table (16384 names), gives 0.
ZEL_API unsigned RegisterWindowMessage(const char* name);

// Sets or reads the calling thread's main window.
ZEL_API void SetMainWindow(CWnd* wnd);
ZEL_API CWnd* GetMainWindow();

// Calls wnd->SendMessage(msg, wParam, lParam) and returns its result; 0 when
// wnd is null or no longer a window (IsWindow() false).
ZEL_API intptr_t SendMessage(CWnd* wnd, unsigned msg, uintptr_t wParam, intptr_t lParam);

}  // namespace zel::platform
