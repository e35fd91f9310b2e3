// Writes the floor-plan DXF drawing of plan_dxf.h to a file, for measuring
// whole programs on it (peak memory, time beside other readers of DXF):
//   bench_write_plan_dxf FILE [ENTITIES]   (default 200,000 entities)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "plan_dxf.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s FILE [ENTITIES]\n", argv[0]);
        return 2;
    }
    const long entities = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 200000;
    if (entities < 6 || entities > 20000000) {
        std::fprintf(stderr, "ENTITIES must be from 6 to 20000000\n");
        return 2;
    }
    const std::string text = zel_bench::PlanDxf(static_cast<int>(entities));
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    std::printf("%s: %ld entities, %zu bytes\n", argv[1], entities, text.size());
    return 0;
}
