// Reading a whole file into memory, bounded. Any thread.
//
// Every reader of a whole file in the library goes through here: only
// regular files are read (a FIFO, device or socket is refused at once rather
// than blocking or running forever), and each format passes the largest size
// it accepts, so a huge or endless input is refused instead of exhausting
// memory.
#pragma once
#include <cstddef>
#include <string>

#include "zel/export.h"

namespace zel::platform {

// The error value for something that is not a regular file (a FIFO, a
// character or block device, a socket). Other failures are errno values.
constexpr int kErrorNotRegularFile = -1;
// The error value a text format gives for a file holding NUL bytes.
constexpr int kErrorNotText = -2;
// The error value a writer gives when the data would cross the process's
// file size limit (RLIMIT_FSIZE, "ulimit -f") or the file system's largest
// file; nothing was written past it.
constexpr int kErrorFileSizeLimit = -3;

// Replaces out with the bytes of the file at path and returns true. The file
// is opened without blocking and must be a regular file of at most maxBytes
// bytes. On failure returns false with out empty and, when error is given,
// *error set: an errno value (ENOENT, EACCES, EISDIR for a directory, EFBIG
// for a file larger than maxBytes, ENOMEM, ...), or kErrorNotRegularFile.
// Never throws.
ZEL_API bool ReadFileBytes(const char* path, std::string& out, size_t maxBytes,
                           int* error = nullptr);

// The same for a file the caller opened (with the flags it needs, for
// instance O_NOFOLLOW; O_NONBLOCK keeps a FIFO from blocking the open). The
// descriptor stays open.
ZEL_API bool ReadOpenFileBytes(int fd, std::string& out, size_t maxBytes, int* error = nullptr);

// A short text for an error value above ("No such file or directory",
// "not a regular file (a FIFO, device or socket)", ...).
ZEL_API const char* FileErrorText(int error);

}  // namespace zel::platform
