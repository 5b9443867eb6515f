/*
 * Builds small scenes, renders single frames of them and hands back draw counters and pixels. The
 * Make methods record what they create in two lists, and tear-down destroys the objects first and
 * the meshes after them, before the base fixture's own tear-down. Set-up starts the rendering
 * classes ahead of the base set-up and then fixes the window rectangle. A test makes its camera
 * and renderers, calls RenderFrame, and reads the counters or pixels before the next frame
 * replaces them.
 */
#pragma once
// A scene for the batching and level-of-detail tests on the headless 64 x 48 context: an
// orthographic camera 48 units high looking along +z, mesh renderers made in code, one frame run
// through the cameras with its draw counters, and pixels read back (tolerance 2).

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Tests/Runtime/Camera/SceneFixture.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"
#include "Tests/Runtime/Shaders/ShaderAssetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace batchtest
{
// Vertex colours, no lighting, no depth test (the pixels of the batched and single draws compare).
inline const char* VertexColorShader()
{
    return "Shader \"Test/Vertex Colors\" { SubShader { Pass { ZTest Always BindChannels { Bind \"vertex\", vertex "
           "Bind \"color\", color } } } }";
}

class SceneDrawTest : public shadertest::AssetTest
{
protected:
    void SetUp() override
    {
        scenetest::StartRenderingClasses();
        shadertest::AssetTest::SetUp();
        // A fatal assertion leaves just the function it is in, so a failure of the base set-up has
        // to be checked here.
        if (HasFatalFailure())
            return;
        CameraRegistrySetWindowRect(0.0f, 0.0f, 64.0f, 48.0f);
    }
    void TearDown() override
    {
        // Objects go first so that no mesh filter outlives the mesh it was given.
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        m_Objects.clear();
        for (Mesh* mesh : m_Meshes)
            DestroySingleObject(mesh);
        m_Meshes.clear();
        shadertest::AssetTest::TearDown();
    }

    // With half-height 24 on 48 pixels a world unit is one pixel, and the world origin lands on
    // pixel (32, 24). A size of zero or less keeps the projection the camera was created with.
    Camera& MakeCamera(float orthographicSize = 24.0f, const Vector3f& position = Vector3f(0, 0, -10))
    {
        GameObject* go = CreateGameObjectWithComponents("Camera", "Transform", "Camera", static_cast<const char*>(nullptr));
        m_Objects.push_back(go);
        go->QueryComponent<Transform>()->SetPosition(position);
        Camera& camera = *go->QueryComponent<Camera>();
        if (orthographicSize > 0.0f)
        {
            camera.SetOrthographic(true);
            camera.SetOrthographicSize(orthographicSize);
        }
        camera.SetClearFlags(2);
        camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        return camera;
    }

    Mesh& MakeMesh(const std::vector<meshtest::Vertex>& vertices, const std::vector<std::vector<std::uint16_t>>& subMeshes,
        std::uint32_t channels = kVertexChannelMaskVertex | kVertexChannelMaskColor | kVertexChannelMaskTexCoord0)
    {
        Mesh* mesh = meshtest::NewMesh();
        meshtest::SetGeometry(*mesh, vertices, subMeshes, channels);
        m_Meshes.push_back(mesh);
        return *mesh;
    }

    GameObject& MakeRenderer(Mesh& mesh, Material& material, const Vector3f& position = Vector3f(0, 0, 0))
    {
        GameObject* go = CreateGameObjectWithComponents("Renderer", "Transform", "MeshFilter", "MeshRenderer",
            static_cast<const char*>(nullptr));
        m_Objects.push_back(go);
        go->QueryComponent<Transform>()->SetPosition(position);
        go->QueryComponent<MeshFilter>()->SetSharedMesh(&mesh);
        MeshRenderer& renderer = *go->QueryComponent<MeshRenderer>();
        renderer.SetMaterialCount(1);
        renderer.SetMaterialAt(&material, 0);
        return *go;
    }

    // Each call makes another shader and material, so renderers meant to share one need the same
    // returned reference.
    Material& VertexColorMaterial() { return *Material::CreateForShader(NewShader(VertexColorShader()), 0); }

    // The reference follows the live counters: copy a value before drawing again if it is to be
    // compared later.
    const GfxDeviceStats::Counters& Counters() { return Device().GetFrameStats().counters; }

    // One frame; answers the draw calls it made.
    int RenderFrame()
    {
        Device().GetFrameStats().ClearCounters();
        scenetest::RunFrame();
        return Counters().drawCalls;
    }

    // Every pixel of the frame, RGB.
    std::vector<std::uint8_t> ReadFrame()
    {
        std::vector<std::uint8_t> rgba(64 * 48 * 4);
        EXPECT_TRUE(Device().ReadScreenPixels(0, 0, 64, 48, rgba.data()));
        return rgba;
    }

    // The largest channel difference between two frames.
    static int LargestDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
    {
        int largest = 0;
        // Bytes 3, 7, 11 and so on are alpha and are skipped; the extra bytes of a longer frame
        // are ignored.
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (i % 4 != 3)
                largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
        return largest;
    }

    // Creation order is kept and tests index it: with a camera made first, the first renderer is
    // entry 1.
    std::vector<GameObject*> m_Objects;
    std::vector<Mesh*> m_Meshes;
};
} // namespace batchtest
