// zel::MArray<T>: growable contiguous array. Three positions (start, one past
// the last element, end of storage); elements stay in insertion order.
// Growth: max(needed, capacity + capacity / 2). Indexed access is unchecked.
// Copy assignment clears the target, resizes it and assigns element by
// element. Not synchronised: one thread at a time.
//
// Elements that are trivially copy-constructible and trivially destructible
// move as bytes: their storage comes from malloc and grows with realloc, and
// from 1 MiB on it is a mapping of its own that grows by mremap, so that a
// large array is never copied into fresh pages (which would be faulted in one
// by one) as it grows. A freed large block is kept by the freeing thread for
// its next large array (see array_memory below). Other element types use
// operator new and are moved one by one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

#include "zel/export.h"

namespace zel {

// The storage of arrays whose elements move as bytes. Resize answers a block
// of newBytes holding the first usedBytes of `block` (bytes long, or null),
// or null when there is no memory (the old block is then kept); Free releases
// a block of that many bytes. Bytes beyond usedBytes are undefined (a block
// may be one used before), as they are for malloc.
//
// A block of kMapFrom bytes or more is a mapping of its own. When freed, it
// stays mapped in a store of the freeing thread (at most kKeepBlocks ranges
// and kKeepBytes bytes; the smallest ranges are unmapped first when a new one
// would pass either bound), and that thread's next large block is cut from
// the front of the largest kept range: its pages were faulted in already, and
// the rest of the range stays kept right behind it, so that the array grows
// there in place. A thread that makes domains one after another thus faults
// its large arrays in once, not once per make. The bound holds the large
// arrays of a domain make of some 100,000 curved curves (ten arrays, about
// 140 MiB); a thread keeps only what its large arrays freed, and
// ReleaseKept gives that back when the thread is done with them for a while
// (kept pages count as the process's memory). The store is unmapped when the
// thread ends. No locks: a block freed on another thread than the one that
// made it joins the freeing thread's store.
namespace array_memory {
// malloc's own threshold for a mapping moves (a freed mapping raises it), so a
// large array would otherwise land in the heap, where growing it copies it.
inline constexpr size_t kMapFrom = size_t{1} << 20;
inline constexpr int kKeepBlocks = 16;
inline constexpr size_t kKeepBytes = size_t{192} << 20;
ZEL_API void* Resize(void* block, size_t bytes, size_t usedBytes, size_t newBytes);
ZEL_API void Free(void* block, size_t bytes);
// Unmaps the blocks the calling thread keeps: for a thread that is done with
// large arrays for a while (a tool after its last domain make).
ZEL_API void ReleaseKept();
// Bytes of freed large blocks the calling thread keeps now.
ZEL_API size_t KeptBytes();
}  // namespace array_memory

template <class T>
class MArray {
public:
    MArray() = default;
    MArray(const MArray& o) { *this = o; }
    MArray(MArray&& o) noexcept { Swap(o); }
    ~MArray() {
        RemoveAll();
        if constexpr (kRelocatable)
            array_memory::Free(m_first, static_cast<size_t>(m_end - m_first) * sizeof(T));
        else
            ::operator delete(m_first);
    }
    MArray& operator=(const MArray& o) {
        if (this == &o) return *this;
        RemoveAll();
        SetSize(o.GetCount());
        for (int i = 0; i < o.GetCount(); ++i) m_first[i] = o.m_first[i];
        return *this;
    }
    MArray& operator=(MArray&& o) noexcept {
        if (this != &o) {
            MArray tmp(std::move(o));
            Swap(tmp);
        }
        return *this;
    }
    void Swap(MArray& o) noexcept {
        std::swap(m_first, o.m_first);
        std::swap(m_last, o.m_last);
        std::swap(m_end, o.m_end);
    }

    int GetCount() const { return static_cast<int>(m_last - m_first); }
    int GetSize() const { return GetCount(); }
    int GetCapacity() const { return static_cast<int>(m_end - m_first); }
    // Room for n elements, so that adding up to n never moves them (never
    // shrinks; the room is only reserved, not filled).
    void SetCapacity(int n) {
        if (n > GetCapacity()) Reserve(static_cast<size_t>(n));
    }
    bool IsEmpty() const { return m_first == m_last; }

    T& operator[](int i) { return m_first[i]; }
    const T& operator[](int i) const { return m_first[i]; }
    T& GetAt(int i) { return m_first[i]; }
    const T& GetAt(int i) const { return m_first[i]; }
    T* GetData() { return m_first; }
    const T* GetData() const { return m_first; }
    T* begin() { return m_first; }
    T* end() { return m_last; }
    const T* begin() const { return m_first; }
    const T* end() const { return m_last; }

    // Appends a copy of v and returns its index.
    int Add(const T& v) {
        if (m_last == m_end) {
            T copy(v);  // v may live inside this array
            Reserve(GrownCapacity(static_cast<size_t>(GetCount()) + 1));
            ::new (static_cast<void*>(m_last)) T(std::move(copy));
        } else {
            ::new (static_cast<void*>(m_last)) T(v);
        }
        ++m_last;
        return GetCount() - 1;
    }

    // Keeps the first n elements, value-initialises new ones.
    void SetSize(int n) {
        if (n < 0) n = 0;
        size_t count = static_cast<size_t>(GetCount());
        if (static_cast<size_t>(n) < count) {
            for (T* p = m_first + n; p != m_last; ++p) p->~T();
            m_last = m_first + n;
            return;
        }
        if (static_cast<size_t>(n) > static_cast<size_t>(GetCapacity()))
            Reserve(GrownCapacity(static_cast<size_t>(n)));
        for (; m_last != m_first + n; ++m_last) ::new (static_cast<void*>(m_last)) T();
    }

    // Destroys all elements and keeps the storage.
    void RemoveAll() {
        for (T* p = m_first; p != m_last; ++p) p->~T();
        m_last = m_first;
    }

    void RemoveAt(int i, int count = 1) {
        if (i < 0 || count <= 0 || i + count > GetCount()) return;
        T* dst = m_first + i;
        for (T* src = dst + count; src != m_last; ++src, ++dst) *dst = std::move(*src);
        for (T* p = dst; p != m_last; ++p) p->~T();
        m_last = dst;
    }

    void InsertAt(int i, const T& v) {
        if (i < 0 || i > GetCount()) return;
        T copy(v);
        Add(copy);
        for (int k = GetCount() - 1; k > i; --k) m_first[k] = std::move(m_first[k - 1]);
        m_first[i] = std::move(copy);
    }

private:
    // Elements that may be moved as bytes (realloc) and need no destructor.
    static constexpr bool kRelocatable =
        std::is_trivially_copy_constructible_v<T> && std::is_trivially_destructible_v<T>;

    size_t GrownCapacity(size_t needed) const {
        size_t cap = static_cast<size_t>(GetCapacity());
        const size_t maxCount = std::numeric_limits<size_t>::max() / sizeof(T);
        if (cap > maxCount - cap / 2) return needed;
        size_t grown = cap + cap / 2;
        return grown > needed ? grown : needed;
    }

    void Reserve(size_t cap) {
        if (cap > std::numeric_limits<size_t>::max() / sizeof(T)) throw std::bad_alloc();
        if constexpr (kRelocatable) {
            const size_t count = static_cast<size_t>(m_last - m_first);
            void* moved = array_memory::Resize(
                m_first, static_cast<size_t>(m_end - m_first) * sizeof(T), count * sizeof(T),
                cap * sizeof(T));
            if (!moved) throw std::bad_alloc();
            m_first = static_cast<T*>(moved);
            m_last = m_first + count;
            m_end = m_first + cap;
            return;
        }
        T* fresh = static_cast<T*>(::operator new(cap * sizeof(T)));
        T* out = fresh;
        for (T* p = m_first; p != m_last; ++p, ++out) {
            ::new (static_cast<void*>(out)) T(std::move(*p));
            p->~T();
        }
        ::operator delete(m_first);
        m_first = fresh;
        m_last = out;
        m_end = fresh + cap;
    }

    T* m_first = nullptr;
    T* m_last = nullptr;
    T* m_end = nullptr;
};

}  // namespace zel
