/*
 * Tests the translation hook: the module name list, the binary request block and how TranslateUtil
 * sends it over a local socket to a listening tool, plus the tool's command line. A sender builds
 * a TranslateRequest, encodes it, and writes it to the socket whose path CopyDataSocketPath
 * derives from kWindowTitle; a CopyDataWindow or the tool on the other end receives it. In every
 * send case shown, SendTranslateMessage returns the default text whether a tool answers or not.
 * The tests share the runtime directory, and the tests that bind a socket unlink it at the end so
 * that IsToolRunning reports false for the tests that follow.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/run_tool.h"
#include "zel/message/TranslateUtil.h"
#include "zel/message/modules.h"
#include "zel/message/translate_request.h"
#include "zel/platform/copydata.h"
#include "zel/platform/directory.h"
#include "zel/platform/environment.h"

using zel::CString;
using zel::lib::TranslateRequest;
using zel::lib::TranslateUtil;

namespace {

// Each int is narrowed to one char, so values such as 0xFE give that exact byte, and the zero
// bytes of the block stay inside the std::string.
std::string Bytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s += static_cast<char>(b);
    return s;
}

// The tool's socket path, with the runtime directory made private as a
// listener would.
CString ToolSocketPath() {
    // IsToolRunning reports false when the runtime directory has a mode such as 0750 (see the test
    // below), so the directory is created or tightened to 0700 before a hand-made listener binds
    // here.
    EXPECT_TRUE(zel::platform::MakeDirectories(zel::platform::GetRuntimeDirectory(), 0700, true));
    return zel::platform::CopyDataSocketPath(TranslateUtil::kWindowTitle);
}

// Receives one block through a real window in a thread while `send` runs.
std::string ReceiveOne(const std::function<void()>& send) {
    // The window is created before the listener thread starts, so the socket exists by the time
    // `send` looks for the tool.
    zel::platform::CopyDataWindow window;
    CString error;
    EXPECT_TRUE(window.Create(TranslateUtil::kWindowTitle, &error)) << error.GetString();
    std::string got;
    // Starts at -2 so that a Receive which never ran or never returned stays distinguishable from
    // the expected 1.
    int result = -2;
    std::thread listener(
        [&] { result = window.Receive([&](std::string_view b) { got = b; }, 5000); });
    send();
    // Joined before `got` is read, since the lambda writes `got` and `result` from the other
    // thread.
    listener.join();
    EXPECT_EQ(result, 1);
    return got;
}

}  // namespace

TEST(TranslateUtil, ModuleListsShareOneSource) {
    zel::CStringArray names;
    names.Add("stale");
    // The array comes back with 30 names, so the pre-filled "stale" entry was replaced rather than
    // appended to.
    ASSERT_EQ(TranslateUtil::GetMsgFileList(names), 30);
    ASSERT_EQ(names.GetCount(), 30);
    // i walks all module entries while j counts only the translated ones; after module index 29 is
    // skipped, names[j] and the project number returned for it run one behind i.
    for (int i = 0, j = 0; i < zel::lib::kMessageModuleCount; ++i) {
        if (i == 29) continue;  // the 30th module is not translated
        EXPECT_EQ(names[j], zel::lib::kMessageModules[i]);
        CString name = names[j];
        EXPECT_EQ(TranslateUtil::GetMSGPROJbyName(name), j);
        ++j;
    }
    // Matching is exact: a different case, a trailing space or the empty name all give
    // MSGPROJ_NONE.
    for (const char* other : {"menu", "MENU", "Test", "", "Menu "}) {
        CString name = other;
        EXPECT_EQ(TranslateUtil::GetMSGPROJbyName(name), TranslateUtil::MSGPROJ_NONE) << other;
    }
}

TEST(TranslateRequest, BlockLayout) {
    TranslateRequest r;
    r.fileIndex = 3;
    r.number = -2;
    r.key = u"ABC";
    const std::string block = zel::lib::EncodeTranslateRequest(r);
    EXPECT_EQ(block,
              Bytes({3,   0, 0,   0, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 8, 0, 0, 0, 2, 0, 0, 0,  //
                     'A', 0, 'B', 0, 'C',  0,    0,    0,    0, 0}));
    // Decoding the encoder's own block restores every field, and a request with no default text
    // comes back with an empty one.
    TranslateRequest back;
    ASSERT_TRUE(zel::lib::DecodeTranslateRequest(block, back));
    EXPECT_EQ(back.fileIndex, 3);
    EXPECT_EQ(back.number, -2);
    EXPECT_EQ(back.key, u"ABC");
    EXPECT_EQ(back.defaultText, u"");

    // Text outside ASCII must round-trip through the UTF-16 encoding unchanged.
    r.defaultText = u"\uD55C\uAE00 text";  // two Hangul syllables
    ASSERT_TRUE(zel::lib::DecodeTranslateRequest(zel::lib::EncodeTranslateRequest(r), back));
    EXPECT_EQ(back.defaultText, r.defaultText);
}

TEST(TranslateRequest, MalformedBlocksAreRejected) {
    // With one-character key and default text the block is 28 bytes: a 20-byte header, then key
    // "K" and default "D", each two UTF-16 bytes plus a two-byte zero, so byte 22 is the key's
    // terminator and byte 26 the default's.
    const std::string good = zel::lib::EncodeTranslateRequest({1, 2, 0, u"K", u"D"});
    auto with = [&](size_t at, int byte) {
        std::string b = good;
        b[at] = static_cast<char>(byte);
        return b;
    };
    // Each entry breaks one rule of the block; only index 6 rewrites a byte with the value it
    // already had and must still decode.
    const std::string cases[] = {
        good.substr(0, 19),               // shorter than the header
        good.substr(0, good.size() - 1),  // truncated text
        good + "xx",                      // trailing bytes
        with(12, 3),                      // odd key length
        with(12, 0),                      // key without room for its zero
        with(15, 0x80),                   // negative key length
        with(20, 'K') + "",               // unchanged byte: still good (control)
        with(22, 'Z'),                    // key not zero-terminated
        with(26, 'Z'),                    // default text not zero-terminated
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        TranslateRequest r;
        // A value the encoder never wrote, so a decode that fails part-way and touches the output
        // is caught.
        r.number = 77;
        const bool ok = zel::lib::DecodeTranslateRequest(cases[i], r);
        EXPECT_EQ(ok, i == 6) << "case " << i;
        if (!ok) {
            EXPECT_EQ(r.number, 77) << "unchanged on failure";
        }
    }
}

// No tool listens in the test environment, so the call returns its default text, or "" when the
// default is nullptr.
TEST(TranslateUtil, WithoutToolNothingIsSent) {
    EXPECT_FALSE(TranslateUtil::IsToolRunning());
    EXPECT_EQ(TranslateUtil::SendTranslateMessage("KEY", "default", TranslateUtil::MSGPROJ_ZEL, 1,
                                                  nullptr),
              "default");
    EXPECT_EQ(TranslateUtil::SendTranslateMessage("KEY", nullptr, TranslateUtil::MSGPROJ_NONE, 1,
                                                  nullptr),
              "");
}

TEST(TranslateUtil, OnlyAPrivateRuntimeDirectoryIsTrusted) {
    const CString dir = zel::platform::GetRuntimeDirectory();
    // Loosened first so that creating the window has to make the directory private again.
    ASSERT_EQ(chmod(dir.GetString(), 0755), 0);
    zel::platform::CopyDataWindow window;
    CString error;
    ASSERT_TRUE(window.Create(TranslateUtil::kWindowTitle, &error)) << error.GetString();
    struct stat st;
    ASSERT_EQ(stat(dir.GetString(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the listener makes the directory private";
    EXPECT_TRUE(TranslateUtil::IsToolRunning());
    // The listener's socket is still there; only the directory mode changed, and that alone makes
    // IsToolRunning report false.
    ASSERT_EQ(chmod(dir.GetString(), 0750), 0);
    EXPECT_FALSE(TranslateUtil::IsToolRunning()) << "a directory others can enter is not trusted";
    // Restored so later tests find a private runtime directory.
    ASSERT_EQ(chmod(dir.GetString(), 0700), 0);
}

TEST(TranslateUtil, RequestsArriveByteForByteThroughTheSocket) {
    zel::MHashMap<CString, int> index;
    index.SetAt("ABC", 3);
    index.SetAt("OTHER", 5);
    // A key missing from the map, or no map at all, sends file index 0, as the case comments show;
    // the number and texts are sent as given.
    const struct {
        const char* key;
        const char* def;
        int number;
        const zel::MHashMap<CString, int>* map;
        std::string expected;
    } cases[] = {
        {"ABC", "", 0, &index, Bytes({3, 0, 0, 0, 0, 0,   0, 0,   0, 0,   0, 0, 8, 0, 0,
                                      0, 2, 0, 0, 0, 'A', 0, 'B', 0, 'C', 0, 0, 0, 0, 0})},
        {"XY", "d", 9, &index,  // not in the map: index 0
         Bytes({0, 0, 0, 0, 9, 0,   0, 0,   0, 0, 0, 0,   6, 0, 0,
                0, 4, 0, 0, 0, 'X', 0, 'Y', 0, 0, 0, 'd', 0, 0, 0})},
        {"ABC", "d", 1, nullptr,  // no map: index 0
         Bytes({0, 0, 0, 0, 1,   0, 0,   0, 0,   0, 0, 0, 8,   0, 0, 0,
                4, 0, 0, 0, 'A', 0, 'B', 0, 'C', 0, 0, 0, 'd', 0, 0, 0})},
        {"K", "\xC3\xA9", 2, nullptr,  // UTF-8 is the ANSI code page here: e-acute widens to U+00E9
         Bytes({0, 0, 0, 0, 2, 0, 0,   0, 0, 0, 0,    0, 4, 0,
                0, 0, 4, 0, 0, 0, 'K', 0, 0, 0, 0xE9, 0, 0, 0})},
    };
    for (const auto& c : cases) {
        CString answer;
        const std::string got = ReceiveOne([&] {
            answer = TranslateUtil::SendTranslateMessage(c.key, c.def, TranslateUtil::MSGPROJ_MENU,
                                                         c.number, c.map);
        });
        EXPECT_EQ(got, c.expected) << c.key;
        // The sender still answers with its default text after a successful send.
        EXPECT_EQ(answer, c.def);
    }
}

// The listener queues the connection but never accepts it, so the send must still return its
// default text.
TEST(TranslateUtil, HungToolDoesNotStopTheCaller) {
    // A listener that never accepts: the connection is queued, the
    // acknowledgement never comes.
    const CString path = ToolSocketPath();
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.GetString());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(fd, 4), 0);
    EXPECT_TRUE(TranslateUtil::IsToolRunning());
    EXPECT_EQ(TranslateUtil::SendTranslateMessage("KEY", "still answered",
                                                  TranslateUtil::MSGPROJ_MENU, 0, nullptr),
              "still answered");
    close(fd);
    // Removing the socket file keeps later IsToolRunning checks false.
    unlink(path.GetString());
}

// The child binds the socket, drops to uid 65534 and listens; the parent must neither report the
// tool as running nor send it anything.
TEST(TranslateUtil, ToolOfAnotherUserIsNotTold) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to listen as another user";
    const CString path = ToolSocketPath();
    // `ready` tells the parent the child is listening; `go` tells the child the parent's calls are
    // done and it may count connections.
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    pid_t kid = fork();
    ASSERT_GE(kid, 0);
    if (kid == 0) {
        // Non-blocking, so the accept loop below ends once the queue is empty instead of waiting.
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, path.GetString());
        if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || setuid(65534) != 0 ||
            listen(fd, 4) != 0)
            _exit(3);
        char c = 1;
        if (write(ready[1], &c, 1) != 1 || read(go[0], &c, 1) != 1) _exit(3);
        // Whatever connected must have sent nothing.
        int received = 0;
        for (int conn; (conn = accept(fd, nullptr, nullptr)) >= 0; close(conn)) {
            char buf[64];
            received += static_cast<int>(recv(conn, buf, sizeof buf, MSG_DONTWAIT) > 0);
        }
        _exit(received == 0 ? 0 : 1);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_FALSE(TranslateUtil::IsToolRunning());
    EXPECT_EQ(
        TranslateUtil::SendTranslateMessage("KEY", "def", TranslateUtil::MSGPROJ_MENU, 0, nullptr),
        "def");
    ASSERT_EQ(write(go[1], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(kid, &status, 0), kid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    unlink(path.GetString());
    for (int f : {ready[0], ready[1], go[0], go[1]}) close(f);
}

// Both spellings of the verb are run; with --count 2 the tool exits after two requests, so reading
// its output to the end also waits for it to finish.
TEST(TranslateTool, ListenPrintsAndAcknowledgesEachRequest) {
    for (const char* form : {"translate listen", "translate-listen"}) {
        const std::string cmd =
            zel::test::ShellQuote(ZEL_TOOL_PATH) + " " + form + " --count 2 --idle 20 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        char line[512];
        // The first line is read before anything is sent, so the tool is already listening when
        // the requests go out.
        ASSERT_NE(fgets(line, sizeof line, p), nullptr);
        EXPECT_EQ(std::string(line).rfind("listening as TranslateUtil on ", 0), 0u) << line;

        zel::MHashMap<CString, int> index;
        index.SetAt("MSG_OPEN", 4);
        TranslateUtil::SendTranslateMessage("MSG_OPEN", "Open \"file\"", TranslateUtil::MSGPROJ_ZEL,
                                            12, &index);
        // MSGPROJ_NONE with an unmapped key prints file 0.
        TranslateUtil::SendTranslateMessage("MSG_NONE", "", TranslateUtil::MSGPROJ_NONE, 0, &index);
        std::string rest;
        while (fgets(line, sizeof line, p)) rest += line;
        const int status = pclose(p);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << form;
        // Quotes inside the default text are printed as they are, without escaping.
        EXPECT_EQ(rest,
                  "request: file 4, number 12, key \"MSG_OPEN\", default \"Open \"file\"\"\n"
                  "request: file 0, number 0, key \"MSG_NONE\", default \"\"\n")
            << form;
    }
    // After both runs the socket is gone, so nothing appears to be listening.
    EXPECT_FALSE(TranslateUtil::IsToolRunning()) << "the tool removed its socket";
}

// Usage errors exit with 2 and --help with 0; each run's output must contain the given phrase.
TEST(TranslateTool, BadArguments) {
    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    } cases[] = {
        {{"translate"}, 2, "missing verb"},
        {{"translate", "speak"}, 2, "unknown verb"},
        {{"translate", "listen", "--count", "0"}, 2, "positive whole number"},
        {{"translate", "listen", "--loud"}, 2, "unexpected argument"},
        {{"translate-listen", "--idle"}, 2, "unexpected argument"},
        {{"translate", "listen", "--help"}, 0, "usage: zel translate listen"},
    };
    for (const auto& c : cases) {
        auto r = zel::test::RunTool(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
}
