// zel catalog: look texts up in the message catalogue the way the library
// does, and check catalogue files for lines the loader drops and keys defined
// more than once.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "args.h"
#include "command.h"
#include "zel/message/CMSGInfoImpl.h"
#include "zel/message/MMSGParser.h"
#include "zel/message/catalog_format.h"
#include "zel/message/modules.h"
#include "zel/platform/codepage.h"
#include "zel/platform/environment.h"
#include "zel/platform/file.h"
#include "zel/util/MRegistry.h"

namespace {

namespace fs = std::filesystem;
namespace zl = zel::lib;
namespace zp = zel::platform;

const char* kUsage =
    "usage: zel catalog get KEY [--lang N] [--dir D]\n"
    "       zel catalog check DIR\n"
    "\n"
    "  get    prints the text a lookup of KEY answers, loading the catalogue of\n"
    "         language N (default: the registry's choice, else 3) from the\n"
    "         program directory D (default: the program directory in force, see\n"
    "         'zel info', when it holds a Language folder, else the catalogue\n"
    "         shipped with zel's samples), i.e. the files\n"
    "         D/Language/<folder>/<module><suffix>.ini.\n"
    "         Languages: 0 English, 1 Korean, 2 Japanese, 3 Chinese, 4 Russia, 5 Global\n"
    "         (any other N is refused).\n"
    "  check  reads every .ini file of the language folder DIR (font files\n"
    "         aside) in loading order and lists each line the loader drops, with\n"
    "         the reason, and each key defined more than once, with the file\n"
    "         whose text wins.\n"
    "\n"
    "Exit codes: 0 found / nothing to report, 1 key not registered, findings\n"
    "reported, DIR unreadable or holding no catalogue file, 2 bad arguments.\n";

const char* kGetUsage =
    "usage: zel catalog get KEY [--lang N] [--dir D]\n\n"
    "Prints the text a lookup of KEY answers in language N (default: the registry's\n"
    "choice), with the catalogue files below the program directory D. When the key\n"
    "is missing because no catalogue file could be read, says so and where it looked.\n";
const char* kCheckUsage =
    "usage: zel catalog check DIR\n\n"
    "Lists the lines of the catalogue files in DIR that the loader drops, and the keys\n"
    "defined more than once with the file that wins.\n";

// The language codes of the catalogue (the library loads English for any
// other code).
constexpr int kLanguageCount = 6;
// Spelled out in the unknown-language error so the message lists every code --lang accepts.
const char* const kLanguageNames = "0 English, 1 Korean, 2 Japanese, 3 Chinese, 4 Russia, 5 Global";

// The program directory in force when it holds a catalogue (a Language
// folder), else the samples shipped with zel, which hold one.
zel::CString DefaultCatalogueDir() {
    const zel::CString programDir = zp::GetProgramDirectory();
    std::error_code ec;
    // The error_code overloads keep a missing or unreadable directory from throwing; it just
    // counts as holding no catalogue.
    if (fs::is_directory(fs::path(programDir.str()) / "Language", ec)) return programDir;
    const std::string samples = zel::tool::SamplesDirectory();
    if (fs::is_directory(fs::path(samples) / "Language", ec)) return zel::CString(samples);
    // With neither holding a Language folder, the program directory is still returned, so a failed
    // lookup names where it looked.
    return programDir;
}

int RegistryLanguage() {
    int language = CMSGInfoImpl::kDefaultLanguage;
    // The path is HKEY_CURRENT_USER, the key from GetRegistryKey, then LANGUAGE; language holds
    // the default before the read, and unlike --lang the value read is not range-checked here.
    const zel::CString path = "HKEY_CURRENT_USER\\" + zl::MRegistry::GetRegistryKey() + "LANGUAGE";
    zl::MRegistry::GetProfileIntA(path, "LANGUAGE", language);
    return language;
}

// The loader skips files it cannot read without a word; when a key is
// missing, say so if that is because no catalogue file could be read at all,
// naming the folder looked in and every file that exists but is unreadable.
void ReportUnreadableCatalogue(const zel::CStringArray& files, int language) {
    std::string unreadable;
    for (const zel::CString& f : files) {
        int why = 0;
        std::string bytes;
        // One readable file is enough for the loader, so the first successful read ends this
        // before anything is printed.
        if (zp::ReadFileBytes(f.GetString(), bytes, zl::kMaxCatalogFileBytes, &why)) return;
        // Missing files only count in the summary; files that exist but fail to read are listed
        // with the reason.
        if (why != ENOENT)
            unreadable += "  " + f.str() + ": " + zp::FileErrorText(why) + "\n";
    }
    // An empty list has no first file to name the folder from, so nothing is printed.
    if (files.IsEmpty()) return;
    const std::string first = files[0].str();
    // The folder is the parent of the first file, e.g. files D/L/A.ini and D/L/B.ini report folder
    // D/L, 2 files, such as A.ini.
    std::fprintf(stderr,
                 "zel catalog: no catalogue file of language %d found or readable in %s "
                 "(looked for %d files such as %s)\n%s",
                 language, fs::path(first).parent_path().c_str(), static_cast<int>(files.GetCount()),
                 fs::path(first).filename().c_str(), unreadable.c_str());
}

int Get(const std::vector<std::string>& a) {
    if (zel::tool::WantsHelp({a.begin() + 1, a.end()})) {
        std::fputs(kGetUsage, stdout);
        return 0;
    }
    std::string key, dir;
    bool haveKey = false, haveLang = false;
    int language = 0;
    for (size_t i = 1; i < a.size(); ++i) {
        if (a[i] == "--lang" || a[i] == "--dir") {
            if (i + 1 >= a.size()) return zel::tool::UsageError("catalog", a[i] + " needs a value");
            const std::string& v = a[++i];
            // After ++i, a[i - 1] is the option name, which picks where the value goes.
            if (a[i - 1] == "--dir") {
                dir = v;
            } else if (!zel::tool::ParseInteger(v, 0, kLanguageCount - 1, language)) {
                return zel::tool::UsageError("catalog", "unknown language '" + v + "' (" + kLanguageNames +
                                                            ")");
            } else {
                haveLang = true;
            }
        } else if (!haveKey && (a[i].empty() || a[i][0] != '-')) {
            key = a[i];
            haveKey = true;
        } else {
            return zel::tool::UsageError("catalog", "unexpected argument '" + a[i] + "'");
        }
    }
    if (!haveKey) return zel::tool::UsageError("catalog", "get takes KEY");
    if (!haveLang) language = RegistryLanguage();
    zel::CString programPath = dir.empty() ? DefaultCatalogueDir() : zel::CString(dir);
    // GetCatalogueFiles gets the directory with a trailing '/', as the demo also passes it: "D"
    // becomes "D/", "D/" stays.
    if (!programPath.IsEmpty() && programPath[programPath.GetLength() - 1] != '/') programPath += '/';

    std::vector<zel::CString> modules(std::begin(zl::kMessageModules), std::end(zl::kMessageModules));
    zel::CStringArray files;
    zel::CString font;
    // Fills the file list and font path for this directory, language and every module of
    // kMessageModules.
    CMSGInfoImpl::GetCatalogueFiles(programPath, language, modules, files, font);
    zl::MMSGParser parser;
    for (const zel::CString& f : files) parser.AddPath(f);
    parser.SetFontPath(font);
    parser.Load();
    const zel::CString answer = parser.GetValue(key.c_str());
    // The answer is printed whether or not the key exists; the exit code tells the two apart.
    std::printf("%s\n", answer.GetString());
    // Whether the key is registered is judged by the loaded table, not by the printed text.
    if (parser.GetMessageTable().count(zel::CString(key))) return 0;
    // Flushing keeps the answer line ahead of the stderr report when both streams go to one place.
    std::fflush(stdout);
    ReportUnreadableCatalogue(files, language);
    return 1;
}

// Loading order of a catalogue file name: message files before control-text
// files, then by module position (modules not in the list last, by name).
struct FileOrder {
    // 0 for message files, 1 for names starting with ctrl_, so every message file sorts first.
    int ctrl;
    // Index in kMessageModules, or kMessageModuleCount for a name matching no module, which sorts
    // after all known ones; the name then breaks ties.
    int module;
    std::string name;
    bool operator<(const FileOrder& o) const {
        return std::tie(ctrl, module, name) < std::tie(o.ctrl, o.module, o.name);
    }
};

FileOrder OrderOf(const std::string& name) {
    std::string stem = name.substr(0, name.size() - 4);  // without ".ini"
    FileOrder order{0, zl::kMessageModuleCount, name};
    if (stem.rfind("ctrl_", 0) == 0) {
        order.ctrl = 1;
        stem = stem.substr(5);
    }
    // Everything from the last underscore on is dropped: "ctrl_ZEL_us.ini" gives stem "ZEL" with
    // ctrl 1, so if ZEL sat at index 2 the order would be {1, 2, name}.
    const size_t us = stem.rfind('_');
    if (us != std::string::npos) stem = stem.substr(0, us);
    // No break, so a stem equal to several entries takes the last one's index.
    for (int i = 0; i < zl::kMessageModuleCount; ++i)
        if (stem == zl::kMessageModules[i]) order.module = i;
    return order;
}

// Shortens a line for the report: trailing CR/LF removed, more than 60 UTF-16 units cut to 60 plus
// "...", then converted to UTF-8 with unconvertible characters replaced.
std::string Printable(const std::u16string& line) {
    std::u16string shown = line;
    while (!shown.empty() && (shown.back() == u'\n' || shown.back() == u'\r')) shown.pop_back();
    if (shown.size() > 60) shown = shown.substr(0, 60) + u"...";
    std::string out;
    zp::WideToMultiByte(zp::CP_UTF8, shown, out, zp::ConvertMode::Replace);
    return out;
}

struct Definition {
    std::string file;
    int line;
};

int Check(const std::vector<std::string>& a) {
    if (zel::tool::WantsHelp({a.begin() + 1, a.end()})) {
        std::fputs(kCheckUsage, stdout);
        return 0;
    }
    if (a.size() != 2) return zel::tool::UsageError("catalog", "check takes DIR");
    std::error_code ec;
    std::vector<FileOrder> names;
    // The error_code form never throws; the loop stops at the first error and the check below
    // reports it.
    for (fs::directory_iterator it(a[1], ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Keeps .ini files with a non-empty stem, leaving out names that start with Font.
        if (name.size() < 5 || name.compare(name.size() - 4, 4, ".ini") != 0 || name.rfind("Font", 0) == 0) continue;
        names.push_back(OrderOf(name));
    }
    if (ec) {
        std::fprintf(stderr, "zel catalog: cannot read directory %s: %s\n", a[1].c_str(), ec.message().c_str());
        return 1;
    }
    if (names.empty()) {
        std::fprintf(stderr,
                     "zel catalog: no catalogue file found in %s (a language folder holds files "
                     "such as ZEL_us.ini)\n",
                     a[1].c_str());
        return 1;
    }
    // Sorting gives loading order, so each key's definitions are collected in that order.
    std::sort(names.begin(), names.end());

    int findings = 0;
    std::map<std::string, std::vector<Definition>> keys;
    // The process code page, handed to every ParseCatalogLine call.
    const unsigned cp = zp::GetACP();
    for (const FileOrder& f : names) {
        zl::CatalogTextReader reader;
        const std::string path = (fs::path(a[1]) / f.name).string();
        int why = 0;
        // An unreadable file is a finding of its own, and its keys are absent from the duplicate
        // count.
        if (!reader.Open(path.c_str(), &why)) {
            std::printf("%s: cannot be read (the loader skips it): %s\n", f.name.c_str(),
                        zp::FileErrorText(why));
            ++findings;
            continue;
        }
        std::u16string piece;
        bool continuation = false;
        int lineNo = 1;
        // A line can come in several pieces; only a piece ending in '\n' advances lineNo, and at
        // keeps the number the piece started on.
        while (reader.ReadPiece(piece, &continuation)) {
            const int at = lineNo;
            if (piece.back() == u'\n') ++lineNo;
            zel::CString key, value;
            // Pieces after the first of a long line are not parsed and count as Continuation.
            const zl::CatalogLineKind kind =
                continuation ? zl::CatalogLineKind::Continuation : zl::ParseCatalogLine(piece, key, value, cp);
            if (kind == zl::CatalogLineKind::Entry) {
                keys[key.str()].push_back({f.name, at});
            } else if (kind != zl::CatalogLineKind::Blank && kind != zl::CatalogLineKind::Comment) {
                std::printf("%s:%d: dropped (%s): %s\n", f.name.c_str(), at, zl::CatalogLineKindText(kind),
                            Printable(piece).c_str());
                ++findings;
            }
        }
    }
    // std::map walks keys in sorted order, so duplicates are reported alphabetically by key.
    for (const auto& [key, defs] : keys) {
        if (defs.size() < 2) continue;
        ++findings;
        // defs[0], from the file that loads first, is the one named as winning.
        std::printf("%s: defined %zu times; the text of %s:%d wins; also in", key.c_str(), defs.size(),
                    defs[0].file.c_str(), defs[0].line);
        for (size_t i = 1; i < defs.size(); ++i) std::printf(" %s:%d", defs[i].file.c_str(), defs[i].line);
        std::printf("\n");
    }
    std::printf("%zu file(s), %zu key(s), %d finding(s)\n", names.size(), keys.size(), findings);
    // Any unreadable file, dropped line or duplicate key makes the exit code 1.
    return findings ? 1 : 0;
}

int Run(const std::vector<std::string>& a) {
    // Help and the subcommand name are both looked for in a, whose first element is the
    // subcommand.
    if (a.empty()) return zel::tool::UsageError("catalog", "missing subcommand (get, check); see 'zel catalog --help'");
    if (zel::tool::WantsHelp(a)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (a[0] == "get") return Get(a);
    if (a[0] == "check") return Check(a);
    return zel::tool::UsageError("catalog", "unknown subcommand '" + a[0] + "' (get, check)");
}

zel::tool::Command::Registrar reg{
    {"catalog", "look up message texts and check catalogue files", kUsage, Run}};

}  // namespace
