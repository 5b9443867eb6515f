/*
 * Builds a complete renderable scene inside one constructor. Control runs from context to device,
 * then to engine classes, shared mesh, shader and material, and ends with the cube objects and the
 * camera. The context and device steps can fail and return early, and later steps rely on both, so
 * a caller checks Ready() before using the pointers. NewCubeMesh and CubePosition supply the
 * geometry and the layout, and the cubes all share a single mesh and a single material.
 */
#pragma once
// The first-frame benchmark scene: 1 000 unit cubes (scaled by 0.8) with one material in a 40 x 25
// grid, seen by an orthographic camera on a headless context (square unless asked) of the asked OpenGL ES API
// (2: the ES 2.0 device, 1: the ES 1.1 device). One scene per process: the capability record and
// the texture-name map are process-wide.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceShellServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Common/EngineClasses.h"
#include "Tests/Runtime/GfxDevice/HeadlessGLContext.h"

#include <cstring>
#include <memory>
#include <vector>

namespace cubescene
{
const int kCubeCount = 1000;
const int kSurfaceSize = 256;

// Eight corners and 36 indices of a unit cube.
inline const float kCorners[8][3] = { { -0.5f, -0.5f, -0.5f }, { 0.5f, -0.5f, -0.5f }, { 0.5f, 0.5f, -0.5f },
    { -0.5f, 0.5f, -0.5f }, { -0.5f, -0.5f, 0.5f }, { 0.5f, -0.5f, 0.5f }, { 0.5f, 0.5f, 0.5f }, { -0.5f, 0.5f, 0.5f } };
inline const std::uint16_t kIndices[36] = { 0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
    3, 6, 2, 3, 7, 6, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5 };

// Column is i % 40 and row is i / 40, shifted so the grid is centred on the origin: cube 0 lies at
// (-19.5, -12), cube 999 (column 39, row 24) at (19.5, 12).
inline Vector3f CubePosition(int i) { return Vector3f(float(i % 40) - 19.5f, float(i / 40) - 12.0f, 0.0f); }

// A new unit cube mesh with positions, colours and one UV set, as the engine's meshes carry them.
inline Mesh* NewCubeMesh()
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemGeometry, kCreateObjectDefault));
    mesh->Reset();
    mesh->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    const std::uint32_t channels = kVertexChannelMaskVertex | kVertexChannelMaskColor | kVertexChannelMaskTexCoord0;
    mesh->ResizeVertices(8, channels);
    // Colours and UVs keep these defaults, since the loop below writes positions alone.
    mesh->InitChannelsToDefault(0, 8, channels);
    VertexData& data = mesh->GetVertexData();
    // Steps by the channel's stride rather than by 12, the size of three floats, because a vertex
    // may hold other channels between two positions.
    for (int v = 0; v < 8; ++v)
        std::memcpy(data.GetChannelPointer(kVertexChannelVertex) + std::size_t(v) * data.GetChannelStride(kVertexChannelVertex),
            kCorners[v], 12);
    // The size is in bytes: 36 indices of two bytes make 72. The contents are undefined until the
    // copy on the next line.
    mesh->GetIndexBuffer().resize_uninitialized(sizeof(kIndices));
    std::memcpy(mesh->GetIndexBuffer().data(), kIndices, sizeof(kIndices));
    SubMesh sub;
    sub.indexCount = 36;
    mesh->GetSubMeshes().clear();
    mesh->GetSubMeshes().push_back(sub);
    // Needs the index data and the submesh entry from above, as it works out which vertices
    // submesh 0 uses.
    mesh->UpdateSubMeshVertexRange(0);
    mesh->RecalculateLocalBounds();
    mesh->SetChannelsDirty(channels, true);
    return mesh;
}

// Only the context is released with the struct; the other members are plain pointers that it does
// not free.
struct CubeScene
{
    std::unique_ptr<gltest::HeadlessGLContext> context;
    GfxDevice* device = nullptr;
    Mesh* mesh = nullptr;
    Shader* shader = nullptr;
    Material* material = nullptr;
    Camera* camera = nullptr;
    // The cubes in grid order at 0 to 999, then the camera's object at 1000.
    std::vector<GameObject*> objects;

    explicit CubeScene(int api, const char* shaderSource = "Shader \"Bench/Red\" { SubShader { Pass { Color (1,0,0,1) } } }",
        int width = kSurfaceSize, int height = kSurfaceSize)
    {
        context = std::make_unique<gltest::HeadlessGLContext>(api, width, height);
        if (!context->IsValid())
            return;
        // The capability record and shell services are put back to their initial state before the
        // device is created, so nothing set earlier carries over.
        ResetGraphicsCaps();
        GetGfxDeviceShellServices() = GfxDeviceShellServices();
        device = api == 1 ? NewGfxDeviceGLES() : NewGfxDeviceGLES20();
        if (device == nullptr)
            return;
        InstallGfxDevice(device);
        device->SetViewport(0, 0, width, height);
        StartEngineClassesOnce();
        CreateGlobalShaderState();
        CameraRegistrySetWindowRect(0.0f, 0.0f, float(width), float(height));

        mesh = NewCubeMesh();

        shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemShader, kCreateObjectDefault));
        // The source has to be in place before the shader awakes, and the material is made from
        // the shader after that.
        shader->SetScriptText(shaderSource);
        shader->AwakeAfterLoad(kDidLoadFromDisk);
        material = Material::CreateForShader(shader, 0);

        for (int i = 0; i < kCubeCount; ++i)
        {
            // The typed null ends the list of component names.
            GameObject* go = CreateGameObjectWithComponents("Cube", "Transform", "MeshFilter", "MeshRenderer",
                static_cast<const char*>(nullptr));
            go->QueryComponent<Transform>()->SetPosition(CubePosition(i));
            go->QueryComponent<Transform>()->SetLocalScale(Vector3f(0.8f, 0.8f, 0.8f));
            go->QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
            MeshRenderer& renderer = *go->QueryComponent<MeshRenderer>();
            // Makes slot 0 exist before it is assigned.
            renderer.SetMaterialCount(1);
            renderer.SetMaterialAt(material, 0);
            objects.push_back(go);
        }
        GameObject* cameraObject =
            CreateGameObjectWithComponents("Camera", "Transform", "Camera", static_cast<const char*>(nullptr));
        objects.push_back(cameraObject);
        cameraObject->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -10));
        camera = cameraObject->QueryComponent<Camera>();
        camera->SetOrthographic(true);
        // Cube edges reach 19.5 + 0.4 = 19.9 units sideways and 12.4 up, so a half-height of 21
        // keeps the whole grid in a square view.
        camera->SetOrthographicSize(21.0f);
        camera->SetClearFlags(2);
        UpdateAllRenderers();
    }
    CubeScene(const CubeScene&) = delete;
    CubeScene& operator=(const CubeScene&) = delete;

    // The camera is the last pointer to be set, so it stays null after either early return.
    bool Ready() const { return camera != nullptr; }
};
} // namespace cubescene
