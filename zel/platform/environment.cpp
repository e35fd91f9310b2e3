/*
 * Computes the library's standard paths from environment overrides, XDG variables, the home
 * directory and /proc/self/exe, each passed through StripTrailingSlashes; nothing is cached, so
 * each call reads the environment again.
 */
#include "zel/platform/environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace zel::platform {

namespace {

// The value of an environment variable, or "" when unset.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

bool IsAbsolute(const std::string& p) { return !p.empty() && p[0] == '/'; }

std::string HomeDirectory() {
    std::string home = Env("HOME");
    // A relative or empty $HOME is ignored; the password database entry of the real user is asked
    // next, and "/" is the last resort.
    if (IsAbsolute(home)) return home;
    std::vector<char> buf(16384);
    passwd pw;
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/";
}

}  // namespace

CString StripTrailingSlashes(const CString& path) {
    std::string p = path.str();
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return CString(std::move(p));
}

CString GetModuleFileName() {
    std::vector<char> buf(4096);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return CString();
        // readlink neither terminates nor reports truncation, so a result that fills the buffer
        // may be cut; the buffer then doubles and the link is read again.
        if (static_cast<size_t>(n) < buf.size())
            return CString(std::string(buf.data(), static_cast<size_t>(n)));
        buf.resize(buf.size() * 2);
    }
}

CString GetProgramDirectory() {
    std::string dir = Env("ZEL_PROGRAM_DIR");
    if (!dir.empty()) return StripTrailingSlashes(CString(dir));
    CString exe = GetModuleFileName();
    int slash = exe.ReverseFind('/');
    if (slash < 0) return CString();
    // A slash at index 0 means the executable sits in the root, whose directory is "/" rather than
    // an empty prefix.
    return slash == 0 ? CString("/") : exe.Left(slash);
}

CString GetRegistryDirectory() {
    std::string dir = Env("ZEL_REGISTRY_DIR");
    if (!dir.empty()) return StripTrailingSlashes(CString(dir));
    std::string config = Env("XDG_CONFIG_HOME");
    if (!IsAbsolute(config)) {
        std::string home = StripTrailingSlashes(CString(HomeDirectory())).str();
        // A home of "/" gives "/.config" rather than "//.config".
        config = (home == "/" ? std::string() : home) + "/.config";
    }
    return StripTrailingSlashes(CString(config)) + "/zel/registry";
}

CString GetRuntimeDirectory() {
    std::string dir = Env("ZEL_RUNTIME_DIR");
    if (!dir.empty()) return StripTrailingSlashes(CString(dir));
    std::string runtime = Env("XDG_RUNTIME_DIR");
    if (IsAbsolute(runtime)) return StripTrailingSlashes(CString(runtime)) + "/zel";
    CString tmp;
    tmp.Format("/tmp/zel-%u", static_cast<unsigned>(getuid()));
    return tmp;
}

}  // namespace zel::platform
