// zel::CFileStatus: what the file system reports about one file, in the
// framework's file status layout. zel::platform::GetFileStatus fills it from
// stat(2). Plain value; any thread.
#pragma once
#include <cstdint>
#include <ctime>

#include "zel/export.h"
#include "zel/platform/CString.h"

namespace zel {

struct CFileStatus {
    // Attribute bits of m_attribute.
    enum Attribute : uint8_t {
        normal = 0x00,
        readOnly = 0x01,  // no write permission bit (user, group or other) is set
        hidden = 0x02,    // the name begins with a period
        directory = 0x10,
    };

    std::time_t m_ctime = 0;  // last status change (Linux keeps no creation time)
    std::time_t m_mtime = 0;  // last modification
    std::time_t m_atime = 0;  // last access
    uint64_t m_size = 0;      // bytes
    uint8_t m_attribute = 0;  // Attribute bits
    CString m_szFullName;     // absolute path, symbolic links resolved
};

namespace platform {

// Fills status for path (a native path, '/' separated). Answers false, with
// status unchanged, when the file system reports no status for it.
ZEL_API bool GetFileStatus(const char* path, CFileStatus& status);

}  // namespace platform
}  // namespace zel
