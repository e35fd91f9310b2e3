// MMath transforms: the cofactor inverse of a 4x4 against a Gauss-Jordan
// elimination with partial pivoting, and rotating points about an axis
// (building the matrix each call, as the library does) against applying
// Rodrigues' formula directly.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "zel/math/MMath.h"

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

template <class T> void BM_RotatePointAboutAxis(benchmark::State& state) {
    T p[3] = {1, 2, 3};
    const T axis[3] = {1, 1, 1};
    for (auto _ : state) {
        MMath::RotatePointAboutAxis(p, axis, T(1.5));
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_RotatePointAboutAxis<float>);
BENCHMARK(BM_RotatePointAboutAxis<double>);

// Peer: v cos t + (k x v) sin t + k (k . v)(1 - cos t) with a unit k.
void BM_RodriguesPeer(benchmark::State& state) {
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
BENCHMARK(BM_RodriguesPeer);

}  // namespace
