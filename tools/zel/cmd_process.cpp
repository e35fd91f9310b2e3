// zel process run: runs a console program through the process manager and
// prints every text its communicator receives.
// zel process emit: a console program with scripted output (lines, progress
// texts, standard error, floods, pauses, exit codes), for trying the runner
// and for the tests.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "args.h"
#include "command.h"
#include "zel/platform/process.h"
#include "zel/platform/timer.h"
#include "zel/process/MProcessCommunicator.h"
#include "zel/process/MProcessMgr.h"

namespace {

// Process prints this text when --help or -h follows either verb.
constexpr const char* kUsage =
    "usage: zel process run [options] [--] PROGRAM [ARGS...]\n"
    "       zel process emit STEP...\n"
    "\n"
    "run   Runs PROGRAM through the process manager and prints each text it\n"
    "      sends (lines, progress texts, \"!Same:\" updates), one per line, and\n"
    "      finally \"!Exit:<code>\". ARGS are passed as they are (no shell).\n"
    "      A PROGRAM without a slash is looked up on PATH.\n"
    "      Exit code 0 when the program ran, 1 and the reason on standard\n"
    "      error when it could not be started.\n"
    "      options:\n"
    "        --args TEXT      the argument text itself, split by the Windows\n"
    "                         command-line rules (instead of ARGS)\n"
    "        --cwd DIR        working directory of the program\n"
    "        --stop-after MS  send the stop request after MS milliseconds\n"
    "        --stop-code N    exit code reported for a stopped program (default 1)\n"
    "        --priority N     worker priority, -15 (idle) ... 15 (default 0)\n"
    "        --wide           wide-character mode\n"
    "\n"
    "emit  Writes scripted output. Steps:\n"
    "        line TEXT        TEXT and CR LF          lf TEXT     TEXT and LF\n"
    "        raw TEXT         TEXT with \\r \\n \\b \\t \\\\ \\xHH decoded\n"
    "        err TEXT         TEXT and CR LF on standard error\n"
    "        repeat N TEXT    raw TEXT N times\n"
    "        flood BYTES      CR LF lines of varying length, BYTES in all\n"
    "        sleep MS         pause            cwd      print the working directory\n"
    "        close            close standard output and error\n"
    "        hang             wait until killed\n"
    "        exit N           end with exit code N (default: 0 after the last step)\n"
    "        args             print each following argument as [ARG], then end\n";

// Counts, sizes and milliseconds: from 0 up to about a year in milliseconds.
constexpr long long kMaxCount = 1LL << 35;

// For example, "60000" is accepted, while "-5" and anything above 2^35 (34359738368) are refused.
bool Count(const std::string& text, long long& n) {
    return zel::tool::ParseInteger(text, 0LL, kMaxCount, n);
}

// ---- emit ----

void WriteAll(int fd, const std::string& s) {
    // Partial writes are continued and a write interrupted by a signal is retried. Any other
    // failure, or a write of zero bytes, quietly drops the rest, so a step after "close" writes
    // nothing and the script goes on.
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

// Gives the value of a hex digit in either case, and -1 for any other character.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A backslash at the very end is kept as it is. Any other unknown escape yields its character, so
// "\\" gives one backslash. "\x" is decoded only when two hex digits follow: "\x1f" gives 1*16+15
// = 31, while "\x4" at the end stays as "\x" followed by "4".
std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        switch (c) {
            case 'r':
                out += '\r';
                break;
            case 'n':
                out += '\n';
                break;
            case 'b':
                out += '\b';
                break;
            case 't':
                out += '\t';
                break;
            case 'x':
                if (i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
                    out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
                    i += 2;
                } else {
                    out += "\\x";
                }
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

// Lines of 1 to 173 letters with CR LF, together exactly `bytes` long (the
// last line is cut to fit).
std::string Flood(long long bytes) {
    // With bytes 0 or less the loop never runs and the result is empty. Otherwise the last line
    // can be cut inside its letters or between CR and LF.
    std::string out;
    for (long long k = 0; static_cast<long long>(out.size()) < bytes; ++k) {
        // 7919 spreads the lengths over 1 to 173. k = 0 gives 1, and k = 1 gives 1 + 7919 % 173 =
        // 1 + 134 = 135.
        long long len = 1 + (k * 7919) % 173;
        // Line k starts k letters into the alphabet and wraps after Z, so neighbouring lines
        // differ.
        for (long long j = 0; j < len; ++j) out += static_cast<char>('A' + (k + j) % 26);
        out += "\r\n";
    }
    out.resize(static_cast<size_t>(bytes));
    return out;
}

// The steps run left to right and each one writes at once. A usage error in a later step therefore
// comes after the output of the earlier ones.
int Emit(const std::vector<std::string>& args) {
    const char* noun = "process emit";
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& step = args[i];
        // Each step's operand consumes the next argument. The lambda returns false when none is
        // left, so the step fails with its usage message.
        auto operand = [&](std::string& value) {
            if (i + 1 >= args.size()) return false;
            value = args[++i];
            return true;
        };
        std::string a, b;
        long long n = 0;
        if (step == "line" || step == "lf" || step == "raw" || step == "err") {
            if (!operand(a)) return zel::tool::UsageError(noun, step + " needs a text");
            if (step == "line") WriteAll(1, a + "\r\n");
            if (step == "lf") WriteAll(1, a + "\n");
            if (step == "raw") WriteAll(1, Unescape(a));
            if (step == "err") WriteAll(2, a + "\r\n");
        } else if (step == "repeat") {
            if (!operand(a) || !Count(a, n) || !operand(b))
                return zel::tool::UsageError(noun, "repeat needs a count and a text");
            // The repeated text is built whole in memory and written with a single WriteAll.
            std::string text = Unescape(b), out;
            for (long long k = 0; k < n; ++k) out += text;
            WriteAll(1, out);
        } else if (step == "flood") {
            if (!operand(a) || !Count(a, n))
                return zel::tool::UsageError(noun, "flood needs a byte count");
            WriteAll(1, Flood(n));
        } else if (step == "sleep") {
            if (!operand(a) || !Count(a, n))
                return zel::tool::UsageError(noun, "sleep needs milliseconds");
            std::this_thread::sleep_for(std::chrono::milliseconds(n));
        } else if (step == "cwd") {
            char dir[4096];
            // If the working directory cannot be read, "?" is printed in its place.
            WriteAll(1, std::string(getcwd(dir, sizeof dir) ? dir : "?") + "\r\n");
        } else if (step == "close") {
            // After this, writes fail, and WriteAll drops them without stopping the script.
            close(1);
            close(2);
        } else if (step == "hang") {
            // pause returns after each handled signal, so the loop keeps waiting. Only a signal
            // that ends the process gets out.
            for (;;) pause();
        } else if (step == "exit") {
            // Any 32-bit signed code is accepted. The steps after it never run, because the code
            // is returned at once.
            if (!operand(a) || !zel::tool::ParseInteger(a, -2147483648LL, 2147483647LL, n))
                return zel::tool::UsageError(noun, "exit needs a code");
            return static_cast<int>(n);
        } else if (step == "args") {
            // Every remaining argument is taken as data, even one that spells a step, and the
            // outer loop then finds nothing left.
            for (++i; i < args.size(); ++i) WriteAll(1, "[" + args[i] + "]\r\n");
        } else {
            return zel::tool::UsageError(noun, "unknown step '" + step + "'");
        }
    }
    return 0;
}

// ---- run ----

// Prints each text on a line of its own (a line's CR dropped). Standard
// output is flushed after each pump, not after each text.
// A program that could not be started prints nothing: the command reports
// why instead.
class PrintingCommunicator : public zel::lib::MProcessCommunicator {
public:
    // Output is dropped once the program has ended with a start error, because RunProgram reports
    // that error itself. One trailing CR is cut, so a CR LF line prints as a single line.
    int OnProcessMsg(const char* text) override {
        if (HasEnded() && GetStartError() != 0) return 0;
        size_t n = std::strlen(text);
        if (n > 0 && text[n - 1] == '\r') --n;
        std::fwrite(text, 1, n, stdout);
        std::putc('\n', stdout);
        return 0;
    }
};

// Why `program` could not be started in `cwd` (empty: here), from the errno
// value of the failure.
std::string StartFailure(const std::string& program, const std::string& cwd, int error) {
    // Checking a given working directory first lets a missing or non-directory cwd be reported as
    // such, and not as a failure of the program.
    struct stat st;
    if (!cwd.empty()) {
        // A failed stat gives its errno, an existing non-directory gives ENOTDIR, and a directory
        // gives 0, so the program's error is reported.
        int dirError = stat(cwd.c_str(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
        if (dirError) return "working directory '" + cwd + "': " + std::strerror(dirError);
    }
    return "cannot run '" + program + "': " + std::strerror(error);
}

// The program runs in a process group of its own, so a Ctrl-C (or a
// SIGTERM or SIGHUP) meant for this command does not reach it: the command
// sends it the stop request instead, reports its end and then dies of the
// same signal.
volatile sig_atomic_t g_signal = 0;

// The handler only stores the signal number. The pumping loop acts on it.
void OnSignal(int sig) { g_signal = sig; }

int RunProgram(const std::vector<std::string>& args) {
    const char* noun = "process run";
    std::string cwd, argText;
    bool haveArgText = false, wide = false;
    // stopAfter -1 means no timed stop. stopCode 1 and priority 0 are the usage text's defaults.
    long long stopAfter = -1, stopCode = 1, priority = 0;
    size_t i = 1;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            ++i;
            break;
        }
        // The first word not starting with "--" ends the options and is taken as the program. An
        // explicit "--" lets a program name that starts with "--" through.
        if (a.rfind("--", 0) != 0) break;
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--wide") {
            wide = true;
        } else if (a == "--cwd") {
            if (!value(cwd)) return zel::tool::UsageError(noun, "--cwd needs a directory");
        } else if (a == "--args") {
            if (!value(argText)) return zel::tool::UsageError(noun, "--args needs a text");
            haveArgText = true;
        } else if (a == "--stop-after") {
            if (!value(v) || !zel::tool::ParseInteger(v, 0LL, kMaxCount, stopAfter))
                return zel::tool::UsageError(noun, "--stop-after needs milliseconds");
        } else if (a == "--stop-code") {
            // The range is the full unsigned 32-bit span, so the cast to uint32_t below keeps the
            // value.
            if (!value(v) || !zel::tool::ParseInteger(v, 0LL, 0xFFFFFFFFLL, stopCode))
                return zel::tool::UsageError(noun, "--stop-code needs a code from 0 to 4294967295");
        } else if (a == "--priority") {
            if (!value(v) || !zel::tool::ParseInteger(v, -15LL, 15LL, priority))
                return zel::tool::UsageError(noun, "--priority needs a number from -15 to 15");
        } else {
            return zel::tool::UsageError(noun, "unknown option '" + a + "'");
        }
    }
    if (i >= args.size()) return zel::tool::UsageError(noun, "no program given");
    std::string program = args[i++];
    std::vector<std::string> rest(args.begin() + static_cast<long>(i), args.end());
    // Arguments come either as one --args text or as separate words, never both.
    if (haveArgText && !rest.empty())
        return zel::tool::UsageError(noun, "give either --args or ARGS, not both");
    // The separate words are joined into one argument text, since Run takes a single text in both
    // cases.
    if (!haveArgText) argText = zel::platform::JoinCommandLine(rest);

    PrintingCommunicator comm;
    comm.SetSelfDelete(0);
    auto* mgr = zel::lib::MProcessMgr::Instance();
    int rc = mgr->Run(program.c_str(), argText.c_str(), cwd.c_str(), static_cast<int>(priority),
                      static_cast<uint32_t>(stopCode), &comm, wide ? 1 : 0);
    if (rc != 0) {
        // -2 and -4 get their own reasons, and -2 is worded by whether the name contained a slash.
        // Any other non-zero code is reported as a failed worker thread.
        const char* why = rc == -2 ? (program.find('/') == std::string::npos
                                          ? "no such program on PATH or in this directory"
                                          : "no such file")
                          : rc == -4 ? "all process slots are taken"
                                     : "the worker thread could not be started";
        std::fprintf(stderr, "zel process run: cannot run '%s': %s\n", program.c_str(), why);
        return 1;
    }
    // The handlers are installed only after a successful start. sa_flags stay zero, so interrupted
    // calls are not restarted.
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
    auto start = std::chrono::steady_clock::now();
    bool stopSent = false;
    // Messages are pumped and standard output is flushed on each pass until the communicator
    // reports the end. The stop request goes out at most once, from the timer or a signal,
    // whichever comes first, and pumping goes on until the program ends.
    while (!comm.HasEnded()) {
        zel::platform::PumpMessages(50);
        std::fflush(stdout);
        bool due = stopAfter >= 0 && std::chrono::steady_clock::now() - start >=
                                         std::chrono::milliseconds(stopAfter);
        if ((due || g_signal) && !stopSent) {
            comm.SendMsg("!Stop");
            stopSent = true;
        }
    }
    std::fflush(stdout);
    // The handler is reset to the default and the signal is raised again, so this command ends by
    // the same signal it caught, after the child's end has been reported.
    if (int sig = g_signal) {
        signal(sig, SIG_DFL);
        raise(sig);
    }
    // A start error can only be known once the program has ended, so it is checked here after the
    // loop.
    if (int error = comm.GetStartError()) {
        std::fprintf(stderr, "zel process run: %s\n", StartFailure(program, cwd, error).c_str());
        return 1;
    }
    return 0;
}

int Process(const std::vector<std::string>& args) {
    if (args.empty()) return zel::tool::UsageError("process", "missing verb (run or emit)");
    // Here only the literal "--help" or "-h" right after a verb counts as a help request.
    if ((args[0] == "run" || args[0] == "emit") && args.size() > 1 &&
        (args[1] == "--help" || args[1] == "-h")) {
        std::printf("%s", kUsage);
        return 0;
    }
    // Both verbs get the full argument list and start reading at index 1.
    if (args[0] == "run") return RunProgram(args);
    if (args[0] == "emit") return Emit(args);
    return zel::tool::UsageError("process", "unknown verb '" + args[0] + "'");
}

zel::tool::Command::Registrar reg{
    {"process", "run a console program and print its output texts; scripted test output", kUsage,
     Process}};

}  // namespace
