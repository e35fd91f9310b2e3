#include "zel/frame/MHashMap.h"
#include "zel/message/catalog_index_internal.h"

namespace zel::lib {

// The library's text hash; the slot is taken from the top bits of its
// product with the golden ratio, so keys that differ only in their last
// characters spread over the table.
uint32_t CatalogIndex::Hash(std::string_view key) { return zel::HashKey(key); }

size_t CatalogIndex::Home(uint32_t hash) const {
    return static_cast<size_t>((static_cast<uint64_t>(hash) * 0x9E3779B97F4A7C15u) >> m_shift);
}

void CatalogIndex::Place(const Entry* entry, uint32_t hash) {
    const size_t mask = m_slots.size() - 1;
    size_t i = Home(hash);
    while (m_slots[i].entry) i = (i + 1) & mask;
    m_slots[i] = Slot{entry, hash};
}

void CatalogIndex::Grow() {
    std::vector<Slot> old(m_slots.empty() ? 64 : m_slots.size() * 2, Slot{nullptr, 0});
    old.swap(m_slots);
    m_shift = 64;
    for (size_t n = m_slots.size(); n > 1; n >>= 1) --m_shift;
    for (const Slot& s : old)
        if (s.entry) Place(s.entry, s.hash);
}

void CatalogIndex::Insert(const Entry* entry) {
    if ((m_count + 1) * 4 > m_slots.size() * 3) Grow();
    Place(entry, Hash(entry->first.str()));
    ++m_count;
}

const CatalogIndex::Entry* CatalogIndex::Find(std::string_view key) const {
    if (m_count == 0) return nullptr;
    const uint32_t hash = Hash(key);
    const size_t mask = m_slots.size() - 1;
    for (size_t i = Home(hash);; i = (i + 1) & mask) {
        const Slot& s = m_slots[i];
        if (!s.entry) return nullptr;
        if (s.hash == hash && std::string_view(s.entry->first.str()) == key) return s.entry;
    }
}

void CatalogIndex::Clear() {
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_count = 0;
    m_shift = 64;
}

}  // namespace zel::lib
