// Settings file: loading and writing back a 10,000-entry file, against
// reading the same bytes, and (when its header is installed) the same file
// parsed by inih.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "zel/option/MOptionRWImplFile.h"

#ifdef ZEL_BENCH_INIH
#include <ini.h>
#endif

namespace {

// Creates one private temporary directory on first call and reuses it for every benchmark; if
// mkdtemp fails, it falls back to /tmp.
const std::string& Dir() {
    static std::string dir = [] {
        char tmpl[] = "/tmp/zel-bench-options-XXXXXX";
        // mkdtemp fills in the XXXXXX of tmpl in place and returns null on failure.
        const char* d = mkdtemp(tmpl);
        return std::string(d ? d : "/tmp");
    }();
    return dir;
}

// 100 categories of 100 entries.
void MakeFile(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    // 100 categories of 100 keys make the 10,000 entries that each benchmark reports as items;
    // every line ends in CRLF.
    for (int c = 0; c < 100; ++c) {
        out << "[ Category" << c << " ]\r\n";
        // For example, category 3, key 7 writes "Key7 = value 307".
        for (int k = 0; k < 100; ++k) out << "Key" << k << " = value " << c * 100 + k << "\r\n";
        out << "\r\n";
    }
}

void BM_ReadBytes(benchmark::State& state) {
    const std::string path = Dir() + "/settings.cfg";
    MakeFile(path);
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        benchmark::DoNotOptimize(s.str().size());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_Load(benchmark::State& state) {
    // The file is rewritten before timing, so each benchmark starts from the same bytes.
    MakeFile(Dir() + "/settings.cfg");
    for (auto _ : state) {
        zel::lib::MOptionRWImplFile rw(zel::CString(Dir()), "settings.cfg");
        // BM_LoadAndWriteBack omits this call, so the gap between the two times is what
        // destruction adds.
        rw.SetWriteBackOnDestroy(false);
        benchmark::DoNotOptimize(rw.GetCategories().size());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_LoadAndWriteBack(benchmark::State& state) {
    MakeFile(Dir() + "/settings.cfg");
    for (auto _ : state) {
        // Both construction and destruction of rw fall inside the timed loop.
        zel::lib::MOptionRWImplFile rw(zel::CString(Dir()), "settings.cfg");
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

#ifdef ZEL_BENCH_INIH
// inih calls this once per key; returning nonzero lets parsing continue.
int Count(void* user, const char*, const char*, const char*) {
    ++*static_cast<int*>(user);
    return 1;
}

void BM_Inih(benchmark::State& state) {
    const std::string path = Dir() + "/settings.cfg";
    MakeFile(path);
    for (auto _ : state) {
        int n = 0;
        ini_parse(path.c_str(), Count, &n);
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
#endif

}  // namespace

BENCHMARK(BM_ReadBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndWriteBack)->Unit(benchmark::kMillisecond);
#ifdef ZEL_BENCH_INIH
BENCHMARK(BM_Inih)->Unit(benchmark::kMillisecond);
#endif
