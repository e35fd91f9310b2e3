// Reading a floor-plan-like DXF drawing of n entities (plan_dxf.h), as text
// and as binary DXF: n = 50,000 and 200,000 (time(4N)/time(N) from the
// pair). Reading n identical and n concentric circles, n = 300 and 1,200.
// BM_ReadDxfPeakMemory reads the 200,000-entity drawing once from a file and
// reports what the read added to the process's resident memory at its peak,
// over the file's size. BM_PlanDomainsFromFile makes the domains of the drawing from
// its file (reading included); its peer BM_PlanOgrinfoSummary runs GDAL's
// `ogrinfo -ro -al -so` on the same file as an external program, when it is
// installed. Both report CPU seconds as their time (this thread's, and the
// peer process's user and system time): the peer is another process, and
// wall time on a loaded machine measures the load.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "plan_dxf.h"
#include "run_seconds.h"
#include "zel/region/MDomainMaker.h"
#include "zel/region/MDxfReader.h"
#include "zel/region/curve_file.h"

namespace {

const std::string& PlanDrawing(int entities) {
    static std::map<int, std::string> cache;
    std::string& s = cache[entities];
    if (s.empty()) s = zel_bench::PlanDxf(entities);
    return s;
}

void BM_ReadPlanDxf(benchmark::State& state) {
    const std::string& text = PlanDrawing(static_cast<int>(state.range(0)));
    int curves = 0;
    for (auto _ : state) {
        zel::lib::MDxfReader reader;
        if (!reader.ReadText(text)) state.SkipWithError(reader.GetError().GetString());
        curves = reader.GetCurves().GetCount();
    }
    state.counters["curves"] = curves;
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ReadPlanDxf)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

// The same drawing saved as binary DXF: decoded into the text of its groups,
// then read as the text is.
void BM_ReadPlanDxfBinary(benchmark::State& state) {
    static std::map<int, std::string> cache;
    std::string& bytes = cache[static_cast<int>(state.range(0))];
    if (bytes.empty()) bytes = zel_bench::PlanBinaryDxf(PlanDrawing(static_cast<int>(state.range(0))));
    int curves = 0;
    for (auto _ : state) {
        zel::lib::MDxfReader reader;
        if (!reader.ReadText(bytes)) state.SkipWithError(reader.GetError().GetString());
        curves = reader.GetCurves().GetCount();
    }
    state.counters["curves"] = curves;
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_ReadPlanDxfBinary)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

// n circles as DXF entities: all the same circle, or around one centre
// with radii 1 + i / n. Reading flattens them and adds the chord points
// other curves ask for; copies of one curve must cost what one does.
const std::string& CirclesDrawing(int n, bool nested) {
    static std::map<std::pair<int, bool>, std::string> cache;
    std::string& s = cache[{n, nested}];
    if (!s.empty()) return s;
    s = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < n; ++i) {
        char radius[32];
        std::snprintf(radius, sizeof radius, "%.17g", nested ? 1 + double(i) / n : 1.0);
        s += "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n";
        s += radius;
        s += '\n';
    }
    s += "0\nENDSEC\n0\nEOF\n";
    return s;
}

void ReadCircles(benchmark::State& state, bool nested) {
    const std::string& text = CirclesDrawing(static_cast<int>(state.range(0)), nested);
    int points = 0;
    for (auto _ : state) {
        zel::lib::MDxfReader reader;
        if (!reader.ReadText(text)) state.SkipWithError(reader.GetError().GetString());
        points = 0;
        for (const auto& c : reader.GetCurves()) points += c.points.GetCount();
    }
    state.counters["points"] = points;
}
void BM_ReadIdenticalCirclesDxf(benchmark::State& state) { ReadCircles(state, false); }
void BM_ReadConcentricCirclesDxf(benchmark::State& state) { ReadCircles(state, true); }
BENCHMARK(BM_ReadIdenticalCirclesDxf)->Arg(300)->Arg(1200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadConcentricCirclesDxf)->Arg(300)->Arg(1200)->Unit(benchmark::kMillisecond);

long PeakKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// The plan drawing of n entities written to a file under /tmp, once per n;
// empty when it cannot be written.
const std::string& PlanFile(int entities) {
    static std::map<int, std::string> files;
    std::string& path = files[entities];
    if (!path.empty()) return path;
    char name[] = "/tmp/zel_bench_plan_XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return path;
    const std::string text = zel_bench::PlanDxf(entities);
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    if (ok) {
        path = name;
        static struct Remover {
            ~Remover() {
                for (const auto& [n, f] : files) unlink(f.c_str());
            }
        } remover;
    } else {
        unlink(name);
    }
    return path;
}


long FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return static_cast<long>(in.tellg());
}

void BM_ReadDxfPeakMemory(benchmark::State& state) {
    // Read from a file, as hosts read drawings: the reader holds the text
    // itself, so 1 is the least possible.
    const std::string& path = PlanFile(static_cast<int>(state.range(0)));
    if (path.empty()) {
        state.SkipWithError("cannot write the drawing to /tmp");
        return;
    }
    const double bytes = static_cast<double>(FileBytes(path));
    for (auto _ : state) {
        // Resets the peak to what is resident now.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = PeakKb();
        zel::lib::MDxfReader reader;
        if (!reader.ReadFile(path.c_str())) state.SkipWithError(reader.GetError().GetString());
        // What the read added at its peak: the text it reads is part of it,
        // whatever the process held before (other benchmarks' drawings).
        const double peak = static_cast<double>(PeakKb() - before) * 1024;
        state.counters["peak_over_file"] = peak / bytes;
        state.counters["start_over_file"] = static_cast<double>(before) * 1024 / bytes;
        state.counters["file_MB"] = bytes / 1e6;
    }
}
BENCHMARK(BM_ReadDxfPeakMemory)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PlanDomainsFromFile(benchmark::State& state) {
    const std::string& path = PlanFile(static_cast<int>(state.range(0)));
    if (path.empty()) {
        state.SkipWithError("cannot write the drawing to /tmp");
        return;
    }
    int domains = 0;
    for (auto _ : state) {
        const double start = zel_bench::ThreadCpuSeconds();
        zel::lib::MDxfReader reader;
        if (!reader.ReadFile(path.c_str())) state.SkipWithError(reader.GetError().GetString());
        zel::lib::MDomainMaker maker;
        zel::lib::add_curves(maker, reader.GetCurves());
        maker.MakeDomain();
        domains = maker.GetResultSurf().GetCount();
        state.SetIterationTime(zel_bench::ThreadCpuSeconds() - start);
    }
    state.counters["domains"] = domains;
}
BENCHMARK(BM_PlanDomainsFromFile)
    ->Arg(50000)
    ->Arg(200000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_PlanOgrinfoSummary(benchmark::State& state) {
    const std::string& path = PlanFile(static_cast<int>(state.range(0)));
    const char* const program = "/usr/bin/ogrinfo";
    if (path.empty() || access(program, X_OK) != 0) {
        state.SkipWithError("no drawing file, or ogrinfo is not installed");
        return;
    }
    for (auto _ : state) {
        posix_spawn_file_actions_t io;
        posix_spawn_file_actions_init(&io);
        posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
        char* argv[] = {const_cast<char*>("ogrinfo"), const_cast<char*>("-ro"),
                        const_cast<char*>("-al"), const_cast<char*>("-so"),
                        const_cast<char*>(path.c_str()), nullptr};
        pid_t pid = 0;
        int status = 0;
        rusage use{};
        if (posix_spawn(&pid, program, &io, nullptr, argv, environ) != 0 ||
            wait4(pid, &status, 0, &use) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0)
            state.SkipWithError("ogrinfo failed");
        state.SetIterationTime(static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                               1e-6 * static_cast<double>(use.ru_utime.tv_usec +
                                                          use.ru_stime.tv_usec));
        posix_spawn_file_actions_destroy(&io);
    }
}
BENCHMARK(BM_PlanOgrinfoSummary)
    ->Arg(50000)
    ->Arg(200000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
