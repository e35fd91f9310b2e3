#include "zel/platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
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

// The file a write of path replaces: path itself, or with followLinks the
// end of its chain of links (which need not exist yet). *exists and *st
// describe that file when it exists.
int ResolveTarget(const std::string& path, bool followLinks, std::string& target, bool& exists,
                  struct stat& st) {
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        if (lstat(target.c_str(), &st) != 0) {
            if (errno != ENOENT) return errno;
            exists = false;
            return 0;
        }
        if (!S_ISLNK(st.st_mode)) {
            exists = true;
            if (S_ISDIR(st.st_mode)) return EISDIR;
            return S_ISREG(st.st_mode) ? 0 : kErrorNotRegularFile;
        }
        if (!followLinks) return ELOOP;
        std::string link(PATH_MAX, '\0');
        const ssize_t n = readlink(target.c_str(), link.data(), link.size());
        if (n < 0) return errno;
        if (static_cast<size_t>(n) >= link.size()) return ENAMETOOLONG;
        link.resize(static_cast<size_t>(n));
        if (link.empty()) return ENOENT;
        if (link[0] != '/') {
            std::string dir, name;
            SplitPath(target, dir, name);
            link = dir + "/" + link;
        }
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

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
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

    const std::string stem = dir + "/." + name + kTempMark + std::to_string(getpid()) + ".";
    std::string tmp;
    UniqueFd out(-1);
    const mode_t createMode = options.applyUmask ? static_cast<mode_t>(options.newMode & 07777) : 0600;
    for (int attempt = 0; attempt < 8 && out.fd < 0; ++attempt) {
        tmp = stem + RandomHex();
        out.fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, createMode);
        if (out.fd < 0 && errno != EEXIST) return fail(errno);
    }
    if (out.fd < 0) return fail(EEXIST);
    // Held until the temporary is renamed or removed: tells the cleaners of
    // other writers that this one is alive.
    flock(out.fd, LOCK_EX | LOCK_NB);

    // Each step runs only when the ones before it succeeded.
    auto steps = [&]() -> bool {
        if (exists && options.keepMode) {
            // Keep owner and group where allowed (an administrator saving a
            // user's file), then the permission bits.
            if (st.st_uid != geteuid() || st.st_gid != getegid())
                if (fchown(out.fd, st.st_uid, st.st_gid) != 0) {
                }
            if (fchmod(out.fd, st.st_mode & 07777) != 0) return false;
        } else if (!options.applyUmask) {
            if (fchmod(out.fd, static_cast<mode_t>(options.newMode & 07777)) != 0) return false;
        }
        if (!WriteAll(out.fd, data)) return false;
        if (options.sync && fsync(out.fd) != 0) return false;
        return rename(tmp.c_str(), target.c_str()) == 0;
    };
    bool ok = steps();
    int why = ok ? 0 : errno;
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
        UniqueFd f(open(path, O_RDONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666));
        if (f.fd < 0) {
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
        if (stat(path, &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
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
