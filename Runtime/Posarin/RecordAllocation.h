#pragma once
// The allocation steps every Posarin creator is made of. Each reports failure instead of leaving
// a half-linked record: a creator that sees false destroys what it made (destroys accept partial
// records) and returns null.

#include "Runtime/Animation/OffsetPtr.h"
#include "Runtime/Animation/PosarinAllocator.h"

#include <cstring>

namespace posarin
{

// Links record into link, or frees it when it is null or out of the link's reach.
template<class T>
bool LinkRecord(OffsetPtr<T>& link, T* record, memory::Allocator& allocator)
{
    if (record != nullptr && link.Set(record))
        return true;
    allocator.Deallocate(record);
    return false;
}

// count elements built by their default constructors (zeroed when asked) linked into link; a count
// of 0 leaves the link null.
template<class T>
bool AllocateLinkedArray(OffsetPtr<T>& link, UInt32 count, std::size_t alignment, memory::Allocator& allocator,
    bool zeroed)
{
    if (count == 0)
        return true;
    T* array = allocator.ConstructArray<T>(count, alignment);
    if (array && zeroed)
        std::memset(static_cast<void*>(array), 0, sizeof(T) * count);
    return LinkRecord(link, array, allocator);
}

// A zeroed scratch array of count elements (null for 0) behind a plain pointer.
template<class T>
bool AllocateScratchArray(T*& array, UInt32 count, memory::Allocator& allocator)
{
    if (count == 0)
        return true;
    array = allocator.ConstructArray<T>(count);
    if (array == nullptr)
        return false;
    std::memset(static_cast<void*>(array), 0, sizeof(T) * count);
    return true;
}

} // namespace posarin
