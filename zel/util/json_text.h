// JSON text for machine-readable output (trace files, the front end's
// --json): a string value with its quotes and escapes.
// Any thread.
#pragma once
#include <string>
#include <string_view>

#include "zel/export.h"

namespace zel::lib {

// Appends text as a JSON string (quoted; '"', '\' and control characters
// escaped). text is in the ANSI code page (zel/platform/codepage.h) and
// comes out as UTF-8; bytes that are not text of that code page become
// U+FFFD, so the result is always valid JSON.
ZEL_API void AppendJsonString(std::string& out, std::string_view text);

}  // namespace zel::lib
