/*
 * Copies the game's managed assemblies into the data folder, starts the managed runtime over them
 * and hands out script assets for the classes a description names. StartScriptingForBuilding must
 * succeed first: it sets the process-wide flag that BuildScripts::Find and
 * GameAssembliesForBuilding test. Find makes a script asset on the first request for a class and
 * answers later ones from its map. The other functions pass a binding or class test on to the
 * scripting layer, or read a script asset's identity.
 */
#include "Tools/DataBuilder/ScriptComponents.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManagerEntryPoints.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include <set>

namespace
{
    // Set once the runtime has started and not cleared by StopScriptingAfterBuilding, so a later
    // start in the same process is still refused.
    bool gScriptingStarted = false;
    // Filled during copying, before the start is known to succeed; GameAssembliesForBuilding hides
    // the list until then.
    std::vector<std::string> gGameAssemblies;

    bool IsAssemblyFile(const std::string& name)
    {
        return EndsWith(name, ".dll") || EndsWith(name, ".dll.mdb") || EndsWith(name, ".pdb");
    }
}

// Appends to `files` without clearing it. An empty but readable folder gives true and adds
// nothing, so the caller must count for itself.
bool ManagedAssemblyFilesIn(const std::string& folder, std::vector<std::string>& files, bool withSymbols)
{
    std::set<EngineString> entries;
    if (!IsDirectoryCreated(folder) || !GetFolderContentsAtPath(folder, entries))
        return false;
    for (const EngineString& entry : entries)
    {
        const std::string path(entry.c_str());
        // Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is taken as
        // the name.
        const std::string name = path.substr(path.rfind('/') + 1);
        if ((withSymbols ? IsAssemblyFile(name) : EndsWith(name, ".dll")) && IsFileCreated(path))
            files.push_back(path);
    }
    return true;
}

bool StartScriptingForBuilding(const std::string& dataFolder, const std::vector<std::string>& managedFolders,
    BuildErrors& errors)
{
    if (gScriptingStarted)
    {
        errors.AddGeneral("the managed runtime was started already: it starts once per process");
        return false;
    }
    const std::string managed(AppendPathName(dataFolder, "Managed").c_str());
    if (!CreateDirectoryRecursive(managed))
    {
        errors.AddGeneral(managed + ": the folder cannot be made");
        return false;
    }
    bool ok = true;
    for (const std::string& folder : managedFolders)
    {
        std::vector<std::string> files;
        if (!ManagedAssemblyFilesIn(folder, files, true))
        {
            errors.AddGeneral(folder + ": the folder of managed assemblies cannot be read");
            ok = false;
            // Goes on with the next folder so that one run reports the problems of several; `ok`
            // prevents the start afterwards.
            continue;
        }
        int assemblies = 0;
        for (const std::string& path : files)
        {
            const std::string name = path.substr(path.rfind('/') + 1);
            // Symbol files do not count: a folder with Game.dll and Game.pdb gives 1, one with
            // just Game.pdb gives 0 and is refused below. Counting before the copy keeps a failed
            // copy from also being reported as a folder without assemblies.
            assemblies += EndsWith(name, ".dll") ? 1 : 0;
            std::string bytes;
            const std::string target(AppendPathName(managed, name).c_str());
            if (!ReadFileToString(path, bytes) || !WriteBytesToFile(bytes.data(), bytes.size(), target))
            {
                errors.AddGeneral(path + ": cannot be copied to " + target);
                ok = false;
            }
            else if (EndsWith(name, ".dll"))
                gGameAssemblies.push_back(target);
        }
        if (assemblies == 0)
        {
            errors.AddGeneral(folder + ": holds no managed assembly (.dll)");
            ok = false;
        }
    }
    if (!ok)
        return false;
    // The player checks what it loads against this list.
    std::string listError;
    if (!WriteManagedAssemblyList(managed, listError))
    {
        errors.AddGeneral(listError);
        return false;
    }
    // The copies and their list have to be complete by now, because the runtime starts over this
    // folder.
    if (!StartManagedRuntimeForDataBuilding(managed.c_str()))
    {
        errors.AddGeneral(managed + ": the managed runtime cannot start");
        return false;
    }
    gScriptingStarted = true;
    return true;
}

void StopScriptingAfterBuilding()
{
    if (gScriptingStarted)
        CleanupMonoRuntime();
}

bool IsScriptingStartedForBuilding() { return gScriptingStarted; }

const std::vector<std::string>& GameAssembliesForBuilding()
{
    // Static because the function returns a reference, which must stay valid after the call.
    static const std::vector<std::string> kNone;
    return gScriptingStarted ? gGameAssemblies : kNone;
}

bool IsObjectOfScriptClass(Object& target, std::string_view className)
{
    // A string_view need not end in a null character, so it is copied before its pointer is passed
    // on.
    return MonoBehaviourIsOfScriptClass(target, std::string(className).c_str());
}

bool BindScriptAsset(Object& behaviour, Object& script)
{
    return MonoBehaviourSetScript(behaviour, script);
}

bool IdentityOfScript(Object& object, ScriptIdentity& identity)
{
    // Null for an object of another class; `identity` is then left untouched.
    const MonoScript* script = DynamicCastByClassID<MonoScript>(&object);
    if (script == nullptr)
        return false;
    identity.className = script->GetScriptClassName();
    identity.nameSpace = script->GetNameSpace().c_str();
    identity.assemblyName = script->GetAssemblyName().c_str();
    identity.hash = script->GetPropertiesHash();
    return true;
}

Object* BuildScripts::Find(const std::string& className, const std::string& assembly, ScriptUse use, const JsonPath& where,
    BuildErrors& errors)
{
    if (!gScriptingStarted)
    {
        errors.Add(where, "scripts need the game's assemblies: give the builder the folder that holds them (--managed <folder>)");
        return nullptr;
    }
    // The key is the class and assembly exactly as the caller gave them.
    auto known = m_Known.find({ className, assembly });
    if (known == m_Known.end())
    {
        Object* script = m_Produce(ClassID(MonoScript));
        if (script == nullptr)
        {
            errors.Add(where, "a script asset could not be made");
            return nullptr;
        }
        std::string problem;
        const int kind = InitScriptForDataBuilding(*script, className.c_str(), assembly.c_str(), problem);
        if (kind < 0)
        {
            errors.Add(where, problem);
            return nullptr;
        }
        // Remembered only after initialisation succeeded, so a class that failed is tried and
        // reported again at the next place that names it.
        known = m_Known.emplace(std::make_pair(className, assembly), Known{ script, kind }).first;
        m_Order.push_back(script);
    }
    // The kind is checked on each request, not just the first: a class already cached as a
    // component is still refused when it is named as an asset.
    const int wanted = use == ScriptUse::kComponent ? kScriptTypeMonoBehaviourDerived : kScriptTypeScriptableObjectDerived;
    if (known->second.kind != wanted)
    {
        errors.Add(where, "script class \"" + className + "\" is " +
            (use == ScriptUse::kComponent ? "a ScriptableObject, not a MonoBehaviour: it goes in \"assets\""
                                          : "a MonoBehaviour, not a ScriptableObject: it goes in a game object's \"components\""));
        return nullptr;
    }
    return known->second.script;
}
