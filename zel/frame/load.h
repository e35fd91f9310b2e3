// Load-time set-up and unload of the library.
//
// The library's set-up runs from library constructors when the shared object
// is loaded, before the host's main(), in the order of the priorities below;
// each step's teardown runs at unload in the reverse order. A subsystem adds
// its step in its own source file with
//
//   ZEL_LOAD_STEP(ZEL_LOAD_PRIORITY_PROFILE_MANAGER, profile_manager) { ... }
//   ZEL_UNLOAD_STEP(ZEL_LOAD_PRIORITY_PROFILE_MANAGER, profile_manager) { ... }
//
// Steps run before the C++ dynamic initialisation of namespace-scope objects
// of the library, so everything a step touches must be constant-initialised
// (plain values, constexpr tables, pointers) or a function-local static.
#pragma once
#include <vector>

#include "zel/export.h"

// Priorities (lower runs first at load, last at unload). The order of the
// static set-up first, then the module entry.
//
// Objects a step writes that cannot be constant-initialised with every
// compiler (a CString, whose std::string is not constexpr under clang with
// libstdc++ 12) are constructed before every step with
// __attribute__((init_priority(ZEL_LOAD_PRIORITY_EARLY_OBJECTS))).
#define ZEL_LOAD_PRIORITY_EARLY_OBJECTS 1001     // objects load steps write
#define ZEL_LOAD_PRIORITY_LISTENERS 1010         // listener registries
#define ZEL_LOAD_PRIORITY_UIUPDATE_MESSAGE 1020  // _globalUIUpdateMessage
#define ZEL_LOAD_PRIORITY_DEBUG_HELPER 1030      // __g_DebugHelper
#define ZEL_LOAD_PRIORITY_CRITICAL_SECTION 1040  // the global critical section
#define ZEL_LOAD_PRIORITY_PROFILE_MANAGER 1050   // the profile manager
#define ZEL_LOAD_PRIORITY_ANGLE_CONSTANTS 1060   // MMathFunc angle constants
#define ZEL_LOAD_PRIORITY_LOCALE_FLAGS 1070      // system locale and Korean flags
#define ZEL_LOAD_PRIORITY_ENTRY_LOCALE 1100      // entry: runtime locale
#define ZEL_LOAD_PRIORITY_ENTRY_MSGINFO 1110     // entry: message-info object and catalogue

namespace zel {

// Records that a load step ran (called by ZEL_LOAD_STEP) and hands out the
// names in the order they ran, so the set-up order can be checked.
ZEL_API void RecordLoadStep(const char* name);
ZEL_API const std::vector<const char*>& LoadSteps();

}  // namespace zel

#define ZEL_LOAD_STEP(priority, name)                                                     \
    static void zel_load_body_##name();                                                   \
    __attribute__((constructor(priority))) static void zel_load_##name() {                \
        ::zel::RecordLoadStep(#name);                                                     \
        zel_load_body_##name();                                                           \
    }                                                                                     \
    static void zel_load_body_##name()

#define ZEL_UNLOAD_STEP(priority, name) \
    __attribute__((destructor(priority))) static void zel_unload_##name()
