#pragma once
// Shader and material assets on a device of a headless context (ES 2.0 unless another drawing
// fixture is given: the drawing fixture of the shader tests): the engine's class list once per process, a quad drawn through a material or
// a shader pass and the pixel read back. Every shader, material and script mapper a test made is
// destroyed afterwards, then the shared default and the language's globals.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Common/EngineClasses.h"
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"
#include "Tests/Runtime/Shaders/ShaderDrawTest.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shadertest
{
template<class DrawFixture = ShaderDrawTest>
class AssetFixture : public DrawFixture
{
protected:
    using DrawFixture::Device;
    using DrawFixture::Read;

    void SetUp() override
    {
        StartEngineClassesOnce();
        DrawFixture::SetUp();
        if (this->HasFatalFailure())
            return;
        CreateGlobalShaderState();
    }
    void TearDown() override
    {
        DestroyAll(ClassID(Material));
        DestroyAll(ClassID(Shader));
        DestroyAll(ClassID(ScriptMapper));
        CleanupGlobalShaderState();
        DrawFixture::TearDown();
        delete m_Persistent;
        m_Persistent = nullptr;
        ClearDataFolder();
    }
    // Writes the objects into one file of a fresh data folder, destroys them and loads the one at
    // loadLocalID (local IDs count from 1 in the given order) back through a persistent manager,
    // which awakes what it loads.
    Object* WriteAndLoad(const std::vector<Object*>& objects, SInt32 loadLocalID)
    {
        SetDataFolder(m_Folder.Path());
        m_Persistent = new PathNamePersistentManager(2);
        SerializedFileWriter writer("assets.assets");
        bool written = true;
        SInt32 localID = 1;
        for (Object* object : objects)
            written = writer.AddObject(*object, localID++) && written;
        written = writer.WriteToFile("assets.assets") && written;
        for (Object* object : objects)
        {
            if (object == m_Mapper)
                m_Mapper = nullptr;
            DestroySingleObject(object);
        }
        EXPECT_TRUE(written);
        return PPtrDereference(m_Persistent->GetInstanceIDFromPathAndLocalID("assets.assets", loadLocalID));
    }
    static void DestroyAll(int classID)
    {
        std::vector<Object*> objects;
        Object::FindAllDerivedObjectPointers(classID, &objects, false);
        for (Object* object : objects)
            DestroySingleObject(object);
    }
    // A shader made through its class factory, its source set and awoken as a load would.
    static Shader* NewShader(const std::string& source)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemShader, kCreateObjectDefault));
        shader->SetScriptText(source);
        shader->AwakeAfterLoad(kDidLoadFromDisk);
        return shader;
    }
    ScriptMapper& Mapper()
    {
        if (m_Mapper == nullptr)
        {
            m_Mapper = static_cast<ScriptMapper*>(
                Object::Produce(ClassID(ScriptMapper), 0, kMemManager, kCreateObjectDefault));
            SetManagerInContext(ManagerContext::kScriptMapper, m_Mapper);
        }
        return *m_Mapper;
    }
    // A shader recorded in the script mapper under its declared name.
    Shader* NewMappedShader(const std::string& name, const std::string& source)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemShader, kCreateObjectDefault));
        shader->SetScriptText(source);
        Mapper().AddShader(*shader, name);
        shader->AwakeAfterLoad(kDidLoadFromDisk);
        return shader;
    }
    void DrawQuad(float x0 = -1, float y0 = -1, float x1 = 1, float y1 = 1, bool clockwise = false)
    {
        const float xa = clockwise ? x1 : x0, xb = clockwise ? x0 : x1;
        Device().ImmBegin(0);
        Device().ImmTexCoordAll(0, 0, 0);
        Device().ImmVertex(xa, y0, 0);
        Device().ImmTexCoordAll(1, 0, 0);
        Device().ImmVertex(xb, y0, 0);
        Device().ImmTexCoordAll(1, 1, 0);
        Device().ImmVertex(xb, y1, 0);
        Device().ImmTexCoordAll(0, 0, 0);
        Device().ImmVertex(xa, y0, 0);
        Device().ImmTexCoordAll(1, 1, 0);
        Device().ImmVertex(xb, y1, 0);
        Device().ImmTexCoordAll(0, 1, 0);
        Device().ImmVertex(xa, y1, 0);
        Device().ImmEnd();
    }
    void DrawWith(Material& material, int pass = 0, bool clockwise = false)
    {
        material.ApplyPass(pass);
        DrawQuad(-1, -1, 1, 1, clockwise);
    }
    void DrawWith(Shader& shader, int pass = 0, bool clockwise = false)
    {
        shader.ApplyPass(shader.GetActiveSubShaderIndex(), pass, nullptr);
        DrawQuad(-1, -1, 1, 1, clockwise);
    }
    // The centre of the surface.
    Pixel Read() { return Read(32, 24); }

    ScriptMapper* m_Mapper = nullptr;
    TemporaryFolder m_Folder;
    PersistentManager* m_Persistent = nullptr;
};

typedef AssetFixture<> AssetTest;
} // namespace shadertest
