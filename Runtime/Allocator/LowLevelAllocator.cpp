#include "Runtime/Allocator/LowLevelAllocator.h"

#include <cstdlib>
#include <cstring>

namespace
{
    inline void* Wrap(void* raw, size_t n)
    {
        if (raw == nullptr)
            return nullptr;
        *static_cast<size_t*>(raw) = n;
        return static_cast<char*>(raw) + LowLevelAllocator::kHeaderSize;
    }

    inline void* Unwrap(const void* p)
    {
        return const_cast<char*>(static_cast<const char*>(p)) - LowLevelAllocator::kHeaderSize;
    }
}

void* LowLevelAllocator::Malloc(size_t n)
{
    if (n > size_t(-1) - kHeaderSize)
        return nullptr;
    return Wrap(std::malloc(n + kHeaderSize), n);
}

void* LowLevelAllocator::Calloc(size_t n, size_t m)
{
    if (m != 0 && n > (size_t(-1) - kHeaderSize) / m)
        return nullptr;
    return Wrap(std::calloc(1, n * m + kHeaderSize), n * m);
}

void* LowLevelAllocator::Realloc(void* p, size_t n)
{
    if (p == nullptr)
        return Malloc(n);
    if (n > size_t(-1) - kHeaderSize)
        return nullptr;
    return Wrap(std::realloc(Unwrap(p), n + kHeaderSize), n);
}

void LowLevelAllocator::Free(void* p)
{
    if (p != nullptr)
        std::free(Unwrap(p));
}

size_t LowLevelAllocator::GetSize(const void* p)
{
    return *static_cast<const size_t*>(Unwrap(p));
}
