/*
 * Passes a block of bytes from one process to another of the same user over a Unix-domain stream
 * socket in the private runtime directory. A sender connects through Connect, which bounds the
 * connect wait, checks the peer's user and makes the socket non-blocking; SendAll and RecvAll then
 * alternate poll and non-blocking I/O under one Deadline shared by the whole exchange.
 * CopyDataWindow::Create prepares the directory, clears a stale socket file, then binds and
 * listens. Receive accepts connections until one delivers a complete block, hands it to the
 * handler and acknowledges. The destructor closes the socket and removes its file.
 */
#include "zel/platform/copydata.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "zel/platform/directory.h"
#include "zel/platform/environment.h"
#include "zel/platform/fd_internal.h"

namespace zel::platform {

namespace {

using Clock = std::chrono::steady_clock;

// A deadline in the future, or none for a negative timeout.
struct Deadline {
    bool forever;
    Clock::time_point at;
    explicit Deadline(int timeoutMs)
        : forever(timeoutMs < 0),
          at(Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs)) {}
    // Answers -1 for no limit, which poll takes as an endless wait; a passed deadline gives 0, so
    // poll returns at once (a 200 ms deadline checked after 250 ms gives 0).
    int LeftMs() const {
        if (forever) return -1;
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(at - Clock::now()).count();
        return left > 0 ? static_cast<int>(left) : 0;
    }
};

// After EINTR the remaining time is computed again, so signals never stretch the deadline. Any
// reported event counts as ready, an error or hang-up included; the send or recv that follows then
// reports it.
bool WaitFor(int fd, short events, const Deadline& d) {
    for (;;) {
        pollfd p{fd, events, 0};
        int n = poll(&p, 1, d.LeftMs());
        if (n > 0) return true;
        if (n == 0) return false;
        if (errno != EINTR) return false;
    }
}

bool SendAll(int fd, const char* data, size_t size, const Deadline& d) {
    while (size > 0) {
        if (!WaitFor(fd, POLLOUT, d)) return false;
        // MSG_NOSIGNAL makes a closed peer give EPIPE instead of SIGPIPE. MSG_DONTWAIT turns a
        // stale readiness into EAGAIN and another poll, never a block past the deadline.
        ssize_t n = send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool RecvAll(int fd, char* data, size_t size, const Deadline& d) {
    while (size > 0) {
        if (!WaitFor(fd, POLLIN, d)) return false;
        ssize_t n = recv(fd, data, size, MSG_DONTWAIT);
        // 0 means the peer closed before all the bytes came.
        if (n == 0) return false;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool PeerIsUs(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    // Compares the peer's user id from SO_PEERCRED with this process's effective user id.
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == geteuid();
}

bool FillAddress(const CString& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // The path must be shorter than sun_path, so the zeroed last byte keeps it NUL-terminated.
    if (path.IsEmpty() || static_cast<size_t>(path.GetLength()) >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.GetString(), static_cast<size_t>(path.GetLength()));
    return true;
}

// The runtime directory when it exists, is a directory of this user and is
// closed to group and others; "" otherwise. Senders only look: the listener
// creates the directory (CopyDataWindow::Create).
CString PrivateRuntimeDirectory() {
    CString dir = GetRuntimeDirectory();
    return IsPrivateDirectory(dir) ? dir : CString();
}

// Connects to the window, within the deadline; -1 when there is none of ours.
int Connect(const char* title, const Deadline& d) {
    sockaddr_un addr;
    if (!FillAddress(CopyDataSocketPath(title), addr)) return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    UniqueFd s(fd);
    // A blocking connect waits while the listener's backlog is full; the send
    // timeout bounds that wait (0 would mean no bound, hence at least 1 ms).
    const int ms = d.forever ? 0 : (d.LeftMs() > 0 ? d.LeftMs() : 1);
    // Splits milliseconds into seconds and microseconds: 1500 gives {1, 500000}.
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    if (setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0) return -1;
    int rc;
    do {
        rc = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    } while (rc != 0 && errno == EINTR && (d.forever || d.LeftMs() > 0));
    // A listener of another user answers -1, the same as no window.
    if (rc != 0 || !PeerIsUs(fd)) return -1;
    // Non-blocking only after connecting, so every later read and write waits through poll and the
    // deadline.
    if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) return -1;
    return s.Release();
}

}  // namespace

CString CopyDataSocketPath(const char* title) {
    // Only a plain file name passes: not empty, no '/', not "." or "..", so the path stays inside
    // the runtime directory.
    if (!title || !*title || std::strchr(title, '/') || std::strcmp(title, ".") == 0 ||
        std::strcmp(title, "..") == 0)
        return CString();
    CString dir = PrivateRuntimeDirectory();
    if (dir.IsEmpty()) return CString();
    CString path = dir + "/" + title;
    sockaddr_un addr;
    return FillAddress(path, addr) ? path : CString();
}

bool FindCopyDataWindow(const char* title) {
    // The listener gets no header from this connection and drops it without calling its handler.
    int fd = Connect(title, Deadline(200));
    if (fd < 0) return false;
    close(fd);
    return true;
}

bool SendCopyData(const char* title, std::string_view block, int timeoutMs) {
    if (block.size() > kCopyDataMaxBlock) return false;
    Deadline d(timeoutMs);
    UniqueFd s(Connect(title, d));
    if (s.fd < 0) return false;
    const uint32_t n = static_cast<uint32_t>(block.size());
    // Little-endian length: 300 bytes (0x12C) gives 2C 01 00 00.
    const char header[4] = {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                            static_cast<char>((n >> 16) & 0xFF),
                            static_cast<char>((n >> 24) & 0xFF)};
    char ack = 0;
    // True only once the acknowledgement byte arrives, after the receiver has handled the block;
    // that byte's value is not checked.
    return SendAll(s.fd, header, 4, d) && SendAll(s.fd, block.data(), block.size(), d) &&
           RecvAll(s.fd, &ack, 1, d);
}

CopyDataWindow::~CopyDataWindow() {
    if (m_fd >= 0) {
        close(m_fd);
        // m_fd is set only by a successful Create, so only a socket file bound here is removed.
        unlink(m_path.GetString());
    }
}

bool CopyDataWindow::Create(const char* title, CString* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (m_fd >= 0) return fail("the window exists already");
    if (!MakeDirectories(GetRuntimeDirectory(), 0700, true))
        return fail("the runtime directory cannot be created or is not private to this user");
    CString path = CopyDataSocketPath(title);
    sockaddr_un addr;
    if (!FillAddress(path, addr)) return fail("the title is not a usable socket name");
    // Checked before any socket file is removed, so a live window's file stays; only one whose
    // listener does not answer within 200 ms counts as left over.
    if (FindCopyDataWindow(title)) return fail("another program listens under this title");
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return fail("cannot create a socket");
    UniqueFd s(fd);
    // A socket file nobody listens on is left over from a program that is gone.
    struct stat st;
    if (lstat(path.GetString(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) return fail("a file that is not a socket has the window's name");
        unlink(path.GetString());
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return fail("cannot bind the socket");
    // Limits the socket file to its owner.
    chmod(path.GetString(), 0600);
    if (listen(fd, 16) != 0) {
        unlink(path.GetString());
        return fail("cannot listen on the socket");
    }
    m_fd = s.Release();
    m_path = path;
    return true;
}

int CopyDataWindow::Receive(const std::function<void(std::string_view)>& handle, int timeoutMs) {
    if (m_fd < 0) return -1;
    Deadline d(timeoutMs);
    for (;;) {
        // On a false wait, a limited deadline that has run out means timeout (0); otherwise poll
        // failed (-1).
        if (!WaitFor(m_fd, POLLIN, d)) return d.forever ? -1 : (d.LeftMs() == 0 ? 0 : -1);
        UniqueFd c(accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (c.fd < 0) {
            // ECONNABORTED: the client left before the accept; keep waiting.
            if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED) continue;
            return -1;
        }
        // `c` goes out of scope at continue, which closes the connection.
        if (!PeerIsUs(c.fd)) continue;
        // A sender gets a short while to deliver its block, so a stalled one
        // cannot hold the window.
        Deadline blockDeadline(2000);
        unsigned char header[4];
        if (!RecvAll(c.fd, reinterpret_cast<char*>(header), 4, blockDeadline)) continue;
        const uint32_t n = header[0] | (header[1] << 8) | (header[2] << 16) |
                           (static_cast<uint32_t>(header[3]) << 24);
        // An oversized length is dropped before any of the block is read.
        if (n > kCopyDataMaxBlock) continue;
        std::string block(n, '\0');
        if (!RecvAll(c.fd, block.data(), n, blockDeadline)) continue;
        handle(block);
        const char ack = 1;
        // The send's result is ignored: the block was handled, so the answer is 1 either way.
        SendAll(c.fd, &ack, 1, Deadline(1000));
        return 1;
    }
}

}  // namespace zel::platform
