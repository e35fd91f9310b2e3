// zel::MVector<T, N>: exactly N elements of T in order and nothing else, so an
// array of MVector<double, 3> has the layout of an array of 3-double rows.
#pragma once
#include <cstddef>

namespace zel {

template <class T, int N>
struct MVector {
    T v[N];
    T& operator[](int i) { return v[i]; }
    const T& operator[](int i) const { return v[i]; }
    T* data() { return v; }
    const T* data() const { return v; }
    static constexpr int size() { return N; }
};

}  // namespace zel
