/*
 * Resolves managed classes by name or by runtime class and remembers the answers in two maps under
 * one lock. The lock stays held while the provider is asked and the answer stored, so two threads
 * cannot both resolve one key. InvalidateCache empties both maps, and later requests ask the
 * provider again.
 */
#include "Runtime/Scripting/ScriptingClassCache.h"

#include "Runtime/Mono/MonoIncludes.h"

MonoClass* ScriptingClassCache::GetClass(const char* nameSpace, const char* name)
{
    if (name == nullptr)
        return nullptr;
    // A null namespace and an empty one share a key.
    std::pair<std::string, std::string> key(nameSpace ? nameSpace : "", name);
    Mutex::AutoLock lock(m_Mutex);
    auto found = m_ByName.find(key);
    if (found != m_ByName.end())
        return found->second;
    MonoClass* klass = m_Provider ? m_Provider->GetScriptingClass(key.first.c_str(), key.second.c_str()) : nullptr;
    if (klass != nullptr)
        klass = m_Provider->ClassFromRuntimeClass(klass);
    // Null is stored too, so an unknown name costs one provider search until InvalidateCache.
    m_ByName.emplace(std::move(key), klass);
    return klass;
}

MonoClass* ScriptingClassCache::GetClassFromNative(MonoClass* runtimeClass)
{
    if (runtimeClass == nullptr)
        return nullptr;
    Mutex::AutoLock lock(m_Mutex);
    auto found = m_ByNative.find(runtimeClass);
    if (found != m_ByNative.end())
        return found->second;
    MonoClass* klass = m_Provider ? m_Provider->ClassFromRuntimeClass(runtimeClass) : runtimeClass;
    m_ByNative.emplace(runtimeClass, klass);
    return klass;
}

MonoClass* ScriptingClassCache::GetClassOfSystemType(MonoReflectionType* type)
{
    if (type == nullptr)
        return nullptr;
    MonoType* runtimeType = mono_reflection_type_get_type(type);
    // No lock is taken here, since GetClassFromNative takes it.
    return runtimeType ? GetClassFromNative(mono_class_from_mono_type(runtimeType)) : nullptr;
}

void ScriptingClassCache::InvalidateCache()
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_Provider != nullptr)
    {
        for (auto& entry : m_ByNative)
            if (entry.second != nullptr)
                m_Provider->ReleaseClass(entry.second);
    }
    m_ByName.clear();
    m_ByNative.clear();
}
