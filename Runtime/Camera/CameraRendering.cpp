// The per-camera rendering sequence (cull, targets and matrices, the shader values a camera
// publishes, the hand-off to the render loop) and the camera utilities shared by rendering code.

#include <cmath>
#include <cstring>
#include <ctime>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ServiceSlots.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderLoopTypes.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "External/tintcraft/Library/Pass.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/IntermediateRenderer/IntermediateRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Utilities/LogAssert.h"


namespace
{
    // Built-in vector slots looked up by name once.
    struct CameraVectorSlots
    {
        int time, sinTime, cosTime, piTime, deltaTime, colorSpaceGrey, clipPlanes0;
        CameraVectorSlots()
        {
            // The name table is set up before the lookups below search it.
            BuiltinShaderParamNames::Init();
            time = Find("_Time");
            sinTime = Find("_SinTime");
            cosTime = Find("_CosTime");
            piTime = Find("_PiTime");
            deltaTime = Find("orvel_DeltaTime");
            colorSpaceGrey = Find("orvel_ColorSpaceGrey");
            clipPlanes0 = Find("orvel_CameraWorldClipPlanes0");
        }
        static int Find(const char* name)
        {
            // Starts at -1, so a lookup that writes nothing gives a slot that SetVector ignores.
            int index = -1;
            FindBuiltinVectorParam(name, &index);
            return index;
        }
    };

    const CameraVectorSlots& VectorSlots()
    {
        // Built on the first call rather than at static initialization, and reused from then on.
        static const CameraVectorSlots slots;
        return slots;
    }

    void SetVector(GfxDevice& device, int slot, float x, float y, float z, float w)
    {
        // Drops slots outside the built-in range, including the -1 of a name that was not found,
        // so callers need no test of their own.
        if (slot >= 0 && slot < kShaderVecCount)
            device.GetBuiltinParamValues().SetVectorParam(slot, Vector4f(x, y, z, w));
    }

    float ClampDelta(float value)
    {
        // Holding the value between 0.005 and 0.2 keeps its reciprocal between 5 and 200. A delta
        // of zero becomes 0.005, so SetCameraShaderProps can divide by the result.
        if (value < 0.005f)
            value = 0.005f;
        return value > 0.2f ? 0.2f : value;
    }

    std::uint64_t MonotonicNanoseconds()
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        // The seconds are widened to 64 bits before the multiplication, so the product does not
        // overflow a narrower time type.
        return std::uint64_t(now.tv_sec) * 1000000000ull + std::uint64_t(now.tv_nsec);
    }

    Transform* TransformOf(const Camera& camera)
    {
        GameObject* gameObject = camera.GetGameObjectPtr();
        return gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryComponentExactClassID(ClassID(Transform)))
                                     : nullptr;
    }

    // Plain "OnPreCull", "OnPreRender", "OnPostRender" to the camera's game object.
    void SendToCamera(Camera& camera, const MessageIdentifier& message)
    {
        MessagePayload none;
        camera.SendMessageAny(message, none);
    }

    bool RenderTexturesSupported()
    {
        return RenderTexture::IsSupported();
    }

    // Takes the pointer by reference and nulls it, so a second release of the same slot does
    // nothing.
    void ReleaseToPool(RenderTexture*& texture)
    {
        if (texture != nullptr)
            if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
                pool->Release(texture);
        texture = nullptr;
    }

    int QualityAntiAliasing()
    {
        const QualitySettings* quality = GetQualitySettings();
        return quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
    }

    Shader* FindSupportedShader(const char* name)
    {
        ScriptMapper* mapper = GetScriptMapper();
        Shader* shader = mapper != nullptr ? mapper->LookupShader(name) : nullptr;
        // An unsupported shader counts as a missing one, which leaves callers a single null test.
        return shader != nullptr && shader->IsSupported() ? shader : nullptr;
    }

    // Running total of the time spent in ClearWithScissor's clears; nothing here resets it.
    std::uint64_t gClearTimeNanoseconds = 0;
}

// --- Culling and rendering ------------------------------------------------------------------------

void Camera::CullDefault()
{
    Cull(*this, *this, false, m_OcclusionCulling);
}

void Camera::Cull(Camera& camera, Camera& parameterCamera, bool force, bool useOcclusion)
{
    // Emptied before any early return, so a camera that fails a check below draws nothing instead
    // of the nodes of its previous cull.
    camera.m_VisibleNodes.clear();
    if (!camera.IsValidToRender())
        return;
    SendToCamera(camera, kPreCull);
    // The handler may have made the camera invalid (or destroyed its settings' sense).
    if (!camera.IsValidToRender())
        return;
    CullingParameters parameters;
    // Any field that the calculation leaves alone then reads as zero.
    std::memset(&parameters, 0, sizeof(parameters));
    parameterCamera.CalculateCullingParameters(parameters, useOcclusion);
    const bool active = camera.IsActive();
    // This comes to force, or active and enabled together. CullDefault passes false for force, so
    // a camera disabled by its own pre-cull handler ends with no visible nodes.
    const bool cull = (active && (camera.GetEnabled() || force)) || (!active && force);
    if (!cull || GetRendererScenePtr() == nullptr)
        return;
    // Created on the first cull that gets this far and kept on the camera for later ones.
    if (camera.m_CullingContext == nullptr)
        camera.m_CullingContext = NewSceneCullingContext();
    CullScene(*camera.m_CullingContext, parameters, &camera.m_IntermediateRenderers, camera.m_VisibleNodes);
}

// Tells whether a replacement shader is in use. A shader passed in wins and keeps its own tag;
// otherwise the camera's stored shader and tag are put into the two references.
bool Camera::ResolveReplacement(Shader*& shader, const char*& tag)
{
    if (shader != nullptr)
        return true;
    // The stored shader is held by instance ID, so one that has since been destroyed resolves to
    // null and the camera renders without replacement.
    shader = reinterpret_cast<Shader*>(ResolveLiveObjectOfClass(m_ReplacementShader.instanceID, ClassID(Shader)));
    // Points into the camera's own string, not at a copy, so it is valid only while
    // m_ReplacementTag is unchanged.
    tag = m_ReplacementTag.c_str();
    return shader != nullptr;
}

void Camera::Render(int flags, Shader* replacementShader, const char* replacementTag)
{
    if (!IsValidToRender())
        return;
    // A script called during the render can ask the same camera to render again. Going on would
    // overwrite the targets, the nodes and the temporary textures that the outer call still uses.
    if (m_IsRendering)
    {
        WarningStringObject("Attempting to render from a camera that is currently rendering. Create a copy of the "
                            "camera (Camear.CopyFrom) if you wish to do this.", this);
        return;
    }
    m_IsRendering = true;
    // Remembered before ResolveReplacement may fill the pointer in. A shader given by the caller
    // suppresses the pre-render and post-render messages and the GUI layer; one stored on the
    // camera keeps them but, like a given one, suppresses flares and OnRenderObject.
    const bool replacementGiven = replacementShader != nullptr;
    const char* tag = replacementTag != nullptr ? replacementTag : "";
    const bool replacementInUse = ResolveReplacement(replacementShader, tag);

    const Vector3f position = GetPosition();
    const TimeManager* time = GetTimeManager();
    const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
    // The distance is measured since this camera's last render. A move of 0.5 units at an inverse
    // delta of 60 gives a speed of 30; without a time manager the velocity is zero.
    m_Velocity = (position - m_LastPosition) * inverseDelta;
    m_LastPosition = position;

    // Set here as well as in the registry's pass, so that a Render called directly also makes this
    // camera the current one.
    CameraRegistry* registry = GetCameraRegistryPtr();
    if (registry != nullptr)
        registry->SetCurrentCamera(this);

    // Callbacks from here to the end of the render may destroy renderers this camera's visible
    // nodes still point at; the scene records them for the loops to step over.
    RendererScene* scene = GetRendererScenePtr();
    if (scene != nullptr)
    {
        // Must be paired with the EndRender below. No return may be added between the two, or the
        // scene would stay in its rendering state.
        scene->BeginRender();
        m_RemovalsBeforeRender = scene->GetRemovedDuringRenderCount();
    }

    // Depth textures come first because the main pass may sample them. Their passes run
    // PrepareTargetsAndMatrices with no flags and change the active target, so the full
    // preparation has to follow them.
    RenderDepthTextures();
    PrepareTargetsAndMatrices(flags | kPrepareImageFilters);
    RunRenderLoop(replacementGiven, replacementShader, tag);

    // Asked again because handlers run by the render loop step may have disabled the camera.
    if ((flags & kRenderFlagForce) != 0 || GetEnabled())
    {
        // Flares of the cameras entered in the flare manager, then scripts' "OnRenderObject".
        if (!replacementInUse)
            if (FlareManager* flares = GetFlareManagerIfExists())
                flares->RenderFlares();
        if (!replacementInUse && registry != nullptr)
            registry->CallOnRenderObject();
        // Image filters run after flares and OnRenderObject, so what those draw into a filter
        // texture is filtered too. The GUI layer comes later and is not.
        if (m_RenderLoop != nullptr)
            RunImageFilterStep(*m_RenderLoop, GetTargetTexture(), false);
    }
    // From here on the camera's own target is the current one; a filter texture used during the
    // loop is about to be released.
    m_CurrentTargetTexture = GetTargetTexture();
    m_IsRendering = false;
    if (scene != nullptr)
        scene->EndRender();
    // A shader given by the caller also counts as in use, so the last test holds exactly when the
    // caller gave none.
    if (((flags & kRenderFlagForce) != 0 || GetEnabled()) && (!replacementGiven || !replacementInUse))
        RenderGUILayer();

    // Cleanup waits until the GUI layer has drawn, since drawing up to that point may still read
    // the intermediate renderers and the temporary, depth and grab textures.
    IntermediateRenderers::Clear(m_IntermediateRenderers, 0);
    if (m_RenderLoop != nullptr)
        CameraRenderLoopReleaseTemporaryTextures(*m_RenderLoop);
    ReleaseDepthTextures();
    Tintcraft::ReleaseGrabTextures();
    // Filters that did not run (a disabled camera) still hand their textures back.
    if (m_RenderLoop != nullptr)
        m_RenderLoop->imageFilters.ReleaseTextures();
}

void Camera::AddImageFilter(Object* component, ImageFilterCallback callback, bool transformsToLDR, bool afterOpaque)
{
    // Without a render loop there is no list to hold the filter, and the request is dropped.
    if (m_RenderLoop != nullptr)
        m_RenderLoop->imageFilters.Add(ImageFilter{ component, callback, transformsToLDR, afterOpaque });
}

void Camera::RemoveImageFilter(Object* component, ImageFilterCallback callback)
{
    // The component and the callback together identify the filter to remove.
    if (m_RenderLoop != nullptr)
        m_RenderLoop->imageFilters.Remove(component, callback);
}

ImageFilters* Camera::GetImageFilters() const
{
    return m_RenderLoop != nullptr ? &m_RenderLoop->imageFilters : nullptr;
}

int Camera::GetImageEffectAntiAliasing() const
{
    // Only a target texture's own sample count matters here. Screen cameras, devices without
    // multisampling and path 2 all get 1, which means a single sample.
    const RenderTexture* target = GetTargetTexture();
    if (target != nullptr && GetGraphicsCaps().hasMultiSample && GetRenderingPath() != 2)
        return target->GetAntiAliasing();
    return 1;
}

void Camera::RenderGUILayer()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    // The lookup accepts classes derived from GUILayer as well.
    GUILayer* layer = static_cast<GUILayer*>(gameObject->QueryComponentDerivedFrom(ClassID(GUILayer)));
    if (layer != nullptr && layer->GetEnabled())
        layer->Render();
}

void Camera::RunRenderLoop(bool replacementGiven, Shader* replacementShader, const char* replacementTag)
{
    // Checked again because the camera may have changed since Render began.
    if (!IsValidToRender())
        return;
    if (!replacementGiven)
        SendToCamera(*this, kPreRender);
    // Draws whatever nodes the last Cull left; neither this method nor Render culls, so a caller
    // has to call Cull first.
    if (m_RenderLoop != nullptr)
        DoRenderLoop(*m_RenderLoop, GetRenderingPath(), m_VisibleNodes.data(), m_VisibleNodes.size(), false,
            replacementShader, replacementTag != nullptr ? replacementTag : "");
    if (!replacementGiven)
        SendToCamera(*this, kPostRender);
    // Resets the transform flags, so that flares and script drawing after the loop do not inherit
    // those of the last node drawn.
    if (GfxDevice* device = GetGfxDevice())
        device->SetTransformFlags(0, false);
}

int Camera::GetRenderingPath() const
{
    // A value of -1 defers to the player settings, and to path 1 when there are none.
    int path = m_RenderingPath;
    if (path == -1)
    {
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        path = settings != nullptr ? settings->m_RenderingPath : 1;
    }
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Light pre-pass needs device support, a perspective camera and render textures.
    const bool prePassPossible = caps.hasPrePassRenderLoop && !m_Orthographic && RenderTexturesSupported();
    // Path 2 falls back the same way as path 1 when it is not possible. An orthographic camera set
    // to 2 gets path 1 on a device with shader level 20 or more and forward support, and path 0
    // otherwise.
    if (path == 1 || (path == 2 && !prePassPossible))
    {
        if (caps.shaderLevel < 20)
            return 0;
        return caps.supportsForwardPath ? 1 : 0;
    }
    return path;
}

bool Camera::IsHDRActive() const
{
    if (!m_HDR)
        return false;
    GfxDevice* device = GetGfxDevice();
    if (device == nullptr || !RenderTexturesSupported())
        return false;
    const int format = device->DefaultHdrTargetFormat();
    // The range test has to come first, because the format is used as an index into the capability
    // array.
    if (format < 0 || format >= kRTFormatCount || !GetGraphicsCaps().supportsRenderTextureFormat[format])
        return false;
    // With quality anti-aliasing at 4, a camera on path 1 does without HDR, while one on path 2
    // keeps it.
    return QualityAntiAliasing() == 0 || GetRenderingPath() == 2;
}

bool Camera::NeedsIntermediateTexture() const
{
    if (GetRenderingPath() == 2)
        return true;
    // On the other paths only filters that run after the opaque pass call for an intermediate
    // texture, and even they do not while quality multisampling is on.
    if (GetGraphicsCaps().hasMultiSample && QualityAntiAliasing() > 1)
        return false;
    return m_RenderLoop != nullptr && !m_RenderLoop->imageFilters.opaqueFilters.empty();
}

bool Camera::UsesBackBufferDirectly(bool needsIntermediate) const
{
    // A camera that needs an intermediate texture, or has a target of its own, never draws
    // straight to the back buffer.
    if (needsIntermediate || HasTargetTexture() || m_TargetColorSurface != nullptr)
        return false;
    const QualitySettings* quality = GetQualitySettings();
    if (GetGraphicsCaps().hasMultiSample && quality != nullptr && quality->GetCurrent().antiAliasing > 1)
        return true;
    // Clear modes other than skybox and solid colour keep what earlier cameras drew. Such a camera
    // must draw over the back buffer itself, since an off-screen texture would not hold that
    // image.
    return m_ClearFlags != kSkybox && m_ClearFlags != kSolidColor;
}

void Camera::PrepareTargetsAndMatrices(int flags)
{
    // Stored once per preparation, so that GetCurrentCameraView and the filter textures below go
    // by the same answer.
    m_HDRThisRender = IsHDRActive();
    const bool intermediate = NeedsIntermediateTexture();
    ImageFilters* filters = GetImageFilters();
    // The depth passes call in with no flags and must not set up the filter textures; only Render
    // asks for that.
    if ((flags & kPrepareImageFilters) != 0 && filters != nullptr)
        filters->PrepareTextures(intermediate, m_HDRThisRender, GetImageEffectAntiAliasing());
    // The target is picked in order: a filter texture, then the camera's target texture. Null
    // stands for the target surfaces, or for drawing straight to the back buffer.
    m_CurrentTargetTexture = nullptr;
    if (!UsesBackBufferDirectly(intermediate))
    {
        if (filters != nullptr)
            m_CurrentTargetTexture = (flags & kPrepareFiltersCurrentTarget) != 0 ? filters->currentTarget : filters->textureA;
        if (m_CurrentTargetTexture == nullptr)
            m_CurrentTargetTexture = GetTargetTexture();
    }

    CameraRegistry* registry = GetCameraRegistryPtr();
    // Recorded in the registry even when there is no device, as the return for a missing device
    // comes after it.
    const RectInt viewport = RectfToRectInt(GetPixelViewport(false));
    if (registry != nullptr)
        registry->SetCurrentViewport(viewport);

    GfxDevice* device = GetGfxDevice();
    if (device == nullptr)
        return;
    if ((flags & kPrepareSetTarget) != 0)
    {
        RenderTexture* texture = m_CurrentTargetTexture;
        // A texture that cannot be created is given up here, and the camera's target surfaces are
        // used in its place.
        if (texture != nullptr && !texture->IsCreated() && (!RenderTexturesSupported() || !texture->Create()))
            texture = nullptr;
        RenderSurfaceHandle color = nullptr;
        RenderSurfaceHandle depth = nullptr;
        int face = -1;
        if (texture != nullptr)
        {
            color = texture->GetColorSurfaceHandle();
            depth = texture->GetDepthSurfaceHandle();
            // A face is passed on only for a texture of dimension 4; any other gets -1.
            face = texture->GetDimension() == 4 ? m_TargetCubeFace : -1;
        }
        else
        {
            color = m_TargetColorSurface;
            depth = m_TargetDepthSurface;
            m_CurrentTargetTexture = m_TargetBuffersTexture;
        }
        // The size stays 0 by 0 when there is no colour surface to ask.
        std::int32_t width = 0, height = 0;
        if (color != nullptr)
            device->GetSurfaceSize(color, width, height);
        RenderTexture::SetActive(1, &color, depth, m_CurrentTargetTexture, width, height, face, 0);
        // Chosen after the branches above, because the fallback may have replaced
        // m_CurrentTargetTexture. Texture targets use the render-target rectangle, the rest the
        // camera's pixel viewport.
        const RectInt rect = m_CurrentTargetTexture != nullptr ? RectfToRectInt(GetRenderTargetRect()) : viewport;
        const RectInt flipped = ConvertViewportToScreenOrigin(rect);
        device->SetViewport(flipped.x, flipped.y, flipped.width, flipped.height);
    }
    // Both matrices must be on the device before SetCameraShaderProps, which derives the frustum
    // planes by reading them back.
    device->SetProjectionMatrix(GetProjectionMatrix());
    device->SetViewMatrix(GetWorldToCameraMatrix());
    SetCameraShaderProps();
}

void Camera::SetCameraShaderProps()
{
    GfxDevice* device = GetGfxDevice();
    if (device == nullptr)
        return;
    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    const CameraVectorSlots& slots = VectorSlots();

    const Vector3f position = GetPosition();
    values.SetVectorParam(kShaderVecWorldSpaceCameraPos, Vector4f(position.x, position.y, position.z, 0.0f));

    // Both stay identity when the camera has no transform. The transform's scale is left out, so
    // scaling the camera's object does not stretch the view.
    Matrix4x4f cameraToWorld = Matrix4x4f::identity;
    Matrix4x4f worldToCamera = Matrix4x4f::identity;
    if (Transform* transform = TransformOf(*this))
    {
        transform->GetLocalToWorldMatrixNoScale(cameraToWorld);
        transform->GetWorldToLocalMatrixNoScale(worldToCamera);
    }
    values.GetMatrixParam(kShaderMatWorldToCamera) = worldToCamera;
    values.GetMatrixParam(kShaderMatCameraToWorld) = cameraToWorld;

    if (Tintcraft::PropertySheet* global = Tintcraft::GetGlobalProperties())
    {
        // Keeps the camera's rotation, drops its position and flips Y. An unrotated camera gives a
        // diagonal of 1, -1, 1, 1 wherever it stands.
        Matrix4x4f reflection = cameraToWorld;
        reflection.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
        Matrix4x4f flipY;
        flipY.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
        reflection *= flipY;
        const std::int32_t kReflection = FastPropertyName::Intern("_Reflection");
        global->SetFloatArray(kReflection, 16, reflection.GetPtr());
    }

    // Reads the projection and view back from the device, so it works on the matrices set just
    // before this method was called.
    UpdateDeviceFrustumPlanes();

    const TimeManager* time = GetTimeManager();
    // Counts from the level load, and stays at zero without a time manager. At t = 2 the time
    // vector is 0.1, 2, 4, 6.
    const float t = time != nullptr ? float(time->GetTimeSinceLevelLoad()) : 0.0f;
    SetVector(*device, slots.time, t / 20.0f, t, 2.0f * t, 3.0f * t);
    SetVector(*device, slots.sinTime, std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t));
    SetVector(*device, slots.cosTime, std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t));
    const float pi = 3.14159265358979323846f;
    // Each multiple is wrapped below pi. At t = 4 the first two components are 4 - pi, about
    // 0.858, and 8 - 2 pi, about 1.717.
    SetVector(*device, slots.piTime, std::fmod(t, pi), std::fmod(2.0f * t, pi), std::fmod(3.0f * t, pi),
        std::fmod(4.0f * t, pi));
    // A frame of 1/60 second sends about 0.0167 and 60. A stall of one second is cut to 0.2 and 5,
    // so effects driven by these values do not jump.
    const float d = ClampDelta(time != nullptr ? time->GetDeltaTime() : 0.0f);
    const float s = ClampDelta(time != nullptr ? time->GetSmoothDeltaTime() : 0.0f);
    SetVector(*device, slots.deltaTime, d, 1.0f / d, s, 1.0f / s);

    const float nearPlane = GetProjectionNear();
    const float farPlane = GetProjectionFar();
    // The sign in x tells shaders whether the device flips render textures; y, z and w are near,
    // far and 1 / far.
    values.SetVectorParam(kShaderVecProjectionParams,
        Vector4f(device->GetRenderTextureFlip() ? -1.0f : 1.0f, nearPlane, farPlane, 1.0f / farPlane));
    const Rectf viewport = GetPixelViewport(true);
    // The last two components are one plus the size of a pixel: a viewport 1000 wide and 500 high
    // gives 1.001 and 1.002.
    values.SetVectorParam(kShaderVecScreenParams,
        Vector4f(viewport.width, viewport.height, 1.0f + 1.0f / viewport.width, 1.0f + 1.0f / viewport.height));
    // These let a shader turn a depth d from 0 to 1 into distance. With near 1 and far 100 the
    // vector is -99, 100, -0.99, 1: 1 / (z * d + w) gives 1 at d = 0 and 100 at d = 1, and 1 / (x
    // * d + y) gives the same distance as a fraction of far.
    const float ratio = farPlane / nearPlane;
    values.SetVectorParam(kShaderVecZBufferParams, Vector4f(1.0f - ratio, ratio, (1.0f - ratio) / farPlane, ratio / farPlane));
    // In colour space 1 the grey comes to about 0.214, which is sRGB 0.5 in linear light. Alpha is
    // 0.5 in both cases.
    const float grey = GetActiveColorSpace() == 1 ? std::pow(0.52606636f, 2.4f) : 0.5f;
    SetVector(*device, slots.colorSpaceGrey, grey, grey, grey, 0.5f);
}

void Camera::RenderDepthTextures()
{
    const int softKeyword = ShaderKeywords::GetKeywordIndex("SOFTPARTICLES_ON");
    // The keyword is global and may still be on from the previous camera, so it is cleared before
    // this camera decides.
    gShaderKeywords.Disable(softKeyword);
    UInt32 mode = m_DepthTextureMode;
    const int path = GetRenderingPath();
    const QualitySettings* quality = GetQualitySettings();
    const bool soft = quality != nullptr && quality->GetCurrent().softParticles;
    if (soft && path == 2)
        gShaderKeywords.Enable(softKeyword);
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (path == 2)
    {
        // In the mode, bit 1 asks for the depth texture and bit 2 for depth with normals. On path
        // 2 a mode of 3 becomes 0 with native depth textures, and nothing is rendered here;
        // without them it becomes 1.
        if (!caps.hasNativeDepthTexture)
            mode |= 1u;
        else
            mode &= ~1u;
        mode &= ~2u;
    }
    if (mode == 0 || caps.shaderLevel < 20 || !RenderTexturesSupported() ||
        !caps.supportsRenderTextureFormat[kRTFormatDepth])
        return;
    // Off path 2, soft particles are switched on only once it is known that a depth texture is
    // wanted and supported, since they read it.
    if (soft && (mode & 1u) != 0)
        gShaderKeywords.Enable(softKeyword);
    if (!IsValidToRender())
        return;
    // Interned at each use: the shader runtime's name table may have been rebuilt since.
    const std::int32_t kDepthName = FastPropertyName::Intern("_CameraDepthTexture");
    const std::int32_t kDepthNormalsName = FastPropertyName::Intern("_CameraDepthNormalsTexture");
    if ((mode & 1u) != 0)
        RenderDepthTexture(m_DepthTexture, kRTFormatDepth, GetDepthTextureShader(), ColorRGBAf(1, 1, 1, 1), kDepthName);
    if ((mode & 2u) != 0)
        RenderDepthTexture(m_DepthNormalsTexture, kRTFormatARGB32, GetDepthNormalTextureShader(),
            ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f), kDepthNormalsName);
    // The passes above left their own texture active, so the camera's current target is made
    // active again.
    if ((mode & 3u) != 0)
        RenderTexture::SetActiveTexture(m_CurrentTargetTexture);
}

void Camera::RenderDepthTexture(RenderTexture*& slot, int format, Shader* shader, const ColorRGBAf& clearColor,
    std::int32_t property)
{
    // Hands back a texture left from an earlier render before the slot is filled again.
    ReleaseToPool(slot);
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    GfxDevice* device = GetGfxDevice();
    if (shader != nullptr && pool != nullptr && device != nullptr)
        slot = pool->Acquire(-1, -1, 2, format, 0, TempRenderTexturePool::kLinear, 1);
    // A pass that produces nothing leaves no stale texture (already back in the pool) behind.
    if (slot != nullptr)
        RenderTexture::SetActiveTexture(slot);
    // One test covers a missing shader, pool or device, a texture that was not created and an
    // activation that did not take. In each case the slot is emptied and the global property set
    // to null, so shaders do not sample a texture that belongs to the pool again.
    if (slot == nullptr || !slot->IsCreated() || RenderTexture::GetActive() != slot)
    {
        ReleaseToPool(slot);
        SetGlobalShaderTexture(nullptr, property);
        return;
    }
    const float color[4] = { clearColor.r, clearColor.g, clearColor.b, clearColor.a };
    // The clear comes before the viewport or the matrices are touched, while the new texture is
    // the active target. Pixels that no node covers keep this colour.
    device->Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, color, 1.0f, 0);
    // With no flags this sets only the matrices and the camera's shader values; the target is left
    // alone, so the slot stays active for the draw below.
    PrepareTargetsAndMatrices(0);
    if (m_RenderLoop != nullptr)
        RenderNodesWithReplacement(*m_RenderLoop, m_VisibleNodes.data(), m_VisibleNodes.size(), *shader, "RenderType");
    device->SetTransformFlags(0, false);
    // Published last, when the texture holds its final contents.
    SetGlobalShaderTexture(slot, property);
}

void Camera::ReleaseDepthTextures()
{
    ReleaseToPool(m_DepthTexture);
    ReleaseToPool(m_DepthNormalsTexture);
}

Shader* Camera::GetDepthTextureShader()
{
    // A null result sends RenderDepthTexture down its failure path, so the missing pass needs no
    // handling in the caller.
    return FindSupportedShader("Hidden/Camera-DepthTexture");
}

Shader* Camera::GetDepthNormalTextureShader()
{
    return FindSupportedShader("Hidden/Camera-DepthNormalTexture");
}

namespace
{
    // The cube of the skybox, faces +Z, -Z, +X, -X, +Y, -Y, each corner with its (u, v).
    const float kSkyboxFaces[6][4][3] = {
        { { -1, 1, 1 }, { 1, 1, 1 }, { 1, -1, 1 }, { -1, -1, 1 } },
        { { 1, 1, -1 }, { -1, 1, -1 }, { -1, -1, -1 }, { 1, -1, -1 } },
        { { 1, 1, 1 }, { 1, 1, -1 }, { 1, -1, -1 }, { 1, -1, 1 } },
        { { -1, 1, -1 }, { -1, 1, 1 }, { -1, -1, 1 }, { -1, -1, -1 } },
        { { -1, 1, -1 }, { 1, 1, -1 }, { 1, 1, 1 }, { -1, 1, 1 } },
        { { -1, -1, 1 }, { 1, -1, 1 }, { 1, -1, -1 }, { -1, -1, -1 } },
    };
    // Follows the corner order of kSkyboxFaces: on the +Z face the first corner, (-1, 1, 1), gets
    // (0, 1), the top left.
    const float kSkyboxUV[4][2] = { { 0, 1 }, { 1, 1 }, { 1, 0 }, { 0, 0 } };
    const int kQuadTopology = 2;

    void DrawSkyboxFace(GfxDevice& device, int face, bool cubeDirections)
    {
        device.ImmBegin(kQuadTopology);
        for (int corner = 0; corner < 4; ++corner)
        {
            // The texture coordinate is set before its vertex because immediate drawing takes the
            // current coordinate when the vertex is issued.
            const float* p = kSkyboxFaces[face][corner];
            if (cubeDirections)
                device.ImmTexCoordAll(p[0], p[1], p[2]);
            else
                device.ImmTexCoordAll(kSkyboxUV[corner][0], kSkyboxUV[corner][1], 0.0f);
            device.ImmVertex(p[0], p[1], p[2]);
        }
        device.ImmEnd();
    }
}

Material* Camera::GetSkyboxMaterial() const
{
    // No skybox component class exists in this engine: the scene's render settings decide.
    const RenderSettings* settings = GetRenderSettings();
    // Null when there are no render settings or no material is assigned; ClearWithSkybox then
    // draws nothing.
    return settings != nullptr ? settings->GetSkyboxMaterial().GetObject() : nullptr;
}

int Camera::ClearWithSkybox()
{
    if (m_ClearFlags == kSkybox)
        if (Material* material = GetSkyboxMaterial())
            RenderSkybox(material);
    // Returns the camera's clear mode whether or not a skybox was drawn, so kSkybox does not mean
    // that a material was found.
    return int(m_ClearFlags);
}

void Camera::RenderSkybox(Material* material)
{
    GfxDevice* device = GetGfxDevice();
    if (material == nullptr || device == nullptr)
        return;
    // Puts the world, view and projection matrices back on each way out, including the return
    // after the six-pass case. The view matrix is not set here; the camera's must already be on
    // the device.
    MatrixSaver saver;
    // Taken at a hundredth of the camera's near distance, so 0.3 becomes 0.003.
    const float nearPlane = 0.01f * m_NearClip;
    Matrix4x4f projection = Matrix4x4f::identity;
    if (!m_Orthographic)
        CalculateProjectionMatrixWithNear(nearPlane, projection);
    // A far plane at infinity.
    projection.Get(2, 2) = -0.999999f;
    // For a perspective camera, depth after the divide is 0.999999 - 1.999999 * near / distance:
    // -1 at the near plane and 0.999999 at an endless distance. It never reaches 1, so the cube is
    // not cut off however large it is.
    projection.Get(3, 2) = -1.0f;
    projection.Get(2, 3) = -1.999999f * nearPlane;
    Matrix4x4f world;
    // The cube reaches ten times the far distance on each side and is centred on the camera, so
    // moving the camera never brings it closer to a wall. A far clip of 1000 gives 10000.
    world.SetScale(Vector3f(10.0f * m_FarClip, 10.0f * m_FarClip, 10.0f * m_FarClip));
    world.SetPosition(GetPosition());
    device->SetWorldMatrix(world);
    device->SetProjectionMatrix(projection);
    const int passes = material->GetPassCount();
    // Six passes are taken as one texture for each face, pass 0 for +Z through pass 5 for -Y. Any
    // other count is taken as a cube-map material.
    if (passes == 6)
    {
        // One pass per face, with the face's own texture coordinates.
        for (int face = 0; face < 6; ++face)
            if (material->ApplyPass(face) != nullptr)
                DrawSkyboxFace(*device, face, false);
        return;
    }
    // Every pass over the whole cube, the positions as cube-map directions.
    for (int pass = 0; pass < passes; ++pass)
    {
        if (material->ApplyPass(pass) == nullptr)
            continue;
        for (int face = 0; face < 6; ++face)
            DrawSkyboxFace(*device, face, true);
    }
}

// --- Camera utilities ------------------------------------------------------------------------------

RectInt RectfToRectInt(const Rectf& rect)
{
    RectInt out;
    // Positions round to the nearest integer with halves going up: 10.5 gives 11 and -0.5 gives 0.
    // A plain cast would pull negative positions towards zero.
    out.x = int(std::floor(rect.x + 0.5f));
    out.y = int(std::floor(rect.y + 0.5f));
    // Sizes are rounded by truncation after adding a half, and must not be negative, since
    // converting a negative float to unsigned is undefined.
    out.width = int(UInt32(rect.width + 0.5f));
    out.height = int(UInt32(rect.height + 0.5f));
    return out;
}

RectInt ConvertViewportToScreenOrigin(const RectInt& rect)
{
    // Both devices of this engine have a bottom-left origin and do not flip render textures.
    return rect;
}

void SetGLViewport(const Rectf& rect)
{
    GfxDevice* device = GetGfxDevice();
    if (device == nullptr)
        return;
    const RectInt r = ConvertViewportToScreenOrigin(RectfToRectInt(rect));
    device->SetViewport(r.x, r.y, r.width, r.height);
}

void OrthoMatrixForRect(const Rectf& rect, Matrix4x4f& out)
{
    // One unit equals one pixel of the rectangle: for 0, 0, 800, 600 the point (400, 300) lands in
    // the centre.
    out.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
}

void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setViewIdentity)
{
    Matrix4x4f projection;
    OrthoMatrixForRect(rect, projection);
    device.SetProjectionMatrix(projection);
    // A caller that has set its own view matrix passes false to keep it.
    if (setViewIdentity)
        device.SetViewMatrix(Matrix4x4f::identity);
}

void LoadFullScreenOrthoMatrix(float nearPlane, float farPlane, bool ignoreHalfPixel)
{
    (void)ignoreHalfPixel;  // neither device of this engine asks for a half-pixel offset
    GfxDevice* device = GetGfxDevice();
    if (device == nullptr)
        return;
    Matrix4x4f projection;
    // Coordinates run from 0 to 1 across the viewport, with (0, 0) at the bottom left.
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, nearPlane, farPlane);
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(Matrix4x4f::identity);
}

void SetupPixelCorrectCoordinates()
{
    GfxDevice* device = GetGfxDevice();
    const CameraRegistry* registry = GetCameraRegistryPtr();
    if (device == nullptr || registry == nullptr)
        return;
    // The viewport and the projection must come from the same rectangle, or one unit would no
    // longer be one pixel.
    const Rectf window = registry->GetWindowRect();
    SetGLViewport(window);
    LoadPixelMatrix(window, *device, true);
}

void ExtractProjectionPlanes(const Matrix4x4f& m, Plane planes[6])
{
    const Vector4f r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
    // A point is inside when -w <= x <= w, and likewise for y and z, so each plane is the last row
    // plus or minus another, in the order left, right, bottom, top, near, far. The normals point
    // inwards: an identity matrix gives (1, 0, 0) with distance 1 for the left plane, which holds
    // for x >= -1.
    const Vector4f sums[6] = { r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2 };
    for (int i = 0; i < 6; ++i)
    {
        const Vector3f normal(sums[i].x, sums[i].y, sums[i].z);
        const float length = Magnitude(normal);
        // The distance is scaled along with the normal, so plane tests give true distances. A zero
        // normal yields a zero plane instead of a division by zero.
        const float inverse = length > 0.0f ? 1.0f / length : 0.0f;
        planes[i] = Plane(normal * inverse, sums[i].w * inverse);
    }
}

void UpdateDeviceFrustumPlanes()
{
    GfxDevice* device = GetGfxDevice();
    if (device == nullptr)
        return;
    // The product is projection times view, so the planes come out in world space.
    Matrix4x4f worldToClip = device->GetProjectionMatrix();
    worldToClip *= device->GetViewMatrix();
    Plane planes[6];
    ExtractProjectionPlanes(worldToClip, planes);
    // The six planes fill consecutive slots from this one. A missing base must stay -1 for each
    // plane, because -1 + i would hit unrelated slots from 0 upwards.
    const int first = VectorSlots().clipPlanes0;
    for (int i = 0; i < 6; ++i)
        SetVector(*device, first < 0 ? -1 : first + i, planes[i].normal.x, planes[i].normal.y, planes[i].normal.z,
            planes[i].distance);
}

bool CameraProject(const Vector3f& world, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
    const Rectf& viewport, Vector3f& out)
{
    const Matrix4x4f& m = worldToClip;
    const float x = m.Get(0, 0) * world.x + m.Get(0, 1) * world.y + m.Get(0, 2) * world.z + m.Get(0, 3);
    const float y = m.Get(1, 0) * world.x + m.Get(1, 1) * world.y + m.Get(1, 2) * world.z + m.Get(1, 3);
    const float w = m.Get(3, 0) * world.x + m.Get(3, 1) * world.y + m.Get(3, 2) * world.z + m.Get(3, 3);
    // A point level with a perspective camera has w near zero and no screen position. A point
    // behind the camera passes this test and returns true with a negative out.z, so callers that
    // care must look at it.
    if (std::fabs(w) <= 1e-7f)
    {
        out = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    // Maps -1 to 1 onto the viewport: with x = 0 and a width of 800, an x / w of 0.5 gives 1.5 *
    // 800 * 0.5 = 600.
    out.x = viewport.x + (x / w + 1.0f) * viewport.width * 0.5f;
    out.y = viewport.y + (y / w + 1.0f) * viewport.height * 0.5f;
    const Vector3f column3 = cameraToWorld.GetAxisZ();
    const Vector3f column4 = cameraToWorld.GetPosition();
    // The camera looks along its negative Z axis, so the negated dot product is the distance in
    // front of it, in world units.
    out.z = -Dot(column3, world - column4);
    return true;
}

bool CameraUnProject(const Vector3f& screen, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
    const Rectf& viewport, Vector3f& out)
{
    // The 0.95 only picks some point on the line through this pixel; the depth asked for in
    // screen.z is applied further down.
    const Vector3f ndc(2.0f * (screen.x - viewport.x) / viewport.width - 1.0f,
        2.0f * (screen.y - viewport.y) / viewport.height - 1.0f, 0.95f);
    const Matrix4x4f& m = clipToWorld;
    const float x = m.Get(0, 0) * ndc.x + m.Get(0, 1) * ndc.y + m.Get(0, 2) * ndc.z + m.Get(0, 3);
    const float y = m.Get(1, 0) * ndc.x + m.Get(1, 1) * ndc.y + m.Get(1, 2) * ndc.z + m.Get(1, 3);
    const float z = m.Get(2, 0) * ndc.x + m.Get(2, 1) * ndc.y + m.Get(2, 2) * ndc.z + m.Get(2, 3);
    const float w = m.Get(3, 0) * ndc.x + m.Get(3, 1) * ndc.y + m.Get(3, 2) * ndc.z + m.Get(3, 3);
    if (std::fabs(w) <= 1e-7f)
    {
        out = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    const Vector3f p(x / w, y / w, z / w);
    const Vector3f cameraPosition = cameraToWorld.GetPosition();
    const Vector3f viewDirection = -cameraToWorld.GetAxisZ();
    // Distance of the picked point along the view direction. It divides screen.z below, so a value
    // near zero is rejected first.
    const float depth = Dot(p - cameraPosition, viewDirection);
    if (std::fabs(depth) < 1e-6f)
    {
        out = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    // A last row of 0, 0, 0, 1 means there is no perspective divide, as with an orthographic
    // projection. With perspective the offset from the camera is scaled: a picked point at depth
    // 20 and a screen.z of 5 give a factor of 0.25. Otherwise the point slides along the view
    // direction by the difference.
    const bool perspective = m.Get(3, 0) != 0.0f || m.Get(3, 1) != 0.0f || m.Get(3, 2) != 0.0f || m.Get(3, 3) != 1.0f;
    if (perspective)
        out = cameraPosition + (p - cameraPosition) * (screen.z / depth);
    else
        out = p + viewDirection * (screen.z - depth);
    return true;
}

void ClearWithScissor(UInt32 clearFlags, const Rectf& rect, const ColorRGBAf& color)
{
    GfxDevice* device = GetGfxDevice();
    if (device == nullptr)
        return;
    const RectInt r = ConvertViewportToScreenOrigin(RectfToRectInt(rect));
    // The scissor confines the clear to the rectangle. It is switched off afterwards, not put back
    // to an earlier rectangle, so a caller with a scissor of its own has to set it again.
    device->SetScissorRect(r.x, r.y, r.width, r.height);
    const float rgba[4] = { color.r, color.g, color.b, color.a };
    const std::uint64_t start = MonotonicNanoseconds();
    device->Clear(clearFlags, rgba, 1.0f, 0);
    // Adds the time the calling thread spent inside Clear, which need not include work the GPU
    // does later.
    gClearTimeNanoseconds += MonotonicNanoseconds() - start;
    device->DisableScissor();
}

std::uint64_t GetAccumulatedClearTime()
{
    return gClearTimeNanoseconds;
}

Rectf GetGUIScreenRect(const Camera* camera)
{
    if (camera != nullptr)
        return camera->GetPixelViewport(true);
    const CameraRegistry* registry = GetCameraRegistryPtr();
    const Rectf window = registry != nullptr ? registry->GetWindowRect() : Rectf();
    // Without a camera the rectangle covers the window but starts at the origin; the window's own
    // position is left out.
    return Rectf(0.0f, 0.0f, window.width, window.height);
}

MatrixSaver::MatrixSaver()
{
    // Without a device nothing is read, and the destructor likewise does nothing if there is none
    // by then.
    if (GfxDevice* device = GetGfxDevice())
    {
        m_World = device->GetWorldMatrix();
        m_View = device->GetViewMatrix();
        m_Projection = device->GetProjectionMatrix();
    }
}

MatrixSaver::~MatrixSaver()
{
    if (GfxDevice* device = GetGfxDevice())
    {
        device->SetWorldMatrix(m_World);
        device->SetViewMatrix(m_View);
        device->SetProjectionMatrix(m_Projection);
        // The frustum planes are derived from the view and projection, so they have to be computed
        // again once both are back.
        UpdateDeviceFrustumPlanes();
    }
}
