#include "Runtime/BaseClasses/CloneObject.h"

#include <algorithm>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/BaseClasses/CallDelayed.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/UpperServices.h"

// The scripting host, when it is part of the program, orders the scripts of a clone.


namespace
{
    const MemLabelId kCloneObjectLabel = kMemBaseObject;
    const MemLabelId kCloneStreamLabel = kMemSerializationTemp;
    const UInt32 kCloneTransferFlags = kInMemoryObjectCopy;

    Object* ProduceClone(Object& source)
    {
        Object* clone = Object::Produce(source.GetCachedClassID(), 0, kCloneObjectLabel, kCreateObjectDefault);
        if (clone == nullptr)
            return nullptr;
        // A script behaviour gets its script before any data is copied; setting it may destroy it.
        if (Component* behaviour = DynamicCastToMonoBehaviour(clone))
        {
            const ComponentScriptingServices* services = GetComponentScriptingServices();
            if (services != nullptr && services->setScript != nullptr && services->getScriptOfComponent != nullptr)
            {
                const SInt32 cloneID = clone->GetInstanceID();
                services->setScript(*behaviour, services->getScriptOfComponent(static_cast<Component&>(source)));
                if (Object::IDToPointerNoLock(cloneID) == nullptr)
                    return nullptr;
            }
        }
        return clone;
    }

    Transform* CloneGameObjectHierarchy(GameObject& source, Transform* sourceTransform, TempRemapTable& table)
    {
        GameObject* copy = static_cast<GameObject*>(Object::Produce(ClassID(GameObject), 0, kCloneObjectLabel, kCreateObjectDefault));
        if (copy == nullptr)
            return nullptr;
        table.Insert(source.GetInstanceID(), copy->GetInstanceID());

        GameObject::Container& components = copy->GetComponentContainerInternal();
        components.reserve(source.GetComponentCount());
        for (int i = 0; i < source.GetComponentCount(); ++i)
        {
            Component* sourceComponent = source.GetComponentPtrAtIndex(i);
            if (sourceComponent == nullptr)
                continue;
            Object* clone = ProduceClone(*sourceComponent);
            Component* component = DynamicCastByClassID<Component>(clone);
            if (component == nullptr)
            {
                if (clone != nullptr)
                    DestroySingleObject(clone);
                continue;
            }
            GameObject::ComponentPair entry;
            entry.first = source.GetComponentClassIDAtIndex(i);
            entry.second.SetObject(component);
            components.push_back(entry);
            component->SetGameObjectInternal(copy);
            table.Insert(sourceComponent->GetInstanceID(), component->GetInstanceID());
        }

        Transform* copyTransform = copy->QueryComponent<Transform>();
        if (sourceTransform != nullptr && copyTransform != nullptr)
        {
            Transform::TransformComList& children = copyTransform->GetChildrenInternal();
            children.reserve(sourceTransform->GetChildrenCount());
            for (int i = 0; i < sourceTransform->GetChildrenCount(); ++i)
            {
                Transform* child = sourceTransform->GetChild(i);
                GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
                if (childObject == nullptr)
                    continue;
                Transform* childCopy = CloneGameObjectHierarchy(*childObject, child, table);
                if (childCopy == nullptr)
                    continue;
                childCopy->SetParentInternal(copyTransform);
                children.push_back(LazyPPtr<Transform>(childCopy));
            }
        }
        return copyTransform;
    }

    void AppendCloneSuffix(Object& copy)
    {
        const std::string name = std::string(copy.GetName()) + "(Clone)";
        copy.SetName(name.c_str());
    }

    // Wake-up categories of cloned objects, in waking order.
    int AwakeCategory(int classID)
    {
        if (IsDerivedFrom(classID, ClassID(GameManager)))
            return 0;
        if (classID != ClassID(GameObject) && !IsDerivedFrom(classID, ClassID(Component)))
            return 1;
        if (IsDerivedFrom(classID, ClassID(Rigidbody)))
            return 2;
        if (classID == 156)
            return 4;
        if (IsDerivedFrom(classID, ClassID(MonoBehaviour)))
            return 5;
        return 3;
    }

    // A script component's execution order, from the scripting services (reported once when
    // nobody installed them).
    int ExecutionOrderOf(Object& behaviour)
    {
        const ComponentScriptingServices* services = GetComponentScriptingServices();
        auto order = UpperService(services != nullptr ? services->getExecutionOrder : nullptr, "component scripting",
            "getExecutionOrder");
        return order != nullptr ? order(behaviour) : 0;
    }

    void DestroyDelayedCallback(Object* object, void*)
    {
        if (object != nullptr)
            DestroyObjectWithChecks(object, false);
    }
}

// ---------------------------------------------------------------------------------------------
// Remap table

void TempRemapTable::Sort()
{
    if (m_Sorted)
        return;
    std::stable_sort(m_Pairs.begin(), m_Pairs.end(), [](const Pair& a, const Pair& b) { return a.first < b.first; });
    m_Pairs.erase(std::unique(m_Pairs.begin(), m_Pairs.end(), [](const Pair& a, const Pair& b) { return a.first == b.first; }),
        m_Pairs.end());
    m_Sorted = true;
}

SInt32 TempRemapTable::Find(SInt32 source) const
{
    if (!m_Sorted)
    {
        for (const Pair& pair : m_Pairs)
            if (pair.first == source)
                return pair.second;
        return 0;
    }
    Container::const_iterator it = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), source,
        [](const Pair& pair, SInt32 id) { return pair.first < id; });
    return it != m_Pairs.end() && it->first == source ? it->second : 0;
}

SInt32 RemapFunctorTempRemapTable::GenerateInstanceID(SInt32 oldInstanceID, UInt32 metaFlags)
{
    (void)metaFlags;
    const SInt32 copy = oldInstanceID != 0 ? m_Table.Find(oldInstanceID) : 0;
    return copy != 0 ? copy : oldInstanceID;
}

// ---------------------------------------------------------------------------------------------
// Cloning

Object* CloneObjectImpl(Object& source, TempRemapTable& table)
{
    table.Reserve(64);

    GameObject* gameObject = DynamicCastToGameObject(&source);
    if (gameObject == nullptr)
        if (Component* component = DynamicCastToComponent(&source))
            gameObject = component->GetGameObjectPtr();

    if (gameObject == nullptr)
    {
        Object* copy = ProduceClone(source);
        if (copy == nullptr)
            return nullptr;
        table.Insert(source.GetInstanceID(), copy->GetInstanceID());
    }
    else
    {
        CloneGameObjectHierarchy(*gameObject, gameObject->QueryComponent<Transform>(), table);
    }
    table.Sort();

    BlockMemoryCacheWriter writer(kCloneStreamLabel);
    writer.Reserve(256);
    RemapFunctorTempRemapTable functor(table);
    PPtrRemapTransfer remap(kCloneTransferFlags, true);
    remap.SetGenerateIDFunctor(&functor);

    for (const TempRemapTable::Pair& pair : table.GetPairs())
    {
        Object* original = PPtrDereference(pair.first);
        // A copy's script may have destroyed it when it was produced.
        Object* copy = PPtrDereference(pair.second);
        if (original == nullptr || copy == nullptr)
            continue;

        {
            BinaryWriteTransfer write(kCloneTransferFlags);
            write.SetCachedWriter(writer);
            original->TransferWrite(write);
            write.CompleteWriting();
        }
        {
            MemoryCacherReadBlocks reader(writer.GetBlocks(), writer.GetLength(), BlockMemoryCacheWriter::kBlockSize);
            BinaryReadTransfer read(kCloneTransferFlags);
            read.SetCachedReader(reader, 0, writer.GetLength());
            copy->TransferRead(read);
            read.EndReading();
        }
        copy->TransferRemap(remap);
    }

    return Object::IDToPointerNoLock(table.Find(source.GetInstanceID()));
}

void AwakeClonedObjects(TempRemapTable& table)
{
    enum { kCategoryCount = 6 };
    std::vector<SInt32, stl_allocator<SInt32, kMemSerializationTemp> > categories[kCategoryCount];
    for (const TempRemapTable::Pair& pair : table.GetPairs())
    {
        Object* copy = Object::IDToPointerNoLock(pair.second);
        if (copy == nullptr)
            continue;
        copy->SetHideFlags(0);
        categories[AwakeCategory(copy->GetCachedClassID())].push_back(pair.second);
    }
    // Script behaviours by their script's execution order, then by instance ID.
    std::vector<std::pair<int, SInt32> > ordered;
    ordered.reserve(categories[5].size());
    for (SInt32 instanceID : categories[5])
    {
        Object* copy = Object::IDToPointerNoLock(instanceID);
        const int order = copy != nullptr ? ExecutionOrderOf(*copy) : 0;
        ordered.push_back(std::make_pair(order, instanceID));
    }
    std::sort(ordered.begin(), ordered.end());
    for (std::size_t i = 0; i < ordered.size(); ++i)
        categories[5][i] = ordered[i].second;
    for (int category = 0; category < kCategoryCount; ++category)
        for (SInt32 instanceID : categories[category])
            if (Object* copy = Object::IDToPointerNoLock(instanceID))
                copy->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

Object* CloneObject(Object& source)
{
    TempRemapTable table;
    Object* copy = CloneObjectImpl(source, table);
    if (copy != nullptr)
        AppendCloneSuffix(*copy);
    AwakeClonedObjects(table);
    return copy;
}

Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    TempRemapTable table;
    Object* copy = CloneObjectImpl(source, table);
    if (copy != nullptr)
    {
        AppendCloneSuffix(*copy);
        GameObject* gameObject = DynamicCastToGameObject(copy);
        if (gameObject == nullptr)
            if (Component* component = DynamicCastToComponent(copy))
                gameObject = component->GetGameObjectPtr();
        if (gameObject != nullptr)
            if (Transform* transform = gameObject->QueryComponent<Transform>())
            {
                transform->SetPosition(position);
                transform->SetRotation(rotation);
            }
    }
    AwakeClonedObjects(table);
    return copy;
}

// ---------------------------------------------------------------------------------------------
// Delayed destroy and casts

void DestroyObjectDelayed(Object* object, float delay)
{
    // Without a delayed-call manager CallDelayed logs the refusal itself.
    CallDelayed(&DestroyDelayedCallback, PPtr<Object>(object), delay, nullptr, 0.0f, nullptr,
        DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kRunFixedFrameRate);
}

GameObject* DynamicCastToGameObject(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(ClassID(GameObject)) ? static_cast<GameObject*>(object) : nullptr;
}

Component* DynamicCastToComponent(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(ClassID(Component)) ? static_cast<Component*>(object) : nullptr;
}

Component* DynamicCastToMonoBehaviour(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(ClassID(MonoBehaviour)) ? static_cast<Component*>(object) : nullptr;
}
