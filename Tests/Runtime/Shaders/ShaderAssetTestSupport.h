#pragma once
// Shader and material assets on the ES 2.0 device of a headless context: the engine's class list
// once per process, the shader language started per test, a quad drawn through a material or a
// shader pass and the pixel read back. Every shader, material and script mapper a test made is
// destroyed afterwards, then the shared default and the language's globals.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Common/EngineClasses.h"
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace shadertest
{
using Pixel = std::array<int, 3>;

inline bool Near(const Pixel& a, const Pixel& b, int tolerance = 2)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

inline std::string Describe(const Pixel& p)
{
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

class AssetTest : public gltest::GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        StartEngineClassesOnce();
        gltest::GLES20DeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        CreateGlobalShaderState();
        Device().SetViewport(0, 0, 64, 48);
        Device().SetProjectionMatrix(Matrix4x4f::identity);
        Device().SetViewMatrix(Matrix4x4f::identity);
        Device().SetWorldMatrix(Matrix4x4f::identity);
        Clear(0, 0, 1);
    }
    void TearDown() override
    {
        DestroyAll(ClassID(Material));
        DestroyAll(ClassID(Shader));
        DestroyAll(ClassID(ScriptMapper));
        CleanupGlobalShaderState();
        gltest::GLES20DeviceTest::TearDown();
    }
    static void DestroyAll(int classID)
    {
        std::vector<Object*> objects;
        Object::FindAllDerivedObjectPointers(classID, &objects, false);
        for (Object* object : objects)
            DestroySingleObject(object);
    }
    void Clear(float r, float g, float b)
    {
        const float c[4] = { r, g, b, 1.0f };
        Device().Clear(kGfxClearAll, c, 1.0f, 0);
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
    Pixel Read(int x = 32, int y = 24)
    {
        std::uint8_t p[4] = {};
        EXPECT_TRUE(Device().ReadScreenPixels(x, y, 1, 1, p));
        return { p[0], p[1], p[2] };
    }

    ScriptMapper* m_Mapper = nullptr;
};
} // namespace shadertest

#define EXPECT_PIXEL(actual, ...) \
    EXPECT_TRUE(shadertest::Near(actual, shadertest::Pixel{ __VA_ARGS__ })) << shadertest::Describe(actual)
