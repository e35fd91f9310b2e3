/*
 * Keeps the host's per-user profile values in the registry store: each section is a key under
 * GetProfileKeyPath(), and its entries are that key's values. The getters read through ReadEntry
 * and fall back to the caller's default when the entry is missing or has another type. The writers
 * build a RegValue and commit it through UpdateRegistryHive. The company and application parts
 * live in one Location guarded by its mutex, so SetProfileLocation affects only the paths built
 * after it.
 */
#include "zel/platform/appprofile.h"

#include <cerrno>
#include <mutex>
#include <string>

#include "zel/platform/registry_store.h"

namespace zel::platform {

namespace {

// The application part starts as glibc's program_invocation_short_name; lock guards both strings
// against concurrent SetProfileLocation and GetProfileKeyPath.
struct Location {
    std::mutex lock;
    std::string company = "ORVEN";
    std::string application = program_invocation_short_name;
};

// A function-local static is built on first use, and that initialization is thread-safe.
Location& TheLocation() {
    static Location loc;
    return loc;
}

// A null or empty section fails; section "Window" gives
// "HKEY_CURRENT_USER\Software\ORVEN\<application>\Window", which SplitRegistryPath splits into
// root and key.
bool SectionKey(const char* section, int& root, std::string& key) {
    if (!section || !*section) return false;
    return SplitRegistryPath((GetProfileKeyPath() + "\\" + section).str(), root, key);
}

bool ReadEntry(const char* section, const char* entry, RegValue& out) {
    int root = -1;
    std::string key;
    // Short-circuits, so a null entry fails before any path is built or lookup is done.
    return entry && SectionKey(section, root, key) && LoadRegistryValue(root, key, entry, out);
}

bool WriteEntry(const char* section, const RegValue& value) {
    int root = -1;
    std::string key;
    if (!SectionKey(section, root, key)) return false;
    // The callback stores the value and yields true through the comma operator; the result is
    // whatever UpdateRegistryHive reports.
    return UpdateRegistryHive(
        root, [&](RegHive& h) { return h.SetValue(key, value), true; }, nullptr);
}

}  // namespace

void SetProfileLocation(const char* company, const char* application) {
    Location& loc = TheLocation();
    std::lock_guard<std::mutex> guard(loc.lock);
    if (company && *company) loc.company = company;
    if (application && *application) loc.application = application;
}

CString GetProfileKeyPath() {
    Location& loc = TheLocation();
    std::lock_guard<std::mutex> guard(loc.lock);
    // The lock is held while the two parts are copied, so a concurrent SetProfileLocation cannot
    // mix old and new parts.
    return "HKEY_CURRENT_USER\\Software\\" + loc.company + "\\" + loc.application;
}

CString GetProfileString(const char* section, const char* entry, const char* def) {
    RegValue v;
    if (ReadEntry(section, entry, v) && v.type == REG_SZ) return CString(v.text.c_str());
    return CString(def);
}

int GetProfileInt(const char* section, const char* entry, int def) {
    RegValue v;
    // The number is stored as uint32_t, so WriteProfileInt(-1) stores 0xFFFFFFFF and this cast
    // reads it back as -1.
    if (ReadEntry(section, entry, v) && v.type == REG_DWORD) return static_cast<int>(v.number);
    return def;
}

bool WriteProfileString(const char* section, const char* entry, const char* value) {
    if (!entry || !value) return false;
    RegValue v;
    v.name = entry;
    v.type = REG_SZ;
    v.text = value;
    return WriteEntry(section, v);
}

bool WriteProfileInt(const char* section, const char* entry, int value) {
    if (!entry) return false;
    RegValue v;
    v.name = entry;
    v.type = REG_DWORD;
    v.number = static_cast<uint32_t>(value);
    return WriteEntry(section, v);
}

}  // namespace zel::platform
