#include "zel/frame/MFixedSizeMemMgr.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace zel {

namespace {
// A free item and a chunk both start with the address of the next one.
void* NextOf(void* p) {
    void* next;
    std::memcpy(&next, p, sizeof next);
    return next;
}
void SetNext(void* p, void* next) { std::memcpy(p, &next, sizeof next); }
}  // namespace

MFixedSizeMemMgr::MFixedSizeMemMgr(int itemSize, int chunkSize)
    : m_itemSize(itemSize < 8 ? 8 : itemSize), m_chunkSize(chunkSize) {}

MFixedSizeMemMgr::~MFixedSizeMemMgr() { FreeAllMem(); }

bool MFixedSizeMemMgr::MakeNewChunk() {
    if (m_chunkSize < 8) return false;
    const int count = (m_chunkSize - 8) / m_itemSize;
    if (count <= 0) return false;
    char* chunk = static_cast<char*>(std::malloc(static_cast<size_t>(m_chunkSize)));
    if (!chunk) throw std::bad_alloc();
    SetNext(chunk, m_chunks);
    m_chunks = chunk;
    // Link the items in address order, the last one pointing at what was free before.
    char* first = chunk + 8;
    for (int i = 0; i < count; ++i) {
        char* item = first + static_cast<size_t>(i) * static_cast<size_t>(m_itemSize);
        SetNext(item, i + 1 < count ? item + m_itemSize : m_freeItems);
    }
    m_freeItems = first;
    return true;
}

void* MFixedSizeMemMgr::Alloc() {
    if (!m_freeItems && !MakeNewChunk()) return nullptr;
    void* item = m_freeItems;
    m_freeItems = NextOf(item);
    return item;
}

void MFixedSizeMemMgr::Free(void* p) {
    if (!p) return;
    SetNext(p, m_freeItems);
    m_freeItems = p;
}

void MFixedSizeMemMgr::FreeAllMem() {
    while (m_chunks) {
        void* next = NextOf(m_chunks);
        std::free(m_chunks);
        m_chunks = next;
    }
    m_freeItems = nullptr;
}

}  // namespace zel
