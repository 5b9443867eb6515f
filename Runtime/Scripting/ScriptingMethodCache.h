#pragma once

// ScriptingMethod records by (class, method name), misses included, until the next assembly
// load. A lookup that finds nothing in the class itself continues in its base classes (unless
// flag 8 forbids it) and caches the base's record under the derived class as well.
//
// Misses are remembered together with the search flags they were made with: a name that has no
// static method may still have an instance method, so a miss answers only a later lookup with
// the same flags; and a base class's method cached under a class does not answer a lookup
// that excludes base classes.

#include <map>
#include <string>
#include <vector>

#include "Runtime/Scripting/ScriptingMethod.h"
#include "Runtime/Threads/Mutex.h"

struct _MonoClass;
class IScriptingMethodFactory;
class ScriptingClassCache;

class ScriptingMethodCache
{
public:
    ScriptingMethodCache(IScriptingMethodFactory* factory, ScriptingClassCache* classCache)
        : m_Factory(factory), m_ClassCache(classCache) {}
    ~ScriptingMethodCache() { InvalidateCache(); }

    // Class through the class cache, then GetMethodOfClass; null when the class does not exist.
    ScriptingMethod* GetMethod(const char* nameSpace, const char* className, const char* methodName,
        int searchFlags = kScriptingMethodAny);
    ScriptingMethod* GetMethodOfClass(_MonoClass* klass, const char* methodName, int searchFlags = kScriptingMethodAny);
    // The cached record of a runtime method, created on first use.
    ScriptingMethod* GetMethodFromNative(_MonoMethod* method);
    // Records of the class's own methods passing the flags (runtime order), then, unless flag 8,
    // those of its base classes.
    void AllMethodsIn(_MonoClass* klass, std::vector<ScriptingMethod*>& out, int searchFlags = kScriptingMethodAny);
    // Releases every record through the factory and empties both maps.
    void InvalidateCache();

private:
    struct Entry
    {
        ScriptingMethod* method; // null records a miss
        int searchFlags;         // the flags the miss was made with
    };

    ScriptingMethod* FindOrCreateRecord(_MonoMethod* method);

    IScriptingMethodFactory* m_Factory;
    ScriptingClassCache* m_ClassCache;
    std::map<_MonoClass*, std::map<std::string, std::vector<Entry>>> m_ByClass;
    std::map<_MonoMethod*, ScriptingMethod*> m_ByNative;
    Mutex m_Mutex;
};
