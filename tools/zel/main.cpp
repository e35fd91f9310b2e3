/*
 * The command-line front end: each command adds itself to a shared registry through a Registrar,
 * and main looks commands up there by name. An optional leading --trace FILE is taken off the
 * arguments before anything else is read. Help and --version are answered directly, and any other
 * first word must name a registered command. That command runs either plainly or inside RunTraced,
 * which starts trace recording and profiling before the call and stops them after it.
 */
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "command.h"
#include "zel/platform/environment.h"
#include "zel/profile/MProfileMgr.h"
#include "zel/profile/MTraceRecorder.h"
#include "zel/profile/Profiler.h"
#include "zel/version.h"

namespace zel::tool {

// A function-local static is built on first use, so it exists before any Registrar constructor
// runs, whatever order static initialisation across files takes.
static std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
}

Command::Registrar::Registrar(const Command& c) { Registry().push_back(c); }

const std::vector<Command>& Commands() { return Registry(); }

int UsageError(const char* noun, const std::string& message) {
    std::fprintf(stderr, "zel %s: %s\n(see 'zel %s --help')\n", noun, message.c_str(), noun);
    return 2;
}

bool WantsHelp(const std::vector<std::string>& args) {
    return !args.empty() && (args[0] == "--help" || args[0] == "-h");
}

std::string SamplesDirectory() {
    const std::filesystem::path exe = zel::platform::GetModuleFileName().str();
    std::error_code ec;
    // The error_code overload keeps is_directory from throwing. When no installed samples
    // directory sits beside the executable, the source tree's samples are used.
    const std::filesystem::path installed = exe.parent_path() / ZEL_SAMPLES_FROM_BIN;
    if (!exe.empty() && std::filesystem::is_directory(installed, ec))
        return installed.lexically_normal().string();
    return std::string(ZEL_SOURCE_DIR) + "/samples";
}

}  // namespace zel::tool

static void PrintHelp(FILE* out) {
    std::fprintf(out,
                 "usage: zel [--trace FILE] <command> [arguments]\n"
                 "       zel <command> --help\n\n"
                 "ZEL_lib %s command-line front end.\n\n"
                 "--trace FILE  records the command's profiled calls and sections as a\n"
                 "              Chrome trace (trace-event JSON) in FILE, for Perfetto\n"
                 "              (ui.perfetto.dev) or chrome://tracing\n\ncommands:\n",
                 ZEL_VERSION_STRING);
    for (const auto& c : zel::tool::Commands())
        if (c.summary) std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
}

// Runs the command with the trace recorder on: the command is the outermost
// call, the profilers' frames and measured sections nest inside it.
static int RunTraced(const zel::tool::Command& c, const std::vector<std::string>& args,
                     const std::string& traceFile) {
    using zel::prf::MProfileMgr;
    zel::prf::MTraceRecorder::StartST(traceFile.c_str());
    MProfileMgr::EnableProfilingST(1);
    MProfileMgr::StartProfilingST();
    int rc;
    {
        // The frame gets a name such as "zel domain build" when the first argument is a word
        // rather than an option.
        std::string name = std::string("zel ") + c.name;
        if (!args.empty() && !args[0].empty() && args[0][0] != '-') name += " " + args[0];
        // The frame opens before the command runs and closes at the end of the block, so the
        // command is the outermost call of the trace.
        zel::lib::ProfileWrite frame(name.c_str());
        rc = c.run(args);
    }
    // Profiling is stopped and disabled before its data is cleared, so nothing is recorded after
    // the clear.
    MProfileMgr::StopProfilingST();
    MProfileMgr::EnableProfilingST(0);
    MProfileMgr::ClearProfileDataST();
    // The trace replaces the call-stack table: no file for it at unload.
    zel::lib::Profiler::SetOutputFile("");
    zel::lib::Profiler::GetInstance()->PrintResult();
    int error = 0;
    if (!zel::prf::MTraceRecorder::StopST(&error)) {
        std::fprintf(stderr, "zel: cannot write the trace %s: %s\n", traceFile.c_str(), std::strerror(error));
        // A failed trace write still keeps the command's own error code, and only turns success
        // into 1.
        return rc != 0 ? rc : 1;
    }
    std::fprintf(stderr, "zel: trace written to %s\n", traceFile.c_str());
    return rc;
}

int main(int argc, char** argv) {
    std::string traceFile;
    // --trace is recognised only as the first argument. For "zel --trace t.json domain x", argc
    // drops from 5 to 3 and argv[1] becomes "domain", so the rest is parsed as if --trace were
    // absent.
    if (argc >= 2 && std::strcmp(argv[1], "--trace") == 0) {
        if (argc < 3 || !*argv[2]) {
            std::fprintf(stderr, "zel: --trace needs a FILE (see 'zel --help')\n");
            return 2;
        }
        traceFile = argv[2];
        argv += 2;
        argc -= 2;
    }
    // Past the file size limit ("ulimit -f") a write fails with EFBIG and the
    // command says so, rather than the process ending without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    // Usage errors return 2, while help and version return 0.
    if (argc < 2) {
        PrintHelp(stderr);
        return 2;
    }
    std::string noun = argv[1];
    if (noun == "--help" || noun == "-h" || noun == "help") {
        PrintHelp(stdout);
        return 0;
    }
    if (noun == "--version") {
        std::printf("%s\n", ZEL_VERSION_STRING);
        return 0;
    }
    for (const auto& c : zel::tool::Commands()) {
        if (noun == c.name) {
            // The command's arguments are everything after its name.
            std::vector<std::string> args(argv + 2, argv + argc);
            if (zel::tool::WantsHelp(args)) {
                std::printf("%s", c.usage);
                return 0;
            }
            return traceFile.empty() ? c.run(args) : RunTraced(c, args, traceFile);
        }
    }
    std::fprintf(stderr, "zel: unknown command '%s' (see 'zel --help')\n", noun.c_str());
    return 2;
}
