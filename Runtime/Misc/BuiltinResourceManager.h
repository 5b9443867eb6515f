#pragma once
// The built-in resource table: the engine's own assets (internal shaders, the default font,
// the primitive meshes, the default GUI skin and a few script classes) that ship in the
// built-in resource file. Engine code fetches them by name and class:
//
//     Mesh* cube = static_cast<Mesh*>(GetBuiltinResourceManager().GetResource(ClassID(Mesh), "Cube.fbx"));
//
// The table is filled once at graphics start-up (InitializeResources) with every resource's
// class ID and the instance ID the persistent manager assigns to (resource file, local ID);
// objects are loaded from the file only when first asked for. Until it is filled every lookup
// answers null. Main thread.

#include "Runtime/BaseClasses/BaseObject.h"

#include <string>
#include <vector>

// The path under which the built-in resource file is known. The persistent manager compares
// paths with ASCII case folded, so this finds the file registered as
// "library/orvel default resources".
extern const char* const kBuiltinResourcesPath;

class BuiltinResourceManager
{
public:
    struct Resource
    {
        const char* name;       // static text; the table does not own it
        SInt32 classID;
        SInt32 localID;
        SInt32 instanceID;
    };

    BuiltinResourceManager();

    // Fills the table from the list of built-in resources (once; a second call refills it).
    void InitializeResources();

    // The resource of exactly this name whose registered class is classID, loaded from the
    // resource file when needed. Null while the table is empty and, silently, for names and
    // classes the table does not hold; an entry whose object cannot be loaded or has another
    // class logs "The resource <name> could not be loaded from the resource file!".
    Object* GetResource(int classID, const std::string& name);

    template<class T>
    T* GetResource(const std::string& name) { return static_cast<T*>(GetResource(T::GetClassIDStatic(), name)); }

    bool IsReady() const { return m_Ready; }
    const std::string& GetResourcePath() const { return m_ResourcePath; }
    // Sorted by name (bytewise), then class ID.
    const std::vector<Resource>& GetResources() const { return m_Resources; }

    // Empties the table again (engine clean-up).
    void Clear();

private:
    void RegisterResource(SInt32 localID, const char* name, const char* className);

    std::vector<Resource> m_Resources;
    std::string m_ResourcePath;
    bool m_Ready;
};

BuiltinResourceManager& GetBuiltinResourceManager();

// Run-time initialisation and clean-up of the process-wide table.
void InitializeBuiltinResourceManager();
void CleanupBuiltinResourceManager();
