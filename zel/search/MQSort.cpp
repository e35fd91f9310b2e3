#include "zel/search/MQSort.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "zel/search/compare_internal.h"
#include "zel/search/sort_internal.h"

namespace zel::lib {

// CompareDblWithIndex serves both double records.
static_assert(offsetof(T_INDEXSORT_DBL, value) == offsetof(T_INDEXSORT_UINTDBL, value));

namespace {

using detail::ClampedDiff;
using detail::DoubleOrder;
using detail::Order;

// Sorts [first, first + n) with a three-way comparator taking element
// pointers; the comparator is a template argument so that it inlines.
// Plain records go through SortLikeStd, whose result is std::sort's to the
// element, so the order of equal elements is that of std::sort as well.
template <int (*Cmp)(const void*, const void*), class T>
void SortBy(T* first, int n) {
    if (n <= 0) return;
    auto less = [](const T& a, const T& b) { return Cmp(&a, &b) < 0; };
    if constexpr (std::is_trivially_copyable_v<T>)
        detail::SortLikeStd(first, first + n, less);
    else
        std::sort(first, first + n, less);
}

// Sorts records by value. Without NaN the three-way orders of the index
// sorts agree with a plain value < value on every pair, so the sort asks that
// cheaper question: the sort then makes the same comparisons with the same
// answers, and equal values end in the same order as with the comparator.
template <int (*Cmp)(const void*, const void*), class Record>
void SortRecords(Record* recs, int n, bool hasNaN) {
    if (hasNaN)
        SortBy<Cmp>(recs, n);
    else
        detail::SortLikeStd(recs, recs + n,
                            [](const Record& a, const Record& b) { return a.value < b.value; });
}

template <class Record, int (*Cmp)(const void*, const void*), class Index, class Value>
void SortWithIndex(Index* indices, Value* values, int n) {
    if (n <= 0) return;
    static_assert(std::is_trivially_copyable_v<Record>);
    // Short arrays, which callers sort many of (the curves around each vertex
    // of a drawing), sort in a buffer on the stack; longer ones in a buffer
    // left uninitialised, since every record is written before it is read.
    constexpr int kOnStack = 16;
    Record small[kOnStack];
    std::unique_ptr<Record[]> heap;
    Record* recs = small;
    if (n > kOnStack) {
        heap.reset(new Record[static_cast<size_t>(n)]);
        recs = heap.get();
    }
    bool hasNaN = false;
    for (int i = 0; i < n; ++i) {
        recs[i].index = indices[i];
        recs[i].value = values[i];
        if constexpr (std::is_floating_point_v<Value>) hasNaN |= values[i] != values[i];
    }
    SortRecords<Cmp>(recs, n, hasNaN);
    for (int i = 0; i < n; ++i) {
        indices[i] = recs[i].index;
        values[i] = recs[i].value;
    }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

template <class T>
const T& As(const void* p) {
    return *static_cast<const T*>(p);
}

// The orders of the exported comparators, visible to the sorts so that they
// inline (the exported functions may be interposed and are not inlined).
int IntAsc(const void* a, const void* b) { return ClampedDiff(As<int32_t>(a), As<int32_t>(b)); }
int UIntAsc(const void* a, const void* b) { return Order(As<uint32_t>(a), As<uint32_t>(b)); }
int Int64Asc(const void* a, const void* b) { return Order(As<int64_t>(a), As<int64_t>(b)); }
int DblAsc(const void* a, const void* b) { return DoubleOrder(As<double>(a), As<double>(b)); }
int StringAsc(const void* a, const void* b) {
    return As<zel::CString>(a).Compare(As<zel::CString>(b));
}

int DblRecAsc(const void* a, const void* b) {
    return DoubleOrder(As<T_INDEXSORT_DBL>(a).value, As<T_INDEXSORT_DBL>(b).value);
}

int IntRecAsc(const void* a, const void* b) {
    return ClampedDiff(As<T_INDEXSORT_INT>(a).value, As<T_INDEXSORT_INT>(b).value);
}

int StringRecAsc(const void* a, const void* b) {
    return As<T_INDEXSORT_UINTSTRING>(a).text.Compare(As<T_INDEXSORT_UINTSTRING>(b).text);
}

// By prefix, then number, then fewer leading zeros first.
int StringNumRecAsc(const void* a, const void* b) {
    const auto& x = As<T_INDEXSORT_UINTSTRINGNUM>(a);
    const auto& y = As<T_INDEXSORT_UINTSTRINGNUM>(b);
    if (int c = x.prefix.Compare(y.prefix)) return c;
    if (int c = ClampedDiff(x.number, y.number)) return c;
    return ClampedDiff(x.zeros, y.zeros);
}

// Key in the low 20 bits, then the serial in the high 12, each as a difference.
int Key20Serial12Asc(const void* a, const void* b) {
    uint32_t x = As<uint32_t>(a), y = As<uint32_t>(b);
    if (int c = static_cast<int>(x & 0xFFFFFu) - static_cast<int>(y & 0xFFFFFu)) return c;
    return static_cast<int>(x >> 20) - static_cast<int>(y >> 20);
}

}  // namespace

MQSort::~MQSort() = default;

// ---- comparators ----

int MQSort::CompareInt(const void* a, const void* b) { return IntAsc(a, b); }
int MQSort::CompareLong(const void* a, const void* b) { return IntAsc(a, b); }
int MQSort::CompareUInt(const void* a, const void* b) { return UIntAsc(a, b); }
int MQSort::CompareInt64(const void* a, const void* b) { return Int64Asc(a, b); }
int MQSort::CompareStringA(const void* a, const void* b) { return StringAsc(a, b); }
int MQSort::CompareDbl(const void* a, const void* b) { return DblAsc(a, b); }
int MQSort::CompareDblWithIndex(const void* a, const void* b) { return DblRecAsc(a, b); }
int MQSort::CompareIntWithIndex(const void* a, const void* b) { return IntRecAsc(a, b); }
int MQSort::CompareStringWithIndex(const void* a, const void* b) { return StringRecAsc(a, b); }
int MQSort::CompareStringNumWithIndex(const void* a, const void* b) {
    return StringNumRecAsc(a, b);
}
int MQSort::CompareKey20Serial12(const void* a, const void* b) { return Key20Serial12Asc(a, b); }

// ---- plain sorts ----

void MQSort::QSortInt(int32_t* values, int n) { SortBy<IntAsc>(values, n); }
void MQSort::QSortLong(int32_t* values, int n) { SortBy<IntAsc>(values, n); }
void MQSort::QSortUInt(uint32_t* values, int n) { SortBy<UIntAsc>(values, n); }
void MQSort::QSortInt64(int64_t* values, int n) { SortBy<Int64Asc>(values, n); }
void MQSort::QSortDbl(double* values, int n) { SortBy<DblAsc>(values, n); }
void MQSort::QSortString(zel::CString* texts, int n) { SortBy<StringAsc>(texts, n); }
void MQSort::QSortKey20Serial12(uint32_t* words, int n) { SortBy<Key20Serial12Asc>(words, n); }

// ---- index sorts ----

void MQSort::QSortIntWithIndex(int32_t* indices, int32_t* values, int n) {
    SortWithIndex<T_INDEXSORT_INT, IntRecAsc>(indices, values, n);
}

void MQSort::QSortDblWithIndex(int32_t* indices, double* values, int n) {
    SortWithIndex<T_INDEXSORT_DBL, DblRecAsc>(indices, values, n);
}

void MQSort::QSortDblWithIndex(uint32_t* indices, double* values, int n) {
    SortWithIndex<T_INDEXSORT_UINTDBL, DblRecAsc>(indices, values, n);
}

void MQSort::QSortStringWithIndex(uint32_t* indices, zel::CString* texts, int n) {
    if (n <= 0) return;
    std::vector<T_INDEXSORT_UINTSTRING> recs(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        recs[i].index = indices[i];
        recs[i].text = std::move(texts[i]);
    }
    SortBy<StringRecAsc>(recs.data(), n);
    for (int i = 0; i < n; ++i) {
        indices[i] = recs[i].index;
        texts[i] = std::move(recs[i].text);
    }
}

void MQSort::QSortStringNumWithIndex(uint32_t* indices, zel::CString* texts, int n) {
    if (n <= 0) return;
    // Positions must name every text once: a repeated position would copy one
    // text over another and lose it.
    std::vector<bool> named(static_cast<size_t>(n), false);
    for (int i = 0; i < n; ++i) {
        if (indices[i] >= static_cast<uint32_t>(n))
            throw std::invalid_argument("QSortStringNumWithIndex: index outside 0 .. n-1");
        if (named[indices[i]])
            throw std::invalid_argument("QSortStringNumWithIndex: a position given twice");
        named[indices[i]] = true;
    }

    std::vector<T_INDEXSORT_UINTSTRINGNUM> recs(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        recs[i].index = indices[i];
        SeparateStringNum(texts[indices[i]], recs[i].prefix, recs[i].zeros, recs[i].number);
    }
    SortBy<StringNumRecAsc>(recs.data(), n);

    std::vector<zel::CString> before(texts, texts + n);
    for (int i = 0; i < n; ++i) {
        indices[i] = recs[i].index;
        texts[i] = before[recs[i].index];
    }
}

void MQSort::SeparateStringNum(const char* text, zel::CString& prefix, int& zeros, int& number) {
    zeros = 0;
    number = 0;
    std::string_view s = text ? std::string_view(text) : std::string_view();
    size_t start = s.size();
    while (start > 0 && IsDigit(s[start - 1])) {
        --start;
        if (s[start] == '0')
            ++zeros;
        else
            zeros = 0;
    }
    if (start == s.size()) {  // empty, or no trailing digit
        prefix = zel::CString(s);
        number = -1;
        return;
    }
    prefix = zel::CString(s.substr(0, start));
    int64_t value = 0;
    for (size_t i = start; i < s.size(); ++i) {
        value = value * 10 + (s[i] - '0');
        if (value > INT32_MAX) {
            value = INT32_MAX;
            break;
        }
    }
    number = static_cast<int>(value);
}

}  // namespace zel::lib
