// The registry store: named string and 32-bit integer values in a tree of
// keys, kept as one human-editable text file per root key in the registry
// directory (zel/platform/environment.h). The file format is described in
// docs/registry.md.
//
// Key and value names match without regard to ASCII letter case and keep the
// case they were created with. Every change runs under an advisory lock on
// the root's lock file, re-reads the file, applies the change and replaces
// the file atomically (temporary file in the same directory, then rename),
// so concurrent writers in any number of processes never lose a value and
// readers always see a whole file. Store files are created with mode 0600.
// A file that cannot be parsed is never overwritten: loads report where it
// is malformed and changes are refused.
//
// Functions are safe from any thread; a Hive object belongs to its caller.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "zel/export.h"
#include "zel/platform/CString.h"

namespace zel::platform {

// Value types, with the numbers hosts ported from the registry API expect.
constexpr uint32_t REG_NONE = 0;
constexpr uint32_t REG_SZ = 1;
constexpr uint32_t REG_DWORD = 4;

// The root keys, in this order; RootIndex answers -1 for any other name.
constexpr int kRegistryRootCount = 5;
ZEL_API const char* RegistryRootName(int root);
ZEL_API int RegistryRootIndex(std::string_view name);

// ASCII case-insensitive ordering of key paths and names.
struct ZEL_API RegNoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
ZEL_API bool RegNamesEqual(std::string_view a, std::string_view b);

struct RegValue {
    std::string name;  // "" is the key's default value
    uint32_t type = REG_SZ;
    std::string text;     // REG_SZ: the text, without its terminating zero
    uint32_t number = 0;  // REG_DWORD

    // The value's bytes as the registry API hands them out: a string with its
    // terminating zero, a number as 4 little-endian bytes.
    std::string Bytes() const;
};

// The parsed contents of one root: every key below the root (its path of
// sub-key names joined by '\', "" for the root itself) with its values in
// the order they were created. Every ancestor of a key is a key as well.
class ZEL_API RegHive {
public:
    struct Key {
        std::vector<RegValue> values;                        // in creation order
        std::map<std::string, size_t, RegNoCaseLess> index;  // name -> position
    };
    using KeyMap = std::map<std::string, Key, RegNoCaseLess>;

    // The root itself ("") always exists.
    RegHive() { m_keys.try_emplace(std::string()); }
    bool HasKey(const std::string& path) const { return m_keys.count(path) != 0; }
    // Creates the key and every missing ancestor; answers the key.
    Key& CreateKey(const std::string& path);
    // Null when the key or value does not exist.
    const RegValue* FindValue(const std::string& path, std::string_view name) const;
    // Creates the key path as needed; replaces a value of the same name.
    void SetValue(const std::string& path, const RegValue& value);
    static void SetValue(Key& key, const RegValue& value);
    // True when the value existed.
    bool DeleteValue(const std::string& path, std::string_view name);
    const std::vector<RegValue>* Values(const std::string& path) const;
    // The names of the key's direct sub-keys, in order.
    std::vector<std::string> SubKeys(const std::string& path) const;
    const KeyMap& Keys() const { return m_keys; }
    bool operator==(const RegHive& o) const;

private:
    KeyMap m_keys;
};

struct RegParseError {
    int line = 0;  // 1-based; 0 when the file could not be read at all
    std::string message;
};

// Parses the text of root `root`'s store file into hive (replacing its
// contents). Answers false with the first error on malformed text.
ZEL_API bool ParseRegistryText(std::string_view text, int root, RegHive& hive,
                               RegParseError* error);
// The file text for hive; ParseRegistryText gives the same hive back.
ZEL_API std::string FormatRegistryText(const RegHive& hive, int root);

// The largest store file read; a larger one counts as unreadable.
constexpr size_t kMaxRegistryFileBytes = size_t{16} << 20;

// The store file of a root: <registry directory>/<ROOT NAME>.reg
ZEL_API CString RegistryFilePath(int root);

// Reads a root's store; a missing file is an empty hive. Answers false (with
// the error) when the file cannot be read or parsed.
ZEL_API bool LoadRegistryHive(int root, RegHive& hive, RegParseError* error);

// Reads one value of a root's store into value without building the hive:
// the cost of a lookup is reading and checking the file, not storing it.
// Answers true when the value exists; false when it or its key does not, or
// when the store cannot be read or parsed (error says which, for the latter).
ZEL_API bool LoadRegistryValue(int root, const std::string& keyPath, std::string_view name,
                               RegValue& value, RegParseError* error = nullptr);

// Whether a root's store file exists (readers never create it).
ZEL_API bool RegistryStoreExists(int root);

// Changes a root's store under its lock: loads it, calls edit, and when edit
// answers true writes the result atomically. Answers false when the store is
// malformed or unreadable (edit is not called), when edit answers false, or
// when the file cannot be written; the file is then left as it was.
ZEL_API bool UpdateRegistryHive(int root, const std::function<bool(RegHive&)>& edit,
                                RegParseError* error);

// A full registry path split into its root and the key path below it,
// following the registry's rules: the root name matches without regard to
// case, a trailing backslash is optional, an empty component names the same
// key (as an empty sub-key name does). Answers false for an empty path, an
// unknown root or a root alone.
ZEL_API bool SplitRegistryPath(std::string_view path, int& root, std::string& keyPath);

// An open key: which root and which key below it. Opening checks that the
// key exists (or creates it); the handle itself holds no lock or file.
struct RegKey {
    int root;
    std::string path;
};
using HKEY = RegKey*;

// Opens the key a full registry path names, creating the key path first when
// create is set; null when the path is invalid, the key does not exist (open)
// or the store refuses the change (create). Close with RegCloseKey.
ZEL_API HKEY RegOpenPath(const char* path, bool create);
ZEL_API void RegCloseKey(HKEY key);

}  // namespace zel::platform
