// Three-way orders shared by MCompFunc and MQSort (not installed). Inline so
// that the sorts compare without a call per comparison.
#pragma once
#include <climits>
#include <cmath>
#include <cstdint>

namespace zel::lib::detail {

// a - b as an int, clamped so that the sign stays right when it overflows.
inline int ClampedDiff(int64_t a, int64_t b) {
    int64_t d = a - b;
    if (d > INT_MAX) return INT_MAX;
    if (d < INT_MIN) return INT_MIN;
    return static_cast<int>(d);
}

// -1, 0 or 1.
template <class T>
inline int Order(T a, T b) {
    return (a > b) - (a < b);
}

// Exact order of doubles with NaN after every number (and equal to NaN), so
// that it stays a total order.
inline int DoubleOrder(double a, double b) {
    if (a == b) return 0;
    if (a < b) return -1;
    if (a > b) return 1;
    bool na = std::isnan(a), nb = std::isnan(b);
    return na == nb ? 0 : (na ? 1 : -1);
}

}  // namespace zel::lib::detail
