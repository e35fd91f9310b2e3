// zel options: look at and change settings files.
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "zel/option/MOptionRWImplFile.h"
#include "zel/platform/file.h"

namespace {

// Both verbs print this text when asked for help.
const char kUsage[] =
    "usage: zel options show FILE\n"
    "       zel options set FILE CATEGORY KEY VALUE\n\n"
    "show  prints the categories and entries of a settings file as the library\n"
    "      loads them (the file is not changed).\n"
    "set   changes one entry and writes the file back (categories and keys sorted,\n"
    "      comments dropped, replaced atomically; through a symbolic link the file\n"
    "      it leads to). The write holds the file's lock and keeps what others\n"
    "      wrote meanwhile, so concurrent sets of one file lose nothing. A file that\n"
    "      cannot be read, or holds NUL bytes, is left as it is.\n"
    "\n"
    "show warns on standard error about lines that are not settings (no '=') and\n"
    "then exits with 1.\n";

// Only '/' separates the folder here. "a/b.ini" gives "a" and "b.ini", "/x.ini" keeps the root as
// "/", and a bare "x.ini" is read from ".".
void Split(const std::string& file, zel::CString& dir, zel::CString& name) {
    size_t slash = file.rfind('/');
    dir = slash == std::string::npos ? zel::CString(".") : zel::CString(file.substr(0, slash == 0 ? 1 : slash));
    name = zel::CString(slash == std::string::npos ? file : file.substr(slash + 1));
}

int Show(const std::string& file) {
    zel::CString dir, name;
    Split(file, dir, name);
    zel::lib::MOptionRWImplFile rw(dir, name);
    // Write-back on destroy is turned off, so show never changes the file, even when the loaded
    // data differs from the file's text.
    rw.SetWriteBackOnDestroy(false);
    if (!rw.IsLoaded()) {
        std::fprintf(stderr, "zel options: cannot read '%s': %s\n", file.c_str(),
                     zel::platform::FileErrorText(rw.GetLoadError()));
        return 1;
    }
    for (const auto& [category, entries] : rw.GetCategories()) {
        std::printf("[%s]\n", category.GetString());
        for (const auto& [key, value] : entries) std::printf("  %s = %s\n", key.GetString(), value.GetString());
    }
    // These are the numbers of lines without '='. At most ten are named, and "..." is added when
    // there are more.
    const std::vector<int>& stray = rw.GetLinesWithoutValue();
    if (stray.empty()) return 0;
    // Standard output is flushed first, so the listing appears before the warning when both
    // streams go to one terminal.
    std::fflush(stdout);
    std::string lines;
    for (size_t i = 0; i < stray.size() && i < 10; ++i) lines += (i ? ", " : "") + std::to_string(stray[i]);
    if (stray.size() > 10) lines += ", ...";
    std::fprintf(stderr,
                 "zel options: warning: %zu line(s) of '%s' are not settings (no '=': line %s); "
                 "is it a settings file?\n",
                 stray.size(), file.c_str(), lines.c_str());
    // A file with such lines still has its settings listed, but the command ends with 1.
    return 1;
}

int Set(const std::vector<std::string>& a) {
    zel::CString dir, name;
    Split(a[1], dir, name);
    zel::lib::MOptionRWImplFile rw(dir, name);
    // Write-back on destroy is off here too, so the only write is the explicit Save below.
    rw.SetWriteBackOnDestroy(false);
    // A missing file (ENOENT) is not an error: the entry is set on the empty data, and Save writes
    // the file. Any other read failure leaves the file untouched.
    if (!rw.IsLoaded() && rw.GetLoadError() != ENOENT) {
        std::fprintf(stderr, "zel options: cannot read '%s': %s; it is left as it is\n", a[1].c_str(),
                     zel::platform::FileErrorText(rw.GetLoadError()));
        return 1;
    }
    zel::lib::MOptionRWImplFile::CategoryMap* data = nullptr;
    // data is pointed at the entry map of category a[2], and the key is then set or overwritten in
    // it.
    rw.GetCategoryData(zel::CString(a[2]), &data);
    (*data)[zel::CString(a[3])] = zel::CString(a[4]);
    if (!rw.Save()) {
        std::fprintf(stderr, "zel options: cannot write '%s': %s\n", a[1].c_str(),
                     zel::platform::FileErrorText(rw.GetWriteError()));
        return 1;
    }
    // The confirmation echoes the four arguments as given.
    std::printf("%s: [%s] %s = %s\n", a[1].c_str(), a[2].c_str(), a[3].c_str(), a[4].c_str());
    return 0;
}

int Run(const std::vector<std::string>& args) {
    if (args.empty()) return zel::tool::UsageError("options", "missing verb (show or set)");
    // Help is looked for only in the word right after a known verb.
    if ((args[0] == "show" || args[0] == "set") && args.size() > 1 && zel::tool::WantsHelp({args[1]}))
        return std::printf("%s", kUsage), 0;
    if (args[0] == "show") {
        if (args.size() != 2) return zel::tool::UsageError("options", "show takes one FILE");
        return Show(args[1]);
    }
    if (args[0] == "set") {
        // a[0] is "set", so a[1] to a[4] are FILE, CATEGORY, KEY and VALUE, as Set reads them.
        if (args.size() != 5) return zel::tool::UsageError("options", "set takes FILE CATEGORY KEY VALUE");
        return Set(args);
    }
    return zel::tool::UsageError("options", "unknown verb '" + args[0] + "'");
}

zel::tool::Command::Registrar reg{{"options", "show or change a settings file", kUsage, Run}};

}  // namespace
