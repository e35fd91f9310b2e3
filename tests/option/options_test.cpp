/*
 * Tests typed option values, the option database and the file reader-writer together with its
 * command-line front end. An MOptionData subclass registers typed options that carry keyword and
 * default; the database keeps sets by name and hands them in name order to an MOptionRW.
 * MOptionRWImplFile loads the file's categories when constructed; ReadOption copies values into
 * options, and WriteOption, Save and destruction write CRLF text back. Crash and limit cases run
 * in forked children, so that a size limit or a kill reaches only the child while the parent
 * checks the file.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "zel/option/MOptionDB.h"
#include "zel/option/MOptionRWImplFile.h"
#include "zel/platform/environment.h"

using zel::CString;
using zel::lib::MOptionData;
using zel::lib::MOptionDB;
using zel::lib::MOptionRWImplFile;

namespace {

// Binary mode keeps the CRLF line ends, so written bytes can be compared exactly.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Four options with keywords and defaults. GetName gives the category heading, so this set is
// written as "[ View ]" and a set renamed "Colors" as "[ Colors ]".
struct ViewSet : MOptionData {
    MOPTBOOL grid;
    MOPTINT level;
    MOPTDOUBLE scale;
    MOPTSTRING font;
    CString name = "View";
    ViewSet() { InitOption(); }
    void InitOption() override {
        grid.SetData("Grid", 1);
        level.SetData("Level", 3);
        scale.SetData("Scale", 0.5);
        font.SetData("Font", "Sans");
        RegOption(&grid);
        RegOption(&level);
        RegOption(&scale);
        RegOption(&font);
    }
    CString GetName() const override { return name; }
};

}  // namespace

// Only the exact text "TRUE" makes a bool 1. Integer text parses its leading sign and digits and
// stops at the first other character, with an out-of-range value pinned at 2147483647. Doubles are
// written with six decimals, so 1e-7 becomes "0.000000".
TEST(OptionValues, TextForms) {
    struct BoolCase {
        const char* text;
        int value;
    } bools[] = {{"TRUE", 1}, {"True", 0}, {"true", 0}, {"1", 0}, {"", 0}};
    for (const auto& c : bools) {
        MOPTBOOL b;
        // Set to 1 first, so a result of 0 proves SetType overwrote the value.
        b = 1;
        b.SetType(c.text);
        EXPECT_EQ(static_cast<int>(b), c.value) << c.text;
    }
    struct IntCase {
        const char* text;
        int value;
    } ints[] = {{"12abc", 12}, {"abc", 0}, {"  -7", -7}, {"+4", 4}, {"99999999999", 2147483647}};
    for (const auto& c : ints) {
        MOPTINT i;
        i.SetType(c.text);
        EXPECT_EQ(static_cast<int>(i), c.value) << c.text;
    }
    struct DoubleCase {
        double value;
        const char* text;
    } doubles[] = {{0.1, "0.100000"}, {1e-7, "0.000000"}, {-2.5, "-2.500000"}, {1234567.0, "1234567.000000"}};
    for (const auto& c : doubles) {
        MOPTDOUBLE d;
        d = c.value;
        EXPECT_EQ(d.GetType(), CString(c.text));
    }
    MOPTDOUBLE d;
    d.SetType("x");
    // Text that does not parse leaves 0.0.
    EXPECT_EQ(d == 0.0, 1);
    MOPTBOOL b;
    EXPECT_EQ(b.GetType(), CString("FALSE"));  // values start at zero
    // Assignment stores 5 unchanged rather than 1, yet the text form is still "TRUE", so any
    // nonzero value is written as true.
    EXPECT_EQ((b = 5), 5);
    EXPECT_EQ(b.GetType(), CString("TRUE"));
    MOPTSTRING s;
    s.SetData("Name", "abc");
    EXPECT_EQ(s == CString("abc"), 1);
    EXPECT_EQ(s == CString("ABC"), 0);
    EXPECT_EQ(s.GetKeyWord(), CString("Name"));
    MOPTINT i;
    (i = 4) += 1;  // assignment answers the stored value
    EXPECT_EQ(static_cast<int>(i), 5);
}

// Registering a second set under a name already held keeps the first one. Lookup matches case, so
// "alpha" finds nothing. ReadData hands the sets over in name order, not in registration order.
TEST(OptionDatabase, FirstRegistrationStaysAndSetsGoInNameOrder) {
    MOptionDB db;
    ViewSet a, b, c;
    a.name = "Zeta";
    b.name = "Alpha";
    c.name = "Mid";
    db.SetOptData("Zeta", &a);
    db.SetOptData("Alpha", &b);
    db.SetOptData("Mid", &c);
    ViewSet dup;
    db.SetOptData("Alpha", &dup);
    EXPECT_EQ(db.GetOptData("Alpha"), &b);
    EXPECT_EQ(db.GetOptData("alpha"), nullptr);

    struct Recorder : zel::lib::MOptionRW {
        std::vector<CString> names;
        int ReadOption(std::vector<MOptionData*>& sets) override {
            for (auto* s : sets) names.push_back(s->GetName());
            return 1;
        }
    } rec;
    db.ReadData(&rec);
    EXPECT_EQ(rec.names, (std::vector<CString>{"Alpha", "Mid", "Zeta"}));
    EXPECT_EQ(MOptionDB::Instance(), MOptionDB::Instance());
}

TEST(OptionFile, WriterBytesAndReadBack) {
    const std::string dir = ".";
    std::remove("./opts.cfg");
    {
        // No file exists, so nothing is loaded; by the end of the block the file holds both sets.
        MOptionRWImplFile file(".", "opts.cfg");  // no file yet: nothing loaded
        ViewSet view;
        view.level = 7;
        ViewSet other;
        other.name = "Colors";
        MOPTINT dupLevel;  // a second option with the same keyword: the later text wins
        dupLevel.SetData("Level", 9);
        other.RegOption(&dupLevel);
        std::vector<MOptionData*> sets{&view, &other};
        file.WriteOption(sets);
    }
    // Categories come sorted by name and keys sorted within each category, written as "key =
    // value" with CRLF and a blank line after every category. Colors shows Level 9, from dupLevel,
    // which was registered after level.
    EXPECT_EQ(Read("./opts.cfg"),
              "[ Colors ]\r\nFont = Sans\r\nGrid = TRUE\r\nLevel = 9\r\nScale = 0.500000\r\n\r\n"
              "[ View ]\r\nFont = Sans\r\nGrid = TRUE\r\nLevel = 7\r\nScale = 0.500000\r\n\r\n");

    // Reading back replaces the preset 1 with the 7 that was written.
    MOptionRWImplFile file(".", "opts.cfg");
    ViewSet view;
    view.level = 1;
    std::vector<MOptionData*> sets{&view};
    file.ReadOption(sets);
    EXPECT_EQ(static_cast<int>(view.level), 7);
}

// Lines before any heading fall into the "" category. ";" lines are dropped, only the first "="
// splits, keys are case-sensitive, and a key with no "=" gets an empty value. A 3000-character
// value must not cost the lines after it.
TEST(OptionFile, HandWrittenVariants) {
    Write("./hand.cfg",
          "top=1\n"
          "; a comment\r\n"
          "[View]\n"
          "  Key=a=b  \n"
          "key = lower\n"
          "Key2\n"
          "[ Empty ]\n"
          "\n"
          "long = " + std::string(3000, 'x') + "\n"
          "[Tail]\n"
          "after = yes\n");
    {
        MOptionRWImplFile file(".", "hand.cfg");
        const auto& cats = file.GetCategories();
        ASSERT_EQ(cats.count(""), 1u);
        EXPECT_EQ(cats.at("").at("top"), CString("1"));
        EXPECT_EQ(cats.at("View").at("Key"), CString("a=b"));
        EXPECT_EQ(cats.at("View").at("key"), CString("lower"));
        EXPECT_EQ(cats.at("View").at("Key2"), CString(""));
        EXPECT_EQ(cats.at("Empty").at("long").GetLength(), 3000);
        EXPECT_EQ(cats.at("Tail").at("after"), CString("yes"));  // nothing lost after a long line
    }
    const std::string written = Read("./hand.cfg");
    // The "" category sorts first and is written as "[  ]"; the comment is gone from the
    // write-back.
    EXPECT_EQ(written.rfind("[  ]\r\ntop = 1\r\n\r\n[ Empty ]\r\n", 0), 0u) << written.substr(0, 80);
    EXPECT_EQ(written.find("comment"), std::string::npos);
    EXPECT_NE(written.find("[ View ]\r\nKey = a=b\r\nKey2 = \r\nkey = lower\r\n\r\n"), std::string::npos);
    // The write-back reads back to the same categories.
    MOptionRWImplFile again(".", "hand.cfg");
    // Key, Key2 and key stay three distinct keys after the round trip.
    EXPECT_EQ(again.GetCategories().at("View").size(), 3u);
}

// The loader cuts lines out of the file as views and appends keys in order
// without a search; on random files it must give what line-by-line parsing
// with CString gives: the trimmed text of each line, categories between the
// first and last character, the first "=" splitting key and value, the last
// value of a repeated key.
TEST(OptionFile, LoaderMatchesPlainLineParsing) {
    // A plain line-by-line parser to compare the loader against.
    auto reference = [](const std::string& bytes) {
        std::map<CString, MOptionRWImplFile::CategoryMap> cats;
        std::istringstream in(bytes);
        std::string text;
        CString category;
        while (std::getline(in, text)) {
            CString line(text);
            line.Trim();
            if (line.IsEmpty() || line[0] == ';') continue;
            if (line[0] == '[') {
                // Drops the first and last characters whether or not the last is "]": "[ c ]"
                // gives " c ", trimmed to "c".
                category = line.Mid(1, line.GetLength() - 2);
                category.Trim();
                continue;
            }
            const int eq = line.Find('=');
            CString key = eq < 0 ? line : line.Left(eq);
            CString value = eq < 0 ? CString() : line.Mid(eq + 1);
            key.Trim();
            value.Trim();
            cats[category][key] = value;
        }
        return cats;
    };
    // The whitespace pieces and the extra "\n" entries make blank lines, edge spaces and split
    // line ends frequent.
    const char* pieces[] = {"a", "B", "k1", "k2", "k10", "=", " = ", "[", "]", "[ c ]", ";", " ", "\t", "\r",
                            "\v", "\n", "\r\n", "\n", "\n", "x y"};
    // A fixed seed makes every round repeat the same bytes, so a failing round number can be
    // reproduced.
    std::mt19937 rng(21);
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        const int n = static_cast<int>(rng() % 120);
        for (int i = 0; i < n; ++i) {
            bytes += pieces[rng() % std::size(pieces)];
        }
        Write("./random.cfg", bytes);
        MOptionRWImplFile file(".", "random.cfg");
        // The comparison only concerns loading, so the random file is not rewritten on
        // destruction.
        file.SetWriteBackOnDestroy(false);
        ASSERT_EQ(file.GetCategories(), reference(bytes)) << "round " << round;
    }
    std::remove("./random.cfg");
}

// With no file, ReadOption leaves Level at its default 3; WriteOption then puts the set's values
// into a new View category.
TEST(OptionFile, MissingCategoryKeepsDefaultsAndIsCreatedOnWrite) {
    std::remove("./missing.cfg");
    MOptionRWImplFile file(".", "missing.cfg");
    ViewSet view;
    std::vector<MOptionData*> sets{&view};
    file.ReadOption(sets);
    EXPECT_EQ(static_cast<int>(view.level), 3);
    file.WriteOption(sets);
    EXPECT_EQ(file.GetCategories().at("View").at("Level"), CString("3"));
}

TEST(OptionFile, EmptyPathMeansTheProgramDirectory) {
    MOptionRWImplFile file;
    // An empty path gives the program directory and the file name VORNSetting.cfg.
    const CString expected = zel::platform::GetProgramDirectory() + "/VORNSetting.cfg";
    EXPECT_EQ(file.GetFileName(), expected);
}

TEST(OptionFile, AFailedWriteLeavesTheOldFileWhole) {
    const std::string old = "[ View ]\r\nLevel = 1\r\n\r\n";
    Write("./safe.cfg", old);
    pid_t pid = fork();
    if (pid == 0) {
        // The child may write at most 4 KiB per file: the write-back of a large
        // database fails part-way.
        signal(SIGXFSZ, SIG_IGN);
        rlimit lim{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &lim);
        {
            MOptionRWImplFile file(".", "safe.cfg");
            zel::lib::MOptionRWImplFile::CategoryMap* data = nullptr;
            file.GetCategoryData("Big", &data);
            // 5000 keys are far past 4 KiB, so the write-back when the block ends cannot finish;
            // the parent expects the old bytes.
            for (int i = 0; i < 5000; ++i) (*data)["key" + std::to_string(i)] = "value";
        }
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(Read("./safe.cfg"), old);
}

TEST(OptionFile, AKilledWriteLeavesACompleteFile) {
    Write("./killed.cfg", "[ View ]\r\nLevel = 1\r\n\r\n");
    // The delay grows each round, so the kill strikes the child at different points of its work.
    for (int round = 0; round < 5; ++round) {
        pid_t pid = fork();
        if (pid == 0) {
            // Each turn loads the file, adds 20000 keys and writes back on destruction, so the
            // child is almost always writing when killed.
            for (;;) {
                MOptionRWImplFile file(".", "killed.cfg");
                zel::lib::MOptionRWImplFile::CategoryMap* data = nullptr;
                file.GetCategoryData("Big", &data);
                for (int i = 0; i < 20000; ++i) (*data)["key" + std::to_string(i)] = "value";
            }
        }
        usleep(30000 + 20000 * round);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        MOptionRWImplFile check(".", "killed.cfg");
        const auto& cats = check.GetCategories();
        // Whenever the kill falls, the file reads as complete: the old entry is there, and Big, if
        // present, has all 20000 keys.
        ASSERT_EQ(cats.at("View").at("Level"), CString("1"));
        if (cats.count("Big")) {
            EXPECT_EQ(cats.at("Big").size(), 20000u);
        }
    }
}

#include "support/run_tool.h"

// show prints "[category]" and indented "key = value" lines without touching the file. set
// rewrites the file in the written form, dropping the comment. A missing file exits with 1, usage
// errors with 2, and --help with 0.
TEST(OptionsCommand, ShowSetAndErrors) {
    Write("./cli.cfg", "[View]\nLevel=2\n; note\n");
    auto shown = zel::test::RunToolShell("options show ./cli.cfg", false);
    EXPECT_EQ(shown.exitCode, 0);
    EXPECT_EQ(shown.output, "[View]\n  Level = 2\n");
    EXPECT_NE(Read("./cli.cfg").find("; note"), std::string::npos);  // show leaves the file alone
    auto set = zel::test::RunToolShell("options set ./cli.cfg View Grid TRUE", false);
    EXPECT_EQ(set.exitCode, 0);
    EXPECT_EQ(Read("./cli.cfg"), "[ View ]\r\nGrid = TRUE\r\nLevel = 2\r\n\r\n");
    EXPECT_EQ(zel::test::RunToolShell("options show ./no-such.cfg", false).exitCode, 1);
    EXPECT_EQ(zel::test::RunToolShell("options set ./cli.cfg View", false).exitCode, 2);
    EXPECT_EQ(zel::test::RunToolShell("options frobnicate", false).exitCode, 2);
    EXPECT_EQ(zel::test::RunToolShell("options --help", false).exitCode, 0);
}

// Something that stands at the file name but cannot be read (here a socket,
// which even root cannot open as a file) is never replaced by a file holding
// only this object's options: not by Save, not by the write-back on
// destruction, not by "zel options set".
TEST(OptionFile, AFileThatCannotBeReadIsNeverWrittenOver) {
    // Removes a socket left by an earlier run, since bind fails on an existing path.
    unlink("busy.cfg");
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, "busy.cfg");
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    {
        MOptionRWImplFile rw(".", "busy.cfg");
        // The socket cannot be read as a file, so nothing is loaded, and Save answers 0 with the
        // socket still in place.
        EXPECT_FALSE(rw.IsLoaded());
        MOptionRWImplFile::CategoryMap* view = nullptr;
        rw.GetCategoryData("View", &view);
        (*view)["Grid"] = "TRUE";
        EXPECT_EQ(rw.Save(), 0);
    }
    const auto set = zel::test::RunToolShell("options set ./busy.cfg View Grid TRUE");
    EXPECT_EQ(set.exitCode, 1) << set.output;
    // The tool exits with 1 and says the file is left as it is.
    EXPECT_NE(set.output.find("left as it is"), std::string::npos) << set.output;
    struct stat st {};
    ASSERT_EQ(lstat("busy.cfg", &st), 0);
    // Still a socket after Save, the write-back and the tool's set.
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    close(fd);
    unlink("busy.cfg");
}
