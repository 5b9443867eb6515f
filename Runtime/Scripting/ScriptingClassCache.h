#pragma once

// Managed classes by (namespace, name), misses included, until the next assembly load. The
// cache asks its type provider (the MonoManager) for what it does not know yet.
//
// The cache is used from the main thread and from the loading thread (script assets build their
// records there); a lock keeps the maps whole. No managed code runs under it.

#include <map>
#include <string>
#include <utility>

#include "Runtime/Threads/Mutex.h"

struct _MonoClass;
struct _MonoReflectionType;

class IScriptingTypeProvider
{
public:
    virtual ~IScriptingTypeProvider() {}
    // The class of that namespace and name in the loaded assemblies, or null.
    virtual _MonoClass* GetScriptingClass(const char* nameSpace, const char* name) = 0;
    // The engine's class for a runtime class (the same pointer on this runtime).
    virtual _MonoClass* ClassFromRuntimeClass(_MonoClass* klass) { return klass; }
    virtual void ReleaseClass(_MonoClass* klass) { (void)klass; }
};

class ScriptingClassCache
{
public:
    explicit ScriptingClassCache(IScriptingTypeProvider* provider) : m_Provider(provider) {}

    _MonoClass* GetClass(const char* nameSpace, const char* name);
    _MonoClass* GetClassFromNative(_MonoClass* runtimeClass);
    // The class a System.Type object stands for; null for null.
    _MonoClass* GetClassOfSystemType(_MonoReflectionType* type);
    void InvalidateCache();

    // Entries held (hits and misses), for tests and diagnostics.
    size_t GetCachedNameCount() const { return m_ByName.size(); }

private:
    IScriptingTypeProvider* m_Provider;
    std::map<std::pair<std::string, std::string>, _MonoClass*> m_ByName;
    std::map<_MonoClass*, _MonoClass*> m_ByNative;
    Mutex m_Mutex;
};
