#pragma once
// ResourceManager: the project's registry of assets loadable by path. It maps lower-case
// resource paths to assets (several assets may share one path; they keep the order in which
// the build stored them) and records, for each such asset, the assets it depends on, so that
// loading a resource brings its dependencies in with it. Loaded with the global managers and
// read-only at run time; it sits in manager-context slot 13.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class ResourceManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(ResourceManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::multimap<std::string, PPtr<Object>> Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> range;

    struct Dependency
    {
        PPtr<Object> m_Object;
        std::vector<PPtr<Object>> m_Dependencies;

        DECLARE_TRANSFER_TYPE(ResourceManager_Dependency)
        {
            transfer.Transfer(m_Object, "m_Object");
            transfer.Transfer(m_Dependencies, "m_Dependencies");
        }
    };
    typedef std::vector<Dependency> DependencyContainer;

    explicit ResourceManager(MemLabelId label);
    ~ResourceManager() override;

    // The entries whose key equals the ASCII-lower-cased path (empty when none). Keys are
    // stored lower-case; a key holding upper-case letters is never found.
    range GetPathRange(const std::string& path) const;

    // Loads every asset the given asset depends on, directly or through other recorded assets,
    // depth first in recorded order; each recorded asset is visited once, so cycles end.
    void PreloadDependencies(SInt32 instanceID);

    // The native half of loading a resource by path and type: for each entry of the path in
    // stored order, the object (loaded with its dependencies) when its class is classID or
    // derives from it, or, for a game object, its first component of that class. Null when no
    // entry qualifies.
    Object* FindResource(const std::string& path, int classID);

    // The record of an asset (binary search; the read keeps the records sorted), or null.
    const Dependency* FindDependencyRecord(SInt32 instanceID) const;

    Container& GetContainer() { return m_Container; }
    const Container& GetContainer() const { return m_Container; }
    DependencyContainer& GetDependentAssets() { return m_DependentAssets; }
    const DependencyContainer& GetDependentAssets() const { return m_DependentAssets; }
    // Sorts the records ascending by asset instance ID (done after every read).
    void SortDependentAssets();

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

private:
    Container m_Container;
    DependencyContainer m_DependentAssets;
};

// Registers ResourceManager (class 147) with its code.
void RegisterClass_ResourceManager();
