/*
 * Implements the comparators by loading each element with memcpy at its named width. 8- and 16-bit
 * values are compared by plain subtraction, int32 by a clamped difference, and unsigned and 64-bit
 * values by a -1/0/1 order. Reals compare by the sign of their difference with a 1e-12 tolerance,
 * and texts compare byte-wise or by multibyte character. FindNearest bisects a sorted array with a
 * signed distance function, then weighs the last probe against one neighbour.
 */
#include "zel/search/MCompFunc.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "zel/platform/CString.h"
#include "zel/platform/codepage.h"
#include "zel/search/compare_internal.h"

namespace zel::lib {

namespace {

using detail::ClampedDiff;
using detail::Order;

template <class T>
T Load(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof v);  // elements of packed records need not be aligned
    return v;
}

// A NaN difference answers 0, since both comparisons are false.
int TolerantSign(double d) {
    if (d > 1e-12) return 1;
    if (d < -1e-12) return -1;
    return 0;
}

int ByteCompare(const char* a, const char* b) {
    // A null pointer compares as the empty text, so null equals "".
    const auto* x = reinterpret_cast<const unsigned char*>(a ? a : "");
    const auto* y = reinterpret_cast<const unsigned char*>(b ? b : "");
    for (; *x == *y; ++x, ++y)
        if (*x == 0) return 0;
    return *x < *y ? -1 : 1;
}

// Character by character in the process ANSI code page: a double-byte
// character weighs lead * 256 + trail, a single byte its value. This differs
// from byte order only where single bytes lie above lead bytes (the
// half-width katakana of code page 932).
int MultiByteCompare(const char* a, const char* b) {
    // Read on each call, so the order follows the code page in force at the time of the call.
    const unsigned cp = zel::platform::GetACP();
    const auto* x = reinterpret_cast<const unsigned char*>(a ? a : "");
    const auto* y = reinterpret_cast<const unsigned char*>(b ? b : "");
    auto next = [cp](const unsigned char*& p) {
        unsigned c = *p;
        if (c == 0) return 0u;
        ++p;
        // A lead byte followed by the terminator counts as a single byte, so the zero is not
        // consumed; lead 0x82 with trail 0xA0 weighs 0x82A0.
        if (zel::platform::IsDBCSLeadByte(cp, static_cast<unsigned char>(c)) && *p != 0)
            c = (c << 8) | *p++;
        return c;
    };
    for (;;) {
        unsigned cx = next(x), cy = next(y);
        if (cx != cy) return cx < cy ? -1 : 1;
        if (cx == 0) return 0;
    }
}

}  // namespace

MCompFunc::~MCompFunc() = default;

int MCompFunc::intAsc(const void* a, const void* b) {
    return ClampedDiff(Load<int32_t>(a), Load<int32_t>(b));
}
int MCompFunc::intDesc(const void* a, const void* b) {
    return ClampedDiff(Load<int32_t>(b), Load<int32_t>(a));
}
// long is taken as 32 bits, the same as int.
int MCompFunc::longAsc(const void* a, const void* b) { return intAsc(a, b); }
int MCompFunc::longDesc(const void* a, const void* b) { return intDesc(a, b); }
int MCompFunc::int64Asc(const void* a, const void* b) {
    return Order(Load<int64_t>(a), Load<int64_t>(b));
}
int MCompFunc::int64Desc(const void* a, const void* b) {
    return Order(Load<int64_t>(b), Load<int64_t>(a));
}
int MCompFunc::TKeyAsc(const void* a, const void* b) {
    return Order(Load<uint64_t>(a), Load<uint64_t>(b));
}
int MCompFunc::TKeyDesc(const void* a, const void* b) {
    return Order(Load<uint64_t>(b), Load<uint64_t>(a));
}
int MCompFunc::UINTAsc(const void* a, const void* b) {
    return Order(Load<uint32_t>(a), Load<uint32_t>(b));
}
int MCompFunc::UINTDesc(const void* a, const void* b) {
    return Order(Load<uint32_t>(b), Load<uint32_t>(a));
}
// Both values are promoted to int, so the difference (at most ±65535) cannot overflow.
int MCompFunc::shortAsc(const void* a, const void* b) {
    return Load<int16_t>(a) - Load<int16_t>(b);
}
int MCompFunc::shortDesc(const void* a, const void* b) {
    return Load<int16_t>(b) - Load<int16_t>(a);
}
int MCompFunc::charAsc(const void* a, const void* b) { return Load<int8_t>(a) - Load<int8_t>(b); }
int MCompFunc::charDesc(const void* a, const void* b) { return Load<int8_t>(b) - Load<int8_t>(a); }
// The same holds for bytes: the difference lies in -255..255.
int MCompFunc::BYTEAsc(const void* a, const void* b) { return Load<uint8_t>(a) - Load<uint8_t>(b); }
int MCompFunc::BYTEDesc(const void* a, const void* b) {
    return Load<uint8_t>(b) - Load<uint8_t>(a);
}
int MCompFunc::i16x16Asc(const void* a, const void* b) {
    return Load<uint16_t>(a) - Load<uint16_t>(b);
}

// Only the low 20 bits count, and the high 12 are ignored; both masked values are below 2^20, so
// the difference fits.
int MCompFunc::i20x12Asc(const void* a, const void* b) {
    return static_cast<int>(Load<uint32_t>(a) & 0xFFFFFu) -
           static_cast<int>(Load<uint32_t>(b) & 0xFFFFFu);
}

int MCompFunc::doubleAsc(const void* a, const void* b) {
    return TolerantSign(Load<double>(a) - Load<double>(b));
}
int MCompFunc::doubleDesc(const void* a, const void* b) {
    return TolerantSign(Load<double>(b) - Load<double>(a));
}

int MCompFunc::floatAsc(const void* a, const void* b) {
    // The difference is formed in float before it is widened.
    return TolerantSign(static_cast<double>(Load<float>(a) - Load<float>(b)));
}
int MCompFunc::floatDesc(const void* a, const void* b) {
    return TolerantSign(static_cast<double>(Load<float>(b) - Load<float>(a)));
}

int MCompFunc::charpAsc(const void* a, const void* b) {
    return ByteCompare(Load<const char*>(a), Load<const char*>(b));
}
int MCompFunc::charpDesc(const void* a, const void* b) { return charpAsc(b, a); }
int MCompFunc::TCHARpAsc(const void* a, const void* b) {
    return MultiByteCompare(Load<const char*>(a), Load<const char*>(b));
}
int MCompFunc::TCHARpDesc(const void* a, const void* b) { return TCHARpAsc(b, a); }

int MCompFunc::stringAsc(const void* a, const void* b) {
    return static_cast<const CString*>(a)->Compare(*static_cast<const CString*>(b));
}
int MCompFunc::stringDesc(const void* a, const void* b) { return stringAsc(b, a); }

double MCompFunc::intDist(const void* a, const void* b) {
    return static_cast<double>(Load<int32_t>(a)) - static_cast<double>(Load<int32_t>(b));
}
double MCompFunc::UINTDist(const void* a, const void* b) {
    return static_cast<double>(Load<uint32_t>(a)) - static_cast<double>(Load<uint32_t>(b));
}
double MCompFunc::doubleDist(const void* a, const void* b) {
    return Load<double>(a) - Load<double>(b);
}

int MCompFunc::CompReal(double a, double b) {
    if (std::fabs(a - b) < 1e-10) return 0;
    // Beyond 1e-10 the values still tie when the gap is within 32 steps of the smaller value: near
    // 1e20 one step is 16384, so gaps up to 524288 answer 0.
    if (a > b) return 32.0 * (std::nextafter(b, a) - b) >= a - b ? 0 : 1;
    if (a < b) return 32.0 * (std::nextafter(a, b) - a) >= b - a ? 0 : -1;
    return 0;  // unordered (a NaN): neither before nor after
}

int MCompFunc::CompRealTol(double a, double b, double tol) {
    double d = a - b;
    // A tol of 0 makes the test exact; a NaN difference answers -1, since both tests fail.
    if (std::fabs(d) <= tol) return 0;
    return d > 0 ? 1 : -1;
}

int MCompFunc::FastCompDouble(double a, double b) { return TolerantSign(a - b); }

size_t MCompFunc::FindNearest(const void* key, const void* base, size_t count, size_t elementSize,
                              DistanceFn dist) {
    // 0 is also the answer for the first element, so callers must check count themselves.
    if (count == 0 || base == nullptr || dist == nullptr) return 0;
    const auto* bytes = static_cast<const unsigned char*>(base);
    auto at = [&](size_t i) { return static_cast<const void*>(bytes + i * elementSize); };

    // lo and hi bracket the key; a count of 1 or 2 skips the loop, because lo already equals (lo +
    // hi) / 2.
    size_t lo = 0, hi = count - 1, mid = hi / 2;
    // Trace with count 5: the probe at 2 gives d > 0, so lo becomes 2 and mid 3; the probe at 3
    // gives d < 0, so hi becomes 3 and mid 2; now (2 + 3) / 2 equals lo, and the loop stops with 2
    // probed again below.
    while (mid != hi && (lo + hi) / 2 != lo) {
        double d = dist(key, at(mid));
        if (d < 0)
            hi = mid;
        else if (d > 0)
            lo = mid;
        else
            return mid;
        mid = (lo + hi) / 2;
    }
    double d = dist(key, at(mid));
    // When the key lies after the probe, only the next element can be nearer; on a tie the later
    // one wins.
    if (d >= 0) {
        if (d == 0 || mid == count - 1) return mid;
        return std::fabs(dist(key, at(mid + 1))) <= std::fabs(d) ? mid + 1 : mid;
    }
    if (d < 0) {
        // When the key lies before the probe, only the previous element can be nearer; on a tie
        // the earlier one wins.
        if (mid == 0) return mid;
        return std::fabs(dist(key, at(mid - 1))) <= std::fabs(d) ? mid - 1 : mid;
    }
    return mid;  // a NaN distance: keep the probe
}

}  // namespace zel::lib
