#include "Runtime/Allocator/StackAllocator.h"

#include <cstring>

#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

StackAllocator::StackAllocator(size_t blockSize, const char* name, MemoryManager* manager)
    : BaseAllocator(name), m_Block(static_cast<char*>(LowLevelAllocator::Malloc(blockSize))),
      m_BlockEnd(m_Block != nullptr ? m_Block + blockSize : nullptr),
      m_BlockSize(m_Block != nullptr ? blockSize : 0), m_Top(nullptr), m_Cursor(m_Block), m_MarkedCount(0), m_UsedAndCount(0), m_PeakWord(0), m_Manager(manager),
      m_Overflows(nullptr), m_HasQueued(false), m_Queued(nullptr), m_QueuedCount(0), m_QueuedCapacity(0)
{
    m_ReservedBytes.store(m_BlockSize, std::memory_order_relaxed);
}

void* StackAllocator::Allocate(size_t size, int alignment)
{
    if (m_HasQueued.load(std::memory_order_relaxed))
        FreeQueued();
    if (void* p = TryAllocateInBlock(size, alignment))
        return p;
    return AllocateOverflow(size, alignment);
}

void StackAllocator::ReleaseTop()
{
    char* top = m_Top;
    Header* header = GetHeader(top);
    char* base = header->Base();
    if ((header->sizeAndFreed & 1) != 0)
        --m_MarkedCount;
    m_Top = header->PreviousTop();
    if (IsInBlock(top))
    {
        m_Cursor = base;
        return;
    }
    ReleaseOverflow(base);
    if (m_Top == nullptr)
        m_Cursor = m_Block;
    else if (IsInBlock(m_Top))
        m_Cursor = m_Top + (GetHeader(m_Top)->sizeAndFreed >> 1);
    else
        m_Cursor = m_BlockEnd;
}

void StackAllocator::ReleaseFreedTops()
{
    while (m_Top != nullptr && (GetHeader(m_Top)->sizeAndFreed & 1) != 0)
        ReleaseTop();
}

void StackAllocator::Free(void* p)
{
    Header* header = GetHeader(p);
    const size_t word = header->sizeAndFreed;
    if (p == m_Top)
    {
        if ((word & 1) == 0)
            CountOut(word >> 1);
        ReleaseTop();
        ReleaseFreedTops();
    }
    else if ((word & 1) == 0)
    {
        CountOut(word >> 1);
        header->sizeAndFreed = word | 1;
        ++m_MarkedCount;
    }
}

void StackAllocator::Deallocate(void* p)
{
    Free(p);
    if (m_HasQueued.load(std::memory_order_relaxed))
        FreeQueued();
}

StackAllocator::~StackAllocator()
{
    FreeQueued();
    while (m_Top != nullptr)
        Deallocate(m_Top);
    LowLevelAllocator::Free(m_Block);
    LowLevelAllocator::Free(m_Queued);
}

void* StackAllocator::AllocateOverflow(size_t size, int alignment)
{
    MemoryManager& manager = m_Manager != nullptr ? *m_Manager : GetMemoryManager();
    const size_t headerSpace = GetOverflowHeaderSpace(alignment);
    if (size > size_t(-1) / 2 - headerSpace - size_t(alignment))
        return nullptr;
    const size_t total = RoundUp(size + headerSpace, size_t(alignment));
    char* base = static_cast<char*>(manager.Allocate(total, alignment, kMemTempOverflow,
        kAllocateOptionReturnNullIfOutOfMemory, "", 65));
    if (base == nullptr)
        return nullptr;
    char* p = base + headerSpace;
    OverflowLink* link = reinterpret_cast<OverflowLink*>(base);
    link->user = p;
    LinkOverflow(link);
    Header* header = GetHeader(p);
    header->sizeAndFreed = size << 1;
    header->SetPreviousTop(m_Top);
    header->SetBase(base);
    m_Top = p;
    m_Cursor = m_BlockEnd;   // the block takes nothing above an overflow allocation
    CountIn(size);
    return p;
}

void StackAllocator::ReleaseOverflow(char* base)
{
    UnlinkOverflow(reinterpret_cast<OverflowLink*>(base));
    MemoryManager& manager = m_Manager != nullptr ? *m_Manager : GetMemoryManager();
    manager.Deallocate(base, kMemTempOverflow);
}

void StackAllocator::LinkOverflow(OverflowLink* link)
{
    Mutex::AutoLock lock(m_OverflowMutex);
    link->previous = nullptr;
    link->next = m_Overflows;
    if (m_Overflows != nullptr)
        m_Overflows->previous = link;
    m_Overflows = link;
}

void StackAllocator::UnlinkOverflow(OverflowLink* link)
{
    Mutex::AutoLock lock(m_OverflowMutex);
    if (link->previous != nullptr)
        link->previous->next = link->next;
    else
        m_Overflows = link->next;
    if (link->next != nullptr)
        link->next->previous = link->previous;
}

bool StackAllocator::IsOverflowAllocation(const void* p) const
{
    // The owner is the only writer of the list, so its own reads need no lock.
    for (const OverflowLink* link = m_Overflows; link != nullptr; link = link->next)
        if (link->user == p)
            return true;
    return false;
}

bool StackAllocator::ContainsFromAnyThread(const void* p) const
{
    if (IsInBlock(p))
        return true;
    Mutex::AutoLock lock(m_OverflowMutex);
    return IsOverflowAllocation(p);
}

bool StackAllocator::TryDeallocate(void* p)
{
    if (!Contains(p))
        return false;
    Deallocate(p);
    return true;
}

size_t StackAllocator::GetPtrSize(const void* p) const
{
    return GetHeader(p)->sizeAndFreed >> 1;
}

void* StackAllocator::Reallocate(void* p, size_t size, int alignment)
{
    if (p == nullptr)
        return Allocate(size, alignment);
    if (size > size_t(-1) / 4)
        return nullptr;

    Header* header = GetHeader(p);
    const size_t oldSize = header->sizeAndFreed >> 1;
    char* user = static_cast<char*>(p);

    if (IsInBlock(p))
    {
        // In place when aligned and either shrinking or on top, and the block has the room.
        const bool aligned = (reinterpret_cast<uintptr_t>(p) & uintptr_t(alignment - 1)) == 0;
        char* currentEnd = reinterpret_cast<char*>(RoundUp(reinterpret_cast<size_t>(GetCurrentEnd()), size_t(alignment)));
        char* blockEnd = m_Block + m_BlockSize;
        const size_t room = currentEnd <= blockEnd ? size_t(blockEnd - currentEnd) : 0;
        if (aligned && (size <= oldSize || p == m_Top) && size < room + oldSize
            && (p != m_Top || size < size_t(blockEnd - user)))
        {
            const bool freed = (header->sizeAndFreed & 1) != 0;
            header->sizeAndFreed = (size << 1) | (freed ? 1 : 0);
            if (p == m_Top)
                m_Cursor = user + size;
            if (!freed)
            {
                CountOut(oldSize);
                CountIn(size);
            }
            return p;
        }
        void* moved = Allocate(size, alignment);
        if (moved == nullptr)
            return nullptr;
        memcpy(moved, p, oldSize < size ? oldSize : size);
        Deallocate(p);
        return moved;
    }

    // An overflow allocation: resize its heap block and put the new pointer where the old one was.
    MemoryManager& manager = m_Manager != nullptr ? *m_Manager : GetMemoryManager();
    const size_t headerSpace = GetOverflowHeaderSpace(alignment);
    const size_t oldHeaderSpace = size_t(user - header->Base());
    if (headerSpace != oldHeaderSpace)
    {
        // A different alignment moves the user data within the allocation: take a fresh one.
        void* moved = Allocate(size, alignment);
        if (moved == nullptr)
            return nullptr;
        memcpy(moved, p, oldSize < size ? oldSize : size);
        Deallocate(p);
        return moved;
    }
    OverflowLink* link = reinterpret_cast<OverflowLink*>(header->Base());
    UnlinkOverflow(link);
    char* base = static_cast<char*>(manager.Reallocate(header->Base(), RoundUp(size + headerSpace, size_t(alignment)),
        alignment, kMemTempOverflow, kAllocateOptionReturnNullIfOutOfMemory, "", 65));
    if (base == nullptr)
    {
        LinkOverflow(link);
        return nullptr;
    }
    char* newUser = base + headerSpace;
    link = reinterpret_cast<OverflowLink*>(base);
    link->user = newUser;
    LinkOverflow(link);
    Header* newHeader = GetHeader(newUser);
    const bool freed = (newHeader->sizeAndFreed & 1) != 0;
    newHeader->sizeAndFreed = (size << 1) | (freed ? 1 : 0);
    newHeader->SetBase(base);
    if (!freed)
    {
        CountOut(oldSize);
        CountIn(size);
    }
    if (newUser != user)
    {
        if (m_Top == user)
        {
            m_Top = newUser;
        }
        else
        {
            bool relinked = false;
            for (char* above = m_Top; above != nullptr; above = GetHeader(above)->PreviousTop())
            {
                if (GetHeader(above)->PreviousTop() == user)
                {
                    GetHeader(above)->SetPreviousTop(newUser);
                    relinked = true;
                    break;
                }
            }
            if (!relinked)
                LogMessage("Allocation no found in temp allocation list", 0, __FILE__, __LINE__, kLogModeInternalFailure);
        }
    }
    return newUser;
}

void StackAllocator::QueueFree(void* p)
{
    Mutex::AutoLock lock(m_QueueMutex);
    if (m_QueuedCount == m_QueuedCapacity)
    {
        const size_t capacity = m_QueuedCapacity != 0 ? m_QueuedCapacity * 2 : 16;
        void** grown = static_cast<void**>(LowLevelAllocator::Realloc(m_Queued, capacity * sizeof(void*)));
        if (grown == nullptr)
            return;   // out of memory: the block stays allocated until the owner ends
        m_Queued = grown;
        m_QueuedCapacity = capacity;
    }
    m_Queued[m_QueuedCount++] = p;
    m_HasQueued.store(true, std::memory_order_release);
}

void StackAllocator::FreeQueued()
{
    if (!m_HasQueued.load(std::memory_order_acquire))
        return;
    for (;;)
    {
        void* p;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            if (m_QueuedCount == 0)
            {
                m_HasQueued.store(false, std::memory_order_release);
                return;
            }
            p = m_Queued[--m_QueuedCount];
        }
        if (Contains(p))
            Free(p);
    }
}
