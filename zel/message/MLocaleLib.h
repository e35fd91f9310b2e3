// zel::MLocaleLib: the system locale and the user-interface language as
// four-digit language codes ("0412" Korean, "0409" English (United States),
// "0411" Japanese, "0804" Chinese (Simplified)), from the environment's
// locale settings (zel/platform/locale.h).
//
// csLocale, bKorean and bKoreanUILanguage are set once when the library is
// loaded; a later change of the environment is not seen by them or by the
// Is* tests. The functions read the environment at each call.
//
// Static members only. The Get* functions may be called from any thread;
// the three members are written only at load.
#pragma once
#include <cstdint>

#include "zel/export.h"
#include "zel/platform/CString.h"

namespace zel {

class ZEL_API MLocaleLib {
public:
    MLocaleLib();
    virtual ~MLocaleLib();

    // The system locale's language code, e.g. "0412".
    static CString GetSystemLocale();
    // The user-interface language's 16-bit identifier (1042 for Korean).
    static uint16_t GetUserDefaultUILanguage();
    // "0412", "0409" or "0411" when the interface language is Korean,
    // English (United States) or Japanese; otherwise GetSystemLocale().
    static CString GetUILanguage();

    // Non-zero when csLocale is the language's code.
    static int IsKorean();
    static int IsEnglish();
    static int IsJapanese();
    static int IsChinese();

    static CString csLocale;
    static int bKorean;
    static int bKoreanUILanguage;
};

}  // namespace zel
