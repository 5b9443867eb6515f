#include "Runtime/BaseClasses/EventManager.h"

#include "Runtime/Utilities/MemoryPool.h"

namespace
{
    EventManager* g_EventManager = nullptr;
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
        EventNode* next = head->next;
        m_Pool->Deallocate(head);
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
