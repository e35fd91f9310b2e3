/*
 * Tests the qsort-style comparators of MCompFunc and the sorts of MQSort. Comparators take void
 * pointers to elements. They are checked by the sign of their result from a typed table, and by
 * std::qsort on full-range values where a plain subtraction would overflow. The sort tests compare
 * MQSort against std::sort driven by the library's own comparators, including variants that move
 * an index array along with the values. Natural ordering of names (a text prefix plus a trailing
 * number) is checked against the local reference NaturalLess. One test changes the process code
 * page with SetACP and resets it to 0 before returning.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "zel/platform/codepage.h"
#include "zel/search/MCompFunc.h"
#include "zel/search/MQSort.h"

using zel::CString;
using zel::lib::MCompFunc;
using zel::lib::MQSort;

namespace {

// Comparators only promise a sign, so results are normalised first; for example, Sign(-7) is -1
// and Sign(12) is 1.
int Sign(int v) { return (v > 0) - (v < 0); }

// One comparator applied to two values of its element type; the values are
// kept in a union-like byte buffer so that one table holds every type.
struct CompareCase {
    const char* what;
    int (*fn)(const void*, const void*);
    // Eight bytes hold each value type in the table, up to int64_t and double.
    unsigned char a[8], b[8];
    int sign;
};

// The value bytes are copied into the buffers, and the comparator receives pointers to them. For
// const char* cases it therefore gets a pointer to the pointer, the same form the direct charp
// calls below use.
template <class T>
CompareCase Case(const char* what, int (*fn)(const void*, const void*), T a, T b, int sign) {
    CompareCase c{what, fn, {}, {}, sign};
    std::memcpy(c.a, &a, sizeof a);
    std::memcpy(c.b, &b, sizeof b);
    return c;
}

}  // namespace

TEST(MCompFunc, ComparatorsOrderTheirElementType) {
    const char* lowByte = "a";
    const char* highByte = "\x80";
    const char* prefix = "ab";
    const char* longer = "abc";
    // Overflow rows are chosen so that a - b wraps: INT_MIN - 1 would become INT_MAX and yield a
    // positive sign. For i20x12Asc, 0xFFF00005 and 5 share low 20 bits 0x00005, so they compare
    // equal. 0x00100004 has low 20 bits 0x00004, which is below 5.
    const CompareCase cases[] = {
        Case<int32_t>("intAsc", MCompFunc::intAsc, 3, 7, -1),
        Case<int32_t>("intDesc", MCompFunc::intDesc, 3, 7, 1),
        Case<int32_t>("intAsc, difference overflows", MCompFunc::intAsc, INT_MIN, 1, -1),
        Case<int32_t>("intAsc, difference overflows upward", MCompFunc::intAsc, INT_MAX, -2, 1),
        Case<int32_t>("intDesc, difference overflows", MCompFunc::intDesc, INT_MIN, 1, 1),
        Case<int32_t>("longAsc", MCompFunc::longAsc, -5, -5, 0),
        Case<uint32_t>("UINTAsc, above INT_MAX", MCompFunc::UINTAsc, 0xFFFFFFFFu, 1u, 1),
        Case<uint32_t>("UINTDesc", MCompFunc::UINTDesc, 0xFFFFFFFFu, 1u, -1),
        Case<int64_t>("int64Asc, beyond 32 bits", MCompFunc::int64Asc, int64_t(1) << 40, 1, 1),
        Case<int64_t>("int64Asc, negative", MCompFunc::int64Asc, -(int64_t(1) << 40), 1, -1),
        Case<int64_t>("int64Desc", MCompFunc::int64Desc, int64_t(1) << 40, 1, -1),
        Case<uint64_t>("TKeyAsc, top bit set", MCompFunc::TKeyAsc, uint64_t(1) << 63, 1, 1),
        Case<uint64_t>("TKeyDesc", MCompFunc::TKeyDesc, uint64_t(1) << 63, 1, -1),
        Case<int16_t>("shortAsc", MCompFunc::shortAsc, -32768, 32767, -1),
        Case<int16_t>("shortDesc", MCompFunc::shortDesc, -32768, 32767, 1),
        Case<int8_t>("charAsc, signed", MCompFunc::charAsc, -1, 1, -1),
        Case<uint8_t>("BYTEAsc, unsigned", MCompFunc::BYTEAsc, 255, 1, 1),
        Case<uint8_t>("BYTEDesc", MCompFunc::BYTEDesc, 255, 1, -1),
        Case<uint16_t>("i16x16Asc, unsigned", MCompFunc::i16x16Asc, 65535, 1, 1),
        Case<uint32_t>("i20x12Asc ignores the high 12 bits", MCompFunc::i20x12Asc, 0xFFF00005u,
                       0x00000005u, 0),
        Case<uint32_t>("i20x12Asc by the low 20 bits", MCompFunc::i20x12Asc, 0x00100004u,
                       0x00000005u, -1),
        Case<double>("doubleAsc within 1e-12", MCompFunc::doubleAsc, 1.0, 1.0 + 5e-13, 0),
        Case<double>("doubleAsc beyond 1e-12", MCompFunc::doubleAsc, 1.0, 1.0 + 1e-11, -1),
        Case<double>("doubleDesc", MCompFunc::doubleDesc, 1.0, 2.0, 1),
        Case<float>("floatAsc", MCompFunc::floatAsc, 1.0f, 2.0f, -1),
        Case<float>("floatDesc", MCompFunc::floatDesc, 1.0f, 2.0f, 1),
        Case<float>("floatAsc equal", MCompFunc::floatAsc, 0.5f, 0.5f, 0),
        Case<const char*>("charpAsc unsigned bytes", MCompFunc::charpAsc, highByte, lowByte, 1),
        Case<const char*>("charpAsc prefix first", MCompFunc::charpAsc, prefix, longer, -1),
        Case<const char*>("charpDesc", MCompFunc::charpDesc, prefix, longer, 1),
        Case<const char*>("TCHARpAsc", MCompFunc::TCHARpAsc, highByte, lowByte, 1),
        Case<const char*>("TCHARpDesc", MCompFunc::TCHARpDesc, highByte, lowByte, -1),
    };
    // Sign() absorbs any magnitude; the what string names the failing row.
    for (const auto& c : cases) EXPECT_EQ(Sign(c.fn(c.a, c.b)), c.sign) << c.what;

    // charp answers exactly -1, 0 or 1.
    EXPECT_EQ(MCompFunc::charpAsc(&prefix, &longer), -1);
    // "ab" against itself gives exactly 0, while against "abc" the shorter prefix is below.
    EXPECT_EQ(MCompFunc::charpAsc(&prefix, &prefix), 0);

    CString x("B"), y("a");
    EXPECT_LT(MCompFunc::stringAsc(&x, &y), 0);  // case-sensitive: 'B' < 'a'
    EXPECT_GT(MCompFunc::stringDesc(&x, &y), 0);
    // CompareStringA agrees with stringAsc on the same case-sensitive pair.
    EXPECT_LT(MQSort::CompareStringA(&x, &y), 0);
}

TEST(MCompFunc, MultibyteTextsCompareByCharacter) {
    // In code page 932 a half-width katakana is one byte above the lead bytes:
    // by character it comes before every double-byte character.
    const char* kana = "\xB1";
    const char* hiragana = "\x82\xA0";
    // SetACP changes a process-wide setting; it is reset to 0 at the end so that later tests see
    // the default.
    zel::platform::SetACP(932);
    EXPECT_EQ(MCompFunc::TCHARpAsc(&kana, &hiragana), -1);
    EXPECT_EQ(MCompFunc::TCHARpDesc(&kana, &hiragana), 1);
    // charpAsc ignores the code page and compares raw bytes.
    EXPECT_EQ(MCompFunc::charpAsc(&kana, &hiragana), 1);  // bytes: 0xB1 > 0x82
    zel::platform::SetACP(65001);
    // Under code page 65001 the same pair orders as the raw bytes do.
    EXPECT_EQ(MCompFunc::TCHARpAsc(&kana, &hiragana), 1);
    zel::platform::SetACP(0);
}

TEST(MCompFunc, ComparatorsGiveAscendingQsortOnFullRanges) {
    // The difference rule alone would misorder these; the comparators must not.
    std::vector<int32_t> ints = {INT_MAX, INT_MIN, 0, -1, 1, INT_MIN + 1, INT_MAX - 1};
    std::vector<uint32_t> uints = {0xFFFFFFFFu, 0u, 0x80000000u, 1u, 0x7FFFFFFFu};
    std::vector<int64_t> longs = {int64_t(1) << 40, 1,         -(int64_t(1) << 40),
                                  INT64_MIN,        INT64_MAX, 0};
    // Each array mixes both extremes with small values, so every subtraction-based order would
    // misplace something.
    std::qsort(ints.data(), ints.size(), sizeof(int32_t), MCompFunc::intAsc);
    std::qsort(uints.data(), uints.size(), sizeof(uint32_t), MCompFunc::UINTAsc);
    std::qsort(longs.data(), longs.size(), sizeof(int64_t), MCompFunc::int64Asc);
    EXPECT_TRUE(std::is_sorted(ints.begin(), ints.end()));
    EXPECT_TRUE(std::is_sorted(uints.begin(), uints.end()));
    EXPECT_TRUE(std::is_sorted(longs.begin(), longs.end()));

    // Re-sorting the ascending ints with intDesc must reverse them exactly.
    std::qsort(ints.data(), ints.size(), sizeof(int32_t), MCompFunc::intDesc);
    EXPECT_TRUE(std::is_sorted(ints.rbegin(), ints.rend()));
}

TEST(MCompFunc, ScalarComparisons) {
    // ulp is the spacing of doubles just above 1e20, so 1e20 + k * ulp is exactly k representable
    // steps away.
    const double ulp = std::nextafter(1e20, 2e20) - 1e20;
    struct {
        double a, b;
        int compReal;
    } real[] = {
        {1.0, 1.0 + 1e-11, 0},  // within 1e-10
        {1.0, 1.0 + 1e-9, -1},  // beyond 1e-10 and far beyond 32 ulp
        {1.0 + 1e-9, 1.0, 1},
        {1e20, 1e20 + 16 * ulp, 0},   // within 32 units in the last place
        {1e20 + 32 * ulp, 1e20, 0},   // exactly 32
        {1e20, 1e20 + 65 * ulp, -1},  // beyond
        {1e20 + 65 * ulp, 1e20, 1},
        {-3.0, -3.0, 0},
    };
    // The rows show equality within 1e-10 absolute or within 32 ulp relative. At 1e20, 16 ulp is
    // far beyond 1e-10 yet equal, while 1e-9 at 1.0 exceeds both.
    for (const auto& c : real)
        EXPECT_EQ(MCompFunc::CompReal(c.a, c.b), c.compReal) << c.a << " vs " << c.b;

    // The tolerance is inclusive: |1.0 - 1.5| = 0.5 <= 0.5 gives 0.
    EXPECT_EQ(MCompFunc::CompRealTol(1.0, 1.5, 0.5), 0);  // the bound itself is equal
    EXPECT_EQ(MCompFunc::CompRealTol(1.0, 1.5, 0.4), -1);
    EXPECT_EQ(MCompFunc::CompRealTol(2.0, 1.5, 0.4), 1);

    // The rows place FastCompDouble's tolerance between 1e-13 and 1e-11 near 1.0.
    EXPECT_EQ(MCompFunc::FastCompDouble(1.0, 1.0 + 1e-13), 0);
    EXPECT_EQ(MCompFunc::FastCompDouble(1.0, 1.0 + 1e-11), -1);
    EXPECT_EQ(MCompFunc::FastCompDouble(1.0 + 1e-11, 1.0), 1);
}

// Every array here is ascending. An empty array answers 0, and a key halfway between 0 and 10
// picks index 1.
TEST(MCompFunc, FindNearestPicksTheClosestElement) {
    struct {
        std::vector<double> data;
        double key;
        size_t want;
    } cases[] = {
        {{}, 5.0, 0},
        {{7.0}, -100.0, 0},
        {{7.0}, 100.0, 0},
        {{0, 10}, 4.0, 0},
        {{0, 10}, 6.0, 1},
        {{0, 10}, 5.0, 1},  // tie past the probe: the later element
        {{0, 10, 20, 30}, 29.0, 3},
        {{0, 10, 20, 30}, 35.0, 3},
        {{0, 10, 20, 30}, -5.0, 0},
        {{0, 10, 20, 30}, 20.0, 2},
        {{0, 10, 20, 30, 40}, 11.0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MCompFunc::FindNearest(&c.key, c.data.data(), c.data.size(), sizeof(double),
                                         MCompFunc::doubleDist),
                  c.want)
            << "key " << c.key << " among " << c.data.size();

    // Unsigned keys: the distance is taken on the values, not wrapped.
    const uint32_t u[] = {1u, 0x80000000u, 0xFFFFFFF0u};
    const uint32_t key = 0xFFFFFFFFu;
    // 0xFFFFFFFF - 0xFFFFFFF0 = 15 makes index 2 nearest. A wrapped distance to 1 would be 2 and
    // would wrongly pick index 0.
    EXPECT_EQ(MCompFunc::FindNearest(&key, u, 3, sizeof(uint32_t), MCompFunc::UINTDist), 2u);
    const int32_t s[] = {-50, -10, 3, 8};
    const int32_t k = -12;
    // From -12 the distances are 38, 2, 15 and 20, so -10 at index 1 wins.
    EXPECT_EQ(MCompFunc::FindNearest(&k, s, 4, sizeof(int32_t), MCompFunc::intDist), 1u);
}

TEST(MCompFunc, FindNearestMatchesBruteForceOnRandomArrays) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> v(-1000.0, 1000.0);
    for (int round = 0; round < 500; ++round) {
        std::vector<double> data(1 + rng() % 40);
        for (double& x : data) x = v(rng);
        // Sorted first, as in every FindNearest case here.
        std::sort(data.begin(), data.end());
        // Scaling by 1.2 lets keys fall up to 200 outside the data range, exercising both ends.
        double key = v(rng) * 1.2;
        size_t got = MCompFunc::FindNearest(&key, data.data(), data.size(), sizeof(double),
                                            MCompFunc::doubleDist);
        ASSERT_LT(got, data.size());
        double best = std::numeric_limits<double>::infinity();
        for (double x : data) best = std::min(best, std::fabs(x - key));
        // Distances are compared instead of indices, so either element of an exact tie passes.
        EXPECT_EQ(std::fabs(data[got] - key), best) << "round " << round;
    }
}

TEST(MQSort, PlainSortsAscend) {
    std::mt19937 rng(3);
    std::vector<int32_t> ints(300);
    for (auto& x : ints) x = static_cast<int32_t>(rng());  // full range, overflowing differences
    auto intsRef = ints;
    std::sort(intsRef.begin(), intsRef.end());
    MQSort::QSortInt(ints.data(), static_cast<int>(ints.size()));
    EXPECT_EQ(ints, intsRef);

    std::vector<uint32_t> uints = {0xFFFFFFFFu, 5u, 0x80000000u, 0u, 0x7FFFFFFFu};
    MQSort::QSortUInt(uints.data(), 5);
    EXPECT_EQ(uints, (std::vector<uint32_t>{0u, 5u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}));

    std::vector<int64_t> longs = {int64_t(1) << 40, -1, (int64_t(1) << 40) - 1, INT64_MIN, 0};
    MQSort::QSortInt64(longs.data(), 5);
    EXPECT_EQ(longs,
              (std::vector<int64_t>{INT64_MIN, -1, 0, (int64_t(1) << 40) - 1, int64_t(1) << 40}));

    // Key in the low 20 bits first, the serial in the high 12 bits breaks ties.
    std::vector<uint32_t> keys = {(2u << 20) | 7u, (1u << 20) | 9u, (9u << 20) | 7u, 3u};
    // Low 20 bits are 7, 9, 7 and 3, so 3 comes first. The two 7s then order by serial, 2 before
    // 9, and 9 with serial 1 comes last.
    MQSort::QSortKey20Serial12(keys.data(), 4);
    EXPECT_EQ(keys, (std::vector<uint32_t>{3u, (2u << 20) | 7u, (9u << 20) | 7u, (1u << 20) | 9u}));

    std::vector<CString> texts = {"b", "B", "a", "A10", "A2"};
    MQSort::QSortString(texts.data(), 5);
    // Byte order puts uppercase before lowercase, and "A10" before "A2" because '1' < '2'.
    EXPECT_EQ(texts, (std::vector<CString>{"A10", "A2", "B", "a", "b"}));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> dbl = {3.0, nan, -1.0, 0.0, nan, -0.0, 2.5};
    // NaNs go to the end, and -0.0 and 0.0 sit among the first five as equals, so only the ends
    // are pinned.
    MQSort::QSortDbl(dbl.data(), 7);
    EXPECT_TRUE(std::is_sorted(dbl.begin(), dbl.begin() + 5));
    EXPECT_EQ(dbl.front(), -1.0);
    EXPECT_EQ(dbl[4], 3.0);
    EXPECT_TRUE(std::isnan(dbl[5]) && std::isnan(dbl[6]));

    int32_t untouched = 42;
    // A count of 0 touches no memory, even through a null pointer.
    MQSort::QSortInt(&untouched, 0);
    MQSort::QSortInt(nullptr, 0);
    EXPECT_EQ(untouched, 42);
}

TEST(MQSort, IndexSortsCarryTheIndexWithItsValue) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> small(-20, 20);  // many equal values
    const int n = 400;

    std::vector<double> dbl(n), dblBefore;
    std::vector<int32_t> idx(n);
    for (double& x : dbl) x = small(rng) * 0.25;
    std::iota(idx.begin(), idx.end(), 0);
    dblBefore = dbl;
    MQSort::QSortDblWithIndex(idx.data(), dbl.data(), n);
    EXPECT_TRUE(std::is_sorted(dbl.begin(), dbl.end()));
    // Each sorted value must equal the original value at the index that travelled with it.
    for (int i = 0; i < n; ++i) EXPECT_EQ(dbl[i], dblBefore[idx[i]]);
    auto seen = idx;
    std::sort(seen.begin(), seen.end());
    for (int i = 0; i < n; ++i) ASSERT_EQ(seen[i], i);  // still a permutation

    std::vector<uint32_t> uidx(n);
    std::iota(uidx.begin(), uidx.end(), 0u);
    dbl = dblBefore;
    // Same check through the uint32_t index overload.
    MQSort::QSortDblWithIndex(uidx.data(), dbl.data(), n);
    for (int i = 0; i < n; ++i) EXPECT_EQ(dbl[i], dblBefore[uidx[i]]);

    std::vector<int32_t> ints(n), intsBefore;
    for (auto& x : ints) x = static_cast<int32_t>(rng());
    intsBefore = ints;
    std::iota(idx.begin(), idx.end(), 0);
    MQSort::QSortIntWithIndex(idx.data(), ints.data(), n);
    EXPECT_TRUE(std::is_sorted(ints.begin(), ints.end()));
    for (int i = 0; i < n; ++i) EXPECT_EQ(ints[i], intsBefore[idx[i]]);

    std::vector<CString> texts = {"pear", "Apple", "apple", "fig"};
    std::vector<uint32_t> tidx = {10, 11, 12, 13};  // any index values travel along
    MQSort::QSortStringWithIndex(tidx.data(), texts.data(), 4);
    // The arbitrary index values 10 to 13 follow their texts; "Apple" precedes "apple" by byte
    // order.
    EXPECT_EQ(texts, (std::vector<CString>{"Apple", "apple", "fig", "pear"}));
    EXPECT_EQ(tidx, (std::vector<uint32_t>{11, 12, 13, 10}));
}

// The sorts promise std::sort's result with their comparators, equal values
// included: each is checked against std::sort of the same records on inputs
// with many ties, signed zeros, NaNs and presorted runs, at sizes around the
// insertion-sort threshold and well beyond one partition block.
TEST(MQSort, SortsLeaveEqualValuesWhereStdSortDoes) {
    using zel::lib::T_INDEXSORT_DBL;
    using zel::lib::T_INDEXSORT_INT;
    std::mt19937 rng(11);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int sizes[] = {1, 2, 15, 16, 17, 40, 129, 200, 1000, 3000};
    for (int trial = 0; trial < 240; ++trial) {
        const int n = sizes[trial % 10];
        // Every third trial draws from only 3 values and one in three from 50; the rest draw from
        // 2^30, where ties are rare.
        const int distinct = trial % 3 == 0 ? 3 : (trial % 3 == 1 ? 50 : 1 << 30);
        std::vector<double> dbl(static_cast<size_t>(n));
        std::vector<int32_t> ints(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            // Values span -distinct/2 to distinct - distinct/2 - 1, for example -1 to 1 when
            // distinct is 3.
            const int v = static_cast<int>(rng() % static_cast<unsigned>(distinct)) - distinct / 2;
            ints[i] = v;
            // About half the zeros become -0.0, so signed zeros meet as equal values.
            dbl[i] = v == 0 && rng() % 2 ? -0.0 : v * 0.5;
            // Trials with trial % 5 == 4 replace about one value in 16 with NaN.
            if (trial % 5 == 4 && rng() % 16 == 0) dbl[i] = nan;
        }
        // Ten trials in a row share a shape: random, ascending, descending, then organ pipe, which
        // shapes only the ints.
        switch (trial / 10 % 4) {  // presorted, reversed and organ-pipe inputs
            case 1:
                std::sort(ints.begin(), ints.end());
                std::sort(dbl.begin(), dbl.end(), [](double a, double b) { return a < b; });
                break;
            case 2:
                std::sort(ints.rbegin(), ints.rend());
                std::reverse(dbl.begin(), dbl.end());
                break;
            case 3:
                std::sort(ints.begin(), ints.begin() + n / 2);
                std::sort(ints.begin() + n / 2, ints.end(), std::greater<>());
                break;
            default:
                break;
        }
        SCOPED_TRACE("trial " + std::to_string(trial) + ", n " + std::to_string(n));

        // Records pair each original position with its value. std::sort over them with the record
        // comparators gives the reference order, and the sorts must reproduce its index sequence
        // position by position.
        std::vector<T_INDEXSORT_DBL> dblRecs(static_cast<size_t>(n));
        std::vector<T_INDEXSORT_INT> intRecs(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            dblRecs[i] = {i, dbl[i]};
            intRecs[i] = {i, ints[i]};
        }
        std::sort(dblRecs.begin(), dblRecs.end(), [](const auto& a, const auto& b) {
            return MQSort::CompareDblWithIndex(&a, &b) < 0;
        });
        std::sort(intRecs.begin(), intRecs.end(), [](const auto& a, const auto& b) {
            return MQSort::CompareIntWithIndex(&a, &b) < 0;
        });

        std::vector<int32_t> idx(static_cast<size_t>(n));
        std::iota(idx.begin(), idx.end(), 0);
        auto values = dbl;
        MQSort::QSortDblWithIndex(idx.data(), values.data(), n);
        for (int i = 0; i < n; ++i) ASSERT_EQ(idx[i], dblRecs[i].index) << "double, position " << i;

        std::iota(idx.begin(), idx.end(), 0);
        auto intValues = ints;
        MQSort::QSortIntWithIndex(idx.data(), intValues.data(), n);
        for (int i = 0; i < n; ++i) ASSERT_EQ(idx[i], intRecs[i].index) << "int, position " << i;

        // Plain sort: -0.0 and 0.0 are equal and keep std::sort's order.
        auto plain = dbl, plainRef = dbl;
        std::sort(plainRef.begin(), plainRef.end(),
                  [](double a, double b) { return MQSort::CompareDbl(&a, &b) < 0; });
        MQSort::QSortDbl(plain.data(), n);
        // memcmp compares bit patterns, so -0.0 and 0.0 count as different and NaN matches NaN,
        // which == would reject.
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(std::memcmp(&plain[i], &plainRef[i], sizeof(double)), 0) << i;
    }
}

// The rows show that number is -1 without a trailing digit run, that zeros counts the run's
// leading zeros (every zero when the run is all zeros), and that overlong numbers saturate at
// INT32_MAX.
TEST(MQSort, SeparateStringNumSplitsTheTrailingNumber) {
    struct {
        const char* text;
        const char* prefix;
        int zeros, number;
    } cases[] = {
        {"", "", 0, -1},       {"A", "A", 0, -1},
        {"A1B", "A1B", 0, -1}, {"A10", "A", 0, 10},
        {"A02", "A", 1, 2},    {"B007", "B", 2, 7},
        {"x0", "x", 1, 0},     {"x00", "x", 2, 0},
        {"1203", "", 0, 1203}, {"0042", "", 2, 42},
        {"N-5", "N-", 0, 5},   {"A99999999999", "A", 0, INT32_MAX},  // beyond 32 bits: saturates
    };
    for (const auto& c : cases) {
        // Outputs start as junk so that each case must overwrite all three.
        CString prefix("junk");
        int zeros = 99, number = 99;
        MQSort::SeparateStringNum(c.text, prefix, zeros, number);
        EXPECT_EQ(prefix, CString(c.prefix)) << c.text;
        EXPECT_EQ(zeros, c.zeros) << c.text;
        EXPECT_EQ(number, c.number) << c.text;
    }
}

TEST(MQSort, NaturalOrderOfNames) {
    std::vector<CString> texts = {"A10", "A2", "A02", "B1", "A"};
    std::vector<uint32_t> idx = {0, 1, 2, 3, 4};
    MQSort::QSortStringNumWithIndex(idx.data(), texts.data(), 5);
    // A name without a number comes first, fewer leading zeros order "A2" before "A02", and the
    // number orders "A02" before "A10".
    EXPECT_EQ(texts, (std::vector<CString>{"A", "A2", "A02", "A10", "B1"}));
    EXPECT_EQ(idx, (std::vector<uint32_t>{4, 1, 2, 0, 3}));

    // A permuted index array names positions: the positions are ordered by
    // their texts, and the texts follow.
    texts = {"C3", "C1", "C2"};
    // Position 0 holds "C3", 1 holds "C1" and 2 holds "C2", so ordering positions by text gives 1,
    // 2, 0 whatever order idx started in.
    idx = {2, 0, 1};
    MQSort::QSortStringNumWithIndex(idx.data(), texts.data(), 3);
    EXPECT_EQ(texts, (std::vector<CString>{"C1", "C2", "C3"}));
    EXPECT_EQ(idx, (std::vector<uint32_t>{1, 2, 0}));
}

TEST(MQSort, NaturalOrderRejectsIndicesThatAreNoPermutation) {
    std::vector<CString> texts = {"b", "a", "c"};
    for (uint32_t bad : {3u, 0xFFFFFFFFu, 0u /* given twice */}) {
        std::vector<uint32_t> idx = {0, bad, 2};
        EXPECT_THROW(MQSort::QSortStringNumWithIndex(idx.data(), texts.data(), 3),
                     std::invalid_argument);
        // The rejection leaves both arrays exactly as they were.
        EXPECT_EQ(idx, (std::vector<uint32_t>{0, bad, 2}));
        EXPECT_EQ(texts, (std::vector<CString>{"b", "a", "c"}));
    }
}

namespace {

// Independent natural order: prefix, then the digit runs as numbers compared
// by length after stripping zeros, then fewer leading zeros; no number first.
bool NaturalLess(const std::string& a, const std::string& b) {
    auto split = [](const std::string& s) {
        size_t p = s.find_last_not_of("0123456789");
        // p becomes the start of the trailing digit run, or 0 when the whole text is digits.
        p = (p == std::string::npos) ? 0 : p + 1;
        return std::pair(s.substr(0, p), s.substr(p));
    };
    auto [pa, da] = split(a);
    auto [pb, db] = split(b);
    if (pa != pb) return pa < pb;
    // A name with no number sorts before one that has a number.
    if (da.empty() || db.empty()) return da.empty() && !db.empty();
    // Capping at size - 1 keeps one digit of an all-zero run, so "00" compares as the value "0".
    size_t za = std::min(da.find_first_not_of('0'), da.size() - 1);
    size_t zb = std::min(db.find_first_not_of('0'), db.size() - 1);
    std::string va = da.substr(za), vb = db.substr(zb);
    if (va.size() != vb.size()) return va.size() < vb.size();
    if (va != vb) return va < vb;
    // Equal values: fewer leading zeros first, as in "A2" before "A02".
    return da.size() - va.size() < db.size() - vb.size();
}

}  // namespace

TEST(MQSort, NaturalOrderAgreesWithAReferenceOnRandomNames) {
    std::mt19937 rng(17);
    const char* prefixes[] = {"", "A", "B", "AB", "a", "A-", "A1x"};
    for (int round = 0; round < 50; ++round) {
        const int n = 1 + static_cast<int>(rng() % 60);
        std::vector<CString> texts;
        for (int i = 0; i < n; ++i) {
            std::string s = prefixes[rng() % 7];
            if (rng() % 5) {
                s += std::string(rng() % 3, '0');
                s += std::to_string(rng() % 1000000);
            }
            texts.emplace_back(s);
        }
        // An empty first name becomes "0", guaranteeing a digit-only name.
        if (texts[0].IsEmpty()) texts[0] = "0";  // keep at least one digit-only name in play
        auto before = texts;
        std::vector<uint32_t> idx(n);
        std::iota(idx.begin(), idx.end(), 0u);
        MQSort::QSortStringNumWithIndex(idx.data(), texts.data(), n);
        // The texts must be a permutation that the index array records.
        for (int i = 0; i < n; ++i) ASSERT_EQ(texts[i], before[idx[i]]);
        for (int i = 1; i < n; ++i)
            ASSERT_FALSE(NaturalLess(texts[i].str(), texts[i - 1].str()))
                << texts[i - 1].str() << " before " << texts[i].str();
    }
}
