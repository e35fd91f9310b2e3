// zel path: the path texts and file chores of MFileCtrl from the shell.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "args.h"
#include "command.h"
#include "zel/util/MFileCtrl.h"

namespace {

using zel::CString;
using zel::lib::MFileCtrl;

// Run prints this text for `zel path` help, and each verb has its own shorter text in kVerbs.
const char kUsage[] =
    "usage: zel path <verb> [arguments]\n"
    "\n"
    "Path texts as the library reads them: '\\' and '/' both separate folders.\n"
    "\n"
    "verbs:\n"
    "  split <path>                      print the folder, name and extension, one a line\n"
    "  short <path> <max-chars>          shorten the path to at most max-chars characters\n"
    "  relative <base-file> <target>     the target relative to the folder of base-file\n"
    "  absolute <base-file> <relative>   the relative path resolved against the folder of base-file\n"
    "  clean <name>                      the name with / * \\ ? \" < > | replaced by blanks\n"
    "  copy <source> <target>            copy a file byte for byte\n"
    "\n"
    "Exit codes: 0 done, 1 the operation failed, 2 bad arguments.\n";

// Each row of kVerbs gives a verb word, the exact number of arguments after it, its help text and
// its handler. The handler gets those arguments without the verb.
struct Verb {
    const char* name;
    int argCount;
    const char* usage;
    int (*run)(const std::vector<std::string>& a);
};

// The three parts are printed in a fixed order, one a line, so a script can read them by line
// number. An empty part prints an empty line.
int Split(const std::vector<std::string>& a) {
    MFileCtrl f(a[0].c_str());
    std::printf("%s\n%s\n%s\n", f.GetFilePath().GetString(), f.GetFileName().GetString(),
                f.GetFileExt().GetString());
    return 0;
}

int Short(const std::vector<std::string>& a) {
    int n = 0;
    // Out of range or non-numeric text is a usage error, not a failed operation. For example, "-1"
    // or "abc" is rejected.
    if (!zel::tool::ParseInteger(a[1], 0, 100000, n))
        return zel::tool::UsageError("path", "short: max-chars must be " + zel::tool::IntegerRange(0, 100000) +
                                                 ", not '" + a[1] + "'");
    std::printf("%s\n", MFileCtrl(a[0].c_str()).GetAbbPathNameExt(n).GetString());
    return 0;
}

int Relative(const std::vector<std::string>& a) {
    CString out;
    // A false result means no relative form was found, and the command ends with 1 and prints
    // nothing on standard output.
    if (!MFileCtrl::GetAbsoluteToRelativePath(a[0].c_str(), a[1].c_str(), out)) {
        std::fprintf(stderr, "zel path relative: '%s' and '%s' share no root or leading folder\n", a[0].c_str(),
                     a[1].c_str());
        return 1;
    }
    std::printf("%s\n", out.GetString());
    return 0;
}

int Absolute(const std::vector<std::string>& a) {
    CString out;
    // A false result ends with 1, and the message blames the relative path climbing past its base.
    if (!MFileCtrl::GetRelativeToAbsolutePath(a[0].c_str(), a[1].c_str(), out)) {
        std::fprintf(stderr, "zel path absolute: '%s' climbs above the start of '%s'\n", a[1].c_str(),
                     a[0].c_str());
        return 1;
    }
    std::printf("%s\n", out.GetString());
    return 0;
}

int Clean(const std::vector<std::string>& a) {
    std::printf("%s\n", MFileCtrl::GetValidFileName(a[0].c_str()).GetString());
    return 0;
}

int Copy(const std::vector<std::string>& a) {
    // On failure the command reports only that the copy failed, not why.
    if (!MFileCtrl::CopyFileA(a[0].c_str(), a[1].c_str())) {
        std::fprintf(stderr, "zel path copy: cannot copy '%s' to '%s'\n", a[0].c_str(), a[1].c_str());
        return 1;
    }
    return 0;
}

// Run searches this table in order and takes the first row whose name equals the verb.
const Verb kVerbs[] = {
    {"split", 1, "usage: zel path split <path>\n\nPrints the folder (with its final separator), the name and the extension.\n", Split},
    {"short", 2, "usage: zel path short <path> <max-chars>\n\nShortens the path to fit: first folder, \"...\", trailing folders, name.\n", Short},
    {"relative", 2, "usage: zel path relative <base-file> <target>\n\nPrints target relative to the folder of base-file.\n", Relative},
    {"absolute", 2, "usage: zel path absolute <base-file> <relative>\n\nResolves relative against the folder of base-file.\n", Absolute},
    {"clean", 1, "usage: zel path clean <name>\n\nReplaces / * \\ ? \" < > | in name by blanks.\n", Clean},
    {"copy", 2, "usage: zel path copy <source> <target>\n\nCopies source to target byte for byte.\n", Copy},
};

int Run(const std::vector<std::string>& args) {
    if (args.empty()) return zel::tool::UsageError("path", "missing verb");
    for (const Verb& v : kVerbs) {
        if (args[0] != v.name) continue;
        // The verb is dropped, so each handler sees its own arguments from index 0.
        std::vector<std::string> rest(args.begin() + 1, args.end());
        // Unlike the other commands, the whole argument list after the verb is handed to
        // WantsHelp.
        if (zel::tool::WantsHelp(rest)) {
            std::printf("%s", v.usage);
            return 0;
        }
        // The count must match exactly: "short p" or "split a b" is a usage error before the
        // handler runs.
        if (static_cast<int>(rest.size()) != v.argCount)
            return zel::tool::UsageError("path", std::string(v.name) + " takes " + std::to_string(v.argCount) +
                                                     (v.argCount == 1 ? " argument" : " arguments"));
        return v.run(rest);
    }
    return zel::tool::UsageError("path", "unknown verb '" + args[0] + "'");
}

zel::tool::Command::Registrar reg{{"path", "split, shorten, relate and clean file paths; copy files", kUsage, Run}};

}  // namespace
