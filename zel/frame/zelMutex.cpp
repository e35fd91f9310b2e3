/*
 * Implements a named mutex shared between processes: a robust, recursive, process-shared pthread
 * mutex kept in a per-user POSIX shared-memory object. The process whose open creates the object
 * initialises the mutex and raises the ready flag, and every other process waits for that flag.
 * When Open fails, the lock methods only return. zelThreadLock counts its acquisitions and
 * releases that many in its destructor.
 */
#include "zel/frame/zelMutex.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <ctime>

#include "zel/frame/zelThreadLock.h"

namespace zel {

// Each process maps this structure. ready is stored with release only after pthread_mutex_init, so
// a reader that sees 1 also sees an initialised mutex.
struct zelMutex::Shared {
    pthread_mutex_t mutex;
    std::atomic<int> ready;  // 1 once the creator has initialised the mutex
};

namespace {

// Builds the name from the current UTC time to the millisecond, so two mutexes built in the same
// millisecond get the same name and open one shared object.
CString TimeName() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm t{};
    gmtime_r(&ts.tv_sec, &t);
    CString name;
    name.Format("UUID:%02d:%02d:%02d:%03d:%02d:%02d:%02d:%04d", t.tm_mday, t.tm_wday, t.tm_hour,
                static_cast<int>(ts.tv_nsec / 1000000), t.tm_min, t.tm_mon + 1, t.tm_sec, t.tm_year + 1900);
    return name;
}

// Shared-memory object name: one leading slash and no other.
CString ShmName(const CString& name) {
    // For "a/b" under uid 1000 this gives "/zel-mutex-1000-a_b"; the uid keeps different users'
    // objects apart.
    CString s = name;
    s.Replace('/', '_');
    CString out;
    out.Format("/zel-mutex-%u-%s", static_cast<unsigned>(getuid()), s.GetString());
    return out;
}

int Acquired(int rc, pthread_mutex_t* m) {
    if (rc == 0) return zelMutex::kAcquired;
    // The previous owner died holding the lock, and this thread now owns it. Marking it consistent
    // keeps the robust mutex from becoming unrecoverable after the next unlock.
    if (rc == EOWNERDEAD) {
        pthread_mutex_consistent(m);
        return zelMutex::kAbandoned;
    }
    if (rc == ETIMEDOUT || rc == EBUSY) return zelMutex::kTimeout;
    return -1;
}

}  // namespace

zelMutex::zelMutex() { Open(TimeName()); }

zelMutex::zelMutex(const char* name) { Open(CString(name ? name : "")); }

void zelMutex::Open(const CString& name) {
    m_name = name;
    const CString shm = ShmName(name);
    // O_EXCL lets exactly one process win the creation; the others see EEXIST and open the
    // existing object.
    int fd = shm_open(shm, O_RDWR | O_CREAT | O_EXCL, 0600);
    bool creator = fd >= 0;
    if (!creator && errno == EEXIST) fd = shm_open(shm, O_RDWR, 0600);
    if (fd < 0) return;
    if (creator && ftruncate(fd, sizeof(Shared)) != 0) {
        close(fd);
        shm_unlink(shm);
        return;
    }
    // A creator in another process may not have sized the object yet.
    struct stat st{};
    for (int i = 0; i < 1000 && fstat(fd, &st) == 0 && st.st_size < static_cast<off_t>(sizeof(Shared)); ++i)
        usleep(1000);
    if (st.st_size < static_cast<off_t>(sizeof(Shared)) && !creator) {
        close(fd);
        return;
    }
    void* p = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        close(fd);
        if (creator) shm_unlink(shm);
        return;
    }
    Shared* sh = static_cast<Shared*>(p);
    if (creator) {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
        pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
        pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
        pthread_mutex_init(&sh->mutex, &attr);
        pthread_mutexattr_destroy(&attr);
        sh->ready.store(1, std::memory_order_release);
    } else {
        // An opener waits up to about a second (1000 checks, 1 ms apart) for the creator's ready
        // flag, then gives up unmapped.
        for (int i = 0; i < 1000 && sh->ready.load(std::memory_order_acquire) != 1; ++i) usleep(1000);
        if (sh->ready.load(std::memory_order_acquire) != 1) {
            munmap(p, sizeof(Shared));
            close(fd);
            return;
        }
    }
    // The descriptor stays open across exec so that a child process inherits
    // the mutex, as an inheritable handle would.
    int flags = fcntl(fd, F_GETFD);
    if (flags >= 0) fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC);
    m_fd = fd;
    m_shared = sh;
    m_creator = creator;
}

zelMutex::~zelMutex() {
    if (m_shared) munmap(m_shared, sizeof(Shared));
    if (m_fd >= 0) close(m_fd);
    // Unlinking removes only the name. Processes that still map the object keep using it, and a
    // later open of the same name creates a new object.
    if (m_creator) shm_unlink(ShmName(m_name));
}

int zelMutex::Lock() {
    if (!m_shared) return -1;
    return Acquired(pthread_mutex_lock(&m_shared->mutex), &m_shared->mutex);
}

int zelMutex::TryLock() {
    if (!m_shared) return -1;
    // The deadline is 10 ms past now on CLOCK_REALTIME, the clock pthread_mutex_timedlock uses.
    // For example, a tv_nsec of 995000000 plus 10000000 is 1005000000, which becomes 5000000 with
    // one more second.
    timespec until{};
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_nsec += 10 * 1000 * 1000;
    if (until.tv_nsec >= 1000000000L) {
        until.tv_nsec -= 1000000000L;
        ++until.tv_sec;
    }
    return Acquired(pthread_mutex_timedlock(&m_shared->mutex, &until), &m_shared->mutex);
}

int zelMutex::Unlock() {
    if (!m_shared) return 0;
    return pthread_mutex_unlock(&m_shared->mutex) == 0 ? 1 : 0;
}

// ---- zelThreadLock ----

zelThreadLock::zelThreadLock(zelMutex* lock, bool lockNow) : m_lock(lock), m_count(0) {
    if (lockNow && m_lock) {
        m_lock->Lock();
        m_count = 1;
    }
}

// Calls Unlock once for each acquisition this holder counted.
zelThreadLock::~zelThreadLock() {
    if (!m_lock) return;
    for (int i = 0; i < m_count; ++i) m_lock->Unlock();
}

int zelThreadLock::Lock() {
    if (!m_lock) return -1;
    int rc = m_lock->Lock();
    ++m_count;
    return rc;
}

int zelThreadLock::TryLock() {
    if (!m_lock) return 0;
    int rc = m_lock->TryLock();
    // Count only real acquisitions: a failure of the mutex itself (-1) must
    // not make the destructor release a lock this holder never took.
    if (rc == zelMutex::kAcquired || rc == zelMutex::kAbandoned) ++m_count;
    return rc;
}

int zelThreadLock::Unlock() {
    if (!m_lock) return 0;
    int rc = m_lock->Unlock();
    --m_count;
    return rc;
}

}  // namespace zel
