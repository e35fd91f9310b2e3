// zel::MProcessMemory reports through message output, so it lives with the
// profilers in zel/profile/; this header keeps the earlier path working.
#pragma once
#include "zel/profile/MProcessMemory.h"
