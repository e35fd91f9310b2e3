// Storage of MArrays whose elements move as bytes (see MArray.h): small
// blocks from malloc, large ones mapped from the kernel directly, and freed
// large blocks kept per thread for the next large array of that thread.
#include "zel/frame/MArray.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace zel::array_memory {

namespace {

size_t Mapped(size_t bytes) {
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

// Large pages where the system gives them on request: a growing array fills
// its pages in order, and one fault then brings 2 MiB instead of 4 KiB.
char* WithLargePages(void* p, size_t bytes) {
    if (p == MAP_FAILED) return nullptr;
    madvise(p, bytes, MADV_HUGEPAGE);
    return static_cast<char*>(p);
}

char* Map(size_t bytes) {
    return WithLargePages(
        mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0), bytes);
}

// The thread's kept blocks: page-aligned address ranges with their pages
// still mapped. Each lies within one mapping of the kernel's, and so does
// every block made from them, because mremap refuses a range that spans two
// mappings: ranges are cut, and joined again only where a block meets the
// range that was cut from behind it (`behind`, its room to grow). Should that
// ever fail (a block freed on another thread than its room's), the block
// moves by copying. Plain thread-local data, so that a block freed while the
// thread's objects are torn down (a static array destroyed at exit) still
// finds the store, closed by then.
struct Range {
    char* at;
    size_t bytes;
    bool behind;  // cut from behind a block still in use: that block's room to grow
};
thread_local Range t_kept[kKeepBlocks];
thread_local int t_count = 0;
thread_local size_t t_keptBytes = 0;
thread_local bool t_closed = false;

void Drop(int i) {
    t_keptBytes -= t_kept[i].bytes;
    t_kept[i] = t_kept[--t_count];
}

int BehindAt(const char* at) {
    for (int i = 0; i < t_count; ++i)
        if (t_kept[i].behind && t_kept[i].at == at) return i;
    return -1;
}

// What ended at `end` left its place (unmapped or moved): the kept range
// there, if any, is no block's room any more, and may start a mapping.
void Vacated(const char* end) {
    const int i = BehindAt(end);
    if (i >= 0) t_kept[i].behind = false;
}

void Unmap(char* at, size_t bytes) {
    munmap(at, bytes);
    Vacated(at + bytes);
}

// Unmaps the thread's kept blocks when the thread ends; blocks freed after
// that are unmapped at once.
struct KeptOwner {
    ~KeptOwner() {
        t_closed = true;
        ReleaseKept();
    }
};
thread_local KeptOwner t_owner;

// Gives a mapped range (page multiple) back: into the thread's store, with
// its own room to grow joined to it, or to the kernel when the store is
// closed or would exceed its bound (the smallest ranges leave first).
// `behind`: the range is the room of the block in front of it.
void Keep(char* at, size_t bytes, bool behind = false) {
    if (t_closed) {
        munmap(at, bytes);
        return;
    }
    (void)&t_owner;  // constructs the owner, so the store is released at thread exit
    const int room = BehindAt(at + bytes);
    if (room >= 0) {
        bytes += t_kept[room].bytes;
        Drop(room);
    }
    if (bytes > kKeepBytes) {
        Unmap(at, bytes);
        return;
    }
    while (t_count == kKeepBlocks || t_keptBytes + bytes > kKeepBytes) {
        int smallest = 0;
        for (int i = 1; i < t_count; ++i)
            if (t_kept[i].bytes < t_kept[smallest].bytes) smallest = i;
        const Range r = t_kept[smallest];
        Drop(smallest);
        Unmap(r.at, r.bytes);
    }
    t_kept[t_count++] = {at, bytes, behind};
    t_keptBytes += bytes;
}

// A mapped block of `bytes` (page multiple). It is cut from the front of the
// largest kept range that is no block's room, and the rest of that range
// stays kept behind it as its room to grow: a thread that makes the same
// arrays again in the same order (a new maker per drawing) gives each the
// range it had, and each grows in place. Else it is cut from the end of the
// largest kept range that holds it; else the largest kept range grows by
// mremap (its pages are kept); else it is a fresh mapping. Null when there
// is no memory.
char* Take(size_t bytes) {
    int alone = -1, any = -1, largest = -1;
    for (int i = 0; i < t_count; ++i) {
        const Range& r = t_kept[i];
        if (largest < 0 || r.bytes > t_kept[largest].bytes) largest = i;
        if (r.bytes < bytes) continue;
        if (any < 0 || r.bytes > t_kept[any].bytes) any = i;
        if (!r.behind && (alone < 0 || r.bytes > t_kept[alone].bytes)) alone = i;
    }
    if (alone >= 0) {
        Range& r = t_kept[alone];
        char* at = r.at;
        r.at += bytes;
        r.bytes -= bytes;
        r.behind = true;
        t_keptBytes -= bytes;
        if (r.bytes == 0) Drop(alone);
        return at;
    }
    if (any >= 0) {
        Range& r = t_kept[any];
        r.bytes -= bytes;
        t_keptBytes -= bytes;
        char* at = r.at + r.bytes;
        if (r.bytes == 0) Drop(any);
        return at;
    }
    if (largest >= 0) {
        const Range r = t_kept[largest];
        Drop(largest);
        char* grown = WithLargePages(mremap(r.at, r.bytes, bytes, MREMAP_MAYMOVE), bytes);
        if (!grown) munmap(r.at, r.bytes);
        Vacated(r.at + r.bytes);
        if (grown) return grown;
    }
    return Map(bytes);
}

// Takes up to `bytes` of the room kept behind a block that ends at `end`;
// answers how many bytes were taken.
size_t TakeRoom(char* end, size_t bytes) {
    const int i = BehindAt(end);
    if (i < 0) return 0;
    if (t_kept[i].bytes <= bytes) {
        const size_t taken = t_kept[i].bytes;
        Drop(i);
        return taken;
    }
    t_kept[i].at += bytes;
    t_kept[i].bytes -= bytes;
    t_keptBytes -= bytes;
    return bytes;
}

}  // namespace

void* Resize(void* block, size_t bytes, size_t usedBytes, size_t newBytes) {
    const bool mapped = block && bytes >= kMapFrom;
    if (newBytes < kMapFrom) {
        if (!mapped) return std::realloc(block, newBytes);
        void* fresh = std::malloc(newBytes);
        if (fresh) {
            std::memcpy(fresh, block, usedBytes < newBytes ? usedBytes : newBytes);
            Keep(static_cast<char*>(block), Mapped(bytes));
        }
        return fresh;
    }
    const size_t want = Mapped(newBytes);
    if (mapped) {
        char* at = static_cast<char*>(block);
        size_t have = Mapped(bytes);
        if (want <= have) {
            if (want < have) Keep(at + want, have - want, true);
            return block;
        }
        // Grows in place into its kept room, then by mremap.
        have += TakeRoom(at + have, want - have);
        if (have == want) return block;
        char* grown = WithLargePages(mremap(at, have, want, MREMAP_MAYMOVE), want);
        if (grown && grown != at) Vacated(at + have);
        if (grown) return grown;
        // No memory, or (should a range ever span two mappings) mremap
        // refused it: the block moves by copying.
        char* fresh = Take(want);
        if (!fresh) {
            if (have > Mapped(bytes)) Keep(at + Mapped(bytes), have - Mapped(bytes), true);
            return nullptr;
        }
        std::memcpy(fresh, block, usedBytes);
        Keep(at, have);
        return fresh;
    }
    char* fresh = Take(want);
    if (fresh && block) {
        std::memcpy(fresh, block, usedBytes);
        std::free(block);
    }
    return fresh;
}

void Free(void* block, size_t bytes) {
    if (!block) return;
    if (bytes >= kMapFrom)
        Keep(static_cast<char*>(block), Mapped(bytes));
    else
        std::free(block);
}

void ReleaseKept() {
    while (t_count > 0) {
        munmap(t_kept[t_count - 1].at, t_kept[t_count - 1].bytes);
        Drop(t_count - 1);
    }
}

size_t KeptBytes() { return t_keptBytes; }

}  // namespace zel::array_memory
