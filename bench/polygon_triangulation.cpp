// Polygon triangulation: MRgn's ear clipping (grid-accelerated ear test)
// against the textbook loop that scans every active point for each candidate
// ear, on convex, star-shaped and comb-shaped polygons of 1,000 to 100,000
// vertices. Before timing, both are run once and their triangle lists must be
// identical. The plain loop only runs where it finishes in reasonable time.
// After the runs a table of the speed-ups is printed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "../tests/support/plain_ear_clipping.h"
#include "bench/run_seconds.h"
#include "zel/region/MRgn.h"

namespace {

using zel::lib::MRgn;
using zel_bench::Seconds;
using P = MRgn::tagPOINT;
using Tri = MRgn::tagTRIANGLE;

enum Shape { kConvex, kStar, kComb };
const char* const kShapeName[] = {"convex", "star", "comb"};

// Radius 1000 keeps the corners of 100,000 points on a circle above the
// absolute thinness threshold of an ear (doubled area 1e-10), which a unit
// circle would not.
std::vector<P> Make(Shape shape, int n) {
    std::vector<P> pts;
    pts.reserve(n);
    const double step = 2 * M_PI / n;
    if (shape == kConvex) {
        for (int i = 0; i < n; ++i)
            pts.push_back({1000 * std::cos(i * step), 1000 * std::sin(i * step)});
    } else if (shape == kStar) {
        std::mt19937_64 rng(n);
        std::uniform_real_distribution<double> r(300, 1000);
        for (int i = 0; i < n; ++i) {
            const double rr = r(rng);
            pts.push_back({rr * std::cos(i * step), rr * std::sin(i * step)});
        }
    } else {
        // Spine along the bottom, n / 4 teeth of width 1 and gaps of width 1.
        const int teeth = n / 4;
        pts.push_back({0, 0});
        pts.push_back({2.0 * teeth, 0});
        for (int i = teeth - 1; i >= 0; --i) {
            pts.push_back({2.0 * i + 1.0, 1});
            pts.push_back({2.0 * i + 1.0, 50});
            pts.push_back({2.0 * i, 50});
            if (i > 0) pts.push_back({2.0 * i, 1});
        }
    }
    return pts;
}

const std::vector<P>& Polygon(Shape shape, int n) {
    static std::map<std::pair<int, int>, std::vector<P>> cache;
    auto& v = cache[{shape, n}];
    if (v.empty()) v = Make(shape, n);
    return v;
}

bool Identical(const std::vector<Tri>& a, const std::vector<Tri>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const Tri &s = a[i], &t = b[i];
        if (s.a.x != t.a.x || s.a.y != t.a.y || s.b.x != t.b.x || s.b.y != t.b.y ||
            s.c.x != t.c.x || s.c.y != t.c.y)
            return false;
    }
    return true;
}

void Shipped(benchmark::State& state, Shape shape) {
    const int n = static_cast<int>(state.range(0));
    const auto& pts = Polygon(shape, n);
    MRgn rgn;
    for (auto _ : state) {
        if (!rgn.CreatePolygonRgn(pts.data(), n)) state.SkipWithError("triangulation failed");
        benchmark::DoNotOptimize(rgn.GetTriangles().data());
    }
    state.counters["triangles"] = static_cast<double>(rgn.GetTriangles().size());
}

void Plain(benchmark::State& state, Shape shape) {
    const int n = static_cast<int>(state.range(0));
    const auto& pts = Polygon(shape, n);
    std::vector<Tri> plain;
    zel::testing::PlainEarClipping ref;
    MRgn rgn;
    const int ok = ref.Run(pts.data(), n, plain);
    if (!ok || !rgn.CreatePolygonRgn(pts.data(), n) || !Identical(plain, rgn.GetTriangles())) {
        state.SkipWithError("the shipped and the plain triangle lists differ");
        return;
    }
    for (auto _ : state) {
        ref.Run(pts.data(), n, plain);
        benchmark::DoNotOptimize(plain.data());
    }
    state.counters["triangles"] = static_cast<double>(plain.size());
}

}  // namespace

// The plain loop is roughly quadratic: it runs up to 10,000 vertices.
BENCHMARK_CAPTURE(Shipped, convex, kConvex)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Plain, convex, kConvex)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Shipped, star, kStar)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Plain, star, kStar)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Shipped, comb, kComb)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Plain, comb, kComb)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // --print-polygon=SHAPE/N prints the polygon's vertices, one "x y" a line
    // (for a peer timed outside this program), and runs nothing.
    const std::string print = "--print-polygon=";
    if (argc == 2 && std::string(argv[1]).rfind(print, 0) == 0) {
        const std::string arg = std::string(argv[1]).substr(print.size());
        const size_t slash = arg.find('/');
        for (Shape s : {kConvex, kStar, kComb}) {
            if (slash == std::string::npos || arg.substr(0, slash) != kShapeName[s]) continue;
            for (const P& p : Make(s, std::stoi(arg.substr(slash + 1)))) std::printf("%.17g %.17g\n", p.x, p.y);
            return 0;
        }
        std::fprintf(stderr, "unknown polygon %s\n", arg.c_str());
        return 2;
    }
    if (!zel_bench::RunCollecting(argc, argv)) return 1;

    std::printf("\nspeed-up of the shipped triangulation over the plain loop (same triangles):\n");
    std::printf("%-8s %8s %14s %14s %9s\n", "shape", "vertices", "shipped ms", "plain ms",
                "speed-up");
    for (Shape s : {kConvex, kStar, kComb})
        for (int n : {1000, 10000, 100000}) {
            const std::string fast =
                "Shipped/" + std::string(kShapeName[s]) + "/" + std::to_string(n);
            const std::string slow =
                "Plain/" + std::string(kShapeName[s]) + "/" + std::to_string(n);
            const auto f = Seconds().find(fast), p = Seconds().find(slow);
            if (f == Seconds().end()) continue;
            if (p == Seconds().end())
                std::printf("%-8s %8d %14.3f %14s %9s\n", kShapeName[s], n, f->second * 1e3, "-",
                            "-");
            else
                std::printf("%-8s %8d %14.3f %14.3f %8.1fx\n", kShapeName[s], n, f->second * 1e3,
                            p->second * 1e3, p->second / f->second);
        }
    return 0;
}
