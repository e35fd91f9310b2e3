#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command.h"
#include "zel/version.h"

namespace zel::tool {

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

}  // namespace zel::tool

static void PrintHelp(FILE* out) {
    std::fprintf(out,
                 "usage: zel <command> [arguments]\n"
                 "       zel <command> --help\n\n"
                 "ZEL_lib %s command-line front end.\n\ncommands:\n",
                 ZEL_VERSION_STRING);
    for (const auto& c : zel::tool::Commands())
        if (c.summary) std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
}

int main(int argc, char** argv) {
    // Past the file size limit ("ulimit -f") a write fails with EFBIG and the
    // command says so, rather than the process ending without a word.
    std::signal(SIGXFSZ, SIG_IGN);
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
            std::vector<std::string> args(argv + 2, argv + argc);
            if (zel::tool::WantsHelp(args)) {
                std::printf("%s", c.usage);
                return 0;
            }
            return c.run(args);
        }
    }
    std::fprintf(stderr, "zel: unknown command '%s' (see 'zel --help')\n", noun.c_str());
    return 2;
}
