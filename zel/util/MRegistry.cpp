/*
 * Splits each full path into a root and a key with SplitRegistryPath. Reads load a single value,
 * or the whole hive for listings. Every write goes through ChangeKey, which creates the missing
 * key path inside one UpdateRegistryHive callback and then applies a single change. A write
 * answers success only when the store was written and the change reported success.
 */
#include "zel/util/MRegistry.h"

#include <cstring>
#include <string>

namespace zel::lib {

using zel::platform::RegHive;
using zel::platform::RegValue;

namespace {

// Value names of this length or longer are left out of GetAllSubKey's listing.
constexpr int kNameBuffer = 1024;

// A null value name is passed to the store as the empty name.
const char* NameOf(const char* name) { return name ? name : ""; }

// Reads the value `name` of the key `path` names; false when the path, the
// key or the value is missing or the store cannot be read.
bool ReadValue(const char* path, const char* name, RegValue& out) {
    int root = -1;
    std::string key;
    if (!path || !zel::platform::SplitRegistryPath(path, root, key)) return false;
    return zel::platform::LoadRegistryValue(root, key, NameOf(name), out);
}

// Creates the key path, then runs change on the key; the store is written
// only when the key path could be created. Answers change's result.
template <class Change>
int ChangeKey(const char* path, Change change) {
    int root = -1;
    std::string key;
    if (!path || !zel::platform::SplitRegistryPath(path, root, key)) return 0;
    bool result = false;
    bool written = zel::platform::UpdateRegistryHive(
        root,
        [&](RegHive& hive) {
            hive.CreateKey(key);
            result = change(hive, key);
            return true;  // the created key path is kept even when change found nothing
        },
        nullptr);
    // Both must hold: e.g. deleting a missing value still writes the store (the created key path
    // is kept) but answers 0.
    return written && result ? 1 : 0;
}

}  // namespace

MRegistry::MRegistry() = default;
MRegistry::~MRegistry() = default;

CString MRegistry::GetRegistryKey() { return "SOFTWARE\\ORVEN\\QDRn_CH\\"; }

int MRegistry::GetProfileIntA(const char* path, const char* name, int& value) {
    RegValue v;
    if (!ReadValue(path, name, v)) return 0;
    const std::string bytes = v.Bytes();
    // e.g. a 2-byte value is copied into the first two bytes of value and leaves the other two as
    // they were; a 5-byte value is refused.
    if (bytes.size() > sizeof(int)) return 0;
    std::memcpy(&value, bytes.data(), bytes.size());
    return 1;
}

int MRegistry::GetProfileStringA(const char* path, const char* name, CString& value) {
    RegValue v;
    if (!ReadValue(path, name, v)) return 0;
    const std::string bytes = v.Bytes();
    // Building from c_str stops at the first zero byte, so anything after an embedded zero is
    // dropped.
    value = CString(bytes.c_str());
    return 1;
}

int MRegistry::WriteProfileInt(const char* path, const char* name, int value) {
    RegValue v;
    v.name = NameOf(name);
    v.type = zel::platform::REG_DWORD;
    // The conversion to uint32_t keeps the bit pattern, e.g. -1 is stored as 0xFFFFFFFF.
    v.number = static_cast<uint32_t>(value);
    return ChangeKey(path, [&](RegHive& hive, const std::string& key) {
        hive.SetValue(key, v);
        return true;
    });
}

int MRegistry::WriteProfileStringA(const char* path, const char* name, const char* text) {
    // A null text turns the write into a deletion, and the answer then follows DeleteValue's.
    if (!text)
        return ChangeKey(path, [&](RegHive& hive, const std::string& key) {
            return hive.DeleteValue(key, NameOf(name));
        });
    RegValue v;
    v.name = NameOf(name);
    v.type = zel::platform::REG_SZ;
    v.text = text;
    return ChangeKey(path, [&](RegHive& hive, const std::string& key) {
        hive.SetValue(key, v);
        return true;
    });
}

int MRegistry::DeleteRegKey(const char* path, const char* name, const char*) {
    return ChangeKey(path, [&](RegHive& hive, const std::string& key) {
        return hive.DeleteValue(key, NameOf(name));
    });
}

int MRegistry::GetAllSubKey(const char* path, CStringArray& names, zel::MArray<uint32_t>& types) {
    names.RemoveAll();
    types.RemoveAll();
    int root = -1;
    std::string key;
    if (!path || !zel::platform::SplitRegistryPath(path, root, key)) return 0;
    RegHive hive;
    // A missing key answers 0, with both arrays already emptied above.
    if (!zel::platform::LoadRegistryHive(root, hive, nullptr) || !hive.HasKey(key)) return 0;
    const auto* values = hive.Values(key);
    if (!values) return 0;
    for (const RegValue& v : *values) {
        // Names and types are added together, so index i of one array always matches index i of
        // the other.
        if (v.name.size() >= static_cast<size_t>(kNameBuffer)) continue;
        names.Add(CString(v.name));
        types.Add(v.type);
    }
    // The count covers only the listed values, not the skipped ones.
    return names.GetCount();
}

zel::platform::HKEY MRegistry::GetRegistryKey(const char* path, int openOnly) {
    // The flag is inverted: openOnly == 0 asks RegOpenPath to create any missing keys.
    return zel::platform::RegOpenPath(path, openOnly == 0);
}

}  // namespace zel::lib
