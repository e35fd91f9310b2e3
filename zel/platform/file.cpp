#include "zel/platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <stdexcept>

#include "zel/platform/fd_internal.h"

namespace zel::platform {

bool ReadFileBytes(const char* path, std::string& out, int* error) {
    out.clear();
    auto fail = [&](int e) {
        out.clear();
        if (error) *error = e;
        return false;
    };
    if (!path) return fail(EINVAL);
    UniqueFd f(open(path, O_RDONLY | O_CLOEXEC));
    if (f.fd < 0) return fail(errno);
    struct stat st {};
    if (fstat(f.fd, &st) != 0) return fail(errno);
    if (S_ISDIR(st.st_mode)) return fail(EISDIR);
    try {
        // The size is a hint only: files in /proc say 0, others may grow.
        if (S_ISREG(st.st_mode) && st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
        char buf[65536];
        for (;;) {
            const ssize_t n = read(f.fd, buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR) continue;
                return fail(errno);
            }
            if (n == 0) break;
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

}  // namespace zel::platform
