/*
 * Maps an address to one bit in a leaf table. Set and Clear share FindWord and differ in its
 * create flag: Set builds the missing tables through GetOrCreate, while Clear only follows those
 * that exist. Tables are published with release order and loaded with acquire order, so a thread
 * that sees a table pointer also sees its zeroed contents. The destructor depends on the used
 * marks that GetOrCreate leaves.
 */
#include "Runtime/Allocator/BlockIndex.h"

#include "Runtime/Allocator/LowLevelAllocator.h"

template<class T>
T* BlockIndex::GetOrCreate(std::atomic<T*>& slot, std::atomic<uint64_t>* used, uintptr_t index)
{
    T* table = slot.load(std::memory_order_acquire);
    if (table != nullptr)
        return table;
    // Zero bytes are null pointers and clear words for these tables of atomics.
    T* fresh = static_cast<T*>(LowLevelAllocator::Calloc(1, sizeof(T)));
    if (fresh == nullptr)
        return nullptr;
    // The strong form matters: a failure always means another thread's table is now in the slot
    // and has been loaded into `table`, which is returned below. A spurious failure would leave it
    // null.
    if (slot.compare_exchange_strong(table, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
    {
        // Relaxed order is enough, since only the destructor reads these marks.
        if (used != nullptr)
            used[index >> 6].fetch_or(uint64_t(1) << (index & 63), std::memory_order_relaxed);
        m_TableBytes.fetch_add(sizeof(T), std::memory_order_relaxed);
        return fresh;
    }
    LowLevelAllocator::Free(fresh);
    return table;
}

std::atomic<uint64_t>* BlockIndex::FindWord(uintptr_t address, bool create, uint64_t& bit)
{
    if ((address & ((uintptr_t(1) << kGranuleShift) - 1)) != 0 || (address >> kAddressBits) != 0)
        return nullptr;

    // Address 0x400200410 is granule 0x40020041, which gives root entry 1, middle entry 1 and leaf
    // bit 65, so the result is words[1] with mask 2.
    const uintptr_t granule = address >> kGranuleShift;
    const uintptr_t leafIndex = granule & ((1u << kLeafBits) - 1);
    const uintptr_t middleIndex = (granule >> kLeafBits) & ((1u << kMiddleBits) - 1);
    const uintptr_t rootIndex = granule >> (kLeafBits + kMiddleBits);

    Root* root = create ? GetOrCreate(m_Root, nullptr, 0) : m_Root.load(std::memory_order_acquire);
    if (root == nullptr)
        return nullptr;
    Middle* middle = create ? GetOrCreate(root->entries[rootIndex], root->used, rootIndex)
                            : root->entries[rootIndex].load(std::memory_order_acquire);
    if (middle == nullptr)
        return nullptr;
    Leaf* leaf = create ? GetOrCreate(middle->entries[middleIndex], middle->used, middleIndex)
                        : middle->entries[middleIndex].load(std::memory_order_acquire);
    if (leaf == nullptr)
        return nullptr;
    bit = uint64_t(1) << (leafIndex & 63);
    return &leaf->words[leafIndex >> 6];
}

bool BlockIndex::Set(const void* p)
{
    uint64_t bit;
    std::atomic<uint64_t>* word = FindWord(reinterpret_cast<uintptr_t>(p), true, bit);
    if (word == nullptr)
        return false;
    word->fetch_or(bit, std::memory_order_release);
    return true;
}

bool BlockIndex::Clear(const void* p)
{
    uint64_t bit;
    std::atomic<uint64_t>* word = FindWord(reinterpret_cast<uintptr_t>(p), false, bit);
    if (word == nullptr)
        return false;
    // The old word tells whether this call removed the bit, so of two threads clearing the same
    // address only one gets true.
    return (word->fetch_and(~bit, std::memory_order_acq_rel) & bit) != 0;
}

BlockIndex::~BlockIndex()
{
    Root* root = m_Root.load(std::memory_order_acquire);
    if (root == nullptr)
        return;
    // The destruction runs when no other thread uses the index: every table's mark is seen.
    for (size_t rootWord = 0; rootWord < sizeof(root->used) / sizeof(root->used[0]); ++rootWord)
    {
        // `middles &= middles - 1` drops the lowest set bit. With rootWord 2 and bits 1 and 3 set,
        // entries 129 and 131 are visited.
        for (uint64_t middles = root->used[rootWord].load(std::memory_order_relaxed); middles != 0; middles &= middles - 1)
        {
            Middle* middle = root->entries[rootWord * 64 + __builtin_ctzll(middles)].load(std::memory_order_relaxed);
            for (size_t middleWord = 0; middleWord < sizeof(middle->used) / sizeof(middle->used[0]); ++middleWord)
                for (uint64_t leaves = middle->used[middleWord].load(std::memory_order_relaxed); leaves != 0; leaves &= leaves - 1)
                    LowLevelAllocator::Free(middle->entries[middleWord * 64 + __builtin_ctzll(leaves)].load(std::memory_order_relaxed));
            LowLevelAllocator::Free(middle);
        }
    }
    LowLevelAllocator::Free(root);
}
