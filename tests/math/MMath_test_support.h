// Helpers shared by the MMath tests: the two precisions, per-precision
// tolerances, and comparisons of arrays against expected values given in double.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <random>
#include <type_traits>

#include "zel/math/MMath.h"

namespace mmath_test {

using zel::lib::MMath;
using Precisions = ::testing::Types<float, double>;

// Agreement expected after a few operations in the element type.
template <class T> constexpr double Tol() { return std::is_same_v<T, float> ? 2e-5 : 1e-12; }

template <class T, std::size_t N> void Set(T (&v)[N], std::initializer_list<double> values) {
    std::size_t i = 0;
    for (double x : values) v[i++] = static_cast<T>(x);
}

template <class T>
void ExpectNear(const T* got, std::initializer_list<double> want, double tol, const char* what = "") {
    std::size_t i = 0;
    for (double w : want) {
        EXPECT_NEAR(static_cast<double>(got[i]), w, tol) << what << " component " << i;
        ++i;
    }
}

template <class T, int N> void ExpectMatrixNear(const T (&got)[N][N], const T (&want)[N][N], double tol) {
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) EXPECT_NEAR(got[i][j], want[i][j], tol) << "m[" << i << "][" << j << "]";
}

// Random values in [lo, hi) from a fixed-seed generator, so failures repeat.
class Random {
public:
    explicit Random(unsigned seed = 20261212u) : gen_(seed) {}
    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen_); }
    template <class T, std::size_t N> void Fill(T (&v)[N], double lo, double hi) {
        for (auto& x : v) x = static_cast<T>(Uniform(lo, hi));
    }

private:
    std::mt19937 gen_;
};

}  // namespace mmath_test
