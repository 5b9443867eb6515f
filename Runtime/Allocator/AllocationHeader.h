#pragma once

// The header and footer that the heap allocators (OrvelDefaultAllocator, DynamicHeapAllocator)
// put around every block. A request of size bytes at alignment a takes size + a + 11 raw bytes;
// the user pointer p is the first multiple of a at or after raw + 8, and padding = p - 8 - raw.
//
//   raw .. p-12   padding - 4 bytes of 0xAA      (only when padding != 0)
//   p-12          uint32 padding in bytes        (only when padding != 0)
//   p-8           uint32 bit 0 padding present, bits 1-31 user size
//   p-4           uint16 allocator index
//   p-2           uint16 bits 0-3 log2(a), bits 4-15 the live mark 0xDFA
//   p .. p+size-1 user data
//   p+size        uint32 footer 0xFDFDFDFD
//
// Raw blocks are at least 8-byte aligned, so a non-zero padding is at least 8.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace AllocationHeader
{
    enum : uint32_t
    {
        kHeaderSize = 8,
        kLiveMark = 0xDFA,
        kFreeMark = 0x5EE,   // a block parked in a thread cache, not live
        kFooter = 0xFDFDFDFDu,
        kPaddingFill = 0xAA
    };

    // Largest user size the 31-bit size field holds.
    const size_t kMaxUserSize = 0x7FFFFFFFu;

    inline size_t GetOverhead(int alignment) { return size_t(alignment) + 11; }
    inline size_t GetRawSize(size_t size, int alignment) { return size + GetOverhead(alignment); }

    inline uint32_t Load32(const void* at) { uint32_t v; memcpy(&v, at, 4); return v; }
    inline void Store32(void* at, uint32_t v) { memcpy(at, &v, 4); }
    inline uint16_t Load16(const void* at) { uint16_t v; memcpy(&v, at, 2); return v; }
    inline void Store16(void* at, uint16_t v) { memcpy(at, &v, 2); }

    inline const char* Bytes(const void* p) { return static_cast<const char*>(p); }
    inline char* Bytes(void* p) { return static_cast<char*>(p); }

    inline int Log2(uint32_t v) { return 31 - __builtin_clz(v); }

    inline void* GetUserPointer(void* raw, int alignment)
    {
        const uintptr_t first = reinterpret_cast<uintptr_t>(raw) + kHeaderSize;
        return reinterpret_cast<void*>((first + uintptr_t(alignment) - 1) & ~(uintptr_t(alignment) - 1));
    }

    inline size_t GetPadding(const void* p)
    {
        const uint32_t word = Load32(Bytes(p) - 8);
        return (word & 1) ? Load32(Bytes(p) - 12) : 0;
    }

    inline size_t GetSize(const void* p) { return Load32(Bytes(p) - 8) >> 1; }
    inline int GetAlignment(const void* p) { return 1 << (Load16(Bytes(p) - 2) & 0xF); }
    inline int GetAllocatorIndex(const void* p) { return Load16(Bytes(p) - 4); }
    inline uint32_t GetMark(const void* p) { return Load16(Bytes(p) - 2) >> 4; }
    inline bool IsLive(const void* p) { return GetMark(p) == kLiveMark; }
    inline bool HasValidFooter(const void* p) { return Load32(Bytes(p) + GetSize(p)) == kFooter; }

    inline void* GetRaw(const void* p)
    {
        return const_cast<char*>(Bytes(p)) - kHeaderSize - GetPadding(p);
    }

    inline void SetMark(void* p, uint32_t mark)
    {
        Store16(Bytes(p) - 2, uint16_t((Load16(Bytes(p) - 2) & 0xF) | (mark << 4)));
    }

    // Rewrites the user size (and the footer) of a block, keeping its padding.
    inline void SetSize(void* p, size_t size)
    {
        const uint32_t word = Load32(Bytes(p) - 8);
        Store32(Bytes(p) - 8, uint32_t(size << 1) | (word & 1));
        Store32(Bytes(p) + size, kFooter);
    }

    // Writes header and footer for a block placed in raw; returns the user pointer.
    inline void* Write(void* raw, size_t size, int alignment, int allocatorIndex)
    {
        char* p = static_cast<char*>(GetUserPointer(raw, alignment));
        const size_t padding = size_t(p - Bytes(raw)) - kHeaderSize;
        if (padding != 0)
        {
            memset(raw, kPaddingFill, padding - 4);
            Store32(p - 12, uint32_t(padding));
        }
        Store32(p - 8, uint32_t(size << 1) | (padding != 0 ? 1u : 0u));
        Store16(p - 4, uint16_t(allocatorIndex));
        Store16(p - 2, uint16_t(Log2(uint32_t(alignment)) | (kLiveMark << 4)));
        Store32(p + size, kFooter);
        return p;
    }

    // After a block's raw memory was reallocated (and possibly moved): brings the kept user
    // bytes to the user offset of the new raw block, which differs when the old block sat at
    // another padding, and writes the header for the new size. Returns the user pointer.
    inline void* SettleReallocatedBlock(void* newRaw, size_t oldUserOffset, size_t keptBytes, size_t size,
        int alignment, int allocatorIndex)
    {
        void* newP = GetUserPointer(newRaw, alignment);
        if (size_t(Bytes(newP) - Bytes(newRaw)) != oldUserOffset)
            memmove(newP, Bytes(newRaw) + oldUserOffset, keptBytes);
        return Write(newRaw, size, alignment, allocatorIndex);
    }
}
