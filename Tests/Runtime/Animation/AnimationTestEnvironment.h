#pragma once
// Engine start-up as far as animation playback needs it (the class list, messages, the class
// initialisers that install the clip-changed callback and the field renames), once per process.

#include "Benchmarks/Core/ObjectModelSetup.h"
#include "Runtime/BaseClasses/BaseObject.h"

namespace AnimationTest
{
inline void EnsureEngineClasses()
{
    InitializeObjectModelOnce();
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
