#pragma once

// The thin layer over the system heap that every label allocator takes its raw memory from.
// Each block is preceded by 16 bytes whose first word holds the requested size, so the result
// keeps the system heap's 16-byte alignment and GetSize answers without asking the heap.

#include <cstddef>

class LowLevelAllocator
{
public:
    enum { kHeaderSize = 16 };

    // n bytes, or null when the system fails.
    static void* Malloc(size_t n);
    // n * m zero-filled bytes, or null (also when the product overflows).
    static void* Calloc(size_t n, size_t m);
    // Resizes a block of Malloc/Calloc (null p allocates); null on failure, p stays valid.
    static void* Realloc(void* p, size_t n);
    // Frees a block of Malloc/Calloc/Realloc; null is ignored.
    static void Free(void* p);
    // The size the block was requested with.
    static size_t GetSize(const void* p);
};
