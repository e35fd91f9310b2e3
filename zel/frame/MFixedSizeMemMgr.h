// zel::MFixedSizeMemMgr: hands out items of one size carved from large
// chunks. A chunk's first 8 bytes link it into the chunk chain; the rest is
// cut into (chunk size - 8) / item size items, linked in address order into
// the free chain. A freed item goes to the head of the free chain (last
// freed, first reused); while free, its first 8 bytes hold the link.
// FreeAllMem() and the destructor release every chunk: items handed out
// before become invalid. Not locked: one thread at a time.
#pragma once
#include "zel/export.h"

namespace zel {

class ZEL_API MFixedSizeMemMgr {
public:
    // Item sizes below 8 bytes are raised to 8 so that a free item can hold
    // its link.
    MFixedSizeMemMgr(int itemSize, int chunkSize);
    MFixedSizeMemMgr(const MFixedSizeMemMgr&) = delete;
    MFixedSizeMemMgr& operator=(const MFixedSizeMemMgr&) = delete;
    virtual ~MFixedSizeMemMgr();

    // An item of the item size, or null when a chunk cannot hold a single item.
    void* Alloc();
    void Free(void* p);
    void FreeAllMem();

    int GetItemSize() const { return m_itemSize; }
    int GetChunkSize() const { return m_chunkSize; }

protected:
    // Allocates one chunk and links its items into the free chain.
    bool MakeNewChunk();

private:
    void* m_freeItems = nullptr;
    void* m_chunks = nullptr;
    int m_itemSize;
    int m_chunkSize;
};

}  // namespace zel
