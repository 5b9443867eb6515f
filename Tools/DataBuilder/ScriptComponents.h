#pragma once
// Script components and script assets in scene descriptions: the game's managed classes loaded
// in the builder's own process, one script asset (MonoScript) per class a description names,
// and the class test of references to scripts.
//
// The builder is given the folders of the game's compiled assemblies. Their assemblies are copied
// into the data folder's Managed/ and the managed runtime starts over it with script messages
// suspended: a script component is bound to a new instance of its class (its constructor and
// field initializers run, so unset fields keep the class's own defaults), but no Awake, OnEnable
// or other message of game code runs here. The MonoManager of the description then loads the
// assemblies it lists, as the player's does.
//
// A script component's fields are set by name through its type tree like any other object's
// (TypeTreeFields.h): the tree and the stored bytes come from the engine's own walk of the
// script's serialized fields, so the builder writes exactly what the player reads, and nothing
// here knows a script's fields.
//
// Script assets are stored in "mainData" after every other object of that file and listed in the
// MonoManager's script set: the player's global managers (and so the assemblies) are loaded
// before any level's script component binds its script.
//
// Main thread; the runtime starts once per process.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Tools/DataBuilder/BuildErrors.h"

class Object;

// The managed assemblies (".dll") of a folder, as paths, and with `withSymbols` their symbol
// files (".dll.mdb", ".pdb") too. False when the folder cannot be read.
bool ManagedAssemblyFilesIn(const std::string& folder, std::vector<std::string>& files, bool withSymbols = false);

// Copies every assembly (".dll", with its ".mdb" or ".pdb" symbols) of the folders into
// `dataFolder`/Managed and starts the managed runtime over it. False with the problem in `errors`
// when a folder cannot be read, holds no assembly, or the runtime cannot start.
bool StartScriptingForBuilding(const std::string& dataFolder, const std::vector<std::string>& managedFolders,
    BuildErrors& errors);
// The runtime's process-wide shutdown after the engine's clean-up (StopEngineAfterBuilding);
// nothing when it was not started.
void StopScriptingAfterBuilding();
// True once StartScriptingForBuilding succeeded in this process.
bool IsScriptingStartedForBuilding();
// The game assemblies (".dll") StartScriptingForBuilding copied, at their places in the data
// folder's Managed/; empty until it succeeded.
const std::vector<std::string>& GameAssembliesForBuilding();

// True when `target` may be stored in a reference field whose type tree names the script class
// `className` ("PPtr<$Name>"): a script component or script asset of that class or one derived
// from it.
bool IsObjectOfScriptClass(Object& target, std::string_view className);

// Binds a new script behaviour without a game object to its script asset (from BuildScripts).
bool BindScriptAsset(Object& behaviour, Object& script);

enum class ScriptUse { kComponent, kAsset };

// What an asset bundle records of a script asset it holds, to be checked against the player's.
struct ScriptIdentity
{
    std::string className;
    std::string nameSpace;
    std::string assemblyName;
    unsigned hash = 0;
};
// False when the object is not a script asset.
bool IdentityOfScript(Object& script, ScriptIdentity& identity);

// The script assets of one build.
class BuildScripts
{
public:
    using Produce = std::function<Object*(int classID)>;

    explicit BuildScripts(Produce produce) : m_Produce(std::move(produce)) {}

    // The script asset of the class a description element names ("script", and "assembly" when
    // given), made on first use; null after reporting at `where` (an unknown class, one of the
    // wrong kind for `use`, no game assemblies).
    Object* Find(const std::string& className, const std::string& assembly, ScriptUse use, const JsonPath& where,
        BuildErrors& errors);

    // Every script asset made, in the order they were first named.
    const std::vector<Object*>& All() const { return m_Order; }

private:
    struct Known
    {
        Object* script;
        int kind;
    };
    Produce m_Produce;
    std::map<std::pair<std::string, std::string>, Known> m_Known;
    std::vector<Object*> m_Order;
};
