// zel::lib::CatalogIndex: the message catalogue's lookup index. The texts
// stay in the ordered message table (its order and contents are what the
// parser hands out); this index finds a key's entry of that table by hash
// instead of a walk down the tree, whose comparisons of long shared key
// prefixes dominate a lookup. Entries of an ordered map keep their address
// until they are erased, so the index holds pointers to them; the parser
// adds each entry it inserts and empties the index with the table.
//
// Open addressing with linear probing, a power-of-two number of slots, at
// most half of them used; a slot keeps the key's hash so that probing past
// other keys reads no entry. One thread at a time.
#pragma once
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "zel/platform/CString.h"

namespace zel::lib {

class CatalogIndex {
public:
    using Entry = std::pair<const CString, CString>;

    // entry's key must not be in the index yet.
    void Insert(const Entry* entry);
    // The entry of key, or null.
    const Entry* Find(std::string_view key) const;
    void Clear();
    size_t Size() const { return m_count; }

private:
    struct Slot {
        const Entry* entry;
        uint32_t hash;
    };
    static uint32_t Hash(std::string_view key);
    size_t Home(uint32_t hash) const;
    void Place(const Entry* entry, uint32_t hash);
    void Grow();

    std::vector<Slot> m_slots;
    size_t m_count = 0;
    unsigned m_shift = 64;  // 64 - log2(slot count)
};

}  // namespace zel::lib
