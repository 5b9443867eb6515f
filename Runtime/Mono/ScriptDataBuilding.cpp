// The scripting host's side of tools that store script components (MonoManagerEntryPoints.h and
// MonoBehaviour.h): the runtime started for building, script assets named after loaded classes,
// and the class test of stored references.

#include <cstring>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/MonoScript.h"

// Script messages are suspended before the runtime starts and are not resumed here, even when the
// start fails. The one folder is passed twice, as the only entry of the folder list and again by
// itself; a null folder becomes an empty string.
bool StartManagedRuntimeForDataBuilding(const char* managedFolder)
{
    SetScriptMessagesSuspended(true);
    const std::string folder = managedFolder != nullptr ? managedFolder : "";
    return InitializeMonoRuntime({ folder }, folder);
}

// Finds the class, fills the script asset from it and returns its script kind. A refusal returns
// another kind and puts the reason in problem, which stays as it was on success. Refusals up to
// the class lookup leave the asset untouched; from Init on it already carries the names and cache,
// and an unusable class is merely not registered.
int InitScriptForDataBuilding(Object& object, const char* className, const char* assemblyFile, std::string& problem)
{
    MonoScript* script = DynamicCastByClassID<MonoScript>(&object);
    MonoManager* manager = GetMonoManagerPtr();
    const std::string fullName = className != nullptr ? className : "";
    const std::string assembly = assemblyFile != nullptr ? assemblyFile : "";
    if (script == nullptr || manager == nullptr || !manager->HasLoadedAssemblies())
    {
        problem = "no game assemblies are loaded (the MonoManager's \"m_AssemblyNames\" lists them)";
        return kScriptTypeClassNotFound;
    }
    // The last dot splits the name: "Game.Units.Tank" gives the namespace "Game.Units" and the
    // class "Tank", while "Tank" has an empty namespace.
    const std::size_t dot = fullName.rfind('.');
    const std::string nameSpace = dot == std::string::npos ? std::string() : fullName.substr(0, dot);
    const std::string name = dot == std::string::npos ? fullName : fullName.substr(dot + 1);

    MonoClass* klass = nullptr;
    if (!assembly.empty())
    {
        if (manager->GetAssemblyIndexFromAssemblyName(assembly) < 0 ||
            manager->GetAssemblyImage(manager->GetAssemblyIndexFromAssemblyName(assembly)) == nullptr)
        {
            problem = "no loaded assembly is named \"" + assembly + "\"";
            return kScriptTypeClassNotFound;
        }
        klass = manager->FindClassInAssembly(name.c_str(), nameSpace.c_str(), assembly.c_str());
    }
    else if (!name.empty())
        klass = manager->FindClassInAssemblies(nameSpace.c_str(), name.c_str());
    // The class must lie in an image the manager has an index for, because that index picks the
    // assembly name handed to Init below.
    const SInt32 index = klass != nullptr ? manager->GetAssemblyIndexFromImage(mono_class_get_image(klass)) : -1;
    if (klass == nullptr || index < 0)
    {
        problem = "unknown script class \"" + fullName + "\": " +
            (assembly.empty() ? std::string("no loaded game assembly has it") : "assembly \"" + assembly + "\" has no such class");
        return kScriptTypeClassNotFound;
    }

    script->Init(name.c_str(), nameSpace.c_str(), manager->GetAssemblyNames()[index].c_str());
    script->SetName(name.c_str());
    script->RebuildCache(klass);
    const int kind = script->GetScriptKind();
    switch (kind)
    {
        case kScriptTypeMonoBehaviourDerived:
        case kScriptTypeScriptableObjectDerived:
            manager->RegisterScript(*script);
            return kind;
        case kScriptTypeClassIsAbstract:
            problem = "script class \"" + fullName + "\" is abstract";
            break;
        case kScriptTypeClassIsGeneric:
            problem = "script class \"" + fullName + "\" is generic";
            break;
        default:
            problem = "class \"" + fullName + "\" is not derived from MonoBehaviour or ScriptableObject";
            break;
    }
    // A negative kind goes back as it is. Any other kind that got here was refused as well, so it
    // is replaced by kScriptTypeClassNotDerived.
    return kind < 0 ? kind : kScriptTypeClassNotDerived;
}

// Climbs from the script's class to the root and accepts either form of a name at each step. For
// Boss : Game.Enemy, the names "Boss", "Enemy" and "Game.Enemy" all match, and so does
// "MonoBehaviour". A behaviour without a script class matches nothing.
bool MonoBehaviourIsOfScriptClass(Object& object, const char* className)
{
    MonoBehaviour* behaviour = DynamicCastByClassID<MonoBehaviour>(&object);
    if (behaviour == nullptr || className == nullptr)
        return false;
    for (MonoClass* klass = behaviour->GetScriptClass(); klass != nullptr; klass = mono_class_get_parent(klass))
    {
        const char* name = mono_class_get_name(klass);
        const char* nameSpace = mono_class_get_namespace(klass);
        if (std::strcmp(name, className) == 0)
            return true;
        if (nameSpace != nullptr && *nameSpace != '\0')
        {
            const std::string full = std::string(nameSpace) + "." + name;
            if (full == className)
                return true;
        }
    }
    return false;
}

// Success is judged by the outcome: the script is set first, and the behaviour must then have a
// managed instance.
bool MonoBehaviourSetScript(Object& object, Object& script)
{
    MonoBehaviour* behaviour = DynamicCastByClassID<MonoBehaviour>(&object);
    MonoScript* asset = DynamicCastByClassID<MonoScript>(&script);
    if (behaviour == nullptr || asset == nullptr)
        return false;
    behaviour->SetScript(PPtr<MonoScript>(asset));
    return behaviour->GetInstance() != nullptr;
}
