#include "zel/platform/registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "zel/platform/atomic_file.h"
#include "zel/platform/directory.h"
#include "zel/platform/environment.h"
#include "zel/platform/fd_internal.h"
#include "zel/platform/file.h"

namespace zel::platform {

namespace {

constexpr const char* kRootNames[kRegistryRootCount] = {
    "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE",
    "HKEY_USERS",        "HKEY_CURRENT_CONFIG",
};

constexpr char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string ParentOf(const std::string& path) {
    size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Reads a quoted string starting at s[pos] == '"'; pos ends after the closing
// quote. Escapes: \\ \" \n \r.
bool ReadQuoted(std::string_view s, size_t& pos, std::string& out, std::string& error) {
    out.clear();
    for (++pos; pos < s.size(); ++pos) {
        char c = s[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++pos == s.size()) break;
        switch (s[pos]) {
            case '\\':
                out += '\\';
                break;
            case '"':
                out += '"';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                error = std::string("unknown escape \\") + s[pos];
                return false;
        }
    }
    error = "missing closing quote";
    return false;
}

void WriteQuoted(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    out += '"';
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && RegNamesEqual(s.substr(0, prefix.size()), prefix);
}

// Parses one "name"=data line into value.
bool ParseValueLine(std::string_view line, RegValue& value, std::string& error) {
    size_t pos = 0;
    if (line[0] == '@') {
        value.name.clear();
        pos = 1;
    } else if (!ReadQuoted(line, pos, value.name, error)) {
        return false;
    }
    while (pos < line.size() && IsSpace(line[pos])) ++pos;
    if (pos == line.size() || line[pos] != '=') {
        error = "expected '=' after the value name";
        return false;
    }
    ++pos;
    while (pos < line.size() && IsSpace(line[pos])) ++pos;
    std::string_view data = line.substr(pos);
    if (!data.empty() && data[0] == '"') {
        size_t p = 0;
        value.type = REG_SZ;
        value.number = 0;
        if (!ReadQuoted(data, p, value.text, error)) return false;
        if (!Trim(data.substr(p)).empty()) {
            error = "text after the closing quote";
            return false;
        }
        return true;
    }
    if (StartsWithNoCase(data, "dword:")) {
        std::string_view hex = Trim(data.substr(6));
        if (hex.empty() || hex.size() > 8 || !std::all_of(hex.begin(), hex.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c));
            })) {
            error = "dword needs 1 to 8 hexadecimal digits";
            return false;
        }
        value.type = REG_DWORD;
        value.text.clear();
        value.number = static_cast<uint32_t>(std::strtoul(std::string(hex).c_str(), nullptr, 16));
        return true;
    }
    error = "expected \"text\" or dword:XXXXXXXX after '='";
    return false;
}

}  // namespace

const char* RegistryRootName(int root) {
    return root >= 0 && root < kRegistryRootCount ? kRootNames[root] : "";
}

int RegistryRootIndex(std::string_view name) {
    for (int i = 0; i < kRegistryRootCount; ++i)
        if (RegNamesEqual(name, kRootNames[i])) return i;
    return -1;
}

bool RegNamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

namespace {

// The sort key of each byte: path separators before every other character,
// so a key's sub-keys follow it directly; the rest by their lower-case byte.
// A table, because every map lookup of a key path compares its bytes.
constexpr auto kSortKey = [] {
    std::array<unsigned short, 256> key{};
    for (unsigned c = 0; c < 256; ++c)
        key[c] = c == '\\' ? 0
                           : static_cast<unsigned short>(
                                 static_cast<unsigned char>(Lower(static_cast<char>(c))) + 1);
    return key;
}();

}  // namespace

bool RegNoCaseLess::operator()(const std::string& a, const std::string& b) const {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned x = kSortKey[static_cast<unsigned char>(a[i])];
        const unsigned y = kSortKey[static_cast<unsigned char>(b[i])];
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

std::string RegValue::Bytes() const {
    if (type == REG_DWORD) {
        std::string b(4, '\0');
        for (int i = 0; i < 4; ++i)
            b[static_cast<size_t>(i)] = static_cast<char>((number >> (8 * i)) & 0xFF);
        return b;
    }
    return text + '\0';
}

RegHive::Key& RegHive::CreateKey(const std::string& path) {
    auto [it, added] = m_keys.try_emplace(path);
    if (added && !path.empty()) CreateKey(ParentOf(path));
    return it->second;
}

const std::vector<RegValue>* RegHive::Values(const std::string& path) const {
    auto it = m_keys.find(path);
    return it == m_keys.end() ? nullptr : &it->second.values;
}

const RegValue* RegHive::FindValue(const std::string& path, std::string_view name) const {
    auto it = m_keys.find(path);
    if (it == m_keys.end()) return nullptr;
    auto v = it->second.index.find(std::string(name));
    return v == it->second.index.end() ? nullptr : &it->second.values[v->second];
}

void RegHive::SetValue(const std::string& path, const RegValue& value) {
    SetValue(CreateKey(path), value);
}

void RegHive::SetValue(Key& key, const RegValue& value) {
    auto [pos, added] = key.index.emplace(value.name, key.values.size());
    if (added) {
        key.values.push_back(value);
        return;
    }
    RegValue& v = key.values[pos->second];
    std::string keepName = std::move(v.name);  // the name keeps the case it was created with
    v = value;
    v.name = std::move(keepName);
}

bool RegHive::DeleteValue(const std::string& path, std::string_view name) {
    auto it = m_keys.find(path);
    if (it == m_keys.end()) return false;
    Key& key = it->second;
    auto v = key.index.find(std::string(name));
    if (v == key.index.end()) return false;
    const size_t at = v->second;
    key.values.erase(key.values.begin() + static_cast<std::ptrdiff_t>(at));
    key.index.erase(v);
    for (auto& [n, i] : key.index)
        if (i > at) --i;
    return true;
}

std::vector<std::string> RegHive::SubKeys(const std::string& path) const {
    std::vector<std::string> out;
    for (const auto& entry : m_keys) {
        const std::string& key = entry.first;
        if (key.empty() || !RegNamesEqual(ParentOf(key), path)) continue;
        size_t slash = key.rfind('\\');
        out.push_back(slash == std::string::npos ? key : key.substr(slash + 1));
    }
    return out;
}

bool RegHive::operator==(const RegHive& o) const {
    if (m_keys.size() != o.m_keys.size()) return false;
    for (auto a = m_keys.begin(), b = o.m_keys.begin(); a != m_keys.end(); ++a, ++b) {
        const auto& x = a->second.values;
        const auto& y = b->second.values;
        if (a->first != b->first || x.size() != y.size()) return false;
        for (size_t i = 0; i < x.size(); ++i) {
            if (x[i].name != y[i].name || x[i].type != y[i].type || x[i].text != y[i].text ||
                x[i].number != y[i].number)
                return false;
        }
    }
    return true;
}

namespace {

// Walks the lines of a store file's text: onKey(path) for every [key path]
// line, with the path of sub-key names joined by '\\', and onValue(value) for
// every value line of a key for which onKey answered true. Answers false with
// the first error on malformed text. Loading a hive and looking up one value
// both go through here, so they accept and refuse exactly the same files.
// With checkAll false, the value lines of keys that are not wanted are
// passed over unread (for a text already found well-formed).
template <class OnKey, class OnValue>
bool WalkRegistryText(std::string_view text, int root, RegParseError* error, OnKey onKey,
                      OnValue onValue, bool checkAll = true) {
    auto fail = [&](int line, std::string message) {
        if (error) *error = {line, std::move(message)};
        return false;
    };
    if (root < 0 || root >= kRegistryRootCount) return fail(0, "unknown root key");
    const std::string_view rootName = RegistryRootName(root);
    bool inKey = false, wanted = false;
    std::string key;
    RegValue value;
    std::string message;
    int lineNo = 0;
    while (!text.empty()) {
        ++lineNo;
        size_t nl = text.find('\n');
        std::string_view raw = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (!checkAll && !wanted && raw.find('[') == std::string_view::npos) continue;
        std::string_view line = Trim(raw);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            if (line.back() != ']') return fail(lineNo, "missing ']' after the key path");
            std::string_view path = line.substr(1, line.size() - 2);
            if (!StartsWithNoCase(path, rootName) ||
                (path.size() > rootName.size() && path[rootName.size()] != '\\'))
                return fail(lineNo, "key path must begin with " + std::string(rootName));
            // Empty components name the same key, as in a registry path.
            key.clear();
            std::string_view rest = path.substr(rootName.size());
            while (!rest.empty()) {
                rest.remove_prefix(1);  // the backslash
                size_t next = rest.find('\\');
                std::string_view part = rest.substr(0, next);
                if (!part.empty()) {
                    if (!key.empty()) key += '\\';
                    key += part;
                }
                rest = next == std::string_view::npos ? std::string_view() : rest.substr(next);
            }
            wanted = onKey(key);
            inKey = true;
            continue;
        }
        if (!checkAll && !wanted) continue;
        if (line[0] != '"' && line[0] != '@')
            return fail(lineNo, "expected [key path], \"name\"=value or a comment");
        if (!inKey) return fail(lineNo, "value before the first [key path]");
        if (!ParseValueLine(line, value, message)) return fail(lineNo, message);
        if (wanted) onValue(value);
    }
    return true;
}

}  // namespace

bool ParseRegistryText(std::string_view text, int root, RegHive& hive, RegParseError* error) {
    hive = RegHive();
    RegHive::Key* current = nullptr;
    const bool ok = WalkRegistryText(
        text, root, error,
        [&](const std::string& key) {
            current = &hive.CreateKey(key);
            return true;
        },
        [&](const RegValue& value) { RegHive::SetValue(*current, value); });
    if (!ok) hive = RegHive();
    return ok;
}

std::string FormatRegistryText(const RegHive& hive, int root) {
    const std::string rootName = RegistryRootName(root);
    std::string out = "; zel registry store: " + rootName + "\n";
    for (const auto& [key, data] : hive.Keys()) {
        const auto& values = data.values;
        if (key.empty() && values.empty()) continue;
        out += "\n[" + rootName;
        if (!key.empty()) out += "\\" + key;
        out += "]\n";
        for (const RegValue& v : values) {
            if (v.name.empty())
                out += '@';
            else
                WriteQuoted(out, v.name);
            out += '=';
            if (v.type == REG_DWORD) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "dword:%08x", v.number);
                out += hex;
            } else {
                WriteQuoted(out, v.text);
            }
            out += '\n';
        }
    }
    return out;
}

CString RegistryFilePath(int root) {
    return GetRegistryDirectory() + "/" + RegistryRootName(root) + ".reg";
}

namespace {

constexpr const char kUntrustedDirectory[] =
    "the registry directory is not private to this user (it must belong to the user and be "
    "closed to group and others)";

// The store files are trusted only in a private directory: anyone else who
// can write into it could plant values, or links that make the user's
// writes land elsewhere. A directory of the user's that others can only
// read is made private here.
bool TrustRegistryDirectory(const CString& dir, RegParseError* error) {
    if (MakePrivateDirectory(dir)) return true;
    if (error) *error = {0, kUntrustedDirectory};
    return false;
}

}  // namespace

namespace {

// Reads a root's store file into text; a missing directory or file gives
// *missing and no text. Answers false (with the error) when it cannot be read.
// *st describes the file read.
bool ReadRegistryFile(int root, std::string& text, bool& missing, RegParseError* error,
                      struct stat* fileSt = nullptr) {
    text.clear();
    missing = false;
    if (root < 0 || root >= kRegistryRootCount) {
        if (error) *error = {0, "unknown root key"};
        return false;
    }
    const CString dir = GetRegistryDirectory();
    struct stat st;
    if (lstat(dir.GetString(), &st) != 0 && errno == ENOENT) {
        missing = true;
        return true;
    }
    if (!TrustRegistryDirectory(dir, error)) return false;
    // Never through a link: in a private directory a link is still not a
    // store file the library wrote.
    UniqueFd f(open(RegistryFilePath(root).GetString(),
                    O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW));
    if (f.fd < 0) {
        if (errno == ENOENT) {
            missing = true;
            return true;
        }
        if (error)
            *error = {0, errno == ELOOP ? "the store file is a symbolic link"
                                        : std::string("cannot open the store file: ") + FileErrorText(errno)};
        return false;
    }
    int why = 0;
    if (!ReadOpenFileBytes(f.fd, text, kMaxRegistryFileBytes, &why)) {
        if (error) *error = {0, std::string("cannot read the store file: ") + FileErrorText(why)};
        return false;
    }
    if (fileSt && fstat(f.fd, fileSt) != 0) *fileSt = {};
    return true;
}

// The store files last found well-formed, one per root, told apart by what
// any change to them changes: a write replaces the file (a new inode), an
// edit in place moves its change time. A lookup in such a file reads only
// its key's lines. Several values are read when the library loads; only the
// first lookup checks the whole file.
struct CheckedFile {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    timespec mtime{}, ctime{};
    bool Is(const struct stat& st) const {
        return st.st_dev == dev && st.st_ino == ino && st.st_size == size &&
               st.st_mtim.tv_sec == mtime.tv_sec && st.st_mtim.tv_nsec == mtime.tv_nsec &&
               st.st_ctim.tv_sec == ctime.tv_sec && st.st_ctim.tv_nsec == ctime.tv_nsec;
    }
};
std::mutex g_checkedLock;
CheckedFile g_checked[kRegistryRootCount];

}  // namespace

bool LoadRegistryHive(int root, RegHive& hive, RegParseError* error) {
    std::string text;
    bool missing = false;
    if (!ReadRegistryFile(root, text, missing, error)) return false;
    if (missing) {
        hive = RegHive();
        return true;
    }
    return ParseRegistryText(text, root, hive, error);
}

bool LoadRegistryValue(int root, const std::string& keyPath, std::string_view name, RegValue& value,
                       RegParseError* error) {
    std::string text;
    bool missing = false;
    struct stat st {};
    if (!ReadRegistryFile(root, text, missing, error, &st)) return false;
    if (missing) return false;
    bool checked = false;
    {
        std::lock_guard<std::mutex> lock(g_checkedLock);
        checked = st.st_ino != 0 && g_checked[root].Is(st);
    }
    // Only the value is kept; the rest of the file is checked (the first
    // time), not stored.
    bool found = false;
    const bool ok = WalkRegistryText(
        text, root, error, [&](const std::string& key) { return RegNamesEqual(key, keyPath); },
        [&](const RegValue& v) {
            if (RegNamesEqual(v.name, name)) {
                value = v;  // a later line of the same name replaces it, as in a load
                found = true;
            }
        },
        !checked);
    if (ok && !checked && st.st_ino != 0) {
        std::lock_guard<std::mutex> lock(g_checkedLock);
        g_checked[root] = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    }
    return ok && found;
}

bool RegistryStoreExists(int root) {
    if (root < 0 || root >= kRegistryRootCount) return false;
    struct stat st;
    return lstat(RegistryFilePath(root).GetString(), &st) == 0;
}

bool UpdateRegistryHive(int root, const std::function<bool(RegHive&)>& edit, RegParseError* error) {
    if (root < 0 || root >= kRegistryRootCount) {
        if (error) *error = {0, "unknown root key"};
        return false;
    }
    const CString dir = GetRegistryDirectory();
    if (!MakeDirectories(dir, 0700, false)) {
        if (error) *error = {0, "cannot create the registry directory"};
        return false;
    }
    if (!TrustRegistryDirectory(dir, error)) return false;
    const std::string name = RegistryRootName(root);
    UniqueFd lock(open((dir + "/." + name.c_str() + ".lock").GetString(),
                       O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600));
    if (lock.fd < 0) {
        if (error)
            *error = {0, errno == ELOOP ? "the lock file is a symbolic link"
                                        : std::string("cannot open the lock file: ") + FileErrorText(errno)};
        return false;
    }
    while (flock(lock.fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            if (error) *error = {0, "cannot lock the store"};
            return false;
        }
    }
    // The lock is released when lock.fd closes.
    RegHive hive;
    if (!LoadRegistryHive(root, hive, error)) return false;
    if (!edit(hive)) return false;

    // Not flushed to disk here: the rename makes the change atomic for every
    // reader, and the file system orders a rename-replace after the data.
    AtomicWriteOptions options;
    options.newMode = 0600;
    options.applyUmask = false;
    options.keepMode = false;
    options.followLinks = false;
    int why = 0;
    if (!WriteFileAtomic(RegistryFilePath(root).GetString(), FormatRegistryText(hive, root), options, &why)) {
        if (error) *error = {0, std::string("cannot write the store file: ") + FileErrorText(why)};
        return false;
    }
    return true;
}

bool SplitRegistryPath(std::string_view path, int& root, std::string& keyPath) {
    if (path.empty() || path.find_first_of("\r\n") != std::string_view::npos) return false;
    size_t slash = path.find('\\');
    int r = RegistryRootIndex(path.substr(0, slash));
    if (r < 0 || slash == std::string_view::npos || slash + 1 == path.size()) return false;
    std::string key;
    std::string_view rest = path.substr(slash + 1);
    while (!rest.empty()) {
        size_t next = rest.find('\\');
        std::string_view part = rest.substr(0, next);
        if (!part.empty()) {
            if (!key.empty()) key += '\\';
            key += part;
        }
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    }
    root = r;
    keyPath = std::move(key);
    return true;
}

HKEY RegOpenPath(const char* path, bool create) {
    int root = -1;
    std::string key;
    if (!path || !SplitRegistryPath(path, root, key)) return nullptr;
    if (create) {
        if (!UpdateRegistryHive(
                root, [&](RegHive& h) { return h.CreateKey(key), true; }, nullptr))
            return nullptr;
    } else {
        RegHive hive;
        if (!LoadRegistryHive(root, hive, nullptr) || !hive.HasKey(key)) return nullptr;
    }
    return new RegKey{root, std::move(key)};
}

void RegCloseKey(HKEY key) { delete key; }

}  // namespace zel::platform
