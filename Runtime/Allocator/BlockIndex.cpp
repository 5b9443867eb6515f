#include "Runtime/Allocator/BlockIndex.h"

#include "Runtime/Allocator/LowLevelAllocator.h"

template<class T>
T* BlockIndex::GetOrCreate(std::atomic<T*>& slot)
{
    T* table = slot.load(std::memory_order_acquire);
    if (table != nullptr)
        return table;
    // Zero bytes are null pointers and clear words for these tables of atomics.
    T* fresh = static_cast<T*>(LowLevelAllocator::Calloc(1, sizeof(T)));
    if (fresh == nullptr)
        return nullptr;
    if (slot.compare_exchange_strong(table, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
    {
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

    const uintptr_t granule = address >> kGranuleShift;
    const uintptr_t leafIndex = granule & ((1u << kLeafBits) - 1);
    const uintptr_t middleIndex = (granule >> kLeafBits) & ((1u << kMiddleBits) - 1);
    const uintptr_t rootIndex = granule >> (kLeafBits + kMiddleBits);

    Root* root = create ? GetOrCreate(m_Root) : m_Root.load(std::memory_order_acquire);
    if (root == nullptr)
        return nullptr;
    Middle* middle = create ? GetOrCreate(root->entries[rootIndex]) : root->entries[rootIndex].load(std::memory_order_acquire);
    if (middle == nullptr)
        return nullptr;
    Leaf* leaf = create ? GetOrCreate(middle->entries[middleIndex]) : middle->entries[middleIndex].load(std::memory_order_acquire);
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
    return (word->fetch_and(~bit, std::memory_order_acq_rel) & bit) != 0;
}

BlockIndex::~BlockIndex()
{
    Root* root = m_Root.load(std::memory_order_acquire);
    if (root == nullptr)
        return;
    for (auto& rootEntry : root->entries)
    {
        Middle* middle = rootEntry.load(std::memory_order_relaxed);
        if (middle == nullptr)
            continue;
        for (auto& middleEntry : middle->entries)
            LowLevelAllocator::Free(middleEntry.load(std::memory_order_relaxed));
        LowLevelAllocator::Free(middle);
    }
    LowLevelAllocator::Free(root);
}
