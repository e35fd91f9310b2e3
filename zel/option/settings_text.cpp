#include "zel/option/settings_text.h"

#include <iterator>

namespace zel::lib {

void ParseSettingsText(std::string_view text, SettingsCategories& categories,
                       std::vector<int>* linesWithoutValue) {
    // Lines are cut from the bytes as views; only the category names, keys
    // and values kept are copied. A category is made by its first entry, so
    // a category line without entries leaves nothing behind.
    using Entries = SettingsCategories::mapped_type;
    std::string_view rest(text);
    CString category;
    Entries* entries = nullptr;
    Entries::iterator next;
    for (int lineNo = 1; !rest.empty(); ++lineNo) {
        const size_t end = rest.find('\n');
        const std::string_view line = TrimSpace(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            // The text between the first and the last character.
            category = CString(
                TrimSpace(line.size() > 2 ? line.substr(1, line.size() - 2) : std::string_view()));
            entries = nullptr;
            continue;
        }
        if (!entries) {
            entries = &categories[category];
            next = entries->end();
        }
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos && linesWithoutValue) linesWithoutValue->push_back(lineNo);
        CString key(TrimSpace(line.substr(0, eq)));
        CString value(eq == std::string_view::npos ? std::string_view()
                                                   : TrimSpace(line.substr(eq + 1)));
        // Keys mostly come in order (a file written by this class lists them
        // sorted): the place after the previous key is tried first, and a
        // wrong guess costs only the ordinary search.
        next = std::next(entries->insert_or_assign(next, std::move(key), std::move(value)));
    }
}

std::string FormatSettingsText(const SettingsCategories& categories) {
    std::string text;
    for (const auto& [name, entries] : categories) {
        text += "[ " + name.str() + " ]\r\n";
        for (const auto& [key, value] : entries) text += key.str() + " = " + value.str() + "\r\n";
        text += "\r\n";
    }
    return text;
}

}  // namespace zel::lib
