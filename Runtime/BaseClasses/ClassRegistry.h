#pragma once

// The class registry: one record per engine class (base, factory, name, abstract flag), the
// name <-> class ID maps, the derived-from bit matrix that answers class tests in constant time,
// and the table of per-class start-up and shutdown callbacks.
//
// The registry is written only during the single-threaded start-up steps (RegisterClassCallbacks,
// InitializeClassRegistry) and is read-only afterwards, so every query runs without a lock.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/ClassIDs.h"

typedef std::int32_t SInt32;
typedef std::uint32_t UInt32;

class Object;

// Second argument of every factory and last argument of Object::Produce.
enum ObjectCreationMode
{
    // Registered in the instance-ID map under the object-registry lock.
    kCreateObjectDefault = 0,
    // Created on the loading thread: with a given instance ID the object is not registered
    // (the main thread registers it when it integrates the object).
    kCreateObjectFromNonMainThread = 1,
    // The caller already holds the object-registry lock.
    kCreateObjectDefaultNoLock = 2
};

typedef Object* ObjectFactory(MemLabelId label, ObjectCreationMode mode);
typedef void ClassCallback();

struct ClassRecord
{
    ClassRecord* base;          // null for Object
    ObjectFactory* factory;     // null for Object and for classes whose code is not built
    SInt32 classID;
    const char* name;           // static text, the registered class name
    SInt32 instanceSize;
    bool isAbstract;
};

struct ClassCallbacks
{
    ClassCallback* registerClass;
    ClassCallback* initializeClass;
    ClassCallback* postInitializeClass;
    ClassCallback* cleanupClass;
};

// Stores the four callbacks at index classID of the callback table. A second call for the same
// class logs "ClassID: %d is already registered. ClassID's have to be unique" and replaces them.
void RegisterClassCallbacks(int classID, ClassCallback* registerClass, ClassCallback* initializeClass,
    ClassCallback* postInitializeClass, ClassCallback* cleanupClass);

// The register callback stored for classID, or null.
ClassCallback* GetRegisterClassCallback(int classID);

// Enters a class record; nothing when classID is registered already (the first record stays).
// name must stay valid for the life of the process. A classID outside 0..220 cannot enter the
// derived-from matrix and is refused with an error.
void RegisterClass(int classID, int baseClassID, const char* name, int instanceSize,
    ObjectFactory* factory, bool isAbstract);

// Runs the register callbacks in ascending class ID and builds the derived-from matrix.
void InitializeClassRegistry();
void CallClassInitializers();
void CallClassPostInitializers();
// Runs every cleanup callback in ascending class ID, then frees the callback table.
void CleanupAllClasses();

// Forgets every record, the matrix and the callback table (process exit; tests that rebuild
// the registry from their own class list).
void ClearClassRegistry();

const ClassRecord* ClassIDToClassRecord(int classID);
// "" for an unregistered ID.
const char* ClassIDToString(int classID);
// -1 for a name no class has.
int StringToClassID(const char* name);
int StringToClassID(const std::string& name);
// The base class's ID; 0 for Object and for IDs that are not registered.
int GetSuperClassID(int classID);
// Every registered class whose matrix bit against baseClassID is set (baseClassID itself
// included), ascending, leaving out abstract classes when onlyNonAbstract is set.
void FindAllDerivedClasses(int baseClassID, std::vector<SInt32>* out, bool onlyNonAbstract);
// Number of registered classes.
int GetRegisteredClassCount();
// Every registered class ID, ascending.
void GetAllRegisteredClassIDs(std::vector<SInt32>& out);

// The derived-from matrix: bit (base + stride * derived) is set when class `derived` is class
// `base` or derives from it. Both pointers are published by InitializeClassRegistry.
namespace ClassRegistryDetail
{
    extern const UInt32* gDerivedFromBits;
    extern int gClassIDStride;
}

// True when derivedID is baseID or derives from it. False for IDs outside the matrix and
// before the matrix is built; never reads outside the matrix.
inline bool IsDerivedFrom(int derivedID, int baseID)
{
    const int stride = ClassRegistryDetail::gClassIDStride;
    if ((unsigned)derivedID >= (unsigned)stride || (unsigned)baseID >= (unsigned)stride)
        return false;
    const unsigned bit = (unsigned)baseID + (unsigned)stride * (unsigned)derivedID;
    return (ClassRegistryDetail::gDerivedFromBits[bit >> 5] >> (bit & 31)) & 1;
}
