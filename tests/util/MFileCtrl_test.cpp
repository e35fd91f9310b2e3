/*
 * Checks the file-path helper: splitting a path into folder, name and extension, shortening it to
 * a character or device width, converting between absolute and relative paths, and blanking
 * reserved characters in file names. A fixture then works in a fresh folder to test existence,
 * status, read-only checks, folder creation and byte-for-byte copying, including refusals of
 * special files. Slash and backslash both count as folder separators.
 */
#include "zel/util/MFileCtrl.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

using zel::CString;
using zel::lib::MFileCtrl;

TEST(MFileCtrl, SplitsAndRebuildsPaths) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* ext;
        const char* nameExt;
    } cases[] = {
        {"C:\\a\\b\\file.txt", "C:\\a\\b\\", "file", "txt", "file.txt"},
        {"/home/u/file.txt", "/home/u/", "file", "txt", "file.txt"},
        {"C:\\x/y\\z.c", "C:\\x/y\\", "z", "c", "z.c"},
        {"dir/name.tar.gz", "dir/", "name.tar", "gz", "name.tar.gz"},
        {"C:\\dir.d\\noext", "C:\\dir.d\\", "noext", "", "noext"},
        {"plain", "", "plain", "", "plain"},
        {"trail.", "", "trail", "", "trail"},
        {"/etc/", "/etc/", "", "", ""},
        {"", "", "", "", ""},
    };
    // The folder keeps its trailing separator, and the extension is what follows the last dot of
    // the last part only. A trailing dot leaves neither an extension nor the dot in the rebuilt
    // name.
    for (const Case& c : cases) {
        MFileCtrl f(c.path);
        EXPECT_STREQ(f.GetFilePath(), c.folder) << c.path;
        EXPECT_STREQ(f.GetFileName(), c.name) << c.path;
        EXPECT_STREQ(f.GetFileExt(), c.ext) << c.path;
        EXPECT_STREQ(f.GetFileNameExt(), c.nameExt) << c.path;
        EXPECT_STREQ(f.GetFilePathName(), (CString(c.folder) + c.name)) << c.path;
        EXPECT_STREQ(f.GetFilePathNameExt(), CString(c.folder) + c.nameExt) << c.path;
    }
    // Setting a new path clears every part of the old one.
    MFileCtrl f("C:\\old\\a.txt");
    // The copy keeps its own parts after the original is reset.
    MFileCtrl copy = f;
    f.SetFilePathNameExt("b");
    EXPECT_STREQ(f.GetFilePathNameExt(), "b");
    EXPECT_STREQ(copy.GetFilePathNameExt(), "C:\\old\\a.txt");
}

TEST(MFileCtrl, ShortensPathsToFit) {
    struct Case {
        const char* path;
        int maxChars;
        const char* want;
    } cases[] = {
        {"C:\\a\\b\\c\\d\\file.txt", 100, "C:\\a\\b\\c\\d\\file.txt"},
        {"C:\\a\\b\\c\\d\\file.txt", 19, "C:\\a\\b\\c\\d\\file.txt"},
        {"C:\\a\\b\\c\\d\\file.txt", 18, "C:\\...\\d\\file.txt"},
        {"C:\\a\\b\\c\\d\\file.txt", 17, "C:\\...\\d\\file.txt"},
        {"C:\\a\\b\\c\\d\\file.txt", 16, "C:\\...\\file.txt"},
        {"C:\\alpha\\b\\c\\file.txt", 20, "C:\\...\\b\\c\\file.txt"},
        {"C:\\a\\b\\c\\d\\file.txt", 10, "file.txt"},
        {"C:/a/b/c/d/file.txt", 17, "C:/.../d/file.txt"},
        {"/a/b/c/d/file.txt", 15, "/.../d/file.txt"},
        {"C:\\only\\file.txt", 12, "file.txt"},  // one folder: nothing to elide
        {"C:\\a\\b\\c\\d\\file.txt", 3, "file.txt"},  // the name even when it does not fit
    };
    // The leftmost folders after the root give way to ... one at a time. The 19-character path
    // fits whole, 17 characters fit the root, ..., d and the name, and 15 fit only the root, ...
    // and the name; below that only the name is left. In the alpha case (21 characters), dropping
    // alpha alone gives 19, which fits 20.
    for (const Case& c : cases) EXPECT_STREQ(MFileCtrl(c.path).GetAbbPathNameExt(c.maxChars), c.want) << c.maxChars;
}

TEST(MFileCtrl, ShortensPathsToAWidthInDeviceUnits) {
    // 7 logical units a character, two device units a logical unit.
    struct WideDC : zel::CDC {
        zel::CSize GetTextExtent(const CString& text) const override { return {text.GetLength() * 7, 12}; }
        void LPtoDP(zel::CSize& size) const override { size.cx *= 2, size.cy *= 2; }
    } dc;
    MFileCtrl f("C:\\a\\b\\c\\d\\file.txt");
    // Each character is 7 logical or 14 device units wide, so a width of 17 * 14 fits the
    // 17-character form. The left edge of the rectangle does not matter, only its width.
    EXPECT_STREQ(f.GetAbbPathNameExt(dc, zel::CRect{100, 0, 100 + 17 * 14, 20}), "C:\\...\\d\\file.txt");
    // One unit short of 15 characters leaves only the name.
    EXPECT_STREQ(f.GetAbbPathNameExt(dc, zel::CRect{0, 0, 15 * 14 - 1, 20}), "file.txt");
    EXPECT_STREQ(f.GetAbbPathNameExt(zel::CDC(), zel::CRect{0, 0, 40, 1}), "C:\\a\\b\\c\\d\\file.txt");
}

TEST(MFileCtrl, ResolvesRelativePaths) {
    // Each .. climbs one folder from the base's folder, and a .. at the root stays at the root. A
    // relative path that is absolute or has its own drive is taken as it is, and a .. inside a
    // name such as ab.. is plain text.
    struct Case {
        const char* base;
        const char* rel;
        const char* want;  // nullptr: fails
    } cases[] = {
        {"C:\\p\\q\\base.dat", "..\\r\\x.txt", "C:\\p\\r\\x.txt"},
        {"/p/q/base.dat", "../r/x.txt", "/p/r/x.txt"},
        {"/p/q/base.dat", "../../r/x.txt", "/r/x.txt"},
        {"/p/q/base.dat", "./x.txt", "/p/q/x.txt"},
        {"/p/q/base.dat", "s/../x.txt", "/p/q/x.txt"},  // an inner ".." undoes only its own folder
        {"/p/q/base.dat", "ab../x.txt", "/p/q/ab../x.txt"},
        {"/p/base.dat", "../../../x.txt", "/x.txt"},  // the root's parent is the root
        {"C:\\p\\base.dat", "..\\..\\x.txt", "C:\\x.txt"},
        {"/p/base.dat", "/abs/x.txt", "/abs/x.txt"},
        {"C:\\p\\base.dat", "D:\\x.txt", "D:\\x.txt"},
        {"/base.dat", "x.txt", "/x.txt"},
        {"proj/base.dat", "../../x.txt", nullptr},  // above the start of a relative base
    };
    // A failed resolve returns 0 and leaves the output as it was.
    for (const Case& c : cases) {
        CString out("untouched");
        int ok = MFileCtrl::GetRelativeToAbsolutePath(c.base, c.rel, out);
        EXPECT_EQ(ok, c.want ? 1 : 0) << c.base << " + " << c.rel;
        EXPECT_STREQ(out, c.want ? c.want : "untouched") << c.base << " + " << c.rel;
    }
    CString out("untouched");
    // A null base is refused.
    EXPECT_EQ(MFileCtrl::GetRelativeToAbsolutePath(nullptr, "x", out), 0);
}

TEST(MFileCtrl, MakesPathsRelativeAndBack) {
    // A target in the same folder gives ./, and each extra base folder adds ../. Different drives,
    // a rooted path against an unrooted one, or no shared first folder make the call fail.
    struct Case {
        const char* base;
        const char* target;
        const char* want;  // nullptr: fails
    } cases[] = {
        {"C:\\p\\q\\base.dat", "C:\\p\\r\\x.txt", "..\\r\\x.txt"},
        {"/p/q/base.dat", "/p/r/x.txt", "../r/x.txt"},
        {"/p/q/base.dat", "/p/q/x.txt", "./x.txt"},
        {"/p/q/base.dat", "/p/q/s/x.txt", "./s/x.txt"},
        {"/p/q/base.dat", "/z/x.txt", "../../z/x.txt"},
        {"/p/q/base.dat", "/p/./q/../r/x.txt", "../r/x.txt"},
        {"work/q/base.dat", "work/r/x.txt", "../r/x.txt"},
        {"C:\\p\\base.dat", "D:\\p\\x.txt", nullptr},  // different drives
        {"/p/base.dat", "p/x.txt", nullptr},           // rooted against unrooted
        {"a/base.dat", "c/x.txt", nullptr},            // no shared leading folder
    };
    for (const Case& c : cases) {
        CString rel("untouched");
        int ok = MFileCtrl::GetAbsoluteToRelativePath(c.base, c.target, rel);
        EXPECT_EQ(ok, c.want ? 1 : 0) << c.base << " -> " << c.target;
        EXPECT_STREQ(rel, c.want ? c.want : "untouched") << c.base << " -> " << c.target;
        // Targets that contain ./ come back in normalised form, so the round trip is checked only
        // for the other targets.
        if (!c.want || CString(c.target).Find("./") >= 0) continue;
        CString back;
        ASSERT_EQ(MFileCtrl::GetRelativeToAbsolutePath(c.base, rel, back), 1);
        EXPECT_STREQ(back, c.target);
    }
}

TEST(MFileCtrl, ValidFileNameBlanksTheEightReservedCharacters) {
    // Slash, star, backslash, question mark, quote, less-than, greater-than and bar each become a
    // space; the colon and the dot stay.
    EXPECT_STREQ(MFileCtrl::GetValidFileName("a/b*c\\d?e\"f<g>h|i:j.txt"), "a b c d e f g h i:j.txt");
    EXPECT_STREQ(MFileCtrl::GetValidFileName(nullptr), "");
}

// File-system chores, in a folder of their own under the working directory.
class MFileCtrlFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Each process gets its own folder under the working directory, cleared first in case an
        // earlier run left it behind.
        dir_ = std::filesystem::current_path() / ("mfilectrl_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directory(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        // Write permission is given back to ro.txt before the folder is removed. The error code
        // keeps both calls from throwing when the test made no such file.
        std::filesystem::permissions(dir_ / "ro.txt", std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    std::string P(const std::string& name) const { return (dir_ / name).string(); }
    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::path dir_;
};

TEST_F(MFileCtrlFiles, ExistenceStatusAndReadOnly) {
    Write(P("a.txt"), "hello");
    MFileCtrl f(P("a.txt").c_str());
    EXPECT_TRUE(f.FileExists());
    zel::CFileStatus st;
    ASSERT_TRUE(f.GetFileStatus(st));
    // hello is five bytes, the entry is not a folder, and the full name is the canonical absolute
    // path.
    EXPECT_EQ(st.m_size, 5u);
    EXPECT_EQ(st.m_attribute & zel::CFileStatus::directory, 0);
    EXPECT_STREQ(st.m_szFullName, std::filesystem::canonical(P("a.txt")).c_str());
    EXPECT_EQ(MFileCtrl::IsReadOnlyFile(P("a.txt").c_str()), 0);

    Write(P("ro.txt"), "x");
    ::chmod(P("ro.txt").c_str(), 0444);
    // chmod 0444 takes away write permission, and IsReadOnlyFile reports that as 1.
    EXPECT_EQ(MFileCtrl::IsReadOnlyFile(P("ro.txt").c_str()), 1);

    MFileCtrl missing(P("missing.txt").c_str());
    EXPECT_FALSE(missing.FileExists());
    zel::CFileStatus untouched;
    untouched.m_size = 77;
    // A failed status call leaves the struct as it was.
    EXPECT_FALSE(missing.GetFileStatus(untouched));
    EXPECT_EQ(untouched.m_size, 77u);
    EXPECT_EQ(MFileCtrl::IsReadOnlyFile(P("missing.txt").c_str()), 0);
    EXPECT_EQ(MFileCtrl::IsReadOnlyFile(nullptr), 0);

    // Backslashes are folder separators for the file system too.
    std::string rel = std::filesystem::relative(P("a.txt")).string();
    for (char& c : rel)
        if (c == '/') c = '\\';
    EXPECT_TRUE(MFileCtrl(rel.c_str()).FileExists()) << rel;
}

TEST_F(MFileCtrlFiles, MakeDirectoryCreatesOneLevel) {
    std::string name = std::filesystem::relative(dir_).string();
    // A relative name with backslashes and a trailing separator creates sub and returns 1.
    EXPECT_EQ(MFileCtrl::MakeDirectory((name + "\\sub\\").c_str()), 1);
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "sub"));
    EXPECT_EQ(MFileCtrl::MakeDirectory(P("sub").c_str()), 1);  // already there
    // 1 is returned even when nothing is made, so the result does not tell whether the folder
    // exists.
    EXPECT_EQ(MFileCtrl::MakeDirectory(P("x/y/").c_str()), 1);  // parent missing: nothing made
    EXPECT_FALSE(std::filesystem::exists(dir_ / "x"));
    // A file of similar name does not keep the folder from being made.
    Write(P("out.txt"), "");
    // A file out.txt beside it does not block a folder named out.
    EXPECT_EQ(MFileCtrl::MakeDirectory(P("out").c_str()), 1);
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "out"));
}

TEST_F(MFileCtrlFiles, CopyFileCopiesEveryByte) {
    // Random bytes come from a fixed seed. The data starts with carriage return, line feed, the
    // byte 0x1A and a zero byte, which text-mode handling could alter.
    std::string bytes(300 * 1024 + 17, '\0');  // several blocks and a partial one
    std::mt19937 rng(7);
    for (char& c : bytes) c = static_cast<char>(rng());
    bytes.replace(0, 4, "\r\n\x1a", 4);
    Write(P("src.bin"), bytes);
    Write(P("dst.bin"), std::string(400 * 1024, 'x'));  // longer: must be truncated

    // The copy replaces the longer target entirely, so the target is cut to the source's size.
    EXPECT_EQ(MFileCtrl::CopyFileA(P("src.bin").c_str(), P("dst.bin").c_str()), 1);
    EXPECT_EQ(Read(P("dst.bin")), bytes);

    Write(P("empty.bin"), "");
    // An empty source still creates an empty target.
    EXPECT_EQ(MFileCtrl::CopyFileA(P("empty.bin").c_str(), P("new.bin").c_str()), 1);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "new.bin"));
    EXPECT_EQ(Read(P("new.bin")), "");
}

TEST_F(MFileCtrlFiles, CopyFileFailuresLeaveFilesAlone) {
    Write(P("src.bin"), "payload");
    struct Case {
        std::string source, target;
    } cases[] = {
        {P("missing.bin"), P("t1.bin")},    // no source: no target made
        {P("src.bin"), P("nodir/t2.bin")},  // target cannot be opened
        {P("src.bin"), P("src.bin")},       // onto itself: must not empty it
        {P("src.bin"), P("./src.bin")},
        {dir_.string(), P("t3.bin")},  // a folder is not copied
        {P("fifo"), P("t5.bin")},      // a FIFO without a writer: refused, not waited for
        {"/dev/zero", P("t6.bin")},    // endless: refused, not copied without end
        {P("src.bin"), P("fifo")},     // a FIFO without a reader
        {P("src.bin"), "/dev/null"},   // not a regular file
    };
    // The FIFO must exist before the cases run, and nothing opens its other end.
    ASSERT_EQ(mkfifo(P("fifo").c_str(), 0600), 0);
    // Every case must return 0.
    for (const Case& c : cases) EXPECT_EQ(MFileCtrl::CopyFileA(c.source.c_str(), c.target.c_str()), 0) << c.target;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "t1.bin"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "t3.bin"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "t5.bin"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "t6.bin"));
    // The copies onto itself, under both spellings, left the source whole.
    EXPECT_EQ(Read(P("src.bin")), "payload");
    // A null source is refused.
    EXPECT_EQ(MFileCtrl::CopyFileA(nullptr, P("t4.bin").c_str()), 0);
}
