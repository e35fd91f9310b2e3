/*
 * Prints for `zel info` one aligned line each for the library version, the locale and UI language
 * codes, the ANSI code page with its charset name, and the program, registry, runtime and samples
 * directories. No argument is accepted.
 */
#include <cstdio>

#include "command.h"
#include "zel/frame/entry.h"
#include "zel/platform/codepage.h"
#include "zel/platform/environment.h"
#include "zel/platform/locale.h"

namespace {

int Run(const std::vector<std::string>& args) {
    if (!args.empty()) return zel::tool::UsageError("info", "takes no arguments");
    namespace p = zel::platform;
    unsigned acp = p::GetACP();
    // CodePageCharset can give null for a code page it has no name for, and that case prints "?".
    const char* charset = p::CodePageCharset(acp);
    std::printf("ZEL_lib version     %s\n", zel::GetLibraryVersion());
    std::printf("system locale       %s\n", p::GetSystemLocaleCode().GetString());
    std::printf("UI language         %s\n", p::GetUILanguageCode().GetString());
    std::printf("ANSI code page      %u (%s)\n", acp, charset ? charset : "?");
    std::printf("program directory   %s\n", p::GetProgramDirectory().GetString());
    std::printf("registry directory  %s\n", p::GetRegistryDirectory().GetString());
    std::printf("runtime directory   %s\n", p::GetRuntimeDirectory().GetString());
    std::printf("samples directory   %s\n", zel::tool::SamplesDirectory().c_str());
    return 0;
}

zel::tool::Command::Registrar reg{
    {"info", "print the library version and the platform settings in force",
     "usage: zel info\n\n"
     "Prints the version of the loaded library, the system locale and UI language\n"
     "codes, the ANSI code page in force, the program, registry and runtime\n"
     "directories and where the shipped samples are. The environment decides them:\n"
     "  LC_ALL, LC_CTYPE, LC_MESSAGES, LANG, LANGUAGE   locale codes, code page\n"
     "  ZEL_ANSI_CODEPAGE                               code page (\"949\", \"UTF-8\")\n"
     "  ZEL_PROGRAM_DIR, ZEL_REGISTRY_DIR, ZEL_RUNTIME_DIR  directories\n",
     Run}};

}  // namespace
