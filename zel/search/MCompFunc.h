// zel::lib::MCompFunc: three-way comparators for qsort/bsearch-style sorting
// and searching, distance functions for FindNearest, and tolerant scalar
// comparisons. Every comparator takes pointers to two elements and answers
// negative, zero or positive as the first is before, equal to or after the
// second; the Desc forms give the reverse order.
//
// Element types, by the name of the comparator:
//   int, long   signed 32-bit (int32_t)
//   UINT        unsigned 32-bit
//   int64       signed 64-bit, TKey unsigned 64-bit (a 64-bit key or id)
//   short       signed 16-bit, i16x16 unsigned 16-bit
//   char        signed 8-bit, BYTE unsigned 8-bit
//   i20x12      a 32-bit word whose low 20 bits are the key
//   double, float
//   charp, TCHARp  const char* (the element is the pointer to a zero-terminated text)
//   string      zel::CString
//
// The integer comparators answer the difference of the two values. Where that
// difference does not fit in an int (32-bit values far apart), it is clamped
// to INT_MIN or INT_MAX, so the sign is always right and the order is a true
// ascending (or descending) order for every pair of values. The unsigned and
// 64-bit comparators compare the whole values as what they are and answer -1,
// 0 or 1.
//
// doubleAsc/floatAsc treat values closer than 1e-12 as equal. Such a
// tolerance is not transitive, so these two suit searching and nearly
// distinct data; MQSort's own sorts use exact comparisons.
//
// Stateless: any thread.
#pragma once
#include <cstddef>

#include "zel/export.h"

namespace zel::lib {

class ZEL_API MCompFunc {
public:
    MCompFunc() = default;
    virtual ~MCompFunc();

    using CompareFn = int (*)(const void*, const void*);
    using DistanceFn = double (*)(const void*, const void*);

    static int intAsc(const void* a, const void* b);
    static int intDesc(const void* a, const void* b);
    static int longAsc(const void* a, const void* b);
    static int longDesc(const void* a, const void* b);
    static int int64Asc(const void* a, const void* b);
    static int int64Desc(const void* a, const void* b);
    static int TKeyAsc(const void* a, const void* b);
    static int TKeyDesc(const void* a, const void* b);
    static int UINTAsc(const void* a, const void* b);
    static int UINTDesc(const void* a, const void* b);
    static int shortAsc(const void* a, const void* b);
    static int shortDesc(const void* a, const void* b);
    static int charAsc(const void* a, const void* b);
    static int charDesc(const void* a, const void* b);
    static int BYTEAsc(const void* a, const void* b);
    static int BYTEDesc(const void* a, const void* b);
    static int i16x16Asc(const void* a, const void* b);
    static int i20x12Asc(const void* a, const void* b);
    static int doubleAsc(const void* a, const void* b);
    static int doubleDesc(const void* a, const void* b);
    static int floatAsc(const void* a, const void* b);
    static int floatDesc(const void* a, const void* b);
    // Unsigned byte-wise: -1 or 1 at the first difference, 0 when equal.
    static int charpAsc(const void* a, const void* b);
    static int charpDesc(const void* a, const void* b);
    // Multibyte texts in the process ANSI code page, character by character
    // (a double-byte character weighs lead * 256 + trail): -1, 0 or 1.
    static int TCHARpAsc(const void* a, const void* b);
    static int TCHARpDesc(const void* a, const void* b);
    // Case-sensitive comparison of two zel::CString.
    static int stringAsc(const void* a, const void* b);
    static int stringDesc(const void* a, const void* b);

    // Signed distances for FindNearest: first minus second, as double.
    static double intDist(const void* a, const void* b);
    static double UINTDist(const void* a, const void* b);
    static double doubleDist(const void* a, const void* b);

    // 0 when a and b are within 1e-10 or within 32 units in the last place;
    // else 1 when a > b, -1 when a < b.
    static int CompReal(double a, double b);
    // 0 when |a - b| <= tol; else 1 when a - b > 0, -1 otherwise.
    static int CompRealTol(double a, double b, double tol);
    // 1 when a - b > 1e-12, -1 when a - b < -1e-12, else 0.
    static int FastCompDouble(double a, double b);

    // Index of the element of the ascending array base[0 .. count-1] (each
    // elementSize bytes) nearest to *key, dist(key, element) being the signed
    // distance (negative when key comes before the element). On a tie between
    // two neighbours the later one is answered when key lies beyond the
    // probe and the earlier one when before it. 0 when count is 0.
    static size_t FindNearest(const void* key, const void* base, size_t count, size_t elementSize,
                              DistanceFn dist);
};

}  // namespace zel::lib
