/*
 * Draws one queue range of a camera in two phases that hand over through member arrays. Run first
 * records, for each entry, its sub-shader, scale, fade and light block, gathers shadow receivers
 * and lights, and packs the usable passes into small records. It then sorts those records, and
 * DrawPasses renders the shadow maps, walks the sorted passes and gives the meshes to the batcher.
 * Objects, passes and receivers refer to entries by index and to light blocks by offset, so the
 * entry list must not change during a run. Batched draws are held until a flush, which therefore
 * has to come before device state they depend on changes.
 */
#include "Runtime/Camera/ForwardRenderLoop.h"
#include "Runtime/Camera/VertexLitRenderLoop.h"

#include "External/tintcraft/Library/IntShader.h"
#include "External/tintcraft/Library/Pass.h"
#include "External/tintcraft/Library/SubShader.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/DrawBatchKey.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightConstants.h"
#include "Runtime/Camera/LightmapKeywords.h"
#include "Runtime/Camera/PassDrawOrder.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/RenderQueueCallbackCursor.h"
#include "Runtime/Camera/RenderLoopTypes.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/LightmapSettings.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    // Sub-shader slots of a shader's render paths.
    enum { kPathSlotVertexLit = 0, kPathSlotVertexLitLightmapped = 1, kPathSlotForward = 2 };
    // SetupObjectScaleAndFade compares with ==, so the fade must arrive as exactly this constant:
    // 0.999f turns ENABLE_LOD_FADE off, while 1.0f would turn it on.
    const float kFullyVisibleLODFade = 0.999f;

    // Null for a missing shader; Run treats that like a shader without a usable sub-shader and
    // adds no passes for the entry.
    const Tintcraft::IntShader* ParsedOf(const Shader* shader)
    {
        return shader != nullptr ? shader->GetParsed() : nullptr;
    }

    // The lighting and batching key of one draw.
    struct ForwardDrawState
    {
        DrawBatchKey key;
        int lightMode;
        // Points into the loop's light buffer and is compared by content, so two objects with
        // separate but equal blocks can still share a run.
        const ObjectLightBlock* lights;
        bool receiveShadows;
    };

    // Two null blocks count as different, so passes of objects without light data do not join a
    // run through this test.
    bool LightBlocksEqual(const ObjectLightBlock* a, const ObjectLightBlock* b)
    {
        if (a == nullptr || b == nullptr)
            return false;
        // The counts have to match before the pointer lists are compared, because the memcmp below
        // takes its length from the first block only.
        if (a->mainLight != b->mainLight || a->vertexLightCount != b->vertexLightCount ||
            a->pixelLightCount != b->pixelLightCount)
            return false;
        // Pixel lights and vertex lights lie in one array: 2 pixel and 3 vertex lights compare 5
        // pointers. The same lights in another order count as different.
        const int count = a->pixelLightCount + a->vertexLightCount;
        if (count > 0 && std::memcmp(a->GetLights(), b->GetLights(), sizeof(Light*) * std::size_t(count)) != 0)
            return false;
        // The SH values must match bit for bit, while the two fades below may differ by less than
        // 1e-6.
        if (std::memcmp(a->sh, b->sh, sizeof(a->sh)) != 0)
            return false;
        return std::fabs(a->pixelFade - b->pixelFade) < 1e-6f && std::fabs(a->vertexFade - b->vertexFade) < 1e-6f;
    }

    bool ForwardStateEquals(const ForwardDrawState& a, const ForwardDrawState& b)
    {
        if (&a == &b)
            return true;
        return DrawBatchKeysEqual(a.key, b.key) && LightBlocksEqual(a.lights, b.lights) && a.lightMode == b.lightMode &&
            a.receiveShadows == b.receiveShadows;
    }
}

bool IsForwardPassUsable(std::uint32_t availableOptions, std::uint32_t requiredOptions, int lightMode,
    bool lightmapped, bool rgbmLightmaps, bool vertexLitFallback, bool hasAdditionalLights)
{
    // A shader that falls back to vertex lighting keeps the vertex-lit loop's pass choice.
    if (vertexLitFallback)
        return IsVertexLitPassUsable(availableOptions, requiredOptions, lightMode, lightmapped, rgbmLightmaps);
    // Every required bit must be available. Run offers only bit 0, and only with soft vegetation
    // on: a pass requiring 1 is refused when 0 is available, and a pass requiring 0 gets through
    // in both cases.
    if ((requiredOptions & availableOptions) != requiredOptions)
        return false;
    switch (lightMode)
    {
    case Tintcraft::kLightModeAlways:
    case Tintcraft::kLightModeForwardBase: return true;
    // An additive pass draws once per pixel light, so without such lights it would only add an
    // empty pass and mark the object as multi-pass.
    case Tintcraft::kLightModeForwardAdd: return hasAdditionalLights;
    default: return false;
    }
}

ColorRGBAf ConvertColorToActiveSpace(const ColorRGBAf& color, bool linear)
{
    if (!linear)
        return color;
    return ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
}

void SetupObjectScaleAndFade(GfxDevice& device, float lodFade, float invScale)
{
    // The keyword index is looked up on the first call and reused afterwards, as this runs for
    // each drawn pass.
    static const int lodFadeKeyword = ShaderKeywords::GetKeywordIndex("ENABLE_LOD_FADE");
    device.SetObjectScaleParam(invScale);
    device.GetBuiltinParamValues().objectScale = Vector4f(0.0f, 0.0f, lodFade, invScale);
    if (lodFade == kFullyVisibleLODFade)
        gShaderKeywords.Disable(lodFadeKeyword);
    else
        gShaderKeywords.Enable(lodFadeKeyword);
}

// The context and entry pointers are borrowed. They are null until Run sets them and stay set
// after it returns, so they may be used only while the arguments of that run are alive.
ForwardRenderLoop::ForwardRenderLoop()
    : m_Context(nullptr), m_Entries(nullptr), m_Objects(kMemDynamicArray), m_LightData(8192),
      m_LightScratch(kMemDynamicArray), m_Passes(kMemDynamicArray), m_Receivers(kMemDynamicArray),
      m_ShadowLights(kMemDynamicArray), m_CollectorItems(kMemDynamicArray), m_MainShadowLight(nullptr),
      m_MainShadowMap(nullptr), m_PrePassShadowTexture(nullptr), m_MainShadowCollected(false),
      m_NoDynamicBatching(false), m_ShadowsOn(false), m_SoftShadows(false)
{
    for (Matrix4x4f& matrix : m_ShadowMatrices)
        matrix.SetZero();
}

// Linear search over the lights found so far. The pointer goes into m_ShadowLights, so it must not
// be kept across an append. AddShadowReceiver appends only after a null result, which keeps one
// record per light.
ForwardShadowLight* ForwardRenderLoop::FindShadowLight(const Light* light)
{
    for (ForwardShadowLight& record : m_ShadowLights)
        if (record.light == light)
            return &record;
    return nullptr;
}

namespace
{
    // Two opposite corners are enough for an axis-aligned box: centre (1,1,1) with extent (2,2,2)
    // adds (3,3,3) and (-1,-1,-1).
    void EncapsulateBox(MinMaxAABB& bounds, const AABB& box)
    {
        bounds.Encapsulate(box.GetCenter() + box.GetExtent());
        bounds.Encapsulate(box.GetCenter() - box.GetExtent());
    }

    // Moves both corners outwards, so a flat receiver gets some thickness: a plane of height 0
    // widened by 0.01 becomes 0.02 high.
    void Widen(MinMaxAABB& bounds, float amount)
    {
        bounds.m_Min -= Vector3f(amount, amount, amount);
        bounds.m_Max += Vector3f(amount, amount, amount);
    }
}

void ForwardRenderLoop::AddShadowReceiver(const ObjectLightBlock& block, const VisibleRendererNode& node,
    bool additiveShadows, float shadowDistance, const ShadowCullData& data)
{
    const AABB& box = node.transformInfo.worldAABB;
    Light* main = block.mainLight;
    // The first receiver whose main light casts shadows decides the main shadow light of the run.
    // If A and B have main light L1 and a later C has L2, L1 is kept, the bounds cover A and B,
    // and C's base pass takes no main shadow. A light chosen here has at least one box in
    // m_ReceiverBounds.
    if (main != nullptr && main->shadowType != kShadowNone && m_MainShadowLight == nullptr)
        m_MainShadowLight = main;
    if (main != nullptr && main == m_MainShadowLight)
        EncapsulateBox(m_ReceiverBounds, box);
    // Without shadows in the sub-shader's additive pass the other lights need no maps, so none are
    // recorded for this object.
    if (!additiveShadows)
        return;
    for (int k = 0; k < block.pixelLightCount; ++k)
    {
        Light* light = block.GetLights()[k];
        if (light->shadowType == kShadowNone)
            continue;
        if (ForwardShadowLight* record = FindShadowLight(light))
        {
            // The light already has a record, so its receiver bounds only grow to take in this
            // object.
            EncapsulateBox(record->bounds, box);
            continue;
        }
        // A local light whose whole range lies beyond the shadow distance shadows nothing seen.
        if (light->type != kShadowLightDirectional &&
            Dot(light->worldPosition - data.cameraPosition, data.viewDirection) - light->range > shadowDistance)
            continue;
        // With a shadow distance of 30, a light of range 10 at depth 50 has been skipped (50 - 10
        // = 40), while one at depth 35 gets here (25). The new record is raw memory, so each field
        // has to be written below.
        ForwardShadowLight& record = *m_ShadowLights.push_back_uninitialized();
        record.worldToShadow.SetZero();
        record.bounds.Init();
        EncapsulateBox(record.bounds, box);
        record.light = light;
        record.shadowMap = nullptr;
        record.collected = false;
    }
}

// Relies on the lights and bounds gathered by Run and on m_SoftShadows being set already. With no
// shadow light it returns before touching the device.
void ForwardRenderLoop::RenderShadowMaps(bool& shadowsActive)
{
    CameraRenderLoop& context = *m_Context;
    shadowsActive = m_MainShadowLight != nullptr || !m_ShadowLights.empty();
    if (!shadowsActive)
        return;
    // The shadow-map renders write the cascade fields; the context's record stays as culled.
    ShadowCullData cullData = context.shadowCullData;
    // Decides only which keywords are used later: with a collector pass, the map returned for a
    // directional light is a screen-space texture and must be sampled as one.
    const bool collects = GetGraphicsCaps().hasShadowCollectorPass;
    if (m_MainShadowLight != nullptr)
    {
        // A shadow texture from the pre-pass is used as it is, already collected. It stays the
        // caller's, and ReleaseShadowMaps leaves it out.
        if (m_PrePassShadowTexture != nullptr)
        {
            m_MainShadowMap = m_PrePassShadowTexture;
            m_MainShadowCollected = true;
        }
        else
        {
            Widen(m_ReceiverBounds, 0.01f);
            m_MainShadowMap = RenderLightShadowMap(cullData, *m_MainShadowLight, m_MainShadowMatrix, m_ReceiverBounds,
                m_SoftShadows, GetRuntimeLightmapTable().mode == 1);
            m_MainShadowCollected = collects && m_MainShadowLight->type == kShadowLightDirectional;
            // Clearing the light makes base passes skip shadow set-up and stops casters from
            // breaking batches for a shadow that does not exist. Later code can thus take a
            // non-null main shadow light to mean a non-null map.
            if (m_MainShadowMap == nullptr)
                m_MainShadowLight = nullptr;
        }
    }
    for (ForwardShadowLight& record : m_ShadowLights)
    {
        Widen(record.bounds, 0.01f);
        // A null result stays in the record; the additive draws check for it and draw that light
        // without a shadow.
        record.shadowMap =
            RenderLightShadowMap(cullData, *record.light, record.worldToShadow, record.bounds, m_SoftShadows, false);
        record.collected = collects && record.light->type == kShadowLightDirectional;
    }
    // Rendering the maps changes the render target and matrices, so the camera's own are put back
    // before its colour draws, and shadow keywords start from off.
    context.camera->PrepareTargetsAndMatrices(Camera::kPrepareSetTarget);
    SetNoShadowsKeywords();
}

void ForwardRenderLoop::ReleaseShadowMaps()
{
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    if (pool == nullptr)
        return;
    // The maps go back to the pool, which may destroy them: nothing may keep sampling them.
    if (m_MainShadowMap != nullptr || !m_ShadowLights.empty())
    {
        static const std::int32_t shadowMapName = FastPropertyName::Intern("_ShadowMapTexture");
        SetGlobalShaderTexture(nullptr, shadowMapName);
    }
    // Only maps obtained by this loop go back to the pool; the pre-pass texture is borrowed. The
    // pointers are then cleared, while the light records keep their bounds for the getters.
    if (m_MainShadowMap != nullptr && m_MainShadowMap != m_PrePassShadowTexture)
        pool->Release(m_MainShadowMap);
    m_MainShadowMap = nullptr;
    for (ForwardShadowLight& record : m_ShadowLights)
    {
        if (record.shadowMap != nullptr)
            pool->Release(record.shadowMap);
        record.shadowMap = nullptr;
    }
}

void ForwardRenderLoop::Run(CameraRenderLoop& context, const dynamic_array<RenderQueueEntry>& entries, bool opaque,
    bool noDynamicBatching, RenderTexture* prePassShadowTexture, bool linear, bool clearCamera)
{
    const QualitySetting& quality = GetCurrentQualitySetting();
    // A range that is not opaque gathers no receivers and no shadow lights, so DrawPasses renders
    // no shadow maps for it.
    m_ShadowsOn = opaque && IsShadowCapable() && quality.shadows != 0 && quality.shadowDistance > 0.0f;
    m_Context = &context;
    m_Entries = &entries;
    m_NoDynamicBatching = noDynamicBatching;
    m_Objects.clear();
    m_Passes.clear();
    m_Receivers.clear();
    m_ShadowLights.clear();
    m_ReceiverBounds.Init();
    m_MainShadowLight = nullptr;
    m_MainShadowMap = nullptr;
    m_MainShadowCollected = false;
    m_PrePassShadowTexture = prePassShadowTexture;
    m_LightData.Clear();

    const std::uint32_t availableOptions = GetSoftVegetationEnabled() ? 1u : 0u;
    const ColorRGBAf ambient = ConvertColorToActiveSpace(GetRenderSettingsAmbient(), linear);
    const LightmapTable& lightmaps = GetRuntimeLightmapTable();
    const bool dualLightmaps = lightmaps.mode == 1;
    // RGBM-encoded lightmaps in fixed-function passes: no device here offers them.
    const bool rgbmLightmaps = false;
    LightManager* lights = GetLightManager();

    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const RenderQueueEntry& entry = entries[i];
        const VisibleRendererNode& node = *entry.node;
        // One object is added per entry, before anything can skip the entry, so m_Objects[i]
        // belongs to entries[i]. DrawPasses indexes both with the same number.
        ForwardObjectData& object = *m_Objects.push_back_uninitialized();
        const bool lightmapped = node.renderer->IsLightmapped();

        const Tintcraft::IntShader* parsed = ParsedOf(entry.shader);
        int subShader = entry.subShaderIndex;
        bool vertexLitFallback = false;
        // An index of -1 asks for a choice by render path: forward first, then the vertex-lit slot
        // that suits the object's lightmap state. An explicit index is kept and does not count as
        // a vertex-lit fallback.
        if (subShader == -1 && parsed != nullptr)
        {
            subShader = parsed->pathSubShader[kPathSlotForward];
            if (subShader == -1)
            {
                subShader = parsed->pathSubShader[lightmapped ? kPathSlotVertexLitLightmapped : kPathSlotVertexLit];
                vertexLitFallback = true;
            }
        }
        // Also catches an explicit index past the end. The entry then keeps its object record but
        // gets no passes.
        if (parsed == nullptr || subShader >= parsed->GetSubShaderCount())
            subShader = -1;
        const Tintcraft::SubShader* sub = subShader >= 0 ? &parsed->GetSubShader(subShader) : nullptr;
        const bool noAdditivePasses = !vertexLitFallback && (sub == nullptr || !sub->hasForwardAdd);

        object.lightsOffset = std::int32_t(m_LightData.size());
        object.subShaderIndex = subShader;
        object.invScale = node.transformInfo.invScale;
        object.lodFade = node.lodFade;
        std::size_t blockOffset = std::size_t(object.lightsOffset);
        if (lights != nullptr)
        {
            // The block is stored as an offset because the buffer takes further blocks for later
            // objects and may move when it grows. The block pointer taken below is valid only
            // within this iteration.
            blockOffset = lights->FindForwardLights(node, 1 << node.renderer->GetLayer(), lightmapped, dualLightmaps,
                vertexLitFallback, quality.pixelLightCount, noAdditivePasses, ambient, m_LightData, m_LightScratch);
            object.lightsOffset = std::int32_t(blockOffset);
        }
        else
        {
            // A negative offset stands for no light data; later code turns it into a null block.
            object.lightsOffset = -1;
        }

        const ObjectLightBlock* block =
            object.lightsOffset >= 0 ? &m_LightData.At<ObjectLightBlock>(std::size_t(object.lightsOffset)) : nullptr;
        if (m_ShadowsOn && IsInShadowRange(context.shadowCullData, node.transformInfo.worldAABB))
        {
            // Each object in shadow range is listed, even one that does not receive shadows. Only
            // receiving objects widen the bounds of the shadow lights.
            m_Receivers.push_back(std::int32_t(i));
            if (node.renderer->GetReceiveShadows() && block != nullptr)
                AddShadowReceiver(*block, node, sub != nullptr && sub->forwardAddUsesShadows, quality.shadowDistance,
                    context.shadowCullData);
        }

        if (sub == nullptr)
            continue;
        const bool hasAdditionalLights = block != nullptr && block->pixelLightCount > 0;
        // Counts usable passes before any is stored, since the multi-pass flag goes on the first
        // one too. Two is enough to know: a base and an additive pass with one pixel light give 2,
        // and without pixel lights the additive pass drops out, leaving 1.
        int usable = 0;
        for (int j = 0; j < sub->GetPassCount() && usable < 2; ++j)
        {
            Tintcraft::Pass& pass = *sub->GetPass(j);
            const std::uint32_t word = pass.GetLightModeWord();
            if (IsForwardPassUsable(availableOptions, word & 0xFFFF, int((word >> 16) & 0xFF), lightmapped,
                    rgbmLightmaps, vertexLitFallback, hasAdditionalLights))
                ++usable;
        }
        bool first = true;
        for (int j = 0; j < sub->GetPassCount(); ++j)
        {
            Tintcraft::Pass& pass = *sub->GetPass(j);
            const std::uint32_t word = pass.GetLightModeWord();
            const int lightMode = int((word >> 16) & 0xFF);
            if (!IsForwardPassUsable(availableOptions, word & 0xFFFF, lightMode, lightmapped, rgbmLightmaps,
                    vertexLitFallback, hasAdditionalLights))
                continue;
            ForwardPass& forwardPass = *m_Passes.push_back_uninitialized();
            forwardPass.objectIndex = std::int32_t(i);
            // Pass index in bits 0 to 7, light mode in bits 8 to 15, flags above. Pass 3 with
            // light mode 4 as the first of several gives 0x03000403.
            forwardPass.flags = std::uint32_t(j) | (std::uint32_t(lightMode) << ForwardPass::kLightModeShift) |
                (first ? std::uint32_t(ForwardPass::kFirstPassBit) : 0u) |
                (usable >= 2 ? std::uint32_t(ForwardPass::kMultiPassBit) : 0u);
            first = false;
        }
    }

    // Passes of different objects are mixed here. DrawPasses runs queue callbacks only when the
    // queue number rises, so this order must keep lower queues first.
    std::sort(m_Passes.begin(), m_Passes.end(), PassDrawOrder<ForwardPass, true>{ entries, opaque });

    GfxDevice& device = *GetGfxDevice();
    const RenderLoopCameraView view = GetRenderLoopCameraView(*context.camera);
    // Conversion on write is wanted only in linear space when the camera has no target texture;
    // DrawPasses switches it off at its end.
    device.SetSRGBConversion(linear && view.targetTexture == nullptr);
    DrawPasses(clearCamera);
}

void ForwardRenderLoop::DrawPasses(bool clearCamera)
{
    CameraRenderLoop& context = *m_Context;
    const dynamic_array<RenderQueueEntry>& entries = *m_Entries;
    GfxDevice& device = *GetGfxDevice();

    QueueCallbackCursor callbacks(context);
    // Callbacks below the range ran in an earlier range (or belong to none): never here.
    callbacks.SkipBelow(context.rangeStart);
    // Additive draws narrow the scissor to each light's rectangle, so the caller's state is saved
    // to be restored after them and at the end.
    std::int32_t savedScissor[4] = { 0, 0, 0, 0 };
    device.GetScissorRect(savedScissor);
    const bool scissorWasOn = device.IsScissorEnabled();
    // Must be set before RenderShadowMaps, which reads it; the shadow keywords chosen later use
    // the same value.
    m_SoftShadows = IsSoftShadowsEnabled();
    bool shadowsActive = false;
    RenderShadowMaps(shadowsActive);

    device.SetViewMatrix(context.worldToCamera);
    // Clearing waits until the shadow maps are done, because rendering them binds other targets.
    if (clearCamera)
        ClearCameraForRenderLoop(*context.camera);

    const LightmapTable& lightmaps = GetRuntimeLightmapTable();
    int lastQueue = context.rangeStart;
    ForwardDrawState lastState{};
    bool haveLastState = false;
    int runCount = 0;
    const VertexChannelBindings* lastBindings = nullptr;
    static const float kZeroSH[ObjectLightBlock::kSHFloats] = {};
    Matrix4x4f identity;
    identity.SetIdentity();

    for (const ForwardPass& pass : m_Passes)
    {
        const RenderQueueEntry& entry = entries[std::size_t(pass.objectIndex)];
        const ForwardObjectData& object = m_Objects[std::size_t(pass.objectIndex)];
        const VisibleRendererNode& node = *entry.node;

        if (entry.queue > lastQueue)
        {
            // Held draws belong to the earlier queue and must reach the device before the
            // callbacks run. Callbacks may change device state, so the run is ended and the next
            // pass sets up everything again.
            m_Batcher.Flush();
            callbacks.RunUpTo(entry.queue, false);
            runCount = 0;
            haveLastState = false;
            lastQueue = entry.queue;
        }
        // A render-queue callback of this range may have destroyed the renderer.
        if (IsRendererGoneDuringRender(context, node.renderer))
            continue;
        BaseRenderer& renderer = *node.renderer;

        const ObjectLightBlock* block =
            object.lightsOffset >= 0 ? &m_LightData.At<ObjectLightBlock>(std::size_t(object.lightsOffset)) : nullptr;
        ForwardDrawState state;
        state.key = MakeDrawBatchKey(entry, object.invScale, object.lodFade, object.subShaderIndex, pass.GetPassIndex());
        state.lightMode = pass.GetLightMode();
        state.lights = block;
        // Uses the same range test as Run, so an object beyond the shadow range does not share a
        // run with one that takes shadows.
        state.receiveShadows = shadowsActive && renderer.GetReceiveShadows() &&
            IsInShadowRange(context.shadowCullData, node.transformInfo.worldAABB);

        const bool staticBatched = renderer.GetStaticBatchIndex() != 0;
        bool breaks = state.lightMode == Tintcraft::kLightModeForwardAdd;
        // Under an active shadow light a caster is drawn alone: its own shadow would otherwise
        // come with the batch's shared state.
        if (!staticBatched && ((pass.flags & ForwardPass::kMultiPassBit) != 0 || m_NoDynamicBatching ||
                (m_MainShadowLight != nullptr && renderer.GetCastShadows())))
            breaks = true;
        // runCount is the number of passes that joined since the last set-up: three equal passes
        // give 0, 1, 2, and only the one at 0 sets up lighting and applies the pass.
        if (!breaks && haveLastState && ForwardStateEquals(state, lastState))
        {
            ++runCount;
        }
        else
        {
            // The held draws still need the previous state, so they go out before any of it is
            // replaced.
            m_Batcher.Flush();
            runCount = 0;
            lastState = state;
            haveLastState = true;
        }

        SetupRenderSettingsAmbient();
        SetupObjectScaleAndFade(device, object.lodFade, object.invScale);
        // Properties of this renderer must not reach its neighbours. The run restarts at 0 so this
        // pass is applied afresh, and the cleared material keeps the next pass from matching this
        // state.
        if (renderer.ApplyCustomProperties(*entry.material, entry.shader, object.subShaderIndex))
        {
            m_Batcher.Flush();
            runCount = 0;
            lastState.key.material = nullptr;
        }

        if (state.lightMode == Tintcraft::kLightModeForwardAdd)
        {
            // One additive draw per pixel light, clipped to the light's rectangle on screen; the
            // last pixel light is faded by the block's pixel fade.
            if (block == nullptr || block->pixelLightCount == 0)
                continue;
            const Rectf viewport = context.camera->GetRenderTargetRect();
            device.SetWorldMatrix(identity);
            // Ambient light is not part of an additive draw; leaving the SH values in place would
            // add it again for each light.
            SetSHConstants(kZeroSH, device);
            SetupObjectLightmaps(lightmaps, entry.lightmapIndex, state.key.lightmapST, false);
            for (int i = 0; i < block->pixelLightCount; ++i)
            {
                const Light& light = *block->GetLights()[i];
                SetLightScissorRect(light.screenRect, viewport, false, device);
                // With 3 pixel lights and a pixel fade of 0.4 the draws use 1, 1 and 0.4.
                const float fade = i == block->pixelLightCount - 1 ? block->pixelFade : 1.0f;
                SetupForwardAddLight(light, fade, device);
                bool shadowKeywords = false;
                if (state.receiveShadows && light.shadowType != kShadowNone)
                {
                    // There may be no record, as for a light too far away, or no map; the light is
                    // then drawn unshadowed.
                    const ForwardShadowLight* record = FindShadowLight(&light);
                    if (record != nullptr && record->shadowMap != nullptr)
                    {
                        SetupShadowReceiving(*context.camera, light, record->shadowMap, record->worldToShadow, false);
                        SetShadowsKeywords(light.type, light.shadowType, record->collected, m_SoftShadows);
                        shadowKeywords = true;
                    }
                }
                // Applied per light and after the keywords are set, since both the light constants
                // and the shadow variant can change between lights.
                const VertexChannelBindings* bindings =
                    entry.material->ApplyPassOfShader(state.key.passIndex, *entry.shader, object.subShaderIndex);
                if (bindings != nullptr)
                {
                    m_Batcher.Add(renderer, entry.subsetIndex, *bindings, node.transformInfo.worldMatrix,
                        node.transformInfo.transformType);
                    // Flushed inside the loop because the next light replaces the constants and
                    // scissor this draw depends on.
                    m_Batcher.Flush();
                }
                if (shadowKeywords)
                    SetNoShadowsKeywords();
            }
            RestoreScissorRect(scissorWasOn, savedScissor, device);
            // The additive draws replaced lights, SH and keywords, so the next pass must not
            // continue an older run.
            lastBindings = nullptr;
            runCount = 0;
            haveLastState = false;
            continue;
        }

        // Null bindings mean the last pass could not be applied, so set-up is tried again even
        // within a run.
        if (runCount == 0 || lastBindings == nullptr)
        {
            switch (state.lightMode)
            {
            case Tintcraft::kLightModeForwardBase:
                // The object's own matrix goes to the batcher with each draw, so the device's
                // world matrix is set to identity here.
                device.SetWorldMatrix(identity);
                if (block != nullptr)
                    SetupForwardBaseLights(*block, device);
                SetupObjectLightmaps(lightmaps, entry.lightmapIndex, state.key.lightmapST, false);
                // Only objects lit mainly by the chosen shadow light take its map; the map was
                // made for that light alone.
                if (state.receiveShadows && m_MainShadowLight != nullptr && block != nullptr &&
                    block->mainLight == m_MainShadowLight)
                {
                    SetupShadowReceiving(*context.camera, *m_MainShadowLight, m_MainShadowMap, m_MainShadowMatrix, false);
                    SetShadowsKeywords(m_MainShadowLight->type, m_MainShadowLight->shadowType, m_MainShadowCollected,
                        m_SoftShadows);
                }
                break;
            case Tintcraft::kLightModeVertex:
            case Tintcraft::kLightModeVertexLM:
            case Tintcraft::kLightModeVertexLMRGBM:
                device.SetWorldMatrix(identity);
                SetupObjectLightmaps(lightmaps, entry.lightmapIndex, state.key.lightmapST, true);
                // Vertex lights follow the pixel lights in the block: with 2 pixel and 3 vertex
                // lights the pointer starts at index 2 and the count is 3.
                SetupVertexLights(block != nullptr ? block->vertexLightCount : 0,
                    block != nullptr ? block->GetLights() + block->pixelLightCount : nullptr, device);
                break;
            default:
                // Unlit passes clear lights and SH, so they do not pick up values from the object
                // drawn before.
                device.DisableLightsFrom(0);
                SetSHConstants(kZeroSH, device);
                SetupObjectLightmaps(lightmaps, entry.lightmapIndex, state.key.lightmapST, false);
                break;
            }
            lastBindings = entry.material->ApplyPassOfShader(state.key.passIndex, *entry.shader, object.subShaderIndex);
        }
        if (lastBindings != nullptr)
            m_Batcher.Add(renderer, entry.subsetIndex, *lastBindings, node.transformInfo.worldMatrix,
                node.transformInfo.transformType);
        // Switched off after each base pass, so that the next pass to be applied does not inherit
        // shadow keywords.
        if (state.lightMode == Tintcraft::kLightModeForwardBase)
            SetNoShadowsKeywords();
    }

    // The last held draws may sample the shadow maps, so they must go out before the keywords are
    // reset and the maps released.
    m_Batcher.Flush();
    SetNoShadowsKeywords();
    ReleaseShadowMaps();
    if (scissorWasOn)
        device.SetScissorRect(savedScissor[0], savedScissor[1], savedScissor[2], savedScissor[3]);
    else
        device.DisableScissor();
    // Runs the callbacks left in the range after its last draw. The view matrix is set again
    // afterwards, so a callback's change to it does not outlast the run.
    callbacks.RunUpTo(context.rangeEnd, true);
    device.SetSRGBConversion(false);
    device.SetViewMatrix(context.worldToCamera);
}
