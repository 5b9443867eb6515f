#include "Runtime/BaseClasses/EventManager.h"

#if __has_include("Runtime/Utilities/MemoryPool.h")
#include "Runtime/Utilities/MemoryPool.h"
#define ORVEL_EVENT_POOL 1
#else
#define ORVEL_EVENT_POOL 0
class MemoryPool {};
#endif

namespace
{
    EventManager* g_EventManager = nullptr;
}

EventManager::EventManager()
{
#if ORVEL_EVENT_POOL
    m_Pool = ORVEL_NEW(MemoryPool, kMemPoolAlloc)(false, "EventManager", (int)sizeof(EventNode), (int)kBubbleSize, kMemPoolAlloc);
#else
    m_Pool = nullptr;
#endif
}

EventManager::~EventManager()
{
#if ORVEL_EVENT_POOL
    ORVEL_DELETE(m_Pool, kMemPoolAlloc);
#endif
}

EventNode* EventManager::AllocateNode()
{
#if ORVEL_EVENT_POOL
    return static_cast<EventNode*>(m_Pool->Allocate());
#else
    return static_cast<EventNode*>(ORVEL_MALLOC(kMemPoolAlloc, sizeof(EventNode)));
#endif
}

void EventManager::FreeNode(EventNode* node)
{
#if ORVEL_EVENT_POOL
    m_Pool->Deallocate(node);
#else
    ORVEL_FREE(kMemPoolAlloc, node);
#endif
}

void EventManager::RemoveAllEvents(EventNode* head)
{
    while (head != nullptr)
    {
        EventNode* next = head->next;
        FreeNode(head);
        head = next;
    }
}

EventManager& EventManager::Get()
{
    if (g_EventManager == nullptr)
        StaticInitialize();
    return *g_EventManager;
}

void EventManager::StaticInitialize()
{
    if (g_EventManager == nullptr)
        g_EventManager = ORVEL_NEW(EventManager, kMemPoolAlloc)();
}

void EventManager::StaticDestroy()
{
    ORVEL_DELETE(g_EventManager, kMemPoolAlloc);
    g_EventManager = nullptr;
}
