// zel::CSimpleMemMgr: the plain counterpart of MFixedSizeMemMgr with the same
// interface: every Alloc() is a fresh block from the general allocator.
// Not locked: one thread at a time.
#pragma once
#include <cstdlib>

#include "zel/export.h"

namespace zel {

class CSimpleMemMgr {
public:
    explicit CSimpleMemMgr(int itemSize) : m_itemSize(itemSize > 0 ? itemSize : 1) {}
    void* Alloc() { return std::malloc(static_cast<size_t>(m_itemSize)); }
    void Free(void* p) { std::free(p); }
    void FreeAllMem() {}
    int GetItemSize() const { return m_itemSize; }

private:
    int m_itemSize;
};

}  // namespace zel
