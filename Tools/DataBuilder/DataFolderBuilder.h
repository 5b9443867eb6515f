#pragma once
// The data-folder builder: turns a scene description (JSON) into the files a player loads.
//
//   "mainData"                the global managers (the manager of context slot i at local ID
//                             i + 1, for every slot whose class has code in this program), the
//                             script assets (MonoScript) of every level from local ID 100, then
//                             level 0's objects
//   "level0", "level1", ...   the objects of levels 1, 2, ... (the build settings' file names)
//   "sharedassets<n>.assets"  level n's assets and prefabs after a PreloadData at local ID 1 that
//                             lists every object of them
//   "resources.assets"        the resources' assets and prefabs, listed in the ResourceManager by
//                             path in lower case (a prefab's other objects as its root's
//                             dependencies), when the description has resources
//   "<application>/<file>"    each asset bundle: a streamed web file (LZMA-compressed unless said
//                             otherwise) whose one serialized file "CAB-<name>" holds the
//                             AssetBundle at local ID 1, its own copy of each script it uses,
//                             then its assets and prefabs
//   "<application>/Data/orvel default resources"
//                             the built-in resource file: an object at its local ID for every
//                             built-in resource whose class has code in this program (the
//                             primitive meshes filled by PrimitiveMeshes.h)
//   "<application>/DeviceProfile.json", "<application>/Info.json"
//                             the device profile and property list, when the description has them
//
// Every object is made through the engine's own classes: produced by class name from the class
// registry, components added through the game-object utilities (with the components they
// require; what a component's own reset adds besides, such as a particle system's renderer, is
// kept only where the description lists it too), and every field set by name through the class's
// type tree (TypeTreeFields.h). The
// engine's serialized-file writer writes the files. Nothing here knows a class's fields.
//
// Description (every key optional unless said otherwise; unknown keys are refused):
//   {
//     "managers":  { "<manager class>": { <fields> }, ... },
//     "managerSlots": { "<slot>": "<class>" | null },   store another class, or nothing, at a
//                                                        slot's local ID (for files that test
//                                                        the loader's checks)
//     "levels": [                                       at least one; level 0 goes in "mainData"
//       { "name": "Levels/Start.level",                 required; the build settings' scene name
//         "gameObjects": [
//           { "path": "Root/Child",                     required, unique in the level; the name
//                                                        is its last part unless "name" is given
//             "parent": "Root",                         default: the path without its last part
//             "active": true, "tag": "MainCamera" | 5, "layer": 0 | "<layer name>",
//             "fields": { <GameObject fields> },
//             "components": [ { "class": "Transform", "fields": { <fields> } },
//                             { "script": "Namespace.Class",        a script component: always a
//                               "assembly": "Game.dll",            new one; "assembly" only
//                               "fields": { <script fields> } },   where the name is ambiguous
//                             ... ] } ],
//         "assets": [ { "path": "Materials/Ground", "class": "<class>", "name": "...",
//                       "fields": { <fields> },
//                       "primitive": "Cube.fbx" },         a Mesh that starts as that built-in
//                                                        primitive (PrimitiveMeshes.h); its
//                                                        "fields" are set over it
//                     { "path": "Data/Prices", "script": "PriceTable", "fields": { } } ],
//                                                        an object of a ScriptableObject class
//         "prefabs": [ { "path": "Prefabs/Crate",          a game-object hierarchy stored as an
//                        "name", "active", "tag", "layer", asset: the root has the keys of a
//                        "fields", "components": [ ... ],  game object; its descendants are
//                        "gameObjects": [                  placed by their paths below it
//                          { "path": "Lid", ... } ] } ] } ], (no "parent"); "Prefabs/Crate/Lid"
//                                                        names the lid in references
//     "resources": { "assets": [ ... ], "prefabs": [ ... ] }   loadable by path (Resources.Load)
//     "assetBundles": [ { "file": "Bundles/crate.orvel3d",     required: below the bundle folder,
//                                                        not in Data/
//                         "name": "crate",               default: the file's name up to its first
//                                                        dot; unique
//                         "compressed": true, "mainAsset": "<path>",
//                         "assets": [ ... ], "prefabs": [ ... ] } ]
//     "builtinResources": [ { "name": "Soft.psd", "class": "Texture2D", "fields": { } } ],
//     "deviceProfile": { ... }, "propertyList": { ... }  written as they stand
//     "scriptAssemblies": [ "<path>", ... ]              the build's script assemblies: the build
//                                                        settings' "usesOnMouseEvents" is set when
//                                                        one defines a mouse message (unless the
//                                                        description sets it)
//   }
// Every game object has a Transform. References ({"ref": "<path>"}, with "component":
// "<class>" for a game object's component, or "script": "<script class>" for its first script
// component of that class or a derived one) name objects of the same level: its game objects by
// path and its assets and prefabs by path. References in the resources name resources, those in
// an asset bundle objects of that bundle. An asset bundle's container and a resource's entry take
// the path in lower case; the bundle's preload table holds each asset's objects as one run.
//
// Every script asset records the hash of its stored layout (the type tree of a behaviour bound to
// it); an asset bundle records the hashes of the scripts it uses, so that a player whose scripts
// are stored differently refuses it.
//
// Scripts (ScriptComponents.h) need the game's assemblies loaded in this process (the
// --managed folders of the program) and listed in the MonoManager's fields:
//   "managers": { "MonoManager": { "m_AssemblyNames": ["OrvelEngine.dll", "OrvelEngine.dll",
//                                                      "Assembly-Game.dll"] } }
// (index 0 the engine API, index 1 never loaded by a player). A script's fields are named as
// in C# and take the JSON forms of TypeTreeFields.h: numbers (enums by their number), bools,
// strings, vectors and colours as objects or arrays, nested serializable classes as objects,
// arrays and lists as arrays, references to objects and other scripts as {"ref": ...} or null.
// Fields a description leaves out keep the values the class's constructor gives them.
// Anywhere in a description, {"kitText": "<constant>"} stands for that constant string of the
// sprite kit's names class (ScriptMessages.h) in the build's script assemblies, so scenes name the
// kit's fixed texts (state names, suffixes, marker texts) as the kit's scripts do; likewise
// {"gameName": "<constant>"} for the game's names class (tags, layers, resource paths).
//
// Problems are reported at their JSON path (BuildErrors.h); a build with any problem writes
// nothing. Main thread, once the engine's object model is up (StartEngineForBuilding).

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Tools/DataBuilder/BuildErrors.h"

class Object;

// Brings up what writing needs: the player runtime, the persistent manager, the data folder and
// the engine's classes. Once per process.
void StartEngineForBuilding(const std::string& dataFolder);
// The engine's and the runtime's clean-up, after the last build of the process.
void StopEngineAfterBuilding();

// True when the class is registered with a factory and is not abstract: objects of it can be
// made, and are written, by this program.
bool ClassHasCode(int classID);

// File names of a build index: "mainData" for 0, "level<n - 1>" for n, and its shared assets.
std::string LevelFileName(int buildIndex);
std::string SharedAssetsFileName(int buildIndex);

// Local IDs of a level file's objects start here (above the global managers in "mainData").
enum { kFirstLevelObjectLocalID = 100 };

// A check of every script component and script asset a build makes, run once every field of the
// build is set: it reports what the object's class cannot work with at `where` (the element's
// JSON path). Programs that know the game's classes give one (the game's content rules).
using ScriptObjectCheck = std::function<void(Object& object, const JsonPath& where, BuildErrors& errors)>;

class DataFolderBuilder
{
public:
    DataFolderBuilder();
    ~DataFolderBuilder();

    // The check Build runs over its script objects (none by default). Whatever the check, a
    // script whose stored fields hold a class inside itself is refused: the field walk cuts such
    // data at its depth limit, so what the description says would not be what the player reads.
    void SetScriptObjectCheck(ScriptObjectCheck check);

    // Makes every object of the description. False (with the problems in `errors`) when the
    // description has any; the objects made so far are kept until DestroyObjects.
    bool Build(const nlohmann::json& description, BuildErrors& errors);

    // Writes the files of a successful Build: the data files into `dataFolder` (which must be the
    // engine's data folder), the built-in resource file, the profile and the property list below
    // `applicationFolder`.
    bool Write(const std::string& dataFolder, const std::string& applicationFolder, BuildErrors& errors);

    // The serialized files alone, in memory ("mainData", "level0", ..., the shared assets, the
    // built-in resources), for measurements and tests that need no folder.
    bool WriteToBuffers(std::vector<std::pair<std::string, std::vector<unsigned char>>>& files, BuildErrors& errors);

    // Calls `visit` on every object a successful Build made, before Write (tests change what
    // descriptions cannot say).
    void ForEachObject(const std::function<void(Object&)>& visit);

    // Destroys every object Build made.
    void DestroyObjects();

    // Number of objects Build made (managers, game objects, components, assets, preload data,
    // built-in resources).
    std::size_t ObjectCount() const;

private:
    struct State;
    std::unique_ptr<State> m_State;
};

// The whole program's work: reads the description file, builds, and writes the bundle folder
// (`bundleFolder`/Data/... and the profile and property list in `bundleFolder`) into a temporary
// folder beside it that replaces `bundleFolder` only when everything was written. An existing
// `bundleFolder` is replaced only when it is a bundle (it holds Data/mainData) or empty; any
// other folder or file is refused and left alone. Problems are in `errors`, the description's
// file name before each. Starts the engine for building and cleans it up again: once per process.
// With `managedFolders`, the game's assemblies in them are copied to the bundle's Data/Managed and
// loaded in this process first, so the description may hold scripts (ScriptComponents.h).
bool BuildBundleFromFile(const std::string& descriptionPath, const std::string& bundleFolder, BuildErrors& errors,
    const std::vector<std::string>& managedFolders = {});

// The same for a description already in memory; `label` stands before each problem in place of
// the file name.
// `check`, when given, is the build's ScriptObjectCheck.
bool BuildBundleFromDescription(const nlohmann::json& description, const std::string& label, const std::string& bundleFolder,
    BuildErrors& errors, const std::vector<std::string>& managedFolders = {}, const ScriptObjectCheck& check = {});

// Replaces every {"kitText"} and {"gameName"} of the description by its constant, read from the
// description's script assemblies, the game assemblies given to the builder and `assemblies`
// (paths). False after reporting a name none defines. Build does this itself; programs that
// expand descriptions before building (by path, for instance) call it first.
bool ResolveNamedConstantsWith(nlohmann::json& description, const std::vector<std::string>& assemblies, BuildErrors& errors);

// Parses a description text; a malformed one is reported with its line and column.
bool ParseDescription(const std::string& text, nlohmann::json& description, BuildErrors& errors);
