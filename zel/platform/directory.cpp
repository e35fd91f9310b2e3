#include "zel/platform/directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace zel::platform {

bool MakeDirectories(const CString& dir, unsigned mode, bool ownerOnly) {
    const std::string& d = dir.str();
    if (d.empty()) return false;
    for (size_t pos = 1; pos <= d.size(); ++pos) {
        if (pos != d.size() && d[pos] != '/') continue;
        const std::string part = d.substr(0, pos);
        if (mkdir(part.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    // A private directory must be the directory itself, not a link to one.
    if ((ownerOnly ? lstat(d.c_str(), &st) : stat(d.c_str(), &st)) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (!ownerOnly) return true;
    if (st.st_uid != geteuid()) return false;
    if ((st.st_mode & 077) != 0 && chmod(d.c_str(), st.st_mode & 0700) != 0) return false;
    return true;
}

}  // namespace zel::platform
