#pragma once
// A camera scene on whichever device the asset fixture gives (ES 2.0 by default): an orthographic
// camera over the 64x48 surface clearing to black, 20-unit quads with materials, the scene's
// ambient and lightmap settings, and solid-colour textures made in code. Everything made is
// destroyed after the test.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/LightmapSettings.h"
#include "Tests/Runtime/Camera/SceneFixture.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"
#include "Tests/Runtime/Shaders/ShaderAssetTestSupport.h"

#include <vector>

namespace scenetest
{
template<class Asset = shadertest::AssetTest>
class CameraSceneFixture : public Asset
{
protected:
    void SetUp() override
    {
        StartRenderingClasses();
        Asset::SetUp();
        if (this->HasFatalFailure())
            return;
        CameraRegistrySetWindowRect(0.0f, 0.0f, 64.0f, 48.0f);
        m_Quad = meshtest::NewMesh();
        meshtest::SetGeometry(*m_Quad, meshtest::ColoredQuad(10.0f), { { 0, 2, 1, 0, 3, 2 } });
    }
    void TearDown() override
    {
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        m_Objects.clear();
        DestroySingleObject(m_Quad);
        if (m_Lightmaps)
        {
            SetManagerInContext(ManagerContext::kLightmapSettings, nullptr);
            DestroySingleObject(m_Lightmaps);
        }
        if (m_Ambient)
        {
            SetManagerInContext(ManagerContext::kRenderSettings, nullptr);
            DestroySingleObject(m_Ambient);
        }
        for (Texture2D* texture : m_Textures)
            DestroySingleObject(texture);
        Asset::TearDown();
    }

    // Rendering path -1: the player settings' (and the device's) choice.
    Camera& MakeCamera(int path = -1)
    {
        GameObject* go = CreateGameObjectWithComponents("Camera", "Transform", "Camera", static_cast<const char*>(nullptr));
        m_Objects.push_back(go);
        go->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -10));
        Camera& camera = *go->QueryComponent<Camera>();
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(24.0f);
        camera.SetClearFlags(2);
        camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        camera.SetRenderingPath(path);
        return camera;
    }
    MeshRenderer& MakeQuad(Material& material, const Vector3f& position = Vector3f(0, 0, 0))
    {
        GameObject* go = CreateGameObjectWithComponents("Quad", "Transform", "MeshFilter", "MeshRenderer",
            static_cast<const char*>(nullptr));
        m_Objects.push_back(go);
        go->QueryComponent<Transform>()->SetPosition(position);
        go->QueryComponent<MeshFilter>()->SetSharedMesh(m_Quad);
        MeshRenderer& renderer = *go->QueryComponent<MeshRenderer>();
        renderer.SetMaterialCount(1);
        renderer.SetMaterialAt(&material, 0);
        return renderer;
    }
    // One frame: pending renderers into the scene, then every screen camera; the draw calls.
    int RenderFrame()
    {
        this->Device().GetFrameStats().ClearCounters();
        RunFrame();
        return this->Device().GetFrameStats().counters.drawCalls;
    }
    void SetAmbient(const ColorRGBAf& ambient)
    {
        m_Ambient = static_cast<RenderSettings*>(Object::Produce(ClassID(RenderSettings), 0, kMemManager, kCreateObjectDefault));
        m_Ambient->Reset();
        m_Ambient->SetAmbientLight(ambient);
        SetManagerInContext(ManagerContext::kRenderSettings, m_Ambient);
    }
    Texture2D* SolidTexture(std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        Texture2D* texture = NewObjectWithLabel<Texture2D>(kMemTexture);
        AllocateAndRegisterInstanceID(texture);
        texture->Reset();
        texture->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        EXPECT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1));
        std::uint8_t* p = texture->GetRawImageData();
        for (int i = 0; i < 4; ++i, p += 4)
        {
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = 255;
        }
        texture->UpdateImageData();
        m_Textures.push_back(texture);
        return texture;
    }
    // The scene's lightmaps: one entry per main lightmap, no indirect or third ones.
    void SetLightmaps(const std::vector<Texture2D*>& mains)
    {
        m_Lightmaps = static_cast<LightmapSettings*>(
            Object::Produce(ClassID(LightmapSettings), 0, kMemManager, kCreateObjectDefault));
        std::vector<LightmapData> entries(mains.size());
        for (std::size_t i = 0; i < mains.size(); ++i)
            entries[i].lightmap = mains[i];
        m_Lightmaps->SetLightmaps(entries);
        SetManagerInContext(ManagerContext::kLightmapSettings, m_Lightmaps);
    }

    Mesh* m_Quad = nullptr;
    std::vector<GameObject*> m_Objects;
    std::vector<Texture2D*> m_Textures;
    LightmapSettings* m_Lightmaps = nullptr;
    RenderSettings* m_Ambient = nullptr;
};

// A lightmapped shader for both paths: red unlightmapped, the lightmap (green, say) lightmapped,
// and the indirect lightmap added on top (black when the scene has none).
inline const char kLightmappedShader[] = "Shader \"Test/Lightmapped\" { SubShader { "
                                         "Pass { Tags { \"LightMode\"=\"Vertex\" } Color (1,0,0,1) } "
                                         "Pass { Tags { \"LightMode\"=\"VertexLM\" } "
                                         "SetTexture [orvel_Lightmap] { matrix [orvel_LightmapMatrix] combine texture } "
                                         "SetTexture [orvel_LightmapInd] { combine texture + previous } } } }";
} // namespace scenetest
