// MMath transforms: the cofactor inverse of a 4x4 against a Gauss-Jordan
// elimination with partial pivoting, and rotating points about an axis
// against applying Rodrigues' formula directly. Each peer also runs through
// a call the compiler cannot inline (and, for the rotation, with the
// library's snapping of the sine and cosine), which shows how much of the
// difference the exported call and those rules make.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "zel/math/MMath.h"
#include "zel/math/MMath_detail.h"

using zel::lib::MMath;

namespace {

struct Mat4 {
    double m[4][4];
};

std::vector<Mat4> RandomMatrices(int n) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> v(-1, 1);
    std::vector<Mat4> out(static_cast<size_t>(n));
    for (Mat4& a : out)
        for (auto& row : a.m)
            for (double& x : row) x = v(rng);
    return out;
}

// Peer: Gauss-Jordan elimination with partial pivoting.
bool GaussJordan(const double A[4][4], double out[4][4]) {
    double a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            a[i][j] = A[i][j];
            a[i][j + 4] = (i == j) ? 1.0 : 0.0;
        }
    for (int c = 0; c < 4; ++c) {
        int p = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
        if (a[p][c] == 0.0) return false;
        if (p != c)
            for (int j = 0; j < 8; ++j) std::swap(a[p][j], a[c][j]);
        const double k = 1.0 / a[c][c];
        for (int j = 0; j < 8; ++j) a[c][j] *= k;
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            const double f = a[r][c];
            for (int j = 0; j < 8; ++j) a[r][j] -= f * a[c][j];
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[i][j] = a[i][j + 4];
    return true;
}

void BM_InverseMatrix4d(benchmark::State& state) {
    auto ms = RandomMatrices(1024);
    double out[4][4];
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MMath::InverseMatrix4d(ms[i++ & 1023].m, out));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_InverseMatrix4d);

void BM_GaussJordanPeer(benchmark::State& state) {
    auto ms = RandomMatrices(1024);
    double out[4][4];
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GaussJordan(ms[i++ & 1023].m, out));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GaussJordanPeer);

// The same through a call the compiler cannot inline, as the library's is.
[[gnu::noinline]] bool GaussJordanCall(const double A[4][4], double out[4][4]) { return GaussJordan(A, out); }
void BM_GaussJordanCallPeer(benchmark::State& state) {
    auto ms = RandomMatrices(1024);
    double out[4][4];
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GaussJordanCall(ms[i++ & 1023].m, out));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GaussJordanCallPeer);

// Every rotation below turns p by an angle in degrees about a non-unit axis
// read from memory the compiler cannot see through, so the cosine, the sine
// and the axis's length are computed on every call, as the library computes
// them.
volatile double g_deg = 1.5;
volatile double g_axis[3] = {1, 1, 1};

template <class T> void BM_RotatePointAboutAxis(benchmark::State& state) {
    T p[3] = {1, 2, 3};
    for (auto _ : state) {
        const T axis[3] = {static_cast<T>(g_axis[0]), static_cast<T>(g_axis[1]),
                           static_cast<T>(g_axis[2])};
        MMath::RotatePointAboutAxis(p, axis, static_cast<T>(g_deg));
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_RotatePointAboutAxis<float>);
BENCHMARK(BM_RotatePointAboutAxis<double>);

// Peer: v cos t + (k x v) sin t + k (k . v)(1 - cos t) with k the unit axis.
template <bool Snap> inline void Rodrigues(double p[3], const double axis[3], double deg) {
    const double len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    const double k[3] = {axis[0] / len, axis[1] / len, axis[2] / len};
    const double t = deg * 0.017453292519943295;
    double c = std::cos(t), s = std::sin(t);
    if constexpr (Snap) {  // the library's rule: 0, 1 and -1 within 1e-8 become exact
        c = zel::lib::mmath_detail::SnapUnit(c);
        s = zel::lib::mmath_detail::SnapUnit(s);
    }
    const double kv = k[0] * p[0] + k[1] * p[1] + k[2] * p[2];
    const double x[3] = {k[1] * p[2] - k[2] * p[1], k[2] * p[0] - k[0] * p[2], k[0] * p[1] - k[1] * p[0]};
    for (int i = 0; i < 3; ++i) p[i] = p[i] * c + x[i] * s + k[i] * kv * (1 - c);
}

void BM_RodriguesPeer(benchmark::State& state) {
    double p[3] = {1, 2, 3};
    for (auto _ : state) {
        const double axis[3] = {g_axis[0], g_axis[1], g_axis[2]};
        Rodrigues<false>(p, axis, g_deg);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_RodriguesPeer);

// The same with the library's snapping of the sine and cosine, through a call
// the compiler cannot inline (the library's function is an exported call).
[[gnu::noinline]] void RodriguesSnappedCall(double p[3], const double axis[3], double deg) {
    Rodrigues<true>(p, axis, deg);
}
void BM_RodriguesSnappedCallPeer(benchmark::State& state) {
    double p[3] = {1, 2, 3};
    for (auto _ : state) {
        const double axis[3] = {g_axis[0], g_axis[1], g_axis[2]};
        RodriguesSnappedCall(p, axis, g_deg);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_RodriguesSnappedCallPeer);

// The earlier form of the peer, kept for comparison with earlier figures: the
// angle and the unit axis are constants, so the compiler computes the cosine
// and sine while compiling and the loop times no trigonometry at all.
void BM_RodriguesConstantAnglePeer(benchmark::State& state) {
    double p[3] = {1, 2, 3};
    const double s3 = 1.0 / std::sqrt(3.0), k[3] = {s3, s3, s3};
    for (auto _ : state) {
        const double t = 1.5 * 0.017453292519943295, c = std::cos(t), s = std::sin(t);
        const double kv = k[0] * p[0] + k[1] * p[1] + k[2] * p[2];
        const double x[3] = {k[1] * p[2] - k[2] * p[1], k[2] * p[0] - k[0] * p[2], k[0] * p[1] - k[1] * p[0]};
        for (int i = 0; i < 3; ++i) p[i] = p[i] * c + x[i] * s + k[i] * kv * (1 - c);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_RodriguesConstantAnglePeer);

}  // namespace
