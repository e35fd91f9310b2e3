// zel::MList<T>: doubly linked list whose nodes are carved from blocks of
// block-size nodes. A removed node goes to the free chain and is reused by
// the next insertion; when the count reaches zero every block is released.
// Not synchronised: one thread at a time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <new>
#include <utility>

namespace zel {

template <class T>
class MList {
public:
    // A list node. While it sits in the free chain, next links the chain, prev is unused and data
    // holds no live object.
    struct Node {
        Node* next;
        Node* prev;
        T data;
    };

    // A forward iterator whose end() is a null node, so incrementing past the tail reaches end().
    // Removing a node invalidates iterators to it, and emptying the list frees every node's
    // memory.
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = T*;
        using reference = T&;
        explicit iterator(Node* n = nullptr) : m_n(n) {}
        T& operator*() const { return m_n->data; }
        T* operator->() const { return &m_n->data; }
        iterator& operator++() {
            m_n = m_n->next;
            return *this;
        }
        bool operator==(const iterator& o) const { return m_n == o.m_n; }
        bool operator!=(const iterator& o) const { return m_n != o.m_n; }
        Node* node() const { return m_n; }

    private:
        Node* m_n;
    };
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;
        explicit const_iterator(const Node* n = nullptr) : m_n(n) {}
        const T& operator*() const { return m_n->data; }
        const T* operator->() const { return &m_n->data; }
        const_iterator& operator++() {
            m_n = m_n->next;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return m_n == o.m_n; }
        bool operator!=(const const_iterator& o) const { return m_n != o.m_n; }

    private:
        const Node* m_n;
    };

    // A block size of 0 becomes 1, so CarveBlock always yields at least one node.
    explicit MList(uint32_t blockSize = 10) : m_blockSize(blockSize ? blockSize : 1) {}
    // Copies the elements in order and the block size, but not the blocks; the copy carves its
    // own.
    MList(const MList& o) : m_blockSize(o.m_blockSize) {
        for (const T& v : o) AddTail(v);
    }
    // The self-check matters because RemoveAll would otherwise empty the source before copying it.
    // The target keeps its own block size.
    MList& operator=(const MList& o) {
        if (this != &o) {
            RemoveAll();
            for (const T& v : o) AddTail(v);
        }
        return *this;
    }
    ~MList() { RemoveAll(); }

    int GetCount() const { return static_cast<int>(m_count); }
    bool IsEmpty() const { return m_count == 0; }
    Node* GetHeadNode() const { return m_head; }
    Node* GetTailNode() const { return m_tail; }
    T& GetHead() { return m_head->data; }
    T& GetTail() { return m_tail->data; }

    iterator begin() { return iterator(m_head); }
    iterator end() { return iterator(nullptr); }
    const_iterator begin() const { return const_iterator(m_head); }
    const_iterator end() const { return const_iterator(nullptr); }

    Node* AddTail(const T& v) {
        Node* n = NewNode(v);
        n->prev = m_tail;
        n->next = nullptr;
        if (m_tail)
            m_tail->next = n;
        else
            m_head = n;
        m_tail = n;
        ++m_count;
        return n;
    }

    Node* AddHead(const T& v) {
        Node* n = NewNode(v);
        n->prev = nullptr;
        n->next = m_head;
        if (m_head)
            m_head->prev = n;
        else
            m_tail = n;
        m_head = n;
        ++m_count;
        return n;
    }

    // Unlinks one node of this list and returns it to the free chain.
    void RemoveNode(Node* n) {
        // n must be a node of this list; a node of another list would relink this list's head or
        // tail and skew its count.
        if (n->prev)
            n->prev->next = n->next;
        else
            m_head = n->next;
        if (n->next)
            n->next->prev = n->prev;
        else
            m_tail = n->prev;
        FreeNode(n);
    }

    void RemoveHead() {
        if (m_head) RemoveNode(m_head);
    }
    void RemoveTail() {
        if (m_tail) RemoveNode(m_tail);
    }

    // Frees from the head. Freeing the last node drops the count to zero, which releases every
    // block and resets head, tail and free chain, so no memory is held afterwards.
    void RemoveAll() {
        while (m_head) {
            Node* next = m_head->next;
            FreeNode(m_head);
            m_head = next;
        }
        m_tail = nullptr;
    }

    // Number of node blocks currently held (for diagnostics and tests).
    int GetBlockCount() const {
        int n = 0;
        for (Block* b = m_blocks; b; b = b->next) ++n;
        return n;
    }

private:
    struct Block {
        Block* next;
    };

    // The block header size rounded up to the node alignment. With an 8-byte header and
    // alignof(Node) of 16 it is (8 + 15) / 16 * 16 = 16, so nodes start aligned.
    static size_t NodeOffset() {
        return (sizeof(Block) + alignof(Node) - 1) / alignof(Node) * alignof(Node);
    }

    // Takes the first free node and carves a new block when the chain is empty. If T's copy
    // throws, the node returns to the chain and the count is unchanged.
    Node* NewNode(const T& v) {
        if (!m_free) CarveBlock();
        Node* n = m_free;
        m_free = n->next;
        try {
            ::new (static_cast<void*>(&n->data)) T(v);
        } catch (...) {
            n->next = m_free;
            m_free = n;
            throw;
        }
        return n;
    }

    void CarveBlock() {
        // The largest block size whose allocation size does not overflow size_t; a larger one
        // throws bad_alloc instead of allocating too little.
        const size_t maxNodes = (std::numeric_limits<size_t>::max() - NodeOffset()) / sizeof(Node);
        if (m_blockSize > maxNodes) throw std::bad_alloc();
        char* raw = static_cast<char*>(::operator new(NodeOffset() + sizeof(Node) * m_blockSize));
        Block* b = reinterpret_cast<Block*>(raw);
        b->next = m_blocks;
        m_blocks = b;
        Node* nodes = reinterpret_cast<Node*>(raw + NodeOffset());
        // Push in reverse so that the first node of the block is taken first.
        for (uint32_t i = m_blockSize; i-- > 0;) {
            // With a block size of 3, the chain becomes nodes[0], nodes[1], nodes[2], then the old
            // chain.
            nodes[i].next = m_free;
            m_free = &nodes[i];
        }
    }

    // Destroys the element, pushes the node on the free chain and decrements the count. It does
    // not unlink, so RemoveNode unlinks first and RemoveAll walks past the node itself.
    void FreeNode(Node* n) {
        n->data.~T();
        n->next = m_free;
        m_free = n;
        if (--m_count == 0) ReleaseBlocks();
    }

    void ReleaseBlocks() {
        while (m_blocks) {
            Block* next = m_blocks->next;
            ::operator delete(m_blocks);
            m_blocks = next;
        }
        m_head = m_tail = nullptr;
        m_free = nullptr;
    }

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    uint64_t m_count = 0;
    // A singly linked chain of every raw allocation, newest first, each starting with its Block
    // header.
    Block* m_blocks = nullptr;
    Node* m_free = nullptr;
    uint32_t m_blockSize;
};

}  // namespace zel
