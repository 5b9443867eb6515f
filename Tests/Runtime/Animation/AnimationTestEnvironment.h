#pragma once
// Engine start-up as far as animation playback needs it (the class list, messages, the class
// initialisers that install the clip-changed callback and the field renames), once per process.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Threads/Thread.h"

namespace AnimationTest
{
inline void EnsureEngineClasses()
{
    static bool initialized = false;
    if (initialized)
        return;
    initialized = true;
    Thread::RecordMainThread();
    InitializeObjectRegistry();
    RegisterAllClasses();
    InitializeClassRegistry();
    GetManagerContext().InitializeClassIDs();
    AssignMessageIDs();
    CallClassInitializers();
    CallClassPostInitializers();
    ResolveMessageHandlers();
}

// A new object of class T under the Animation label, registered like any engine object.
template<class T>
T* MakeObject()
{
    EnsureEngineClasses();
    T* object = NewObjectWithLabel<T>(kMemAnimation);
    AllocateAndRegisterInstanceID(object);
    return object;
}
}
