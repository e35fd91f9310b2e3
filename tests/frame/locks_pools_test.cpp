/*
 * Checks the fixed-size pool allocator and the mutex wrappers only through what they hand back.
 * The pool cases pin down address order inside one chunk and the reuse order after Free. The mutex
 * cases cover recursion, the codes from Lock, TryLock and Unlock, and abandonment when a holder
 * thread or forked child ends. They also cover one named mutex shared across fork, and
 * zelThreadLock releasing once per Lock from its destructor.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <thread>

#include "zel/frame/CSimpleMemMgr.h"
#include "zel/frame/MFixedSizeMemMgr.h"
#include "zel/frame/zelMutex.h"
#include "zel/frame/zelThreadLock.h"

TEST(MFixedSizeMemMgr, ChunkLayoutAndReuse) {
    zel::MFixedSizeMemMgr pool(16, 1024000);
    char* first = static_cast<char*>(pool.Alloc());
    std::set<char*> chunkItems{first};
    char* prev = first;
    // The first item plus the 63,998 taken here make 63,999 items of 16 bytes that must sit back
    // to back.
    for (int i = 1; i < 63999; ++i) {
        char* p = static_cast<char*>(pool.Alloc());
        ASSERT_EQ(p, prev + 16) << "items are handed out in address order";
        prev = p;
    }
    char* next = static_cast<char*>(pool.Alloc());  // the 64,000th needs a new chunk
    // The new item must lie outside the span from first to prev, so it cannot come from the chunk
    // just filled.
    EXPECT_TRUE(next < first || next > prev);
    pool.Free(first);
    pool.Free(prev);
    EXPECT_EQ(pool.Alloc(), prev);  // last freed, first reused
    EXPECT_EQ(pool.Alloc(), first);
}

TEST(MFixedSizeMemMgr, TooSmallChunkAnswersNull) {
    zel::MFixedSizeMemMgr pool(64, 32);
    // With 64 as item size and 32 as the second argument, Alloc answers null, while CSimpleMemMgr
    // below still hands out a block.
    EXPECT_EQ(pool.Alloc(), nullptr);
    zel::CSimpleMemMgr plain(24);
    void* p = plain.Alloc();
    EXPECT_NE(p, nullptr);
    plain.Free(p);
}

TEST(zelMutex, NameAndRecursion) {
    zel::zelMutex m;
    EXPECT_TRUE(m.IsValid());
    EXPECT_EQ(m.GetName().Left(5), zel::CString("UUID:"));
    EXPECT_EQ(m.GetName().GetLength(), 31);
    EXPECT_EQ(m.Lock(), 0);
    EXPECT_EQ(m.TryLock(), 0);  // recursive
    // Each Unlock of a held level answers 1; once both levels are released, a further Unlock
    // answers 0.
    EXPECT_EQ(m.Unlock(), 1);
    EXPECT_EQ(m.Unlock(), 1);
    EXPECT_EQ(m.Unlock(), 0);  // not held
}

TEST(zelMutex, TryLockTimesOutThenSeesAbandonment) {
    zel::zelMutex m("zel-test-abandon");
    std::thread owner([&] { EXPECT_EQ(m.Lock(), 0); });  // ends without unlocking
    owner.join();
    std::thread waiter([&] {
        // A live owner would make this time out; a dead one hands it over as abandoned.
        EXPECT_EQ(m.TryLock(), zel::zelMutex::kAbandoned);
        EXPECT_EQ(m.Unlock(), 1);
    });
    waiter.join();

    EXPECT_EQ(m.Lock(), 0);
    int fromOther = -1;
    std::thread other([&] { fromOther = m.TryLock(); });
    other.join();
    EXPECT_EQ(fromOther, zel::zelMutex::kTimeout);
    m.Unlock();
}

TEST(zelMutex, SharedWithAChildProcess) {
    zel::zelMutex m("zel-test-child");
    ASSERT_EQ(m.Lock(), 0);
    // The child opens the same mutex by name, and its exit code carries back whether TryLock
    // answered kTimeout while the parent held it.
    pid_t pid = fork();
    if (pid == 0) {
        zel::zelMutex inChild("zel-test-child");
        _exit(inChild.TryLock() == zel::zelMutex::kTimeout ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    m.Unlock();

    pid = fork();
    if (pid == 0) {
        zel::zelMutex inChild("zel-test-child");
        _exit(inChild.Lock() == 0 ? 0 : 1);  // dies holding it
    }
    waitpid(pid, &status, 0);
    // The child exited holding the lock, so the parent's TryLock takes it over and reports
    // kAbandoned.
    EXPECT_EQ(m.TryLock(), zel::zelMutex::kAbandoned);
    m.Unlock();
}

TEST(zelThreadLock, UnlocksAsOftenAsItLocked) {
    zel::zelMutex m;
    {
        // Passing false leaves the mutex unlocked at construction, so the count starts at 0 and
        // each Lock adds one.
        zel::zelThreadLock holder(&m, false);
        EXPECT_EQ(holder.GetCount(), 0);
        holder.Lock();
        holder.Lock();
        EXPECT_EQ(holder.GetCount(), 2);
    }
    int fromOther = -1;
    std::thread other([&] {
        fromOther = m.TryLock();
        m.Unlock();
    });
    other.join();
    EXPECT_EQ(fromOther, 0);  // released twice by the destructor

    zel::zelThreadLock none(nullptr);
    EXPECT_EQ(none.TryLock(), 0);
    EXPECT_EQ(none.GetCount(), 0);
}
