// The registry directory is trusted only when it is the user's and closed to
// others, and the store, lock and temporary files are never reached through a
// link: a link planted by someone else cannot make the user (here root) create
// or overwrite a file of that someone's choice.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/read_file.h"
#include "support/run_tool.h"

namespace fs = std::filesystem;

namespace {

TEST(RegistryTrust, PlantedLinksAndOpenDirectoriesAreRefused) {
    std::string tmpl = (fs::temp_directory_path() / "zel-trust-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const std::string home = tmpl;
    const std::string victim = home + "/victim";  // the file a planter wants written
    const struct {
        const char* what;
        unsigned mode;      // of the registry directory
        uid_t owner;        // of the registry directory
        const char* link;   // planted in it, leading to the victim
        bool victimExists;  // the victim is there (to be overwritten) or not (to be created)
        const char* says;
    } cases[] = {
        {"open directory, lock link", 01777, geteuid(), ".HKEY_CURRENT_USER.lock", false, "not private"},
        {"open directory, store link", 0777, geteuid(), "HKEY_CURRENT_USER.reg", true, "not private"},
        {"another user's directory", 0700, geteuid() + 1, ".HKEY_CURRENT_USER.lock", false, "not private"},
        {"private directory, lock link", 0700, geteuid(), ".HKEY_CURRENT_USER.lock", false, "symbolic link"},
        {"private directory, store link", 0700, geteuid(), "HKEY_CURRENT_USER.reg", true, "symbolic link"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = home + "/reg" + std::to_string(n++);
        fs::create_directory(dir);
        fs::remove(victim);
        if (c.victimExists) std::ofstream(victim) << "precious";
        fs::create_symlink(victim, dir + "/" + c.link);
        ASSERT_EQ(chmod(dir.c_str(), c.mode), 0);
        ASSERT_EQ(chown(dir.c_str(), c.owner, static_cast<gid_t>(-1)), 0);

        const std::string env = "ZEL_REGISTRY_DIR=" + zel::test::ShellQuote(dir) + " ";
        const std::string zel = zel::test::ShellQuote(ZEL_TOOL_PATH);
        for (const char* args : {" reg add 'HKEY_CURRENT_USER\\Software\\T' n --sz v",
                                 " reg query 'HKEY_CURRENT_USER\\Software\\T'"}) {
            SCOPED_TRACE(args);
            FILE* p = popen((env + zel + args + " 2>&1").c_str(), "r");
            ASSERT_NE(p, nullptr);
            std::string out;
            char buf[512];
            while (fgets(buf, sizeof buf, p)) out += buf;
            const int status = pclose(p);
            EXPECT_EQ(WEXITSTATUS(status), 1) << out;
            // (A query with a planted lock link finds no store: nothing to say.)
            if (std::string(args).find(" add ") != std::string::npos || std::string(c.link).find(".lock") == std::string::npos) {
                EXPECT_NE(out.find(c.says), std::string::npos) << out;
            }
        }
        EXPECT_EQ(fs::exists(victim), c.victimExists) << "the planted link was followed";
        if (c.victimExists) {
            EXPECT_EQ(zel::test::ReadWholeFile(victim), "precious");
        }
        EXPECT_TRUE(fs::is_symlink(dir + "/" + c.link));
        struct stat st {};
        ASSERT_EQ(lstat(dir.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode) << "a directory others can write into is left as it is";
    }
    std::error_code ec;
    fs::remove_all(home, ec);
}

}  // namespace
