// zel options: look at and change settings files.
#include <cerrno>
#include <cstdio>
#include <string>

#include "command.h"
#include "zel/option/MOptionRWImplFile.h"
#include "zel/platform/atomic_file.h"
#include "zel/platform/file.h"

namespace {

const char kUsage[] =
    "usage: zel options show FILE\n"
    "       zel options set FILE CATEGORY KEY VALUE\n\n"
    "show  prints the categories and entries of a settings file as the library\n"
    "      loads them (the file is not changed).\n"
    "set   changes one entry and writes the file back (categories and keys sorted,\n"
    "      comments dropped, replaced atomically; through a symbolic link the file\n"
    "      it leads to). It holds a lock on the file meanwhile, so concurrent sets of\n"
    "      one file lose nothing. A file that cannot be read, or holds NUL bytes, is\n"
    "      left as it is.\n";

void Split(const std::string& file, zel::CString& dir, zel::CString& name) {
    size_t slash = file.rfind('/');
    dir = slash == std::string::npos ? zel::CString(".") : zel::CString(file.substr(0, slash == 0 ? 1 : slash));
    name = zel::CString(slash == std::string::npos ? file : file.substr(slash + 1));
}

int Show(const std::string& file) {
    zel::CString dir, name;
    Split(file, dir, name);
    zel::lib::MOptionRWImplFile rw(dir, name);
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
    return 0;
}

int Set(const std::vector<std::string>& a) {
    zel::CString dir, name;
    Split(a[1], dir, name);
    // Held from the load to the write-back, so concurrent "set"s of one file
    // each see the others' entries and none is lost.
    zel::platform::FileUpdateLock lock(a[1].c_str());
    if (!lock.IsHeld()) {
        std::fprintf(stderr, "zel options: cannot lock '%s': %s; it is left as it is\n", a[1].c_str(),
                     zel::platform::FileErrorText(lock.Error()));
        return 1;
    }
    zel::lib::MOptionRWImplFile rw(dir, name);
    rw.SetWriteBackOnDestroy(false);
    if (!rw.IsLoaded() && rw.GetLoadError() != ENOENT) {
        std::fprintf(stderr, "zel options: cannot read '%s': %s; it is left as it is\n", a[1].c_str(),
                     zel::platform::FileErrorText(rw.GetLoadError()));
        return 1;
    }
    zel::lib::MOptionRWImplFile::CategoryMap* data = nullptr;
    rw.GetCategoryData(zel::CString(a[2]), &data);
    (*data)[zel::CString(a[3])] = zel::CString(a[4]);
    if (!rw.Save()) {
        std::fprintf(stderr, "zel options: cannot write '%s'\n", a[1].c_str());
        return 1;
    }
    std::printf("%s: [%s] %s = %s\n", a[1].c_str(), a[2].c_str(), a[3].c_str(), a[4].c_str());
    return 0;
}

int Run(const std::vector<std::string>& args) {
    if (args.empty()) return zel::tool::UsageError("options", "missing verb (show or set)");
    if ((args[0] == "show" || args[0] == "set") && args.size() > 1 && zel::tool::WantsHelp({args[1]}))
        return std::printf("%s", kUsage), 0;
    if (args[0] == "show") {
        if (args.size() != 2) return zel::tool::UsageError("options", "show takes one FILE");
        return Show(args[1]);
    }
    if (args[0] == "set") {
        if (args.size() != 5) return zel::tool::UsageError("options", "set takes FILE CATEGORY KEY VALUE");
        return Set(args);
    }
    return zel::tool::UsageError("options", "unknown verb '" + args[0] + "'");
}

zel::tool::Command::Registrar reg{{"options", "show or change a settings file", kUsage, Run}};

}  // namespace
