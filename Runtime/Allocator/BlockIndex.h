#pragma once

// Presence index of live block addresses: one bit per 16-byte granule of the 48-bit user address
// space, in a three-level table: a root of 2^14 entries (address bits 34-47), middle tables of
// 2^13 entries (bits 21-33) and leaves of 2^17 bits (bits 4-20, 16 KB covering 2 MB).
// Heap allocators answer "is this one of my blocks?" from it without reading the block, so
// asking about a foreign pointer never touches foreign memory.
//
// Lookups take no lock. Set and Clear are atomic on the leaf word, tables are created zero-filled
// with a compare-and-swap on first need and kept until the index is destroyed (a table freed
// while another thread walks it would be read after its release). The root and each middle table
// mark which of their entries hold a table, so the destruction visits only those: the tables'
// untouched pages (most of them) are never read, which would map each of them on the way out.

#include <atomic>
#include <cstddef>
#include <cstdint>

class BlockIndex
{
public:
    enum
    {
        kRootBits = 14, kMiddleBits = 13, kLeafBits = 17,
        kGranuleShift = 4,
        kAddressBits = kRootBits + kMiddleBits + kLeafBits + kGranuleShift  // 48
    };

    constexpr BlockIndex() : m_Root(nullptr), m_TableBytes(0) {}
    ~BlockIndex();

    BlockIndex(const BlockIndex&) = delete;
    BlockIndex& operator=(const BlockIndex&) = delete;

    // Marks p live; false when p cannot be indexed (not 16-aligned, above 2^48, or no memory for
    // a table), in which case the caller must not hand p out.
    bool Set(const void* p);
    // Marks p not live; true when it was live.
    bool Clear(const void* p);
    bool Test(const void* p) const
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(p);
        if ((address & ((uintptr_t(1) << kGranuleShift) - 1)) != 0 || (address >> kAddressBits) != 0)
            return false;
        const uintptr_t granule = address >> kGranuleShift;
        const Root* root = m_Root.load(std::memory_order_acquire);
        if (root == nullptr)
            return false;
        const Middle* middle = root->entries[granule >> (kLeafBits + kMiddleBits)].load(std::memory_order_acquire);
        if (middle == nullptr)
            return false;
        const Leaf* leaf = middle->entries[(granule >> kLeafBits) & ((1u << kMiddleBits) - 1)].load(std::memory_order_acquire);
        if (leaf == nullptr)
            return false;
        const uintptr_t bit = granule & ((1u << kLeafBits) - 1);
        return (leaf->words[bit >> 6].load(std::memory_order_acquire) >> (bit & 63)) & 1;
    }

    // Bytes of the tables, counted as the owner's overhead.
    size_t GetTableBytes() const { return m_TableBytes.load(std::memory_order_relaxed); }

private:
    struct Leaf { std::atomic<uint64_t> words[(1 << kLeafBits) / 64]; };
    struct Middle
    {
        std::atomic<uint64_t> used[(1 << kMiddleBits) / 64]; // bit i: entries[i] holds a leaf
        std::atomic<Leaf*> entries[1 << kMiddleBits];
    };
    struct Root
    {
        std::atomic<uint64_t> used[(1 << kRootBits) / 64]; // bit i: entries[i] holds a middle table
        std::atomic<Middle*> entries[1 << kRootBits];
    };

    // The table in `slot`, created when there is none; the creator marks it in `used` (the
    // parent's bit words, null for the root) under the slot's index.
    template<class T>
    T* GetOrCreate(std::atomic<T*>& slot, std::atomic<uint64_t>* used, uintptr_t index);
    std::atomic<uint64_t>* FindWord(uintptr_t address, bool create, uint64_t& bit);

    std::atomic<Root*> m_Root;
    std::atomic<size_t> m_TableBytes;
};
