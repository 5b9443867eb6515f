#pragma once
// A built-in resource file made for a test or benchmark: the given shader sources stored under
// their local IDs in a temporary data folder, which the built-in resource table reads until the
// file is closed (or the object goes).

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

#include <memory>
#include <utility>
#include <vector>

namespace scenetest
{
struct BuiltinShaderEntry
{
    SInt32 localID;
    const char* source;
};

class BuiltinResourceFile
{
public:
    BuiltinResourceFile() = default;
    BuiltinResourceFile(const BuiltinResourceFile&) = delete;
    BuiltinResourceFile& operator=(const BuiltinResourceFile&) = delete;
    ~BuiltinResourceFile() { Close(); }

    // Writes the file (replacing an open one) and makes the resource table read it; false when
    // a shader or the file could not be written.
    bool Write(const std::vector<BuiltinShaderEntry>& shaders)
    {
        Close();
        SetDataFolder(m_Folder.Path());
        m_Manager = std::make_unique<PathNamePersistentManager>(2);
        m_Manager->RemapPath(kPath, m_Folder / "orvel default resources");
        SerializedFileWriter writer(kPath);
        std::vector<Shader*> made;
        bool written = true;
        for (const BuiltinShaderEntry& entry : shaders)
        {
            Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemShader, kCreateObjectDefault));
            shader->SetScriptText(entry.source);
            written = writer.AddObject(*shader, entry.localID) && written;
            made.push_back(shader);
        }
        written = writer.WriteToFile("orvel default resources") && written;
        // Only the file holds them now.
        for (Shader* shader : made)
            DestroySingleObject(shader);
        GetBuiltinResourceManager().InitializeResources();
        return written;
    }
    void Close()
    {
        if (m_Manager == nullptr)
            return;
        GetBuiltinResourceManager().Clear();
        m_Manager.reset();
        ClearDataFolder();
    }

private:
    static constexpr const char* kPath = "library/orvel default resources";
    TemporaryFolder m_Folder;
    std::unique_ptr<PathNamePersistentManager> m_Manager;
};
} // namespace scenetest
