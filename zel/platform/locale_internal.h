// Locale names from the environment, shared by the code-page and locale-code
// sources of the platform layer.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace zel::platform::detail {

// The parts of a locale name language[_territory][.codeset][@modifier].
struct LocaleName {
    std::string language;   // "ko", "C", "POSIX", "" for an empty name
    std::string territory;  // "KR" or ""
    std::string codeset;    // "UTF-8" or ""
};

LocaleName ParseLocaleName(std::string_view name);

// The value of the first of the named environment variables that is set and
// not empty, or "".
std::string FirstEnv(std::initializer_list<const char*> names);

// True for "C", "POSIX" and the empty name (no locale chosen).
bool IsDefaultLocale(const LocaleName& n);

}  // namespace zel::platform::detail
