/*
 * Stores the registered classes and answers questions about their IDs, names and inheritance.
 * Register callbacks are first collected in a table indexed by class ID; InitializeClassRegistry
 * runs them to create the records, then condenses the base links into a bit matrix for
 * derived-from tests. The initialise, post-initialise and clean-up callbacks run over the same
 * table in separate steps. Nothing here takes a lock.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace ClassRegistryDetail
{
    // Before the matrix is built the stride is 0, so every class test answers false.
    const UInt32* gDerivedFromBits = nullptr;
    int gClassIDStride = 0;
}

namespace
{
    struct CStringLess
    {
        // Compares the characters, not the addresses, so a name read from elsewhere finds the
        // entry made with another pointer.
        bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
    };

    typedef std::map<int, ClassRecord, std::less<int>,
        stl_allocator<std::pair<const int, ClassRecord>, kMemBaseObject> > ClassMap;
    typedef std::map<const char*, int, CStringLess,
        stl_allocator<std::pair<const char* const, int>, kMemBaseObject> > NameMap;
    typedef std::vector<ClassCallbacks, stl_allocator<ClassCallbacks, kMemBaseObject> > CallbackTable;
    typedef std::vector<UInt32, stl_allocator<UInt32, kMemBaseObject> > BitStorage;

    // The maps live until process exit; they are created on first use so that registration from
    // any start-up code finds them.
    ClassMap& GetClassMap()
    {
        static ClassMap* map = ORVEL_NEW(ClassMap, kMemBaseObject)();
        return *map;
    }

    NameMap& GetNameMap()
    {
        static NameMap* map = ORVEL_NEW(NameMap, kMemBaseObject)();
        return *map;
    }

    BitStorage& GetMatrixStorage()
    {
        static BitStorage* bits = ORVEL_NEW(BitStorage, kMemBaseObject)();
        return *bits;
    }

    // Created on first use, freed by CleanupAllClasses.
    CallbackTable* gCallbackTable = nullptr;

    // Records are nodes of a std::map, so the returned pointer stays valid while other classes are
    // added. The base links rely on this; only ClearClassRegistry ends their life.
    ClassRecord* FindRecord(int classID)
    {
        ClassMap& map = GetClassMap();
        ClassMap::iterator it = map.find(classID);
        return it == map.end() ? nullptr : &it->second;
    }

    void BuildDerivedFromMatrix()
    {
        const int stride = kClassIDMatrixStride;
        BitStorage& bits = GetMatrixStorage();
        // One bit for each pair of IDs: 221 * 221 = 48841 bits, rounded up to 1527 words.
        bits.assign((stride * stride + 31) / 32, 0u);

        // Class IDs of the records, every one of them inside 0..stride-1 (RegisterClass refuses
        // the others).
        ClassMap& map = GetClassMap();
        for (ClassMap::iterator derived = map.begin(); derived != map.end(); ++derived)
        {
            // A row belongs to the derived class and a column to an ancestor, the class itself
            // included. Transform (4) starts at bit 884 and, through 2, 18 and 0, sets bits 888,
            // 886, 902 and 884; bit 888 is bit 24 of word 27.
            const unsigned row = (unsigned)stride * (unsigned)derived->first;
            for (const ClassRecord* record = &derived->second; record != nullptr; record = record->base)
            {
                const unsigned bit = row + (unsigned)record->classID;
                bits[bit >> 5] |= 1u << (bit & 31);
            }
        }

        // A class registered after this point has no bits set until the matrix is built again.
        ClassRegistryDetail::gDerivedFromBits = bits.data();
        ClassRegistryDetail::gClassIDStride = stride;
    }
}

void RegisterClassCallbacks(int classID, ClassCallback* registerClass, ClassCallback* initializeClass,
    ClassCallback* postInitializeClass, ClassCallback* cleanupClass)
{
    if (classID < 0)
    {
        ErrorString("RegisterClassCallbacks: negative class ID");
        return;
    }
    if (gCallbackTable == nullptr)
        gCallbackTable = ORVEL_NEW(CallbackTable, kMemBaseObject)();
    CallbackTable& table = *gCallbackTable;
    // The table grows to the largest ID seen, and IDs nobody registered keep four null callbacks,
    // which the loops below skip.
    if ((size_t)classID >= table.size())
        table.resize(classID + 1, ClassCallbacks{ nullptr, nullptr, nullptr, nullptr });

    ClassCallbacks& entry = table[classID];
    // A second registration is logged and then replaces the first one.
    if (entry.registerClass || entry.initializeClass || entry.postInitializeClass || entry.cleanupClass)
    {
        char message[128];
        std::snprintf(message, sizeof(message),
            "ClassID: %d is already registered. ClassID's have to be unique", classID);
        LogMessage(message, 0, __FILE__, __LINE__, LogModeError | LogModeInternalError | LogModeInternalSystem);
    }
    entry.registerClass = registerClass;
    entry.initializeClass = initializeClass;
    entry.postInitializeClass = postInitializeClass;
    entry.cleanupClass = cleanupClass;
}

ClassCallback* GetRegisterClassCallback(int classID)
{
    if (gCallbackTable == nullptr || classID < 0 || (size_t)classID >= gCallbackTable->size())
        return nullptr;
    return (*gCallbackTable)[classID].registerClass;
}

void RegisterClass(int classID, int baseClassID, const char* name, int instanceSize,
    ObjectFactory* factory, bool isAbstract)
{
    // The matrix has columns 0 to 220. An ID of 221 in the row of class 4 would give 884 + 221 =
    // 1105, which is column 0 of class 5.
    if (classID < 0 || classID > kLargestClassIDInMatrix)
    {
        char message[160];
        std::snprintf(message, sizeof(message),
            "Class %s has class ID %d, outside the range 0..%d of the class registry",
            name ? name : "", classID, (int)kLargestClassIDInMatrix);
        ErrorString(message);
        return;
    }
    if (FindRecord(classID) != nullptr)
        return;

    ClassRecord record;
    // The base has to be registered already. With a null link the ancestor chain stops here, and
    // the matrix would miss everything above.
    record.base = baseClassID >= 0 ? FindRecord(baseClassID) : nullptr;
    record.factory = factory;
    record.classID = classID;
    record.name = name ? name : "";
    record.instanceSize = instanceSize;
    record.isAbstract = isAbstract;
    ClassRecord& stored = GetClassMap()[classID];
    stored = record;
    // The key is the caller's pointer, not a copy of the text, so the name must outlive the
    // registry entry.
    GetNameMap()[stored.name] = classID;
}

void InitializeClassRegistry()
{
    if (gCallbackTable != nullptr)
    {
        // Index-based: a register callback may not grow the table, but stay safe if it does.
        for (size_t i = 0; i < gCallbackTable->size(); ++i)
        {
            ClassCallback* callback = (*gCallbackTable)[i].registerClass;
            if (callback != nullptr)
                callback();
        }
    }
    // Has to follow the callbacks, as it sees only the records that exist by now.
    BuildDerivedFromMatrix();
}

namespace
{
    // The template argument picks which callback of each table entry to run. The order is
    // ascending class ID, not base before derived: 74 comes before its base 207.
    template<ClassCallback* ClassCallbacks::*Member>
    void RunCallbacks()
    {
        if (gCallbackTable == nullptr)
            return;
        for (size_t i = 0; i < gCallbackTable->size(); ++i)
        {
            ClassCallback* callback = (*gCallbackTable)[i].*Member;
            if (callback != nullptr)
                callback();
        }
    }
}

void CallClassInitializers()
{
    RunCallbacks<&ClassCallbacks::initializeClass>();
}

void CallClassPostInitializers()
{
    RunCallbacks<&ClassCallbacks::postInitializeClass>();
}

void CleanupAllClasses()
{
    // Only the callback table goes away; records, names and matrix remain, so lookups by ID or
    // name still work afterwards.
    RunCallbacks<&ClassCallbacks::cleanupClass>();
    ORVEL_DELETE(gCallbackTable, kMemBaseObject);
    gCallbackTable = nullptr;
}

// Empties the whole registry without running the clean-up callbacks. The stride is reset first, so
// class tests answer false before the bits go away, and record pointers obtained earlier become
// invalid.
void ClearClassRegistry()
{
    ClassRegistryDetail::gClassIDStride = 0;
    ClassRegistryDetail::gDerivedFromBits = nullptr;
    GetMatrixStorage().clear();
    GetNameMap().clear();
    GetClassMap().clear();
    ORVEL_DELETE(gCallbackTable, kMemBaseObject);
    gCallbackTable = nullptr;
}

const ClassRecord* ClassIDToClassRecord(int classID)
{
    return FindRecord(classID);
}

const char* ClassIDToString(int classID)
{
    const ClassRecord* record = FindRecord(classID);
    return record ? record->name : "";
}

int StringToClassID(const char* name)
{
    if (name == nullptr)
        return -1;
    NameMap& map = GetNameMap();
    NameMap::iterator it = map.find(name);
    return it == map.end() ? -1 : it->second;
}

int StringToClassID(const std::string& name)
{
    return StringToClassID(name.c_str());
}

int GetSuperClassID(int classID)
{
    const ClassRecord* record = FindRecord(classID);
    // The result 0 is ambiguous: it is returned for a direct child of Object, for Object itself
    // and for an unknown ID.
    return record && record->base ? record->base->classID : 0;
}

// Appends to the list without clearing it, in ascending ID order. The base class itself is
// included, since its own bit is set in the matrix, unless it is abstract and onlyNonAbstract is
// set. Before the matrix is built nothing is added.
void FindAllDerivedClasses(int baseClassID, std::vector<SInt32>* out, bool onlyNonAbstract)
{
    if (out == nullptr)
        return;
    ClassMap& map = GetClassMap();
    for (ClassMap::iterator it = map.begin(); it != map.end(); ++it)
    {
        if (!IsDerivedFrom(it->first, baseClassID))
            continue;
        if (onlyNonAbstract && it->second.isAbstract)
            continue;
        out->push_back(it->first);
    }
}

int GetRegisteredClassCount()
{
    return (int)GetClassMap().size();
}

void GetAllRegisteredClassIDs(std::vector<SInt32>& out)
{
    // Unlike FindAllDerivedClasses, this replaces the previous contents.
    out.clear();
    ClassMap& map = GetClassMap();
    for (ClassMap::iterator it = map.begin(); it != map.end(); ++it)
        out.push_back(it->first);
}
