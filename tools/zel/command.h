// Command registry of the zel front end. A command is a noun ("info",
// "catalog", "unit", ...) with a one-line summary, a usage text and a run
// function taking the arguments after the noun. Register one with
//   static zel::tool::Command::Registrar reg{{"noun", "summary", "usage", run}};
// in its own cmd_<noun>.cpp: nothing else changes when a command is added.
#pragma once
#include <string>
#include <vector>

namespace zel::tool {

struct Command {
    const char* name;
    const char* summary;  // nullptr: an alias, accepted but not listed
    const char* usage;  // full help text printed by "zel <noun> --help"
    int (*run)(const std::vector<std::string>& args);

    struct Registrar {
        explicit Registrar(const Command& c);
    };
};

const std::vector<Command>& Commands();

// Prints "zel <noun>: <message>" to standard error and returns exit code 2,
// the code of every usage error.
int UsageError(const char* noun, const std::string& message);

// True when args holds "--help" or "-h" at position 0.
bool WantsHelp(const std::vector<std::string>& args);

// The shipped samples (drawings, curve sets, the message catalogue in
// Language/): those installed with this program (share/zel/samples of its
// prefix) when they exist, else those of the source tree it was built from.
std::string SamplesDirectory();

}  // namespace zel::tool
