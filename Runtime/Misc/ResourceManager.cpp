/*
 * Turns a resource path and a class ID into a live object: the lower-cased path selects a run of
 * multimap entries, and each entry is loaded with its recorded dependencies before its class is
 * tested. Dependency lookups binary-search a vector that must be sorted by instance ID. Reading
 * through Transfer restores that order; code that edits the records through the non-const accessor
 * has to call SortDependentAssets before the next lookup.
 */
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"

#include <algorithm>
#include <set>

namespace
{
    std::string ToLowerASCIICopy(const std::string& text)
    {
        std::string lower(text);
        // Locale plays no part: "Icons/Gold_2" becomes "icons/gold_2", and bytes of multi-byte
        // characters stay as they are.
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return lower;
    }

    bool DependencyLess(const ResourceManager::Dependency& a, const ResourceManager::Dependency& b)
    {
        return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
    }
}

ResourceManager::ResourceManager(MemLabelId label) : GlobalGameManager(label) {}

ResourceManager::~ResourceManager() {}

template<class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    if constexpr (TransferFunction::IsReading())
        SortDependentAssets();
}
IMPLEMENT_OBJECT_SERIALIZE(ResourceManager)

void ResourceManager::SortDependentAssets()
{
    // Stable, so records written twice for one asset keep their stored order.
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(), DependencyLess);
}

ResourceManager::range ResourceManager::GetPathRange(const std::string& path) const
{
    return m_Container.equal_range(ToLowerASCIICopy(path));
}

const ResourceManager::Dependency* ResourceManager::FindDependencyRecord(SInt32 instanceID) const
{
    // With record IDs 4, 9, 9, a search for 9 stops at the first 9, so a second record of one
    // asset is not used. A search for 7 stops there too, and the equality test turns it into null.
    auto found = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), instanceID,
        [](const Dependency& record, SInt32 id) { return record.m_Object.GetInstanceID() < id; });
    if (found == m_DependentAssets.end() || found->m_Object.GetInstanceID() != instanceID)
        return nullptr;
    // Points into the vector, so sorting or resizing the records invalidates it.
    return &*found;
}

void ResourceManager::PreloadDependencies(SInt32 instanceID)
{
    std::set<SInt32> visited;
    // An explicit stack of (record, next dependency index) keeps deep chains off the call stack
    // while visiting in the same depth-first order as a recursive walk.
    std::vector<std::pair<const Dependency*, std::size_t>> stack;

    auto visit = [&](SInt32 id) {
        if (visited.count(id) != 0)
            return;
        const Dependency* record = FindDependencyRecord(id);
        if (record == nullptr)
            return;
        // Marked when pushed, not when finished, so a chain A, B, A stops at the second A. Assets
        // without a record are leaves and are not marked.
        visited.insert(id);
        stack.emplace_back(record, 0);
    };

    visit(instanceID);
    while (!stack.empty())
    {
        auto& top = stack.back();
        if (top.second >= top.first->m_Dependencies.size())
        {
            stack.pop_back();
            continue;
        }
        // The index advances and the ID is copied out first, because visit may grow the stack and
        // leave top dangling.
        const SInt32 dependency = top.first->m_Dependencies[top.second++].GetInstanceID();
        // Called for the load alone. With A needing B and C, and B needing D, the load order is B,
        // D, C.
        PPtrDereference(dependency);
        visit(dependency);
    }
}

Object* ResourceManager::FindResource(const std::string& path, int classID)
{
    const range entries = GetPathRange(path);
    for (auto it = entries.first; it != entries.second; ++it)
    {
        Object* object = PPtrDereference(it->second.GetInstanceID());
        if (object == nullptr)
            continue;
        PreloadDependencies(object->GetInstanceID());
        // Loading the dependencies may have destroyed or replaced the object.
        object = Object::IDToPointerNoLock(it->second.GetInstanceID());
        if (object == nullptr)
            continue;
        // Tested before the components, so a class the game object itself satisfies returns the
        // game object. An entry that fails both tests stays loaded.
        if (object->IsDerivedFrom(classID))
            return object;
        if (GameObject* gameObject = DynamicCastByClassID<GameObject>(object))
        {
            if (Component* component = gameObject->QueryComponentDerivedFrom(classID))
                return component;
        }
    }
    return nullptr;
}

Object* ResourceManager::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<ResourceManager>(label);
}

void ResourceManager::RegisterClassRecord()
{
    // The base record is created first if absent; the check keeps it from being registered twice.
    if (ClassIDToClassRecord(ClassID(GlobalGameManager)) == nullptr)
        GlobalGameManager::RegisterClassRecord();
    RegisterClassWithBases(ClassID(ResourceManager), int(sizeof(ResourceManager)), &ResourceManager::CreateInstance);
}

void RegisterClass_ResourceManager()
{
    RegisterClassCallbacks(ClassID(ResourceManager), &ResourceManager::RegisterClassRecord, nullptr, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(ResourceManager);
