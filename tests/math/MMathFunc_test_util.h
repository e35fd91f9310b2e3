// Helpers shared by the MMathFunc tests.
#pragma once
#include <gtest/gtest.h>

#include <random>

#define EXPECT_VEC3_NEAR(v, x, y, z, tol) \
    do {                                  \
        EXPECT_NEAR((v)[0], (x), (tol));  \
        EXPECT_NEAR((v)[1], (y), (tol));  \
        EXPECT_NEAR((v)[2], (z), (tol));  \
    } while (0)

namespace mmathfunc_test {

// Deterministic generator so that a failure can be replayed.
inline std::mt19937& Rng() {
    static std::mt19937 rng(20261212u);
    return rng;
}

inline double Uniform(double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(Rng());
}

}  // namespace mmathfunc_test
