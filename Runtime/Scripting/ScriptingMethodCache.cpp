#include "Runtime/Scripting/ScriptingMethodCache.h"

#include <set>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingClassCache.h"
#include "Runtime/Scripting/ScriptingMethodFactory.h"

ScriptingMethod* ScriptingMethodCache::GetMethod(const char* nameSpace, const char* className,
    const char* methodName, int searchFlags)
{
    MonoClass* klass = m_ClassCache ? m_ClassCache->GetClass(nameSpace, className) : nullptr;
    if (klass == nullptr)
        return nullptr;
    return GetMethodOfClass(klass, methodName, searchFlags);
}

ScriptingMethod* ScriptingMethodCache::GetMethodOfClass(MonoClass* klass, const char* methodName, int searchFlags)
{
    if (klass == nullptr || methodName == nullptr)
        return nullptr;

    Mutex::AutoLock lock(m_Mutex);
    std::vector<Entry>& entries = m_ByClass[klass][methodName];
    for (const Entry& entry : entries)
    {
        if (entry.method == nullptr)
        {
            if (entry.searchFlags == searchFlags)
                return nullptr;
        }
        else if (MethodMatchesSearchFlags(entry.method->monoMethod, searchFlags))
        {
            // A base class's method cached under this class does not answer a lookup that
            // excludes base classes.
            if ((searchFlags & kScriptingMethodDontSearchBaseClasses) == 0 || mono_method_get_class(entry.method->monoMethod) == klass)
                return entry.method;
        }
    }

    ScriptingMethod* result = nullptr;
    if (m_Factory != nullptr)
    {
        ScriptingMethod* made = m_Factory->GetMethod(klass, methodName, searchFlags);
        if (made != nullptr)
        {
            // One record per runtime method, shared by every name map that reaches it.
            auto known = m_ByNative.find(made->monoMethod);
            if (known != m_ByNative.end())
            {
                m_Factory->ReleaseMethod(made);
                made = known->second;
            }
            else
                m_ByNative.emplace(made->monoMethod, made);
            result = made;
        }
    }
    if (result == nullptr && (searchFlags & kScriptingMethodDontSearchBaseClasses) == 0)
    {
        if (MonoClass* parent = mono_class_get_parent(klass))
            result = GetMethodOfClass(parent, methodName, searchFlags);
    }
    // The base-class walk may have added names to the maps, but references into a std::map stay
    // valid across insertions.
    entries.push_back(Entry{ result, searchFlags });
    return result;
}

ScriptingMethod* ScriptingMethodCache::FindOrCreateRecord(MonoMethod* method)
{
    auto known = m_ByNative.find(method);
    if (known != m_ByNative.end())
        return known->second;
    ScriptingMethod* record = m_Factory ? m_Factory->GetMethodFromNative(method) : nullptr;
    if (record != nullptr)
        m_ByNative.emplace(method, record);
    return record;
}

ScriptingMethod* ScriptingMethodCache::GetMethodFromNative(MonoMethod* method)
{
    if (method == nullptr)
        return nullptr;
    Mutex::AutoLock lock(m_Mutex);
    return FindOrCreateRecord(method);
}

void ScriptingMethodCache::AllMethodsIn(MonoClass* klass, std::vector<ScriptingMethod*>& out, int searchFlags)
{
    Mutex::AutoLock lock(m_Mutex);
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(current, &iterator))
        {
            if (!MethodMatchesSearchFlags(method, searchFlags))
                continue;
            if (ScriptingMethod* record = FindOrCreateRecord(method))
                out.push_back(record);
        }
        if (searchFlags & kScriptingMethodDontSearchBaseClasses)
            break;
    }
}

void ScriptingMethodCache::InvalidateCache()
{
    Mutex::AutoLock lock(m_Mutex);
    std::set<ScriptingMethod*> records;
    for (auto& byName : m_ByClass)
        for (auto& entries : byName.second)
            for (const Entry& entry : entries.second)
                if (entry.method != nullptr)
                    records.insert(entry.method);
    for (auto& entry : m_ByNative)
        records.insert(entry.second);
    m_ByClass.clear();
    m_ByNative.clear();
    if (m_Factory != nullptr)
        for (ScriptingMethod* record : records)
            m_Factory->ReleaseMethod(record);
}
