// The system locale and the user-interface language as the library sees them,
// derived from the environment (not from the C library's current locale):
//
//   system locale: $LC_ALL, else $LC_CTYPE, else $LANG;
//   UI language:   the first non-empty entry of $LANGUAGE (a colon-separated list),
//                  unless the messages locale is C or POSIX; else $LC_ALL,
//                  else $LC_MESSAGES, else $LANG.
//
// A locale name language[_TERRITORY][.codeset][@modifier] maps to a 16-bit
// language identifier: the table in locale.cpp for a known language and
// territory, else the language's primary identifier ("ko" 0x0412, "en"
// 0x0409, ...). C, POSIX, an unset name and a language outside the table give
// 0x0409 (English, United States). The codes are those identifiers as four
// upper-case hexadecimal digits: ko_KR "0412", en_US "0409", ja_JP "0411",
// zh_CN "0804", zh_TW "0404".
//
// Every call reads the environment again. Any thread (as long as no thread
// changes the environment at the same time).
#pragma once
#include <cstdint>
#include <string_view>

#include "zel/export.h"
#include "zel/platform/CString.h"

namespace zel::platform {

ZEL_API uint16_t GetSystemLanguageId();
ZEL_API uint16_t GetUILanguageId();
ZEL_API CString GetSystemLocaleCode();
ZEL_API CString GetUILanguageCode();

// The identifier of one locale name ("ko_KR.UTF-8" gives 0x0412).
ZEL_API uint16_t LanguageIdFromLocaleName(std::string_view name);
// The identifier as four upper-case hexadecimal digits.
ZEL_API CString LanguageCode(uint16_t id);

}  // namespace zel::platform
