/*
 * Maps locale names from the environment to 16-bit language identifiers: a name is split into
 * language, territory and codeset, looked up in a fixed table, and the identifier is formatted as
 * four hex digits. The system locale reads LC_ALL, LC_CTYPE and LANG; the UI language follows the
 * messages locale and $LANGUAGE.
 */
#include "zel/platform/locale.h"

#include <cstdlib>
#include <initializer_list>

#include "zel/platform/locale_internal.h"

namespace zel::platform {

namespace detail {

LocaleName ParseLocaleName(std::string_view name) {
    LocaleName n;
    // The modifier is cut first, then the codeset, then the territory, so "ko_KR.UTF-8@euro" gives
    // language "ko", territory "KR", codeset "UTF-8".
    if (size_t at = name.find('@'); at != std::string_view::npos) name = name.substr(0, at);
    if (size_t dot = name.find('.'); dot != std::string_view::npos) {
        n.codeset = std::string(name.substr(dot + 1));
        name = name.substr(0, dot);
    }
    if (size_t us = name.find('_'); us != std::string_view::npos) {
        n.territory = std::string(name.substr(us + 1));
        name = name.substr(0, us);
    }
    n.language = std::string(name);
    return n;
}

std::string FirstEnv(std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (const char* v = std::getenv(name); v && *v) return v;
    return {};
}

bool IsDefaultLocale(const LocaleName& n) {
    return n.language.empty() || n.language == "C" || n.language == "POSIX";
}

}  // namespace detail

namespace {

struct LanguageEntry {
    const char* language;
    const char* territory;
    uint16_t id;
};

// The first entry of a language is its primary identifier, used when the
// territory is missing or not listed.
constexpr LanguageEntry kLanguages[] = {
    {"ko", "KR", 0x0412}, {"en", "US", 0x0409}, {"en", "GB", 0x0809}, {"en", "AU", 0x0C09},
    {"en", "CA", 0x1009}, {"en", "NZ", 0x1409}, {"en", "IE", 0x1809}, {"en", "IN", 0x4009},
    {"ja", "JP", 0x0411}, {"zh", "CN", 0x0804}, {"zh", "TW", 0x0404}, {"zh", "HK", 0x0C04},
    {"zh", "SG", 0x1004}, {"zh", "MO", 0x1404}, {"de", "DE", 0x0407}, {"de", "CH", 0x0807},
    {"de", "AT", 0x0C07}, {"fr", "FR", 0x040C}, {"fr", "BE", 0x080C}, {"fr", "CA", 0x0C0C},
    {"fr", "CH", 0x100C}, {"es", "ES", 0x0C0A}, {"es", "MX", 0x080A}, {"it", "IT", 0x0410},
    {"it", "CH", 0x0810}, {"pt", "BR", 0x0416}, {"pt", "PT", 0x0816}, {"nl", "NL", 0x0413},
    {"nl", "BE", 0x0813}, {"ar", "SA", 0x0401}, {"bg", "BG", 0x0402}, {"ca", "ES", 0x0403},
    {"cs", "CZ", 0x0405}, {"da", "DK", 0x0406}, {"el", "GR", 0x0408}, {"fi", "FI", 0x040B},
    {"he", "IL", 0x040D}, {"hu", "HU", 0x040E}, {"is", "IS", 0x040F}, {"nb", "NO", 0x0414},
    {"no", "NO", 0x0414}, {"pl", "PL", 0x0415}, {"ro", "RO", 0x0418}, {"ru", "RU", 0x0419},
    {"hr", "HR", 0x041A}, {"sk", "SK", 0x041B}, {"sv", "SE", 0x041D}, {"th", "TH", 0x041E},
    {"tr", "TR", 0x041F}, {"id", "ID", 0x0421}, {"uk", "UA", 0x0422}, {"vi", "VN", 0x042A},
    {"hi", "IN", 0x0439},
};

constexpr uint16_t kDefaultLanguage = 0x0409;

// The UI language's locale name: gettext's rule, in which $LANGUAGE counts
// only when the messages locale is not C or POSIX.
std::string UILocaleName() {
    std::string messages = detail::FirstEnv({"LC_ALL", "LC_MESSAGES", "LANG"});
    // When the messages locale is C, POSIX or unset, $LANGUAGE is ignored and that name is
    // returned as is, which later maps to the default identifier.
    if (detail::IsDefaultLocale(detail::ParseLocaleName(messages))) return messages;
    std::string list = detail::FirstEnv({"LANGUAGE"});
    // Takes the first non-empty entry of the colon-separated list: "::fr_FR:de" skips two empty
    // entries and gives "fr_FR"; an empty list, or one of only colons, falls back to the messages
    // locale.
    for (size_t start = 0; start <= list.size();) {
        size_t colon = list.find(':', start);
        if (colon == std::string::npos) colon = list.size();
        if (colon > start) return list.substr(start, colon - start);
        start = colon + 1;
    }
    return messages;
}

}  // namespace

uint16_t LanguageIdFromLocaleName(std::string_view name) {
    detail::LocaleName n = detail::ParseLocaleName(name);
    if (detail::IsDefaultLocale(n)) return kDefaultLanguage;
    const LanguageEntry* primary = nullptr;
    for (const auto& e : kLanguages) {
        // Matching is exact and case-sensitive; the first entry of a language is kept as its
        // fallback, so "en_ZA" gives 0x0409 and "fr" alone gives 0x040C.
        if (n.language != e.language) continue;
        if (n.territory == e.territory) return e.id;
        if (!primary) primary = &e;
    }
    return primary ? primary->id : kDefaultLanguage;
}

CString LanguageCode(uint16_t id) {
    CString code;
    // Zero-padded upper-case hexadecimal, so 0x0412 gives "0412" and 0x0C09 gives "0C09".
    code.Format("%04X", static_cast<unsigned>(id));
    return code;
}

uint16_t GetSystemLanguageId() {
    return LanguageIdFromLocaleName(detail::FirstEnv({"LC_ALL", "LC_CTYPE", "LANG"}));
}
uint16_t GetUILanguageId() { return LanguageIdFromLocaleName(UILocaleName()); }
CString GetSystemLocaleCode() { return LanguageCode(GetSystemLanguageId()); }
CString GetUILanguageCode() { return LanguageCode(GetUILanguageId()); }

}  // namespace zel::platform
