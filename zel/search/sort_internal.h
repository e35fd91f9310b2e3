// Introsort with the exact result of std::sort (not installed).
//
// SortLikeStd(first, last, less) leaves the array exactly as std::sort with
// the same predicate does in the GNU C++ library - equal elements included -
// but partitions without a branch per comparison. std::sort partitions by
// Hoare's scheme: the k-th element from the left that is not less than the
// pivot is swapped with the k-th element from the right that the pivot is not
// less than, for as long as the first lies left of the second. Those two
// lists depend only on the values before the partition, so they can be
// collected a block at a time into offset buffers (no branch on the
// comparison) and the pairs swapped afterwards; where the blocks would meet,
// the plain scan takes over from the last swapped pair, so the cut and every
// swap are those of std::sort. Median-of-three pivots, the depth limit with
// its heap-sort fallback, the 16-element threshold and the final insertion
// sort are std::sort's own.
//
// The predicate must be a strict weak order of trivially copyable elements
// and must not depend on where an element is (it is asked about copies).
#pragma once
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace zel::lib::detail {

template <class T, class Less>
void MoveMedianToFirst(T* result, T* a, T* b, T* c, Less& less) {
    if (less(*a, *b)) {
        if (less(*b, *c))
            std::swap(*result, *b);
        else if (less(*a, *c))
            std::swap(*result, *c);
        else
            std::swap(*result, *a);
    } else if (less(*a, *c)) {
        std::swap(*result, *a);
    } else if (less(*b, *c)) {
        std::swap(*result, *c);
    } else {
        std::swap(*result, *b);
    }
}

// Partitions [first + 1, last) around the pivot in *first; answers the cut.
template <class T, class Less>
T* PartitionAtFirst(T* first, T* last, Less& less) {
    constexpr ptrdiff_t kBlock = 64;
    const T pivot = *first;
    T* lo = first + 1;  // the left scan starts here
    T* hi = last;       // the right scan starts just below here
    T* lBlock = lo;     // current left block [lBlock, lBlock + kBlock)
    T* rBlock = hi;     // current right block [rBlock - kBlock, rBlock)
    uint8_t offL[kBlock], offR[kBlock];
    int nL = 0, nR = 0, sL = 0, sR = 0;
    T* lastL = nullptr;
    T* lastR = nullptr;
    while (rBlock - lBlock >= 2 * kBlock) {
        if (nL == 0) {
            sL = 0;
            for (int i = 0; i < kBlock; ++i) {
                offL[nL] = static_cast<uint8_t>(i);
                nL += !less(lBlock[i], pivot);
            }
        }
        if (nR == 0) {
            sR = 0;
            for (int i = 0; i < kBlock; ++i) {
                offR[nR] = static_cast<uint8_t>(i);
                nR += !less(pivot, rBlock[-1 - i]);
            }
        }
        const int m = std::min(nL, nR);
        for (int j = 0; j < m; ++j) std::swap(lBlock[offL[sL + j]], rBlock[-1 - offR[sR + j]]);
        if (m > 0) {
            lastL = lBlock + offL[sL + m - 1];
            lastR = rBlock - 1 - offR[sR + m - 1];
        }
        nL -= m;
        sL += m;
        nR -= m;
        sR += m;
        if (nL == 0) lBlock += kBlock;
        if (nR == 0) rBlock -= kBlock;
    }
    // Every position between the last swapped pair still holds its value, so
    // the plain scan resumes there; the swapped pair bounds both scans.
    if (lastL) {
        lo = lastL + 1;
        hi = lastR;
    }
    while (true) {
        while (less(*lo, pivot)) ++lo;
        --hi;
        while (less(pivot, *hi)) --hi;
        if (!(lo < hi)) return lo;
        std::swap(*lo, *hi);
        ++lo;
    }
}

template <class T, class Less>
void IntroSortLoop(T* first, T* last, int depth, Less& less) {
    while (last - first > 16) {
        if (depth == 0) {
            std::partial_sort(first, last, last, less);
            return;
        }
        --depth;
        T* mid = first + (last - first) / 2;
        MoveMedianToFirst(first, first + 1, mid, last - 1, less);
        T* cut = PartitionAtFirst(first, last, less);
        IntroSortLoop(cut, last, depth, less);
        last = cut;
    }
}

template <class T, class Less>
void UnguardedLinearInsert(T* at, Less& less) {
    const T value = *at;
    T* next = at - 1;
    while (less(value, *next)) {
        *at = *next;
        at = next;
        --next;
    }
    *at = value;
}

template <class T, class Less>
void InsertionSort(T* first, T* last, Less& less) {
    if (first == last) return;
    for (T* i = first + 1; i != last; ++i) {
        if (less(*i, *first)) {
            const T value = *i;
            std::memmove(static_cast<void*>(first + 1), static_cast<const void*>(first),
                         static_cast<size_t>(i - first) * sizeof(T));
            *first = value;
        } else {
            UnguardedLinearInsert(i, less);
        }
    }
}

template <class T, class Less>
void SortLikeStd(T* first, T* last, Less less) {
    if (last - first < 2) return;
    const auto n = static_cast<uint64_t>(last - first);
    IntroSortLoop(first, last, 2 * (static_cast<int>(std::bit_width(n)) - 1), less);
    if (last - first > 16) {
        InsertionSort(first, first + 16, less);
        for (T* i = first + 16; i != last; ++i) UnguardedLinearInsert(i, less);
    } else {
        InsertionSort(first, last, less);
    }
}

}  // namespace zel::lib::detail
