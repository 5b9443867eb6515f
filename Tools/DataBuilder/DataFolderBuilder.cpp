#include "Tools/DataBuilder/DataFolderBuilder.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/BuiltinImageShaders.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "PlatformDependent/CommonWebPlugin/WebFileWriter.h"
#include "Tools/DataBuilder/BuiltinFonts.h"
#include "Tools/DataBuilder/BuiltinImages.h"
#include "Tools/DataBuilder/BuiltinSkin.h"
#include "Tools/DataBuilder/PrimitiveMeshes.h"
#include "Tools/DataBuilder/ScriptComponents.h"
#include "Tools/DataBuilder/ScriptMessages.h"
#include "Tools/DataBuilder/TypeTreeFields.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <cctype>
#include <map>
#include <optional>
#include <set>

namespace
{
    const char* const kBuiltinResourceFile = "Data/orvel default resources";
    const char* const kDeviceProfileFile = "DeviceProfile.json";
    const char* const kPropertyListFile = "Info.json";
    const char* const kResourcesFile = "resources.assets";

    std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

    // Refuses every key of `object` that is not in `allowed`.
    void CheckKeys(const nlohmann::json& object, std::initializer_list<const char*> allowed, const JsonPath& where, BuildErrors& errors)
    {
        for (auto it = object.begin(); it != object.end(); ++it)
        {
            bool known = false;
            for (const char* key : allowed)
                known = known || it.key() == key;
            if (!known)
                errors.Add(where.Key(it.key()), "unknown key " + Quoted(it.key()));
        }
    }

    // The value at `key` when it is of the wanted kind; null (with a problem when present) otherwise.
    const nlohmann::json* Member(const nlohmann::json& object, const char* key, nlohmann::json::value_t kind,
        const char* kindText, const JsonPath& where, BuildErrors& errors, bool required = false)
    {
        auto found = object.find(key);
        if (found == object.end())
        {
            if (required)
                errors.Add(where, std::string("missing key ") + Quoted(key));
            return nullptr;
        }
        const bool matches = kind == nlohmann::json::value_t::number_integer ? found->is_number_integer() : found->type() == kind;
        if (!matches)
        {
            errors.Add(where.Key(key), std::string("wrong kind of value: ") + Quoted(key) + " takes " + kindText + ", not "
                + found->type_name());
            return nullptr;
        }
        return &*found;
    }

    // A class named in the description: known, with code, and (when `baseClassID` >= 0) derived
    // from that class. -1 after reporting.
    int ClassByName(const nlohmann::json& name, const JsonPath& where, BuildErrors& errors)
    {
        if (!name.is_string())
        {
            errors.Add(where, std::string("wrong kind of value: a class is named by a string, not ") + name.type_name());
            return -1;
        }
        const std::string& text = name.get_ref<const std::string&>();
        const int classID = StringToClassID(text);
        if (classID < 0)
        {
            errors.Add(where, "unknown class " + Quoted(text));
            return -1;
        }
        if (!ClassHasCode(classID))
        {
            errors.Add(where, "class " + Quoted(text) + " has no code in this program");
            return -1;
        }
        return classID;
    }

    // "A/B/C": no empty parts.
    bool IsObjectPath(const std::string& path)
    {
        if (path.empty() || path.front() == '/' || path.back() == '/')
            return false;
        return path.find("//") == std::string::npos;
    }

    // Calls `visit(item, where)` for every element of a list of description objects (game
    // objects, components, assets, built-in resources), after refusing elements that are not
    // objects and keys that are not `allowed`.
    template<class Visit>
    void ForEachDescribed(const nlohmann::json& list, const JsonPath& where, const char* what,
        std::initializer_list<const char*> allowed, BuildErrors& errors, Visit visit)
    {
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            const JsonPath at = where.Index(i);
            const nlohmann::json& item = list[i];
            if (!item.is_object())
            {
                errors.Add(at, std::string("wrong kind of value: ") + what + " is an object, not " + item.type_name());
                continue;
            }
            CheckKeys(item, allowed, at, errors);
            visit(item, at);
        }
    }

    // The class an element's required "class" key names (ClassByName); -1 after reporting.
    int DescribedClass(const nlohmann::json& item, const JsonPath& at, BuildErrors& errors)
    {
        auto className = item.find("class");
        if (className == item.end())
        {
            errors.Add(at, "missing key \"class\"");
            return -1;
        }
        return ClassByName(*className, at.Key("class"), errors);
    }

    // Enters an object's path into the level's paths: false (reported) for a path with an empty
    // part or one that is taken.
    bool ClaimPath(const std::string& path, const JsonPath& at, std::map<std::string, JsonPath>& paths, BuildErrors& errors)
    {
        if (!IsObjectPath(path))
        {
            errors.Add(at, "path " + Quoted(path) + " has an empty part");
            return false;
        }
        auto known = paths.find(path);
        if (known != paths.end())
        {
            errors.Add(at, "duplicate path " + Quoted(path) + " (first at " + known->second.Shown() + ")");
            return false;
        }
        paths.emplace(path, at);
        return true;
    }

    std::string LastPart(const std::string& path)
    {
        const std::size_t slash = path.rfind('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }

    std::string WithoutLastPart(const std::string& path)
    {
        const std::size_t slash = path.rfind('/');
        return slash == std::string::npos ? std::string() : path.substr(0, slash);
    }

    // Fields to set once every object of a level exists (references may name any of them).
    struct PendingFields
    {
        Object* object;
        const nlohmann::json* fields;
        JsonPath where;
    };

    // References the builder composes itself (preload lists, bundle and resource tables):
    // {"ref": <index>} names the index-th object of a list.
    class IndexedReferences : public ObjectReferences
    {
    public:
        std::vector<Object*> objects;

        // The reference to the object, entering it in the list on first use.
        nlohmann::json Of(Object* object)
        {
            for (std::size_t i = 0; i < objects.size(); ++i)
                if (objects[i] == object)
                    return { { "ref", i } };
            objects.push_back(object);
            return { { "ref", objects.size() - 1 } };
        }

        Object* Resolve(const nlohmann::json& reference, const JsonPath& where, BuildErrors& errors) const override
        {
            const auto index = reference.find("ref");
            if (index != reference.end() && index->is_number_unsigned() && index->get<std::size_t>() < objects.size())
                return objects[index->get<std::size_t>()];
            errors.Add(where, "reference to no object: " + reference.dump());
            return nullptr;
        }
    };

    struct PlacedObject
    {
        Object* object;
        SInt32 localID;
    };

    struct OutputFile
    {
        std::string name;     // the name the file is registered under
        std::string location; // where it is written: "" for the data folder's `name`,
                              // else a path below the application folder
        std::vector<PlacedObject> objects;
        // An asset bundle's file: the serialized file goes inside a streamed web file written at
        // `location` (below the application folder), compressed or stored.
        bool packed = false;
        bool compressed = true;
    };

    // Gives `objects` the local IDs from `first` on, after moving every object of the file at
    // `first` or above up to make room.
    void InsertObjectsAt(OutputFile& file, SInt32 first, const std::vector<Object*>& objects)
    {
        const SInt32 count = SInt32(objects.size());
        for (PlacedObject& placed : file.objects)
            if (placed.localID >= first)
                placed.localID += count;
        SInt32 localID = first;
        for (Object* object : objects)
            file.objects.push_back({ object, localID++ });
    }

    // A game object of a level while the level is made.
    struct GameObjectEntry
    {
        std::string path;
        std::string parentPath;
        JsonPath where;
        JsonPath parentWhere;
        const nlohmann::json* description;
        GameObject* gameObject = nullptr;
    };

    // An asset of a level, of the resources or of an asset bundle while it is made.
    struct AssetEntry
    {
        std::string path;
        int classID;
        JsonPath where;
        const nlohmann::json* description;
        Object* script = nullptr;
    };

    // What a level, the resources or an asset bundle hold, planned before anything is made.
    struct PlannedContents
    {
        std::vector<AssetEntry> assets;
        // Each prefab's game objects: its root first, then the root's descendants.
        std::vector<std::vector<GameObjectEntry>> prefabs;
    };

    // The objects made for one asset or prefab, in the order they are placed.
    struct MadeAsset
    {
        std::string path;
        JsonPath where;
        std::vector<Object*> objects;
    };

    // An asset bundle made but not yet filled in: its table is set once the scripts' hashes are known.
    struct PendingBundle
    {
        Object* bundle;
        std::string name;
        JsonPath where;
        std::vector<MadeAsset> made;
        std::string mainAsset;
        // Script assets of "mainData" -> the bundle's own copies, in the order first used.
        std::vector<std::pair<Object*, Object*>> scripts;
    };

    std::string LowerCase(std::string text)
    {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return text;
    }

    // The objects of one level (or of the resources, or of one asset bundle), by path, for
    // references.
    class LevelReferences : public ObjectReferences
    {
    public:
        std::map<std::string, GameObject*> gameObjects;
        std::map<std::string, Object*> assets;
        std::string scope; // "level 0 has no object", "the resources have no object", ...

        Object* Resolve(const nlohmann::json& reference, const JsonPath& where, BuildErrors& errors) const override
        {
            CheckKeys(reference, { "ref", "component", "script" }, where, errors);
            const nlohmann::json* path = Member(reference, "ref", nlohmann::json::value_t::string, "a path", where, errors, true);
            const nlohmann::json* component = Member(reference, "component", nlohmann::json::value_t::string, "a class name", where, errors);
            const nlohmann::json* script = Member(reference, "script", nlohmann::json::value_t::string, "a script class name", where, errors);
            if (path == nullptr)
                return nullptr;
            if (component != nullptr && script != nullptr)
            {
                errors.Add(where, "a reference names a \"component\" or a \"script\", not both");
                return nullptr;
            }
            const std::string& text = path->get_ref<const std::string&>();
            auto gameObject = gameObjects.find(text);
            if (gameObject != gameObjects.end())
            {
                if (script != nullptr)
                {
                    // The first script component of that class (or a class derived from it).
                    GameObject& owner = *gameObject->second;
                    for (int c = 0; c < owner.GetComponentCount(); ++c)
                        if (Component* found = owner.GetComponentPtrAtIndex(c); found != nullptr
                            && IsObjectOfScriptClass(*found, script->get_ref<const std::string&>()))
                            return found;
                    errors.Add(where, "reference to no object: game object " + Quoted(text) + " has no script "
                        + script->get<std::string>());
                    return nullptr;
                }
                if (component == nullptr)
                    return reference.contains("component") || reference.contains("script") ? nullptr : gameObject->second;
                const int classID = StringToClassID(component->get<std::string>());
                if (classID < 0)
                {
                    errors.Add(where.Key("component"), "unknown class " + component->dump());
                    return nullptr;
                }
                if (Component* found = GetComponentOfClass(*gameObject->second, classID))
                    return found;
                errors.Add(where, "reference to no object: game object " + Quoted(text) + " has no " + component->get<std::string>());
                return nullptr;
            }
            auto asset = assets.find(text);
            if (asset != assets.end())
            {
                if (component != nullptr || script != nullptr)
                {
                    errors.Add(where.Key(component != nullptr ? "component" : "script"), Quoted(text) + " is an asset and has no components");
                    return nullptr;
                }
                return asset->second;
            }
            errors.Add(where.Key("ref"), "reference to no object: " + scope + " at path " + Quoted(text));
            return nullptr;
        }
    };

    bool WriteJsonFile(const std::string& path, const nlohmann::json& value)
    {
        const std::string text = value.dump(2) + "\n";
        return WriteBytesToFile(text.data(), text.size(), path);
    }

    // The slot whose class is `classID`, or -1.
    int GlobalManagerSlotOfClass(int classID)
    {
        for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
            if (GetManagerContext().m_ManagerClassIDs[slot] == classID)
                return slot;
        return -1;
    }
}

bool ClassHasCode(int classID)
{
    const ClassRecord* record = classID >= 0 ? ClassIDToClassRecord(classID) : nullptr;
    return record != nullptr && record->factory != nullptr && !record->isAbstract;
}

std::string LevelFileName(int buildIndex)
{
    if (buildIndex == 0)
        return "mainData";
    char name[32];
    std::snprintf(name, sizeof(name), "level%d", buildIndex - 1);
    return name;
}

std::string SharedAssetsFileName(int buildIndex)
{
    char name[48];
    std::snprintf(name, sizeof(name), "sharedassets%d.assets", buildIndex);
    return name;
}

void StartEngineForBuilding(const std::string& dataFolder)
{
    PlayerRuntimeInitialize();
    InitPersistentManager();
    SetDataFolder(dataFolder);
    InitializeEngine();
    // Tag and layer names of descriptions: the built-in ones (a player reads the project's from
    // its tag manager).
    RestoreDefaultTagsAndLayers();
}

void StopEngineAfterBuilding()
{
    CleanupEngine();
    StopScriptingAfterBuilding();
    PlayerRuntimeCleanup();
}

struct DataFolderBuilder::State
{
    // A deque: files are appended while earlier ones are being filled.
    std::deque<OutputFile> files;
    // The described shaders by the names their sources declare (for the shader name table).
    std::map<Object*, std::string> declaredShaderNames;
    std::vector<GameObject*> gameObjects;
    std::vector<Object*> otherObjects;
    nlohmann::json deviceProfile;
    nlohmann::json propertyList;
    bool built = false;
    BuildScripts scripts{ [this](int classID) { return Produce(classID); } };
    // The script components and script assets made, with their places, for the checks.
    std::vector<std::pair<Object*, JsonPath>> scriptObjects;
    ScriptObjectCheck scriptCheck;
    void CheckScriptObjects(BuildErrors& errors);

    Object* Produce(int classID)
    {
        Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
        if (object != nullptr)
        {
            object->Reset();
            otherObjects.push_back(object);
        }
        return object;
    }

    void BuildManagers(const nlohmann::json& description, const std::vector<std::string>& levelNames, BuildErrors& errors);
    void BuildLevel(const nlohmann::json& level, int buildIndex, const JsonPath& where, BuildErrors& errors);
    std::vector<std::pair<int, const nlohmann::json*>> PlanLevelSettings(const nlohmann::json& level, const JsonPath& where,
        BuildErrors& errors);
    // Game objects of a list: `prefix` (a prefab's path) goes before every path, and a "parent"
    // key is allowed only without one. Appends to `entries` and checks their parents.
    bool PlanGameObjects(const nlohmann::json& list, const JsonPath& where, std::vector<GameObjectEntry>& entries,
        std::map<std::string, JsonPath>& paths, BuildErrors& errors, const std::string& prefix = std::string());
    void PlanAssets(const nlohmann::json& list, const JsonPath& where, std::map<std::string, JsonPath>& paths,
        PlannedContents& planned, BuildErrors& errors);
    void PlanPrefabs(const nlohmann::json& list, const JsonPath& where, std::map<std::string, JsonPath>& paths,
        PlannedContents& planned, BuildErrors& errors);
    // Makes the game objects of `entries` into `file` (from `localID` on) and parents them.
    void MakeGameObjects(std::vector<GameObjectEntry>& entries, OutputFile& file, SInt32& localID, LevelReferences& references,
        std::vector<PendingFields>& pending, BuildErrors& errors);
    // Makes the planned assets, then the prefabs, into `file`; what each became, in order.
    std::vector<MadeAsset> MakeContents(PlannedContents& planned, OutputFile& file, SInt32& localID,
        LevelReferences& references, std::vector<PendingFields>& pending, BuildErrors& errors);
    void SetPendingFields(const std::vector<PendingFields>& pending, const ObjectReferences& references, BuildErrors& errors);
    void BuildResources(const nlohmann::json& resources, const JsonPath& where, BuildErrors& errors);
    void BuildAssetBundle(const nlohmann::json& item, const JsonPath& where, std::set<std::string>& names, BuildErrors& errors);
    // The layout hashes of the scripts, then the tables of the asset bundles.
    void StoreScriptHashes(BuildErrors& errors);
    void FillAssetBundles(BuildErrors& errors);
    // The script asset a component or asset of the file being made is bound to: the script
    // itself, or in an asset bundle the bundle's own copy of it.
    Object* ScriptInFile(Object* script);
    // A deque: the bundle being made is pointed at while later ones may be appended.
    std::deque<PendingBundle> bundles;
    PendingBundle* bundleInMaking = nullptr;
    void BuildGameObject(GameObjectEntry& entry, OutputFile& file, SInt32& localID, std::vector<PendingFields>& pending,
        BuildErrors& errors);
    // Fields composed by the builder (a game object's name, tag, layer and activity; an asset's
    // name), kept until they are set.
    const nlohmann::json* Keep(nlohmann::json fields)
    {
        composed.push_back(std::make_unique<nlohmann::json>(std::move(fields)));
        return composed.back().get();
    }
    std::vector<std::unique_ptr<nlohmann::json>> composed;
    void BuildBuiltinResources(const nlohmann::json* list, const JsonPath& where, BuildErrors& errors);
    // The script asset of a description element with a "script" key, for a component or an
    // asset; null after reporting.
    Object* DescribedScript(const nlohmann::json& item, const JsonPath& at, ScriptUse use, BuildErrors& errors);
    // The script assets go to "mainData" after its other objects.
    void PlaceScripts();
};

Object* DataFolderBuilder::State::DescribedScript(const nlohmann::json& item, const JsonPath& at, ScriptUse use, BuildErrors& errors)
{
    const nlohmann::json* script = Member(item, "script", nlohmann::json::value_t::string, "a script class name", at, errors, true);
    const nlohmann::json* assembly = Member(item, "assembly", nlohmann::json::value_t::string, "an assembly file name", at, errors);
    auto className = item.find("class");
    if (className != item.end() && *className != "MonoBehaviour")
    {
        errors.Add(at.Key("class"), "an element with a \"script\" is a MonoBehaviour: \"class\" may only say so, not " + className->dump());
        return nullptr;
    }
    if (script == nullptr)
        return nullptr;
    return scripts.Find(script->get<std::string>(), assembly != nullptr ? assembly->get<std::string>() : std::string(), use,
        at.Key("script"), errors);
}

namespace
{
    // The name a shader source declares: its first token "Shader" and the quoted name after it,
    // past white space and comments; "" when the source does not start so.
    std::string DeclaredShaderName(const std::string& source)
    {
        std::size_t at = 0;
        for (;;)
        {
            while (at < source.size() && std::isspace(static_cast<unsigned char>(source[at])))
                ++at;
            if (source.compare(at, 2, "//") == 0)
                at = source.find('\n', at) == std::string::npos ? source.size() : source.find('\n', at);
            else if (source.compare(at, 2, "/*") == 0)
                at = source.find("*/", at) == std::string::npos ? source.size() : source.find("*/", at) + 2;
            else
                break;
        }
        if (source.compare(at, 6, "Shader") != 0)
            return "";
        const std::size_t open = source.find_first_not_of(" \t\r\n", at + 6);
        if (open == std::string::npos || source[open] != '"')
            return "";
        const std::size_t close = source.find('"', open + 1);
        return close == std::string::npos ? "" : source.substr(open + 1, close - open - 1);
    }
}

void DataFolderBuilder::State::PlaceScripts()
{
    // Before level 0's objects: a level read on the loading thread binds each script component
    // to its script while it reads, so the script must have been read (and its class found)
    // already, and a file's objects are read in the order of their local IDs.
    InsertObjectsAt(files.front(), kFirstLevelObjectLocalID, scripts.All());
}

DataFolderBuilder::DataFolderBuilder() : m_State(std::make_unique<State>()) {}

void DataFolderBuilder::SetScriptObjectCheck(ScriptObjectCheck check) { m_State->scriptCheck = std::move(check); }

namespace
{
    // Nodes whose type names a container or a text, not a class of the script's data.
    bool IsContainerType(std::string_view type)
    {
        static const char* const kContainers[] = { "vector", "Array", "map", "pair", "string", "staticvector", "set" };
        for (const char* container : kContainers)
            if (type == container)
                return true;
        return type.substr(0, 5) == "PPtr<";
    }

    // The first node below `node` whose class is one of the classes it sits in, as the field names
    // down to it ("a/b/c (class C)"); "" when there is none.
    std::string InlineCycle(const TypeTree& node, std::vector<std::string_view>& around, const std::string& at)
    {
        for (const TypeTree& child : node.m_Children)
        {
            if (child.m_Children.empty())
                continue;
            const std::string_view type = child.m_Type.View();
            // An array's own nodes and its elements add no field name.
            const bool element = child.m_IsArray || child.m_Name.View() == "data";
            const std::string name = element ? at : at.empty() ? std::string(child.m_Name.View()) : at + "/" + std::string(child.m_Name.View());
            const bool container = element || IsContainerType(type);
            if (!container && std::find(around.begin(), around.end(), type) != around.end())
                return name + " (class " + std::string(type) + ")";
            if (!container)
                around.push_back(type);
            const std::string found = InlineCycle(child, around, name);
            if (!container)
                around.pop_back();
            if (!found.empty())
                return found;
        }
        return "";
    }
}

void DataFolderBuilder::State::CheckScriptObjects(BuildErrors& errors)
{
    for (const auto& [object, where] : scriptObjects)
    {
        if (const TypeTree* tree = StoredTypeTree(*object))
        {
            std::vector<std::string_view> around;
            const std::string cycle = InlineCycle(*tree, around, "");
            if (!cycle.empty())
                errors.Add(where, "the script's stored fields hold a class inside itself at " + cycle + ": inline data cannot refer back to a class it is part of (make the field a reference to an "
                    "object, or [NonSerialized])");
        }
        if (scriptCheck)
            scriptCheck(*object, where, errors);
    }
}

DataFolderBuilder::~DataFolderBuilder() = default;

void DataFolderBuilder::ForEachObject(const std::function<void(Object&)>& visit)
{
    for (OutputFile& file : m_State->files)
        for (PlacedObject& placed : file.objects)
            if (placed.object != nullptr)
                visit(*placed.object);
}

std::size_t DataFolderBuilder::ObjectCount() const
{
    std::size_t count = 0;
    for (const OutputFile& file : m_State->files)
        count += file.objects.size();
    return count;
}

namespace
{
    // The script assemblies a build reads: the description's "scriptAssemblies" (paths, with the
    // place their problems are reported at) and the game assemblies given to the builder.
    std::vector<std::pair<std::string, std::optional<JsonPath>>> BuildScriptAssemblies(const nlohmann::json& description)
    {
        std::vector<std::pair<std::string, std::optional<JsonPath>>> paths;
        const auto found = description.find("scriptAssemblies");
        for (std::size_t i = 0; found != description.end() && found->is_array() && i < found->size(); ++i)
            if ((*found)[i].is_string())
                paths.emplace_back((*found)[i].get<std::string>(), JsonPath().Key("scriptAssemblies").Index(i));
        for (const std::string& game : GameAssembliesForBuilding())
            paths.emplace_back(game, std::nullopt);
        return paths;
    }

    // The named constants a description may use in place of a text: the key that names one, the
    // class of the script assemblies that defines it and how a problem calls it.
    struct NamedConstantKind
    {
        const char* key;
        const char* className;
        const char* what;
    };
    const NamedConstantKind kNamedConstantKinds[] = {
        { "kitText", kKitTextsClassName, "kit text" },
        { "gameName", kGameNamesClassName, "game name" },
    };

    const NamedConstantKind* NamedConstantOf(const nlohmann::json& value)
    {
        if (value.is_object() && value.size() == 1)
            for (const NamedConstantKind& kind : kNamedConstantKinds)
                if (value.contains(kind.key))
                    return &kind;
        return nullptr;
    }

    bool NamesConstants(const nlohmann::json& value)
    {
        if (NamedConstantOf(value) != nullptr)
            return true;
        if (value.is_structured())
            for (const nlohmann::json& item : value)
                if (NamesConstants(item))
                    return true;
        return false;
    }

    // The constants of each kind, by constant name.
    using NamedConstants = std::map<std::string, std::map<std::string, std::string>>;

    void ReplaceNamedConstants(nlohmann::json& value, const NamedConstants& constants, const JsonPath& at, BuildErrors& errors)
    {
        if (const NamedConstantKind* kind = NamedConstantOf(value))
        {
            const nlohmann::json& name = value[kind->key];
            const auto& texts = constants.at(kind->key);
            const auto text = name.is_string() ? texts.find(name.get<std::string>()) : texts.end();
            if (!name.is_string())
                errors.Add(at.Key(kind->key), std::string("wrong kind of value: a ") + kind->what + " is named by a string, not "
                    + name.type_name());
            else if (text == texts.end())
                errors.Add(at.Key(kind->key), std::string("no ") + kind->what + " " + name.get<std::string>()
                    + " in the script assemblies' " + kind->className);
            else
                value = text->second;
            return;
        }
        if (value.is_object())
            for (auto item = value.begin(); item != value.end(); ++item)
                ReplaceNamedConstants(item.value(), constants, at.Key(item.key()), errors);
        else if (value.is_array())
            for (std::size_t i = 0; i < value.size(); ++i)
                ReplaceNamedConstants(value[i], constants, at.Index(i), errors);
    }
}

// Every {"kitText": "<constant>"} and {"gameName": "<constant>"} of the description replaced by
// that constant of the kit's or the game's names class in the build's script assemblies. False
// after reporting a name no assembly defines.
bool ResolveNamedConstantsWith(nlohmann::json& description, const std::vector<std::string>& assemblies, BuildErrors& errors)
{
    const std::size_t problems = errors.Count();
    NamedConstants constants;
    for (const NamedConstantKind& kind : kNamedConstantKinds)
        constants[kind.key];
    std::vector<std::pair<std::string, std::optional<JsonPath>>> paths = BuildScriptAssemblies(description);
    for (const std::string& assembly : assemblies)
        paths.emplace_back(assembly, std::nullopt);
    for (const auto& [path, at] : paths)
    {
        std::string error;
        bool read = true;
        for (const NamedConstantKind& kind : kNamedConstantKinds)
            read = read && AssemblyConstantStrings(path, kind.className, constants[kind.key], error);
        if (!read)
        {
            if (at.has_value())
                errors.Add(*at, error);
            else
                errors.AddGeneral(error);
        }
    }
    ReplaceNamedConstants(description, constants, JsonPath(), errors);
    return errors.Count() == problems;
}

static bool ResolveNamedConstants(nlohmann::json& description, BuildErrors& errors)
{
    return ResolveNamedConstantsWith(description, {}, errors);
}

// Whether a class of the build's script assemblies defines one of the mouse messages: those the
// description's "scriptAssemblies" names (paths) and the game assemblies given to the builder
// (--managed); false for a build without scripts.
static bool ScriptsUseMouseEvents(const nlohmann::json& description, BuildErrors& errors)
{
    const JsonPath root;
    const nlohmann::json* assemblies = Member(description, "scriptAssemblies", nlohmann::json::value_t::array, "an array", root, errors);
    for (std::size_t i = 0; assemblies != nullptr && i < assemblies->size(); ++i)
        if (!(*assemblies)[i].is_string())
            errors.Add(root.Key("scriptAssemblies").Index(i),
                std::string("wrong kind of value: a script assembly is a path, not ") + (*assemblies)[i].type_name());

    bool uses = false;
    for (const auto& [path, at] : BuildScriptAssemblies(description))
    {
        bool defines = false;
        std::string error;
        if (!AssemblyDefinesMouseMessages(path, defines, error))
        {
            if (at.has_value())
                errors.Add(*at, error);
            else
                errors.AddGeneral(error);
        }
        uses = uses || defines;
    }
    return uses;
}

void DataFolderBuilder::State::BuildManagers(const nlohmann::json& description, const std::vector<std::string>& levelNames,
    BuildErrors& errors)
{
    const JsonPath root;
    std::map<int, const nlohmann::json*> managerFields;
    if (const nlohmann::json* managers = Member(description, "managers", nlohmann::json::value_t::object, "an object", root, errors))
    {
        for (auto it = managers->begin(); it != managers->end(); ++it)
        {
            const JsonPath where = root.Key("managers").Key(it.key());
            const int classID = StringToClassID(it.key());
            if (classID < 0)
                errors.Add(where, "unknown class " + Quoted(it.key()));
            else if (GlobalManagerSlotOfClass(classID) < 0)
                errors.Add(where, "class " + Quoted(it.key()) + " is not a global manager");
            else if (!ClassHasCode(classID))
                errors.Add(where, "class " + Quoted(it.key()) + " has no code in this program");
            else
                managerFields[classID] = &it.value();
        }
    }

    // Slot -> class stored at its local ID (-1: nothing).
    std::map<int, int> slotClasses;
    if (const nlohmann::json* slots = Member(description, "managerSlots", nlohmann::json::value_t::object, "an object", root, errors))
    {
        for (auto it = slots->begin(); it != slots->end(); ++it)
        {
            const JsonPath where = root.Key("managerSlots").Key(it.key());
            char* end = nullptr;
            const long slot = std::strtol(it.key().c_str(), &end, 10);
            if (it.key().empty() || *end != '\0' || slot < 0 || slot >= ManagerContext::kGlobalManagerCount)
            {
                errors.Add(where, "unknown key " + Quoted(it.key()) + ": slots are 0 to "
                    + std::to_string(ManagerContext::kGlobalManagerCount - 1));
                continue;
            }
            if (it.value().is_null())
            {
                slotClasses[int(slot)] = -1;
                continue;
            }
            const int classID = ClassByName(it.value(), where, errors);
            if (classID >= 0)
                slotClasses[int(slot)] = classID;
        }
    }

    OutputFile& file = files.front();
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        int classID = GetManagerContext().m_ManagerClassIDs[slot];
        auto override = slotClasses.find(slot);
        if (override != slotClasses.end())
            classID = override->second;
        if (!ClassHasCode(classID))
            continue;
        Object* manager = Produce(classID);
        if (manager == nullptr)
        {
            errors.AddGeneral(std::string("class ") + ClassIDToString(classID) + " could not be produced");
            continue;
        }
        nlohmann::json fields = nlohmann::json::object();
        JsonPath where = root.Key("managers").Key(ClassIDToString(classID));
        auto described = managerFields.find(classID);
        if (described != managerFields.end())
            fields = *described->second;
        // The build settings list the description's levels unless it names them itself.
        if (classID == ClassID(BuildSettings) && fields.is_object() && !fields.contains("levels"))
            fields["levels"] = levelNames;
        // The player sends the mouse messages only when a script of the build has one of them.
        if (classID == ClassID(BuildSettings) && fields.is_object() && !fields.contains("usesOnMouseEvents"))
            fields["usesOnMouseEvents"] = ScriptsUseMouseEvents(description, errors);
        SetFieldsFromJson(*manager, fields, where, nullptr, errors);
        file.objects.push_back({ manager, SInt32(slot + 1) });
    }
}

bool DataFolderBuilder::State::PlanGameObjects(const nlohmann::json& list, const JsonPath& where,
    std::vector<GameObjectEntry>& entries, std::map<std::string, JsonPath>& paths, BuildErrors& errors, const std::string& prefix)
{
    const std::size_t problems = errors.Count();
    const std::size_t first = entries.size();
    const auto plan = [&](const nlohmann::json& item, const JsonPath& at) {
        const nlohmann::json* path = Member(item, "path", nlohmann::json::value_t::string, "a path", at, errors, true);
        if (path == nullptr)
            return;
        if (!prefix.empty() && !IsObjectPath(path->get<std::string>()))
        {
            errors.Add(at.Key("path"), "path " + path->dump() + " has an empty part");
            return;
        }
        const std::string full = prefix.empty() ? path->get<std::string>() : prefix + "/" + path->get<std::string>();
        if (!ClaimPath(full, at.Key("path"), paths, errors))
            return;
        GameObjectEntry entry;
        entry.path = full;
        entry.where = at;
        entry.description = &item;
        entry.parentPath = WithoutLastPart(entry.path);
        entry.parentWhere = at.Key("path");
        auto parent = item.find("parent");
        if (parent != item.end())
        {
            entry.parentWhere = at.Key("parent");
            if (parent->is_null())
                entry.parentPath.clear();
            else if (parent->is_string())
                entry.parentPath = parent->get<std::string>();
            else
                errors.Add(at.Key("parent"), std::string("wrong kind of value: \"parent\" takes a path or null, not ")
                    + parent->type_name());
        }
        entries.push_back(std::move(entry));
    };
    // A prefab's game objects are placed by their paths alone.
    if (prefix.empty())
        ForEachDescribed(list, where, "a game object", { "path", "name", "parent", "active", "tag", "layer", "fields", "components" },
            errors, plan);
    else
        ForEachDescribed(list, where, "a game object", { "path", "name", "active", "tag", "layer", "fields", "components" },
            errors, plan);

    // Parents: each must be a game object of the level (of the prefab), and no chain may come
    // back to itself.
    std::map<std::string, std::size_t> index;
    for (std::size_t i = 0; i < entries.size(); ++i)
        index[entries[i].path] = i;
    std::vector<int> parentOf(entries.size(), -1);
    for (std::size_t i = first; i < entries.size(); ++i)
    {
        if (entries[i].parentPath.empty())
            continue;
        auto found = index.find(entries[i].parentPath);
        if (found == index.end())
            errors.Add(entries[i].parentWhere, "reference to no object: no game object has path " + Quoted(entries[i].parentPath));
        else
            parentOf[i] = int(found->second);
    }
    std::vector<char> reported(entries.size(), 0);
    for (std::size_t i = first; i < entries.size(); ++i)
    {
        std::vector<std::size_t> chain;
        std::set<std::size_t> seen;
        for (int at = int(i); at >= 0 && seen.insert(std::size_t(at)).second; at = parentOf[std::size_t(at)])
            chain.push_back(std::size_t(at));
        const int last = chain.empty() ? -1 : parentOf[chain.back()];
        if (last != int(i) || reported[i])
            continue;
        std::string cycle;
        for (std::size_t member : chain)
        {
            reported[member] = 1;
            cycle += Quoted(entries[member].path) + " -> ";
        }
        cycle += Quoted(entries[i].path);
        errors.Add(entries[i].parentWhere, "parent cycle: " + cycle);
    }
    return errors.Count() == problems;
}

void DataFolderBuilder::State::BuildGameObject(GameObjectEntry& entry, OutputFile& file, SInt32& localID,
    std::vector<PendingFields>& pending, BuildErrors& errors)
{
    const nlohmann::json& item = *entry.description;
    const JsonPath& at = entry.where;

    // The game object's own keys become its stored fields.
    nlohmann::json own = nlohmann::json::object();
    if (const nlohmann::json* given = Member(item, "fields", nlohmann::json::value_t::object, "an object", at, errors))
        own = *given;
    std::string name = LastPart(entry.path);
    if (const nlohmann::json* value = Member(item, "name", nlohmann::json::value_t::string, "a string", at, errors))
        name = value->get<std::string>();
    own["m_Name"] = name;
    if (const nlohmann::json* value = Member(item, "active", nlohmann::json::value_t::boolean, "true or false", at, errors))
        own["m_IsActive"] = *value;
    // A tag and a layer are given by name or by number.
    struct NamedNumber
    {
        const char* key;
        const char* field;
        int (*fromName)(const std::string& name);
        long long highest;
        const char* expected;
    };
    static const NamedNumber kNamedNumbers[] = {
        { "tag", "m_Tag", &TagNumberFromName, 0xFFFF, "a tag name or number 0 to 65535" },
        { "layer", "m_Layer", &LayerIndexFromName, kNumLayers - 1, "a layer name or index 0 to 31" },
    };
    for (const NamedNumber& named : kNamedNumbers)
    {
        auto value = item.find(named.key);
        if (value == item.end())
            continue;
        int number = -1;
        if (value->is_string())
            number = named.fromName(value->get<std::string>());
        else if (value->is_number_integer() && value->get<long long>() >= 0 && value->get<long long>() <= named.highest)
            number = int(value->get<long long>());
        if (number >= 0)
            own[named.field] = number;
        else if (value->is_string())
            errors.Add(at.Key(named.key), std::string("unknown ") + named.key + " " + value->dump());
        else
            errors.Add(at.Key(named.key), std::string("wrong kind of value: \"") + named.key + "\" takes " + named.expected
                + ", not " + value->dump());
    }

    GameObject* gameObject = CreateGameObjectWithComponents(name.c_str(), "Transform", (const char*)nullptr);
    if (gameObject == nullptr || gameObject->QueryComponent<Transform>() == nullptr)
    {
        errors.Add(at, "the game object could not be made");
        return;
    }
    entry.gameObject = gameObject;
    gameObjects.push_back(gameObject);
    pending.push_back({ gameObject, Keep(std::move(own)), at.Key("fields") });

    std::set<int> listed;
    std::vector<Component*> addedByReset;
    if (const nlohmann::json* components = Member(item, "components", nlohmann::json::value_t::array, "an array", at, errors))
    {
        ForEachDescribed(*components, at.Key("components"), "a component", { "class", "script", "assembly", "fields" }, errors,
            [&](const nlohmann::json& component, const JsonPath& cat) {
            // A script component is always a new one, bound to its script. Another component
            // already there (the Transform, or one an earlier component required) is the one
            // described, the first time its class is listed.
            Object* script = nullptr;
            Component* made = nullptr;
            int classID = ClassID(MonoBehaviour);
            if (component.contains("script") || component.value("class", nlohmann::json()) == "MonoBehaviour")
            {
                script = ScriptInFile(DescribedScript(component, cat, ScriptUse::kComponent, errors));
                if (script == nullptr)
                    return;
            }
            else
            {
                if (component.contains("assembly"))
                    errors.Add(cat.Key("assembly"), "\"assembly\" names the assembly of a \"script\"; this element has none");
                classID = DescribedClass(component, cat, errors);
                if (classID < 0)
                    return;
                if (!IsDerivedFrom(classID, ClassID(Component)))
                {
                    errors.Add(cat.Key("class"), "class " + component["class"].dump() + " is not a component");
                    return;
                }
                if (listed.insert(classID).second)
                {
                    for (int c = 0; c < gameObject->GetComponentCount() && made == nullptr; ++c)
                        if (gameObject->GetComponentClassIDAtIndex(c) == classID)
                            made = gameObject->GetComponentPtrAtIndex(c);
                }
            }
            if (made == nullptr)
            {
                std::string refusal;
                const int before = gameObject->GetComponentCount();
                made = AddComponent(*gameObject, classID, script, &refusal);
                // What the new component's own reset added besides what it requires (a particle
                // system adds its renderer) is kept only when the description lists it too.
                std::vector<SInt32> needs = { classID };
                for (std::size_t n = 0; n < needs.size() && n < 64; ++n)
                    for (SInt32 need : FindComponentRequirements(needs[n]))
                        if (std::find(needs.begin(), needs.end(), need) == needs.end())
                            needs.push_back(need);
                for (int c = before; made != nullptr && script == nullptr && c < gameObject->GetComponentCount(); ++c)
                {
                    Component* added = gameObject->GetComponentPtrAtIndex(c);
                    bool required = added == made;
                    for (SInt32 need : needs)
                        required = required || (added != nullptr && added->IsDerivedFrom(need));
                    if (added != nullptr && !required)
                        addedByReset.push_back(added);
                }
                if (made == nullptr)
                {
                    errors.Add(cat.Key(script != nullptr ? "script" : "class"), std::string(script != nullptr ? "the script component" : "the component")
                        + " cannot be added: " + (refusal.empty() ? std::string("refused") : refusal));
                    return;
                }
            }
            auto given = component.find("fields");
            if (given != component.end())
                pending.push_back({ made, &*given, cat.Key("fields") });
            if (script != nullptr)
                scriptObjects.emplace_back(made, cat);
        });
    }

    for (Component* added : addedByReset)
        if (listed.count(added->GetClassID()) == 0)
            DestroyObjectWithChecks(added, true);

    file.objects.push_back({ gameObject, localID++ });
    for (int c = 0; c < gameObject->GetComponentCount(); ++c)
        if (Component* component = gameObject->GetComponentPtrAtIndex(c))
            file.objects.push_back({ component, localID++ });
}

void DataFolderBuilder::State::PlanAssets(const nlohmann::json& list, const JsonPath& where, std::map<std::string, JsonPath>& paths,
    PlannedContents& planned, BuildErrors& errors)
{
    ForEachDescribed(list, where, "an asset", { "path", "class", "script", "assembly", "name", "fields", "primitive" }, errors,
        [&](const nlohmann::json& item, const JsonPath& at) {
        const nlohmann::json* path = Member(item, "path", nlohmann::json::value_t::string, "a path", at, errors, true);
        if (item.contains("script") || item.value("class", nlohmann::json()) == "MonoBehaviour")
        {
            // A script asset (an object of a ScriptableObject class).
            if (item.contains("primitive"))
                errors.Add(at.Key("primitive"), "a script asset does not start from a primitive mesh");
            Object* script = DescribedScript(item, at, ScriptUse::kAsset, errors);
            if (path != nullptr && ClaimPath(path->get<std::string>(), at.Key("path"), paths, errors) && script != nullptr)
                planned.assets.push_back({ path->get<std::string>(), ClassID(MonoBehaviour), at, &item, script });
            return;
        }
        if (item.contains("assembly"))
            errors.Add(at.Key("assembly"), "\"assembly\" names the assembly of a \"script\"; this element has none");
        const int classID = DescribedClass(item, at, errors);
        if (classID >= 0 && (IsDerivedFrom(classID, ClassID(Component)) || IsDerivedFrom(classID, ClassID(GameObject))))
        {
            errors.Add(at.Key("class"), "class " + item["class"].dump() + " is not an asset: game objects and components go in \"gameObjects\"");
            return;
        }
        if (path != nullptr && ClaimPath(path->get<std::string>(), at.Key("path"), paths, errors) && classID >= 0)
            planned.assets.push_back({ path->get<std::string>(), classID, at, &item });
    });
}

void DataFolderBuilder::State::PlanPrefabs(const nlohmann::json& list, const JsonPath& where, std::map<std::string, JsonPath>& paths,
    PlannedContents& planned, BuildErrors& errors)
{
    ForEachDescribed(list, where, "a prefab", { "path", "name", "active", "tag", "layer", "fields", "components", "gameObjects" },
        errors, [&](const nlohmann::json& item, const JsonPath& at) {
        const nlohmann::json* path = Member(item, "path", nlohmann::json::value_t::string, "a path", at, errors, true);
        if (path == nullptr || !ClaimPath(path->get<std::string>(), at.Key("path"), paths, errors))
            return;
        // The prefab's root is described by the prefab's own keys; its descendants are placed
        // below it by their paths.
        std::vector<GameObjectEntry> entries(1);
        entries[0].path = path->get<std::string>();
        entries[0].where = at;
        entries[0].parentWhere = at.Key("path");
        entries[0].description = &item;
        // The prefix is a copy: planning the children appends to `entries`, which may move the root.
        const std::string prefix = entries[0].path;
        if (const nlohmann::json* children = Member(item, "gameObjects", nlohmann::json::value_t::array, "an array", at, errors))
            PlanGameObjects(*children, at.Key("gameObjects"), entries, paths, errors, prefix);
        planned.prefabs.push_back(std::move(entries));
    });
}

void DataFolderBuilder::State::MakeGameObjects(std::vector<GameObjectEntry>& entries, OutputFile& file, SInt32& localID,
    LevelReferences& references, std::vector<PendingFields>& pending, BuildErrors& errors)
{
    for (GameObjectEntry& entry : entries)
    {
        BuildGameObject(entry, file, localID, pending, errors);
        if (entry.gameObject != nullptr)
            references.gameObjects[entry.path] = entry.gameObject;
    }
    // Local values stay as described: the parent is set without keeping world positions.
    for (GameObjectEntry& entry : entries)
    {
        if (entry.parentPath.empty() || entry.gameObject == nullptr)
            continue;
        auto parent = references.gameObjects.find(entry.parentPath);
        if (parent != references.gameObjects.end() && parent->second != nullptr)
            entry.gameObject->QueryComponent<Transform>()->SetParent(parent->second->QueryComponent<Transform>(), 0);
    }
}

std::vector<MadeAsset> DataFolderBuilder::State::MakeContents(PlannedContents& planned, OutputFile& file, SInt32& localID,
    LevelReferences& references, std::vector<PendingFields>& pending, BuildErrors& errors)
{
    std::vector<MadeAsset> made;
    for (const AssetEntry& entry : planned.assets)
    {
        Object* asset = Produce(entry.classID);
        if (asset == nullptr)
        {
            errors.Add(entry.where, "the asset could not be made");
            continue;
        }
        Object* script = ScriptInFile(entry.script);
        if (entry.script != nullptr && (script == nullptr || !BindScriptAsset(*asset, *script)))
        {
            errors.Add(entry.where.Key("script"), "the script asset could not be bound to its class");
            continue;
        }
        nlohmann::json fields = nlohmann::json::object();
        // A mesh may start from a built-in primitive's stored fields; given fields still apply.
        if (const nlohmann::json* primitive = Member(*entry.description, "primitive", nlohmann::json::value_t::string, "a string", entry.where, errors))
        {
            nlohmann::json shape = entry.classID == ClassID(Mesh) ? PrimitiveMeshFields(primitive->get<std::string>()) : nlohmann::json();
            if (shape.is_null())
                errors.Add(entry.where.Key("primitive"), "there is no primitive mesh " + primitive->dump() + " of class " + (*entry.description)["class"].dump());
            else
                fields = std::move(shape);
        }
        if (const nlohmann::json* given = Member(*entry.description, "fields", nlohmann::json::value_t::object, "an object", entry.where, errors))
            for (auto it = given->begin(); it != given->end(); ++it)
                fields[it.key()] = it.value();
        const nlohmann::json* name = Member(*entry.description, "name", nlohmann::json::value_t::string, "a string", entry.where, errors);
        if (name != nullptr && !HasStoredField(*asset, "m_Name"))
            errors.Add(entry.where.Key("name"), std::string("class ") + asset->GetClassName() + " stores no name");
        else if (name != nullptr)
            fields["m_Name"] = *name;
        else if (!fields.contains("m_Name") && HasStoredField(*asset, "m_Name"))
            fields["m_Name"] = LastPart(entry.path);
        if (entry.classID == StringToClassID("Shader") && fields.contains("m_Script") && fields["m_Script"].is_string())
            declaredShaderNames[asset] = DeclaredShaderName(fields["m_Script"].get<std::string>());
        pending.push_back({ asset, Keep(std::move(fields)), entry.where.Key("fields") });
        if (entry.script != nullptr)
            scriptObjects.emplace_back(asset, entry.where);
        references.assets[entry.path] = asset;
        file.objects.push_back({ asset, localID++ });
        made.push_back({ entry.path, entry.where, { asset } });
    }
    for (std::vector<GameObjectEntry>& prefab : planned.prefabs)
    {
        const std::size_t start = file.objects.size();
        MakeGameObjects(prefab, file, localID, references, pending, errors);
        MadeAsset item{ prefab.front().path, prefab.front().where, {} };
        for (std::size_t i = start; i < file.objects.size(); ++i)
            item.objects.push_back(file.objects[i].object);
        if (prefab.front().gameObject != nullptr)
            made.push_back(std::move(item));
    }
    return made;
}

void DataFolderBuilder::State::SetPendingFields(const std::vector<PendingFields>& pending, const ObjectReferences& references,
    BuildErrors& errors)
{
    for (const PendingFields& item : pending)
        SetFieldsFromJson(*item.object, *item.fields, item.where, &references, errors);
}

// The level's own managers (render, lightmap and navigation settings) by class name, each with
// its fields; they are stored in the level file after its game objects.
std::vector<std::pair<int, const nlohmann::json*>> DataFolderBuilder::State::PlanLevelSettings(const nlohmann::json& level,
    const JsonPath& where, BuildErrors& errors)
{
    std::vector<std::pair<int, const nlohmann::json*>> planned;
    const nlohmann::json* settings = Member(level, "settings", nlohmann::json::value_t::object, "an object", where, errors);
    if (settings == nullptr)
        return planned;
    for (auto it = settings->begin(); it != settings->end(); ++it)
    {
        const JsonPath at = where.Key("settings").Key(it.key());
        const int classID = StringToClassID(it.key());
        if (classID < 0)
            errors.Add(at, "unknown class " + Quoted(it.key()));
        else if (!IsDerivedFrom(classID, ClassID(LevelGameManager)))
            errors.Add(at, "class " + Quoted(it.key()) + " is not a level manager");
        else if (!ClassHasCode(classID))
            errors.Add(at, "class " + Quoted(it.key()) + " has no code in this program");
        else if (!it.value().is_object())
            errors.Add(at, "must be an object of fields");
        else
            planned.push_back({ classID, &it.value() });
    }
    return planned;
}

void DataFolderBuilder::State::BuildLevel(const nlohmann::json& level, int buildIndex, const JsonPath& where, BuildErrors& errors)
{
    if (!level.is_object())
        return; // reported with the level names
    CheckKeys(level, { "name", "gameObjects", "assets", "prefabs", "settings" }, where, errors);
    const std::size_t problems = errors.Count();
    const std::vector<std::pair<int, const nlohmann::json*>> settings = PlanLevelSettings(level, where, errors);

    std::vector<GameObjectEntry> entries;
    std::map<std::string, JsonPath> paths;
    if (const nlohmann::json* list = Member(level, "gameObjects", nlohmann::json::value_t::array, "an array", where, errors))
        PlanGameObjects(*list, where.Key("gameObjects"), entries, paths, errors);
    PlannedContents planned;
    if (const nlohmann::json* list = Member(level, "assets", nlohmann::json::value_t::array, "an array", where, errors))
        PlanAssets(*list, where.Key("assets"), paths, planned, errors);
    if (const nlohmann::json* list = Member(level, "prefabs", nlohmann::json::value_t::array, "an array", where, errors))
        PlanPrefabs(*list, where.Key("prefabs"), paths, planned, errors);
    if (errors.Count() != problems)
        return;

    if (buildIndex > 0)
        files.push_back({ LevelFileName(buildIndex), std::string(), {} });
    OutputFile& levelFile = buildIndex == 0 ? files.front() : files.back();

    LevelReferences references;
    references.scope = "level " + std::to_string(buildIndex) + " has no object";
    std::vector<PendingFields> pending;
    SInt32 localID = kFirstLevelObjectLocalID;
    MakeGameObjects(entries, levelFile, localID, references, pending, errors);
    for (const auto& [classID, fields] : settings)
    {
        Object* manager = Produce(classID);
        if (manager == nullptr)
        {
            errors.Add(where.Key("settings").Key(ClassIDToString(classID)), "the manager could not be made");
            continue;
        }
        pending.push_back({ manager, fields, where.Key("settings").Key(ClassIDToString(classID)) });
        levelFile.objects.push_back({ manager, localID++ });
    }

    // The level's assets and prefabs go to its shared assets, after a preload list of them all.
    files.push_back({ SharedAssetsFileName(buildIndex), std::string(), {} });
    OutputFile& shared = files.back();
    SInt32 assetLocalID = 2;
    const std::vector<MadeAsset> made = MakeContents(planned, shared, assetLocalID, references, pending, errors);
    SetPendingFields(pending, references, errors);
    if (ClassHasCode(ClassID(PreloadData)))
    {
        if (Object* preload = Produce(ClassID(PreloadData)))
        {
            IndexedReferences listed;
            nlohmann::json assets = nlohmann::json::array();
            for (const MadeAsset& item : made)
                for (Object* object : item.objects)
                    assets.push_back(listed.Of(object));
            SetFieldsFromJson(*preload, { { "m_Name", shared.name }, { "m_Assets", assets } }, where.Key("assets"), &listed, errors);
            shared.objects.insert(shared.objects.begin(), { preload, 1 });
        }
    }
}

void DataFolderBuilder::State::BuildResources(const nlohmann::json& resources, const JsonPath& where, BuildErrors& errors)
{
    CheckKeys(resources, { "assets", "prefabs" }, where, errors);
    const std::size_t problems = errors.Count();
    std::map<std::string, JsonPath> paths;
    PlannedContents planned;
    if (const nlohmann::json* list = Member(resources, "assets", nlohmann::json::value_t::array, "an array", where, errors))
        PlanAssets(*list, where.Key("assets"), paths, planned, errors);
    if (const nlohmann::json* list = Member(resources, "prefabs", nlohmann::json::value_t::array, "an array", where, errors))
        PlanPrefabs(*list, where.Key("prefabs"), paths, planned, errors);
    // Loading looks paths up in lower case: two that differ only in case would hide one another.
    std::map<std::string, std::string> lowered;
    for (const auto& [path, at] : paths)
    {
        const auto [first, added] = lowered.emplace(LowerCase(path), path);
        if (!added)
            errors.Add(at, "the resource path \"" + path + "\" differs from \"" + first->second
                + "\" only in case; resources are loaded by the lower-cased path, so one would hide the other");
    }
    Object* table = nullptr;
    for (const PlacedObject& placed : files.front().objects)
        if (placed.object != nullptr && placed.object->GetClassID() == ClassID(ResourceManager))
            table = placed.object;
    if (table == nullptr)
        errors.Add(where, "resources are listed by the ResourceManager, which this program does not write");
    if (errors.Count() != problems)
        return;

    files.push_back({ kResourcesFile, std::string(), {} });
    OutputFile& file = files.back();
    LevelReferences references;
    references.scope = "the resources have no object";
    std::vector<PendingFields> pending;
    SInt32 localID = 1;
    const std::vector<MadeAsset> made = MakeContents(planned, file, localID, references, pending, errors);
    SetPendingFields(pending, references, errors);

    // Each path (in lower case, as loading looks it up) names its asset or its prefab's root; the
    // prefab's other objects are loaded with the root.
    IndexedReferences listed;
    nlohmann::json container = nlohmann::json::array();
    nlohmann::json dependencies = nlohmann::json::array();
    for (const MadeAsset& item : made)
    {
        container.push_back({ { "first", LowerCase(item.path) }, { "second", listed.Of(item.objects.front()) } });
        if (item.objects.size() < 2)
            continue;
        nlohmann::json needs = nlohmann::json::array();
        for (std::size_t i = 1; i < item.objects.size(); ++i)
            needs.push_back(listed.Of(item.objects[i]));
        dependencies.push_back({ { "m_Object", listed.Of(item.objects.front()) }, { "m_Dependencies", needs } });
    }
    SetFieldsFromJson(*table, { { "m_Container", container }, { "m_DependentAssets", dependencies } }, where, &listed, errors);
}

namespace
{
    // A bundle's file below the bundle folder: no empty, "." or ".." parts, and none of the
    // builder's own files (the data folder, the profile and the property list).
    bool IsBundleFilePath(const std::string& path, const char* const* reserved, std::size_t reservedCount)
    {
        if (!IsObjectPath(path))
            return false;
        for (std::size_t start = 0;;)
        {
            const std::size_t slash = path.find('/', start);
            const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            if (part == "." || part == "..")
                return false;
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
        if (path == "Data" || path.compare(0, 5, "Data/") == 0)
            return false;
        for (std::size_t i = 0; i < reservedCount; ++i)
            if (path == reserved[i])
                return false;
        return true;
    }
}

void DataFolderBuilder::State::BuildAssetBundle(const nlohmann::json& item, const JsonPath& at, std::set<std::string>& names,
    BuildErrors& errors)
{
    const std::size_t problems = errors.Count();
    const nlohmann::json* file = Member(item, "file", nlohmann::json::value_t::string, "a path", at, errors, true);
    const nlohmann::json* name = Member(item, "name", nlohmann::json::value_t::string, "a string", at, errors);
    const nlohmann::json* compressed = Member(item, "compressed", nlohmann::json::value_t::boolean, "true or false", at, errors);
    const nlohmann::json* mainAsset = Member(item, "mainAsset", nlohmann::json::value_t::string, "a path", at, errors);
    const std::string fileName = file != nullptr ? file->get<std::string>() : std::string();
    static const char* const kReserved[] = { kDeviceProfileFile, kPropertyListFile };
    if (file != nullptr && !IsBundleFilePath(fileName, kReserved, std::size(kReserved)))
        errors.Add(at.Key("file"), "path " + Quoted(fileName) + " is not a file of its own below the bundle folder (no empty, \".\" "
            "or \"..\" parts, nothing in Data/, not the profile or property list)");
    // The bundle's name: given, or its file's name without the extension.
    std::string bundleName = name != nullptr ? name->get<std::string>() : LastPart(fileName);
    if (name == nullptr && bundleName.find('.') != std::string::npos)
        bundleName.erase(bundleName.find('.'));
    if (name != nullptr && (bundleName.empty() || bundleName.find('/') != std::string::npos))
        errors.Add(at.Key("name"), "an asset bundle's name is a file name, not " + name->dump());
    else if (!bundleName.empty() && !names.insert(bundleName).second)
        errors.Add(at.Key(name != nullptr ? "name" : "file"), "duplicate asset bundle name " + Quoted(bundleName));
    const int bundleClass = StringToClassID("AssetBundle");
    if (!ClassHasCode(bundleClass))
        errors.Add(at, "this program does not write asset bundles (class \"AssetBundle\" or the web file writer has no code here)");

    std::map<std::string, JsonPath> paths;
    PlannedContents planned;
    if (const nlohmann::json* list = Member(item, "assets", nlohmann::json::value_t::array, "an array", at, errors))
        PlanAssets(*list, at.Key("assets"), paths, planned, errors);
    if (const nlohmann::json* list = Member(item, "prefabs", nlohmann::json::value_t::array, "an array", at, errors))
        PlanPrefabs(*list, at.Key("prefabs"), paths, planned, errors);
    if (mainAsset != nullptr && paths.count(mainAsset->get<std::string>()) == 0)
        errors.Add(at.Key("mainAsset"), "reference to no object: asset bundle " + Quoted(bundleName) + " has no object at path "
            + mainAsset->dump());
    if (errors.Count() != problems)
        return;

    Object* bundle = Produce(bundleClass);
    if (bundle == nullptr)
    {
        errors.Add(at, "the asset bundle could not be made");
        return;
    }
    // The directory's one file: the bundle object at local ID 1, its scripts, then its contents.
    files.push_back({ "CAB-" + bundleName, fileName, {} });
    OutputFile& output = files.back();
    output.packed = true;
    output.compressed = compressed == nullptr || compressed->get<bool>();
    output.objects.push_back({ bundle, 1 });
    bundles.push_back({ bundle, bundleName, at, {}, mainAsset != nullptr ? mainAsset->get<std::string>() : std::string(), {} });
    bundleInMaking = &bundles.back();
    LevelReferences references;
    references.scope = "asset bundle " + Quoted(bundleName) + " has no object";
    std::vector<PendingFields> pending;
    SInt32 localID = 2;
    bundleInMaking->made = MakeContents(planned, output, localID, references, pending, errors);
    SetPendingFields(pending, references, errors);
    // Its scripts first, so that a script is read before anything bound to it.
    std::vector<Object*> copies;
    for (const auto& script : bundleInMaking->scripts)
        copies.push_back(script.second);
    InsertObjectsAt(output, 2, copies);
    bundleInMaking = nullptr;
}

Object* DataFolderBuilder::State::ScriptInFile(Object* script)
{
    if (script == nullptr || bundleInMaking == nullptr)
        return script;
    // A bundle keeps a copy of each script it uses: it is loaded without the player's files.
    for (const auto& known : bundleInMaking->scripts)
        if (known.first == script)
            return known.second;
    Object* copy = Produce(script->GetClassID());
    if (copy == nullptr)
        return nullptr;
    CopyStoredFields(*script, *copy);
    bundleInMaking->scripts.emplace_back(script, copy);
    return copy;
}

void DataFolderBuilder::State::StoreScriptHashes(BuildErrors& errors)
{
    // A script's hash is that of its stored layout, taken from a behaviour bound to it; the
    // player's script asset and every bundle's copy record the same value, and a bundle loads
    // only while they still agree.
    for (Object* script : scripts.All())
    {
        Object* probe = Produce(ClassID(MonoBehaviour));
        const TypeTree* tree = probe != nullptr && BindScriptAsset(*probe, *script) ? StoredTypeTree(*probe) : nullptr;
        if (tree == nullptr)
        {
            errors.AddGeneral(std::string("the stored layout of script ") + script->GetName() + " cannot be found");
            continue;
        }
        const nlohmann::json hash = { { "m_PropertiesHash", StoredLayoutHash(*tree) } };
        SetFieldsFromJson(*script, hash, JsonPath(), nullptr, errors);
        for (PendingBundle& bundle : bundles)
            for (const auto& copy : bundle.scripts)
                if (copy.first == script)
                    SetFieldsFromJson(*copy.second, hash, JsonPath(), nullptr, errors);
    }
}

void DataFolderBuilder::State::FillAssetBundles(BuildErrors& errors)
{
    for (PendingBundle& pending : bundles)
    {
        // Each asset's objects are a run of the preload table; the container names the run by
        // the asset's path in lower case.
        IndexedReferences listed;
        nlohmann::json preload = nlohmann::json::array();
        nlohmann::json container = nlohmann::json::array();
        nlohmann::json mainAsset = { { "preloadIndex", 0 }, { "preloadSize", 0 }, { "asset", nullptr } };
        for (const MadeAsset& item : pending.made)
        {
            const nlohmann::json info = { { "preloadIndex", preload.size() }, { "preloadSize", item.objects.size() },
                { "asset", listed.Of(item.objects.front()) } };
            for (Object* object : item.objects)
                preload.push_back(listed.Of(object));
            container.push_back({ { "first", LowerCase(item.path) }, { "second", info } });
            if (item.path == pending.mainAsset)
                mainAsset = info;
        }
        nlohmann::json scriptInfo = nlohmann::json::array();
        for (const auto& script : pending.scripts)
        {
            ScriptIdentity identity;
            if (IdentityOfScript(*script.second, identity))
                scriptInfo.push_back({ { "className", identity.className }, { "nameSpace", identity.nameSpace },
                    { "assemblyName", identity.assemblyName }, { "hash", identity.hash } });
        }
        const nlohmann::json fields = { { "m_Name", pending.name }, { "m_PreloadTable", preload }, { "m_Container", container },
            { "m_MainAsset", mainAsset }, { "m_ScriptCompatibility", scriptInfo } };
        SetFieldsFromJson(*pending.bundle, fields, pending.where, &listed, errors);
    }
}

void DataFolderBuilder::State::BuildBuiltinResources(const nlohmann::json* list, const JsonPath& where, BuildErrors& errors)
{
    BuiltinResourceManager& table = GetBuiltinResourceManager();
    table.InitializeResources();
    const std::vector<BuiltinResourceManager::Resource> rows = table.GetResources();
    table.Clear();

    struct Described
    {
        const nlohmann::json* fields;
        JsonPath where;
    };
    std::map<std::pair<std::string, int>, Described> described;
    static const nlohmann::json kNoFields = nlohmann::json::object();
    if (list != nullptr)
        ForEachDescribed(*list, where, "a built-in resource", { "name", "class", "fields" }, errors,
            [&](const nlohmann::json& item, const JsonPath& at) {
            const nlohmann::json* name = Member(item, "name", nlohmann::json::value_t::string, "a string", at, errors, true);
            const nlohmann::json* fields = Member(item, "fields", nlohmann::json::value_t::object, "an object", at, errors);
            const int classID = DescribedClass(item, at, errors);
            if (name == nullptr || classID < 0)
                return;
            bool listed = false;
            for (const BuiltinResourceManager::Resource& row : rows)
                listed = listed || (row.classID == classID && name->get<std::string>() == row.name);
            if (!listed)
            {
                errors.Add(at, "reference to no object: there is no built-in resource " + name->dump() + " of class " + item["class"].dump());
                return;
            }
            described[{ name->get<std::string>(), classID }] = { fields != nullptr ? fields : &kNoFields, at.Key("fields") };
        });

    files.push_back({ kBuiltinResourcesPath, kBuiltinResourceFile, {} });
    OutputFile& file = files.back();
    struct PendingFields
    {
        Object* object;
        nlohmann::json fields;
        JsonPath at;
    };
    std::vector<PendingFields> behaviourFields;
    for (const BuiltinResourceManager::Resource& row : rows)
    {
        if (!ClassHasCode(row.classID))
            continue;
        Object* resource = Produce(row.classID);
        if (resource == nullptr)
            continue;
        nlohmann::json fields = nlohmann::json::object();
        // The primitive meshes are generated; the description may still set any of their fields.
        if (row.classID == ClassID(Mesh))
        {
            nlohmann::json shape = PrimitiveMeshFields(row.name);
            if (shape.is_object())
                fields = std::move(shape);
        }
        // So are the built-in skin's images (where the program has the textures' code) and the
        // other images drawn by code (BuiltinImages.h).
        if (row.classID == StringToClassID("Texture2D") && HasStoredField(*resource, "image data"))
        {
            nlohmann::json image = BuiltinSkinImageFields(row.name);
            if (!image.is_object())
                image = BuiltinImageFields(row.name);
            if (image.is_object())
                fields = std::move(image);
        }
        JsonPath at = where;
        auto found = described.find({ row.name, row.classID });
        if (found != described.end())
        {
            fields.update(*found->second.fields);
            at = found->second.where;
        }
        if (!fields.contains("m_Name") && HasStoredField(*resource, "m_Name"))
            fields["m_Name"] = row.name;
        file.objects.push_back({ resource, row.localID });
        // A script behaviour (the built-in skin) takes its fields once it is bound to its script
        // below: read back without one, it would be a behaviour whose script is missing.
        if (row.classID == ClassID(MonoBehaviour))
            behaviourFields.push_back({ resource, std::move(fields), at });
        else
            SetFieldsFromJson(*resource, fields, at, nullptr, errors);
    }

    // The built-in font's objects are filled from the font file and linked (BuiltinFonts.h).
    FillBuiltinFontResources([&file](int localID) -> Object* {
            for (const PlacedObject& placed : file.objects)
                if (placed.localID == localID)
                    return placed.object;
            return nullptr;
        }, where, errors);

    // The built-in GUI skin: its images, its script asset and its styles (BuiltinSkin.h).
    FillBuiltinSkinResources([&file](int localID) -> Object* {
            for (const PlacedObject& placed : file.objects)
                if (placed.localID == localID)
                    return placed.object;
            return nullptr;
        }, [&rows](int localID) -> const char* {
            for (const BuiltinResourceManager::Resource& row : rows)
                if (row.localID == localID)
                    return row.name;
            return nullptr;
        }, where, errors);
    // A behaviour given its name only (the skin, unbound without the engine assembly) just takes
    // the name: reading fields back into a behaviour that has no script would report that script
    // as missing.
    for (PendingFields& pending : behaviourFields)
    {
        const bool nameOnly = pending.fields.size() == 1 && pending.fields.contains("m_Name") &&
            pending.fields["m_Name"].is_string();
        if (nameOnly)
            pending.object->SetName(pending.fields["m_Name"].get<std::string>().c_str());
        else
            SetFieldsFromJson(*pending.object, pending.fields, pending.at, nullptr, errors);
    }

    // The GUI texture, halo, flare and image shaders' sources come from the code that draws with
    // them, unless the description gives the resource's fields. The image shaders are looked up
    // by the names they declare, so the shader name table lists them under those.
    struct CodeShader
    {
        const char* fileName;
        const char* shaderName; // null: not listed in the name table
        const char* source;
    };
    std::vector<CodeShader> codeShaders = {
        { "Internal-GUITexture.shader", nullptr, GetGUITextureShaderSource() },
        { "Internal-GUITextureClip.shader", nullptr, GetGUITextureClipShaderSource() },
        { "Internal-GUITextureClipText.shader", nullptr, GetGUITextureClipTextShaderSource() },
        { "Internal-GUITextureBlit.shader", nullptr, GetGUITextureBlitShaderSource() },
        { "Internal-Halo.shader", nullptr, GetHaloShaderSource() },
        { "Internal-Flare.shader", nullptr, GetFlareShaderSource() },
    };
    std::size_t imageShaderCount = 0;
    const BuiltinImageShader* imageShaders = GetBuiltinImageShaders(imageShaderCount);
    for (std::size_t i = 0; i < imageShaderCount; ++i)
        codeShaders.push_back({ imageShaders[i].fileName, imageShaders[i].shaderName, imageShaders[i].source });

    const int shaderClass = StringToClassID("Shader");
    const int nameTableClass = StringToClassID("ScriptMapper");
    Object* nameTable = nullptr;
    for (const PlacedObject& placed : files.front().objects)
        if (placed.object != nullptr && nameTableClass >= 0 && placed.object->IsDerivedFrom(nameTableClass))
            nameTable = placed.object;
    for (const CodeShader& code : codeShaders)
    {
        if (code.source == nullptr)
            continue;
        SInt32 localID = 0;
        for (const BuiltinResourceManager::Resource& row : rows)
            if (row.classID == shaderClass && std::strcmp(row.name, code.fileName) == 0)
                localID = row.localID;
        for (const PlacedObject& placed : file.objects)
        {
            if (localID == 0 || placed.localID != localID || !placed.object->IsDerivedFrom(shaderClass))
                continue;
            if (described.count({ std::string(code.fileName), shaderClass }) == 0 && HasStoredField(*placed.object, "m_Script"))
                SetFieldsFromJson(*placed.object, { { "m_Script", code.source } }, where, nullptr, errors);
            if (code.shaderName != nullptr && nameTable != nullptr)
                ScriptMapperAddShader(*nameTable, *placed.object, code.shaderName);
        }
    }

    // The described shaders of the levels and the resources are found by the names they declare
    // too (an asset bundle's are not: the table must not point into a bundle loaded later).
    for (const OutputFile& output : files)
    {
        if (&output == &file || output.packed || nameTable == nullptr)
            continue;
        for (const PlacedObject& placed : output.objects)
        {
            const auto declared = declaredShaderNames.find(placed.object);
            if (declared != declaredShaderNames.end() && !declared->second.empty())
                ScriptMapperAddShader(*nameTable, *placed.object, declared->second.c_str());
        }
    }
}

bool DataFolderBuilder::Build(const nlohmann::json& description, BuildErrors& errors)
{
    State& state = *m_State;
    const std::size_t problems = errors.Count();
    const JsonPath root;
    if (!description.is_object())
    {
        errors.Add(root, std::string("wrong kind of value: a scene description is an object, not ") + description.type_name());
        return false;
    }
    // Named constants are replaced first; the description with them resolved is then checked and
    // built.
    if (NamesConstants(description))
    {
        nlohmann::json resolved = description;
        if (!ResolveNamedConstants(resolved, errors))
            return false;
        return Build(resolved, errors);
    }
    CheckKeys(description, { "managers", "managerSlots", "levels", "builtinResources", "deviceProfile", "propertyList",
        "scriptAssemblies", "resources", "assetBundles" }, root, errors);

    const nlohmann::json* levels = Member(description, "levels", nlohmann::json::value_t::array, "an array", root, errors, true);
    std::vector<std::string> levelNames;
    if (levels != nullptr && levels->empty())
        errors.Add(root.Key("levels"), "a data folder needs at least one level");
    for (std::size_t i = 0; levels != nullptr && i < levels->size(); ++i)
    {
        const nlohmann::json& level = (*levels)[i];
        const JsonPath at = root.Key("levels").Index(i);
        if (!level.is_object())
        {
            errors.Add(at, std::string("wrong kind of value: a level is an object, not ") + level.type_name());
            continue;
        }
        const nlohmann::json* name = Member(level, "name", nlohmann::json::value_t::string, "a string", at, errors, true);
        levelNames.push_back(name != nullptr ? name->get<std::string>() : std::string());
    }

    state.files.push_back({ "mainData", std::string(), {} });
    state.BuildManagers(description, levelNames, errors);
    for (std::size_t i = 0; levels != nullptr && i < levels->size(); ++i)
        state.BuildLevel((*levels)[i], int(i), root.Key("levels").Index(i), errors);
    if (const nlohmann::json* resources = Member(description, "resources", nlohmann::json::value_t::object, "an object", root, errors))
        state.BuildResources(*resources, root.Key("resources"), errors);
    if (const nlohmann::json* list = Member(description, "assetBundles", nlohmann::json::value_t::array, "an array", root, errors))
    {
        std::set<std::string> names;
        ForEachDescribed(*list, root.Key("assetBundles"), "an asset bundle",
            { "file", "name", "compressed", "mainAsset", "assets", "prefabs" }, errors,
            [&](const nlohmann::json& item, const JsonPath& at) { state.BuildAssetBundle(item, at, names, errors); });
    }
    state.BuildBuiltinResources(
        Member(description, "builtinResources", nlohmann::json::value_t::array, "an array", root, errors), root.Key("builtinResources"), errors);

    if (const nlohmann::json* profile = Member(description, "deviceProfile", nlohmann::json::value_t::object, "an object", root, errors))
        state.deviceProfile = *profile;
    if (const nlohmann::json* list = Member(description, "propertyList", nlohmann::json::value_t::object, "an object", root, errors))
        state.propertyList = *list;

    state.CheckScriptObjects(errors);
    state.StoreScriptHashes(errors);
    state.FillAssetBundles(errors);
    state.PlaceScripts();

    state.built = errors.Count() == problems;
    return state.built;
}

namespace
{
    // One writer per file, every object placed before any file is written: a reference to an
    // object of another file needs that object's file identity.
    template<class State>
    bool PlaceObjects(const State& state, std::vector<std::unique_ptr<SerializedFileWriter>>& writers, BuildErrors& errors)
    {
        if (!state.built)
        {
            errors.AddGeneral("the description was not built");
            return false;
        }
        bool ok = true;
        for (const OutputFile& file : state.files)
        {
            writers.push_back(std::make_unique<SerializedFileWriter>(file.name));
            for (const PlacedObject& placed : file.objects)
                if (!writers.back()->AddObject(*placed.object, placed.localID))
                {
                    errors.AddGeneral(file.name + ": local ID " + std::to_string(placed.localID) + " could not be given to a "
                        + placed.object->GetClassName());
                    ok = false;
                }
        }
        return ok;
    }

    // An asset bundle's serialized file inside its streamed web file.
    bool PackFile(SerializedFileWriter& writer, const OutputFile& file, Bytes& packed)
    {
        dynamic_array<UInt8> bytes(kMemTempAlloc);
        if (!writer.WriteToBuffer(bytes))
            return false;
        const std::vector<WebFileEntry> entries = { { file.name, Bytes(bytes.begin(), bytes.end()) } };
        return WriteStreamedWebFile(entries, file.compressed, packed);
    }
}

bool DataFolderBuilder::Write(const std::string& dataFolder, const std::string& applicationFolder, BuildErrors& errors)
{
    State& state = *m_State;
    std::vector<std::unique_ptr<SerializedFileWriter>> writers;
    if (!PlaceObjects(state, writers, errors))
        return false;
    bool ok = true;
    for (std::size_t i = 0; i < state.files.size(); ++i)
    {
        const OutputFile& file = state.files[i];
        const std::string location = file.location.empty() ? std::string(AppendPathName(dataFolder, file.name).c_str())
                                                           : std::string(AppendPathName(applicationFolder, file.location).c_str());
        if (file.packed)
        {
            Bytes packed;
            if (!PackFile(*writers[i], file, packed) || !CreateDirectoryRecursive(DeleteLastPathNameComponent(location).c_str())
                || !WriteBytesToFile(packed.data(), packed.size(), location))
            {
                errors.AddGeneral(location + ": could not be written");
                ok = false;
            }
            continue;
        }
        if (!CreateDirectoryRecursive(DeleteLastPathNameComponent(location).c_str()) || !writers[i]->WriteToFile(location))
        {
            errors.AddGeneral(location + ": could not be written");
            ok = false;
        }
    }
    const std::pair<const nlohmann::json*, const char*> documents[] = {
        { &state.deviceProfile, kDeviceProfileFile }, { &state.propertyList, kPropertyListFile } };
    for (const auto& document : documents)
    {
        if (document.first->is_null())
            continue;
        const std::string location(AppendPathName(applicationFolder, document.second).c_str());
        if (!WriteJsonFile(location, *document.first))
        {
            errors.AddGeneral(location + ": could not be written");
            ok = false;
        }
    }
    std::string problem;
    if (!WriteSystemFontLinks(applicationFolder, problem))
    {
        errors.AddGeneral(problem);
        ok = false;
    }
    return ok;
}

bool DataFolderBuilder::WriteToBuffers(std::vector<std::pair<std::string, std::vector<unsigned char>>>& files, BuildErrors& errors)
{
    State& state = *m_State;
    std::vector<std::unique_ptr<SerializedFileWriter>> writers;
    if (!PlaceObjects(state, writers, errors))
        return false;
    bool ok = true;
    for (std::size_t i = 0; i < state.files.size(); ++i)
    {
        if (state.files[i].packed)
        {
            Bytes packed;
            if (!PackFile(*writers[i], state.files[i], packed))
            {
                errors.AddGeneral(state.files[i].location + ": could not be written");
                ok = false;
                continue;
            }
            files.emplace_back(state.files[i].location, std::move(packed));
            continue;
        }
        dynamic_array<UInt8> bytes(kMemTempAlloc);
        if (!writers[i]->WriteToBuffer(bytes))
        {
            errors.AddGeneral(state.files[i].name + ": could not be written");
            ok = false;
            continue;
        }
        files.emplace_back(state.files[i].name, std::vector<unsigned char>(bytes.begin(), bytes.end()));
    }
    return ok;
}

void DataFolderBuilder::DestroyObjects()
{
    State& state = *m_State;
    // Roots first found, then destroyed with everything below them.
    std::vector<GameObject*> roots;
    for (GameObject* gameObject : state.gameObjects)
    {
        Transform* transform = gameObject->QueryComponent<Transform>();
        if (transform == nullptr || transform->GetParent() == nullptr)
            roots.push_back(gameObject);
    }
    for (GameObject* root : roots)
        DestroyGameObjectHierarchy(*root);
    for (Object* object : state.otherObjects)
        DestroySingleObject(object);
    state.gameObjects.clear();
    state.otherObjects.clear();
    state.files.clear();
    state.composed.clear();
    state.bundles.clear();
    state.scriptObjects.clear();
    state.bundleInMaking = nullptr;
    state.built = false;
}

bool ParseDescription(const std::string& text, nlohmann::json& description, BuildErrors& errors)
{
    try
    {
        description = nlohmann::json::parse(text);
        return true;
    }
    catch (const nlohmann::json::exception& error)
    {
        // Malformed text, and numbers beyond the double range ("number overflow parsing ...").
        // The library's text says where ("parse error at line 3, column 7: ..."); its tag goes.
        std::string what = error.what();
        const std::size_t tag = what.find("] ");
        if (what.compare(0, 1, "[") == 0 && tag != std::string::npos)
            what = what.substr(tag + 2);
        errors.AddGeneral("malformed JSON: " + what);
        return false;
    }
}

bool BuildBundleFromFile(const std::string& descriptionPath, const std::string& bundleFolder, BuildErrors& errors,
    const std::vector<std::string>& managedFolders)
{
    BuildErrors found;
    const auto report = [&](bool ok) {
        for (const std::string& line : found.Lines())
            errors.AddGeneral(descriptionPath + ": " + line);
        return ok;
    };

    std::string text;
    if (!ReadFileToString(descriptionPath, text))
    {
        found.AddGeneral("cannot be read");
        return report(false);
    }
    nlohmann::json description;
    if (!ParseDescription(text, description, found))
        return report(false);
    return BuildBundleFromDescription(description, descriptionPath, bundleFolder, errors, managedFolders);
}

bool BuildBundleFromDescription(const nlohmann::json& description, const std::string& label, const std::string& bundleFolder,
    BuildErrors& errors, const std::vector<std::string>& managedFolders, const ScriptObjectCheck& check)
{
    BuildErrors found;
    const auto report = [&](bool ok) {
        for (const std::string& line : found.Lines())
            errors.AddGeneral(label + ": " + line);
        return ok;
    };

    // Relative to the working folder (the engine's own resolution is against the data folder).
    std::string bundle = bundleFolder;
    if (bundle.empty() || bundle.front() != '/')
    {
        char working[4096];
        if (getcwd(working, sizeof(working)) == nullptr)
        {
            found.AddGeneral("the working folder cannot be read");
            return report(false);
        }
        bundle = std::string(working) + "/" + bundle;
    }
    while (bundle.size() > 1 && bundle.back() == '/')
        bundle.pop_back();
    // Only a bundle (or an empty folder) is ever replaced: a mistyped path must not cost the
    // user a folder of their own.
    if (IsFileCreated(bundle) && !IsDirectoryCreated(bundle))
    {
        found.AddGeneral(bundle + ": is a file, not a bundle folder; nothing written");
        return report(false);
    }
    if (IsDirectoryCreated(bundle) && !IsFileCreated(AppendPathName(bundle, "Data/mainData").c_str()))
    {
        std::set<EngineString> entries;
        if (!GetFolderContentsAtPath(bundle, entries) || !entries.empty())
        {
            found.AddGeneral(bundle + ": is a folder but not a bundle (no Data/mainData); it is not replaced");
            return report(false);
        }
    }
    const std::string suffix = "." + std::to_string(getpid());
    const std::string partial = bundle + ".partial" + suffix;
    const std::string data(AppendPathName(partial, "Data").c_str());
    DeleteFileOrDirectory(partial);
    if (!CreateDirectoryRecursive(data))
    {
        found.AddGeneral(data + ": the folder cannot be made");
        return report(false);
    }

    StartEngineForBuilding(data);
    bool built = managedFolders.empty() || StartScriptingForBuilding(data, managedFolders, found);
    if (built)
    {
        DataFolderBuilder builder;
        builder.SetScriptObjectCheck(check);
        built = builder.Build(description, found) && builder.Write(data, partial, found);
        builder.DestroyObjects();
    }
    StopEngineAfterBuilding();
    if (!built)
    {
        DeleteFileOrDirectory(partial);
        return report(false);
    }

    // The finished folder replaces the old one; a failure leaves the old one in place.
    const std::string previous = bundle + ".previous" + suffix;
    const bool hadPrevious = IsDirectoryCreated(bundle) || IsFileCreated(bundle);
    if (hadPrevious && std::rename(bundle.c_str(), previous.c_str()) != 0)
    {
        found.AddGeneral(bundle + ": cannot be replaced");
        DeleteFileOrDirectory(partial);
        return report(false);
    }
    if (std::rename(partial.c_str(), bundle.c_str()) != 0)
    {
        found.AddGeneral(bundle + ": cannot be written");
        if (hadPrevious)
            std::rename(previous.c_str(), bundle.c_str());
        DeleteFileOrDirectory(partial);
        return report(false);
    }
    if (hadPrevious)
        DeleteFileOrDirectory(previous);
    return report(true);
}
