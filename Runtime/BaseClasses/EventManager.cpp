/*
 * Hands out and takes back the nodes of event lists from one pool that belongs to a lazily created
 * global manager. Callers link the nodes themselves and give them back singly or as a whole list.
 */
#include "Runtime/BaseClasses/EventManager.h"

#include "Runtime/Utilities/MemoryPool.h"

namespace
{
    EventManager* gEventManager = nullptr;
}

EventManager::EventManager()
{
    m_Pool = ORVEL_NEW(MemoryPool, kMemPoolAlloc)(false, "EventManager", (int)sizeof(EventNode), (int)kBubbleSize, kMemPoolAlloc);
}

EventManager::~EventManager()
{
    ORVEL_DELETE(m_Pool, kMemPoolAlloc);
}

EventNode* EventManager::AllocateNode()
{
    // The block comes straight from the pool and no field is set here, so the caller has to fill
    // in all three.
    return static_cast<EventNode*>(m_Pool->Allocate());
}

void EventManager::FreeNode(EventNode* node)
{
    m_Pool->Deallocate(node);
}

void EventManager::RemoveAllEvents(EventNode* head)
{
    while (head != nullptr)
    {
        // The next pointer has to be read first, since the node's memory is the pool's again after
        // Deallocate. A null head does nothing.
        EventNode* next = head->next;
        m_Pool->Deallocate(head);
        head = next;
    }
}

EventManager& EventManager::Get()
{
    if (gEventManager == nullptr)
        StaticInitialize();
    return *gEventManager;
}

void EventManager::StaticInitialize()
{
    if (gEventManager == nullptr)
        gEventManager = ORVEL_NEW(EventManager, kMemPoolAlloc)();
}

void EventManager::StaticDestroy()
{
    ORVEL_DELETE(gEventManager, kMemPoolAlloc);
    // With the pointer cleared, a later Get makes a new manager instead of returning the deleted
    // one.
    gEventManager = nullptr;
}
