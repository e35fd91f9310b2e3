// Load-time set-up, the library's globals and the two singleton forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "zel/frame/IProductInfo.h"
#include "zel/frame/MDebugHelper.h"
#include "zel/frame/MInstanceSlot.h"
#include "zel/frame/MLazySingleton.h"
#include "zel/frame/entry.h"
#include "zel/frame/globals.h"
#include "zel/frame/load.h"
#include "zel/math/MMathFunc.h"
#include "zel/platform/winmsg.h"

// Each expected step must appear in LoadSteps at a later index than the step before it; other
// steps may run in between, so only their relative order is checked.
TEST(LoadSteps, RunInTheLibraryOrderBeforeMain) {
    Init_ZEL_libdll();
    const char* expected[] = {"uiupdate_message", "debug_helper", "critical_section",
                              "angle_constants", "locale_flags", "entry_locale", "entry_msginfo"};
    const auto& steps = zel::LoadSteps();
    // Starting below zero lets the first expected step pass even at index 0.
    long last = -1;
    for (const char* name : expected) {
        auto it = std::find_if(steps.begin(), steps.end(),
                               [&](const char* s) { return std::strcmp(s, name) == 0; });
        ASSERT_NE(it, steps.end()) << name << " did not run";
        long at = it - steps.begin();
        EXPECT_GT(at, last) << name << " ran out of order";
        last = at;
    }
}

TEST(LoadSteps, SetUpTheGlobals) {
    // Registered window messages are numbered from 0xC000 up, and registering the same name again
    // must give back the number stored in the global.
    EXPECT_GE(zel::lib::_globalUIUpdateMessage, 0xC000u);
    EXPECT_EQ(zel::platform::RegisterWindowMessage("WM_GLOBAL_UIUPDATE_MESSAGE"),
              zel::lib::_globalUIUpdateMessage);

    EXPECT_EQ(sizeof __g_DebugHelper.m_buffer1, 128u);
    EXPECT_EQ(sizeof __g_DebugHelper.m_buffer2, 128u);
    EXPECT_EQ(sizeof __g_DebugHelper.m_buffer3, 256u);
    // The third debug buffer must still be all zero after loading.
    char zeros[256] = {};
    EXPECT_EQ(std::memcmp(__g_DebugHelper.m_buffer3, zeros, 256), 0);

    EXPECT_DOUBLE_EQ(zel::lib::MMathFunc::m_pi, 3.141592653589793);

    // Numbers keep '.' whatever the environment's locale says.
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
}

TEST(GlobalCriticalSection, IsRecursiveAndExcludesOtherThreads) {
    // Each call must return the same mutex; taking it twice on this thread must not deadlock,
    // while another thread's try_lock must fail as long as it is held.
    std::recursive_mutex& cs = zel::GlobalCriticalSection();
    EXPECT_EQ(&cs, &zel::GlobalCriticalSection());
    std::lock_guard<std::recursive_mutex> outer(cs);
    std::lock_guard<std::recursive_mutex> inner(cs);
    bool other = true;
    std::thread([&] {
        other = cs.try_lock();
        // Releases the lock if try_lock took it, so the thread never leaves it held.
        if (other) cs.unlock();
    }).join();
    EXPECT_FALSE(other);
}

namespace {

// Counts every entry into Counted's constructor, including the ones that throw.
int g_builds = 0;
// That many of the next constructions throw bad_alloc before building anything.
int g_failuresLeft = 0;

struct Counted {
    Counted() {
        ++g_builds;
        if (g_failuresLeft > 0) {
            --g_failuresLeft;
            throw std::bad_alloc();
        }
        // A call from inside the constructor gets this object, not a second one.
        self = &zel::MLazySingleton<Counted>::Instance();
    }
    // Set to the object Instance returns when called from inside the constructor.
    Counted* self = nullptr;
};

}  // namespace

// A throwing build must leave no instance, and the next Instance call must build again: two builds
// in all, one failed and one kept, with later calls returning that same object.
TEST(LazySingleton, BuiltOnceOnFirstUseAndRetriedAfterAFailure) {
    EXPECT_EQ(zel::MLazySingleton<Counted>::TryInstance(), nullptr);
    g_failuresLeft = 1;
    EXPECT_THROW(zel::MLazySingleton<Counted>::Instance(), std::bad_alloc);
    EXPECT_EQ(zel::MLazySingleton<Counted>::TryInstance(), nullptr);
    Counted& a = zel::MLazySingleton<Counted>::Instance();
    Counted& b = zel::MLazySingleton<Counted>::Instance();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(a.self, &a);
    EXPECT_EQ(g_builds, 2);
    EXPECT_EQ(zel::MLazySingleton<Counted>::TryInstance(), &a);
}

namespace {

struct Iface {
    virtual ~Iface() = default;
};

// firstWins gives the expected outcome: under FirstWins, registering b returns false and a keeps
// the place; under LastWins, b takes it.
template <zel::InstanceRule Rule>
void CheckSlot(bool firstWins) {
    zel::MInstanceSlot<Iface, Rule> slot;
    Iface a, b;
    EXPECT_EQ(slot.Get(), nullptr);
    EXPECT_TRUE(slot.Register(&a));
    EXPECT_EQ(slot.Register(&b), !firstWins);
    EXPECT_EQ(slot.Get(), firstWins ? &a : &b);
    // An object not holding the place leaves it alone when it goes.
    slot.Unregister(firstWins ? &b : &a);
    EXPECT_EQ(slot.Get(), firstWins ? &a : &b);
    // The holder clears it; nothing falls back to an older object.
    slot.Unregister(firstWins ? &a : &b);
    EXPECT_EQ(slot.Get(), nullptr);
}

class Product : public zel::IProductInfo {
public:
    explicit Product(const char* name) : m_name(name) {}
    zel::CString GetProductName() const override { return m_name; }
    zel::CString GetProductVersion() const override { return "1.0"; }

private:
    zel::CString m_name;
};

}  // namespace

TEST(InstanceSlot, FirstWinsAndLastWinsRules) {
    CheckSlot<zel::InstanceRule::FirstWins>(true);
    CheckSlot<zel::InstanceRule::LastWins>(false);
}

// A second object and a copy of it are constructed while first exists, yet first keeps the place;
// once all three are destroyed at the end of the block, the place is empty again.
TEST(ProductInfo, FirstObjectKeepsThePlaceUntilItIsDestroyed) {
    EXPECT_EQ(zel::IProductInfo::Instance(), nullptr);
    {
        Product first("first");
        Product second("second");
        Product copy(second);
        EXPECT_EQ(zel::IProductInfo::Instance(), &first);
        EXPECT_EQ(zel::IProductInfo::Instance()->GetProductName(), "first");
    }
    EXPECT_EQ(zel::IProductInfo::Instance(), nullptr);
}
