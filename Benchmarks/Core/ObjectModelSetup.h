// Brings up the object model once per benchmark program: main thread, its allocators, the
// object registry, the class list, the manager slots and the message table.
#pragma once

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Tests/Common/EngineClasses.h"
#include "Runtime/Threads/Thread.h"

inline void InitializeObjectModelOnce() { StartEngineClassesOnce(); }
