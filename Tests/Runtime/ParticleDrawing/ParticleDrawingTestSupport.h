#pragma once
// Particle systems drawn on the headless ES 2.0 context (64 x 48): a camera looking along +z from
// (0, 0, -10), particle renderers with a vertex-colour, alpha-blended material that writes no
// depth, particles placed by hand, frames run through the renderer scene and the cameras, and the
// device's dynamic buffer wrapped so every chunk's size and contents can be read back.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/GraphicsCapsGLES20.h"
#include "Runtime/Particles/Rendering/ParticleQuadGeometry.h"
#include "Runtime/Particles/Rendering/ParticleSystemRendererComponent.h"
#include "Tests/Runtime/Particles/ParticleTestScene.h"
#include "Tests/Runtime/Shaders/ShaderAssetTestSupport.h"

namespace particledraw
{
// One chunk as the drawing code handed it back.
struct RecordedChunk
{
    std::uint32_t channelMask;
    DynamicRenderMode mode;
    std::uint32_t vertices;
    std::uint32_t indices;
    std::vector<std::uint8_t> vertexBytes;
    std::vector<std::uint16_t> indexBytes;
};

// Forwards to the device's own buffer and keeps a copy of every released chunk.
class RecordingDynamicVBO : public DynamicVBO
{
public:
    explicit RecordingDynamicVBO(DynamicVBO& inner) : m_Inner(inner) {}
    bool GetChunk(std::uint32_t channelMask, std::uint32_t maxVertices, std::uint32_t maxIndices, DynamicRenderMode renderMode,
        void** outVertices, void** outIndices) override
    {
        if (refuse)
            return false;
        if (!m_Inner.GetChunk(channelMask, maxVertices, maxIndices, renderMode, outVertices, outIndices))
            return false;
        m_Mask = channelMask;
        m_Mode = renderMode;
        m_Vertices = static_cast<std::uint8_t*>(*outVertices);
        m_Indices = outIndices != nullptr ? static_cast<std::uint16_t*>(*outIndices) : nullptr;
        return true;
    }
    void ReleaseChunk(std::uint32_t actualVertices, std::uint32_t actualIndices) override
    {
        RecordedChunk chunk{ m_Mask, m_Mode, actualVertices, actualIndices, {}, {} };
        const std::size_t bytes = std::size_t(actualVertices) * GetDynamicVertexStride(m_Mask);
        if (m_Vertices != nullptr)
            chunk.vertexBytes.assign(m_Vertices, m_Vertices + bytes);
        if (m_Indices != nullptr)
            chunk.indexBytes.assign(m_Indices, m_Indices + actualIndices);
        chunks.push_back(std::move(chunk));
        m_Inner.ReleaseChunk(actualVertices, actualIndices);
    }
    void DrawChunk(const VertexChannelBindings& bindings) override { m_Inner.DrawChunk(bindings); }

    std::vector<RecordedChunk> chunks;
    bool refuse = false;

private:
    DynamicVBO& m_Inner;
    std::uint32_t m_Mask = 0;
    DynamicRenderMode m_Mode = kDrawQuads;
    std::uint8_t* m_Vertices = nullptr;
    std::uint16_t* m_Indices = nullptr;
};

class RecordingDevice : public GfxDeviceGLES20
{
public:
    DynamicVBO& GetDynamicVBO() override
    {
        if (!recording)
            recording = std::make_unique<RecordingDynamicVBO>(GfxDeviceGLES20::GetDynamicVBO());
        return *recording;
    }
    std::unique_ptr<RecordingDynamicVBO> recording;
};

// Texture-free particle material: vertex colour, alpha blending, no depth write, both faces.
inline const char kParticleShader[] = "Shader \"Test/Particles\" { SubShader { Tags { \"Queue\"=\"Transparent\" } Pass { "
                                      "ZWrite Off Cull Off Blend SrcAlpha OneMinusSrcAlpha "
                                      "BindChannels { Bind \"vertex\", vertex Bind \"color\", color } } } }";

struct Pixel
{
    int r, g, b;
};

class ParticleDrawTest : public shadertest::AssetTest
{
protected:
    void SetUp() override
    {
        shadertest::AssetTest::SetUp();
        if (HasFatalFailure())
            return;
        // A device of our own whose dynamic buffer records what is drawn.
        InstallGfxDevice(nullptr);
        ORVEL_DELETE(m_Device, kMemGfxDevice);
        InitGLES20Caps(GetGraphicsCaps());
        m_Recording = ORVEL_NEW(RecordingDevice, kMemGfxDevice)();
        m_Device = m_Recording;
        InstallGfxDevice(m_Device);
        m_Device->BeginFrame();
        m_Scene.emplace();
        CameraRegistrySetWindowRect(0.0f, 0.0f, 64.0f, 48.0f);
        m_Material = Material::CreateForShader(NewShader(kParticleShader), 0);
    }
    void TearDown() override
    {
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        m_Objects.clear();
        m_Scene.reset();
        shadertest::AssetTest::TearDown();
    }

    // Perspective (60 degrees) unless an orthographic size is given.
    Camera& MakeCamera(float orthographicSize = 0.0f, const Vector3f& position = Vector3f(0, 0, -10))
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

    // A stopped system with a renderer in `mode` holding the given particles.
    ParticleSystem& MakeSystem(const std::vector<ParticleRecord>& particles, int mode = kRenderBillboard,
        const Vector3f& position = Vector3f(0, 0, 0), Material* material = nullptr)
    {
        ParticleSystem& system = *m_Scene->Make([](ParticleSystem&) {}, position);
        ParticleSystemRenderer& renderer = AddParticleRenderer(system);
        renderer.SetRenderMode(mode);
        renderer.SetMaterialCount(1);
        renderer.SetMaterialAt(material != nullptr ? material : m_Material, 0);
        SetParticles(system, particles);
        return system;
    }
    static ParticleSystemRenderer& AddParticleRenderer(ParticleSystem& system)
    {
        GameObject& go = system.GetGameObject();
        if (Component* existing = go.QueryComponentExactClassID(ClassID(ParticleSystemRenderer)))
            return *static_cast<ParticleSystemRenderer*>(existing);
        return *static_cast<ParticleSystemRenderer*>(AddComponent(go, ClassID(ParticleSystemRenderer)));
    }
    static ParticleSystemRenderer& RendererOf(ParticleSystem& system)
    {
        return *static_cast<ParticleSystemRenderer*>(system.GetGameObject().QueryComponentExactClassID(ClassID(ParticleSystemRenderer)));
    }
    // Puts the particles in the store and gives the renderer bounds that keep them in view.
    static void SetParticles(ParticleSystem& system, const std::vector<ParticleRecord>& particles)
    {
        system.SetParticles(particles.data(), int(particles.size()));
        RendererOf(system).SetLocalBounds(AABB(Vector3f(0, 0, 0), Vector3f(100, 100, 100)));
    }

    void DestroySystem(ParticleSystem& system)
    {
        GameObject* go = &system.GetGameObject();
        m_Scene->Forget(go);
        DestroyObjectWithChecks(go, true);
    }
    // A system without a renderer of its own (drawn by an ancestor's), under `parent`.
    ParticleSystem& MakeChildSystem(ParticleSystem& parent, const Vector3f& position, const std::vector<ParticleRecord>& particles)
    {
        ParticleSystem& child = *m_Scene->Make([](ParticleSystem&) {}, position);
        if (Component* own = child.GetGameObject().QueryComponentExactClassID(ClassID(ParticleSystemRenderer)))
            DestroyObjectWithChecks(own, true);
        child.GetGameObject().QueryComponent<Transform>()->SetParent(parent.GetGameObject().QueryComponent<Transform>());
        // Destroyed with its parent.
        m_Scene->Forget(&child.GetGameObject());
        child.SetParticles(particles.data(), int(particles.size()));
        return child;
    }

    static ParticleRecord Particle(const Vector3f& position, float size, ColorRGBA color = ColorRGBA(255, 255, 255, 255))
    {
        ParticleRecord p;
        std::memset(&p, 0, sizeof(p));
        p.position = position;
        p.axisOfRotation = Vector3f(0, 0, 0);
        p.size = size;
        p.color = color;
        p.lifetime = 5.0f;
        p.startLifetime = 5.0f;
        p.randomSeed = 1;
        return p;
    }

    std::vector<RecordedChunk>& Chunks()
    {
        m_Recording->GetDynamicVBO();
        return m_Recording->recording->chunks;
    }
    const GfxDeviceStats::Counters& Counters() { return Device().GetFrameStats().counters; }

    // One frame through the renderer scene and the cameras; the chunks and counters start empty.
    void RenderFrame()
    {
        Chunks().clear();
        Device().GetFrameStats().ClearCounters();
        RendererSceneSendVisibilityChanges();
        UpdateAllRenderers();
        RenderCameras();
    }

    // The vertices of a recorded quad chunk.
    static std::vector<ParticleVertex> Vertices(const RecordedChunk& chunk)
    {
        std::vector<ParticleVertex> out(chunk.vertices);
        if (!out.empty())
            std::memcpy(out.data(), chunk.vertexBytes.data(), std::min(chunk.vertexBytes.size(), out.size() * sizeof(ParticleVertex)));
        return out;
    }

    Pixel ReadPixel(int x, int y)
    {
        std::uint8_t rgba[4] = {};
        EXPECT_TRUE(Device().ReadScreenPixels(x, y, 1, 1, rgba));
        return Pixel{ rgba[0], rgba[1], rgba[2] };
    }
    // Lit pixels (any channel above 64) along a row and a column.
    int LitInRow(int y)
    {
        std::vector<std::uint8_t> rgba(64 * 4);
        EXPECT_TRUE(Device().ReadScreenPixels(0, y, 64, 1, rgba.data()));
        int lit = 0;
        for (int x = 0; x < 64; ++x)
            lit += (rgba[x * 4] > 64 || rgba[x * 4 + 1] > 64 || rgba[x * 4 + 2] > 64) ? 1 : 0;
        return lit;
    }
    int LitInColumn(int x)
    {
        int lit = 0;
        for (int y = 0; y < 48; ++y)
        {
            const Pixel p = ReadPixel(x, y);
            lit += (p.r > 64 || p.g > 64 || p.b > 64) ? 1 : 0;
        }
        return lit;
    }

    std::optional<ParticleTestScene> m_Scene;
    RecordingDevice* m_Recording = nullptr;
    Material* m_Material = nullptr;
    std::vector<GameObject*> m_Objects;
};
} // namespace particledraw
