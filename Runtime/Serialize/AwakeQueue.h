#pragma once
// Objects that arrive together (a loaded level, the persistent manager's integration list,
// clones) are registered in the instance-ID map in one locked pass and woken category by
// category: managers, other assets, rigid bodies, game objects and components, class 156,
// script behaviours (by their script's execution order).

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/dynamic_array.h"

class AwakeQueue
{
public:
    enum
    {
        kManagersQueue = 0,
        kAssetQueue = 1,
        kRigidbodyQueue = 2,
        kGameObjectAndComponentQueue = 3,
        kClass156Queue = 4,
        kMonoBehaviourQueue = 5,
        kMaxQueues = 6
    };

    struct Item
    {
        Object* object;
        SInt32 instanceID;
        SInt32 classID;
    };

    // Gives the execution order of a script behaviour; the scripting host installs it. Without
    // one (or for an object it cannot answer for) the order is 0.
    typedef int ExecutionOrderFunction(Object& behaviour);
    static void SetExecutionOrderFunction(ExecutionOrderFunction* function);

    explicit AwakeQueue(MemLabelId label = kMemTempAlloc);

    static int CategoryForClassID(int classID);
    // Files the object by its instance ID and cached class ID.
    void Add(Object& object);
    void Reserve(std::size_t count);
    // Under the object-registry lock: caches each object's class ID and enters it in the map.
    void RegisterObjectInstanceIDs();
    // Script behaviours by execution order (equal orders: higher instance ID first).
    void AwakeAll(AwakeFromLoadMode mode);
    void AwakeAllByInstanceID(AwakeFromLoadMode mode);
    void AwakeCategoryByInstanceID(int category, AwakeFromLoadMode mode);
    void Clear(int category) { m_Items[category].clear_dealloc(); }
    void ClearAll();

    std::size_t GetCount(int category) const { return m_Items[category].size(); }
    const dynamic_array<Item>& GetItems(int category) const { return m_Items[category]; }

private:
    void AwakeItems(const dynamic_array<Item>& items, AwakeFromLoadMode mode);
    dynamic_array<Item> m_Items[kMaxQueues];
};
