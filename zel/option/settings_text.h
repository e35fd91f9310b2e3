// The text of a settings file in memory: what MOptionRWImplFile loads from
// its file and writes back to it (the format is described there and in
// docs/settings-file.md). Any thread.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "zel/export.h"
#include "zel/platform/CString.h"

namespace zel::lib {

// Categories by name, each with its entries by key.
using SettingsCategories = std::map<CString, std::map<CString, CString>>;

// Adds the categories and entries of a settings file's text to categories; a
// later entry of the same key replaces an earlier one. Any text loads; the
// numbers (from 1) of entry lines without "=" go to linesWithoutValue when
// it is given.
ZEL_API void ParseSettingsText(std::string_view text, SettingsCategories& categories,
                               std::vector<int>* linesWithoutValue = nullptr);

// The file text for categories: each category in name order as "[ name ]",
// its entries in key order as "key = value", then an empty line; CR LF line
// ends.
ZEL_API std::string FormatSettingsText(const SettingsCategories& categories);

}  // namespace zel::lib
