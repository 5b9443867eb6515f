// The shadow of one light of the light pre-pass: the light's map, and for a directional light its
// cascades collected into a screen-size texture by the collect-shadows shader (blurred for soft
// shadows), bound for the lighting pass that follows.

#include "Runtime/Camera/Shadows.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/ScreenSpaceShadows.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
    // Gives the current quality level's shadow setting, or 0 when there are no settings;
    // RenderPrePassLightShadows takes 0 as shadows off and then renders no map.
    int QualityShadows()
    {
        const QualitySettings* settings = GetQualitySettings();
        return settings != nullptr ? settings->GetCurrent().shadows : 0;
    }

    // The light buffer and the lighting pass's matrices again.
    void RestoreLightingPass(PrePassLightShadowRequest& request)
    {
        GfxDevice& device = *GetGfxDevice();
        // Without a light buffer the render target stays as it is and just the matrices are put
        // back.
        if (request.lightBuffer != nullptr)
        {
            RenderSurfaceHandle color = request.lightBuffer->GetColorSurfaceHandle();
            RenderTexture::SetActive(1, &color, request.depthSurface, request.lightBuffer, request.width, request.height, -1, 0);
        }
        device.SetViewMatrix(request.view);
        device.SetProjectionMatrix(request.projection);
        // Comes after both matrices are set, because the frustum planes follow from view and
        // projection together.
        UpdateDeviceFrustumPlanes();
        device.SetTransformFlags(0, false);
    }

    // The directional light's cascades in screen space: white where lit.
    RenderTexture* CollectPrePassShadows(PrePassLightShadowRequest& request, RenderTexture* shadowMap)
    {
        GfxDevice& device = *GetGfxDevice();
        TempRenderTexturePool& pool = *GetTempRenderTexturePool();
        Camera& camera = *request.camera;
        RenderTexture* collected = pool.Acquire(-1, -1, 0, kRTFormatARGB32);
        if (collected == nullptr)
            return nullptr;
        RenderTexture::SetActiveTexture(collected);
        // Red 1 means lit to the lighting shader, so if the material's pass can't be applied and
        // no quad is drawn, the returned texture leaves the light unshadowed instead of black.
        const float clearColor[4] = { 1, 0, 1, 0 };
        device.Clear(kGfxClearColor, clearColor, 1.0f, 0);
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false);
        static const FastPropertyName shadowMapName(FastPropertyName::Intern("_ShadowMapTexture"));
        request.collectMaterial->SetTexture(shadowMapName, shadowMap);
        if (request.collectMaterial->ApplyPass(0) != nullptr)
        {
            Matrix4x4f worldToCamera;
            worldToCamera.SetIdentity();
            if (Transform* transform = camera.GetGameObject().QueryComponent<Transform>())
                transform->GetWorldToLocalMatrixNoScale(worldToCamera);
            const float nearPlane = camera.GetNear();
            const float corners[4][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
            device.ImmBegin(2);
            for (const auto& c : corners)
            {
                // The near-plane corner in camera space travels in the normal channel. The shader
                // scales it by depth / ray.z, so its length doesn't matter: with near 0.3, far 100
                // and a stored depth of 0.5, the factor is 50 / 0.3 and the point lands at z = 50.
                const Vector3f ray = worldToCamera.MultiplyPoint3(camera.ViewportToWorldPoint(Vector3f(c[0], c[1], nearPlane)));
                device.ImmNormal(ray.x, ray.y, ray.z);
                device.ImmTexCoord(0, c[0], c[1], 0.0f);
                device.ImmVertex(c[0], c[1], 0.1f);
            }
            device.ImmEnd();
        }
        return collected;
    }
}

// Returns the texture the light has to sample, still acquired, or null with the shadow keywords
// switched off. Spot and point lights return the map itself; a directional light returns its
// screen-space texture, and its map goes back to the pool here.
RenderTexture* RenderPrePassLightShadows(PrePassLightShadowRequest& request)
{
    GfxDevice* device = GetGfxDevice();
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    Light* light = request.light;
    if (device == nullptr || pool == nullptr || light == nullptr || request.camera == nullptr ||
        request.cullData == nullptr || request.receiverBounds == nullptr || request.shadowType == 0 || QualityShadows() == 0)
    {
        SetNoShadowsKeywords();
        return nullptr;
    }

    const int shadowType = request.shadowType;
    SetShadowsKeywords(light->type, shadowType, false, true);
    device->SetViewMatrix(request.view);
    // Stencil tests set for an earlier light must not cut holes into the shadow map.
    device->SetStencilState(request.disabledStencil, 0);
    // All four matrices are handed on for a directional light, so any that RenderShadowMap leaves
    // unfilled must be zero, not stack garbage.
    Matrix4x4f matrices[4];
    for (Matrix4x4f& matrix : matrices)
        matrix.SetZero();
    RenderTexture* shadow = RenderShadowMap(*request.cullData, *request.receiverBounds, false, *light, matrices);
    if (shadow == nullptr)
    {
        SetNoShadowsKeywords();
        return nullptr;
    }

    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    // The x component is the light that remains in full shadow: a strength of 0.8 leaves 0.2.
    values.SetVectorParam(kShaderVecLightShadowData, Vector4f(1.0f - light->shadowStrength, 0, 0, 0));
    // A point light takes neither branch, since its cube is looked up by the direction from the
    // light and needs no matrix.
    if (light->type == kShadowLightSpot)
    {
        values.GetMatrixParam(kShaderMatWorld2Shadow) = matrices[0];
    }
    else if (light->type == kShadowLightDirectional)
    {
        for (int i = 0; i < 4; ++i)
            values.GetMatrixParam(kShaderMatWorld2Shadow + i) = matrices[i];
        SetCascadedShadowReceiverParams(matrices, request.cullData->splitDistances, request.cullData->splitSpheres);
        SetShadowsKeywords(kShadowLightDirectional, shadowType, false, false);
        // Without the collect-shadows shader there is nothing to turn the map into the
        // screen-space shadow the lighting shader reads: the light goes unshadowed.
        RenderTexture* collected = request.collectMaterial != nullptr ? CollectPrePassShadows(request, shadow) : nullptr;
        // The map is released whether or not collecting worked, but not before, because the
        // collect pass samples it.
        pool->Release(shadow);
        shadow = collected;
        if (shadow == nullptr)
        {
            SetNoShadowsKeywords();
            // Rendering the map has already changed target and matrices, so this failure path must
            // restore them too; the light is still drawn, just unshadowed.
            RestoreLightingPass(request);
            return nullptr;
        }
        // From here on the light reads the collected texture, not the cascades; the lighting
        // shader's shadowed directional variants exist for SHADOWS_SCREEN alone.
        SetShadowsKeywords(kShadowLightDirectional, shadowType, true, true);
        // Just directional lights are blurred here; soft spot and point shadows take four taps in
        // the lighting shader. The far plane goes along because the collected alpha holds depth
        // divided by it.
        if (shadowType == kShadowSoft && IsSoftShadowsEnabled())
            shadow = BlurScreenSpaceShadows(shadow, request.camera->GetFar(), light->shadowSoftness, light->shadowSoftnessFade);
    }

    // The offsets depend on texture size, so they wait until the final texture is known.
    SetShadowSamplingOffsets(float(shadow->GetGLWidth()), float(shadow->GetGLHeight()));
    if (request.lightingMaterial != nullptr)
    {
        static const FastPropertyName shadowMapName(FastPropertyName::Intern("_ShadowMapTexture"));
        request.lightingMaterial->SetTexture(shadowMapName, shadow);
    }

    // Must come last, so that the light's own quad or cube lands in the light buffer under the
    // camera's matrices.
    RestoreLightingPass(request);
    return shadow;
}
