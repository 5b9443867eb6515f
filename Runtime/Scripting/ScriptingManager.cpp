#include "Runtime/Scripting/ScriptingManager.h"

#include <algorithm>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingClassCache.h"
#include "Runtime/Scripting/ScriptingMethodCache.h"
#include "Runtime/Scripting/ScriptingMethodFactory.h"

ScriptingManager::ScriptingManager(MemLabelId label, IScriptingMethodFactory* factory, IScriptingTypeProvider* provider)
    : GlobalGameManager(label)
    , m_MethodFactory(factory)
{
    m_ClassCache = ORVEL_NEW(ScriptingClassCache, kMemScriptManager)(provider);
    m_MethodCache = ORVEL_NEW(ScriptingMethodCache, kMemScriptManager)(m_MethodFactory, m_ClassCache);
}

ScriptingManager::~ScriptingManager()
{
    ORVEL_DELETE(m_MethodCache, kMemScriptManager);
    ORVEL_DELETE(m_ClassCache, kMemScriptManager);
    ORVEL_DELETE(m_MethodFactory, kMemScriptManager);
}

MonoClass* ScriptingManager::FindManagedClassForClassID(int classID, MonoClass* base)
{
    const char* name = ClassIDToString(classID);
    if (name == nullptr || name[0] == '\0')
        return nullptr;
    MonoClass* klass = m_ClassCache->GetClass("OrvelEngine", name);
    if (klass == nullptr || base == nullptr)
        return nullptr;
    return mono_class_is_subclass_of(klass, base, false) ? klass : nullptr;
}

void ScriptingManager::RebuildClassTables()
{
    std::vector<SInt32> classIDs;
    GetAllRegisteredClassIDs(classIDs);
    int largest = -1;
    for (SInt32 id : classIDs)
        largest = std::max<int>(largest, id);

    m_ClassIDToManagedClass.assign(largest + 1 > 0 ? largest + 1 : 1, nullptr);
    m_ManagedClassToClassID.clear();

    MonoClass* base = m_ClassCache->GetClass("OrvelEngine", "Object");
    for (SInt32 classID : classIDs)
    {
        MonoClass* found = nullptr;
        int walk = classID;
        for (;;)
        {
            found = FindManagedClassForClassID(walk, base);
            if (found != nullptr || walk == 0)
                break;
            walk = GetSuperClassID(walk);
        }
        m_ClassIDToManagedClass[classID] = found;
        if (found != nullptr && walk == classID)
            m_ManagedClassToClassID.emplace_back(found, classID);
    }
    std::sort(m_ManagedClassToClassID.begin(), m_ManagedClassToClassID.end());
}

SInt32 ScriptingManager::GetClassIDForManagedClass(MonoClass* klass) const
{
    auto found = std::lower_bound(m_ManagedClassToClassID.begin(), m_ManagedClassToClassID.end(),
        std::pair<MonoClass*, SInt32>(klass, INT32_MIN));
    if (found != m_ManagedClassToClassID.end() && found->first == klass)
        return found->second;
    return -1;
}

MonoObject* ScriptingManager::CreateManagedObject(MonoClass* klass) const
{
    if (klass == nullptr)
        return nullptr;
    MonoDomain* domain = mono_domain_get();
    if (domain == nullptr)
        return nullptr;
    return mono_object_new(domain, klass);
}
