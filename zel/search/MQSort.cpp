#include "zel/search/MQSort.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <vector>

#include "zel/search/MCompFunc.h"

namespace zel::lib {

// CompareDblWithIndex serves both double records.
static_assert(offsetof(T_INDEXSORT_DBL, value) == offsetof(T_INDEXSORT_UINTDBL, value));

namespace {

int DoubleOrder(double a, double b) {
    if (a == b) return 0;
    if (a < b) return -1;
    if (a > b) return 1;
    // At least one NaN: NaN sorts after every number.
    bool na = std::isnan(a), nb = std::isnan(b);
    return na == nb ? 0 : (na ? 1 : -1);
}

// Sorts [first, first + n) with a three-way comparator taking element
// pointers; the comparator is a template argument so that it inlines.
template <int (*Cmp)(const void*, const void*), class T>
void SortBy(T* first, int n) {
    if (n <= 0) return;
    std::sort(first, first + n, [](const T& a, const T& b) { return Cmp(&a, &b) < 0; });
}

template <class Record, int (*Cmp)(const void*, const void*), class Index, class Value>
void SortWithIndex(Index* indices, Value* values, int n) {
    if (n <= 0) return;
    std::vector<Record> recs(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        recs[i].index = indices[i];
        recs[i].value = values[i];
    }
    SortBy<Cmp>(recs.data(), n);
    for (int i = 0; i < n; ++i) {
        indices[i] = recs[i].index;
        values[i] = recs[i].value;
    }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

MQSort::~MQSort() = default;

// ---- comparators ----

int MQSort::CompareInt(const void* a, const void* b) { return MCompFunc::intAsc(a, b); }
int MQSort::CompareLong(const void* a, const void* b) { return MCompFunc::intAsc(a, b); }
int MQSort::CompareUInt(const void* a, const void* b) { return MCompFunc::UINTAsc(a, b); }
int MQSort::CompareInt64(const void* a, const void* b) { return MCompFunc::int64Asc(a, b); }
int MQSort::CompareStringA(const void* a, const void* b) { return MCompFunc::stringAsc(a, b); }

int MQSort::CompareDbl(const void* a, const void* b) {
    return DoubleOrder(*static_cast<const double*>(a), *static_cast<const double*>(b));
}

int MQSort::CompareDblWithIndex(const void* a, const void* b) {
    return DoubleOrder(static_cast<const T_INDEXSORT_DBL*>(a)->value,
                       static_cast<const T_INDEXSORT_DBL*>(b)->value);
}

int MQSort::CompareIntWithIndex(const void* a, const void* b) {
    return MCompFunc::intAsc(&static_cast<const T_INDEXSORT_INT*>(a)->value,
                             &static_cast<const T_INDEXSORT_INT*>(b)->value);
}

int MQSort::CompareStringWithIndex(const void* a, const void* b) {
    return static_cast<const T_INDEXSORT_UINTSTRING*>(a)->text.Compare(
        static_cast<const T_INDEXSORT_UINTSTRING*>(b)->text);
}

int MQSort::CompareStringNumWithIndex(const void* a, const void* b) {
    const auto* x = static_cast<const T_INDEXSORT_UINTSTRINGNUM*>(a);
    const auto* y = static_cast<const T_INDEXSORT_UINTSTRINGNUM*>(b);
    if (int c = x->prefix.Compare(y->prefix)) return c;
    if (int c = MCompFunc::intAsc(&x->number, &y->number)) return c;
    return MCompFunc::intAsc(&x->zeros, &y->zeros);
}

int MQSort::CompareKey20Serial12(const void* a, const void* b) {
    uint32_t x = *static_cast<const uint32_t*>(a), y = *static_cast<const uint32_t*>(b);
    if (int c = static_cast<int>(x & 0xFFFFFu) - static_cast<int>(y & 0xFFFFFu)) return c;
    return static_cast<int>(x >> 20) - static_cast<int>(y >> 20);
}

// ---- plain sorts ----

void MQSort::QSortInt(int32_t* values, int n) { SortBy<CompareInt>(values, n); }
void MQSort::QSortLong(int32_t* values, int n) { SortBy<CompareLong>(values, n); }
void MQSort::QSortUInt(uint32_t* values, int n) { SortBy<CompareUInt>(values, n); }
void MQSort::QSortInt64(int64_t* values, int n) { SortBy<CompareInt64>(values, n); }
void MQSort::QSortDbl(double* values, int n) { SortBy<CompareDbl>(values, n); }
void MQSort::QSortString(zel::CString* texts, int n) { SortBy<CompareStringA>(texts, n); }
void MQSort::QSortKey20Serial12(uint32_t* words, int n) { SortBy<CompareKey20Serial12>(words, n); }

// ---- index sorts ----

void MQSort::QSortIntWithIndex(int32_t* indices, int32_t* values, int n) {
    SortWithIndex<T_INDEXSORT_INT, CompareIntWithIndex>(indices, values, n);
}

void MQSort::QSortDblWithIndex(int32_t* indices, double* values, int n) {
    SortWithIndex<T_INDEXSORT_DBL, CompareDblWithIndex>(indices, values, n);
}

void MQSort::QSortDblWithIndex(uint32_t* indices, double* values, int n) {
    SortWithIndex<T_INDEXSORT_UINTDBL, CompareDblWithIndex>(indices, values, n);
}

void MQSort::QSortStringWithIndex(uint32_t* indices, zel::CString* texts, int n) {
    if (n <= 0) return;
    std::vector<T_INDEXSORT_UINTSTRING> recs(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        recs[i].index = indices[i];
        recs[i].text = std::move(texts[i]);
    }
    SortBy<CompareStringWithIndex>(recs.data(), n);
    for (int i = 0; i < n; ++i) {
        indices[i] = recs[i].index;
        texts[i] = std::move(recs[i].text);
    }
}

void MQSort::QSortStringNumWithIndex(uint32_t* indices, zel::CString* texts, int n) {
    if (n <= 0) return;
    for (int i = 0; i < n; ++i)
        if (indices[i] >= static_cast<uint32_t>(n))
            throw std::invalid_argument("QSortStringNumWithIndex: index outside 0 .. n-1");

    std::vector<T_INDEXSORT_UINTSTRINGNUM> recs(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        recs[i].index = indices[i];
        SeparateStringNum(texts[indices[i]], recs[i].prefix, recs[i].zeros, recs[i].number);
    }
    SortBy<CompareStringNumWithIndex>(recs.data(), n);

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
