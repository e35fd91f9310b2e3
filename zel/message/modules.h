// The message modules: the base names of the catalogue files, in loading
// order. The first is the menu texts, the second the library's own
// messages, the rest the applications' modules. This is the one list; the
// translation requests use it without its 30th entry (see TranslateUtil).
#pragma once
#include <string_view>

namespace zel::lib {

inline constexpr int kMessageModuleCount = 31;

inline constexpr const char* kMessageModules[kMessageModuleCount] = {
    "Menu",    "ZEL",      "Frame",  "Model",   "Mesh",         "Load",     "Boundary", "Material",
    "Section", "Analysis", "Solver", "Result",  "Post",         "Design",   "Report",   "Table",
    "Graph",   "Import",   "Export", "Drawing", "Sketch",       "Geometry", "Unit",     "Option",
    "Tool",    "View",     "Select", "Group",   "Construction", "Test",     "Common",
};

// The module the translation tool is not told about (its texts are for
// developers only), by position in kMessageModules.
inline constexpr int kUntranslatedModule = 29;

// The translated modules: kMessageModules without kUntranslatedModule.
inline constexpr int kTranslatedModuleCount = kMessageModuleCount - 1;

constexpr const char* TranslatedModuleName(int i) {
    return kMessageModules[i < kUntranslatedModule ? i : i + 1];
}

static_assert(std::string_view(kMessageModules[0]) == "Menu" &&
              std::string_view(kMessageModules[1]) == "ZEL");

}  // namespace zel::lib
