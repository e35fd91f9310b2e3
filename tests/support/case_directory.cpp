// Linked into every test executable: each test case runs in a scratch
// directory of its own (the working directory for the case's life, removed
// with what the case wrote there afterwards), so files a test writes by a
// relative name never land where the executable was started, such as the
// source tree when it is run by hand.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "support/scratch_dir.h"

namespace {

class CaseDirectory : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        m_home = std::filesystem::current_path().string();
        m_dir = std::make_unique<zel::test::ScratchDir>("zel-case");
        Enter(m_dir->path());
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        Enter(m_home);
        m_dir.reset();
    }
    static void Enter(const std::string& dir) {
        if (chdir(dir.c_str()) != 0) {
            std::perror(dir.c_str());
            std::abort();
        }
    }

    std::string m_home;
    std::unique_ptr<zel::test::ScratchDir> m_dir;
};

// Appended before main runs; GoogleTest owns the listener from then on.
[[maybe_unused]] const bool g_registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new CaseDirectory);
    return true;
}();

}  // namespace
