/*
 * Checks where the platform layer finds its paths: the running executable, the program directory,
 * and the registry and runtime directories. Each override variable is tried and then unset or
 * emptied under a ScopedEnv, so that the fallbacks can be seen.
 */
#include "zel/platform/environment.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/scoped_env.h"

using namespace zel::platform;
using zel::test::ScopedEnv;

TEST(Environment, ModuleFileNameIsThisExecutable) {
    zel::CString exe = GetModuleFileName();
    ASSERT_FALSE(exe.IsEmpty());
    EXPECT_EQ(exe[0], '/');
    // The text after the last slash is the base name of the test binary.
    EXPECT_EQ(exe.Mid(exe.ReverseFind('/') + 1), "zel_test_platform");
}

TEST(Environment, ProgramDirectoryOverrideOrExecutableDirectory) {
    zel::CString exe = GetModuleFileName();
    {
        ScopedEnv env{{"ZEL_PROGRAM_DIR", "/opt/app/bin//"}};
        // Trailing slashes, doubled ones included, are removed from the override.
        EXPECT_EQ(GetProgramDirectory(), "/opt/app/bin");
    }
    // An unset variable and an empty one both fall back to the executable's directory.
    for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
        ScopedEnv env{{"ZEL_PROGRAM_DIR", unset}};
        EXPECT_EQ(GetProgramDirectory(), exe.Left(exe.ReverseFind('/')));
    }
}

TEST(Environment, RegistryAndRuntimeDirectoriesByPrecedence) {
    struct Case {
        const char* own;  // ZEL_REGISTRY_DIR / ZEL_RUNTIME_DIR
        const char* xdg;  // XDG_CONFIG_HOME / XDG_RUNTIME_DIR
        const char* home;
        const char* registry;
        const char* runtime;
    };
    zel::CString tmp;
    tmp.Format("/tmp/zel-%u", static_cast<unsigned>(getuid()));
    // Third row: the empty own variable is ignored, and the relative XDG path is ignored too. HOME
    // "/h/" then gives "/h/.config/zel/registry", and the runtime directory falls back to
    // /tmp/zel-<uid>. With HOME "/", the result has no doubled slash.
    const Case cases[] = {
        {"/r/own/", "/x", "/h", "/r/own", "/r/own"},
        {nullptr, "/x/", "/h", "/x/zel/registry", "/x/zel"},
        {"", "relative/x", "/h/", "/h/.config/zel/registry", tmp},
        {nullptr, nullptr, "/", "/.config/zel/registry", tmp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.registry);
        ScopedEnv env{{"ZEL_REGISTRY_DIR", c.own},
                      {"ZEL_RUNTIME_DIR", c.own},
                      {"XDG_CONFIG_HOME", c.xdg},
                      {"XDG_RUNTIME_DIR", c.xdg},
                      {"HOME", c.home}};
        EXPECT_EQ(GetRegistryDirectory(), c.registry);
        EXPECT_EQ(GetRuntimeDirectory(), c.runtime);
    }
}

TEST(Environment, TestsRunWithTheirOwnDirectories) {
    // Set for every test executable by CTest; nothing here may reach the user's files.
    if (!std::getenv("ZEL_REGISTRY_DIR") || !std::getenv("ZEL_RUNTIME_DIR"))
        GTEST_SKIP() << "not run by CTest";
    // The expected value has its trailing slashes stripped, because the getters strip them.
    EXPECT_EQ(GetRegistryDirectory(), StripTrailingSlashes(std::getenv("ZEL_REGISTRY_DIR")));
    EXPECT_EQ(GetRuntimeDirectory(), StripTrailingSlashes(std::getenv("ZEL_RUNTIME_DIR")));
}
