/*
 * Checks the product's test switches, which are values under one test key, and the user values
 * that come from the application profile. The switches are cached per process. InFreshProcess
 * therefore writes the start-up state in the parent, then runs this same executable again,
 * filtered to the one test and with a marker variable set, so that the body runs in a process that
 * has read nothing yet. The parent passes only if the child exits cleanly. The last test runs in
 * the current process, because it reads only profile values.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "zel/platform/appprofile.h"
#include "zel/platform/registry_store.h"
#include "zel/util/MProduct.h"
#include "zel/util/MRegistry.h"
#include "zel/util/MTestEnvMgr.h"

using zel::MProduct;
using zel::lib::MRegistry;
using zel::lib::MTestEnvMgr;

namespace {

const char* kTestKey = "HKEY_CURRENT_USER\\Software\\ORVEN\\TEST";

// The switches are read once per process, and the library already asks for
// "Profiling" when it loads. So each scenario writes what a process must find
// at start-up, then runs its body in a new process of this executable.
void InFreshProcess(const char* test, const std::function<void()>& setup,
                    const std::function<void()>& body) {
    // In the child, the setup has already been done by the parent, so only the body runs.
    if (std::getenv("ZEL_TEST_SWITCH_CHILD")) {
        body();
        return;
    }
    ASSERT_NE(std::getenv("ZEL_REGISTRY_DIR"), nullptr)
        << "run through ctest: never touch the user's store";
    // Deleting the user store before setup means the child sees only what setup wrote.
    std::remove(zel::platform::RegistryFilePath(1).GetString());
    setup();
    char self[4096] = {};
    // self was zero-filled and readlink is given one byte less than its size, so the path always
    // stays null-terminated.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // Flushing makes the parent's pending output appear before the child's.
    std::fflush(nullptr);
    const std::string cmd =
        std::string("ZEL_TEST_SWITCH_CHILD=1 '") + self + "' --gtest_filter=TestSwitches." + test;
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "see the child's failures above";
}

}  // namespace

TEST(TestSwitches, HideVersionIsReadOnceOtherNamesEveryTime) {
    InFreshProcess(
        "HideVersionIsReadOnceOtherNamesEveryTime",
        [] {
            MRegistry::WriteProfileStringA(kTestKey, "Hide Version", "v1");
            MRegistry::WriteProfileStringA(kTestKey, "Profiling", "yes");
        },
        [] {
            // The first lookup of any name also reads "Hide Version" and keeps it. The writes
            // below therefore change "Hide Version" only for other spellings, while "Profiling" is
            // read again on each call.
            EXPECT_EQ(MProduct::GetTestEnvValue("Profiling"),
                      "yes");  // first call of any name keeps "Hide Version"
            MRegistry::WriteProfileStringA(kTestKey, "Hide Version", "v2");
            MRegistry::WriteProfileStringA(kTestKey, "Profiling", "no");
            EXPECT_EQ(MProduct::GetTestEnvValue("Hide Version"), "v1");
            EXPECT_EQ(MProduct::GetTestEnvValue("hide version"), "v2")
                << "only the exact name is kept";
            EXPECT_EQ(MProduct::GetTestEnvValue("Profiling"), "no");
            EXPECT_EQ(MProduct::GetTestEnvValue("Unset"), "");
        });
}

TEST(TestSwitches, MissingKeyGivesEmptyTextsAndZeroAnswers) {
    InFreshProcess(
        "MissingKeyGivesEmptyTextsAndZeroAnswers", [] {},
        [] {
            EXPECT_EQ(MProduct::GetTestEnvValue("Hide Version"), "");
            EXPECT_EQ(MTestEnvMgr::GetTestEnvST("Profiling"), "");
            // The answer 0 is cached under the name "Profiling". The next call, with "", gets the
            // same 0 without comparing again.
            EXPECT_EQ(MTestEnvMgr::IsTestEnvST("Profiling", "yes"), 0);
            EXPECT_EQ(MTestEnvMgr::IsTestEnvST("Profiling", ""), 0) << "the first answer stands";
        });
}

TEST(TestSwitches, CachesKeepTheFirstAnswer) {
    InFreshProcess(
        "CachesKeepTheFirstAnswer",
        [] {
            MRegistry::WriteProfileStringA(kTestKey, "Profiling", "yes");
            MRegistry::WriteProfileStringA(kTestKey, "Trace", "on");
        },
        [] {
            // "YES" matches the stored "yes" without regard to case. The answer 1 is then kept for
            // "Profiling", whatever text later calls pass.
            EXPECT_EQ(MTestEnvMgr::IsTestEnvST("Profiling", "YES"), 1);
            EXPECT_EQ(MTestEnvMgr::IsTestEnvST("Profiling", "no"), 1) << "keyed by name only";
            EXPECT_EQ(MTestEnvMgr::IsTestEnvST("Trace", "yes"), 0);
            EXPECT_EQ(MTestEnvMgr::IsTestEnvST("Trace", "on"), 0);
            // "Later" is unset, so the empty text is cached and stays empty after "set" is written
            // below.
            EXPECT_EQ(MTestEnvMgr::GetTestEnvST("Later"), "");  // empty answers are cached too

            MRegistry::WriteProfileStringA(kTestKey, "Profiling", "no");
            MRegistry::WriteProfileStringA(kTestKey, "Trace", "off");
            MRegistry::WriteProfileStringA(kTestKey, "Later", "set");
            EXPECT_EQ(MTestEnvMgr::GetTestEnvST("Trace"), "off")
                << "the value cache is separate from the answers";
            MRegistry::WriteProfileStringA(kTestKey, "Trace", "on");
            // The first GetTestEnvST("Trace") cached "off", so rewriting "on" is not seen.
            EXPECT_EQ(MTestEnvMgr::GetTestEnvST("Trace"), "off");
            EXPECT_EQ(MTestEnvMgr::GetTestEnvST("Later"), "");
            EXPECT_EQ(MTestEnvMgr::IsTestEnvST("Profiling", "yes"), 1);
        });
}

TEST(TestSwitches, UserValuesComeFromTheApplicationProfile) {
    // Starts from an empty user store, whatever an earlier run left there.
    ASSERT_NE(std::getenv("ZEL_REGISTRY_DIR"), nullptr) << "run through ctest: never touch the user's store";
    std::remove(zel::platform::RegistryFilePath(1).GetString());
    // Sets the company and application parts of the profile key, which the next line checks as a
    // full path under HKEY_CURRENT_USER\Software.
    zel::platform::SetProfileLocation("ORVEN", "zeltest");
    EXPECT_EQ(zel::platform::GetProfileKeyPath(), "HKEY_CURRENT_USER\\Software\\ORVEN\\zeltest");
    // With no "Beta" entry, GetUserValue gives "no".
    EXPECT_EQ(MProduct::GetUserValue("Beta"), "no");
    ASSERT_TRUE(zel::platform::WriteProfileString("USER", "Beta", "yes"));
    ASSERT_TRUE(zel::platform::WriteProfileInt("USER", "Count", 3));
    EXPECT_EQ(MProduct::GetUserValue("Beta"), "yes");
    // Count is stored as an integer, so GetUserValue again gives "no", and GetProfileInt on the
    // string Beta gives its default, -1.
    EXPECT_EQ(MProduct::GetUserValue("Count"), "no") << "an integer entry is not a string";
    EXPECT_EQ(zel::platform::GetProfileInt("USER", "Count", -1), 3);
    EXPECT_EQ(zel::platform::GetProfileInt("USER", "Beta", -1), -1);
    zel::CString raw;
    // The profile section "USER" is a sub-key of the profile key, so MRegistry reads the same
    // value directly.
    EXPECT_TRUE(MRegistry::GetProfileStringA("HKEY_CURRENT_USER\\Software\\ORVEN\\zeltest\\USER",
                                             "Beta", raw));
    EXPECT_EQ(raw, "yes");
}
