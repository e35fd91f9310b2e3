/*
 * Checks ownership and permission bits with lstat, so a link is never taken for a directory, and
 * creates a path one component at a time; MakeDirectories ends with MakePrivateDirectory when
 * ownerOnly is set.
 */
#include "zel/platform/directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace zel::platform {

bool IsPrivateDirectory(const CString& dir) {
    struct stat st;
    // The directory itself, not a link to one.
    return !dir.IsEmpty() && lstat(dir.GetString(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

bool MakePrivateDirectory(const CString& dir) {
    struct stat st;
    if (dir.IsEmpty() || lstat(dir.GetString(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    // Strips group and other bits only when neither holds write, keeping owner and special bits:
    // 0755 becomes 0700, 0775 is left alone; a failed chmod shows in the final check.
    if ((st.st_mode & 077) != 0 && (st.st_mode & 022) == 0) chmod(dir.GetString(), st.st_mode & 07700);
    return IsPrivateDirectory(dir);
}

bool MakeDirectories(const CString& dir, unsigned mode, bool ownerOnly) {
    const std::string& d = dir.str();
    if (d.empty()) return false;
    // Makes each prefix ending before a '/' and then the whole path: "/a/b" runs mkdir on "/a",
    // then "/a/b"; starting at 1 skips the empty prefix.
    for (size_t pos = 1; pos <= d.size(); ++pos) {
        if (pos != d.size() && d[pos] != '/') continue;
        const std::string part = d.substr(0, pos);
        if (mkdir(part.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
    }
    if (ownerOnly) return MakePrivateDirectory(dir);
    struct stat st;
    return stat(d.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace zel::platform
