/*
 * Turns a camera's queue entries into sorted vertex-lit draws in two stages. Run walks the
 * entries, storing one object record (scale, fade, light list offset, sub-shader) at the same
 * index as its entry and one pass record per usable pass, then sorts only the pass records.
 * DrawPasses follows that order, builds a state from entry, object and pass, and either adds the
 * draw to the current batch or flushes and applies the material pass afresh. Context and entries
 * are borrowed through members that Run sets, so DrawPasses relies on Run having just filled them.
 */
#include "Runtime/Camera/VertexLitRenderLoop.h"

#include "External/tintcraft/Library/IntShader.h"
#include "External/tintcraft/Library/Pass.h"
#include "External/tintcraft/Library/SubShader.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/DrawBatchKey.h"
#include "Runtime/Camera/ForwardRenderLoop.h"
#include "Runtime/Camera/LightConstants.h"
#include "Runtime/Camera/LightmapKeywords.h"
#include "Runtime/Camera/PassDrawOrder.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/RenderQueueCallbackCursor.h"
#include "Runtime/GfxDevice/opengles/VertexLitStageCaching.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/LightmapSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Sub-shader slots of a shader's render paths.
enum { kPathSlotVertexLit = 0, kPathSlotVertexLitLightmapped = 1 };

// The batching key of one draw.
struct VertexLitDrawState
{
    DrawBatchKey key;
    const std::int32_t* lights; // the object's list: count, then the light pointers
};

int LightCount(const std::int32_t* list)
{
    return list != nullptr ? *list : 0;
}

Light* const* LightsOf(const std::int32_t* list)
{
    // The pointers follow the count directly, as the light manager writes them.
    return list != nullptr ? reinterpret_cast<Light* const*>(reinterpret_cast<const std::uint8_t*>(list) + sizeof(std::int32_t))
                           : nullptr;
}

// Decides whether two draws may share a batch: equal keys and light lists with the same pointers
// in the same order, so {A, B} and {B, A} do not match. A null list matches nothing except the
// very same state object, while two non-null lists with a count of 0 do match.
bool VertexLitStateEquals(const VertexLitDrawState& a, const VertexLitDrawState& b)
{
    if (&a == &b)
        return true;
    if (!DrawBatchKeysEqual(a.key, b.key))
        return false;
    if (a.lights == nullptr || b.lights == nullptr || LightCount(a.lights) != LightCount(b.lights))
        return false;
    const int count = LightCount(a.lights);
    return count <= 0 || std::memcmp(LightsOf(a.lights), LightsOf(b.lights), sizeof(Light*) * std::size_t(count)) == 0;
}

// The vertex-lit loop's own test: the lightmap index names a stored lightmap whose first
// reference is set (the forward loop asks the renderer instead).
bool IsLightmappedForVertexLit(const BaseRenderer& renderer)
{
    const LightmapSettings* settings = GetLightmapSettings();
    if (settings == nullptr || !renderer.HasLightmapIndex())
        return false;
    const int index = renderer.GetLightmapIndex();
    const std::vector<LightmapData>& lightmaps = settings->GetLightmaps();
    // With two stored lightmaps, index 2 fails the range test and index 1 passes only if its first
    // reference has a non-zero instance ID. The ID alone is tested, so nothing is resolved here.
    return index >= 0 && index < int(lightmaps.size()) && lightmaps[std::size_t(index)].lightmap.GetInstanceID() != 0;
}
} // namespace

bool IsVertexLitPassUsable(std::uint32_t availableOptions, std::uint32_t requiredOptions, int lightMode,
    bool lightmapped, bool rgbmLightmaps)
{
    // Every required bit must be present: required 1 with available 0 leaves 0 after the mask,
    // which differs from 1, so the pass is rejected. A pass that requires 0 gets through whatever
    // is available.
    if ((requiredOptions & availableOptions) != requiredOptions)
        return false;
    switch (lightMode)
    {
    case Tintcraft::kLightModeAlways: return true;
    case Tintcraft::kLightModeVertex: return !lightmapped;
    case Tintcraft::kLightModeVertexLM: return lightmapped && !rgbmLightmaps;
    case Tintcraft::kLightModeVertexLMRGBM: return lightmapped && rgbmLightmaps;
    default: return false;
    }
}

VertexLitRenderLoop::VertexLitRenderLoop()
    : m_Context(nullptr), m_Entries(nullptr), m_Objects(kMemDynamicArray), m_LightData(8192),
      m_LightScratch(kMemDynamicArray), m_Passes(kMemDynamicArray)
{
    m_Objects.reserve(256);
}

void VertexLitRenderLoop::Run(CameraRenderLoop& context, const dynamic_array<RenderQueueEntry>& entries, bool opaque,
    bool linear, bool clearCamera)
{
    GfxDevice& device = *GetGfxDevice();
    device.ResetTextureUnitCache();
    m_Context = &context;
    m_Entries = &entries;
    m_Objects.clear();
    m_Passes.clear();
    m_LightData.Clear();

    const std::uint32_t availableOptions = GetSoftVegetationEnabled() ? 1u : 0u;
    const LightmapSettings* settings = GetLightmapSettings();
    const bool dualLightmaps = settings != nullptr && settings->GetLightmapsMode() == 1;
    // RGBM lightmaps in fixed-function passes: no device here offers them.
    const bool rgbmLightmaps = false;
    LightManager* lights = GetLightManager();

    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const RenderQueueEntry& entry = entries[i];
        const VisibleRendererNode& node = *entry.node;
        // The record arrives uninitialised, so all its fields are written before the continue
        // below. Entries that draw nothing still get one, because passes use a single index for
        // both m_Objects and the entries.
        VertexLitObjectData& object = *m_Objects.push_back_uninitialized();
        const bool lightmapped = IsLightmappedForVertexLit(*node.renderer);

        const Tintcraft::IntShader* parsed = entry.shader != nullptr ? entry.shader->GetParsed() : nullptr;
        int subShader = entry.subShaderIndex;
        // An index of -1 means the entry did not pick a sub-shader, so the shader's slot for this
        // path is used, chosen by whether the object is lightmapped. An index past the sub-shader
        // count, or a shader without parsed data, ends up as -1 and yields no passes.
        if (subShader == -1 && parsed != nullptr)
            subShader = parsed->pathSubShader[lightmapped ? kPathSlotVertexLitLightmapped : kPathSlotVertexLit];
        if (parsed == nullptr || subShader >= parsed->GetSubShaderCount())
            subShader = -1;
        object.subShaderIndex = subShader;
        object.invScale = node.transformInfo.invScale;
        object.lodFade = node.lodFade;
        // The list is kept as an offset while m_LightData is still being filled for later entries;
        // DrawPasses turns it into a pointer once filling is over.
        object.lightsOffset = lights != nullptr
            ? std::int32_t(lights->FindVertexLights(node, 1 << node.renderer->GetLayer(), lightmapped, m_LightData,
                  m_LightScratch, dualLightmaps))
            : -1;
        if (subShader < 0)
            continue;

        const Tintcraft::SubShader& sub = parsed->GetSubShader(subShader);
        // Passes are counted before any is recorded because the first pass already needs to know
        // whether another follows. Counting stops at 2, since only "more than one" matters.
        int usable = 0;
        for (int j = 0; j < sub.GetPassCount() && usable < 2; ++j)
        {
            // The low 16 bits are the required options and the next 8 the light mode: 0x00020001
            // gives options 1 and mode 2, usable only for a lightmapped object while soft
            // vegetation is enabled.
            const std::uint32_t word = sub.GetPass(j)->GetLightModeWord();
            usable += IsVertexLitPassUsable(availableOptions, word & 0xFFFF, int((word >> 16) & 0xFF), lightmapped,
                rgbmLightmaps);
        }
        bool first = true;
        for (int j = 0; j < sub.GetPassCount(); ++j)
        {
            const std::uint32_t word = sub.GetPass(j)->GetLightModeWord();
            if (!IsVertexLitPassUsable(availableOptions, word & 0xFFFF, int((word >> 16) & 0xFF), lightmapped,
                    rgbmLightmaps))
                continue;
            VertexLitPass& pass = *m_Passes.push_back_uninitialized();
            pass.objectIndex = std::int32_t(i);
            // The pass index shares the word with the two flags: pass 3, being first of several,
            // gives 0x30003. GetPassIndex reads back only the low 8 bits, so an index must not
            // exceed 255.
            pass.flags = std::uint32_t(j) | (first ? std::uint32_t(VertexLitPass::kFirstPassBit) : 0u) |
                (usable >= 2 ? std::uint32_t(VertexLitPass::kMultiPassBit) : 0u);
            first = false;
        }
    }

    // Sorting moves only the small pass records; each objectIndex still leads to its entry and
    // object data afterwards.
    std::sort(m_Passes.begin(), m_Passes.end(), PassDrawOrder<VertexLitPass, false>{ entries, opaque });

    const RenderLoopCameraView view = GetRenderLoopCameraView(*context.camera);
    // sRGB conversion is requested only in linear mode and when the camera has no target texture.
    DrawPasses(clearCamera, linear && view.targetTexture == nullptr);
}

void VertexLitRenderLoop::DrawPasses(bool clearCamera, bool srgb)
{
    CameraRenderLoop& context = *m_Context;
    const dynamic_array<RenderQueueEntry>& entries = *m_Entries;
    GfxDevice& device = *GetGfxDevice();

    QueueCallbackCursor callbacks(context);
    callbacks.SkipBelow(context.rangeStart);
    device.SetViewMatrix(context.worldToCamera);
    device.SetSRGBConversion(srgb);
    if (clearCamera)
        ClearCameraForRenderLoop(*context.camera);
    BeginVertexLitStageCaching();

    const LightmapTable lightmaps = GetRuntimeLightmapTable();
    int lastQueue = context.rangeStart;
    VertexLitDrawState lastState{};
    bool haveLastState = false;
    int runCount = 0;
    const VertexChannelBindings* runBindings = nullptr;
    Matrix4x4f identity;
    identity.SetIdentity();

    for (const VertexLitPass& pass : m_Passes)
    {
        const RenderQueueEntry& entry = entries[std::size_t(pass.objectIndex)];
        const VertexLitObjectData& object = m_Objects[std::size_t(pass.objectIndex)];
        const VisibleRendererNode& node = *entry.node;

        // Crossing into a higher queue lets the callbacks due before it run between the draws.
        // With draws at 2000, 2000 and 3000, this block is entered at the first 3000 draw, and
        // also at the first 2000 draw if the range starts lower.
        if (entry.queue > lastQueue)
        {
            // The pending batch belongs to the earlier queue, so it must reach the device before
            // any callback draws.
            m_Batcher.Flush();
            EndVertexLitStageCaching();
            callbacks.RunUpTo(entry.queue, false);
            BeginVertexLitStageCaching();
            runCount = 0;
            // Callbacks may leave other device state behind, so the next draw must not join the
            // earlier run and has to apply its pass again.
            haveLastState = false;
            lastQueue = entry.queue;
        }
        // A render-queue callback of this range may have destroyed the renderer.
        if (IsRendererGoneDuringRender(context, node.renderer))
            continue;
        BaseRenderer& renderer = *node.renderer;

        const bool staticBatched = renderer.GetStaticBatchIndex() != 0;
        VertexLitDrawState state;
        state.key = MakeDrawBatchKey(entry, object.invScale, object.lodFade, object.subShaderIndex, pass.GetPassIndex());
        // These pointers go into m_LightData, which must not be refilled while lastState still
        // refers to them.
        state.lights = object.lightsOffset >= 0 ? &m_LightData.At<std::int32_t>(std::size_t(object.lightsOffset)) : nullptr;
        // This comparison has to come before lastState is replaced below, or a lightmap change
        // would go unnoticed.
        if (haveLastState && state.key.lightmapIndex != lastState.key.lightmapIndex)
            device.ResetTextureUnitCache();

        bool joined = false;
        // A draw joins the run only if a previous state exists and equals its own. An object that
        // is not statically batched and has several usable passes starts a new run for each of
        // them, even when the states match; static batching lifts that restriction.
        if (!((!staticBatched && (pass.flags & VertexLitPass::kMultiPassBit) != 0) || !haveLastState ||
                !VertexLitStateEquals(state, lastState)))
        {
            ++runCount;
            joined = true;
        }
        else
        {
            // Draws collected so far rely on the state currently applied, so they are issued
            // before this draw changes it.
            m_Batcher.Flush();
            runCount = 0;
            lastState = state;
            haveLastState = true;
        }

        // The device gets an identity matrix because each object's own world matrix is handed to
        // the batcher with its draw.
        device.SetWorldMatrix(identity);
        SetupRenderSettingsAmbient();
        SetupObjectScaleAndFade(device, object.lodFade, object.invScale);
        // Per-renderer properties change what the material pass would set. Earlier draws are
        // flushed first, and this draw loses its joined status so that the pass is applied again
        // with the new values.
        if (renderer.ApplyCustomProperties(*entry.material, entry.shader, object.subShaderIndex))
        {
            m_Batcher.Flush();
            runCount = 0;
            // The remembered key no longer names a real material, which keeps the following draw
            // from matching this one and inheriting its custom properties.
            lastState.key.material = nullptr;
            joined = false;
        }
        // Joining also needs bindings from the run's first draw. If applying the pass returned
        // null there, a matching draw falls through and tries the full setup itself.
        if (joined && runBindings != nullptr)
        {
            m_Batcher.Add(renderer, entry.subsetIndex, *runBindings, node.transformInfo.worldMatrix,
                node.transformInfo.transformType);
            continue;
        }

        // A stored index of 255 is passed on as -1; others, such as 3, go through unchanged.
        SetupObjectLightmaps(lightmaps, entry.lightmapIndex == 255 ? -1 : entry.lightmapIndex, state.key.lightmapST, true);
        SetupVertexLights(LightCount(state.lights), LightsOf(state.lights), device);
        // Lightmaps and lights are set before the pass is applied. The returned bindings are kept
        // for the draws that join later; null means this draw is skipped.
        runBindings = entry.material->ApplyPassOfShader(state.key.passIndex, *entry.shader, object.subShaderIndex);
        if (runBindings != nullptr)
            m_Batcher.Add(renderer, entry.subsetIndex, *runBindings, node.transformInfo.worldMatrix,
                node.transformInfo.transformType);
    }

    // The last batch is still pending when the loop ends and must go out before caching and sRGB
    // conversion are switched off. The remaining callbacks of the range then run with the camera's
    // view matrix set again.
    m_Batcher.Flush();
    EndVertexLitStageCaching();
    device.SetSRGBConversion(false);
    device.SetViewMatrix(context.worldToCamera);
    callbacks.RunUpTo(context.rangeEnd, true);
}
