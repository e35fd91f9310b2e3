#include "zel/platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include "zel/platform/fd_internal.h"

namespace zel::platform {

bool ReadOpenFileBytes(int fd, std::string& out, size_t maxBytes, int* error) {
    out.clear();
    auto fail = [&](int e) {
        out.clear();
        out.shrink_to_fit();
        if (error) *error = e;
        return false;
    };
    if (fd < 0) return fail(EBADF);
    struct stat st {};
    if (fstat(fd, &st) != 0) return fail(errno);
    if (S_ISDIR(st.st_mode)) return fail(EISDIR);
    if (!S_ISREG(st.st_mode)) return fail(kErrorNotRegularFile);
    if (st.st_size > 0 && static_cast<unsigned long long>(st.st_size) > maxBytes) return fail(EFBIG);
    try {
        // The size is a hint only: files in /proc say 0, others may grow
        // while they are read, so the bound is checked on what arrives.
        if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
        char buf[65536];
        for (;;) {
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR) continue;
                return fail(errno);
            }
            if (n == 0) break;
            if (static_cast<size_t>(n) > maxBytes - out.size()) return fail(EFBIG);
            out.append(buf, static_cast<size_t>(n));
        }
    } catch (const std::bad_alloc&) {
        return fail(ENOMEM);
    } catch (const std::length_error&) {
        return fail(EFBIG);
    }
    if (error) *error = 0;
    return true;
}

bool ReadFileBytes(const char* path, std::string& out, size_t maxBytes, int* error) {
    out.clear();
    if (!path) {
        if (error) *error = EINVAL;
        return false;
    }
    // Without O_NONBLOCK the open of a FIFO waits for a writer; the type is
    // checked on the open descriptor, so nothing can be swapped in between.
    UniqueFd f(open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (f.fd < 0) {
        if (error) *error = errno;
        return false;
    }
    return ReadOpenFileBytes(f.fd, out, maxBytes, error);
}

const char* FileErrorText(int error) {
    if (error == kErrorNotRegularFile) return "not a regular file (a FIFO, device or socket)";
    if (error == kErrorNotText) return "holds NUL bytes (not a text file)";
    if (error == EFBIG) return "file too large for its format";
    if (error == kErrorFileSizeLimit) return "file size limit reached";
    return std::strerror(error);
}

}  // namespace zel::platform
