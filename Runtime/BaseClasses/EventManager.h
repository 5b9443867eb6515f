#pragma once

// The per-object event lists: singly linked, newest first. Nodes come from one fixed-block pool
// ("EventManager", label PoolAlloc); the pool is not thread-safe, so event lists are only
// touched on the main thread.

#include "Runtime/BaseClasses/BaseObject.h"

class MemoryPool;

struct EventNode
{
    void* userData;
    EventNode* next;
    ObjectEventCallback* callback;
};

class EventManager
{
public:
    enum { kBubbleSize = 4096 };

    EventManager();
    ~EventManager();

    EventNode* AllocateNode();
    void FreeNode(EventNode* node);
    // Returns every node of a list to the pool.
    void RemoveAllEvents(EventNode* head);

    // The process-wide manager, created on first use (start-up creates it explicitly).
    static EventManager& Get();
    static void StaticInitialize();
    // Destroys the manager and its pool at shutdown (after all objects).
    static void StaticDestroy();

private:
    MemoryPool* m_Pool;
};
