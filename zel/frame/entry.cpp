#include "zel/frame/entry.h"

#include <clocale>

#include "zel/frame/load.h"
#include "zel/version.h"

extern "C" void Init_ZEL_libdll() {}

const char* zel::GetLibraryVersion() { return ZEL_VERSION_STRING; }

// The runtime locale of every category comes from the environment, except
// numbers: they keep the C locale's '.' decimal point so that the files the
// library writes and reads (options, reports, tables) mean the same on every
// machine. A locale the system does not have leaves the C locale in place.
ZEL_LOAD_STEP(ZEL_LOAD_PRIORITY_ENTRY_LOCALE, entry_locale) {
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
}
