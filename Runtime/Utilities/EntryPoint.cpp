/*
 * Keeps a lock-free singly linked list of entry-point records: each constructor pushes its own
 * object at the head, and readers follow next from there.
 */
#include "Runtime/Utilities/EntryPoint.h"

#include <atomic>

namespace
{
    // Constant-initialised, so records made by any static initialiser find it ready.
    std::atomic<const EntryPointRecord*> gFirstRecord{nullptr};
}

EntryPointRecord::EntryPointRecord(const char* ownerName, const char* entryName, void (*entryAddress)())
    : owner(ownerName), name(entryName), address(entryAddress), next(nullptr)
{
    const EntryPointRecord* head = gFirstRecord.load(std::memory_order_relaxed);
    // A failed exchange reloads head, so next is set again before every retry.
    do
        next = head;
    while (!gFirstRecord.compare_exchange_weak(head, this, std::memory_order_release, std::memory_order_relaxed));
}

const EntryPointRecord* GetFirstEntryPointRecord()
{
    return gFirstRecord.load(std::memory_order_acquire);
}
