/*
 * Carves one memory region into blocks and finds a fitting free one through two bitmap lookups
 * instead of a list search. An allocation goes from AdjustRequestSize through LocateFree, which
 * unlinks a block, to PrepareUsed, which returns the surplus to the bins and marks the block used.
 * A free marks the block, merges it with both neighbours and inserts the result. All state lies
 * inside the region, in the Control at its start and in the block headers. A block's bin is
 * computed from its size, so a block must leave its bin before its size changes.
 */
#include "Runtime/Allocator/TLSF.h"

#include <cstdint>
#include <cstring>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
    // Sizes below 1 << 8 = 256 share class 0. Its bins are 256 / 32 = 8 bytes wide, exactly one
    // granule, so a small bin holds a single size.
    enum
    {
        kAlignLog2 = 3,
        kAlign = 1 << kAlignLog2,
        kSecondLevelLog2 = 5,
        kSecondLevelCount = 1 << kSecondLevelLog2,
        kFirstLevelMax = 32,
        kFirstLevelShift = kSecondLevelLog2 + kAlignLog2,
        kFirstLevelCount = kFirstLevelMax - kFirstLevelShift + 1,
        kSmallBlockSize = 1 << kFirstLevelShift
    };

    const size_t kBlockFreeBit = 1;
    const size_t kBlockPrevFreeBit = 2;

    struct Block
    {
        Block* prevPhysical;   // lives in the last word of the previous block; valid when that one is free
        size_t size;           // bits 0 and 1: this block free, previous block free
        Block* nextFree;       // only in free blocks
        Block* prevFree;
    };

    // The size word is all the overhead of a used block: its prevPhysical word belongs to the
    // previous block's payload.
    const size_t kBlockOverhead = sizeof(size_t);
    // The payload starts after prevPhysical and size, 16 bytes in with 64-bit pointers. The
    // free-list links lie inside the payload and are lost as soon as the owner writes to it.
    const size_t kBlockStartOffset = offsetof(Block, size) + sizeof(size_t);
    // A free block must hold both list links and, in its last word, the next block's prevPhysical:
    // 32 - 8 = 24 bytes.
    const size_t kBlockSizeMin = sizeof(Block) - sizeof(Block*);
    const size_t kBlockSizeMax = size_t(1) << kFirstLevelMax;

    // nullBlock ends each free list in place of a null pointer, so linking and unlinking need no
    // end checks. Those writes may change its own links, which are never followed.
    struct Control
    {
        Block nullBlock;
        unsigned firstLevelBitmap;
        unsigned secondLevelBitmaps[kFirstLevelCount];
        Block* blocks[kFirstLevelCount][kSecondLevelCount];
    };

    const size_t kPoolOverhead = 2 * kBlockOverhead;

    // The word must not be 0, for which the builtin has no defined result; the same holds for
    // FindLastSet.
    inline int FindFirstSet(unsigned word) { return __builtin_ctz(word); }
    inline int FindLastSet(size_t word) { return 63 - __builtin_clzll(word); }

    inline size_t BlockSize(const Block* block) { return block->size & ~(kBlockFreeBit | kBlockPrevFreeBit); }
    // Keeps the two flags already in the word, so a header built over old bytes needs size = 0
    // first.
    inline void SetBlockSize(Block* block, size_t size) { block->size = size | (block->size & (kBlockFreeBit | kBlockPrevFreeBit)); }
    inline bool IsLast(const Block* block) { return BlockSize(block) == 0; }
    inline bool IsFree(const Block* block) { return (block->size & kBlockFreeBit) != 0; }
    inline void SetFree(Block* block) { block->size |= kBlockFreeBit; }
    inline void SetUsed(Block* block) { block->size &= ~kBlockFreeBit; }
    inline bool IsPrevFree(const Block* block) { return (block->size & kBlockPrevFreeBit) != 0; }
    inline void SetPrevFree(Block* block) { block->size |= kBlockPrevFreeBit; }
    inline void SetPrevUsed(Block* block) { block->size &= ~kBlockPrevFreeBit; }

    inline Block* FromPointer(const void* ptr)
    {
        return reinterpret_cast<Block*>(const_cast<char*>(static_cast<const char*>(ptr)) - kBlockStartOffset);
    }
    inline void* ToPointer(const Block* block)
    {
        return const_cast<char*>(reinterpret_cast<const char*>(block)) + kBlockStartOffset;
    }
    inline Block* OffsetToBlock(const void* ptr, ptrdiff_t offset)
    {
        return reinterpret_cast<Block*>(const_cast<char*>(static_cast<const char*>(ptr)) + offset);
    }
    // The next header begins one word before this payload ends. For a payload of 40 bytes at
    // address 1000 the next Block is at 1000 + 40 - 8 = 1032.
    inline Block* NextBlock(const Block* block)
    {
        return OffsetToBlock(ToPointer(block), ptrdiff_t(BlockSize(block) - kBlockOverhead));
    }
    inline Block* LinkNext(Block* block)
    {
        Block* next = NextBlock(block);
        next->prevPhysical = block;
        return next;
    }
    // Writes the back link along with both flags, because MergePrevious trusts prevPhysical
    // whenever the previous-free bit is set.
    inline void MarkFree(Block* block)
    {
        Block* next = LinkNext(block);
        SetPrevFree(next);
        SetFree(block);
    }
    inline void MarkUsed(Block* block)
    {
        Block* next = NextBlock(block);
        SetPrevUsed(next);
        SetUsed(block);
    }

    inline size_t AlignUp(size_t x, size_t align) { return (x + (align - 1)) & ~(align - 1); }
    inline size_t AlignDown(size_t x, size_t align) { return x - (x & (align - 1)); }

    // Gives 0 for a request that cannot be served, which LocateFree and tlsf_realloc take as
    // failure. Size 5 gives 24 and size 100 gives 104.
    inline size_t AdjustRequestSize(size_t size)
    {
        if (size == 0 || size >= kBlockSizeMax)
            return 0;
        const size_t aligned = AlignUp(size, kAlign);
        return aligned < kBlockSizeMin ? kBlockSizeMin : aligned;
    }

    // For size 1000 the highest set bit is 9, so sl = (1000 >> 4) ^ 32 = 30 and fl = 9 - 7 = 2;
    // that bin holds 992 to 1007. Size 40 gives class 0, bin 5.
    inline void MappingInsert(size_t size, int& fl, int& sl)
    {
        if (size < size_t(kSmallBlockSize))
        {
            fl = 0;
            sl = int(size) / (kSmallBlockSize / kSecondLevelCount);
        }
        else
        {
            fl = FindLastSet(size);
            sl = int(size >> (fl - kSecondLevelLog2)) ^ (1 << kSecondLevelLog2);
            fl -= kFirstLevelShift - 1;
        }
    }

    // The class of the smallest bin whose blocks all fit size.
    inline void MappingSearch(size_t size, int& fl, int& sl)
    {
        // Rounds up to the next bin boundary so that a block found there needs no size check. Size
        // 1000 becomes 1015 and maps to bin 31, which starts at 1008; a free block of exactly 1000
        // bytes in bin 30 is passed over.
        if (size >= size_t(kSmallBlockSize))
            size += (size_t(1) << (FindLastSet(size) - kSecondLevelLog2)) - 1;
        MappingInsert(size, fl, sl);
    }

    // Tries the larger bins of the same class first, then the lowest non-empty class above, where
    // any bin is large enough. fl and sl come back as the bin really used, which RemoveFreeBlock
    // needs.
    Block* FindSuitableBlock(Control* control, int& fl, int& sl)
    {
        unsigned secondMap = control->secondLevelBitmaps[fl] & (~0u << sl);
        if (secondMap == 0)
        {
            const unsigned firstMap = fl + 1 < 32 ? control->firstLevelBitmap & (~0u << (fl + 1)) : 0;
            if (firstMap == 0)
                return nullptr;
            fl = FindFirstSet(firstMap);
            secondMap = control->secondLevelBitmaps[fl];
        }
        sl = FindFirstSet(secondMap);
        return control->blocks[fl][sl];
    }

    void RemoveFreeBlock(Control* control, Block* block, int fl, int sl)
    {
        Block* prev = block->prevFree;
        Block* next = block->nextFree;
        next->prevFree = prev;
        prev->nextFree = next;
        if (control->blocks[fl][sl] == block)
        {
            control->blocks[fl][sl] = next;
            // An emptied bin must lose its bit, and an emptied class its own. A stale bin bit
            // would make FindSuitableBlock return nullBlock, and a stale class bit would hand 0 to
            // FindFirstSet.
            if (next == &control->nullBlock)
            {
                control->secondLevelBitmaps[fl] &= ~(1u << sl);
                if (control->secondLevelBitmaps[fl] == 0)
                    control->firstLevelBitmap &= ~(1u << fl);
            }
        }
    }

    // New blocks go to the head, so the block inserted last is the first to be handed out again.
    void InsertFreeBlock(Control* control, Block* block, int fl, int sl)
    {
        Block* current = control->blocks[fl][sl];
        block->nextFree = current;
        block->prevFree = &control->nullBlock;
        current->prevFree = block;
        control->blocks[fl][sl] = block;
        control->firstLevelBitmap |= 1u << fl;
        control->secondLevelBitmaps[fl] |= 1u << sl;
    }

    void RemoveBlock(Control* control, Block* block)
    {
        int fl, sl;
        MappingInsert(BlockSize(block), fl, sl);
        RemoveFreeBlock(control, block, fl, sl);
    }

    void InsertBlock(Control* control, Block* block)
    {
        int fl, sl;
        MappingInsert(BlockSize(block), fl, sl);
        InsertFreeBlock(control, block, fl, sl);
    }

    // The surplus must make a whole free block, 8 bytes of size word and at least 24 of payload. A
    // block of 128 can be split for 96 but not for 104.
    inline bool CanSplit(const Block* block, size_t size) { return BlockSize(block) >= sizeof(Block) + size; }

    Block* Split(Block* block, size_t size)
    {
        Block* remaining = OffsetToBlock(ToPointer(block), ptrdiff_t(size - kBlockOverhead));
        const size_t remainingSize = BlockSize(block) - (size + kBlockOverhead);
        // Old payload bytes lie here, and SetBlockSize would take their low bits for flags.
        remaining->size = 0;
        SetBlockSize(remaining, remainingSize);
        SetBlockSize(block, size);
        MarkFree(remaining);
        return remaining;
    }

    // The absorbed size word becomes payload: 40 and 80 merge into 40 + 80 + 8 = 128. Adding
    // multiples of 8 leaves prev's flags as they were.
    Block* Absorb(Block* prev, Block* block)
    {
        prev->size += BlockSize(block) + kBlockOverhead;
        LinkNext(prev);
        return prev;
    }

    // The back link is payload of a used neighbour, so it may be read only under the flag.
    Block* MergePrevious(Control* control, Block* block)
    {
        if (IsPrevFree(block))
        {
            Block* prev = block->prevPhysical;
            RemoveBlock(control, prev);
            block = Absorb(prev, block);
        }
        return block;
    }

    // The sentinel is marked used, so a merge cannot run past the end of the pool.
    Block* MergeNext(Control* control, Block* block)
    {
        Block* next = NextBlock(block);
        if (IsFree(next))
        {
            RemoveBlock(control, next);
            block = Absorb(block, next);
        }
        return block;
    }

    // The block is still marked free here, hence the back link and the previous-free bit; MarkUsed
    // in PrepareUsed clears that bit again. The remainder needs no merge, because a free block
    // never has a free neighbour.
    void TrimFree(Control* control, Block* block, size_t size)
    {
        if (CanSplit(block, size))
        {
            Block* remaining = Split(block, size);
            LinkNext(block);
            SetPrevFree(remaining);
            InsertBlock(control, remaining);
        }
    }

    // A used block may have a free successor, so the remainder is merged with it before it enters
    // a bin.
    void TrimUsed(Control* control, Block* block, size_t size)
    {
        if (CanSplit(block, size))
        {
            Block* remaining = Split(block, size);
            SetPrevUsed(remaining);
            remaining = MergeNext(control, remaining);
            InsertBlock(control, remaining);
        }
    }

    Block* LocateFree(Control* control, size_t size)
    {
        if (size == 0)
            return nullptr;
        int fl, sl;
        MappingSearch(size, fl, sl);
        // Rounding can push a request just under 2^32 into class 25, which has no row in the
        // tables.
        if (fl >= kFirstLevelCount)
            return nullptr;
        Block* block = FindSuitableBlock(control, fl, sl);
        if (block == nullptr || block == &control->nullBlock)
            return nullptr;
        RemoveFreeBlock(control, block, fl, sl);
        return block;
    }

    void* PrepareUsed(Control* control, Block* block, size_t size)
    {
        if (block == nullptr)
            return nullptr;
        TrimFree(control, block, size);
        MarkUsed(block);
        return ToPointer(block);
    }

    void PrintBlock(void* ptr, size_t size, int used, void*)
    {
        PrintConsole("\t%p %s size: %x (%p)\n", ptr, used ? "used" : "free", unsigned(size), static_cast<void*>(FromPointer(ptr)));
    }
}

size_t tlsf_control_size() { return sizeof(Control); }
size_t tlsf_pool_size_min() { return sizeof(Control) + kPoolOverhead + kBlockSizeMin; }
size_t tlsf_pool_size_max() { return sizeof(Control) + kPoolOverhead + kBlockSizeMax; }
size_t tlsf_block_size_max() { return kBlockSizeMax; }

tlsf_t tlsf_create(void* memory, size_t bytes)
{
    if ((reinterpret_cast<uintptr_t>(memory) & (kAlign - 1)) != 0)
    {
        PrintConsole("tlsf_create: Memory must be aligned to %u bytes.\n", unsigned(kAlign));
        return nullptr;
    }
    const size_t overhead = sizeof(Control) + kPoolOverhead;
    // A region smaller than the overhead becomes 0 instead of wrapping round, and then fails the
    // range test.
    const size_t poolBytes = bytes >= overhead ? AlignDown(bytes - overhead, kAlign) : 0;
    if (poolBytes < kBlockSizeMin || poolBytes > kBlockSizeMax)
    {
        PrintConsole("tlsf_create: Pool size must be between %zu and %zu bytes.\n",
            overhead + kBlockSizeMin, overhead + kBlockSizeMax);
        return nullptr;
    }

    Control* control = static_cast<Control*>(memory);
    control->nullBlock.nextFree = &control->nullBlock;
    control->nullBlock.prevFree = &control->nullBlock;
    control->firstLevelBitmap = 0;
    for (int i = 0; i < kFirstLevelCount; ++i)
    {
        control->secondLevelBitmaps[i] = 0;
        for (int j = 0; j < kSecondLevelCount; ++j)
            control->blocks[i][j] = &control->nullBlock;
    }

    // The first block's prevPhysical word overlaps the end of the control structure; it is never
    // read, since nothing precedes the first block.
    char* pool = static_cast<char*>(memory) + sizeof(Control);
    Block* block = OffsetToBlock(pool, -ptrdiff_t(kBlockOverhead));
    block->size = 0;
    SetBlockSize(block, poolBytes);
    SetFree(block);
    SetPrevUsed(block);
    InsertBlock(control, block);

    // Only the sentinel's size word lies in the region beyond the block's payload. Its list links
    // would fall outside, so it must never enter a bin.
    Block* sentinel = LinkNext(block);
    sentinel->size = 0;
    SetUsed(sentinel);
    SetPrevFree(sentinel);
    return control;
}

void* tlsf_malloc(tlsf_t tlsf, size_t bytes)
{
    Control* control = static_cast<Control*>(tlsf);
    const size_t adjusted = AdjustRequestSize(bytes);
    return PrepareUsed(control, LocateFree(control, adjusted), adjusted);
}

void tlsf_free(tlsf_t tlsf, void* ptr)
{
    if (ptr == nullptr)
        return;
    Control* control = static_cast<Control*>(tlsf);
    Block* block = FromPointer(ptr);
    // Marking comes first so that the successor already has its previous-free bit; the merges then
    // only have to correct its back link.
    MarkFree(block);
    block = MergePrevious(control, block);
    block = MergeNext(control, block);
    InsertBlock(control, block);
}

void* tlsf_realloc(tlsf_t tlsf, void* ptr, size_t size)
{
    Control* control = static_cast<Control*>(tlsf);
    if (ptr != nullptr && size == 0)
    {
        tlsf_free(tlsf, ptr);
        return nullptr;
    }
    if (ptr == nullptr)
        return tlsf_malloc(tlsf, size);

    Block* block = FromPointer(ptr);
    Block* next = NextBlock(block);
    const size_t current = BlockSize(block);
    const size_t combined = current + BlockSize(next) + kBlockOverhead;
    const size_t adjusted = AdjustRequestSize(size);
    // Size 0 was handled above, so only a request of 2^32 bytes or more ends here, with ptr still
    // in use.
    if (adjusted == 0)
        return nullptr;

    if (adjusted > current && (!IsFree(next) || adjusted > combined))
    {
        void* moved = tlsf_malloc(tlsf, size);
        if (moved != nullptr)
        {
            memcpy(moved, ptr, current < size ? current : size);
            tlsf_free(tlsf, ptr);
        }
        return moved;
    }
    if (adjusted > current)
    {
        // Growing forward keeps the header and ptr in place, so the result of MergeNext is not
        // needed. MarkUsed clears the previous-free bit that the absorbed block had left in its
        // successor.
        MergeNext(control, block);
        MarkUsed(block);
    }
    TrimUsed(control, block, adjusted);
    return ptr;
}

size_t tlsf_block_size(const void* ptr)
{
    return ptr != nullptr ? BlockSize(FromPointer(ptr)) : 0;
}

bool tlsf_block_is_free(const void* ptr)
{
    return IsFree(FromPointer(ptr));
}

// The next header is located after the call, so the walker must not free or resize the block it is
// shown.
void tlsf_walk_heap(tlsf_t tlsf, tlsf_walker walker, void* user)
{
    if (walker == nullptr)
        walker = PrintBlock;
    Block* block = OffsetToBlock(static_cast<char*>(tlsf) + sizeof(Control), -ptrdiff_t(kBlockOverhead));
    while (block != nullptr && !IsLast(block))
    {
        walker(ToPointer(block), BlockSize(block), !IsFree(block), user);
        block = NextBlock(block);
    }
}

int tlsf_check(tlsf_t tlsf)
{
    Control* control = static_cast<Control*>(tlsf);
    int faults = 0;
    for (int i = 0; i < kFirstLevelCount; ++i)
    {
        for (int j = 0; j < kSecondLevelCount; ++j)
        {
            const bool firstBit = (control->firstLevelBitmap & (1u << i)) != 0;
            const bool secondBit = (control->secondLevelBitmaps[i] & (1u << j)) != 0;
            Block* block = control->blocks[i][j];
            // Tested once for each of the 32 bins, so one missing class bit counts as 32 faults.
            if (!firstBit && control->secondLevelBitmaps[i] != 0)
                ++faults;
            if (!secondBit && block != &control->nullBlock)
                ++faults;
            if (secondBit && block == &control->nullBlock)
                ++faults;
            for (; block != &control->nullBlock; block = block->nextFree)
            {
                int fl, sl;
                MappingInsert(BlockSize(block), fl, sl);
                if (!IsFree(block) || IsPrevFree(block) || !IsPrevFree(NextBlock(block)) || IsFree(NextBlock(block))
                    || BlockSize(block) < kBlockSizeMin || fl != i || sl != j)
                    ++faults;
            }
        }
    }
    // Physical walk: no two free neighbours, previous-free bits consistent.
    bool previousFree = false;
    Block* block = OffsetToBlock(static_cast<char*>(tlsf) + sizeof(Control), -ptrdiff_t(kBlockOverhead));
    for (;;)
    {
        // Comes before the end test so that the sentinel's bit is checked too.
        if (IsPrevFree(block) != previousFree)
            ++faults;
        if (IsLast(block))
            break;
        if (previousFree && IsFree(block))
            ++faults;
        previousFree = IsFree(block);
        block = NextBlock(block);
    }
    return faults;
}
