// zel::CStringArray: an ordered, growable array of CString (value semantics).
#pragma once
#include <utility>
#include <vector>

#include "zel/export.h"
#include "zel/platform/CString.h"

namespace zel {

// Indexing members use std::vector's operator[] without checks, so an index must lie in
// 0..GetSize()-1.
class CStringArray {
public:
    // Returns the new element's index, which is the old size: on an array of 3 items, Add returns
    // 3.
    int Add(const CString& s) {
        m_items.push_back(s);
        return static_cast<int>(m_items.size()) - 1;
    }
    int Add(CString&& s) {
        m_items.push_back(std::move(s));
        return static_cast<int>(m_items.size()) - 1;
    }
    int GetSize() const { return static_cast<int>(m_items.size()); }
    int GetCount() const { return GetSize(); }
    // Answers -1 for an empty array.
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_items.empty(); }
    const CString& GetAt(int i) const { return m_items[static_cast<size_t>(i)]; }
    void SetAt(int i, const CString& s) { m_items[static_cast<size_t>(i)] = s; }
    // A negative or zero n empties the array; growing appends default-constructed (empty)
    // CStrings.
    void SetSize(int n) { m_items.resize(n > 0 ? static_cast<size_t>(n) : 0); }
    void RemoveAll() { m_items.clear(); }
    // Erases count items starting at i; i + count must not pass GetSize().
    void RemoveAt(int i, int count = 1) {
        m_items.erase(m_items.begin() + i, m_items.begin() + i + count);
    }
    void InsertAt(int i, const CString& s) { m_items.insert(m_items.begin() + i, s); }
    CString& operator[](int i) { return m_items[static_cast<size_t>(i)]; }
    const CString& operator[](int i) const { return m_items[static_cast<size_t>(i)]; }
    // These let a range-based for loop walk the items in order.
    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<CString> m_items;
};

}  // namespace zel
