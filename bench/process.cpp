// Console output through the process manager: a shell pipeline writes lines
// of 100 characters (4 MiB and 50 MB in all), and MProcessMgr hands them to a
// communicator that only counts them; the peer reads the same program's
// output straight from its pipe (ChildProcess::Read). Wall-clock time, since
// the work is spread over the program, the worker thread and the pumping one.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "zel/platform/process.h"
#include "zel/platform/timer.h"
#include "zel/process/MProcessCommunicator.h"
#include "zel/process/MProcessMgr.h"

namespace {

std::string Generator(int64_t bytes) {
    return zel::platform::JoinCommandLine(
        {"-c", "head -c " + std::to_string(bytes) + " /dev/zero | tr '\\0' x | fold -w 100"});
}

struct Counter : zel::lib::MProcessCommunicator {
    int64_t bytes = 0;
    bool ended = false;
    Counter() { SetSelfDelete(0); }
    int OnProcessMsg(const char* text) override {
        if (std::strncmp(text, "!Exit:", 6) == 0)
            ended = true;
        else
            bytes += static_cast<int64_t>(std::strlen(text));
        return 0;
    }
};

void BM_ProcessMgrOutput(benchmark::State& state) {
    const std::string args = Generator(state.range(0));
    for (auto _ : state) {
        Counter c;
        if (zel::lib::MProcessMgr::Instance()->Run("/bin/sh", args.c_str(), "", 0, 1, &c, 0) != 0) {
            state.SkipWithError("cannot run /bin/sh");
            return;
        }
        while (!c.ended) zel::platform::PumpMessages(50);
        // Every line's LF arrives as a CR; the last line has no line end.
        if (c.bytes != state.range(0) + (state.range(0) - 1) / 100) {
            state.SkipWithError("bytes were lost");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_PipeOutput(benchmark::State& state) {
    const std::string args = Generator(state.range(0));
    std::vector<char> buffer(65536);
    for (auto _ : state) {
        zel::platform::ChildProcess child;
        if (child.Start("/bin/sh", args.c_str(), "") != 0) {
            state.SkipWithError("cannot run /bin/sh");
            return;
        }
        int64_t bytes = 0;
        for (long n; (n = child.Read(buffer.data(), buffer.size(), 1000)) != 0;)
            if (n > 0) bytes += n;
        uint32_t code;
        child.Wait(-1, code);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_ProcessMgrOutput)->Arg(4 << 20)->Arg(50000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PipeOutput)->Arg(4 << 20)->Arg(50000000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
