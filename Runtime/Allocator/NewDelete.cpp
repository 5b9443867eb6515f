// Global operator new and delete for the whole process, through the memory manager under
// kMemNewDelete. operator new never returns null: when memory runs out the manager reports,
// the installed new-handler (if any) gets its chance, and std::bad_alloc is thrown. The nothrow
// forms return null instead.
//
// Builds with AddressSanitizer or ThreadSanitizer keep the sanitizer's own operators, which it
// needs to find heap faults and races.

#include <cstddef>
#include <new>

#include "Runtime/Allocator/LabelAllocationCounts.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/Sanitizers.h"

namespace NewDeleteRouting
{
    // Without this extern declaration the const definition below would have internal linkage, and
    // other source files could not link to it.
    extern const bool kGlobalNewDeleteRouted;
}

// Used both in a preprocessor #if and as a C++ expression, so it must stay valid in both. The flag
// and the set of operators compiled in therefore cannot disagree.
#define ORVEL_ROUTE_GLOBAL_NEW (!ORVEL_SANITIZED)

const bool NewDeleteRouting::kGlobalNewDeleteRouted = ORVEL_ROUTE_GLOBAL_NEW != 0;

bool IsGlobalNewDeleteRouted()
{
    return NewDeleteRouting::kGlobalNewDeleteRouted;
}

#if ORVEL_ROUTE_GLOBAL_NEW

namespace
{
    // Makes a single attempt and reports failure as null; retrying and throwing are left to
    // AllocateOrThrow.
    inline void* AllocateOrNull(size_t size, size_t alignment, const char* file) noexcept
    {
        // new of zero bytes must still yield a non-null pointer, so an empty request becomes a
        // 4-byte one.
        if (size == 0)
            size = 4;
        // Runs before the attempt, so failed attempts and each retry after a new-handler are
        // counted too.
        CountLabelAllocation(kMemNewDelete);
        return GetMemoryManager().Allocate(size, int(alignment), kMemNewDelete, kAllocateOptionNone, file, 0);
    }

    void* AllocateOrThrow(size_t size, size_t alignment, const char* file)
    {
        for (;;)
        {
            if (void* p = AllocateOrNull(size, alignment, file))
                return p;
            // Read afresh on each pass, because a handler may install another one or remove
            // itself.
            std::new_handler handler = std::get_new_handler();
            if (handler == nullptr)
                throw std::bad_alloc();
            // The handler must free memory, change the installed handler, throw or end the
            // process. One that just returns without any effect keeps this loop running.
            handler();
        }
    }

    // Goes through the throwing path so that the new-handler also runs for nothrow requests.
    // Whatever the handler throws, not just std::bad_alloc, ends as null here.
    void* AllocateNoThrow(size_t size, size_t alignment, const char* file) noexcept
    {
        try
        {
            return AllocateOrThrow(size, alignment, file);
        }
        catch (...)
        {
            return nullptr;
        }
    }

    // Takes neither size nor alignment, so every delete form below can share it. The label must
    // stay the one AllocateOrNull allocates under.
    inline void Free(void* p) noexcept
    {
        GetMemoryManager().Deallocate(p, kMemNewDelete);
    }

    // Raises weak requests to the default and keeps stronger ones: if the default were 16, 8 would
    // become 16 and 64 would stay 64.
    inline size_t Alignment(std::align_val_t alignment)
    {
        return size_t(alignment) < size_t(kDefaultMemoryAlignment) ? size_t(kDefaultMemoryAlignment) : size_t(alignment);
    }
}

void* operator new(size_t size) { return AllocateOrThrow(size, kDefaultMemoryAlignment, "Overloaded New"); }
void* operator new[](size_t size) { return AllocateOrThrow(size, kDefaultMemoryAlignment, "Overloaded New[]"); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return AllocateNoThrow(size, kDefaultMemoryAlignment, "Overloaded New"); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return AllocateNoThrow(size, kDefaultMemoryAlignment, "Overloaded New[]"); }

void* operator new(size_t size, std::align_val_t alignment) { return AllocateOrThrow(size, Alignment(alignment), "Overloaded New"); }
void* operator new[](size_t size, std::align_val_t alignment) { return AllocateOrThrow(size, Alignment(alignment), "Overloaded New[]"); }
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return AllocateNoThrow(size, Alignment(alignment), "Overloaded New"); }
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return AllocateNoThrow(size, Alignment(alignment), "Overloaded New[]"); }

void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, size_t) noexcept { Free(p); }
void operator delete[](void* p, size_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { Free(p); }
// The nothrow deletes are called by the language itself when a constructor throws inside a
// matching nothrow new expression.
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Free(p); }

#endif
