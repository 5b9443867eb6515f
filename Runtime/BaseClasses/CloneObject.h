#pragma once

// Cloning: a working copy of any engine object. For a game object, or a component of one, the
// copy is the whole game object with its components and, through its Transform, every descendant.
// Each source is written with the binary write transfer (in-memory copy flag, so the links between
// game objects, components and transforms are left out) into a block memory stream and read back
// into a fresh object of the same class; the links are built directly; then every reference inside
// the copies to a source of the copied set is redirected to its copy, while references to objects
// outside the set stay. Copies are named "<name>(Clone)", optionally placed, and woken like
// freshly created objects. Main thread only.
//
// The delayed destroy queues DestroyObjectWithChecks through the delayed calls.

#include <utility>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"

class GameObject;
class Component;

// Source instance ID -> copy instance ID for one clone operation: one array sorted by source ID
// (after Sort), searched by bisection; inserting a source already present keeps the first pair.
class TempRemapTable
{
public:
    typedef std::pair<SInt32, SInt32> Pair;
    typedef std::vector<Pair, stl_allocator<Pair, kMemSerializationTemp> > Container;

    void Reserve(std::size_t count) { m_Pairs.reserve(count); }
    // Appends; Sort orders the pairs and drops later duplicates of a source.
    void Insert(SInt32 source, SInt32 copy) { m_Pairs.push_back(Pair(source, copy)); m_Sorted = false; }
    void Sort();
    // The copy's ID for a source, or 0.
    SInt32 Find(SInt32 source) const;

    const Container& GetPairs() const { return m_Pairs; }
    std::size_t size() const { return m_Pairs.size(); }

private:
    Container m_Pairs;
    bool m_Sorted = true;
};

// The remap functor of a clone: a source of the table becomes its copy, any other ID stays.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const TempRemapTable& table) : m_Table(table) {}
    SInt32 GenerateInstanceID(SInt32 oldInstanceID, UInt32 metaFlags) override;

private:
    const TempRemapTable& m_Table;
};

Object* CloneObject(Object& source);
// Also places the Transform of the copy's game object at position and rotation (world space).
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation);
// Collection and copying; the copies exist and are registered but not awake.
Object* CloneObjectImpl(Object& source, TempRemapTable& table);
// Hide flags 0 and AwakeAfterLoad (mode 4) for every copy, category by category.
void AwakeClonedObjects(TempRemapTable& table);

// Queues DestroyObjectWithChecks(object) after delay seconds (delayed-call mode 0x03).
void DestroyObjectDelayed(Object* object, float delay);

GameObject* DynamicCastToGameObject(Object* object);
Component* DynamicCastToComponent(Object* object);
// Script behaviours (class 114 and derived).
Component* DynamicCastToMonoBehaviour(Object* object);
