#pragma once
// Engine start-up as far as the class list goes, as the player's start-up runs it, once per
// process: the main thread, the object registry, every class of the program registered (and the
// caller's own, before the registry is built), the slots' class IDs, the message table, the class
// initialisers and the message handlers. Shared by test and benchmark programs.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Threads/Thread.h"

inline void StartEngineClassesOnce(void (*registerMore)() = nullptr)
{
    static bool started = false;
    if (started)
        return;
    started = true;
    Thread::RecordMainThread();
    MemoryManager::RegisterThread();
    InitializeObjectRegistry();
    RegisterAllClasses();
    if (registerMore != nullptr)
        registerMore();
    InitializeClassRegistry();
    GetManagerContext().InitializeClassIDs();
    AssignMessageIDs();
    CallClassInitializers();
    CallClassPostInitializers();
    ResolveMessageHandlers();
}
