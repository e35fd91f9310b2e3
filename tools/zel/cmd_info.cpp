#include <cstdio>

#include "command.h"
#include "zel/version.h"

namespace {

int Run(const std::vector<std::string>& args) {
    if (!args.empty()) return zel::tool::UsageError("info", "takes no arguments");
    std::printf("ZEL_lib version   %s\n", ZEL_VERSION_STRING);
    return 0;
}

zel::tool::Command::Registrar reg{{"info", "print the library version and the platform settings in force",
                                   "usage: zel info\n\nPrints the library version and the platform settings in force.\n",
                                   Run}};

}  // namespace
