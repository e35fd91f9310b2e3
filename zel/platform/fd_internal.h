// A file descriptor that closes itself, shared by the platform sources.
#pragma once
#include <unistd.h>

namespace zel::platform {

struct UniqueFd {
    int fd = -1;
    explicit UniqueFd(int f) : fd(f) {}
    ~UniqueFd() {
        if (fd >= 0) close(fd);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    // Hands the descriptor over to the caller.
    int Release() {
        int f = fd;
        fd = -1;
        return f;
    }
};

}  // namespace zel::platform
