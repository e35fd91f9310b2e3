#include "zel/frame/entry.h"

#include <clocale>

#include "zel/frame/load.h"
#include "zel/version.h"

extern "C" void Init_ZEL_libdll() {}

const char* zel::GetLibraryVersion() { return ZEL_VERSION_STRING; }

// The runtime locale of every category is Korean when the system has a
// Korean locale installed (the applications' own texts and symbols are
// written for it); otherwise this part is skipped silently and the locale
// comes from the environment. Numbers keep the C locale's '.' decimal point
// in either case, so that the files the library writes and reads (options,
// reports, tables) mean the same on every machine. A locale the system does
// not have leaves the C locale in place.
ZEL_LOAD_STEP(ZEL_LOAD_PRIORITY_ENTRY_LOCALE, entry_locale) {
    bool korean = false;
    for (const char* name : {"ko_KR.UTF-8", "ko_KR.utf8", "ko_KR.eucKR", "ko_KR.euckr", "ko_KR"})
        if ((korean = std::setlocale(LC_ALL, name) != nullptr)) break;
    if (!korean) std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
}
