// Handing a block of bytes to another program's named window. A window is a
// Unix-domain stream socket named after the window title in the runtime
// directory (zel/platform/environment.h). The listening side creates the
// directory with mode 0700; senders see no window unless the directory
// belongs to the user and is closed to group and others. Finding the window is connecting to that
// socket; a window only counts when the program listening on it runs as the
// same user (SO_PEERCRED).
//
// Wire protocol, one block per connection: the sender writes the block's
// length as a 32-bit little-endian number and then the block; the receiver
// handles it and answers one byte (the acknowledgement); both then close.
//
// Any thread; each call uses its own connection.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "zel/export.h"
#include "zel/platform/CString.h"

namespace zel::platform {

// The largest block a receiver accepts.
constexpr size_t kCopyDataMaxBlock = 16u << 20;

// The socket path of the window titled `title`, or "" when the title is not
// a plain file name, the runtime directory is missing or not private, or the
// path would be too long for a socket.
ZEL_API CString CopyDataSocketPath(const char* title);

// True when a program of this user listens as the window `title`.
ZEL_API bool FindCopyDataWindow(const char* title);

// Sends the block to the window `title` and waits for the acknowledgement,
// at most timeoutMs for the whole exchange. Answers false when there is no
// such window (or it belongs to another user), the block is too large, or the
// exchange failed or timed out.
ZEL_API bool SendCopyData(const char* title, std::string_view block, int timeoutMs);

// The receiving side: owns the socket of one window title while it lives.
// Used by one thread.
class ZEL_API CopyDataWindow {
public:
    CopyDataWindow() = default;
    ~CopyDataWindow();
    CopyDataWindow(const CopyDataWindow&) = delete;
    CopyDataWindow& operator=(const CopyDataWindow&) = delete;

    // Creates the window. Fails (with a reason) when the runtime directory
    // cannot be made private, another program already listens under this
    // title, or the socket cannot be created. A socket file left behind by a
    // program that is gone is replaced.
    bool Create(const char* title, CString* error);
    const CString& SocketPath() const { return m_path; }

    // Waits up to timeoutMs (negative: without limit) for one block from a
    // sender of the same user, calls handle with it, then acknowledges.
    // Answers 1 when a block was handled, 0 on timeout, -1 on error. A
    // connection that sends no complete block (such as FindCopyDataWindow's)
    // or comes from another user is closed without calling handle; the wait
    // then goes on.
    int Receive(const std::function<void(std::string_view)>& handle, int timeoutMs);

private:
    int m_fd = -1;
    CString m_path;
};

}  // namespace zel::platform
