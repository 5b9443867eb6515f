#pragma once
// A private copy of a block of Posarin constants from outside (an asset's data): the block's
// bytes in one allocation aligned to 16, and where the root constant sits in it. Every link of
// the constants is an offset from its own slot, so the copy is valid as it lands; it is checked
// before first use by the owner (PosarinConstantChecks.h).

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstddef>
#include <cstdint>

class Object;

class PosarinConstantBlock
{
public:
    PosarinConstantBlock() = default;
    ~PosarinConstantBlock() { Clear(); }
    PosarinConstantBlock(const PosarinConstantBlock&) = delete;
    PosarinConstantBlock& operator=(const PosarinConstantBlock&) = delete;

    // Copies size bytes from block; root must lie inside them with room for rootSize bytes.
    // False (and the block empty) otherwise or when memory runs out.
    bool Assign(const void* block, std::size_t size, const void* root, std::size_t rootSize, MemLabelId label);
    // Assign, then check(copy, size, root) on the copy; either failing leaves the block empty. A
    // root outside the block is reported as outsideMessage for owner (the check reports itself).
    template<class T>
    bool AssignChecked(const void* block, std::size_t size, const T* root, bool (*check)(const void*, std::size_t, const T*),
        const char* outsideMessage, const Object* owner);
    void Clear();

    const void* GetData() const { return m_Data; }
    std::size_t GetSize() const { return m_Size; }
    template<class T>
    const T* GetRoot() const
    {
        return m_Data != nullptr ? reinterpret_cast<const T*>(m_Data + m_RootOffset) : nullptr;
    }

private:
    bool ReportOutside(const char* message, const Object* owner);

    std::uint8_t* m_Data = nullptr;
    std::size_t m_Size = 0;
    std::size_t m_RootOffset = 0;
    MemLabelId m_Label = kMemAnimation;
};

template<class T>
bool PosarinConstantBlock::AssignChecked(const void* block, std::size_t size, const T* root,
    bool (*check)(const void*, std::size_t, const T*), const char* outsideMessage, const Object* owner)
{
    if (!Assign(block, size, root, sizeof(T), kMemAnimation))
        return ReportOutside(outsideMessage, owner);
    if (check(m_Data, m_Size, GetRoot<T>()))
        return true;
    Clear();
    return false;
}
