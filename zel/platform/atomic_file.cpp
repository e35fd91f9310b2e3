#include "zel/platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "zel/platform/fd_internal.h"
#include "zel/platform/file.h"

namespace zel::platform {

namespace {

constexpr const char kTempMark[] = ".zel-tmp.";

void SplitPath(const std::string& path, std::string& dir, std::string& name) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        dir = ".";
        name = path;
    } else {
        dir = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

// Whether a directory is shared by users who do not trust each other: sticky
// and writable by everyone, such as /tmp.
bool IsStickyShared(const struct stat& dir) {
    return (dir.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
}

// The file a write of path replaces: path itself, or with followLinks the
// end of its chain of links (which need not exist yet). *exists and *st
// describe that file when it exists.
//
// Links are followed as the kernel's protected-symlinks rule would follow
// them, whatever the system's setting: a link in a sticky world-writable
// directory is followed only when the caller or the directory's owner owns
// it, and a chain that passes through such a directory must end at a file
// that exists (a dangling link there is refused), so another user cannot
// steer the write into the caller's files. Refusals answer EACCES.
int ResolveTarget(const std::string& path, bool followLinks, std::string& target, bool& exists,
                  struct stat& st) {
    target = path;
    bool viaSharedDirectory = false;
    for (int hops = 0; hops < 40; ++hops) {
        if (lstat(target.c_str(), &st) != 0) {
            if (errno != ENOENT) return errno;
            exists = false;
            return viaSharedDirectory ? EACCES : 0;
        }
        if (!S_ISLNK(st.st_mode)) {
            exists = true;
            if (S_ISDIR(st.st_mode)) return EISDIR;
            return S_ISREG(st.st_mode) ? 0 : kErrorNotRegularFile;
        }
        if (!followLinks) return ELOOP;
        std::string dir, name;
        SplitPath(target, dir, name);
        struct stat dirSt {};
        if (stat(dir.c_str(), &dirSt) != 0) return errno;
        if (IsStickyShared(dirSt)) {
            if (st.st_uid != geteuid() && st.st_uid != dirSt.st_uid) return EACCES;
            viaSharedDirectory = true;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t n = readlink(target.c_str(), link.data(), link.size());
        if (n < 0) return errno;
        if (static_cast<size_t>(n) >= link.size()) return ENAMETOOLONG;
        link.resize(static_cast<size_t>(n));
        if (link.empty()) return ENOENT;
        if (link[0] != '/') link = dir + "/" + link;
        target = std::move(link);
    }
    return ELOOP;
}

std::string RandomHex() {
    unsigned long long r = 0;
    if (getrandom(&r, sizeof r, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof r)) {
        static std::atomic<unsigned long long> counter{0};
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        r = (static_cast<unsigned long long>(ts.tv_nsec) << 20) ^ static_cast<unsigned long long>(ts.tv_sec) ^
            (++counter * 0x9E3779B97F4A7C15ull);
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", r);
    return hex;
}

// Writes all of data; answers 0 or an errno value (kErrorFileSizeLimit past
// the process's file size limit).
int WriteAll(int fd, std::string_view data) {
    // Past RLIMIT_FSIZE a write raises SIGXFSZ, whose default action ends the
    // process: a write that would cross the limit is refused before it
    // starts. (The temporary is new, so the write starts at offset 0.)
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        data.size() > limit.rlim_cur)
        return kErrorFileSizeLimit;
    while (!data.empty()) {
        const ssize_t n = write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            // EFBIG from write means the size limit (the signal is ignored or
            // handled): the file system's own limit gives the same.
            return errno == EFBIG ? kErrorFileSizeLimit : errno;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

bool ProcessIsAlive(long pid) {
    if (pid <= 0 || pid > INT_MAX) return false;
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

int RemoveStaleIn(const std::string& dir, const std::string& name) {
    UniqueFd d(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d.fd < 0) return 0;
    DIR* list = fdopendir(dup(d.fd));
    if (!list) return 0;
    const std::string prefix = "." + name + kTempMark;
    int removed = 0;
    while (const dirent* e = readdir(list)) {
        const std::string entry = e->d_name;
        if (entry.compare(0, prefix.size(), prefix) != 0) continue;
        // ".<name>.zel-tmp.<pid>.<random>"
        const char* digits = entry.c_str() + prefix.size();
        char* end = nullptr;
        errno = 0;
        const long pid = std::strtol(digits, &end, 10);
        if (end == digits || *end != '.' || errno != 0) continue;
        UniqueFd f(openat(d.fd, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
        if (f.fd < 0) continue;
        struct stat st {};
        if (fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
        // A writer holds its temporary's lock until the rename: a held lock
        // means the writer is at work.
        if (flock(f.fd, LOCK_EX | LOCK_NB) != 0) continue;
        const bool old = std::time(nullptr) - st.st_mtime > kStaleTemporarySeconds;
        if (ProcessIsAlive(pid) && !old) continue;
        struct stat now {};
        if (fstatat(d.fd, entry.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_ino != st.st_ino ||
            now.st_dev != st.st_dev)
            continue;
        if (unlinkat(d.fd, entry.c_str(), 0) == 0) ++removed;
    }
    closedir(list);
    return removed;
}

}  // namespace

int RemoveStaleTemporaries(const char* path) {
    if (!path || !*path) return 0;
    std::string dir, name;
    SplitPath(path, dir, name);
    return name.empty() ? 0 : RemoveStaleIn(dir, name);
}

bool WriteFileAtomic(const char* path, std::string_view data, const AtomicWriteOptions& options, int* error) {
    auto fail = [&](int e) {
        if (error) *error = e;
        return false;
    };
    if (!path || !*path) return fail(EINVAL);
    std::string target;
    bool exists = false;
    struct stat st {};
    if (const int e = ResolveTarget(path, options.followLinks, target, exists, st)) return fail(e);
    std::string dir, name;
    SplitPath(target, dir, name);
    if (name.empty()) return fail(EISDIR);
    RemoveStaleIn(dir, name);

    // The temporary holds the new contents before it has its final owner and
    // mode, so it is created with no more permission than the file will have
    // and only the owner's part of it: another user never opens a temporary
    // that is more readable than the file it replaces.
    const bool keep = exists && options.keepMode;
    const mode_t finalMode =
        keep ? (st.st_mode & 07777) : static_cast<mode_t>(options.newMode & 07777);
    const bool umaskDecides = !keep && options.applyUmask;
    const mode_t createMode = umaskDecides ? finalMode : (finalMode & 0700);

    const std::string stem = dir + "/." + name + kTempMark + std::to_string(getpid()) + ".";
    std::string tmp;
    UniqueFd out(-1);
    for (int attempt = 0; attempt < 8 && out.fd < 0; ++attempt) {
        tmp = stem + RandomHex();
        out.fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, createMode);
        if (out.fd < 0 && errno != EEXIST) return fail(errno);
    }
    if (out.fd < 0) return fail(EEXIST);
    // Held until the temporary is renamed or removed: tells the cleaners of
    // other writers that this one is alive.
    flock(out.fd, LOCK_EX | LOCK_NB);

    // Each step runs only when the ones before it succeeded; why says what
    // failed.
    int why = 0;
    auto steps = [&]() -> bool {
        if (!umaskDecides) {
            mode_t mode = finalMode;
            if (keep && (st.st_uid != geteuid() || st.st_gid != getegid())) {
                // Keep owner and group where allowed (an administrator saving
                // a user's file). Where the group cannot be kept, the group's
                // bits would apply to another group: they are dropped.
                if (fchown(out.fd, st.st_uid, st.st_gid) != 0 && st.st_gid != getegid())
                    mode &= static_cast<mode_t>(~070);
            }
            if (fchmod(out.fd, mode) != 0) return (why = errno), false;
        }
        if ((why = WriteAll(out.fd, data)) != 0) return false;
        if (options.sync && fsync(out.fd) != 0) return (why = errno), false;
        if (rename(tmp.c_str(), target.c_str()) != 0) return (why = errno), false;
        return true;
    };
    bool ok = steps();
    if (!ok) unlink(tmp.c_str());
    // Closing releases the temporary's lock; after a rename the file is the
    // target itself.
    if (close(out.Release()) != 0 && ok && options.sync) {
        ok = false;
        why = errno;
    }
    if (!ok) return fail(why ? why : EIO);
    if (error) *error = 0;
    return true;
}

FileUpdateLock::FileUpdateLock(const char* path) {
    if (!path || !*path) {
        m_error = EINVAL;
        return;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The links are resolved here, under the same rule as the write's,
        // and the file at the end is opened without following a link, so a
        // link planted in a shared directory cannot make the lock create or
        // hold a file of another user's choosing.
        std::string target;
        bool exists = false;
        struct stat st {};
        if (const int e = ResolveTarget(path, true, target, exists, st)) {
            m_error = e;
            return;
        }
        UniqueFd f(open(target.c_str(),
                        O_RDONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW, 0666));
        if (f.fd < 0) {
            if (errno == ELOOP) continue;  // a link appeared since: resolve again
            m_error = errno;
            return;
        }
        struct stat held {};
        if (fstat(f.fd, &held) != 0) {
            m_error = errno;
            return;
        }
        if (!S_ISREG(held.st_mode)) {
            m_error = kErrorNotRegularFile;
            return;
        }
        int r;
        while ((r = flock(f.fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (r != 0) {
            m_error = errno;
            return;
        }
        // A writer that held the lock before may have replaced the file:
        // the lock counts only on the file the path names now.
        struct stat named {};
        if (lstat(target.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino) {
            m_fd = f.Release();
            m_error = 0;
            return;
        }
    }
    m_error = EAGAIN;
}

FileUpdateLock::~FileUpdateLock() {
    if (m_fd >= 0) close(m_fd);
}

}  // namespace zel::platform
