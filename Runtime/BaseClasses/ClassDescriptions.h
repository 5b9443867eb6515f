#pragma once

// The engine's class list as data: for every registered class its stored class ID, its name,
// its base class and whether it is abstract. These facts are part of the data format; a class's
// code adds its factory and callbacks when it registers.

#include "Runtime/BaseClasses/ClassRegistry.h"

struct ClassDescription
{
    SInt32 classID;
    const char* name;
    SInt32 baseClassID;     // -1 for Object
    bool isAbstract;
};

// The 70 registered classes, ascending by class ID.
const ClassDescription* GetClassDescriptions(int* count);
// Null for a class ID that is not in the list.
const ClassDescription* FindClassDescription(int classID);

// Registers classID with the name, base and abstract flag of its description and the given
// factory (null: the class's code is not part of this build, so producing it fails). Its base
// classes are registered first: through their own register callback when they have one,
// otherwise from their description without a factory.
void RegisterClassWithBases(int classID, int instanceSize, ObjectFactory* factory);

// Register callback of a class whose code is not part of this build.
template<int ID>
void RegisterClassWithoutCode()
{
    RegisterClassWithBases(ID, 0, nullptr);
}
