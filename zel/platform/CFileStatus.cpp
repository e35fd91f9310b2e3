/*
 * Maps a stat(2) result onto the framework's status layout. Times and size are copied, attribute
 * bits come from the permissions, the file type and the name, and the full name is resolved with
 * realpath.
 */
#include "zel/platform/CFileStatus.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace zel::platform {

bool GetFileStatus(const char* path, CFileStatus& status) {
    if (path == nullptr || *path == '\0') return false;
    struct stat st;
    if (::stat(path, &st) != 0) return false;

    CFileStatus result;
    result.m_ctime = st.st_ctime;
    result.m_mtime = st.st_mtime;
    result.m_atime = st.st_atime;
    result.m_size = static_cast<uint64_t>(st.st_size);
    // readOnly is set only when all three write bits are clear: mode 0444 is read-only, 0644 is
    // not.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) result.m_attribute |= CFileStatus::readOnly;
    if (S_ISDIR(st.st_mode)) result.m_attribute |= CFileStatus::directory;
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    if (name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
        result.m_attribute |= CFileStatus::hidden;

    char resolved[PATH_MAX];
    // When realpath fails, the given path is kept as it was, so the full name may stay relative.
    result.m_szFullName = ::realpath(path, resolved) ? CString(resolved) : CString(path);
    status = result;
    return true;
}

}  // namespace zel::platform
