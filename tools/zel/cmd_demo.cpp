// zel demo: a walk through the library on the shipped samples, one section
// per subsystem, writing its files (pictures, settings) to one directory.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "command.h"
#include "domains.h"
#include "svg.h"
#include "zel/message/CMSGInfoImpl.h"
#include "zel/message/MMSGParser.h"
#include "zel/message/modules.h"
#include "zel/option/MOPTDATA.h"
#include "zel/option/MOptionData.h"
#include "zel/option/MOptionRWImplFile.h"
#include "zel/platform/file.h"
#include "zel/platform/process.h"
#include "zel/platform/timer.h"
#include "zel/process/MProcessCommunicator.h"
#include "zel/process/MProcessMgr.h"
#include "zel/profile/MProfileMgr.h"
#include "zel/region/MRgn.h"
#include "zel/region/polygon_text.h"
#include "zel/unit/MUnitCtrl.h"

namespace {

namespace fs = std::filesystem;
using zel::lib::MRgn;

const char kUsage[] =
    "usage: zel demo [--out DIR] [--samples DIR]\n"
    "\n"
    "Walks through the library on the shipped samples, section by section:\n"
    "one message key in English and Korean, a force and a stress converted\n"
    "between two unit systems with their labels, the domains of a drawing (a\n"
    "curve file and a DXF plate) printed and drawn to SVG, the plate meshed into\n"
    "6-node triangles and drawn, a polygon cut into triangles and drawn to SVG,\n"
    "a console program run through the process manager with its progress\n"
    "texts and exit code, a settings file written and read back, and\n"
    "profiled sections with their report.\n"
    "\n"
    "options:\n"
    "  --out DIR      where the demo writes its files (created when missing;\n"
    "                 default: a new directory zel-demo-<time> in the current one)\n"
    "  --samples DIR  the sample files (default: the installed ones, share/zel/samples\n"
    "                 of zel's prefix, else samples/ of the source tree)\n"
    "\n"
    "exit status: 0 every section ran, 1 a section failed or the output\n"
    "directory cannot be made, 2 bad arguments.\n";

// Prints an empty line and the heading, e.g. Section(3, "x") gives "== 3. x ==".
void Section(int n, const char* title) { std::printf("\n== %d. %s ==\n", n, title); }

// ---- the domains of a drawing ----

bool Domains(const fs::path& samples, const fs::path& out) {
    // The sample names are fixed; a missing file fails the section through the error text of
    // BuildDrawingDomains.
    const fs::path file = samples / "drawing_plate_with_hole.txt";
    zel::tool::DrawingDomains d;
    std::string error;
    // Default DrawingOptions: no layer filter is set for the curve file.
    if (!zel::tool::BuildDrawingDomains(file, {}, d, error)) {
        std::fprintf(stderr, "zel demo: %s: %s\n", file.c_str(), error.c_str());
        return false;
    }
    std::printf("%s: a plate with a round hole, a web and a curved rib\n", file.filename().c_str());
    zel::tool::PrintDomains(stdout, d, "  ");
    std::printf(
        "(curve ids of each loop; + walked from the curve's first point to its last,\n"
        " - the other way; outer loops counter-clockwise, holes clockwise)\n");
    const fs::path svg = out / "domains.svg";
    if (!zel::tool::WriteDomainSvg(svg, d)) {
        std::fprintf(stderr, "zel demo: cannot write %s\n", svg.c_str());
        return false;
    }
    std::printf("drawn to %s\n", svg.c_str());

    // The same from a DXF drawing, its outline layer only.
    const fs::path dxf = samples / "plate.dxf";
    zel::tool::DrawingOptions options;
    // Only the OUTLINE layer of the DXF becomes domains.
    options.layers = {"OUTLINE"};
    zel::tool::DrawingDomains plate;
    if (!zel::tool::BuildDrawingDomains(dxf, options, plate, error)) {
        std::fprintf(stderr, "zel demo: %s: %s\n", dxf.c_str(), error.c_str());
        return false;
    }
    std::printf(
        "\n%s, layer OUTLINE: a plate with four bolt holes (one block inserted\n"
        "four times), a bore and a slot, curves named by entity type and handle\n",
        dxf.filename().c_str());
    zel::tool::PrintDomains(stdout, plate, "  ");
    const fs::path plateSvg = out / "plate.svg";
    if (!zel::tool::WriteDomainSvg(plateSvg, plate)) {
        std::fprintf(stderr, "zel demo: cannot write %s\n", plateSvg.c_str());
        return false;
    }
    std::printf("drawn to %s\n", plateSvg.c_str());

    // The plate meshed: 6-node triangles of at least 28 degrees, their
    // mid-side nodes on the arcs, every side on a drawn curve tagged with it.
    zel::tool::MeshSettings settings;
    // Triangles of at least 28 degrees; order 2 gives the 6-node triangles the printout and legend
    // name.
    settings.minAngle = 28;
    settings.order = 2;
    zel::lib::MMesh mesh;
    zel::tool::MeshOutcome outcome;
    if (!zel::tool::MeshDomains(plate, settings, mesh, outcome, error)) {
        std::fprintf(stderr, "zel demo: %s: %s\n", dxf.c_str(), error.c_str());
        return false;
    }
    std::printf("\nthe plate meshed (minimum angle 28 degrees, 6-node triangles):\n");
    zel::tool::PrintMeshOutcome(stdout, plate, settings, mesh, outcome, "  ");
    const fs::path meshSvg = out / "plate-mesh.svg";
    // The legend, built from the same settings and outcome, is drawn into the mesh picture.
    if (!zel::tool::WriteMeshSvg(meshSvg, plate, mesh,
                                 {zel::tool::MeshLegend(settings, outcome)})) {
        std::fprintf(stderr, "zel demo: cannot write %s\n", meshSvg.c_str());
        return false;
    }
    std::printf("drawn to %s\n", meshSvg.c_str());
    // Beyond the writes, success needs geometry in the curve drawing, exactly seven geometry
    // entries in the plate and at least one triangle, tying the section to the shipped samples.
    return d.geometry.GetCount() > 0 && plate.geometry.GetCount() == 7 && outcome.report.triangles > 0;
}

// ---- a polygon cut into triangles ----

bool Triangulation(const fs::path& samples, const fs::path& out) {
    const fs::path file = samples / "polygon_comb.txt";
    std::string text;
    int why = 0;
    // The read is capped at kMaxPolygonTextBytes; why carries the reason shown by FileErrorText.
    if (!zel::platform::ReadFileBytes(file.c_str(), text, zel::lib::kMaxPolygonTextBytes, &why)) {
        std::fprintf(stderr, "zel demo: cannot read %s: %s\n", file.c_str(),
                     zel::platform::FileErrorText(why));
        return false;
    }
    std::vector<MRgn::tagPOINT> pts;
    int line = 0;
    zel::CString error;
    // On failure, line names the line of the text that could not be parsed.
    if (!zel::lib::parse_polygon_text(text, pts, line, error)) {
        std::fprintf(stderr, "zel demo: %s:%d: %s\n", file.c_str(), line, error.GetString());
        return false;
    }
    MRgn rgn;
    // A polygon CreatePolygonRgn rejects fails the section before anything is drawn.
    if (!rgn.CreatePolygonRgn(pts.data(), static_cast<int>(pts.size()))) {
        std::fprintf(stderr, "zel demo: %s: the polygon cannot be triangulated\n", file.c_str());
        return false;
    }
    MRgn::tagRECT b;
    rgn.GetRgnBound(&b);
    std::printf("%s: %zu vertices, bounds (%g, %g) - (%g, %g)\n", file.filename().c_str(),
                pts.size(), b.minx, b.miny, b.maxx, b.maxy);
    const auto& tris = rgn.GetTriangles();
    // A simple polygon of n vertices gives n - 2 triangles, e.g. 10 vertices give 8; only the
    // first three are listed.
    std::printf("ear clipping gives %zu triangles (n - 2 for a simple polygon), the first three:\n",
                tris.size());
    for (size_t i = 0; i < tris.size() && i < 3; ++i)
        std::printf("  (%g, %g) (%g, %g) (%g, %g)\n", tris[i].a.x, tris[i].a.y, tris[i].b.x,
                    tris[i].b.y, tris[i].c.x, tris[i].c.y);
    // Fixed probe points; whether each is inside depends on the shape in polygon_comb.txt and is
    // printed, not checked.
    const MRgn::tagPOINT probes[] = {{0.5, 3}, {1.5, 3}, {1.5, 0.5}};
    for (const auto& p : probes)
        std::printf("  point (%g, %g) is %s\n", p.x, p.y, rgn.PtInRegion(p) ? "inside" : "outside");
    const fs::path svg = out / "triangulation.svg";
    if (!zel::tool::WriteTriangulationSvg(svg, pts, rgn)) {
        std::fprintf(stderr, "zel demo: cannot write %s\n", svg.c_str());
        return false;
    }
    std::printf("drawn to %s\n", svg.c_str());
    return true;
}

// ---- a console program through the process manager ----

class DemoCommunicator : public zel::lib::MProcessCommunicator {
public:
    // Set once a message starting with "!Exit:" arrives; the wait loops in ConsoleProgram poll it.
    bool ended = false;
    int OnProcessMsg(const char* text) override {
        std::string s = text;
        // A trailing CR from the progress texts would send the cursor back over the printed line,
        // so one is removed.
        if (!s.empty() && s.back() == '\r') s.pop_back();
        std::printf("  received: %s\n", s.c_str());
        std::fflush(stdout);
        if (s.rfind("!Exit:", 0) == 0) ended = true;
        return 0;
    }
};

bool ConsoleProgram() {
    // The console program is this executable's scripted "process emit": a
    // line, a progress counter overwritten in place with CR, a line on
    // standard error and an exit code.
    char self[4096];
    // readlink writes no terminator, hence the byte kept free and the assignment after the check.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        std::fprintf(stderr, "zel demo: cannot find the zel executable: %s\n",
                     std::strerror(errno));
        return false;
    }
    self[n] = '\0';
    // Each keyword is followed by its argument; "\\r" in the source is a backslash and an r,
    // passed on as text.
    const std::vector<std::string> args = {"process", "emit",
                                           "line",    "solver started",
                                           "raw",     "step 1 of 3\\r",
                                           "sleep",   "50",
                                           "raw",     "step 2 of 3\\r",
                                           "sleep",   "50",
                                           "raw",     "step 3 of 3\\r",
                                           "line",    "",
                                           "err",     "warning: mesh is coarse",
                                           "line",    "solver finished",
                                           "exit",    "3"};
    // Run takes the arguments as one command-line string.
    const std::string argText = zel::platform::JoinCommandLine(args);
    std::printf("running: zel %s\n", argText.c_str());
    DemoCommunicator comm;
    comm.SetSelfDelete(0);
    // rc only tells whether the start failed; the program's exit code comes later as an "!Exit:"
    // message.
    const int rc =
        zel::lib::MProcessMgr::Instance()->Run(self, argText.c_str(), "", 0, 1, &comm, 0);
    if (rc != 0) {
        std::fprintf(stderr, "zel demo: the process manager cannot start %s (%d)\n", self, rc);
        return false;
    }
    // Messages are pumped in 50 ms slices until the exit message sets ended or 30 s pass.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!comm.ended && std::chrono::steady_clock::now() < deadline)
        zel::platform::PumpMessages(50);
    if (!comm.ended) {
        std::fprintf(stderr, "zel demo: the console program did not end within 30 s\n");
        // After a timeout the program is sent "!Stop", and the loop below then waits with no
        // deadline for its exit message.
        comm.SendMsg("!Stop");
        while (!comm.ended) zel::platform::PumpMessages(50);
        return false;
    }
    std::printf(
        "progress texts after the first come as \"!Same:\" updates of the line;\n"
        "\"!Exit:3\" is the program's exit code\n");
    return true;
}

// ---- a settings file written and read back ----

class ViewOptions : public zel::lib::MOptionData {
public:
    // Four option values, each given a name and starting value in InitOption.
    MOPTBOOL grid;
    MOPTINT level;
    MOPTDOUBLE scale;
    MOPTSTRING title;

    // Registration happens at construction, so every ViewOptions starts with Grid 0, Level 1,
    // Scale 1.0 and Title "untitled".
    ViewOptions() { InitOption(); }
    void InitOption() override {
        grid.SetData("Grid", 0);
        level.SetData("Level", 1);
        scale.SetData("Scale", 1.0);
        title.SetData("Title", "untitled");
        RegOption(&grid);
        RegOption(&level);
        RegOption(&scale);
        RegOption(&title);
    }
    zel::CString GetName() const override { return "View"; }
    void Print(const char* label) {
        std::printf("%s: Grid=%s Level=%d Scale=%g Title=\"%s\"\n", label,
                    static_cast<int>(grid) ? "on" : "off", static_cast<int>(level),
                    static_cast<double>(scale), zel::CString(title).GetString());
    }
};

bool Settings(const fs::path& out) {
    const zel::CString dir(out.string()), name("demo-settings.cfg");
    {
        // The block ends view and rw before the file is read back; with write-back on destroy
        // turned off, the explicit Save is the one write whose failure is checked.
        ViewOptions view;
        view.grid = 1;
        view.level = 3;
        view.scale = 0.25;
        view.title = zel::CString("bridge deck");
        view.Print("written");
        zel::lib::MOptionRWImplFile rw(dir, name);
        rw.SetWriteBackOnDestroy(false);
        view.IOData(&rw, zel::lib::MOptionData::OPTION_WRITE);
        if (!rw.Save()) {
            std::fprintf(stderr, "zel demo: cannot write %s/%s\n", out.c_str(), name.GetString());
            return false;
        }
    }
    // The raw text is read separately to show exactly what Save wrote.
    const fs::path file = out / name.GetString();
    std::string text;
    if (!zel::platform::ReadFileBytes(file.c_str(), text,
                                      zel::lib::MOptionRWImplFile::kMaxFileBytes)) {
        std::fprintf(stderr, "zel demo: cannot read %s back\n", file.c_str());
        return false;
    }
    std::printf("%s holds:\n", file.c_str());
    // Splits on '\n', printing a last line without one too; a trailing CR from CRLF endings is
    // removed before printing.
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string l = text.substr(start, end - start);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        std::printf("  | %s\n", l.c_str());
        start = end + 1;
    }
    // A fresh object, so the first Print shows the starting values before the read replaces them.
    ViewOptions back;
    back.Print("defaults");
    zel::lib::MOptionRWImplFile rw(dir, name);
    rw.SetWriteBackOnDestroy(false);
    back.IOData(&rw, zel::lib::MOptionData::OPTION_READ);
    back.Print("read back");
    // Only Level and Scale are compared; 0.25 is exact in binary, so == holds when the file text
    // reads back as 0.25.
    return static_cast<int>(back.level) == 3 && static_cast<double>(back.scale) == 0.25;
}

// ---- catalogue ----

// Looks one key up in the English (0) and Korean (1) catalogues shipped
// under samples/Language.
bool Catalogue(const fs::path& samples) {
    const char* key = "ZEL_FILE_OPEN_ERROR";
    // The samples folder, with a trailing '/', stands as the program directory whose Language
    // folder holds the catalogues.
    zel::CString programPath((samples.string() + "/").c_str());
    std::vector<zel::CString> modules(std::begin(zel::lib::kMessageModules),
                                      std::end(zel::lib::kMessageModules));
    bool ok = true;
    const struct {
        int language;
        const char* name;
    } languages[] = {{0, "English"}, {1, "Korean"}};
    for (const auto& l : languages) {
        zel::CStringArray files;
        zel::CString font;
        CMSGInfoImpl::GetCatalogueFiles(programPath, l.language, modules, files, font);
        zel::lib::MMSGParser parser;
        for (const zel::CString& f : files) parser.AddPath(f);
        parser.SetFontPath(font);
        parser.Load();
        // Presence is judged by the loaded table; the text is printed either way.
        const bool found = parser.GetMessageTable().count(zel::CString(key)) != 0;
        std::printf("%-8s %s = \"%s\"\n", l.name, key, parser.GetValue(key).GetString());
        // Both languages are always looked up and printed; the section fails if either lacks the
        // key.
        ok = ok && found;
    }
    return ok;
}

// ---- units ----

// A force and a stress entered in the N-mm system and shown in the lbf-ft one.
bool Units() {
    // Quantity codes are passed to MUnitCtrl as they stand; the labels printed come from
    // GetUnitSystem.
    struct Quantity {
        int code;
        double value;
        const char* what;
    } quantities[] = {{2, 12.5, "force"}, {17, 235.0, "stress"}};
    // System 0 is where the values are entered, system 3 where they are shown.
    const int from = 0, to = 3;
    for (const Quantity& q : quantities) {
        // A fresh controller per quantity, so each starts again from system from.
        zel::lib::MUnitCtrl c(nullptr);
        c.Initialize(from);
        zel::CString fromLabel, toLabel;
        c.GetUnitSystem(q.code, fromLabel);
        // Labels are read before and after the switch to system to, and the conversion is asked
        // for after it.
        c.SetUnitSystemType(to, 0);
        c.GetUnitSystem(q.code, toLabel);
        const double converted = c.ConvertUnitDataPrevious(q.code, q.value);
        std::printf("%-7s %g %s (system %d) = %.6g %s (system %d)\n", q.what, q.value,
                    fromLabel.GetString(), from, converted, toLabel.GetString(), to);
        // !(converted > 0) also fails on NaN, which converted <= 0 would let through.
        if (fromLabel.IsEmpty() || toLabel.IsEmpty() || !(converted > 0)) return false;
    }
    return true;
}

// ---- profiling ----

double Work(int n) {
    double sum = 0;
    // i is squared as a double: for n = 400000, i * i reaches 1.6e11, beyond the range of int.
    for (int i = 1; i <= n; ++i) sum += 1.0 / (static_cast<double>(i) * i);
    return sum;
}

struct ReportLines : zel::prf::MProfilePrinterAdaptor {
    // Counts the report lines so Profiling can check how many were printed.
    int lines = 0;
    void PrintLine(const char* text) override {
        std::printf("  | %s\n", text);
        ++lines;
    }
};

// Two sections measured with scoped profilers and their report printed.
bool Profiling() {
    using zel::prf::MProfileMgr;
    // Clear, enable, then start, so the report holds only what this function measures; the tail
    // undoes each step in reverse.
    MProfileMgr::ClearProfileDataST();
    MProfileMgr::EnableProfilingST(1);
    MProfileMgr::StartProfilingST();
    double sum = 0;
    for (int k = 0; k < 5; ++k) {
        // outer is built first and destroyed last in each pass, so "assemble" spans both Work
        // calls while "solve" spans only the second.
        zel::prf::MProfiler outer(__FILE_NAME__, __LINE__, "assemble");
        sum += Work(200000);
        zel::prf::MProfiler inner(__FILE_NAME__, __LINE__, "solve");
        sum += Work(400000);
    }
    ReportLines report;
    // The report is printed while profiling still runs, before the stop and clear below.
    MProfileMgr::PrintST(&report);
    MProfileMgr::StopProfilingST();
    MProfileMgr::EnableProfilingST(0);
    MProfileMgr::ClearProfileDataST();
    std::printf("(sum %.6f; each line: source(line) section : calls, seconds)\n", sum);
    // The section passes only when the report printed exactly three lines.
    return report.lines == 3;
}

// ---- driver ----

fs::path NewOutputDir() {
    // %Y%m%d-%H%M%S fills 15 characters, well inside 32.
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    fs::path base = fs::current_path() / (std::string("zel-demo-") + stamp);
    fs::path dir = base;
    // A taken name gets -2, -3 and so on appended to the base until a free one turns up.
    for (int k = 2; fs::exists(dir); ++k) dir = base.string() + "-" + std::to_string(k);
    return dir;
}

int Run(const std::vector<std::string>& args) {
    fs::path out, samples = zel::tool::SamplesDirectory();
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--out" || args[i] == "--samples") {
            // A missing or empty value is a usage error rather than falling back to the default.
            if (i + 1 >= args.size() || args[i + 1].empty())
                return zel::tool::UsageError("demo", args[i] + " needs a directory");
            // The option name picks which path the next argument fills; a repeated option
            // overwrites the earlier value.
            fs::path& target = args[i] == "--out" ? out : samples;
            target = args[++i];
        } else {
            return zel::tool::UsageError("demo", "unexpected argument '" + args[i] + "'");
        }
    }
    std::error_code ec;
    if (!fs::is_directory(samples, ec)) {
        std::fprintf(stderr, "zel demo: no samples at %s (give --samples DIR)\n", samples.c_str());
        return 1;
    }
    if (out.empty()) out = NewOutputDir();
    // Recorded before creating it, so the cleanup below never removes a directory that was already
    // there.
    const bool existed = fs::exists(out, ec);
    fs::create_directories(out, ec);
    // create_directories reports no error when the path exists, so an existing plain file is
    // caught by is_directory.
    if (ec || !fs::is_directory(out)) {
        std::fprintf(stderr, "zel demo: cannot make the directory %s: %s\n", out.c_str(),
                     ec ? ec.message().c_str() : "not a directory");
        return 1;
    }
    // Made absolute once so every message shows the full path.
    out = fs::absolute(out);
    std::printf("zel demo: writing files to %s\n", out.c_str());

    // Counts failed sections; each section runs even when an earlier one failed.
    int failed = 0;
    Section(1, "one message key in two languages");
    failed += !Catalogue(samples);
    Section(2, "a force and a stress in two unit systems");
    failed += !Units();
    Section(3, "the domains of a drawing");
    failed += !Domains(samples, out);
    Section(4, "a polygon cut into triangles");
    failed += !Triangulation(samples, out);
    Section(5, "a console program through the process manager");
    failed += !ConsoleProgram();
    Section(6, "a settings file written and read back");
    failed += !Settings(out);
    Section(7, "profiled sections and their report");
    failed += !Profiling();

    // A failed demo that wrote nothing leaves no empty folder behind.
    if (failed && !existed && fs::is_empty(out, ec) && fs::remove(out, ec)) {
        // Reached only when the folder was removed; a failed removal falls through to the general
        // report below.
        std::printf("\nzel demo: some sections failed; no files were written\n");
        return 1;
    }
    std::printf("\nzel demo: %s; files are in %s\n",
                failed ? "some sections failed" : "all sections ran", out.c_str());
    return failed ? 1 : 0;
}

// Constructed at namespace scope, so demo is registered with its summary, usage text and Run
// during static initialization.
zel::tool::Command::Registrar reg{
    {"demo", "walk through the library on the shipped samples", kUsage, Run}};

}  // namespace
