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

    // Prepares the calling thread's share of the system heap to serve about `bytes` more without
    // going back to the system: a thread's heap otherwise grows by exactly what each allocation
    // lacks, a page at a time, every step a change of the address space's access rights (a system
    // call that has to reach every processor running this process) followed by a fault per page on
    // first use. The memory is taken in chunks below the size the heap maps on its own, made
    // resident with one request per chunk where the system allows it, and given straight back as
    // one free range that the thread's next allocations are carved from. The reserve stays
    // resident: size it to what the thread really allocates.
    //
    // Once the system heap keeps large blocks (RetainFreedMemory), the chunks are up to 16 MB and
    // their whole large pages (2 MB) are asked for on large pages, where the system has them to
    // give: the objects made from a reserve are what a frame reads, tens of megabytes of them in
    // a large scene, and the processor's address translation covers them with one entry per large
    // page instead of one per ordinary page. Those pages are made resident by a thread of its
    // own, beside the caller (finding and filling a large page can take the system milliseconds);
    // the rest of the reserve is resident when the call returns.
    // True when the whole reserve was taken; false (and nothing held) when the system refused.
    static bool ReserveThreadHeap(size_t bytes);
    // Returns once the large pages of every reserve made so far are resident.
    static void WaitForThreadHeapReserves();

    // Has the system heap keep what the process frees for its next allocations: it neither hands
    // a free end of a thread's heap back to the system (up to kRetainedFreeBytes) nor maps a large
    // block apart from the heap (such a block is unmapped when freed, and the next one of its size
    // faults in fresh pages again). Memory freed by one step (a level's read buffers, an image
    // after its upload) then serves the next step without a fault per page, and a reserve of
    // ReserveThreadHeap stays resident until it is used, whatever is freed beside it. The
    // settings hold for the whole process: called once at start-up, before other threads start.
    // False where the system heap does not take them (nothing changes then).
    enum : size_t { kRetainedFreeBytes = size_t(128) * 1024 * 1024 };
    static bool RetainFreedMemory();

    // Memory for a table that is read all over at random (the hash table of every live object):
    // on ordinary pages nearly every lookup into a table of megabytes needs an address
    // translation the processor has not cached, a walk of the page tables that costs more than
    // the lookup (twice over in a virtual machine); on large pages 2 MB of the table take one
    // entry of that cache. `bytes` rounded up to whole large pages, aligned to one and asked for
    // as large pages, resident from the first write to each; ordinary pages where the system has
    // no large ones to give. Null when the system refuses the memory. Freed with FreeLargePages
    // and the same size.
    enum : size_t { kLargePageSize = size_t(2) * 1024 * 1024 };
    static void* AllocateLargePages(size_t bytes);
    static void FreeLargePages(void* p, size_t bytes);
};
