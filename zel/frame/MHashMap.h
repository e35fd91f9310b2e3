// zel::MHashMap<K, V>: chained hash map with prime bin counts.
//
// Defaults: 17 bins, optimal load 0.75, low threshold 0.25, high threshold
// 2.25, node blocks of 10. Bins are created on the first insertion. A new node
// goes to the head of its bin's chain; when the element count then exceeds
// bins x high threshold (and no ForEach is running) the table is rehashed to
// the first prime of the table below that is not smaller than
// count / optimal load (17 when that is below 18).
//
// Hashes: an integer key hashes to its value taken as an unsigned 32-bit
// number; a pointer to its address shifted right by 4, truncated to 32 bits;
// a text key (CString, std::string) to h = h * 33 + byte over its bytes
// taken unsigned, starting from h = 0, in 32-bit arithmetic. A const char*
// key is a pointer: it hashes and compares by address, not by text (use
// CString keys for texts). A type of the caller's can supply its own by
// overloading zel::HashKey.
//
// Removal of single keys returns the node to the free chain; the table is not
// shrunk. Not synchronised: one thread at a time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "zel/platform/CString.h"

namespace zel {

template <class K>
requires std::is_integral_v<K> || std::is_enum_v<K>
inline uint32_t HashKey(K key) { return static_cast<uint32_t>(key); }
template <class P>
inline uint32_t HashKey(P* key) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key) >> 4);
}
inline uint32_t HashKey(std::string_view key) {
    uint32_t h = 0;
    for (unsigned char c : key) h = h * 33u + c;
    return h;
}
inline uint32_t HashKey(const CString& key) {
    return HashKey(std::string_view(key.GetString(), key.GetLength()));
}
inline uint32_t HashKey(const std::string& key) { return HashKey(std::string_view(key)); }

namespace detail {
inline constexpr uint32_t kHashPrimes[] = {
    17,      23,      29,      37,      41,       53,       67,         83,      103,
    131,     163,     211,     257,     331,      409,      521,        647,     821,
    1031,    1291,    1627,    2053,    2591,     3251,     4099,       5167,    6521,
    8209,    10331,   13007,   16411,   20663,    26017,    32771,      41299,   52021,
    65537,   82571,   104033,  131101,  165161,   208067,   262147,     330287,  416147,
    524309,  660563,  832291,  1048583, 1321139,  1664543,  2097169,    2642257, 3329023,
    4194319, 5284493, 6658049, 8388617, 10568993, 13316089, 4294967295u};

// a % d for 32-bit a and d >= 1 by two multiplications, with the magic
// number 2^64 / d rounded up (exact for every 32-bit a and d; Lemire, Kaser
// and Kurz, "Faster remainder by direct computation", 2019). A division by a
// bin count that changes at run time costs several times as much.
__extension__ typedef unsigned __int128 Uint128;
constexpr uint64_t ModMagic(uint32_t d) { return UINT64_C(0xFFFFFFFFFFFFFFFF) / d + 1; }
inline uint32_t FastMod(uint32_t a, uint64_t magic, uint32_t d) {
    const uint64_t low = magic * a;
    return static_cast<uint32_t>((static_cast<Uint128>(low) * d) >> 64);
}
}  // namespace detail

template <class K, class V>
class MHashMap {
public:
    struct Node {
        K key;
        V value;
        Node* next;
        uint32_t hash;
    };

    explicit MHashMap(uint32_t binCount = 17, float optimalLoad = 0.75f, float lowThreshold = 0.25f,
                      float highThreshold = 2.25f, uint32_t blockSize = 10)
        : m_table(new Table) {
        Table& t = *m_table;
        t.binCount = binCount ? binCount : 17;
        t.optimalLoad = optimalLoad;
        t.lowThreshold = lowThreshold;
        t.highThreshold = highThreshold;
        t.blockSize = blockSize ? blockSize : 1;
        UpdateBounds();
    }
    MHashMap(const MHashMap& o)
        : MHashMap(17, o.m_table->optimalLoad, o.m_table->lowThreshold, o.m_table->highThreshold,
                   o.m_table->blockSize) {
        o.ForEach([this](const K& k, const V& v) { SetAt(k, v); });
    }
    MHashMap& operator=(const MHashMap& o) {
        if (this != &o) {
            RemoveAll();
            o.ForEach([this](const K& k, const V& v) { SetAt(k, v); });
        }
        return *this;
    }
    ~MHashMap() {
        RemoveAll();
        delete m_table;
    }

    int GetCount() const { return static_cast<int>(m_table->count); }
    bool IsEmpty() const { return m_table->count == 0; }
    uint32_t GetBinCount() const { return m_table->binCount; }

    bool Lookup(const K& key, V& value) const {
        const Node* n = Find(key);
        if (!n) return false;
        value = n->value;
        return true;
    }
    bool Contains(const K& key) const { return Find(key) != nullptr; }
    // Pointer to the stored value, or null.
    V* PLookup(const K& key) {
        Node* n = const_cast<Node*>(Find(key));
        return n ? &n->value : nullptr;
    }

    // Lookup by a probe of another type (for example a string_view for CString
    // keys), so that a lookup needs no temporary key. HashKey(probe) must
    // equal HashKey(key) and key == probe must compare them.
    template <class Q>
    V* PLookupAs(const Q& probe) {
        Node* n = const_cast<Node*>(FindHashed(probe, HashKey(probe)));
        return n ? &n->value : nullptr;
    }

    // Inserts key with value, or replaces the value of an existing key.
    void SetAt(const K& key, const V& value) {
        Table& t = *m_table;
        uint32_t h = HashKey(key);
        if (Node* n = const_cast<Node*>(FindHashed(key, h))) {
            n->value = value;
            return;
        }
        if (!t.bins) {
            t.bins = new Bin[t.binCount];
            std::memset(t.bins, 0, sizeof(Bin) * t.binCount);
        }
        Node* n = NewNode(key, value, h);
        PushFront(t.bins[BinOf(t, h)], n);
        ++t.count;
        if (static_cast<double>(t.count) > t.highBound && t.lockCount == 0) Rehash(NewBinCount());
    }

    V& operator[](const K& key) {
        if (!Contains(key)) SetAt(key, V());
        return *PLookup(key);
    }

    bool RemoveKey(const K& key) {
        Table& t = *m_table;
        if (!t.bins) return false;
        uint32_t h = HashKey(key);
        Bin& bin = t.bins[BinOf(t, h)];
        Node** link = &bin.front[0];
        for (Node* n = *link; n; link = &n->next, n = n->next) {
            if (Matches(n, key, h)) {
                *link = n->next;
                --bin.count;
                RefreshFront(bin);
                FreeNode(n);
                --t.count;
                return true;
            }
        }
        return false;
    }

    // Removes every element and releases the node blocks; the bin count stays.
    void RemoveAll() {
        Table& t = *m_table;
        if (t.bins) {
            for (uint32_t b = 0; b < t.binCount; ++b)
                for (Node* n = t.bins[b].front[0]; n; n = n->next) {
                    n->key.~K();
                    n->value.~V();
                }
            delete[] t.bins;
            t.bins = nullptr;
        }
        while (t.blocks) {
            Block* next = t.blocks->next;
            ::operator delete(t.blocks);
            t.blocks = next;
        }
        t.freeNodes = nullptr;
        t.count = 0;
    }

    // Calls f(key, value) for every element, bin by bin. Insertions made by f
    // do not rehash the table while the walk runs.
    template <class F>
    void ForEach(F&& f) const {
        Table& t = *m_table;
        if (!t.bins) return;
        ++t.lockCount;
        for (uint32_t b = 0; b < t.binCount; ++b)
            for (Node* n = t.bins[b].front[0]; n; n = n->next)
                f(static_cast<const K&>(n->key), static_cast<const V&>(n->value));
        --t.lockCount;
    }

private:
    struct Block {
        Block* next;
    };
    // A bin holds its chain's first node and, besides, the chain's second
    // node, the stored hashes of its first three nodes and its length. A
    // lookup compares the hash with the three at once and goes straight to
    // the node whose hash is equal: the nodes in front of it are not read,
    // and the way taken depends on the bin alone, not on nodes still on their
    // way from memory. 32 bytes, aligned, so a bin never straddles two cache
    // lines. The chains themselves (next links, order) are those of plain
    // head pointers.
    static constexpr unsigned kFrontHashes = 3;
    struct alignas(32) Bin {
        Node* front[2];               // first and second node, or null
        uint32_t hash[kFrontHashes];  // of the first nodes; stale past the chain's end
        uint32_t count;               // nodes in the chain
    };
    static void PushFront(Bin& bin, Node* n) {
        n->next = bin.front[0];
        bin.front[1] = bin.front[0];
        bin.front[0] = n;
        for (unsigned i = kFrontHashes - 1; i > 0; --i) bin.hash[i] = bin.hash[i - 1];
        bin.hash[0] = n->hash;
        ++bin.count;
    }
    // Rereads second node and front hashes after the chain's front changed.
    static void RefreshFront(Bin& bin) {
        bin.front[1] = bin.front[0] ? bin.front[0]->next : nullptr;
        unsigned i = 0;
        for (const Node* n = bin.front[0]; n && i < kFrontHashes; n = n->next) bin.hash[i++] = n->hash;
    }
    // Bit i set when front hash i equals h (lanes past the chain's end too).
    static unsigned FrontMatches(const Bin& bin, uint32_t h) {
#if defined(__SSE2__)
        // hash[0..2] and count are the bin's second 16 bytes.
        const __m128i lanes = _mm_load_si128(reinterpret_cast<const __m128i*>(bin.hash));
        const __m128i equal = _mm_cmpeq_epi32(lanes, _mm_set1_epi32(static_cast<int>(h)));
        return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(equal))) & 7u;
#else
        unsigned m = 0;
        for (unsigned i = 0; i < kFrontHashes; ++i) m |= static_cast<unsigned>(bin.hash[i] == h) << i;
        return m;
#endif
    }
    struct Table {
        Bin* bins = nullptr;
        uint64_t count = 0;
        uint32_t binCount = 17;
        uint64_t binMagic = 0;  // ModMagic(binCount)
        float optimalLoad = 0.75f;
        float lowThreshold = 0.25f;
        float highThreshold = 2.25f;
        double highBound = 0;
        double lowBound = 0;
        int lockCount = 0;
        uint32_t blockSize = 10;
        Block* blocks = nullptr;
        Node* freeNodes = nullptr;
    };

    // h % binCount without a division (the bin of every hash is unchanged).
    static uint32_t BinOf(const Table& t, uint32_t h) {
        return detail::FastMod(h, t.binMagic, t.binCount);
    }

    void UpdateBounds() {
        Table& t = *m_table;
        t.binMagic = detail::ModMagic(t.binCount);
        t.highBound = static_cast<double>(t.binCount) * t.highThreshold;
        t.lowBound = static_cast<double>(t.binCount) * t.lowThreshold;
        if (t.lowBound < 17) t.lowBound = 0;
    }

    // Equal keys have equal hashes, so the stored hash only saves comparing
    // keys that are dear to compare (texts); scalar keys compare directly.
    static constexpr bool kScalarKey = std::is_scalar_v<K>;
    template <class Q>
    static bool Matches(const Node* n, const Q& key, uint32_t h) {
        if constexpr (kScalarKey)
            return n->key == key;
        else
            return n->hash == h && n->key == key;
    }

    // The node of key (or of a probe that compares with keys) whose hash is h.
    template <class Q>
    const Node* FindHashed(const Q& key, uint32_t h) const {
        const Table& t = *m_table;
        const Bin* bins = t.bins;
        if (!bins) return nullptr;
        const Bin& bin = bins[BinOf(t, h)];
        const uint32_t count = bin.count;
        for (unsigned m = FrontMatches(bin, h); m; m &= m - 1) {
            const unsigned pos = static_cast<unsigned>(__builtin_ctz(m));
            if (pos >= count) return nullptr;  // a stale lane: the chain ended before it
            const Node* n = pos < 2 ? bin.front[pos] : bin.front[1]->next;
            if (n->key == key) return n;
        }
        if (count <= kFrontHashes) return nullptr;
        for (const Node* n = bin.front[1]->next->next; n; n = n->next)
            if (Matches(n, key, h)) return n;
        return nullptr;
    }
    const Node* Find(const K& key) const { return FindHashed(key, HashKey(key)); }

    uint32_t NewBinCount() const {
        const Table& t = *m_table;
        uint32_t n = static_cast<uint32_t>(static_cast<double>(t.count) / t.optimalLoad);
        if (n < 18) return 17;
        for (uint32_t p : detail::kHashPrimes) {
            if (p == 4294967295u) break;
            if (p >= n) return p;
        }
        return n;
    }

    void Rehash(uint32_t bins) {
        Table& t = *m_table;
        if (bins == t.binCount) return;
        if (bins > 536870911u) return;  // refused: the table keeps its bins
        const uint64_t magic = detail::ModMagic(bins);
        Bin* fresh = new Bin[bins];
        std::memset(fresh, 0, sizeof(Bin) * bins);
        if (t.bins) {
            for (uint32_t b = 0; b < t.binCount; ++b) {
                Node* n = t.bins[b].front[0];
                while (n) {
                    Node* next = n->next;
                    PushFront(fresh[detail::FastMod(n->hash, magic, bins)], n);
                    n = next;
                }
            }
            delete[] t.bins;
        }
        t.bins = fresh;
        t.binCount = bins;
        UpdateBounds();
    }

    static size_t NodeOffset() {
        return (sizeof(Block) + alignof(Node) - 1) / alignof(Node) * alignof(Node);
    }

    Node* NewNode(const K& key, const V& value, uint32_t h) {
        Table& t = *m_table;
        if (!t.freeNodes) {
            char* raw =
                static_cast<char*>(::operator new(NodeOffset() + sizeof(Node) * t.blockSize));
            Block* b = reinterpret_cast<Block*>(raw);
            b->next = t.blocks;
            t.blocks = b;
            Node* nodes = reinterpret_cast<Node*>(raw + NodeOffset());
            for (uint32_t i = t.blockSize; i-- > 0;) {
                nodes[i].next = t.freeNodes;
                t.freeNodes = &nodes[i];
            }
        }
        Node* n = t.freeNodes;
        t.freeNodes = n->next;
        ::new (static_cast<void*>(&n->key)) K(key);
        ::new (static_cast<void*>(&n->value)) V(value);
        n->hash = h;
        return n;
    }

    void FreeNode(Node* n) {
        Table& t = *m_table;
        n->key.~K();
        n->value.~V();
        n->next = t.freeNodes;
        t.freeNodes = n;
    }

    Table* m_table;
};

}  // namespace zel
