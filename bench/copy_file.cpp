// File copy: MFileCtrl::CopyFileA (64 KiB blocks) against a byte-at-a-time
// stdio copy and std::filesystem::copy_file, on files of 64 KiB to 16 MiB in
// a scratch folder under the working directory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "zel/util/MFileCtrl.h"

namespace {

namespace fs = std::filesystem;

// Scratch folder for the copies, made on first use and removed with its contents at exit; sources
// are built per size and the one target is shared by every benchmark.
struct Scratch {
    // The process id in the name keeps two runs in the same working directory apart.
    fs::path dir = fs::current_path() / ("bench_copy_file_" + std::to_string(::getpid()));
    Scratch() { fs::create_directories(dir); }
    ~Scratch() {
        // The error_code overload of remove_all reports a failure in ec instead of throwing from
        // the destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Writes the source for a size only when its file is missing, so each size is written once per
    // run and reused by all three benchmarks; each byte is the low 8 bits of an mt19937 draw
    // seeded with 1.
    std::string Source(int64_t bytes) {
        std::string path = (dir / ("src_" + std::to_string(bytes))).string();
        if (!fs::exists(path)) {
            std::string data(static_cast<size_t>(bytes), '\0');
            std::mt19937 rng(1);
            for (char& c : data) c = static_cast<char>(rng());
            std::ofstream(path, std::ios::binary) << data;
        }
        return path;
    }
    // Every benchmark writes this same path, overwriting the previous copy.
    std::string Target() const { return (dir / "dst").string(); }
};

// A function-local static, built on first use and destroyed at exit after all runs, which is when
// the folder goes away.
Scratch& TheScratch() {
    static Scratch s;
    return s;
}

// The simple peer: one byte at a time through stdio.
int CopyBytewise(const char* source, const char* target) {
    FILE* in = std::fopen(source, "rb");
    if (!in) return 0;
    FILE* out = std::fopen(target, "wb");
    if (!out) {
        std::fclose(in);
        return 0;
    }
    // c is an int so that EOF stays distinct from a 0xFF byte.
    int c;
    while ((c = std::fgetc(in)) != EOF) std::fputc(c, out);
    std::fclose(in);
    std::fclose(out);
    return 1;
}

void BM_CopyFileA(benchmark::State& state) {
    std::string src = TheScratch().Source(state.range(0)), dst = TheScratch().Target();
    for (auto _ : state) benchmark::DoNotOptimize(zel::lib::MFileCtrl::CopyFileA(src.c_str(), dst.c_str()));
    // Bytes per iteration are the source size, so the library reports throughput.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_CopyBytewise(benchmark::State& state) {
    std::string src = TheScratch().Source(state.range(0)), dst = TheScratch().Target();
    for (auto _ : state) benchmark::DoNotOptimize(CopyBytewise(src.c_str(), dst.c_str()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_FilesystemCopy(benchmark::State& state) {
    std::string src = TheScratch().Source(state.range(0)), dst = TheScratch().Target();
    for (auto _ : state)
        benchmark::DoNotOptimize(fs::copy_file(src, dst, fs::copy_options::overwrite_existing));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

}  // namespace

// Range with its default multiplier of 8 runs 64 KiB, 512 KiB, 4 MiB and 16 MiB.
BENCHMARK(BM_CopyFileA)->Range(64 << 10, 16 << 20);
BENCHMARK(BM_CopyBytewise)->Range(64 << 10, 16 << 20);
BENCHMARK(BM_FilesystemCopy)->Range(64 << 10, 16 << 20);
