// zel::lib::MQSort: in-place sorts of plain arrays, and index sorts that sort
// a value array together with a parallel array of indices (the index array
// follows its values), including the natural order of names that end in a
// number ("A2" before "A10").
//
// Every sort is an introsort (std::sort), which is not stable: elements that
// compare equal end in an unspecified order, and a caller must not rely on the
// order of equal values. Every sort returns at once when n <= 0.
//
// The comparators are exported for the caller's own qsort/bsearch; each takes
// pointers to two elements (or to two T_INDEXSORT_* records) and answers
// negative, zero or positive. The sorts use exactly these comparators.
//
// Element types: "Long" arrays are 32-bit (int32_t), as are the Int ones.
// UInt elements are compared as unsigned and Int64 elements as signed 64-bit
// values, so every value sorts ascending.
//
// Failure: QSortStringNumWithIndex throws std::invalid_argument (the
// library's invalid-argument error) when the indices are not a permutation
// of 0 .. n-1; both arrays are then unchanged. Nothing else throws apart from allocation
// failure (std::bad_alloc).
//
// Stateless: any thread, each on its own arrays.
#pragma once
#include <cstdint>

#include "zel/export.h"
#include "zel/platform/CString.h"

namespace zel::lib {

// Temporary records of the index sorts: one per element, sorted, copied back.
struct T_INDEXSORT_INT {
    int32_t index;
    int32_t value;
};
struct T_INDEXSORT_DBL {
    int32_t index;
    double value;
};
struct T_INDEXSORT_UINTDBL {
    uint32_t index;
    double value;
};
struct T_INDEXSORT_UINTSTRING {
    uint32_t index;
    zel::CString text;
};
struct T_INDEXSORT_UINTSTRINGNUM {
    uint32_t index;
    zel::CString prefix;  // the text before its trailing digit run
    int32_t zeros;        // leading zeros of the digit run
    int32_t number;       // value of the digit run, -1 when there is none
};

class ZEL_API MQSort {
public:
    MQSort() = default;
    virtual ~MQSort();

    // ---- plain sorts ----
    static void QSortInt(int32_t* values, int n);
    static void QSortLong(int32_t* values, int n);
    static void QSortUInt(uint32_t* values, int n);
    static void QSortInt64(int64_t* values, int n);
    // Exact order; NaN values go after all numbers.
    static void QSortDbl(double* values, int n);
    static void QSortString(zel::CString* texts, int n);
    // Key20Serial12 words: by the low 20 bits (key), then the high 12 (serial).
    static void QSortKey20Serial12(uint32_t* words, int n);

    // ---- index sorts: values ascending, indices[i] moves with values[i] ----
    static void QSortIntWithIndex(int32_t* indices, int32_t* values, int n);
    static void QSortDblWithIndex(int32_t* indices, double* values, int n);
    static void QSortDblWithIndex(uint32_t* indices, double* values, int n);
    static void QSortStringWithIndex(uint32_t* indices, zel::CString* texts, int n);
    // Natural order. indices must hold positions 0 .. n-1 into texts (usually
    // 0, 1, ..., n-1; any permutation). The positions are ordered by the
    // natural order of the texts they name; afterwards indices[i] is the i-th
    // position in that order and texts[i] the text that stood at indices[i]
    // before the sort, so texts ends sorted and indices tells where each text
    // came from. Order: by prefix (case-sensitive, byte-wise), then by number
    // (a name with no trailing number first), then fewer leading zeros first:
    // "A", "A2", "A02", "A10", "B1".
    // Throws std::invalid_argument when an index lies outside 0 .. n-1 or
    // appears twice (indices is then not a permutation and a text would be
    // lost); both arrays are then unchanged.
    static void QSortStringNumWithIndex(uint32_t* indices, zel::CString* texts, int n);

    // Splits text into the prefix before its trailing digit run, the number of
    // leading zeros of that run and its decimal value ("B007" gives "B", 2, 7).
    // A text with no trailing digit gives the whole text and number -1 (an
    // empty or null text: "" and -1). A run beyond INT32_MAX gives INT32_MAX.
    static void SeparateStringNum(const char* text, zel::CString& prefix, int& zeros, int& number);

    // ---- comparators ----
    static int CompareInt(const void* a, const void* b);    // int32_t, difference
    static int CompareLong(const void* a, const void* b);   // int32_t, difference
    static int CompareUInt(const void* a, const void* b);   // uint32_t, -1/0/1
    static int CompareInt64(const void* a, const void* b);  // int64_t, -1/0/1
    // double: exact; 0 when equal, -1 when a < b, 1 when a > b; NaN after
    // every number and equal to NaN, so the order stays a total one.
    static int CompareDbl(const void* a, const void* b);
    static int CompareDblWithIndex(const void* a,
                                   const void* b);  // T_INDEXSORT_DBL / UINTDBL by value
    static int CompareIntWithIndex(const void* a, const void* b);  // T_INDEXSORT_INT by value
    static int CompareStringWithIndex(const void* a,
                                      const void* b);  // T_INDEXSORT_UINTSTRING by text
    static int CompareStringNumWithIndex(const void* a,
                                         const void* b);  // T_INDEXSORT_UINTSTRINGNUM
    static int CompareKey20Serial12(const void* a, const void* b);
    static int CompareStringA(const void* a, const void* b);  // zel::CString, case-sensitive
};

}  // namespace zel::lib
