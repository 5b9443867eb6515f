#pragma once

// The system-heap allocator of kMemNewDelete ("IOS new_delete"): global operator new and delete
// land here while the memory manager runs. Blocks are the system heap's own (malloc, realloc,
// free); requests aligned above 16 bytes use the system's aligned allocation.
//
// The system heap cannot tell its own blocks from any other address without reading memory, so
// the allocator records every live block in a presence index: Contains is exact and never
// reads the memory it is asked about. Its statistics stay 0.

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/BlockIndex.h"

class IphoneNewLabelAllocator final : public BaseAllocator
{
public:
    IphoneNewLabelAllocator();
    ~IphoneNewLabelAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* p, size_t size, int alignment) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) const override;
    size_t GetPtrSize(const void* p) const override { return GetSystemBlockSize(p); }
    size_t GetOverheadBytes() const override { return 0; }

    // The system's usable size of a live block of this allocator, 0 for anything else.
    virtual size_t GetSystemBlockSize(const void* p) const;

private:
    BlockIndex m_Index;
};
