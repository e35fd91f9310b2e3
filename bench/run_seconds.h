// Thread CPU seconds per run of each benchmark of a program, collected while
// the console reporter prints them, for the tables a program prints after
// its runs.
#pragma once
#include <benchmark/benchmark.h>

#include <time.h>

#include <map>
#include <string>
#include <vector>

namespace zel_bench {

// This thread's processor seconds so far, for benchmarks that time a part
// of each iteration themselves (UseManualTime).
inline double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Benchmark run name -> mean thread CPU seconds per iteration.
inline std::map<std::string, double>& Seconds() {
    static std::map<std::string, double> s;
    return s;
}

class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred && r.iterations > 0)
                Seconds()[r.benchmark_name()] = r.GetAdjustedCPUTime() * 1e-3;
        ConsoleReporter::ReportRuns(runs);
    }
};

// Runs the benchmarks the command line selects with the collector; false
// when the command line has arguments the library does not know.
inline bool RunCollecting(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}

}  // namespace zel_bench
