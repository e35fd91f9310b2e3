#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "zel/frame/MArray.h"
#include "zel/frame/MHashMap.h"
#include "zel/frame/MList.h"
#include "zel/frame/MVector.h"
#include "zel/frame/records.h"

TEST(MArray, GrowsByHalfTheCapacity) {
    zel::MArray<int> a;
    const int expected[] = {1, 2, 3, 4, 6, 6, 9, 9, 9, 13};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(a.Add(i), i);
        EXPECT_EQ(a.GetCapacity(), expected[i]) << "after element " << i + 1;
    }
    EXPECT_EQ(a.GetCount(), 10);
}

TEST(MArray, ResizeClearAndCopyRules) {
    zel::MArray<T_POINT2D> a;
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_TRUE(a.IsEmpty());
    a.Add({1, 2});
    a.SetSize(3);  // new records are zero
    EXPECT_EQ(a[2].x, 0.0);
    EXPECT_EQ(a[2].y, 0.0);
    a.SetSize(1);
    EXPECT_EQ(a.GetCount(), 1);
    EXPECT_EQ(a[0].y, 2.0);

    zel::MArray<std::string> src, dst;
    src.Add("a");
    src.Add("b");
    dst.Add("old");
    dst.Add("old");
    dst.Add("old");
    dst = src;  // cleared, resized, assigned in order; nothing shared
    ASSERT_EQ(dst.GetCount(), 2);
    EXPECT_EQ(dst[1], "b");
    dst[0] = "changed";
    EXPECT_EQ(src[0], "a");

    int cap = dst.GetCapacity();
    dst.RemoveAll();
    EXPECT_EQ(dst.GetCount(), 0);
    EXPECT_EQ(dst.GetCapacity(), cap);  // storage is kept
}

TEST(MArray, AddingAnElementOfItselfWhileGrowing) {
    zel::MArray<std::string> a;
    a.Add("first element, long enough to live on the heap");
    for (int i = 0; i < 20; ++i) a.Add(a[0]);
    EXPECT_EQ(a[20], a[0]);
}

// Plain elements move as bytes, and from 1 MiB on their block is a mapping
// of its own: growth from the small block into a mapping and on from there,
// copies and moves between small and large arrays all keep every element.
TEST(MArray, LargePlainArraysKeepTheirElementsAcrossEveryKindOfBlock) {
    using P = std::pair<int, int>;  // moves as bytes, though not trivially copyable
    zel::MArray<P> a;
    int grown = 0;
    for (int i = 0; i < 500000; ++i) {
        const int cap = a.GetCapacity();
        a.Add(i == 0 ? P{0, 0} : a[i - 1]);  // an element of itself, also while growing
        a[i].second = i;
        if (a.GetCapacity() != cap) {
            ++grown;
            EXPECT_EQ(a.GetCapacity(), std::max(i + 1, cap + cap / 2));
        }
    }
    EXPECT_GT(grown, 20);
    for (int i = 0; i < a.GetCount(); i += 997) ASSERT_EQ(a[i], (P{0, i}));

    zel::MArray<P> small;
    small.Add({7, 7});
    zel::MArray<P> copy(a);  // a mapping made at once
    ASSERT_EQ(copy.GetCount(), a.GetCount());
    EXPECT_EQ(copy[499999], (P{0, 499999}));
    copy[0].first = 5;
    EXPECT_EQ(a[0].first, 0);
    copy = small;  // the mapping stays, holding one element
    ASSERT_EQ(copy.GetCount(), 1);
    EXPECT_EQ(copy[0], (P{7, 7}));
    zel::MArray<P> moved(std::move(a));
    EXPECT_EQ(moved[123456], (P{0, 123456}));
    EXPECT_TRUE(a.IsEmpty());

    // Room reserved up front: adding up to it leaves the elements in place.
    zel::MArray<double> d;
    d.SetCapacity(300000);
    const double* at = d.GetData();
    for (int i = 0; i < 300000; ++i) d.Add(i * 0.5);
    EXPECT_EQ(d.GetData(), at);
    d.SetSize(600000);  // grows the mapping; new elements are zero
    EXPECT_EQ(d[299999], 299999 * 0.5);
    EXPECT_EQ(d[599999], 0.0);

    // Two mappings growing in turn: each is in the other's way at times and
    // then moves to fresh address space, its elements kept.
    zel::MArray<int> u, v;
    for (int i = 0; i < 1500000; ++i) {
        u.Add(i);
        v.Add(-i);
    }
    for (int i = 0; i < 1500000; i += 4999) ASSERT_TRUE(u[i] == i && v[i] == -i) << i;
}

namespace kept {
namespace memory = zel::array_memory;
constexpr int kMiB = static_cast<int>(memory::kMapFrom / sizeof(int));  // ints in 1 MiB

// Runs f on a thread of its own, whose store of kept blocks starts empty.
template <class F>
void OnNewThread(F f) {
    std::thread(f).join();
}

// Whether the page at p is mapped in this process.
bool IsMapped(const void* p) {
    unsigned char in;
    return mincore(const_cast<void*>(p), static_cast<size_t>(getpagesize()), &in) == 0 ||
           errno != ENOMEM;
}
}  // namespace kept

// A freed large block stays with the thread: the next large array is cut from
// its front, reads what it is given (new elements are zero, not the old
// ones), and grows into the rest in place and then beyond it.
TEST(MArray, AFreedLargeBlockServesTheThreadsNextLargeArray) {
    using namespace kept;
    OnNewThread([] {
        const int* at;
        {
            zel::MArray<int> old;
            old.SetSize(8 * kMiB);
            for (int& v : old) v = -1;
            at = old.GetData();
        }
        EXPECT_EQ(memory::KeptBytes(), 8 * memory::kMapFrom);
        zel::MArray<int> a;
        a.SetSize(kMiB);  // from the small block into the kept one
        EXPECT_EQ(a.GetData(), at);
        EXPECT_EQ(memory::KeptBytes(), 7 * memory::kMapFrom);
        EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](int v) { return v == 0; }));
        for (int i = 0; i < kMiB; ++i) a[i] = i;
        a.SetSize(3 * kMiB);  // into the room behind it, in place
        EXPECT_EQ(a.GetData(), at);
        EXPECT_TRUE(std::all_of(a.begin() + kMiB, a.end(), [](int v) { return v == 0; }));
        for (int i = kMiB; i < 3 * kMiB; ++i) a[i] = i;
        for (int i = 3 * kMiB; i < 12 * kMiB; ++i) a.Add(i);  // through the room, then by mremap
        EXPECT_EQ(memory::KeptBytes(), 0u);
        for (int i = 0; i < a.GetCount(); i += 4093) ASSERT_EQ(a[i], i);
        EXPECT_EQ(a[12 * kMiB - 1], 12 * kMiB - 1);

        // A block freed on another thread joins that thread's store.
        std::thread([moved = std::move(a)]() mutable {
            EXPECT_EQ(memory::KeptBytes(), 0u);
            const size_t bytes = static_cast<size_t>(moved.GetCapacity()) * sizeof(int);
            zel::MArray<int>().Swap(moved);
            EXPECT_GE(memory::KeptBytes(), bytes);
        }).join();
        EXPECT_EQ(memory::KeptBytes(), 0u);

        {
            zel::MArray<int> last;
            last.SetCapacity(2 * kMiB);
            at = last.GetData();
        }
        EXPECT_TRUE(IsMapped(at));
        memory::ReleaseKept();  // the thread is done with large arrays
        EXPECT_EQ(memory::KeptBytes(), 0u);
        EXPECT_FALSE(IsMapped(at));
    });
}

// At most kKeepBlocks ranges and kKeepBytes bytes stay kept; what leaves the
// store is unmapped, and so is everything kept when the thread ends.
TEST(MArray, KeptBlocksStayWithinTheirBoundAndLeaveWithTheThread) {
    using namespace kept;
    struct Case {
        const char* name;
        int blocks;
        int mib;  // each
        size_t kept;  // after all are freed
    };
    const int boundMiB = static_cast<int>(memory::kKeepBytes / memory::kMapFrom);
    const int third = boundMiB / 3 + 1;  // two such blocks are kept, not three
    const Case cases[] = {
        {"more blocks than kept", memory::kKeepBlocks + 4, 1,
         memory::kKeepBlocks * memory::kMapFrom},
        {"more bytes than kept", 5, third, 2 * third * memory::kMapFrom},
        {"one block above the bound", 1, boundMiB + 1, 0},
    };
    for (const Case& c : cases) {
        std::vector<const int*> blocks;
        OnNewThread([&] {
            std::vector<zel::MArray<int>> arrays(static_cast<size_t>(c.blocks));
            for (auto& a : arrays) {
                a.SetCapacity(c.mib * kMiB);  // mapped, its pages left untouched
                blocks.push_back(a.GetData());
            }
            for (auto& a : arrays) {
                zel::MArray<int>().Swap(a);
                EXPECT_LE(memory::KeptBytes(), memory::kKeepBytes) << c.name;
            }
            EXPECT_EQ(memory::KeptBytes(), c.kept) << c.name;
            const auto mapped = std::count_if(blocks.begin(), blocks.end(), IsMapped);
            EXPECT_EQ(static_cast<size_t>(mapped) * c.mib * memory::kMapFrom, c.kept) << c.name;
        });
        for (const int* p : blocks) EXPECT_FALSE(IsMapped(p)) << c.name;
    }
}

TEST(MHashMap, IntegerKeysHashToTheirUnsignedValue) {
    EXPECT_EQ(zel::HashKey(-1), 4294967295u);
    EXPECT_EQ(4294967295u % 17u, 0u);
    // The walk goes bin by bin, so key -1 (bin 0) comes before key 1 (bin 1)
    // and key 16 (bin 16), whatever the order of insertion.
    zel::MHashMap<int, int> m;
    m.SetAt(16, 0);
    m.SetAt(1, 0);
    m.SetAt(-1, 0);
    std::vector<int> order;
    m.ForEach([&](int k, int) { order.push_back(k); });
    EXPECT_EQ(order, (std::vector<int>{-1, 1, 16}));
}

// Bins are found without dividing; the bin must still be hash % bins for
// every hash, or ForEach's order and the chains would change.
TEST(MHashMap, BinIsTheRemainderOfEveryHash) {
    std::mt19937 rng(4);
    std::vector<uint32_t> divisors(std::begin(zel::detail::kHashPrimes),
                                   std::end(zel::detail::kHashPrimes));
    for (uint32_t d : {1u, 2u, 3u, 7u, 1u << 16, (1u << 31) + 1, 536870911u}) divisors.push_back(d);
    for (int i = 0; i < 50; ++i) divisors.push_back(rng() | 1u);
    for (uint32_t d : divisors) {
        const uint64_t magic = zel::detail::ModMagic(d);
        std::vector<uint32_t> hashes = {0u,        1u,          d - 1,       d,          d + 1,
                                        2 * d - 1, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
        for (int i = 0; i < 2000; ++i) hashes.push_back(static_cast<uint32_t>(rng()));
        for (uint32_t h : hashes)
            ASSERT_EQ(zel::detail::FastMod(h, magic, d), h % d) << h << " % " << d;
    }
}

TEST(MHashMap, RehashesToTheNextPrimeWhenTheHighBoundIsPassed) {
    struct Step {
        int count;      // elements after the insertion
        uint32_t bins;  // bins afterwards
    };
    // 17 x 2.25 = 38.25: the 39th insertion rehashes to 39 / 0.75 = 52 -> 53;
    // 53 x 2.25 = 119.25: the 120th goes to 160 -> 163.
    const Step steps[] = {{1, 17}, {38, 17}, {39, 53}, {119, 53}, {120, 163}};
    zel::MHashMap<int, int> m;
    int inserted = 0;
    for (const auto& s : steps) {
        while (inserted < s.count) m.SetAt(inserted, inserted * 10), ++inserted;
        EXPECT_EQ(m.GetBinCount(), s.bins) << "at " << s.count;
    }
    for (int k = 0; k < inserted; ++k) {
        int v = -1;
        ASSERT_TRUE(m.Lookup(k, v));
        EXPECT_EQ(v, k * 10);
    }
}

// Chains of many keys (multiples of 17 share bins), changed at their head,
// middle and end: every lookup agrees with an ordered map of the same keys.
TEST(MHashMap, LookupsAgreeWithAMapThroughInsertionsAndRemovals) {
    std::mt19937 rng(11);
    zel::MHashMap<int, int> m;
    std::map<int, int> model;
    auto check = [&](int k) {
        int v = -1;
        const auto it = model.find(k);
        ASSERT_EQ(m.Lookup(k, v), it != model.end()) << k;
        if (it != model.end()) {
            ASSERT_EQ(v, it->second) << k;
        }
    };
    for (int step = 0; step < 20000; ++step) {
        const int k = static_cast<int>(rng() % 80) * 17 + static_cast<int>(rng() % 2);
        const unsigned op = rng() % 4;
        if (op <= 1) {
            m.SetAt(k, step);
            model[k] = step;
        } else if (op == 2) {
            ASSERT_EQ(m.RemoveKey(k), model.erase(k) == 1) << k;
        }
        check(k);
        if (step % 1000 == 0) {
            for (int j = 0; j < 80 * 17 + 2; ++j) check(j);
            std::map<int, int> walked;
            m.ForEach([&](int key, int value) { walked[key] = value; });
            ASSERT_EQ(walked, model);
        }
    }
}

// The documented rules written out plainly: chains as vectors, front first;
// insertion at the front; a rehash walks the old bins in order and puts each
// node at the front of its new bin; removal keeps the others' order.
template <class K>
class ChainModel {
public:
    ChainModel(uint32_t bins, float optimalLoad, float highThreshold)
        : m_bins(bins), m_optimalLoad(optimalLoad), m_highThreshold(highThreshold) {}
    void SetAt(const K& key, int value) {
        auto& chain = m_bins[zel::HashKey(key) % m_bins.size()];
        for (auto& node : chain)
            if (node.first == key) {
                node.second = value;
                return;
            }
        chain.insert(chain.begin(), {key, value});
        if (static_cast<double>(++m_count) > static_cast<double>(m_bins.size()) * m_highThreshold)
            Rehash();
    }
    bool RemoveKey(const K& key) {
        auto& chain = m_bins[zel::HashKey(key) % m_bins.size()];
        for (auto it = chain.begin(); it != chain.end(); ++it)
            if (it->first == key) {
                chain.erase(it);
                --m_count;
                return true;
            }
        return false;
    }
    const int* Find(const K& key) const {
        for (const auto& node : m_bins[zel::HashKey(key) % m_bins.size()])
            if (node.first == key) return &node.second;
        return nullptr;
    }
    std::vector<std::pair<K, int>> Walk() const {
        std::vector<std::pair<K, int>> all;
        for (const auto& chain : m_bins) all.insert(all.end(), chain.begin(), chain.end());
        return all;
    }
    uint32_t BinCount() const { return static_cast<uint32_t>(m_bins.size()); }

private:
    void Rehash() {
        uint32_t n = static_cast<uint32_t>(static_cast<double>(m_count) / m_optimalLoad);
        if (n < 18) {
            n = 17;
        } else {
            for (uint32_t p : zel::detail::kHashPrimes)
                if (p >= n) {
                    if (p != 4294967295u) n = p;
                    break;
                }
        }
        if (n == m_bins.size()) return;
        std::vector<std::vector<std::pair<K, int>>> fresh(n);
        for (const auto& chain : m_bins)
            for (const auto& node : chain) {
                auto& to = fresh[zel::HashKey(node.first) % n];
                to.insert(to.begin(), node);
            }
        m_bins.swap(fresh);
    }
    std::vector<std::vector<std::pair<K, int>>> m_bins;
    size_t m_count = 0;
    float m_optimalLoad, m_highThreshold;
};

// Random insertions, replacements, removals and lookups (found and absent)
// on maps whose chains are short, long (one bin that never rehashes, keys
// sharing a bin) or full of equal hashes (text keys built from blocks of
// equal hash): every answer, the bin count and the walk order equal the
// model's.
template <class K, class MakeKey>
void CompareWithChainModel(uint32_t bins, float highThreshold, int keyRange, MakeKey makeKey) {
    std::mt19937 rng(bins + keyRange);
    zel::MHashMap<K, int> map(bins, 0.75f, 0.25f, highThreshold);
    ChainModel<K> model(bins, 0.75f, highThreshold);
    for (int step = 0; step < 6000; ++step) {
        const K key = makeKey(static_cast<int>(rng() % static_cast<unsigned>(keyRange)));
        const unsigned op = rng() % 8;
        if (op < 4) {
            map.SetAt(key, step);
            model.SetAt(key, step);
        } else if (op < 6) {
            ASSERT_EQ(map.RemoveKey(key), model.RemoveKey(key)) << step;
        }
        int value = -1;
        const int* expected = model.Find(key);
        ASSERT_EQ(map.Lookup(key, value), expected != nullptr) << step;
        if (expected) {
            ASSERT_EQ(value, *expected) << step;
        }
        if (step % 500 == 0 || step == 5999) {
            std::vector<std::pair<K, int>> walked;
            map.ForEach([&](const K& k, int v) { walked.emplace_back(k, v); });
            ASSERT_EQ(walked, model.Walk()) << step;
            ASSERT_EQ(map.GetBinCount(), model.BinCount()) << step;
        }
    }
}

TEST(MHashMap, AnswersAndWalkOrderFollowTheChainRules) {
    const auto plain = [](int i) { return i; };
    CompareWithChainModel<int>(17, 2.25f, 3000, plain);           // grows through many rehashes
    CompareWithChainModel<int>(17, 2.25f, 200, [](int i) { return i * 17; });  // one bin per 17
    CompareWithChainModel<int>(1, 1e9f, 60, plain);                // one chain of every key
    CompareWithChainModel<int>(5, 1e9f, 400, [](int i) { return i - 200; });
    // "ab" and "bA" hash alike (97 x 33 + 98 = 98 x 33 + 65), and so do all
    // texts of as many such blocks: 2^6 keys of one hash, besides others.
    const auto colliding = [](int i) {
        std::string text;
        for (int b = 0; b < 6; ++b) text += (i >> b & 1) ? "ab" : "bA";
        if (i >= 64) text += static_cast<char>('0' + i % 10);
        return zel::CString(text.c_str());
    };
    CompareWithChainModel<zel::CString>(17, 2.25f, 140, colliding);
    CompareWithChainModel<zel::CString>(3, 1e9f, 80, colliding);
}

TEST(MHashMap, LookupReplaceAndRemove) {
    zel::MHashMap<zel::CString, int> m;
    int v = 7;
    EXPECT_FALSE(m.Lookup("missing", v));  // nothing yet: output untouched
    EXPECT_EQ(v, 7);
    m.SetAt("force", 1);
    m.SetAt("force", 2);  // replaces
    EXPECT_EQ(m.GetCount(), 1);
    EXPECT_TRUE(m.Lookup("force", v));
    EXPECT_EQ(v, 2);
    EXPECT_FALSE(m.Lookup("Force", v));  // exact, case-sensitive
    EXPECT_TRUE(m.RemoveKey("force"));
    EXPECT_FALSE(m.Contains("force"));
    EXPECT_FALSE(m.RemoveKey("force"));
    EXPECT_EQ(zel::HashKey(std::string_view("ab")), 97u * 33u + 98u);
}

TEST(MList, RemovedNodesAreReusedAndBlocksReleasedAtZero) {
    zel::MList<int> l(4);
    auto* first = l.AddTail(1);
    auto* second = l.AddTail(2);
    l.AddTail(3);
    EXPECT_EQ(l.GetBlockCount(), 1);
    l.RemoveNode(second);
    EXPECT_EQ(l.AddTail(4), second);  // the freed node comes back first
    EXPECT_EQ(std::vector<int>(l.begin(), l.end()), (std::vector<int>{1, 3, 4}));
    l.AddTail(5);
    l.AddTail(6);  // fifth element: a second block of 4
    EXPECT_EQ(l.GetBlockCount(), 2);
    EXPECT_EQ(l.GetHeadNode(), first);
    EXPECT_EQ(first->prev, nullptr);
    EXPECT_EQ(l.GetTailNode()->next, nullptr);

    l.RemoveAll();
    EXPECT_EQ(l.GetCount(), 0);
    EXPECT_EQ(l.GetBlockCount(), 0);
    EXPECT_EQ(l.GetHeadNode(), nullptr);
    l.AddTail(7);
    EXPECT_EQ(l.GetCount(), 1);
}

TEST(Records, LayoutsMatchPlainArrays) {
    static_assert(sizeof(zel::MVector<double, 3>) == 3 * sizeof(double));
    static_assert(sizeof(T_LINE2D) == 2 * sizeof(T_POINT2D));
    static_assert(sizeof(T_MATRIX_3X3) == 9 * sizeof(double));
    zel::MVector<double, 3> nodes[2] = {{{1, 2, 3}}, {{4, 5, 6}}};
    const double(*rows)[3] = reinterpret_cast<const double(*)[3]>(nodes);
    EXPECT_EQ(rows[1][2], 6.0);
}
