// zel translate listen: the listening side of the translation tool. It takes
// the window title the library reports catalogue lookups to, prints each
// report and acknowledges it.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "args.h"
#include "command.h"
#include "zel/message/TranslateUtil.h"
#include "zel/message/translate_request.h"
#include "zel/platform/codepage.h"
#include "zel/platform/copydata.h"

namespace {

namespace zp = zel::platform;

// Runs a listener for catalogue-lookup reports. Listen parses --count and --idle, creates a
// CopyDataWindow under TranslateUtil's window title, installs signal handlers and then polls
// Receive in 200 ms slices, decoding and printing each block it gets. The loop ends on a signal,
// once count reports have been handled, or after idle seconds without one. Two commands share it:
// translate passes the arguments after its listen verb, translate-listen passes all of them.
const char* kUsage =
    "usage: zel translate listen [--count N] [--idle SECONDS]\n"
    "\n"
    "Listens as the translation tool: a program whose message catalogue is\n"
    "loaded while the listener runs (the library loads it when the program\n"
    "starts) reports every catalogue lookup to it.\n"
    "Each report is printed as\n"
    "  request: file F, number N, key \"KEY\", default \"TEXT\"\n"
    "and acknowledged. Only programs of the same user are heard.\n"
    "\n"
    "  --count N        stop after N reports\n"
    "  --idle SECONDS   stop after SECONDS without a report\n"
    "\n"
    "Stops on Ctrl-C. 'zel translate-listen' is the same command.\n";

// Set only by OnSignal and read at the top of each loop pass, so Ctrl-C ends the loop after the
// current Receive call returns.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

// Converts to the active code page in replace mode; if the conversion fails, a single '?' is
// printed instead.
std::string Narrow(const std::u16string& s) {
    std::string out;
    if (zp::WideToMultiByte(zp::CP_ACP, s, out, zp::ConvertMode::Replace)) return out;
    return std::string(1, '?');
}

// Shared by --count and --idle: both take 1 to 999999999, so zero cannot be given even though a
// count of 0 means no limit inside Listen.
bool ParseCount(const std::string& text, long& value) {
    long long v = 0;
    if (!zel::tool::ParseInteger(text, 1LL, 999999999LL, v)) return false;
    value = static_cast<long>(v);
    return true;
}

int Listen(const std::vector<std::string>& args, size_t first, const char* noun) {
    long count = 0, idle = 0;
    for (size_t i = first; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option given as the last argument has no value and falls through to the
        // unexpected-argument error.
        if ((a == "--count" || a == "--idle") && i + 1 < args.size()) {
            long v = 0;
            if (!ParseCount(args[++i], v))
                return zel::tool::UsageError(
                    noun, a + " needs a positive whole number, got '" + args[i] + "'");
            (a == "--count" ? count : idle) = v;
        } else {
            return zel::tool::UsageError(noun, "unexpected argument '" + a + "'");
        }
    }
    zp::CopyDataWindow window;
    zel::CString error;
    if (!window.Create(zel::lib::TranslateUtil::kWindowTitle, &error)) {
        std::fprintf(stderr, "zel %s: cannot listen as %s: %s\n", noun,
                     zel::lib::TranslateUtil::kWindowTitle, error.GetString());
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("listening as %s on %s\n", zel::lib::TranslateUtil::kWindowTitle,
                window.SocketPath().GetString());
    std::fflush(stdout);

    long handled = 0, idleMs = 0;
    // count 0 means no limit; with --count 3 the loop stops once handled reaches 3.
    while (!g_stop && (count == 0 || handled < count)) {
        const int sliceMs = 200;
        int r = window.Receive(
            [](std::string_view block) {
                zel::lib::TranslateRequest req;
                if (zel::lib::DecodeTranslateRequest(block, req))
                    std::printf("request: file %d, number %d, key \"%s\", default \"%s\"\n",
                                req.fileIndex, req.number, Narrow(req.key).c_str(),
                                Narrow(req.defaultText).c_str());
                else
                    std::printf("malformed request (%zu bytes)\n", block.size());
                // Flushed per report so a reader on a pipe sees each line as it arrives.
                std::fflush(stdout);
            },
            sliceMs);
        if (r < 0) {
            std::fprintf(stderr, "zel %s: the socket failed\n", noun);
            return 1;
        }
        if (r == 1) {
            ++handled;
            idleMs = 0;
        } else if (idle > 0 && (idleMs += sliceMs) >= idle * 1000) {
            break;
        }
    }
    return 0;
}

int RunTranslate(const std::vector<std::string>& args) {
    if (args.empty()) return zel::tool::UsageError("translate", "missing verb (listen)");
    if (args[0] != "listen")
        return zel::tool::UsageError("translate", "unknown verb '" + args[0] + "' (listen)");
    // Help is checked only right after listen; the alias has no such check and passes --help to
    // Listen, which rejects it as unexpected.
    if (args.size() > 1 && (args[1] == "--help" || args[1] == "-h"))
        return std::printf("%s", kUsage), 0;
    return Listen(args, 1, "translate");
}

int RunTranslateListen(const std::vector<std::string>& args) {
    return Listen(args, 0, "translate-listen");
}

zel::tool::Command::Registrar reg{{"translate",
                                   "listen as the translation tool and print the lookups reported",
                                   kUsage, RunTranslate}};
// The alias has no summary and parses from index 0 because it has no verb.
zel::tool::Command::Registrar alias{
    {"translate-listen", nullptr, kUsage, RunTranslateListen}};

}  // namespace
