// The forward loop's shadows: one shadow map per shadow-casting light the range's receivers take,
// the screen-space collection of a directional light's shadow on devices with a collector pass,
// and binding a shadow for the passes that receive it.

#include "Runtime/Camera/ForwardRenderLoop.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoopTypes.h"
#include "Runtime/Camera/ScreenSpaceShadows.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>

// Publishes one light's shadow as global device parameters, so a call for another light overwrites
// them and the call has to come before the receiving passes are drawn. Without a device nothing is
// set.
void SetupShadowReceiving(Camera& camera, const Light& light, RenderTexture* shadowMap, const Matrix4x4f& worldToShadow,
    bool noFade)
{
    GfxDevice* device = GetGfxDevice();
    if (device == nullptr)
        return;
    static const std::int32_t shadowMapName = FastPropertyName::Intern("_ShadowMapTexture");
    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    values.GetMatrixParam(kShaderMatWorld2Shadow) = worldToShadow;
    // The map is bound even when it is null, which replaces the previous light's texture in the
    // global slot; the sampling offsets below need a real map for its size.
    SetGlobalShaderTexture(shadowMap, shadowMapName);
    if (light.type == kShadowLightPoint)
        values.SetVectorParam(kShaderVecLightPositionRange,
            Vector4f(light.worldPosition.x, light.worldPosition.y, light.worldPosition.z, 1.0f / light.range));

    Vector4f fade, centerAndType;
    CalculateShadowFadeValues(camera, light.shadowStrength, fade, centerAndType);
    values.SetVectorParam(kShaderVecLightmapFade, fade);
    values.SetVectorParam(kShaderVecLightShadowData, noFade ? Vector4f(fade.x, fade.y, 0.0f, 0.0f) : fade);
    values.SetVectorParam(kShaderVecShadowFadeCenterAndType, centerAndType);

    if (shadowMap != nullptr)
        SetShadowSamplingOffsets(float(shadowMap->GetGLWidth()), float(shadowMap->GetGLHeight()));
}

// Returns what the receivers should sample: the shadow map itself or, for a directional light on a
// device with a collector pass, the screen-space texture made from it. The result is null when no
// map was rendered or collecting failed. outMatrix gets the first matrix; the whole array stays in
// m_ShadowMatrices for the collection.
RenderTexture* ForwardRenderLoop::RenderLightShadowMap(ShadowCullData& data, Light& light, Matrix4x4f& outMatrix,
    const MinMaxAABB& receiverBounds, bool softShadows, bool dualLightmaps)
{
    GfxDevice& device = *GetGfxDevice();
    SetShadowsKeywords(light.type, light.shadowType, false, softShadows);
    device.SetViewMatrix(m_Context->worldToCamera);
    // Cleared for each light, so entries that RenderShadowMap does not write hold zeros and not
    // the matrices of the light before.
    for (Matrix4x4f& matrix : m_ShadowMatrices)
        matrix.SetZero();
    RenderTexture* shadowMap = RenderShadowMap(data, receiverBounds, !dualLightmaps, light, m_ShadowMatrices);
    outMatrix = m_ShadowMatrices[0];
    if (GetGraphicsCaps().hasShadowCollectorPass && shadowMap != nullptr && light.type == kShadowLightDirectional)
    {
        SetShadowsKeywords(kShadowLightDirectional, light.shadowType, false, softShadows);
        return CollectScreenShadows(shadowMap, light, outMatrix, data, softShadows, false);
    }
    SetNoShadowsKeywords();
    return shadowMap;
}

// Fills items with the receivers whose shader has a collector pass, ordered so that draws sharing
// state and mesh lie side by side, and returns their number. The list is cleared first, so nothing
// survives from an earlier light.
int ForwardRenderLoop::SortCollectorReceivers(dynamic_array<ShadowCollectorItem>& items)
{
    items.clear();
    const dynamic_array<RenderQueueEntry>& entries = *m_Entries;
    const Matrix4x4f& worldToClip = m_Context->camera->GetWorldToClipMatrix();
    for (std::int32_t objectIndex : m_Receivers)
    {
        const RenderQueueEntry& entry = entries[std::size_t(objectIndex)];
        const int subShader = m_Objects[std::size_t(objectIndex)].subShaderIndex;
        if (entry.shader == nullptr || subShader < 0 || entry.shader->FindShadowCollectorPass(subShader) == nullptr)
            continue;
        BaseRenderer& renderer = *entry.node->renderer;
        if (renderer.IsTransformDirty() || renderer.IsBoundsDirty())
        {
            renderer.UpdateTransformInfo();
            renderer.ClearDirtyFlags();
        }
        const TransformInfo& info = entry.node->transformInfo;
        const std::uint32_t depth = QuantizeShadowSortDepth(worldToClip, info.worldAABB.GetCenter());
        if (!entry.material->HasPropertySheet())
            entry.material->BuildPropertySheet();
        ShadowCollectorItem& item = *items.push_back_uninitialized();
        // From the top: the mesh ID's low 16 bits, two bits of transform type, then the depth,
        // which must fit the 14 bits left. Mesh 5, type 1 and depth 100 give 5 * 65536 + 16384 +
        // 100 = 344164. CollectScreenShadows compares keys without the depth, here 344164 >> 14 =
        // 21, so both places must agree on this layout.
        item.key = (std::uint32_t(renderer.GetMeshID()) << 16) | ((std::uint32_t(info.transformType) & 3u) << 14) | depth;
        item.hash = entry.material->GetShadowCollectorHash();
        item.objectIndex = objectIndex;
    }
    // The hash leads because a change of material costs a new pass setup. The object index settles
    // ties, so the order is fully determined, which std::sort alone does not promise for equal
    // items.
    std::sort(items.begin(), items.end(), [](const ShadowCollectorItem& a, const ShadowCollectorItem& b) {
        if (a.hash != b.hash)
            return a.hash < b.hash;
        if (a.key != b.key)
            return a.key < b.key;
        return a.objectIndex < b.objectIndex;
    });
    return int(items.size());
}

// Draws the receivers with their collector passes into a temporary texture and takes over
// shadowMap: with a pool present it is released on success and on failure, so the caller must not
// use it afterwards. The cascades come from m_ShadowMatrices, which must still hold this light's
// matrices.
RenderTexture* ForwardRenderLoop::CollectScreenShadows(RenderTexture* shadowMap, Light& light, const Matrix4x4f& worldToShadow,
    ShadowCullData& data, bool softShadows, bool noFade)
{
    GfxDevice& device = *GetGfxDevice();
    Camera& camera = *m_Context->camera;
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    const int count = SortCollectorReceivers(m_CollectorItems);

    // Created before its depth surface is asked for, since that handle decides whether the
    // collection shares the camera's depth or needs a depth buffer of its own.
    RenderTexture* target = camera.GetCurrentTargetTexture();
    if (target != nullptr && !target->IsCreated())
        target->Create();
    const bool sharesDepth = target != nullptr && target->GetDepthSurfaceHandle() != nullptr;
    RenderTexture* collected = pool != nullptr ? pool->Acquire(-1, -1, sharesDepth ? 0 : 1, kRTFormatARGB32) : nullptr;
    if (collected != nullptr && !collected->IsCreated() && !collected->Create())
    {
        pool->Release(collected);
        collected = nullptr;
    }
    if (collected == nullptr)
    {
        // Without a texture to collect into the light is drawn unshadowed.
        if (pool != nullptr)
            pool->Release(shadowMap);
        return nullptr;
    }
    if (sharesDepth)
    {
        RenderSurfaceHandle color = collected->GetColorSurfaceHandle();
        RenderTexture::SetActive(1, &color, target->GetDepthSurfaceHandle(), collected, collected->GetWidth(),
            collected->GetHeight(), -1, 0);
    }
    else
    {
        RenderTexture::SetActiveTexture(collected);
    }
    const float clearColor[4] = { 1, 1, 1, 0 };
    device.Clear(kGfxClearAll, clearColor, 1.0f, 0);

    camera.PrepareTargetsAndMatrices(0);
    SetupShadowReceiving(camera, light, shadowMap, worldToShadow, noFade);
    SetCascadedShadowReceiverParams(m_ShadowMatrices, data.splitDistances, data.splitSpheres);
    light.SetLightColorAndTexture(1.0f, device);
    device.SetViewMatrix(m_Context->worldToCamera);
    device.SetObjectScaleParam(1.0f);
    m_Batcher.Flush();

    const dynamic_array<RenderQueueEntry>& entries = *m_Entries;
    const VertexChannelBindings* bindings = nullptr;
    for (int i = 0; i < count; ++i)
    {
        const ShadowCollectorItem& item = m_CollectorItems[std::size_t(i)];
        const RenderQueueEntry& entry = entries[std::size_t(item.objectIndex)];
        const int subShader = m_Objects[std::size_t(item.objectIndex)].subShaderIndex;
        BaseRenderer& renderer = *entry.node->renderer;
        const TransformInfo& info = entry.node->transformInfo;
        // ApplyCustomProperties stands first so that it runs for every item, even when sharesDepth
        // alone would decide. An object taken here is drawn by itself: the waiting batch goes out
        // first, while its own pass is still applied, and bindings is reset so that the next
        // batched item applies its pass again.
        if (renderer.ApplyCustomProperties(*entry.material, entry.shader, subShader) || sharesDepth)
        {
            m_Batcher.Flush();
            const VertexChannelBindings* own = entry.material->ApplyShadowCollectorPass(*entry.shader, subShader);
            if (own != nullptr)
            {
                device.SetModelTransform(info.worldMatrix, info.transformType);
                renderer.Render(entry.subsetIndex, *own);
            }
            bindings = nullptr;
            continue;
        }
        // A batch continues while hash, mesh and transform type match the item before; depth may
        // differ. The flush must precede the new pass, or queued objects would be drawn with the
        // next material's state.
        if (i == 0 || bindings == nullptr || item.hash != m_CollectorItems[std::size_t(i - 1)].hash ||
            (item.key >> 14) != (m_CollectorItems[std::size_t(i - 1)].key >> 14))
        {
            m_Batcher.Flush();
            bindings = entry.material->ApplyShadowCollectorPass(*entry.shader, subShader);
        }
        if (bindings != nullptr)
            m_Batcher.Add(renderer, entry.subsetIndex, *bindings, info.worldMatrix, info.transformType);
    }
    m_Batcher.Flush();

    // Released after the last flush, because the queued draws still sample it.
    pool->Release(shadowMap);
    if (light.shadowType == kShadowSoft && softShadows)
        return BlurScreenSpaceShadows(collected, camera.GetFar(), light.shadowSoftness, light.shadowSoftnessFade);
    return collected;
}
