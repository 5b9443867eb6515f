#pragma once
// Engine start-up as far as animation playback needs it (the class list, messages, the class
// initialisers that install the clip-changed callback and the field renames), once per process.

#include "Benchmarks/Core/ObjectModelSetup.h"
#include "Runtime/Animation/AnimationCurve.h"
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

// A straight line from (t0, v0) to (t1, v1): two keys whose slopes are the line's.
inline AnimationCurve Ramp(float t0, float v0, float t1, float v1)
{
    AnimationCurve curve;
    Keyframe a(t0, v0);
    Keyframe b(t1, v1);
    a.inSlope = a.outSlope = b.inSlope = b.outSlope = (v1 - v0) / (t1 - t0);
    curve.AddKey(a);
    curve.AddKey(b);
    return curve;
}
}
