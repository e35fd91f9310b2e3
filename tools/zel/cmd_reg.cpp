// zel reg: read and change the registry store from the shell, e.g. to set a
// test switch:  zel reg add 'HKEY_CURRENT_USER\Software\ORVEN\TEST' Profiling --sz yes
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "args.h"
#include "command.h"
#include "zel/platform/registry_store.h"

namespace {

namespace zp = zel::platform;

// Implements the reg command: Run picks the verb and passes the whole argument list, verb included
// at index 0, to Query, Add or Delete. Each verb first splits PATH into a root index and a key
// below it, then works on that root's hive. Query loads the hive and reads it, while Add and
// Delete hand UpdateRegistryHive a callback that edits the hive it is given. Store failures go
// through StoreError with exit 1, argument mistakes through UsageError, and FullPath rebuilds the
// printable key path for messages and listings.
const char* kUsage =
    "usage: zel reg query PATH [NAME]\n"
    "       zel reg add PATH NAME (--sz TEXT | --dword N)\n"
    "       zel reg delete PATH NAME\n"
    "\n"
    "Reads and changes the registry store (one text file per root key in the\n"
    "registry directory; see 'zel info'). PATH is a full key path such as\n"
    "HKEY_CURRENT_USER\\Software\\ORVEN\\TEST (quote it for the shell).\n"
    "\n"
    "  query   prints the key's values and sub-keys, or the one value NAME\n"
    "  add     stores NAME as a string (--sz) or a 32-bit integer (--dword,\n"
    "          decimal or 0x hexadecimal), creating the key path as needed\n"
    "  delete  removes the value NAME from the key\n"
    "\n"
    "Exit codes: 0 done, 1 key or value not found or store unusable, 2 bad arguments.\n";

const char* kQueryUsage =
    "usage: zel reg query PATH [NAME]\n\nPrints the key's values and sub-keys, or the one value "
    "NAME.\n";
const char* kAddUsage =
    "usage: zel reg add PATH NAME (--sz TEXT | --dword N)\n\n"
    "Stores NAME under PATH as a string or a 32-bit integer (decimal or 0x hexadecimal),\n"
    "creating the key path as needed.\n";
const char* kDeleteUsage =
    "usage: zel reg delete PATH NAME\n\nRemoves the value NAME from the key PATH.\n";

// Reports a load or update failure against the root's store file, adding the line number only when
// the error carries one (line > 0); the result is always exit code 1.
int StoreError(int root, const zp::RegParseError& e) {
    const std::string file = zp::RegistryFilePath(root).str();
    if (e.line > 0)
        std::fprintf(stderr, "zel reg: %s:%d: %s\n", file.c_str(), e.line, e.message.c_str());
    else
        std::fprintf(stderr, "zel reg: %s: %s\n", file.c_str(), e.message.c_str());
    return 1;
}

bool Split(const std::string& path, int& root, std::string& key) {
    return zp::SplitRegistryPath(path, root, key);
}

// An empty key stands for the root itself, so only the root name is printed; otherwise the root
// name, a backslash and the key are joined.
std::string FullPath(int root, const std::string& key) {
    return key.empty() ? std::string(zp::RegistryRootName(root))
                       : std::string(zp::RegistryRootName(root)) + "\\" + key;
}

// An empty name is the key's default value and shows as (Default); a DWORD prints in hexadecimal,
// so 10 appears as 0xa.
void PrintValue(const zp::RegValue& v) {
    const char* name = v.name.empty() ? "(Default)" : v.name.c_str();
    if (v.type == zp::REG_DWORD)
        std::printf("    %s    REG_DWORD    0x%x\n", name, v.number);
    else
        std::printf("    %s    REG_SZ    %s\n", name, v.text.c_str());
}

int BadPath(const std::string& path) {
    return zel::tool::UsageError(
        "reg", "not a key path: '" + path +
                   "' (expected a root key such as HKEY_CURRENT_USER, then sub-keys)");
}

// Arguments are verb, PATH and optional NAME, hence two or three entries. A missing key exits 1
// before anything reaches stdout; otherwise the full path is printed first, then either the one
// named value or all values followed by the sub-keys.
int Query(const std::vector<std::string>& a) {
    if (a.size() < 2 || a.size() > 3)
        return zel::tool::UsageError("reg", "query takes PATH [NAME]");
    int root = -1;
    std::string key;
    if (!Split(a[1], root, key)) return BadPath(a[1]);
    zp::RegHive hive;
    zp::RegParseError err;
    if (!zp::LoadRegistryHive(root, hive, &err)) return StoreError(root, err);
    if (!hive.HasKey(key)) {
        std::fprintf(stderr, "zel reg: key not found: %s\n", FullPath(root, key).c_str());
        return 1;
    }
    std::printf("%s\n", FullPath(root, key).c_str());
    if (a.size() == 3) {
        const zp::RegValue* v = hive.FindValue(key, a[2]);
        if (!v) {
            std::fprintf(stderr, "zel reg: value not found: %s\n", a[2].c_str());
            return 1;
        }
        PrintValue(*v);
        return 0;
    }
    for (const zp::RegValue& v : *hive.Values(key)) PrintValue(v);
    const auto subKeys = hive.SubKeys(key);
    // The blank line separating values from sub-keys is left out when there are no sub-keys, so a
    // leaf key ends right after its values.
    if (!subKeys.empty()) std::printf("\n");
    for (const std::string& sub : subKeys)
        std::printf("%s\\%s\n", FullPath(root, key).c_str(), sub.c_str());
    return 0;
}

// Expects exactly verb, PATH, NAME, type flag and data. The value is built and checked before
// UpdateRegistryHive is called, so a bad flag or number returns without touching the store.
int Add(const std::vector<std::string>& a) {
    if (a.size() != 5)
        return zel::tool::UsageError("reg", "add takes PATH NAME (--sz TEXT | --dword N)");
    int root = -1;
    std::string key;
    if (!Split(a[1], root, key)) return BadPath(a[1]);
    zp::RegValue value;
    value.name = a[2];
    if (a[3] == "--sz") {
        value.type = zp::REG_SZ;
        value.text = a[4];
    } else if (a[3] == "--dword") {
        long long n = 0;
        // The range admits both the signed and the unsigned 32-bit spelling; the cast below wraps
        // negatives, so -1 and 4294967295 both store 0xffffffff.
        if (!zel::tool::ParseInteger(a[4], -2147483648LL, 4294967295LL, n))
            return zel::tool::UsageError("reg",
                                         "--dword needs a 32-bit integer, got '" + a[4] + "'");
        value.type = zp::REG_DWORD;
        value.number = static_cast<uint32_t>(n);
    } else {
        return zel::tool::UsageError("reg", "add needs --sz TEXT or --dword N, got '" + a[3] + "'");
    }
    zp::RegParseError err;
    // The comma expression makes the callback return true once SetValue has run.
    if (!zp::UpdateRegistryHive(
            root, [&](zp::RegHive& h) { return h.SetValue(key, value), true; }, &err))
        return StoreError(root, err);
    return 0;
}

int Delete(const std::vector<std::string>& a) {
    if (a.size() != 3) return zel::tool::UsageError("reg", "delete takes PATH NAME");
    int root = -1;
    std::string key;
    if (!Split(a[1], root, key)) return BadPath(a[1]);
    bool found = false;
    zp::RegParseError err;
    // found records whether DeleteValue removed anything and is also what the callback returns to
    // UpdateRegistryHive.
    bool written = zp::UpdateRegistryHive(
        root, [&](zp::RegHive& h) { return found = h.DeleteValue(key, a[2]); }, &err);
    // A missing value with no error message is reported as not found with exit 1; otherwise the
    // exit code depends on whether the update succeeded.
    if (!found && err.message.empty()) {
        std::fprintf(stderr, "zel reg: value not found: %s in %s\n", a[2].c_str(),
                     FullPath(root, key).c_str());
        return 1;
    }
    return written ? 0 : StoreError(root, err);
}

int Run(const std::vector<std::string>& args) {
    if (args.empty()) return zel::tool::UsageError("reg", "missing verb (query, add or delete)");
    const std::string& verb = args[0];
    // Help is recognised only directly after the verb and prints that verb's own usage with exit 0
    // instead of running it.
    const bool help = args.size() > 1 && (args[1] == "--help" || args[1] == "-h");
    if (verb == "query") return help ? (std::printf("%s", kQueryUsage), 0) : Query(args);
    if (verb == "add") return help ? (std::printf("%s", kAddUsage), 0) : Add(args);
    if (verb == "delete") return help ? (std::printf("%s", kDeleteUsage), 0) : Delete(args);
    return zel::tool::UsageError("reg", "unknown verb '" + verb + "' (query, add or delete)");
}

// Namespace-scope registrar handing the command name, summary, full usage text and Run to
// zel::tool::Command.
zel::tool::Command::Registrar reg{
    {"reg", "query and change registry values (test switches, language)", kUsage, Run}};

}  // namespace
