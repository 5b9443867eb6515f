#pragma once
// The built-in resource file with the generated primitive meshes, written by the engine's
// serialized-file writer into a temporary data folder and read back through a persistent
// manager, as the player reads it: each mesh is made from the generator's stored fields through
// its type tree (as the data-folder builder makes it), written at its local ID, destroyed, and
// loaded again from the file on request.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"
#include "Tools/DataBuilder/PrimitiveMeshes.h"
#include "Tools/DataBuilder/TypeTreeFields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace meshtest
{
struct PrimitiveEntry
{
    const char* name;
    SInt32 localID;
};

// The built-in resource table's meshes.
inline const std::vector<PrimitiveEntry>& BuiltinPrimitives()
{
    static const std::vector<PrimitiveEntry> entries = { { "Cube.fbx", 10202 }, { "New-Cylinder.fbx", 10206 },
        { "New-Sphere.fbx", 10207 }, { "New-Capsule.fbx", 10208 }, { "New-Plane.fbx", 10209 }, { "Quad.fbx", 10210 },
        { "Sphere.fbx", 10200 }, { "Cylinder.fbx", 10203 }, { "Plane.fbx", 10204 }, { "Capsule.fbx", 10205 } };
    return entries;
}

class BuiltinPrimitiveFile
{
public:
    static constexpr const char* kPath = "library/orvel default resources";

    // Call from SetUp, after the engine's classes are up.
    void Write()
    {
        ASSERT_EQ(GetPersistentManagerPtr(), nullptr);
        SetDataFolder(m_Folder.Path());
        m_Manager = new PathNamePersistentManager(2);
        m_Manager->RemapPath(kPath, m_Folder / "orvel default resources");
        SerializedFileWriter writer(kPath);
        std::vector<Object*> written;
        for (const PrimitiveEntry& entry : BuiltinPrimitives())
        {
            Object* mesh = Object::Produce(ClassID(Mesh), 0, kMemGeometry, kCreateObjectDefault);
            ASSERT_NE(mesh, nullptr);
            mesh->Reset();
            written.push_back(mesh);
            nlohmann::json fields = PrimitiveMeshFields(entry.name);
            ASSERT_TRUE(fields.is_object()) << entry.name;
            fields["m_Name"] = entry.name;
            BuildErrors errors;
            ASSERT_TRUE(SetFieldsFromJson(*mesh, fields, JsonPath(), nullptr, errors)) << entry.name;
            ASSERT_TRUE(writer.AddObject(*mesh, entry.localID)) << entry.name;
        }
        ASSERT_TRUE(writer.WriteToFile("orvel default resources"));
        // Only the file holds them now.
        for (Object* mesh : written)
            DestroySingleObject(mesh);
    }

    // Call from TearDown.
    void Close()
    {
        for (SInt32 id : m_Loaded)
            if (Object* object = Object::IDToPointerNoLock(id))
                DestroySingleObject(object);
        m_Loaded.clear();
        delete m_Manager;
        m_Manager = nullptr;
        ClearDataFolder();
    }

    // The named mesh read from the file (null when it is not there).
    Mesh* Load(const std::string& name)
    {
        for (const PrimitiveEntry& entry : BuiltinPrimitives())
            if (name == entry.name)
            {
                const SInt32 id = m_Manager->GetInstanceIDFromPathAndLocalID(kPath, entry.localID);
                Mesh* mesh = DynamicCastByClassID<Mesh>(m_Manager->ReadObject(id));
                if (mesh != nullptr)
                    m_Loaded.push_back(id);
                return mesh;
            }
        return nullptr;
    }

private:
    TemporaryFolder m_Folder;
    PathNamePersistentManager* m_Manager = nullptr;
    std::vector<SInt32> m_Loaded;
};
} // namespace meshtest
