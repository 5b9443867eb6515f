/*
 * Sorts a batch of objects into six lists by class and wakes the lists in a fixed order. Add files
 * each object, RegisterObjectInstanceIDs enters the batch in the ID map, and the Awake methods
 * look every item up again by instance ID, so an object the lookup does not find is not woken.
 * Waking leaves the lists filled until Clear or ClearAll. The execution-order function is a single
 * pointer shared by all queues.
 */
#include "Runtime/Serialize/AwakeQueue.h"

#include <algorithm>

namespace
{
    AwakeQueue::ExecutionOrderFunction* gExecutionOrder = nullptr;

    // Goes through the instance ID rather than Item::object, because AwakeAll asks only after the
    // earlier categories have woken, and one of those objects may have destroyed this one.
    int ExecutionOrderOf(SInt32 instanceID)
    {
        if (gExecutionOrder == nullptr)
            return 0;
        Object* object = PPtrDereference(instanceID);
        if (object == nullptr || !object->IsDerivedFrom(ClassID(MonoBehaviour)))
            return 0;
        return gExecutionOrder(*object);
    }
}

void AwakeQueue::SetExecutionOrderFunction(ExecutionOrderFunction* function)
{
    gExecutionOrder = function;
}

AwakeQueue::AwakeQueue(MemLabelId label)
{
    for (dynamic_array<Item>& items : m_Items)
        items.set_memory_label(label);
}

// Exact class IDs are tested before base classes, so a class with a queue of its own lands there
// even if it also derives from Component. Whatever matches no test is treated as an asset.
int AwakeQueue::CategoryForClassID(int classID)
{
    if (classID == ClassID(Rigidbody))
        return kRigidbodyQueue;
    if (classID == ClassID(MonoBehaviour))
        return kMonoBehaviourQueue;
    if (classID == 156)
        return kClass156Queue;
    if (classID == ClassID(GameObject))
        return kGameObjectAndComponentQueue;
    if (IsDerivedFrom(classID, ClassID(Component)))
        return kGameObjectAndComponentQueue;
    if (IsDerivedFrom(classID, ClassID(GameManager)))
        return kManagersQueue;
    return kAssetQueue;
}

void AwakeQueue::Add(Object& object)
{
    // Objects made on the loading thread already carry their class ID in the flag word; an
    // object that does not yet gets it from its class.
    int classID = object.GetCachedClassID();
    if (classID == 0)
        classID = object.GetClassID();
    const Item item = {&object, object.GetInstanceID(), classID};
    // Duplicates are not filtered: an object added twice is also woken twice if it still exists.
    m_Items[CategoryForClassID(classID)].push_back(item);
}

void AwakeQueue::Reserve(std::size_t count)
{
    // Each of these queues gets room for the full count, since the split by category is not known
    // yet. The manager queue is left to grow on demand.
    for (int category = kAssetQueue; category < kMaxQueues; ++category)
        m_Items[category].reserve(count);
}

void AwakeQueue::RegisterObjectInstanceIDs()
{
    ObjectRegistryAutoLock lock;
    for (dynamic_array<Item>& items : m_Items)
        for (Item& item : items)
        {
            Object::RegisterExistingInstanceID(item.object);
            // Read after the registration call so the item matches the object's cached ID. The
            // item stays in the queue that Add chose.
            item.classID = item.object->GetCachedClassID();
        }
}

void AwakeQueue::AwakeItems(const dynamic_array<Item>& items, AwakeFromLoadMode mode)
{
    for (const Item& item : items)
    {
        // An object woken earlier may have destroyed this one: skip it quietly.
        Object* object = PPtrDereference(item.instanceID);
        if (object != nullptr)
            object->AwakeAfterLoad(mode);
    }
}

void AwakeQueue::AwakeAll(AwakeFromLoadMode mode)
{
    for (int category = 0; category < kMaxQueues; ++category)
    {
        dynamic_array<Item>& items = m_Items[category];
        if (category == kMonoBehaviourQueue)
        {
            struct Keyed
            {
                int order;
                Item item;
            };
            // The order is fetched once per item, before any behaviour in this queue wakes, so the
            // sort compares fixed numbers.
            std::vector<Keyed> keyed;
            keyed.reserve(items.size());
            for (const Item& item : items)
                keyed.push_back({ExecutionOrderOf(item.instanceID), item});
            // Items with (order, ID) of (0, 10), (0, 20) and (-5, 30) wake as 30, 20, 10.
            std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
                if (a.order != b.order)
                    return a.order < b.order;
                return a.item.instanceID > b.item.instanceID;
            });
            for (std::size_t i = 0; i < keyed.size(); ++i)
                items[i] = keyed[i].item;
        }
        AwakeItems(items, mode);
    }
}

void AwakeQueue::AwakeCategoryByInstanceID(int category, AwakeFromLoadMode mode)
{
    if (category < 0 || category >= kMaxQueues)
        return;
    dynamic_array<Item>& items = m_Items[category];
    // Ascending IDs, even for script behaviours: execution order plays no part here, and ties in
    // AwakeAll run the other way.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.instanceID < b.instanceID; });
    AwakeItems(items, mode);
}

void AwakeQueue::AwakeAllByInstanceID(AwakeFromLoadMode mode)
{
    for (int category = 0; category < kMaxQueues; ++category)
        AwakeCategoryByInstanceID(category, mode);
}

void AwakeQueue::ClearAll()
{
    for (int category = 0; category < kMaxQueues; ++category)
        Clear(category);
}
