#pragma once

// ScriptingManager: the half of the scripting host that does not depend on the runtime's
// embedding interface. It holds the registered script assets, the tables between engine class
// IDs and managed classes, and the method and class caches. MonoManager (Runtime/Mono) is the
// only concrete manager; it sits in manager-context slot 5.

#include <set>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"

struct _MonoClass;
struct _MonoObject;
class IScriptingMethodFactory;
class ScriptingMethodCache;
class ScriptingClassCache;
class IScriptingTypeProvider;

class ScriptingManager : public GlobalGameManager
{
public:
    typedef GlobalGameManager Super;

    // Takes ownership of the factory; the class cache asks the provider.
    ScriptingManager(MemLabelId label, IScriptingMethodFactory* factory, IScriptingTypeProvider* provider);
    ~ScriptingManager() override;

    // Virtual operations after GlobalGameManager's, in this order.
    virtual void RebuildClassTables();
    virtual bool IsSpecialScriptingRuntime() const { return false; }
    virtual _MonoClass* FindManagedClass(const char* nameSpace, const char* name) = 0;
    virtual _MonoClass* ClassFromRuntimeClass(_MonoClass* klass) { return klass; }
    virtual void ReleaseManagedClass(_MonoClass* klass) { (void)klass; }
    virtual void SetupCommonClasses() = 0;

    // The managed class for objects of an engine class (valid for every registered class ID).
    _MonoClass* GetManagedClassForClassID(int classID) const
    {
        return (unsigned)classID < m_ClassIDToManagedClass.size() ? m_ClassIDToManagedClass[classID] : nullptr;
    }
    // The engine class whose managed class is exactly this one; -1 when it is not an engine class.
    SInt32 GetClassIDForManagedClass(_MonoClass* klass) const;
    // A new instance in the current domain without running a constructor; null for null.
    _MonoObject* CreateManagedObject(_MonoClass* klass) const;

    ScriptingMethodCache& GetMethodCache() { return *m_MethodCache; }
    ScriptingClassCache& GetClassCache() { return *m_ClassCache; }
    IScriptingMethodFactory& GetMethodFactory() { return *m_MethodFactory; }

    const std::set<SInt32>& GetRegisteredScriptIDs() const { return m_Scripts; }

protected:
    // The class named like the engine class in namespace "OrvelEngine", when it derives from base.
    _MonoClass* FindManagedClassForClassID(int classID, _MonoClass* base);

    std::set<SInt32> m_Scripts;
    std::vector<_MonoClass*> m_ClassIDToManagedClass;
    // (managed class, class ID), sorted by class pointer; exact matches only.
    std::vector<std::pair<_MonoClass*, SInt32>> m_ManagedClassToClassID;
    ScriptingMethodCache* m_MethodCache;
    ScriptingClassCache* m_ClassCache;
    IScriptingMethodFactory* m_MethodFactory;
};
