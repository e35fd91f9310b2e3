// Replacing a file atomically, and holding a file still across a
// read-modify-write. Any thread.
//
// WriteFileAtomic writes the new contents to a temporary file in the same
// directory as the file and renames it over the file, so readers see the old
// contents or the new ones, never a part, and a crash, a full disk or a
// killed writer leaves the old file whole. The temporary is named
// ".<name>.zel-tmp.<pid>.<random>", opened close-on-exec and without following
// links, and held under an advisory lock while it exists; the next writer of
// the same file removes temporaries whose writer is provably gone (the lock
// is free and the process is no longer alive, or the lock is free and the
// file is older than kStaleTemporarySeconds), so a writer killed by a signal
// leaves nothing behind for long.
#pragma once
#include <string_view>

#include "zel/export.h"

namespace zel::platform {

struct AtomicWriteOptions {
    // Permission bits of a file that does not exist yet (the umask applies
    // when applyUmask is set).
    unsigned newMode = 0666;
    bool applyUmask = true;
    // An existing file keeps its permission bits (else it gets newMode).
    bool keepMode = true;
    // Flush the data to disk before the rename (survives a power loss).
    bool sync = false;
    // A symbolic link at the path: write the file it leads to, atomically,
    // and keep the link (true), or refuse with ELOOP (false).
    //
    // Links are followed as the kernel's protected-symlinks rule follows
    // them, whatever the system's setting: a link in a sticky directory that
    // everyone may write (/tmp) is followed only when it belongs to the
    // caller or to the directory's owner, and a link there must lead to a
    // file that exists; otherwise the write is refused with EACCES and
    // nothing is written. So another user cannot plant a link in /tmp that
    // makes the caller overwrite or create a file of theirs.
    bool followLinks = false;
};

// A temporary whose lock is free counts as left behind once it is this old,
// even when a process of its number is alive (numbers are reused).
constexpr int kStaleTemporarySeconds = 3600;

// Replaces the file at path with data. Answers false, with *error set to an
// errno value when given, when the file cannot be replaced; it is then left as
// it was and no temporary remains. Data that would cross the process's file
// size limit (RLIMIT_FSIZE) is refused with kErrorFileSizeLimit
// (zel/platform/file.h) before anything is written, so the limit's SIGXFSZ
// never ends the process here.
//
// The temporary never grants more than the file it replaces: it is created
// with the owner's part of the file's permission bits (or with the new
// file's bits less the umask) and given the file's owner, group and bits
// before any data is written.
ZEL_API bool WriteFileAtomic(const char* path, std::string_view data, const AtomicWriteOptions& options,
                             int* error = nullptr);

// Removes the temporaries of the file at path (not following a link at path)
// whose writer is gone; answers how many it removed. WriteFileAtomic does this
// first.
ZEL_API int RemoveStaleTemporaries(const char* path);

// An exclusive advisory lock (flock) on a file, held from construction to
// destruction, for a read-modify-write that WriteFileAtomic completes: every
// process that takes it for the same file waits for the holder, so none loses
// another's change. The lock follows links to the file they lead to; a
// missing file is created empty (mode 0666 less the umask). Because the
// atomic write replaces the file, the lock is taken on the file the path
// names once it is held (a lock on a replaced file is dropped and taken
// again). Links are followed under the rule of AtomicWriteOptions::followLinks
// (a refused link gives EACCES). Only processes that take the lock wait; plain
// readers never do.
class ZEL_API FileUpdateLock {
public:
    explicit FileUpdateLock(const char* path);
    ~FileUpdateLock();
    FileUpdateLock(const FileUpdateLock&) = delete;
    FileUpdateLock& operator=(const FileUpdateLock&) = delete;

    // Whether the lock is held; when not, Error() says why (an errno value, or
    // kErrorNotRegularFile from zel/platform/file.h).
    bool IsHeld() const { return m_fd >= 0; }
    int Error() const { return m_error; }

private:
    int m_fd = -1;
    int m_error = 0;
};

}  // namespace zel::platform
