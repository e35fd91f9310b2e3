/*
 * Checks MRegistry and the file-backed store beneath it. Each root lives in its own text file
 * under the directory named by ZEL_REGISTRY_DIR. Key paths start with a root name and are matched
 * without regard to case, doubled backslashes or trailing backslashes. Value names are also
 * matched without regard to case. The tests cover failures on invalid paths that leave the outputs
 * untouched, reads of raw bytes across value types, the store's file format and permissions,
 * refusal to rewrite a malformed file, and concurrent writers. The RegistryText tests check the
 * parser and formatter directly, including the line number of the first bad line.
 */
#include "zel/util/MRegistry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/run_tool.h"
#include "zel/platform/environment.h"
#include "zel/platform/registry_store.h"

using zel::CString;
using zel::lib::MRegistry;
namespace zp = zel::platform;

namespace {

// The root index the tests treat as HKEY_CURRENT_USER, both for its store file and for parsing.
constexpr int kHKCU = 1;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Every test starts from an empty store.
class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        // Without this variable the store files would resolve to the user's real store, which
        // SetUp is about to delete.
        ASSERT_NE(std::getenv("ZEL_REGISTRY_DIR"), nullptr)
            << "run through ctest: never touch the user's store";
        // Removes the files of all roots, so each test starts from an empty store in every root.
        for (int r = 0; r < zp::kRegistryRootCount; ++r)
            std::remove(zp::RegistryFilePath(r).GetString());
    }
    std::string StoreFile() const { return zp::RegistryFilePath(kHKCU).str(); }
};

}  // namespace

TEST_F(Registry, RootCaseAndTrailingBackslashNameTheSameKey) {
    ASSERT_TRUE(MRegistry::WriteProfileInt("HKEY_CURRENT_USER\\Software\\T\\A", "n", 42));
    int n = 0;
    EXPECT_TRUE(MRegistry::GetProfileIntA("hkey_current_user\\Software\\T\\A\\", "n", n));
    EXPECT_EQ(n, 42);
    ASSERT_TRUE(MRegistry::WriteProfileStringA("Hkey_Current_User\\Software\\T\\A\\", "s", "text"));
    CString s;
    EXPECT_TRUE(MRegistry::GetProfileStringA("HKEY_CURRENT_USER\\Software\\T\\A", "s", s));
    EXPECT_EQ(s, "text");
    // Doubled backslashes name the same key, as an empty sub-key name does.
    n = 0;
    // The doubled backslash leaves an empty sub-key name between "Software" and "T", which the
    // store drops, so the path still reaches the key written above.
    EXPECT_TRUE(MRegistry::GetProfileIntA("HKEY_CURRENT_USER\\Software\\\\T\\A", "n", n));
    EXPECT_EQ(n, 42);
    EXPECT_EQ(MRegistry::GetRegistryKey(), "SOFTWARE\\ORVEN\\QDRn_CH\\");
}

TEST_F(Registry, InvalidPathsFailWithoutTouchingOutputs) {
    // These paths are, in order: empty, an unknown root, a bare root with and without a trailing
    // backslash, a path with no root, and a path with a newline in a key name.
    const char* paths[] = {"",
                           "HKEY_NOWHERE\\Software",
                           "HKEY_CURRENT_USER",
                           "HKEY_CURRENT_USER\\",
                           "Software\\ORVEN",
                           "HKEY_CURRENT_USER\\bad\nkey"};
    for (const char* p : paths) {
        int n = 7;
        CString s = "keep";
        EXPECT_EQ(MRegistry::WriteProfileInt(p, "n", 1), 0) << p;
        EXPECT_EQ(MRegistry::WriteProfileStringA(p, "s", "x"), 0) << p;
        EXPECT_EQ(MRegistry::GetProfileIntA(p, "n", n), 0) << p;
        EXPECT_EQ(MRegistry::GetProfileStringA(p, "s", s), 0) << p;
        EXPECT_EQ(n, 7);
        EXPECT_EQ(s, "keep");
    }
    EXPECT_EQ(MRegistry::WriteProfileInt(nullptr, "n", 1), 0);
}

TEST_F(Registry, ReadsOfMissingKeysAndValuesLeaveOutputs) {
    int n = 7;
    CString s = "keep";
    EXPECT_EQ(MRegistry::GetProfileIntA("HKEY_CURRENT_USER\\No\\Such\\Key", "n", n), 0);
    EXPECT_EQ(MRegistry::GetProfileStringA("HKEY_CURRENT_USER\\No\\Such\\Key", "s", s), 0);
    // The missing key now exists, but "n" is still absent in it, so the read fails again and n
    // keeps 7.
    ASSERT_TRUE(MRegistry::WriteProfileInt("HKEY_CURRENT_USER\\No\\Such\\Key", "other", 1));
    EXPECT_EQ(MRegistry::GetProfileIntA("HKEY_CURRENT_USER\\No\\Such\\Key", "n", n), 0);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(s, "keep");
    // The write created the whole key path.
    zp::HKEY k = zp::RegOpenPath("HKEY_CURRENT_USER\\No\\Such", false);
    EXPECT_NE(k, nullptr);
    zp::RegCloseKey(k);
}

TEST_F(Registry, ValuesReadAcrossTypesAsBytes) {
    const char* key = "HKEY_CURRENT_USER\\Software\\Types";
    ASSERT_TRUE(MRegistry::WriteProfileStringA(key, "abc", "abc"));
    ASSERT_TRUE(MRegistry::WriteProfileStringA(key, "long", "abcd"));
    ASSERT_TRUE(MRegistry::WriteProfileInt(key, "dw", 0x00414243));
    ASSERT_TRUE(MRegistry::WriteProfileInt(key, "neg", -2));
    int n = 0;
    // The stored bytes 'a' 'b' 'c' and the terminator, that is 0x61 0x62 0x63 0x00, read in
    // little-endian order as 0x00636261.
    EXPECT_TRUE(MRegistry::GetProfileIntA(key, "abc", n));  // 'a' 'b' 'c' 0
    EXPECT_EQ(n, 0x00636261);
    n = 5;
    // "abcd" plus its terminator is 5 bytes, one more than an int holds.
    EXPECT_EQ(MRegistry::GetProfileIntA(key, "long", n), 0) << "5 bytes do not fit an integer";
    EXPECT_EQ(n, 5);
    EXPECT_TRUE(MRegistry::GetProfileIntA(key, "NEG", n)) << "value names ignore case";
    EXPECT_EQ(n, -2);
    CString s;
    // 0x00414243 is stored as the bytes 0x43 0x42 0x41 0x00. Read as text up to the zero byte,
    // this gives "CBA".
    EXPECT_TRUE(MRegistry::GetProfileStringA(key, "dw", s));  // bytes up to the first zero
    EXPECT_EQ(s, "CBA");
}

TEST_F(Registry, NullTextDeletesAndDeleteRegKeyCreatesThePath) {
    const char* key = "HKEY_CURRENT_USER\\Software\\Del";
    ASSERT_TRUE(MRegistry::WriteProfileStringA(key, "v", "x"));
    // Passing null text deletes the value. The call reports success only when the value was there
    // to delete.
    EXPECT_NE(MRegistry::WriteProfileStringA(key, "v", nullptr), 0);
    EXPECT_EQ(MRegistry::WriteProfileStringA(key, "v", nullptr), 0) << "already gone";
    CString s = "keep";
    EXPECT_EQ(MRegistry::GetProfileStringA(key, "v", s), 0);

    ASSERT_TRUE(MRegistry::WriteProfileInt(key, "w", 1));
    // DeleteRegKey removes the named value and ignores its third argument.
    EXPECT_NE(MRegistry::DeleteRegKey(key, "w", "ignored"), 0);
    // The value is missing, so the call returns 0, yet it has still created every key along the
    // path.
    EXPECT_EQ(MRegistry::DeleteRegKey("HKEY_CURRENT_USER\\Software\\Fresh\\Path", "w", nullptr), 0);
    zp::HKEY k = zp::RegOpenPath("HKEY_CURRENT_USER\\Software\\Fresh\\Path", false);
    EXPECT_NE(k, nullptr) << "the key path was created";
    zp::RegCloseKey(k);
}

TEST_F(Registry, GetAllSubKeyListsValuesNotSubKeys) {
    zel::CStringArray names;
    zel::MArray<uint32_t> types;
    // The stale entries show that GetAllSubKey clears both arrays before it fills them.
    names.Add("stale");
    types.Add(99);
    ASSERT_TRUE(MRegistry::WriteProfileInt("HKEY_CURRENT_USER\\Software\\Parent\\Child", "v", 1));
    // Parent has a sub-key but no values of its own, so the count is 0.
    EXPECT_EQ(MRegistry::GetAllSubKey("HKEY_CURRENT_USER\\Software\\Parent", names, types), 0);
    EXPECT_EQ(names.GetCount(), 0);
    EXPECT_EQ(types.GetCount(), 0);

    ASSERT_TRUE(MRegistry::WriteProfileStringA("HKEY_CURRENT_USER\\Software\\Parent", "b", "x"));
    ASSERT_TRUE(MRegistry::WriteProfileInt("HKEY_CURRENT_USER\\Software\\Parent", "a", 2));
    ASSERT_TRUE(MRegistry::WriteProfileInt("HKEY_CURRENT_USER\\Software\\Parent",
                                           std::string(1024, 'n').c_str(), 2));
    // The 1024-character name was written but is not listed. The other two come back in write
    // order, "b" before "a", each with its type.
    ASSERT_EQ(MRegistry::GetAllSubKey("HKEY_CURRENT_USER\\Software\\Parent", names, types), 2);
    EXPECT_EQ(names[0], "b");
    EXPECT_EQ(types[0], zp::REG_SZ);
    EXPECT_EQ(names[1], "a");
    EXPECT_EQ(types[1], zp::REG_DWORD);
    EXPECT_EQ(MRegistry::GetAllSubKey("HKEY_CURRENT_USER\\Missing", names, types), 0);
    EXPECT_EQ(names.GetCount(), 0);
}

TEST_F(Registry, StoreFileIsPrivateAndReadable) {
    ASSERT_TRUE(MRegistry::WriteProfileStringA("HKEY_CURRENT_USER\\Software\\ORVEN\\TEST",
                                               "Profiling", "yes"));
    ASSERT_TRUE(
        MRegistry::WriteProfileInt("HKEY_CURRENT_USER\\Software\\ORVEN\\TEST", "Count", 42));
    ASSERT_TRUE(
        MRegistry::WriteProfileStringA("HKEY_CURRENT_USER\\Software\\ORVEN\\TEST", "Q", "a\"b\\c"));
    struct stat st;
    ASSERT_EQ(stat(StoreFile().c_str(), &st), 0);
    // 0600 means only the owner may read or write the store file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string text = ReadFile(StoreFile());
    // DWORD values are written as eight hex digits, so 42 becomes 0000002a. Quotes and backslashes
    // inside a string are escaped with a backslash.
    EXPECT_NE(text.find("\n[HKEY_CURRENT_USER\\Software\\ORVEN\\TEST]\n"
                        "\"Profiling\"=\"yes\"\n"
                        "\"Count\"=dword:0000002a\n"
                        "\"Q\"=\"a\\\"b\\\\c\"\n"),
              std::string::npos)
        << text;
}

TEST_F(Registry, MalformedStoreIsNeverOverwritten) {
    // The "hex:" type is not accepted, so the whole file fails to load. The valid "ok" line is
    // therefore not readable either.
    const std::string bad = "[HKEY_CURRENT_USER\\Software\\X]\n\"ok\"=\"1\"\n\"broken\"=hex:01\n";
    WriteFile(StoreFile(), bad);
    CString s = "keep";
    EXPECT_EQ(MRegistry::GetProfileStringA("HKEY_CURRENT_USER\\Software\\X", "ok", s), 0);
    EXPECT_EQ(s, "keep");
    EXPECT_EQ(MRegistry::WriteProfileStringA("HKEY_CURRENT_USER\\Software\\X", "new", "v"), 0);
    EXPECT_EQ(MRegistry::DeleteRegKey("HKEY_CURRENT_USER\\Software\\X", "ok", nullptr), 0);
    // The failed write and delete left the file byte for byte as it was.
    EXPECT_EQ(ReadFile(StoreFile()), bad);
    // Other roots live in their own files and are unaffected.
    EXPECT_NE(MRegistry::WriteProfileInt("HKEY_LOCAL_MACHINE\\Software\\X", "n", 1), 0);
}

// One value is read as a load of the whole store would find it (key and
// name without regard to case, a later line replacing an earlier one), and a
// store a load refuses gives no value either.
TEST_F(Registry, OneValueIsReadAsALoadFindsIt) {
    // The file mixes several forms. The first section has a doubled backslash and a trailing
    // backslash, yet names key A\B. It holds a default value "@" and two spellings of one name,
    // "n" and "N". A root-only section names key "". A\C has no values, and a later A\B section
    // adds "late".
    const std::string text =
        "[HKEY_CURRENT_USER\\A\\\\B\\]\n@=\"default\"\n\"n\"=dword:ff\n\"N\"=dword:00000001\n"
        "[hkey_current_user]\n\"top\"=\"t\"\n[HKEY_CURRENT_USER\\A\\C]\n[HKEY_CURRENT_USER\\A\\B]"
        "\n\"late\"=\"l\"\n";
    WriteFile(StoreFile(), text);
    zp::RegHive hive;
    // The parsed hive is the reference: each single-value load below must find exactly what
    // hive.FindValue finds, with the same type, text and number.
    ASSERT_TRUE(zp::ParseRegistryText(text, kHKCU, hive, nullptr));
    const struct {
        const char* key;
        const char* name;
    } cases[] = {{"A\\B", ""},  {"a\\b", "N"}, {"A\\B", "late"}, {"", "TOP"},
                 {"A\\C", "n"}, {"A", "n"},    {"A\\B", "top"},  {"X", ""}};
    size_t changes = 0;
    for (const auto& c : cases) {
        // The first lookup in a file checks all of it, later ones in the same
        // file read only their key's lines: both are tried (a comment of new
        // length makes a new file).
        WriteFile(StoreFile(), text + std::string(++changes, ';') + "\n");
        for (const char* pass : {"first", "again"}) {
            SCOPED_TRACE(std::string(c.key) + " " + c.name + " " + pass);
            zp::RegValue value;
            const zp::RegValue* expected = hive.FindValue(c.key, c.name);
            ASSERT_EQ(zp::LoadRegistryValue(kHKCU, c.key, c.name, value), expected != nullptr);
            if (expected) {
                EXPECT_EQ(value.type, expected->type);
                EXPECT_EQ(value.text, expected->text);
                EXPECT_EQ(value.number, expected->number);
            }
        }
    }
    WriteFile(StoreFile(), text + "\"broken\"=hex:01\n");
    zp::RegValue value;
    zp::RegParseError error;
    EXPECT_FALSE(zp::LoadRegistryValue(kHKCU, "A\\B", "", value, &error));
    EXPECT_EQ(error.line, 10);
}

// Loading the library reads the store but never creates it: a command that
// does not use the store leaves no directory and no file behind.
TEST(RegistryStore, CommandsThatDoNotUseTheStoreDoNotCreateIt) {
    // A fresh directory is removed first, so the check below can detect any creation by the
    // command.
    const std::string dir =
        std::string(std::getenv("ZEL_TEST_HOME") ? std::getenv("ZEL_TEST_HOME") : ".") +
        "/untouched-registry";
    std::filesystem::remove_all(dir);
    // "path split" is a command that does not touch the store. ShellQuote keeps the directory and
    // tool path as single shell words.
    const std::string cmd = "ZEL_REGISTRY_DIR=" + zel::test::ShellQuote(dir) + " " +
                            zel::test::ShellQuote(ZEL_TOOL_PATH) +
                            " path split a/b.c >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    struct stat st;
    // lstat must fail, meaning no file, directory or link exists at that path afterwards.
    EXPECT_NE(lstat(dir.c_str(), &st), 0) << "the registry directory was created";
}

TEST_F(Registry, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kEach = 1000;
    pid_t kids[2];
    for (int k = 0; k < 2; ++k) {
        // Each of the two children writes 1000 names of its own, such as "p0_0000" to "p0_0999",
        // into one key at the same time as the other child.
        kids[k] = fork();
        ASSERT_GE(kids[k], 0);
        if (kids[k] == 0) {
            int failures = 0;
            for (int i = 0; i < kEach; ++i) {
                char name[32];
                std::snprintf(name, sizeof name, "p%d_%04d", k, i);
                failures +=
                    MRegistry::WriteProfileInt("HKEY_CURRENT_USER\\Software\\Race", name, i) == 0;
            }
            // _exit leaves the child without running the test framework's exit handlers. The exit
            // status carries whether any write failed.
            _exit(failures == 0 ? 0 : 1);
        }
    }
    for (pid_t kid : kids) {
        int status = 0;
        ASSERT_EQ(waitpid(kid, &status, 0), kid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    zel::CStringArray names;
    zel::MArray<uint32_t> types;
    // 2 × 1000 values must be listed, so no write replaced the store without the other process's
    // entries.
    EXPECT_EQ(MRegistry::GetAllSubKey("HKEY_CURRENT_USER\\Software\\Race", names, types),
              2 * kEach);
    int n = -1;
    EXPECT_TRUE(MRegistry::GetProfileIntA("HKEY_CURRENT_USER\\Software\\Race", "p1_0999", n));
    EXPECT_EQ(n, 999);
}

TEST(RegistryText, RoundTripsWhatItParses) {
    // The text covers comment lines starting with ';' or '#', a blank line, spaces around a
    // section and a CRLF ending. It also has spaces around '=', a tab inside a name, the escapes
    // \n and \r, and an upper-case DWORD prefix.
    const char* text =
        "; comment\n"
        "# another\n"
        "\n"
        "  [HKEY_CURRENT_USER\\A\\\\B\\]  \r\n"
        "@=\"default\"\n"
        "\"tab\tname\" = \"line1\\nline2\\r\"\n"
        "\"n\"=DWORD:ff\n"
        "\"N\"=dword:00000001\n"
        "[hkey_current_user]\n"
        "\"top\"=\"\"\n"
        "[HKEY_CURRENT_USER\\A\\C]\n";
    zp::RegHive hive;
    zp::RegParseError err;
    ASSERT_TRUE(zp::ParseRegistryText(text, kHKCU, hive, &err)) << err.line << ": " << err.message;
    EXPECT_TRUE(hive.HasKey("a"));
    EXPECT_EQ(hive.SubKeys("A"), (std::vector<std::string>{"B", "C"}));
    ASSERT_NE(hive.FindValue("A\\B", ""), nullptr);
    EXPECT_EQ(hive.FindValue("A\\B", "")->text, "default");
    EXPECT_EQ(hive.FindValue("A\\B", "tab\tname")->text, "line1\nline2\r");
    EXPECT_EQ(hive.FindValue("A\\B", "n")->number, 1u) << "the later line replaces the earlier";
    // A\B holds three values: the default "", "tab\tname", and "n", which merged with "N".
    EXPECT_EQ(hive.Values("A\\B")->size(), 3u);
    EXPECT_NE(hive.FindValue("", "top"), nullptr);

    zp::RegHive again;
    // Formatting the hive and parsing the result must give an equal hive.
    ASSERT_TRUE(zp::ParseRegistryText(zp::FormatRegistryText(hive, kHKCU), kHKCU, again, &err));
    EXPECT_TRUE(again == hive);
}

TEST(RegistryText, ReportsTheFirstBadLine) {
    const struct {
        const char* text;
        int line;
    } cases[] = {
        {"\"v\"=\"x\"\n", 1},                                      // value before any key
        {"[HKEY_CURRENT_USER\\A]\n\"v\"=\"unterminated\n", 2},     // missing quote
        {"[HKEY_CURRENT_USER\\A]\n\n\"v\"=dword:123456789\n", 3},  // nine digits
        {"[HKEY_CURRENT_USER\\A]\n\"v\"=dword:xyz\n", 2},
        {"[HKEY_CURRENT_USER\\A]\n\"v\"=hex:00\n", 2},
        {"[HKEY_CURRENT_USER\\A]\n\"v\"=\"x\" trailing\n", 2},
        {"[HKEY_CURRENT_USER\\A]\n\"v\"=\"bad \\q escape\"\n", 2},
        {"[HKEY_CURRENT_USER\\A]\n\"v\" \"x\"\n", 2},
        {"[HKEY_LOCAL_MACHINE\\A]\n", 1},  // another root's key
        {"[HKEY_CURRENT_USERS\\A]\n", 1},
        {"[HKEY_CURRENT_USER\\A\n", 1},
        {"ok = yes\n", 1},
    };
    for (const auto& c : cases) {
        zp::RegHive hive;
        zp::RegParseError err;
        EXPECT_FALSE(zp::ParseRegistryText(c.text, kHKCU, hive, &err)) << c.text;
        EXPECT_EQ(err.line, c.line) << c.text;
        EXPECT_FALSE(err.message.empty());
    }
}
