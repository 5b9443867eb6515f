/*
 * Keeps a sorted table that turns a resource name and class into an instance ID, and loads the
 * object behind it on request. InitializeResources copies the static rows in through
 * RegisterResource and then sorts them, because GetResource finds entries by binary search. The
 * ready flag gates lookups, which return null before filling and after Clear. The process-wide
 * instance sits behind one pointer shared by the free functions at the end; creating it leaves the
 * table empty, so InitializeResources has to run before a lookup can succeed.
 */
#include "Runtime/Misc/BuiltinResourceManager.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

// Owners that may be absent from the program; their steps are skipped while unbound.

const char* const kBuiltinResourcesPath = "Library/orvel default resources";

namespace
{
    // Names alone are not unique: "Arial.ttf" is listed as Material, Font and Texture2D, so the
    // class ID breaks the tie. Sorting and searching must use this same order, or the binary
    // search misses entries.
    bool ResourceLess(const BuiltinResourceManager::Resource& a, const BuiltinResourceManager::Resource& b)
    {
        const int order = std::strcmp(a.name, b.name);
        if (order != 0)
            return order < 0;
        return a.classID < b.classID;
    }

    // The list of built-in resources in registration order: local ID in the resource file,
    // name, class name.
    struct ResourceRow
    {
        SInt32 localID;
        const char* name;
        const char* className;
    };

    // Row order does not matter to lookups, since the table is sorted after copying. The pair of
    // name and class must stay unique, because local IDs take no part in the search and could not
    // tell two equal pairs apart.
    const ResourceRow kBuiltinResources[] = {
        {60, "Shadow-ScreenBlur.shader", "Shader"},
        {61, "Camera-DepthTexture.shader", "Shader"},
        {62, "Camera-DepthNormalTexture.shader", "Shader"},
        {63, "Internal-PrePassLighting.shader", "Shader"},
        {64, "Internal-PrePassCollectShadows.shader", "Shader"},
        {65, "Internal-CombineDepthNormals.shader", "Shader"},
        {66, "Internal-BlitCopy.shader", "Shader"},
        {67, "Shadow-ScreenBlurRotated.shader", "Shader"},
        {68, "Internal-Clear.shader", "Shader"},
        {102, "Internal-Flare.shader", "Shader"},
        {105, "Internal-Halo.shader", "Shader"},
        {10001, "Soft.psd", "Texture2D"},
        {9000, "Internal-GUITextureClip.shader", "Shader"},
        {9001, "Internal-GUITextureClipText.shader", "Shader"},
        {9002, "Internal-GUITexture.shader", "Shader"},
        {9003, "Internal-GUITextureBlit.shader", "Shader"},
        {10100, "Arial.ttf", "Material"},
        {10101, "Font.shader", "Shader"},
        {10102, "Arial.ttf", "Font"},
        {10103, "Arial.ttf", "Texture2D"},
        {10202, "Cube.fbx", "Mesh"},
        {10206, "New-Cylinder.fbx", "Mesh"},
        {10207, "New-Sphere.fbx", "Mesh"},
        {10208, "New-Capsule.fbx", "Mesh"},
        {10209, "New-Plane.fbx", "Mesh"},
        {10210, "Quad.fbx", "Mesh"},
        {10200, "Sphere.fbx", "Mesh"},
        {10203, "Cylinder.fbx", "Mesh"},
        {10204, "Plane.fbx", "Mesh"},
        {10205, "Capsule.fbx", "Mesh"},
        {10401, "EscToExit_back.png", "Texture2D"},
        {10402, "EscToExit_text.png", "Texture2D"},
        {10411, "WarningSign.psd", "Texture2D"},
        {11000, "GameSkin/GameSkin.guiskin", "MonoBehaviour"},
        {11001, "GameSkin/box.png", "Texture2D"},
        {11002, "GameSkin/button active.png", "Texture2D"},
        {11003, "GameSkin/button hover.png", "Texture2D"},
        {11004, "GameSkin/button on hover.png", "Texture2D"},
        {11005, "GameSkin/button on.png", "Texture2D"},
        {11006, "GameSkin/button.png", "Texture2D"},
        {11007, "GameSkin/horizontal scrollbar thumb.png", "Texture2D"},
        {11008, "GameSkin/horizontal scrollbar.png", "Texture2D"},
        {11009, "GameSkin/horizontalslider.png", "Texture2D"},
        {11010, "GameSkin/slider thumb active.png", "Texture2D"},
        {11011, "GameSkin/slider thumb.png", "Texture2D"},
        {11012, "GameSkin/slidert humb hover.png", "Texture2D"},
        {11013, "GameSkin/toggle active.png", "Texture2D"},
        {11014, "GameSkin/toggle hover.png", "Texture2D"},
        {11015, "GameSkin/toggle on hover.png", "Texture2D"},
        {11016, "GameSkin/toggle on.png", "Texture2D"},
        {11017, "GameSkin/toggle on active.png", "Texture2D"},
        {11018, "GameSkin/toggle.png", "Texture2D"},
        {11019, "GameSkin/vertical scrollbar thumb.png", "Texture2D"},
        {11020, "GameSkin/vertical scrollbar.png", "Texture2D"},
        {11021, "GameSkin/verticalslider.png", "Texture2D"},
        {11022, "GameSkin/window on.png", "Texture2D"},
        {11023, "GameSkin/window.png", "Texture2D"},
        {11024, "GameSkin/textfield.png", "Texture2D"},
        {11025, "GameSkin/textfield on.png", "Texture2D"},
        {11026, "GameSkin/textfield hover.png", "Texture2D"},
        {11998, "DeveloperConsole", "MonoScript"},
        {11999, "UserAuthorizationDialog", "MonoScript"},
        {12000, "Terrain", "MonoScript"},
        {12001, "GUISkin", "MonoScript"},
    };
}

BuiltinResourceManager::BuiltinResourceManager() : m_Ready(false) {}

void BuiltinResourceManager::RegisterResource(SInt32 localID, const char* name, const char* className)
{
    Resource resource;
    // Just the pointer is kept, so the name must outlive the table; the literals of the static
    // rows do.
    resource.name = name;
    resource.classID = StringToClassID(className);
    resource.localID = localID;
    PersistentManager* manager = GetPersistentManagerPtr();
    // Reads m_ResourcePath, so the path must be set before the first call. Without a persistent
    // manager the entry is still added, with instance ID 0.
    resource.instanceID = manager != nullptr ? manager->GetInstanceIDFromPathAndLocalID(m_ResourcePath, localID) : 0;
    m_Resources.push_back(resource);
}

void BuiltinResourceManager::InitializeResources()
{
    // Dropping the old entries first keeps a refill from listing resources twice.
    m_Resources.clear();
    m_ResourcePath = kBuiltinResourcesPath;
    m_Ready = true;
    m_Resources.reserve(sizeof(kBuiltinResources) / sizeof(kBuiltinResources[0]));
    for (const ResourceRow& row : kBuiltinResources)
        RegisterResource(row.localID, row.name, row.className);
    std::sort(m_Resources.begin(), m_Resources.end(), ResourceLess);
}

Object* BuiltinResourceManager::GetResource(int classID, const std::string& name)
{
    if (!m_Ready)
        return nullptr;

    Resource key;
    // Borrows the caller's string for the length of the search. The two IDs zeroed below are not
    // compared by ResourceLess.
    key.name = name.c_str();
    key.classID = classID;
    key.localID = 0;
    key.instanceID = 0;
    // For an unknown name lower_bound gives some other entry or the end, hence the checks that
    // follow. For "Cube.fbx" plus a zero byte and "x", strcmp sees equal names, but the lengths 8
    // and 10 differ and the lookup fails.
    auto found = std::lower_bound(m_Resources.begin(), m_Resources.end(), key, ResourceLess);
    // The whole request must match: a name with an embedded zero byte is not its prefix.
    if (found == m_Resources.end() || found->classID != classID || std::strcmp(found->name, key.name) != 0 ||
        std::strlen(found->name) != name.size())
        return nullptr;

    Object* object = PPtrDereference(found->instanceID);
    // The loaded object's real class is tested as well as the registered one, because the template
    // GetResource casts the result to T without a test of its own.
    if (object != nullptr && object->IsDerivedFrom(classID))
        return object;

    ErrorString(std::string("The resource ") + found->name + " could not be loaded from the resource file!");
    return nullptr;
}

void BuiltinResourceManager::Clear()
{
    m_Resources.clear();
    m_ResourcePath.clear();
    m_Ready = false;
}

namespace
{
    // Returning a reference to the pointer lets the functions below assign it. As a local static
    // set to null it is usable even when static initialisers of other files call in early.
    BuiltinResourceManager*& BuiltinResourceManagerInstance()
    {
        static BuiltinResourceManager* instance = nullptr;
        return instance;
    }

    // The table is created empty when the runtime comes up and destroyed when it goes.
    const bool gBuiltinResourceManagerRegistered = RegisterInitCleanupPair(&InitializeBuiltinResourceManager, &CleanupBuiltinResourceManager);
}

void InitializeBuiltinResourceManager()
{
    // Keeps an existing instance, so repeated calls do not lose a filled table.
    if (BuiltinResourceManagerInstance() == nullptr)
        BuiltinResourceManagerInstance() = new BuiltinResourceManager();
}

void CleanupBuiltinResourceManager()
{
    delete BuiltinResourceManagerInstance();
    // Resetting to null lets a later call build a new instance instead of using the deleted one.
    // References obtained earlier dangle from here on.
    BuiltinResourceManagerInstance() = nullptr;
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
    // Callers reach the table only between run-time initialisation and clean-up; one asking
    // outside that window still gets an (empty) table instead of a crash.
    InitializeBuiltinResourceManager();
    return *BuiltinResourceManagerInstance();
}
