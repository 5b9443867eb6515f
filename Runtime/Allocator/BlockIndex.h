#pragma once

// Presence index of live block addresses: one bit per 16-byte granule of the 48-bit user address
// space, in a four-level table (bits 39-47, 30-38, 21-29, then a 2^17-bit leaf for bits 4-20, which
// covers 2 MB).
// Heap allocators answer "is this one of my blocks?" from it without reading the block, so
// asking about a foreign pointer never touches foreign memory.
//
// Lookups take no lock. Set and Clear are atomic on the leaf word, tables are created with a
// compare-and-swap on first need and kept until the index is destroyed (a table freed while
// another thread walks it would be read after its release).

#include <atomic>
#include <cstddef>
#include <cstdint>

class BlockIndex
{
public:
    enum
    {
        kRootBits = 9, kLevel1Bits = 9, kLevel2Bits = 9, kLeafBits = 17,
        kGranuleShift = 4,
        kAddressBits = kRootBits + kLevel1Bits + kLevel2Bits + kLeafBits + kGranuleShift  // 48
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
    bool Test(const void* p) const;

    // Bytes of the tables, counted as the owner's overhead.
    size_t GetTableBytes() const { return m_TableBytes.load(std::memory_order_relaxed); }

private:
    struct Leaf { std::atomic<uint64_t> words[(1 << kLeafBits) / 64]; };
    struct Level2 { std::atomic<Leaf*> entries[1 << kLevel2Bits]; };
    struct Level1 { std::atomic<Level2*> entries[1 << kLevel1Bits]; };
    struct Root { std::atomic<Level1*> entries[1 << kRootBits]; };

    template<class T>
    T* GetOrCreate(std::atomic<T*>& slot);
    std::atomic<uint64_t>* FindWord(uintptr_t address, bool create, uint64_t& bit);

    std::atomic<Root*> m_Root;
    std::atomic<size_t> m_TableBytes;
};
