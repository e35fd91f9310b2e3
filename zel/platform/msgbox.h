// Modal message boxes. The library owns no window, so a message box is a
// handler the host installs (its toolkit's dialog); without one the text goes
// to standard error and the box answers IDOK. The handler is process-wide and
// may be set and used from any thread.
#pragma once
#include "zel/export.h"

namespace zel::platform {

// Button sets and answers, with the values hosts ported from the framework use.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows text with caption (either may be null) and returns the button that
// closed the box.
using MessageBoxHandler = int (*)(const char* text, const char* caption, unsigned type);

// Installs handler (null restores the standard-error default) and returns the
// one installed before.
ZEL_API MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// Shows a modal message box through the installed handler.
ZEL_API int MessageBox(const char* text, const char* caption, unsigned type);

}  // namespace zel::platform
