/*
 * Keeps the system locale code and two Korean flags, filled once by a load step, and answers
 * locale questions by comparing stored or freshly read codes with fixed four-digit strings. The
 * Get* functions query the platform each time, while the Is* tests only read csLocale.
 */
#include "zel/message/MLocaleLib.h"

#include "zel/frame/load.h"
#include "zel/platform/locale.h"

namespace zel {

// Initialised before every load step, so the value the step below sets stays
// in place (the flags are constant-initialised).
__attribute__((init_priority(ZEL_LOAD_PRIORITY_EARLY_OBJECTS))) CString MLocaleLib::csLocale;
constinit int MLocaleLib::bKorean = 0;
constinit int MLocaleLib::bKoreanUILanguage = 0;

MLocaleLib::MLocaleLib() = default;
MLocaleLib::~MLocaleLib() = default;

CString MLocaleLib::GetSystemLocale() { return platform::GetSystemLocaleCode(); }

uint16_t MLocaleLib::GetUserDefaultUILanguage() { return platform::GetUILanguageId(); }

CString MLocaleLib::GetUILanguage() {
    // Only three interface identifiers are mapped; any other falls back to the system locale, so a
    // Chinese interface on a Korean system yields "0412".
    switch (GetUserDefaultUILanguage()) {
        case 1042: return "0412";
        case 1033: return "0409";
        case 1041: return "0411";
        default: return GetSystemLocale();
    }
}

// These read the stored csLocale, not the environment, so before the load step has run they
// compare an empty text and return 0.
int MLocaleLib::IsKorean() { return csLocale == "0412"; }
int MLocaleLib::IsEnglish() { return csLocale == "0409"; }
int MLocaleLib::IsJapanese() { return csLocale == "0411"; }
int MLocaleLib::IsChinese() { return csLocale == "0804"; }

ZEL_LOAD_STEP(ZEL_LOAD_PRIORITY_LOCALE_FLAGS, locale_flags) {
    // Order matters: csLocale is written first and bKorean is derived from it, while
    // bKoreanUILanguage queries the environment again through GetUILanguage.
    MLocaleLib::csLocale = MLocaleLib::GetSystemLocale();
    MLocaleLib::bKorean = MLocaleLib::csLocale == "0412" ? 1 : 0;
    MLocaleLib::bKoreanUILanguage = MLocaleLib::GetUILanguage() == "0412" ? 1 : 0;
}

}  // namespace zel
