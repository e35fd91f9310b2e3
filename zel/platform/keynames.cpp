/*
 * Builds a table of 256 plain and 256 extended key names indexed by virtual-key code, once on
 * first use; afterwards lookups only read it, and a function-local static is initialised once even
 * with concurrent first callers.
 */
#include "zel/platform/keynames.h"

#include <array>
#include <string>

namespace zel::platform {

namespace {

struct KeyNameTable {
    std::array<std::string, 256> plain;
    std::array<std::string, 256> extended;  // empty: the same as plain
};

const KeyNameTable& Table() {
    static const KeyNameTable table = [] {
        KeyNameTable t;
        // The optional third name goes to the extended row; codes set without one answer the plain
        // name for either lookup.
        auto set = [&t](unsigned vk, const char* name, const char* ext = nullptr) {
            t.plain[vk] = name;
            if (ext) t.extended[vk] = ext;
        };
        set(0x08, "Backspace");
        set(0x09, "Tab");
        set(0x0C, "Num 5");
        set(0x0D, "Enter", "Num Enter");
        set(0x10, "Shift");
        set(0x11, "Ctrl", "Right Ctrl");
        set(0x12, "Alt", "Right Alt");
        set(0x13, "Pause");
        set(0x14, "Caps Lock");
        set(0x1B, "Esc");
        set(0x20, "Space");
        // The navigation block and its numeric-keypad twins.
        set(0x21, "Num 9", "Page Up");
        set(0x22, "Num 3", "Page Down");
        set(0x23, "Num 1", "End");
        set(0x24, "Num 7", "Home");
        set(0x25, "Num 4", "Left");
        set(0x26, "Num 8", "Up");
        set(0x27, "Num 6", "Right");
        set(0x28, "Num 2", "Down");
        set(0x2C, "Print Screen");
        set(0x2D, "Num 0", "Insert");
        set(0x2E, "Num Del", "Delete");
        // Digit and letter codes equal their ASCII characters, so '0' to '9' and 'A' to 'Z' name
        // themselves.
        for (unsigned c = '0'; c <= '9'; ++c) t.plain[c] = std::string(1, static_cast<char>(c));
        for (unsigned c = 'A'; c <= 'Z'; ++c) t.plain[c] = std::string(1, static_cast<char>(c));
        set(0x5D, "Application");
        // Codes 0x60 to 0x69 are the keypad digits, "Num 0" through "Num 9".
        for (unsigned n = 0; n <= 9; ++n) t.plain[0x60 + n] = "Num " + std::to_string(n);
        set(0x6A, "Num *");
        set(0x6B, "Num +");
        set(0x6D, "Num -");
        set(0x6E, "Num Del");
        set(0x6F, "Num /");
        // Codes 0x70 to 0x87 are F1 to F24: n = 1 writes index 0x70, n = 24 writes 0x87.
        for (unsigned n = 1; n <= 24; ++n) t.plain[0x6F + n] = "F" + std::to_string(n);
        set(0x90, "Num Lock");
        set(0x91, "Scroll Lock");
        set(0xA0, "Shift");
        set(0xA1, "Right Shift");
        set(0xA2, "Ctrl");
        set(0xA3, "Right Ctrl");
        set(0xA4, "Alt");
        set(0xA5, "Right Alt");
        set(0xBA, ";");
        set(0xBB, "=");
        set(0xBC, ",");
        set(0xBD, "-");
        set(0xBE, ".");
        set(0xBF, "/");
        set(0xC0, "`");
        set(0xDB, "[");
        set(0xDC, "\\");
        set(0xDD, "]");
        set(0xDE, "'");
        return t;
    }();
    return table;
}

}  // namespace

const char* GetVirtualKeyName(unsigned virtualKey, bool extended) {
    // Codes above 0xFF lie outside both rows; codes in range that were never set return the
    // table's empty string.
    if (virtualKey > 0xFF) return "";
    const KeyNameTable& t = Table();
    // The extended name is used only where one exists: extended 0x21 gives "Page Up", while
    // extended 0x41 still gives "A".
    if (extended && !t.extended[virtualKey].empty()) return t.extended[virtualKey].c_str();
    return t.plain[virtualKey].c_str();
}

}  // namespace zel::platform
