// Reading a whole file into memory. Any thread.
#pragma once
#include <string>

#include "zel/export.h"

namespace zel::platform {

// Replaces out with the bytes of the file at path and returns true. On
// failure (no such file, no permission, a directory, a read error part way)
// returns false with out empty and, when error is given, *error set to the
// errno value of the failure. Never throws.
ZEL_API bool ReadFileBytes(const char* path, std::string& out, int* error = nullptr);

}  // namespace zel::platform
