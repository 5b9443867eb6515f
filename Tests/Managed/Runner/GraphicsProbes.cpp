#include "Tests/Managed/Runner/GraphicsProbes.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Common/HeadlessDevice.h"

namespace
{
    HeadlessDevice gHeadless;

    // True once the context and the device are up (made on the first call).
    bool Probe_StartHeadlessDevice()
    {
        if (gHeadless.Ready())
            return true;
        if (!gHeadless.Start(64, 48))
            return false;
        CreateGlobalShaderState();
        BuiltinTextures::Init();
        CameraRegistrySetWindowRect(0.0f, 0.0f, 64.0f, 48.0f);
        return true;
    }

    // A material of a shader parsed from the source (no file behind either).
    MonoObject* Probe_NewShaderMaterial(MonoString* source)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemShader, kCreateObjectDefault));
        shader->SetScriptText(ManagedStringToStdString(source));
        shader->AwakeAfterLoad(kDidLoadFromDisk);
        return GetManagedWrapper(Material::CreateForShader(shader, 0));
    }

    // A point-sampled RGBA32 texture of those texels (four bytes each, the bottom row first).
    Texture2D* NewPointTexture(int width, int height, const std::uint8_t* rgba)
    {
        Texture2D* texture = NewObjectWithLabel<Texture2D>(kMemTexture);
        AllocateAndRegisterInstanceID(texture);
        texture->Reset();
        texture->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        if (!texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1))
        {
            DestroySingleObject(texture);
            return nullptr;
        }
        std::copy(rgba, rgba + std::size_t(width) * std::size_t(height) * 4, texture->GetRawImageData());
        texture->SetFilterMode(0);
        texture->UpdateImageData();
        return texture;
    }

    // A 2 x 2 point-sampled checker: texel (0, 0) red, (1, 0) green, (0, 1) blue, (1, 1) white.
    MonoObject* Probe_NewCheckerTexture()
    {
        const std::uint8_t texels[16] = { 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255 };
        return GetManagedWrapper(NewPointTexture(2, 2, texels));
    }

    // A point-sampled texture the test painted: width x height RGBA bytes, the bottom row first;
    // null when the array is not that long.
    MonoObject* Probe_NewPaintedTexture(std::int32_t width, std::int32_t height, MonoArray* rgba)
    {
        if (width <= 0 || height <= 0 || rgba == nullptr ||
            mono_array_length(rgba) != std::size_t(width) * std::size_t(height) * 4)
            return nullptr;
        return GetManagedWrapper(NewPointTexture(width, height, mono_array_addr(rgba, std::uint8_t, 0)));
    }

    // A game object with an orthographic camera of that half height at (0, 0, -10) looking along
    // +z, clearing to the colour.
    MonoObject* Probe_NewOrthographicCamera(float size, ColorRGBAf* background)
    {
        GameObject* go = CreateGameObjectWithComponents("Probe Camera", "Transform", "Camera", static_cast<const char*>(nullptr));
        if (go == nullptr)
            return nullptr;
        go->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -10));
        Camera& camera = *go->QueryComponent<Camera>();
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(size);
        camera.SetClearFlags(2);
        camera.SetBackgroundColor(*background);
        return GetManagedWrapper(go);
    }

    // The rendering part of a frame: visibility changes, pending renderers, the skinning pass, every
    // camera.
    void Probe_RenderFrame()
    {
        if (gHeadless.device == nullptr)
            return;
        gHeadless.device->ClearDrawStats();
        gHeadless.device->BeginFrame();
        RendererSceneSendVisibilityChanges();
        UpdateAllRenderers();
        SkinnedMeshRendererUpdateAll(true);
        RenderCameras();
        gHeadless.device->EndFrame();
    }

    // The draw calls of the last RenderFrame (the device's counters are cleared at its start).
    std::int32_t Probe_LastFrameDrawCalls()
    {
        return gHeadless.device != nullptr ? gHeadless.device->GetFrameStats().counters.drawCalls : -1;
    }

    // The pixel as 0xRRGGBBAA; -1 without a device or outside the surface.
    std::int64_t Probe_ReadPixel(std::int32_t x, std::int32_t y)
    {
        std::uint8_t p[4] = {};
        if (gHeadless.device == nullptr || !gHeadless.device->ReadScreenPixels(x, y, 1, 1, p))
            return -1;
        return (std::int64_t(p[0]) << 24) | (std::int64_t(p[1]) << 16) | (std::int64_t(p[2]) << 8) | std::int64_t(p[3]);
    }

    // The renderer's material list length, and a new length (slots added empty); -1 for an object
    // that is no renderer.
    std::int32_t Probe_MaterialSlotCount(MonoObject* renderer)
    {
        Renderer* native = WrapperToNative<Renderer>(renderer);
        return native != nullptr ? native->GetMaterialCount() : -1;
    }

    void Probe_SetMaterialSlotCount(MonoObject* renderer, std::int32_t count)
    {
        if (Renderer* native = WrapperToNative<Renderer>(renderer))
            native->SetMaterialCount(count);
    }

    // The first object of the class stored in the serialized file at the absolute path, loaded
    // through the persistent manager; null when the file holds none.
    MonoObject* LoadStoredObject(MonoString* path, int classID)
    {
        const std::string file = ManagedStringToStdString(path);
        std::vector<SInt32> localIDs;
        std::vector<int> classIDs;
        // The runner loads no level: the manager is made on first use.
        InitPersistentManager();
        PersistentManager& persistent = GetPersistentManager();
        if (!persistent.GetStoredObjectsAtPath(file, localIDs, classIDs))
            return nullptr;
        for (std::size_t i = 0; i < localIDs.size(); ++i)
            if (classIDs[i] == classID)
                return GetManagedWrapper(PPtrDereference(persistent.GetInstanceIDFromPathAndLocalID(file, localIDs[i])));
        return nullptr;
    }

    MonoObject* Probe_LoadStoredMesh(MonoString* path)
    {
        return LoadStoredObject(path, ClassID(Mesh));
    }

    // The first object of the named class (a text asset, a texture ...) in the stored file.
    MonoObject* Probe_LoadStoredAsset(MonoString* path, MonoString* className)
    {
        const int classID = StringToClassID(ManagedStringToStdString(className));
        return classID >= 0 ? LoadStoredObject(path, classID) : nullptr;
    }
}

void RegisterGraphicsProbes()
{
    mono_add_internal_call("OrvelEngineTests.GraphicsProbe::StartHeadlessDevice", reinterpret_cast<const void*>(&Probe_StartHeadlessDevice));
    mono_add_internal_call("OrvelEngineTests.GraphicsProbe::NewShaderMaterial", reinterpret_cast<const void*>(&Probe_NewShaderMaterial));
    mono_add_internal_call("OrvelEngineTests.GraphicsProbe::NewCheckerTexture", reinterpret_cast<const void*>(&Probe_NewCheckerTexture));
    mono_add_internal_call("OrvelEngineTests.GraphicsProbe::NewPaintedTexture", reinterpret_cast<const void*>(&Probe_NewPaintedTexture));
    mono_add_internal_call("OrvelEngineTests.GraphicsProbe::NewOrthographicCamera", reinterpret_cast<const void*>(&Probe_NewOrthographicCamera));
    mono_add_internal_call("OrvelEngineTests.GraphicsProbe::RenderFrame", reinterpret_cast<const void*>(&Probe_RenderFrame));
    mono_add_internal_call("OrvelEngineTests.GraphicsProbe::ReadPixel", reinterpret_cast<const void*>(&Probe_ReadPixel));
    mono_add_internal_call("OrvelEngineTests.GraphicsProbe::LastFrameDrawCalls", reinterpret_cast<const void*>(&Probe_LastFrameDrawCalls));
    mono_add_internal_call("OrvelEngineTests.GraphicsProbe::MaterialSlotCount", reinterpret_cast<const void*>(&Probe_MaterialSlotCount));
    mono_add_internal_call("OrvelEngineTests.GraphicsProbe::SetMaterialSlotCount", reinterpret_cast<const void*>(&Probe_SetMaterialSlotCount));
    mono_add_internal_call("OrvelEngineTests.GraphicsProbe::LoadStoredMesh", reinterpret_cast<const void*>(&Probe_LoadStoredMesh));
    mono_add_internal_call("OrvelEngineTests.GraphicsProbe::LoadStoredAsset", reinterpret_cast<const void*>(&Probe_LoadStoredAsset));
}

void StopGraphicsProbes()
{
    gHeadless.Stop();
}
