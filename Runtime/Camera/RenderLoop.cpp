#include "Runtime/Camera/RenderLoop.h"

#include "Runtime/BaseClasses/ServiceSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/ForwardRenderLoop.h"
#include "Runtime/Camera/PrePassRenderLoop.h"
#include "Runtime/Camera/VertexLitRenderLoop.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/RenderLoopTypes.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Camera/LightmapKeywords.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>


CameraRenderLoop::CameraRenderLoop(Camera& owner)
    : camera(&owner), pixelRect(0, 0, 0, 0), cameraPosition(0, 0, 0), orthographicSorting(false),
      callbacksSuppressed(false), replacementInUse(false), rangeStart(0), rangeEnd(kQueueIndexMax),
      opaqueEntries(kMemDynamicArray), transparentEntries(kMemDynamicArray),
      prePassLoop(ORVEL_NEW(PrePassRenderLoop, kMemRenderer)()), forwardLoop(ORVEL_NEW(ForwardRenderLoop, kMemRenderer)()),
      vertexLitLoop(ORVEL_NEW(VertexLitRenderLoop, kMemRenderer)()), temporaryTextures{}, temporaryTextureCount(0)
{
    worldToCamera.SetIdentity();
}

CameraRenderLoop::~CameraRenderLoop()
{
    ORVEL_DELETE(prePassLoop, kMemRenderer);
    ORVEL_DELETE(forwardLoop, kMemRenderer);
    ORVEL_DELETE(vertexLitLoop, kMemRenderer);
}

bool CameraRenderLoop::AddTemporaryTexture(Object* texture)
{
    if (temporaryTextureCount >= kMaxTemporaryTextures)
    {
        ErrorString("A camera render keeps at most 8 temporary render textures");
        return false;
    }
    temporaryTextures[temporaryTextureCount++] = texture;
    return true;
}

void CameraRenderLoop::ReleaseTemporaryTextures()
{
    for (int i = 0; i < temporaryTextureCount; ++i)
    {
        if (temporaryTextures[i] != nullptr)
            ReleaseTempRenderTexture(*temporaryTextures[i]);
        temporaryTextures[i] = nullptr;
    }
    temporaryTextureCount = 0;
}

std::int16_t ClampRenderQueue(std::int32_t queue)
{
    return std::int16_t(std::clamp<std::int32_t>(queue, std::numeric_limits<std::int16_t>::min(),
        std::numeric_limits<std::int16_t>::max()));
}

bool IsRendererGoneDuringRender(const CameraRenderLoop& loop, const BaseRenderer* renderer)
{
    const RendererScene* scene = GetRendererScenePtr();
    const std::size_t before = loop.camera->GetRemovalsBeforeRender();
    return scene != nullptr && scene->GetRemovedDuringRenderCount() > before &&
        scene->WasRemovedDuringRender(renderer, before);
}

void DropEntriesOfGoneRenderers(const CameraRenderLoop& loop, dynamic_array<RenderQueueEntry>& entries)
{
    const RendererScene* scene = GetRendererScenePtr();
    const std::size_t before = loop.camera->GetRemovalsBeforeRender();
    if (scene == nullptr || scene->GetRemovedDuringRenderCount() <= before)
        return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!scene->WasRemovedDuringRender(entries[i].node->renderer, before))
            entries[kept++] = entries[i];
    entries.resize_uninitialized(kept);
}

namespace
{
// The tag a replacement render matches materials by; -1 when there is none, and then every
// material draws with the replacement's first sub-shader.
int ReplacementTagID(const char* tag)
{
    return tag != nullptr && tag[0] != '\0' ? GetShaderTagID(tag) : -1;
}

// The replacement's sub-shader that draws `material`: the first whose value of the tag equals the
// material's shader's; -1 when the material's shader has no such tag or no sub-shader matches it,
// and the material is not drawn.
int FindReplacementSubShader(const Material& material, const Shader& replacement, int tagID)
{
    if (tagID < 0)
        return 0;
    const Shader* shader = material.GetShader();
    const std::int32_t value = shader != nullptr ? shader->GetTagValue(tagID, true) : -1;
    if (value < 0)
        return -1;
    return replacement.FindSubShaderWithTag(tagID, value);
}
} // namespace

void RenderVisibleObjects(CameraRenderLoop& loop, int renderingPath, const VisibleRendererNode* nodes,
    std::size_t nodeCount, bool callbacksSuppressed, Shader* replacementShader, const char* replacementTag)
{
    // Without a device (tests of culling and the camera sequence) there is nothing to draw into.
    GfxDevice* devicePointer = GetGfxDevice();
    if (devicePointer == nullptr)
        return;
    GfxDevice& device = *devicePointer;
    const int auxMode = device.GetAuxRenderMode();

    const RenderLoopCameraView view = GetRenderLoopCameraView(*loop.camera);
    loop.worldToCamera = view.worldToCamera;
    loop.pixelRect = view.pixelRect;
    loop.cameraPosition = view.position;
    loop.orthographicSorting = view.orthographicSorting;
    loop.callbacksSuppressed = callbacksSuppressed;
    loop.replacementInUse = replacementShader != nullptr;
    PrepareShadowCullData(*loop.camera, loop.cameraPosition, loop.shadowCullData);
    loop.opaqueEntries.clear();
    loop.transparentEntries.clear();
    loop.temporaryTextureCount = 0;

    LightManager* lights = GetLightManager();
    if (lights != nullptr)
        lights->StartLightCulling(loop.shadowCullData, renderingPath == kRenderPathPrePass);
    loop.shadowCullData.replacementShader = replacementShader;
    loop.shadowCullData.replacementTag = replacementTag != nullptr ? replacementTag : "";
    const int replacementTagID = ReplacementTagID(replacementTag);

    const Matrix4x4f& m = loop.worldToCamera;
    for (std::size_t n = 0; n < nodeCount; ++n)
    {
        const VisibleRendererNode& node = nodes[n];
        if (!std::isfinite(node.transformInfo.invScale) || IsRendererGoneDuringRender(loop, node.renderer))
            continue;
        const Vector3f center = node.transformInfo.worldAABB.GetCenter();
        const float depth = m.Get(2, 0) * center.x + m.Get(2, 1) * center.y + m.Get(2, 2) * center.z + m.Get(2, 3);
        float sortDistance = loop.orthographicSorting ? depth : -SqrMagnitude(center - loop.cameraPosition);
        BaseRenderer& renderer = *node.renderer;
        sortDistance -= renderer.GetSortingFudge();
        const int materialCount = renderer.GetMaterialCount();
        const int staticBatchIndex = renderer.GetStaticBatchIndex();
        for (int slot = 0; slot < materialCount; ++slot)
        {
            Material* material = renderer.GetMaterial(slot).GetObject();
            if (material == nullptr)
                material = Material::GetDefault();
            if (material == nullptr)
                continue;
            Shader* shader = material->GetShader();
            int subShader = -1;
            if (replacementShader != nullptr)
            {
                subShader = FindReplacementSubShader(*material, *replacementShader, replacementTagID);
                if (subShader < 0)
                    continue;
                shader = replacementShader;
            }
            const std::int16_t queue = ClampRenderQueue(material->GetRenderQueue());
            RenderQueueEntry& entry = queue > kGeometryQueueIndexMax ? *loop.transparentEntries.push_back_uninitialized()
                                                                     : *loop.opaqueEntries.push_back_uninitialized();
            entry.material = material;
            entry.queue = queue;
            entry.subsetIndex = std::int16_t(renderer.GetSubsetIndex(slot));
            entry.subShaderIndex = std::int16_t(subShader);
            entry.materialSlot = std::int16_t(slot);
            entry.lightmapIndex = std::uint16_t(renderer.HasLightmapIndex() ? renderer.GetLightmapIndex() : 255);
            entry.staticBatchIndex = staticBatchIndex;
            entry.sortDistance = sortDistance;
            entry.viewDistance = -depth;
            entry.node = &node;
            entry.shader = shader;
        }
    }

    const bool linear = GetActiveColorSpace() == 1;
    const bool vertexLit = renderingPath == kRenderPathVertexLit;
    loop.rangeStart = kQueueIndexMin;
    loop.rangeEnd = kGeometryQueueIndexMax + 1;
    PrePassOutputs prePass;
    if (renderingPath == kRenderPathPrePass)
    {
        // Objects without a pre-pass sub-shader come back and go through the forward loop.
        dynamic_array<RenderQueueEntry> leftovers(kMemTempAlloc);
        loop.prePassLoop->Run(loop, loop.opaqueEntries, leftovers, prePass, linear);
        if (!leftovers.empty())
        {
            loop.forwardLoop->Run(loop, leftovers, true, true, prePass.mainLightShadows, linear, false);
            RenderPrePassDepthTextures(*loop.camera, prePass.normals, prePass.depthNormals, leftovers, prePass.flag,
                true, true);
        }
    }
    else if (vertexLit)
        loop.vertexLitLoop->Run(loop, loop.opaqueEntries, true, linear, true);
    else
        loop.forwardLoop->Run(loop, loop.opaqueEntries, true, false, nullptr, linear, true);

    device.SetSRGBConversion(linear);
    ClearCameraWithSkybox(*loop.camera);
    device.SetSRGBConversion(false);

    // Filters after opaque geometry; the transparent range then lands on their output.
    if (!loop.imageFilters.opaqueFilters.empty())
    {
        RunImageFilterStep(loop, loop.camera->GetTargetTexture(), true);
        loop.camera->PrepareTargetsAndMatrices(Camera::kPrepareSetTarget | Camera::kPrepareFiltersCurrentTarget);
    }

    // The opaque range's render-queue callbacks may have destroyed renderers the transparent
    // queue still lists.
    DropEntriesOfGoneRenderers(loop, loop.transparentEntries);
    loop.rangeStart = kGeometryQueueIndexMax + 1;
    loop.rangeEnd = kQueueIndexMax;
    if (vertexLit)
        loop.vertexLitLoop->Run(loop, loop.transparentEntries, false, linear, false);
    else
        loop.forwardLoop->Run(loop, loop.transparentEntries, false, false, nullptr, linear, false);
    RenderPrePassDepthTextures(*loop.camera, prePass.normals, prePass.depthNormals, loop.transparentEntries,
        prePass.flag, false, false);

    if (lights != nullptr)
        lights->EndLightCulling();
    device.SetAuxRenderMode(auxMode);
}

namespace
{
struct ReplacementDrawItem
{
    const VisibleRendererNode* node;
    Material* material;
    int slot;
    int subShader;
    float distance;
};

// Appends the item of one material slot when the replacement shader has a sub-shader for it.
void AddReplacementItem(std::vector<ReplacementDrawItem>& items, const VisibleRendererNode& node, int slot,
    float distance, const Shader& replacement, int tagID)
{
    Material* material = node.renderer->GetMaterial(slot).GetObject();
    if (material == nullptr)
        material = Material::GetDefault();
    if (material == nullptr)
        return;
    const int subShader = FindReplacementSubShader(*material, replacement, tagID);
    if (subShader >= 0)
        items.push_back(ReplacementDrawItem{ &node, material, slot, subShader, distance });
}

// By sub-shader, then nearest first; unlit and unbatched.
void DrawReplacementItems(std::vector<ReplacementDrawItem>& items, const Matrix4x4f& view, Shader& replacement,
    GfxDevice& device)
{
    std::stable_sort(items.begin(), items.end(), [](const ReplacementDrawItem& a, const ReplacementDrawItem& b) {
        if (a.subShader != b.subShader)
            return a.subShader < b.subShader;
        return a.distance > b.distance;
    });
    device.SetViewMatrix(view);
    for (const ReplacementDrawItem& item : items)
    {
        device.SetObjectScaleParam(1.0f);
        item.node->renderer->ApplyCustomProperties(*item.material, &replacement, item.subShader);
        const int passes = replacement.GetPassCount(item.subShader);
        for (int pass = 0; pass < passes; ++pass)
        {
            const VertexChannelBindings* bindings = item.material->ApplyPassOfShader(pass, replacement, item.subShader);
            if (bindings == nullptr)
                continue;
            SetModelTransform(item.node->transformInfo.worldMatrix, item.node->transformInfo.transformType);
            item.node->renderer->Render(item.node->renderer->GetSubsetIndex(item.slot), *bindings);
        }
    }
}
} // namespace

void RenderNodesWithReplacement(CameraRenderLoop& loop, const VisibleRendererNode* nodes, std::size_t nodeCount,
    Shader& replacement, const char* tag)
{
    GfxDevice* device = GetGfxDevice();
    if (device == nullptr)
        return;
    std::vector<ReplacementDrawItem> items;
    items.reserve(nodeCount / 4);
    const int tagID = ReplacementTagID(tag);
    const Matrix4x4f& view = loop.camera->GetWorldToCameraMatrix();
    for (std::size_t n = 0; n < nodeCount; ++n)
    {
        const VisibleRendererNode& node = nodes[n];
        if (IsRendererGoneDuringRender(loop, node.renderer))
            continue;
        const Vector3f c = node.transformInfo.worldAABB.GetCenter();
        const float depth = view.Get(2, 0) * c.x + view.Get(2, 1) * c.y + view.Get(2, 2) * c.z + view.Get(2, 3);
        const int materials = node.renderer->GetMaterialCount();
        for (int slot = 0; slot < materials; ++slot)
            AddReplacementItem(items, node, slot, depth, replacement, tagID);
    }
    DrawReplacementItems(items, view, replacement, *device);
}

void RenderEntriesWithReplacement(CameraRenderLoop& loop, const dynamic_array<RenderQueueEntry>& entries,
    Shader& replacement, const char* tag)
{
    GfxDevice* device = GetGfxDevice();
    if (device == nullptr)
        return;
    std::vector<ReplacementDrawItem> items;
    items.reserve(entries.size() / 4);
    const int tagID = ReplacementTagID(tag);
    for (const RenderQueueEntry& entry : entries)
        if (!IsRendererGoneDuringRender(loop, entry.node->renderer))
            AddReplacementItem(items, *entry.node, entry.materialSlot, entry.sortDistance, replacement, tagID);
    DrawReplacementItems(items, loop.camera->GetWorldToCameraMatrix(), replacement, *device);
}

CameraRenderLoop* CreateCameraRenderLoop(Camera& camera)
{
    return ORVEL_NEW(CameraRenderLoop, kMemRenderer)(camera);
}

void DeleteCameraRenderLoop(CameraRenderLoop* loop)
{
    ORVEL_DELETE(loop, kMemRenderer);
}

void DoRenderLoop(CameraRenderLoop& loop, int renderingPath, const VisibleRendererNode* nodes, std::size_t nodeCount,
    bool callbacksSuppressed, Shader* replacementShader, const char* replacementTag)
{
    RenderVisibleObjects(loop, renderingPath, nodes, nodeCount, callbacksSuppressed, replacementShader, replacementTag);
}

void CameraRenderLoopReleaseTemporaryTextures(CameraRenderLoop& loop)
{
    loop.ReleaseTemporaryTextures();
}
