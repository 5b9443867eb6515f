/*
 * Lights objects in three stages that share the camera target's depth and stencil. Run sorts the
 * entries, RenderBase draws normals and tags pixels in the stencil, RenderLighting draws the
 * visible lights into a light buffer under stencil tests, and RenderFinal draws the same objects
 * again while reading that buffer. m_Order gives both object stages one order, m_Lighting carries
 * state from light to light, and gSlots has to be looked up before the stages use it. Entries
 * without a pre-pass sub-shader go to the caller's leftovers for the forward loop.
 */
#include "Runtime/Camera/PrePassRenderLoop.h"

#include "External/tintcraft/Library/IntShader.h"
#include "External/tintcraft/Library/Pass.h"
#include "External/tintcraft/Library/ShaderState.h"
#include "External/tintcraft/Library/SubShader.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/BuiltinValueSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/DrawBatchKey.h"
#include "Runtime/Camera/ForwardRenderLoop.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/KeptBuiltinMaterial.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightConstants.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/LightmapKeywords.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <limits>


namespace
{
const char* const kLightingShaderName = "Hidden/Internal-PrePassLighting";
const char* const kCollectShadowsShaderName = "Hidden/Internal-PrePassCollectShadows";
const char* const kCombineDepthNormalsName = "Internal-CombineDepthNormals.shader";
// Sub-shader slots of a shader's render paths.
const int kPathSlotForward = 2;
const int kPathSlotPrePass = 3;
const float kSqrt3 = 1.7320508f;

KeptBuiltinMaterial gLightingMaterial;
KeptBuiltinMaterial gCollectShadowsMaterial;
KeptBuiltinMaterial gCombineDepthNormalsMaterial;
// Instance ID of the spot cookie last taken from the render settings, 0 for none. An ID is
// resolved again at each use, where a kept pointer could outlive the texture.
SInt32 gSpotCookieID = 0;

Shader* LookupMappedShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapper();
    return mapper != nullptr ? mapper->LookupShader(name) : nullptr;
}

Material* GetLightingMaterial()
{
    return gLightingMaterial.Get([] { return LookupMappedShader(kLightingShaderName); },
        "Light pre-pass: the shader \"Hidden/Internal-PrePassLighting\" is missing; lights are not drawn");
}

Material* GetCollectShadowsMaterial()
{
    return gCollectShadowsMaterial.Get([] { return LookupMappedShader(kCollectShadowsShaderName); },
        "Light pre-pass: the shader \"Hidden/Internal-PrePassCollectShadows\" is missing; directional lights "
        "are drawn without shadows");
}

Material* GetCombineDepthNormalsMaterial()
{
    // A missing resource only means no depth-and-normals texture.
    return gCombineDepthNormalsMaterial.Get(
        [] { return GetBuiltinResourceManager().GetResource<Shader>(kCombineDepthNormalsName); });
}

void ReturnToPool(RenderTexture* texture)
{
    if (texture != nullptr)
        if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
            pool->Release(texture);
}

RenderTexture* AcquireScreenTexture(int format)
{
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    RenderTexture* texture = pool != nullptr ? pool->Acquire(-1, -1, 0, format, 0) : nullptr;
    if (texture != nullptr)
        texture->SetFilterMode(0);
    return texture;
}

// Kept until the camera's render ends; handed back at once when the camera cannot keep it.
void KeepForRender(CameraRenderLoop& context, RenderTexture* texture)
{
    if (texture != nullptr && !context.AddTemporaryTexture(texture))
        ReturnToPool(texture);
}

// With no target texture the answer depends on the device's current surfaces, so it must be asked
// for before another set of surfaces replaces them.
RenderSurfaceHandle DepthSurfaceOf(RenderTexture* target, GfxDevice& device)
{
    return target != nullptr ? target->GetDepthSurfaceHandle() : device.GetCurrentDepthSurface();
}

// Makes the texture's colour surface active with the camera target's depth surface.
void SetActiveWithTargetDepth(RenderTexture* texture, RenderTexture* target, int flags)
{
    // Sharing the target's depth surface is what links the stages: the lights test the stencil
    // that the base pass wrote.
    GfxDevice& device = *GetGfxDevice();
    if (!texture->IsCreated())
        texture->Create();
    RenderSurfaceHandle color = texture->GetColorSurfaceHandle();
    RenderTexture::SetActive(1, &color, DepthSurfaceOf(target, device), texture, texture->GetWidth(),
        texture->GetHeight(), -1, flags);
}

void ClearColor(GfxDevice& device, float r, float g, float b, float a)
{
    // Clears colour alone. The attached depth surface is the camera target's, and clearing it here
    // would erase the stencil tags the lights compare against.
    const float color[4] = { r, g, b, a };
    device.Clear(kGfxClearColor, color, 1.0f, 0);
}

struct PrePassSlots
{
    int lightmapFade = -1;
    int shadowFadeCenter = -1;
    int ambient = -1;
    int lightShadowData = -1;
    int lightMatrix = -1;
    std::int32_t lightPos = -1;
    std::int32_t lightDir = -1;
    std::int32_t lightColor = -1;
    std::int32_t lightTexture = -1;
    std::int32_t lightBuffer = -1;
    int hdrKeyword = -1;

    void Lookup()
    {
        lightmapFade = FindBuiltinVectorSlot("orvel_LightmapFade");
        shadowFadeCenter = FindBuiltinVectorSlot("orvel_ShadowFadeCenterAndType");
        ambient = FindBuiltinVectorSlot("orvel_Ambient");
        lightShadowData = FindBuiltinVectorSlot("_LightShadowData");
        lightMatrix = FindBuiltinMatrixSlot("_LightMatrix0");
        lightPos = FastPropertyName::Intern("_LightPos");
        lightDir = FastPropertyName::Intern("_LightDir");
        lightColor = FastPropertyName::Intern("_LightColor");
        lightTexture = FastPropertyName::Intern("_LightTexture0");
        lightBuffer = FastPropertyName::Intern("_LightBuffer");
        hdrKeyword = ShaderKeywords::GetKeywordIndex("HDR_LIGHT_PREPASS_ON");
    }
};

// Looked up again at every run: the shader runtime's name and keyword tables may have been
// rebuilt since the last one.
PrePassSlots gSlots;

const PrePassSlots& PrePassSlotTable()
{
    return gSlots;
}

void SetBuiltinVector(GfxDevice& device, int slot, const Vector4f& value)
{
    if (slot >= 0)
        device.GetBuiltinParamValues().SetVectorParam(slot, value);
}

void SetGlobalVector(std::int32_t name, float x, float y, float z, float w)
{
    if (Tintcraft::PropertySheet* global = Tintcraft::GetGlobalProperties())
        global->SetVectorComponents(name, x, y, z, w);
}

void Encapsulate(MinMaxAABB& bounds, const AABB& box)
{
    bounds = MergeMinMaxAABB(bounds, MinMaxAABB(box));
}

// The entry's sub-shader on this path: its replacement sub-shader, else the shader's pre-pass
// sub-shader; -1 without one.
int PrePassSubShaderOf(const RenderQueueEntry& entry, const Tintcraft::IntShader*& parsed)
{
    // parsed can be set even when the answer is -1, so test the index and not the pointer.
    // RenderBase and RenderFinal both decide through this function, which keeps them agreed on
    // which entries belong to the pre-pass.
    parsed = entry.shader != nullptr ? entry.shader->GetParsed() : nullptr;
    if (parsed == nullptr)
        return -1;
    // An entry's own index wins over the shader's pre-pass slot, and both are range-checked: index
    // 3 in a shader with 2 sub-shaders gives -1.
    const int subShader = entry.subShaderIndex != -1 ? entry.subShaderIndex : parsed->pathSubShader[kPathSlotPrePass];
    return subShader >= 0 && subShader < parsed->GetSubShaderCount() ? subShader : -1;
}

bool UsesLightProbes(const BaseRenderer& renderer)
{
    if (renderer.GetRendererType() == 9)
        return false;
    // The probe flag lives on Renderer, not on BaseRenderer. RenderFinal casts by reference after
    // this answers true, and that cast cannot fail because this one succeeded.
    const Renderer* component = dynamic_cast<const Renderer*>(&renderer);
    return component != nullptr && component->GetUseLightProbes();
}

bool ProbesExist()
{
    const LightProbes* probes = GetLightProbes();
    return probes != nullptr && !probes->tetrahedra.empty();
}

// The batching state both object passes keep: a run of draws that share everything but the
// object, counted from the draw that began it.
struct PrePassBatchState
{
    DrawBatchKey key{};
    bool valid = false;
    int runCount = 0;

    // Starts a new run (answering true) unless the draw continues the current one.
    bool Update(const DrawBatchKey& next, bool staticBatched, float fadeTolerance)
    {
        // Joining a run needs a static batch, an equal key and a close fade. The fade is compared
        // with the run's first draw, so small steps cannot add up: after a start at 0.50 with
        // tolerance 0.0625, a draw at 0.58 begins a new run even if one at 0.54 came between.
        // runCount is 0, 1, 2 for the first three draws, and the object passes reuse applied state
        // from 2 on.
        if (staticBatched && valid && DrawBatchKeysEqual(key, next) && std::fabs(key.lodFade - next.lodFade) < fadeTolerance)
        {
            ++runCount;
            return false;
        }
        key = next;
        valid = true;
        runCount = 0;
        return true;
    }
    void Reset()
    {
        valid = false;
        runCount = 0;
    }
};
} // namespace

// --- Tables and orders --------------------------------------------------------------------------

void BuildLightingLayerTable(LightingLayerTable& table, std::uint32_t excludedLayers)
{
    // The first four excluded layers get groups 4, 3, 2 and 1; further ones stay at -1 and get no
    // stencil bit, though groupCount goes on counting them. Excluding layers 8 and 10 gives layer
    // 8 group 4 and layer 10 group 3.
    table.excludedLayers = excludedLayers;
    table.groupCount = 0;
    for (int layer = 0; layer < 32; ++layer)
    {
        table.layerGroup[layer] = -1;
        if ((excludedLayers & (1u << layer)) == 0)
            continue;
        if (table.groupCount < 4)
            table.layerGroup[layer] = 4 - table.groupCount;
        ++table.groupCount;
    }
}

// A layer needs a stencil group if at least one light leaves it out, so the masks are intersected
// and the result inverted. Masks 0xFFFFFFFF and 0xFFFFFEFF give 0x100, which is layer 8. A mask of
// 0 counts here as leaving nothing out.
std::uint32_t GetExcludedLightingLayers()
{
    LightManager* manager = GetLightManager();
    if (manager == nullptr || manager->GetLights().empty())
        return 0;
    std::uint32_t lit = 0xFFFFFFFFu;
    List<Light>& lights = manager->GetLights();
    for (List<Light>::Node* node = lights.front(); node != lights.end(); node = node->GetNext())
    {
        const std::uint32_t mask = node->GetData()->cullingMask;
        lit &= mask == 0 ? 0xFFFFFFFFu : mask;
    }
    return ~lit;
}

// Puts what can be drawn together side by side before it looks at distance. Static batch indices
// run downwards, so objects outside a static batch (index 0) come after those with a positive
// index. Both entries need a material. Entries can still tie; Run settles that.
bool ComparePrePassEntries(const RenderQueueEntry& a, const RenderQueueEntry& b)
{
    if (a.queue != b.queue)
        return a.queue < b.queue;
    if (a.lightmapIndex != b.lightmapIndex)
        return a.lightmapIndex < b.lightmapIndex;
    if (a.staticBatchIndex != b.staticBatchIndex)
        return a.staticBatchIndex > b.staticBatchIndex;
    const int materialA = a.material->GetInstanceID();
    const int materialB = b.material->GetInstanceID();
    if (materialA != materialB)
        return materialA < materialB;
    return a.sortDistance > b.sortDistance;
}

// The corners of the cube around a light lie root 3 times the range from its centre. Nearer than
// that the near plane could cut the cube open, so a screen rectangle is drawn instead. With range
// 10 and near plane 0.3 the limit is about 17.62: a light at depth 15 becomes a quad, one at depth
// 20 a cube.
bool IsPrePassLightDrawnAsQuad(int lightType, float viewDepth, float range, float nearPlane)
{
    return lightType == kLightDirectional || viewDepth <= kSqrt3 * range + nearPlane;
}

// Picks the stencil bits a light compares. RenderLight tests for equality with a reference that
// holds no layer bits, so adding a layer's bit rejects the pixels tagged with it: a light that
// leaves out layer 8, in group 4, adds 0x10. For baked lights the realtime bit separates
// realtime-lit pixels from lightmapped or probe-lit ones, and the second pass also turns away
// pixels beyond the shadow range.
std::uint32_t GetPrePassLightReadMask(std::uint32_t cullingMask, const LightingLayerTable& layers, bool baked,
    bool secondPass)
{
    std::uint32_t mask = baked ? kPrePassStencilDrawn | kPrePassStencilRealtimeLit : kPrePassStencilDrawn;
    if (secondPass)
        mask |= kPrePassStencilBeyondShadows;
    if (cullingMask != 0xFFFFFFFFu)
        for (int layer = 0; layer < 32; ++layer)
            if ((cullingMask & (1u << layer)) == 0 && layers.layerGroup[layer] > 0)
                mask |= 1u << layers.layerGroup[layer];
    return mask;
}

// The old mode is read before it is replaced, and the destructor puts it back when the enclosing
// block ends.
AuxRenderModeScope::AuxRenderModeScope(int mode)
{
    GfxDevice& device = *GetGfxDevice();
    m_Saved = device.GetAuxRenderMode();
    device.SetAuxRenderMode(mode);
}

AuxRenderModeScope::~AuxRenderModeScope()
{
    GetGfxDevice()->SetAuxRenderMode(m_Saved);
}

// --- The loop -----------------------------------------------------------------------------------

PrePassRenderLoop::PrePassRenderLoop()
    : m_Context(nullptr), m_Entries(nullptr), m_Order(kMemDynamicArray), m_Lighting{},
      m_DrawnLights(kMemDynamicArray), m_DrawnShapes(kMemDynamicArray)
{
}

PrePassRenderLoop::~PrePassRenderLoop() = default;

void PrePassRenderLoop::ResetMaterials()
{
    gLightingMaterial.Reset();
    gCollectShadowsMaterial.Reset();
    gCombineDepthNormalsMaterial.Reset();
    gSpotCookieID = 0;
}

// Runs the stages in their fixed order and hands textures from one to the next. out is reset
// first, so a render that stops early reports null textures. The entries are referred to by index
// throughout and must not be reordered or resized meanwhile; leftovers is added to, not cleared.
void PrePassRenderLoop::Run(CameraRenderLoop& context, dynamic_array<RenderQueueEntry>& entries,
    dynamic_array<RenderQueueEntry>& leftovers, PrePassOutputs& out, bool linear)
{
    out = PrePassOutputs();
    m_Context = &context;
    m_Entries = &entries;
    m_DrawnLights.clear();
    m_DrawnShapes.clear();
    GfxDevice& device = *GetGfxDevice();
    Camera& camera = *context.camera;

    m_Order.clear();
    for (std::size_t i = 0; i < entries.size(); ++i)
        m_Order.push_back(std::int32_t(i));
    // Sorts indices and leaves the entries in place. std::sort keeps no order between equals, so
    // the original index breaks ties and the result is the same for the same input.
    std::sort(m_Order.begin(), m_Order.end(), [&entries](std::int32_t a, std::int32_t b) {
        const RenderQueueEntry& ea = entries[std::size_t(a)];
        const RenderQueueEntry& eb = entries[std::size_t(b)];
        if (ComparePrePassEntries(ea, eb))
            return true;
        if (ComparePrePassEntries(eb, ea))
            return false;
        return a < b;
    });

    gSlots.Lookup();
    const PrePassSlots& slots = PrePassSlotTable();
    Vector4f fade, fadeCenter;
    CalculateShadowFadeValues(camera, 1.0f, fade, fadeCenter);
    SetBuiltinVector(device, slots.lightmapFade, fade);
    SetBuiltinVector(device, slots.shadowFadeCenter, fadeCenter);
    const ColorRGBAf ambient = ConvertColorToActiveSpace(GetRenderSettingsAmbient(), linear);
    SetBuiltinVector(device, slots.ambient, Vector4f(ambient.r, ambient.g, ambient.b, ambient.a));

    RenderTexture* target = camera.GetCurrentTargetTexture();
    if (target != nullptr && !target->IsCreated())
        target->Create();

    LightingLayerTable layers;
    BuildLightingLayerTable(layers, GetExcludedLightingLayers());

    MinMaxAABB receivers;
    // Until the lights are done the loop sets the stencil itself. Both ways out of this function
    // switch the passes' own stencil on again; left off, it would carry over to whatever draws
    // next.
    Tintcraft::SetPassStencilAllowed(false);
    out.normals = RenderBase(target, layers, receivers, leftovers);
    if (out.normals == nullptr)
    {
        // Every entry went back to the forward loop, which draws onto the cleared target with the
        // culled lights.
        if (LightManager* manager = GetLightManager())
            manager->WaitForLightCulling();
        Tintcraft::SetPassStencilAllowed(true);
        // RenderBase gave up before it set or cleared any surface, so the target, the clear and
        // the view matrix are prepared here for the forward loop.
        RenderTexture::SetActiveTexture(target);
        ClearCameraForRenderLoop(camera);
        device.SetViewMatrix(context.worldToCamera);
        return;
    }

    // Depth of the leftovers for the main directional light's shadows or the camera's depth texture.
    // The collection reads the depth from the normals buffer, so the leftovers are drawn with the
    // collect-shadows shader's replacement, which writes that buffer's encoding; the camera's
    // depth-texture shader only serves (for the depth buffer alone) when that shader is missing.
    LightManager* lights = GetLightManager();
    const Light* mainLight = lights != nullptr ? lights->GetMainLight() : nullptr;
    const bool wantsDepth = (camera.GetDepthTextureMode() & 1u) != 0;
    Shader* depthShader = Camera::GetDepthTextureShader();
    if (GetGraphicsCaps().hasNativeDepthTexture && !leftovers.empty() &&
        depthShader != nullptr &&
        (wantsDepth || (mainLight != nullptr && mainLight->type == kLightDirectional && mainLight->shadowType != 0)))
    {
        if (Material* collect = GetCollectShadowsMaterial())
            if (Shader* encoding = collect->GetShader())
                depthShader = encoding;
        dynamic_array<RenderQueueEntry> kept(kMemTempAlloc);
        for (const RenderQueueEntry& entry : leftovers)
        {
            const Tintcraft::IntShader* parsed = entry.shader != nullptr ? entry.shader->GetParsed() : nullptr;
            // A camera that asked for depth gets the leftovers in full. Otherwise the depth serves
            // the main light's shadows alone, and entries that receive no shadows or have no
            // forward sub-shader are left out.
            if (wantsDepth ||
                (entry.node->renderer->GetReceiveShadows() && parsed != nullptr &&
                    parsed->pathSubShader[kPathSlotForward] != -1))
                kept.push_back(entry);
        }
        if (!kept.empty())
        {
            SetActiveWithTargetDepth(out.normals, target, 0);
            RenderEntriesWithReplacement(context, kept, *depthShader, "RenderType");
        }
    }

    // Set ahead of RenderLighting, which fills the fields around it; RenderLight needs it to
    // convert the light's colour.
    m_Lighting.linear = linear;
    RenderTexture* lightBuffer = RenderLighting(target, out.normals, layers, fade, receivers, out.mainLightShadows);
    Tintcraft::SetPassStencilAllowed(true);

    RenderFinal(target, lightBuffer, camera.IsHDRThisRender(), linear);

    // Handed over after the final pass has read it, because KeepForRender may return the texture
    // to the pool at once.
    if (lightBuffer != nullptr)
    {
        device.SetRenderSurfaceHint(-4);
        KeepForRender(context, lightBuffer);
    }

    // Mode value 2 asks for depth and normals in one texture. A full-screen blit makes it here,
    // without drawing the objects again.
    if ((camera.GetDepthTextureMode() & 2u) != 0)
    {
        Material* combine = GetCombineDepthNormalsMaterial();
        RenderTexture* depthNormals = combine != nullptr ? AcquireScreenTexture(kRTFormatARGB32) : nullptr;
        if (depthNormals != nullptr)
        {
            SetBlitTarget(depthNormals, 0);
            ClearColor(device, 0.5f, 0.5f, 1.0f, 1.0f);
            BlitWithMaterial(nullptr, depthNormals, combine, 0, false);
            KeepForRender(context, depthNormals);
            SetGlobalShaderTexture(depthNormals, FastPropertyName::Intern("_CameraDepthNormalsTexture"));
            out.depthNormals = depthNormals;
        }
    }
    m_LastDepthNormals = out.depthNormals;

    RenderTexture::SetActiveTexture(target);
    device.SetViewMatrix(context.worldToCamera);
    device.SetTransformFlags(0, false);
}

// Draws the base passes into a normals buffer and gives the pixels a stencil tag that says how
// their object is lit. receivers grows around the objects for the shadow code to use later.
// Without a buffer the answer is null and the entries are copied to leftovers.
RenderTexture* PrePassRenderLoop::RenderBase(RenderTexture* target, const LightingLayerTable& layers, MinMaxAABB& receivers,
    dynamic_array<RenderQueueEntry>& leftovers)
{
    CameraRenderLoop& context = *m_Context;
    dynamic_array<RenderQueueEntry>& entries = *m_Entries;
    GfxDevice& device = *GetGfxDevice();
    Camera& camera = *context.camera;
    device.SetTransformFlags(0, false);
    const LightManager* lights = GetLightManager();
    // Light culling may still be running, and the base pass does not wait because it needs none of
    // the results; RenderLighting waits for them. This records whether the two overlapped.
    m_CullingPendingDuringBase = lights != nullptr && lights->IsCullingStarted() && !lights->AreResultsReady();

    // The stencil test lets everything through and replaces, so a pixel ends up with the tag of
    // the last draw that passed. Write mask 0xFE leaves bit 0 as it was.
    GfxStencilState stencil;
    stencil.stencilEnable = true;
    stencil.readMask = 0xFF;
    stencil.writeMask = 0xFE;
    stencil.stencilFuncFront = stencil.stencilFuncBack = kFuncAlways;
    stencil.stencilPassOpFront = stencil.stencilPassOpBack = kStencilOpReplace;
    const DeviceStencilState* stencilState = device.CreateStencilState(stencil);

    RenderTexture* normals = AcquireScreenTexture(kRTFormatARGB32);
    if (normals == nullptr)
    {
        // Without a buffer nothing can be lit: every entry goes to the forward loop.
        for (std::int32_t index : m_Order)
            leftovers.push_back(entries[std::size_t(index)]);
        return nullptr;
    }
    const bool keepTarget = camera.GetClearFlags() == Camera::kDontClear;
    SetActiveWithTargetDepth(normals, target, keepTarget ? 4 : 12);
    KeepForRender(context, normals);
    const float black[4] = { 0, 0, 0, 0 };
    // A camera that keeps its target also keeps the depth already there, so the shared depth
    // surface is spared and colour alone is cleared.
    device.Clear(keepTarget ? std::uint32_t(kGfxClearColor) : std::uint32_t(kGfxClearAll), black, 1.0f, 0);
    device.SetViewMatrix(context.worldToCamera);

    // In lightmap mode 1 probe-lit objects are tagged as realtime-lit, so probes do not count
    // here; RenderFinal uses them whatever the mode.
    const bool probesUsable = ProbesExist() && GetRuntimeLightmapTable().mode != 1;
    leftovers.reserve(leftovers.size() + entries.size() / 16);
    const float shadowRange = context.shadowCullData.shadowRange;
    const Matrix4x4f& view = context.worldToCamera;

    PrePassBatchState batch;
    int lastPass = -1;
    int lastReference = -1;
    const VertexChannelBindings* bindings = nullptr;
    for (std::int32_t index : m_Order)
    {
        const RenderQueueEntry& entry = entries[std::size_t(index)];
        const VisibleRendererNode& node = *entry.node;
        BaseRenderer& renderer = *node.renderer;
        const Tintcraft::IntShader* parsed = nullptr;
        const int subShader = PrePassSubShaderOf(entry, parsed);

        bool inRange = entry.viewDistance <= shadowRange;
        // An entry past the range can still reach into it with its box. r is the box's half-size
        // along the view's z axis; absolute values are summed to get the farthest corner. With
        // half-sizes (1, 1, 3), an unrotated view and range 50, a distance of 52 becomes 49 and
        // counts as in range.
        if (!inRange)
        {
            const Vector3f e = node.transformInfo.worldAABB.GetExtent();
            const float r = std::fabs(view.Get(2, 0)) * e.x + std::fabs(view.Get(2, 1)) * e.y +
                std::fabs(view.Get(2, 2)) * e.z;
            inRange = entry.viewDistance - r <= shadowRange;
        }
        // The forward loop will draw this entry, but its box still joins the receivers if it can
        // take shadows, so that the shadow bounds cover it.
        if (subShader == -1)
        {
            if (inRange && renderer.GetReceiveShadows())
                Encapsulate(receivers, node.transformInfo.worldAABB);
            leftovers.push_back(entry);
            continue;
        }

        // The base pass binds no lightmap, so the key's lightmap fields are made neutral and
        // objects that differ in those alone can share a run.
        DrawBatchKey key = MakeDrawBatchKey(entry, node.transformInfo.invScale, node.lodFade, subShader, 0);
        key.lightmapIndex = 0;
        key.lightmapST = Vector4f(1, 1, 0, 0);
        // Queued draws go out before the scale, fade or pass of a new run reaches the device.
        if (batch.Update(key, renderer.GetStaticBatchIndex() != 0, 0.0625f))
            m_Batcher.Flush();

        SetupObjectScaleAndFade(device, node.lodFade, node.transformInfo.invScale);
        // An object with its own properties breaks the run: runCount is back at 0, so the pass
        // below is applied again, and the next object cannot join it.
        if (renderer.ApplyCustomProperties(*entry.material, entry.shader, subShader))
        {
            m_Batcher.Flush();
            batch.Reset();
        }

        // This is the tag RenderLight's stencil test compares. Realtime-lit means neither
        // lightmapped nor lit by probes, and the first pass of a baked light is limited to such
        // pixels.
        int reference = kPrePassStencilDrawn;
        if (!renderer.IsLightmapped() && !(probesUsable && UsesLightProbes(renderer)))
            reference |= kPrePassStencilRealtimeLit;
        if (!inRange)
            reference |= kPrePassStencilBeyondShadows;
        // Masking with 31 keeps the layer inside the 32-entry table. Group 4 sets 0x10, while -1
        // sets nothing.
        const int group = layers.layerGroup[renderer.GetLayer() & 31];
        if (group > 0)
            reference |= 1 << group;

        const Tintcraft::SubShader& sub = parsed->GetSubShader(subShader);
        for (int p = 0; p < sub.GetPassCount(); ++p)
        {
            // The light mode sits in bits 16 to 23 of the word. Passes for other modes are
            // skipped.
            const std::uint32_t word = sub.GetPass(p)->GetLightModeWord();
            if (int((word >> 16) & 0xFF) != Tintcraft::kLightModePrepassBase)
                continue;
            // From the third draw of a run the applied pass is reused, as long as pass and stencil
            // reference stay the same. When either changes, queued draws are flushed first, since
            // they would otherwise be drawn with the new state, and the count starts again.
            if (!(p == lastPass && reference == lastReference && batch.runCount >= 2))
            {
                if (p != lastPass || reference != lastReference)
                {
                    m_Batcher.Flush();
                    batch.runCount = 0;
                }
                device.SetStencilState(stencilState, reference);
                bindings = entry.material->ApplyPassOfShader(p, *entry.shader, subShader);
                lastPass = p;
                lastReference = reference;
            }
            Encapsulate(receivers, node.transformInfo.worldAABB);
            if (bindings != nullptr)
                m_Batcher.Add(renderer, entry.subsetIndex, *bindings, node.transformInfo.worldMatrix,
                    node.transformInfo.transformType);
        }
    }
    // The batcher still holds the last run, which has to be drawn while the normals buffer is
    // active.
    m_Batcher.Flush();
    return normals;
}

// Called when the light buffer is created and again after shadow drawing has switched targets. The
// viewport takes the normals buffer's size so that the light's pixels line up with the normals.
void PrePassRenderLoop::SetLightBufferActive(int flags)
{
    SetActiveWithTargetDepth(m_Lighting.lightBuffer, m_Lighting.target, flags);
    GfxDevice& device = *GetGfxDevice();
    if (m_Lighting.normals != nullptr)
        device.SetViewport(0, 0, m_Lighting.normals->GetWidth(), m_Lighting.normals->GetHeight());
}

// Fills m_Lighting for RenderLight, waits for light culling, draws the lights, and then sets
// keywords, fade and stencil for the final pass. It answers the light buffer, or a small cleared
// texture when no light created one. mainShadows keeps its value if the main light is not among
// the visible ones.
RenderTexture* PrePassRenderLoop::RenderLighting(RenderTexture* target, RenderTexture* normals,
    const LightingLayerTable& layers, const Vector4f& fade, MinMaxAABB& receivers, RenderTexture*& mainShadows)
{
    CameraRenderLoop& context = *m_Context;
    Camera& camera = *context.camera;
    GfxDevice& device = *GetGfxDevice();
    const PrePassSlots& slots = PrePassSlotTable();

    LightingState& state = m_Lighting;
    state.target = target;
    state.normals = normals;
    state.lightBuffer = nullptr;
    state.layers = &layers;
    state.fade = fade;
    state.shadowsSetting = GetCurrentQualitySetting().shadows;
    state.lightmapMode = GetRuntimeLightmapTable().mode;
    state.hdr = camera.IsHDRThisRender();
    state.receivers = receivers;
    // Padding gives flat receivers some thickness: a floor at y = 0 spans -0.01 to 0.01. Empty
    // bounds must stay invalid, because RenderLight drops shadows on that sign.
    if (state.receivers.IsValid())
    {
        state.receivers.m_Min -= Vector3f(0.01f, 0.01f, 0.01f);
        state.receivers.m_Max += Vector3f(0.01f, 0.01f, 0.01f);
    }

    Material* lighting = GetLightingMaterial();
    if (GetGraphicsCaps().hasNativeDepthTexture && target != nullptr && target->GetDepthTextureID() != 0)
        if (Tintcraft::PropertySheet* global = Tintcraft::GetGlobalProperties())
            global->SetTextureByID(FastPropertyName::Intern("_CameraDepthTexture"), target->GetDepthTextureID(),
                target->GetWidth(), target->GetHeight(), 1.0f, 1.0f);
    if (normals != nullptr)
        SetGlobalShaderTexture(normals, FastPropertyName::Intern("_CameraNormalsTexture"));

    AuxRenderModeScope aux(0);
    device.SetTransformFlags(0, false);
    GfxStencilState disabled;
    state.disabledStencil = device.CreateStencilState(disabled);
    MatrixSaver saver;
    // RenderLight puts these back after shadow drawing has changed them.
    state.savedView = device.GetViewMatrix();
    state.savedProjection = device.GetProjectionMatrix();
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetWorldMatrix(identity);

    LightManager* manager = GetLightManager();
    // The visible-light list is read below, so culling has to be finished first.
    if (manager != nullptr)
        manager->WaitForLightCulling();
    // Without the lighting shader (or a normals buffer) no light can be drawn; the final pass
    // reads the fallback buffer.
    if (manager != nullptr && lighting != nullptr && normals != nullptr)
    {
        // The main light is drawn last and its shadow texture is passed out as mainShadows;
        // RenderLight returns the other lights' shadow textures to the pool, where the next light
        // can reuse them.
        const VisibleLightRecord* mainRecord = nullptr;
        for (const VisibleLightRecord& record : manager->GetVisibleLights())
        {
            if (!record.visible)
                continue;
            if (record.light == manager->GetMainLight())
                mainRecord = &record;
            else
                RenderLight(record, false);
        }
        if (mainRecord != nullptr)
        {
            mainShadows = RenderLight(*mainRecord, true);
            KeepForRender(context, mainShadows);
        }
    }

    // The shadow keywords, fade and stencil of the last light would otherwise reach the final
    // pass.
    SetNoShadowsKeywords();
    SetBuiltinVector(device, slots.lightmapFade,
        state.lightmapMode == 1 ? fade : Vector4f(fade.x, fade.y, 1.0f, 1.0f));
    device.SetStencilState(state.disabledStencil, 0);

    // The final pass samples a buffer even when no light was drawn, so a 16 x 16 texture is
    // cleared to the no-light colour: black with HDR, white without.
    RenderTexture* result = state.lightBuffer;
    if (result == nullptr)
    {
        TempRenderTexturePool* pool = GetTempRenderTexturePool();
        result = pool != nullptr ? pool->Acquire(16, 16, 0, kRTFormatARGB32, 0) : nullptr;
        if (result != nullptr)
        {
            RenderTexture::SetActiveTexture(result);
            if (state.hdr)
                ClearColor(device, 0, 0, 0, 0);
            else
                ClearColor(device, 1, 1, 1, 1);
            device.ReservedLightPrePassHook();
        }
    }
    return result;
}

// Draws one light: its screen rectangle, shader values and shadow texture come first, then one or
// two stencil-tested passes. The caller has made sure that the lighting material and the normals
// buffer exist. With final set the shadow texture goes to the caller, otherwise back to the pool;
// null means there is none.
RenderTexture* PrePassRenderLoop::RenderLight(const VisibleLightRecord& record, bool final)
{
    LightingState& state = m_Lighting;
    CameraRenderLoop& context = *m_Context;
    Camera& camera = *context.camera;
    GfxDevice& device = *GetGfxDevice();
    const PrePassSlots& slots = PrePassSlotTable();
    Light& light = *record.light;
    Material& lighting = *GetLightingMaterial();

    // Mode 0 lights the tagged pixels in a single pass; other modes split them by the realtime bit
    // below. An area light counts as 2, and a light that was not actually lightmapped as 0,
    // whatever its setting says.
    const int bakeMode = light.type == kLightArea ? 2 : (light.actuallyLightmapped ? light.lightmapping : 0);
    const Matrix4x4f lightToWorld = light.GetLightToWorldMatrix();

    int shadowType = 0;
    // Without receivers there is nothing for a shadow to fall on. Types above 1 drop to 1 when
    // soft shadows are off.
    if (record.shadowsPossible && state.receivers.IsValid() && light.shadowType != 0)
    {
        shadowType = light.shadowType;
        if (shadowType > 1 && !IsSoftShadowsEnabled())
            shadowType = 1;
    }

    const Rectf rect = CalculateLightScreenRect(context.shadowCullData, light, lightToWorld);
    // The negated comparison rejects a NaN size as well as an empty one. Returning before the
    // buffer exists means that lights off the screen do not create one.
    if (!(rect.width > 1e-5f) || !(rect.height > 1e-5f))
        return nullptr;

    if (state.lightBuffer == nullptr)
    {
        const int format = state.hdr ? device.DefaultHdrTargetFormat() : kRTFormatARGB32;
        state.lightBuffer = AcquireScreenTexture(format);
        if (state.lightBuffer == nullptr)
            return nullptr;
        SetLightBufferActive(4);
        if (state.hdr)
            ClearColor(device, 0, 0, 0, 0);
        else
            ClearColor(device, 1, 1, 1, 1);
    }

    light.SetLightKeyword();
    const ColorRGBAf c = ConvertColorToActiveSpace(light.color, state.linear);
    const float scale = light.intensity * 2.0f;

    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const Matrix4x4f& worldToLight = light.worldToLight;
    if (slots.lightMatrix >= 0)
    {
        Matrix4x4f& lightMatrix = values.GetMatrixParam(slots.lightMatrix);
        Matrix4x4f translate, scaleMatrix;
        translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        // The products apply from right to left: world to light space, a mirrored halving of x and
        // y, the projection, then a shift of 0.5. The shift comes before the divide by w and is
        // scaled by w too, so the beam's axis lands on (0.5, 0.5).
        if (light.type == kLightSpot)
        {
            Matrix4x4f projection;
            projection.SetPerspectiveCotangent(light.spotCotangent, 0.0f, light.range);
            scaleMatrix.SetScale(Vector3f(-0.5f, -0.5f, 1.0f));
            lightMatrix = translate;
            lightMatrix *= projection;
            lightMatrix *= scaleMatrix;
            lightMatrix *= worldToLight;
        }
        else if (light.type == kLightDirectional && light.HasCookie())
        {
            // The cookie spans cookieSize units: with 10, s is 0.1 and x from -5 to 5 maps to 0 to
            // 1. A size of 0 gives a scale of 0 instead of a division by zero.
            const float s = light.cookieSize != 0.0f ? 1.0f / light.cookieSize : 0.0f;
            scaleMatrix.SetScale(Vector3f(s, s, 0.0f));
            lightMatrix = translate;
            lightMatrix *= scaleMatrix;
            lightMatrix *= worldToLight;
        }
        else if (light.type == kLightPoint && light.HasCookie())
            lightMatrix = worldToLight;
    }

    Texture* lightTexture = light.cookie;
    // A spot light without a cookie of its own borrows the one from the render settings. If the
    // remembered ID yields no texture, the settings are asked again.
    if (lightTexture == nullptr && light.type == kLightSpot)
    {
        lightTexture = DynamicCastByClassID<Texture>(Object::IDToPointerNoLock(gSpotCookieID));
        if (lightTexture == nullptr)
        {
            RenderSettings* settings = GetRenderSettings();
            lightTexture = settings != nullptr ? settings->GetSpotCookie() : nullptr;
            gSpotCookieID = lightTexture != nullptr ? lightTexture->GetInstanceID() : 0;
        }
    }
    if (lightTexture != nullptr)
        lighting.SetTexture(FastPropertyName(slots.lightTexture), lightTexture);
    const Vector3f position = lightToWorld.GetPosition();
    // The fourth component is the inverse squared range: range 10 gives 0.01, so a squared
    // distance times it reaches 1 at the light's edge.
    SetGlobalVector(slots.lightPos, position.x, position.y, position.z, 1.0f / (light.range * light.range));
    SetGlobalVector(slots.lightDir, lightToWorld.Get(0, 2), lightToWorld.Get(1, 2), lightToWorld.Get(2, 2), 0.0f);
    SetGlobalVector(slots.lightColor, c.r * scale, c.g * scale, c.b * scale, c.a * scale);
    lighting.SetTexture(FastPropertyName("_LightTextureB0"), GetLightFalloffTexture());

    RenderTexture* shadowTexture = nullptr;
    if (shadowType != 0 && state.shadowsSetting != 0)
    {
        // A directional light's shadows need the collection material; without it the light is
        // still drawn, but unshadowed.
        Material* collect = light.type == kLightDirectional ? GetCollectShadowsMaterial() : nullptr;
        if (light.type == kLightDirectional && collect == nullptr)
            shadowTexture = nullptr;
        else
        {
            device.SetViewMatrix(context.worldToCamera);
            device.SetStencilState(state.disabledStencil, 0);
            PrePassLightShadowRequest request;
            request.camera = &camera;
            request.cullData = &context.shadowCullData;
            request.receiverBounds = &state.receivers;
            request.light = &light;
            request.shadowType = shadowType;
            request.collectMaterial = collect;
            request.lightingMaterial = &lighting;
            request.disabledStencil = state.disabledStencil;
            request.lightBuffer = state.lightBuffer;
            request.depthSurface = DepthSurfaceOf(state.target, device);
            request.width = state.normals->GetWidth();
            request.height = state.normals->GetHeight();
            request.view = state.savedView;
            request.projection = state.savedProjection;
            shadowTexture = RenderPrePassLightShadows(request);
            // Whatever the shadow code drew into, the light goes into the light buffer.
            SetLightBufferActive(0);
            // The frustum planes follow from the two matrices, so they are refreshed after both
            // are restored.
            device.SetViewMatrix(state.savedView);
            device.SetProjectionMatrix(state.savedProjection);
            UpdateDeviceFrustumPlanes();
            device.SetTransformFlags(0, false);
        }
    }
    if (shadowTexture == nullptr)
        SetNoShadowsKeywords();

    // Chooses which pixels a pass lights. Mode 1 outside dual lightmaps takes one pass over
    // realtime-lit pixels and skips lightmapped and probe-lit ones. In dual lightmaps, and for
    // mode 2, a second pass with the realtime bit clear lights those as well, within the shadow
    // range set by the read mask. Mode 0 keeps one pass whose mask ignores the bit.
    const bool dual = state.lightmapMode == 1;
    int referenceAdds[2] = { 0, 0 };
    int passCount = 1;
    if (bakeMode == 1 && !dual)
        referenceAdds[0] = kPrePassStencilRealtimeLit;
    else if (bakeMode != 0)
    {
        referenceAdds[0] = kPrePassStencilRealtimeLit;
        referenceAdds[1] = 0;
        passCount = 2;
    }

    // Slightly beyond the near plane, 0.3 becoming 0.3003; it serves both the quad test and the
    // depth of the corner rays.
    const float nearPlane = camera.GetProjectionNear() * 1.001f;
    // Only the ES 2.0 device draws immediate shapes; elsewhere the screen rectangle covers the cube.
    GfxDeviceGLES20* shapes = dynamic_cast<GfxDeviceGLES20*>(&device);
    const bool quad = IsPrePassLightDrawnAsQuad(light.type, record.viewDepth, light.range, nearPlane) || shapes == nullptr;
    const Vector4f& f = state.fade;
    const float shadowFade = 1.0f - light.shadowStrength;
    for (int j = 0; j < passCount; ++j)
    {
        // The fade's z and w go to the shadow data in the first pass and to the lightmap fade in
        // the second, with zeros in the other place.
        if (j == 0 || bakeMode == 0)
        {
            SetBuiltinVector(device, slots.lightmapFade, Vector4f(f.x, f.y, 0, 0));
            SetBuiltinVector(device, slots.lightShadowData, Vector4f(shadowFade, f.y, f.z, f.w));
        }
        else
        {
            SetBuiltinVector(device, slots.lightmapFade, f);
            SetBuiltinVector(device, slots.lightShadowData, Vector4f(shadowFade, f.y, 0, 0));
        }
        // The texture entry is looked up after the cookie was set and changed before the pass is
        // applied. A bias of -8 favours the sharpest mip levels.
        if (const Tintcraft::PropertySheet* sheet = lighting.GetPropertySheet())
            if (TexEnv* env = sheet->FindTexEnv(slots.lightTexture))
                env->SetMipBias(-8.0f);
        const int pass = lighting.GetPassCount() >= 2 && state.hdr ? 1 : 0;
        const VertexChannelBindings* bindings = lighting.ApplyPass(pass);

        // Equality under the read mask lets through pixels whose tag matches the reference in the
        // chosen bits. The drawn bit is in both, so pixels without it fail.
        GfxStencilState stencil;
        stencil.stencilEnable = true;
        stencil.readMask = std::uint8_t(
            GetPrePassLightReadMask(light.cullingMask, *state.layers, bakeMode != 0, passCount == 2 && j == 1));
        stencil.writeMask = 0xFF;
        stencil.stencilFuncFront = stencil.stencilFuncBack = kFuncEqual;
        device.SetStencilState(device.CreateStencilState(stencil), kPrePassStencilDrawn + referenceAdds[j]);
        if (bindings == nullptr)
            continue;

        // The rectangle's corners carry their camera-space point at the near depth as a normal,
        // and interpolation then gives the pixels between them a view ray.
        if (quad)
        {
            MatrixSaver quadSaver;
            LoadFullScreenOrthoMatrix(0.0f, camera.GetProjectionFar(), true);
            const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.width, y1 = rect.y + rect.height;
            const float corners[4][2] = { { x0, y0 }, { x0, y1 }, { x1, y1 }, { x1, y0 } };
            device.ImmBegin(2);
            for (const auto& corner : corners)
            {
                const Vector3f ray = camera.ViewportToCameraPoint(Vector3f(corner[0], corner[1], nearPlane));
                device.ImmNormal(ray.x, ray.y, ray.z);
                device.ImmVertex(corner[0], corner[1], 0.0f);
            }
            device.ImmEnd();
        }
        else
        {
            // The world matrix is the identity here, so centre and range are passed in world
            // units.
            shapes->DrawImmediateShape(position.x, position.y, position.z, light.range, 0);
        }
    }
    m_DrawnLights.push_back(&light);
    m_DrawnShapes.push_back(quad ? 1 : 0);

    if (!final)
    {
        ReturnToPool(shadowTexture);
        return nullptr;
    }
    return shadowTexture;
}

// Draws the pre-pass objects a second time, onto the camera's target, with the light buffer,
// lightmaps and probe lighting bound. It walks m_Order with the same sub-shader test as
// RenderBase, so an entry that went to leftovers is not drawn here.
void PrePassRenderLoop::RenderFinal(RenderTexture* target, RenderTexture* lightBuffer, bool hdr, bool linear)
{
    CameraRenderLoop& context = *m_Context;
    dynamic_array<RenderQueueEntry>& entries = *m_Entries;
    GfxDevice& device = *GetGfxDevice();
    Camera& camera = *context.camera;
    const PrePassSlots& slots = PrePassSlotTable();

    device.SetTransformFlags(0, false);
    RenderTexture::SetActiveTexture(target);
    // Conversion on write is for linear lighting without HDR, onto an sRGB target or the screen.
    // It is switched off at the end so that later draws do not inherit it.
    device.SetSRGBConversion(!hdr && linear && (target == nullptr || target->GetSRGB()));
    camera.Clear(true);

    Texture* buffer = lightBuffer;
    // Reached when not even the small buffer could be had; the built-in texture has the same
    // no-light colour.
    if (buffer == nullptr)
        buffer = hdr ? static_cast<Texture*>(GetBuiltinBlackTexture()) : static_cast<Texture*>(GetBuiltinWhiteTexture());
    SetGlobalShaderTexture(buffer, slots.lightBuffer);
    if (hdr)
        gShaderKeywords.Enable(slots.hdrKeyword);
    else
        gShaderKeywords.Disable(slots.hdrKeyword);

    const bool probesUsable = ProbesExist();
    const ColorRGBAf ambient = ConvertColorToActiveSpace(GetRenderSettingsAmbient(), linear);
    const LightmapTable lightmaps = GetRuntimeLightmapTable();
    device.SetViewMatrix(context.worldToCamera);

    PrePassBatchState batch;
    int lastPass = -1;
    const VertexChannelBindings* bindings = nullptr;
    for (std::int32_t index : m_Order)
    {
        const RenderQueueEntry& entry = entries[std::size_t(index)];
        const VisibleRendererNode& node = *entry.node;
        BaseRenderer& renderer = *node.renderer;
        const Tintcraft::IntShader* parsed = nullptr;
        const int subShader = PrePassSubShaderOf(entry, parsed);
        if (subShader < 0)
            continue;

        // Here the key keeps its lightmap fields, unlike in RenderBase, because later draws of a
        // run reuse the lightmap that earlier ones bound.
        const DrawBatchKey key = MakeDrawBatchKey(entry, node.transformInfo.invScale, node.lodFade, subShader, 0);
        if (batch.Update(key, renderer.GetStaticBatchIndex() != 0, 1e-6f))
            m_Batcher.Flush();
        SetupObjectScaleAndFade(device, node.lodFade, node.transformInfo.invScale);
        if (renderer.ApplyCustomProperties(*entry.material, entry.shader, subShader))
        {
            m_Batcher.Flush();
            batch.Reset();
        }

        const Tintcraft::SubShader& sub = parsed->GetSubShader(subShader);
        for (int p = 0; p < sub.GetPassCount(); ++p)
        {
            const std::uint32_t word = sub.GetPass(p)->GetLightModeWord();
            if (int((word >> 16) & 0xFF) != Tintcraft::kLightModePrepassFinal)
                continue;
            // No stencil reference takes part, since this stage tags nothing. From the third draw
            // of a run the lightmap, harmonics and pass are reused along with the bindings.
            if (!(p == lastPass && batch.runCount >= 2))
            {
                if (p != lastPass)
                {
                    m_Batcher.Flush();
                    batch.runCount = 0;
                }
                SetupObjectLightmaps(lightmaps, entry.lightmapIndex, key.lightmapST, false);
                float sh[ObjectLightBlock::kSHFloats] = {};
                if (probesUsable && UsesLightProbes(renderer))
                {
                    Renderer& component = dynamic_cast<Renderer&>(renderer);
                    // An index of -1 makes InterpolateLightProbes start from the renderer's last
                    // cell. If no cell holds the position, sh stays zero and ambient alone
                    // remains.
                    int cell = -1;
                    float weights[4];
                    float extrusion = 0.0f;
                    InterpolateLightProbes(*GetLightProbes(), component.GetLightProbeInterpolationPosition(&node),
                        &component, sh, cell, weights, extrusion);
                }
                // The first RGB triple is the constant coefficient, so ambient added there is the
                // same in every direction.
                sh[0] += ambient.r * kSHAmbientScale;
                sh[1] += ambient.g * kSHAmbientScale;
                sh[2] += ambient.b * kSHAmbientScale;
                SetSHConstants(sh, device);
                bindings = entry.material->ApplyPassOfShader(p, *entry.shader, subShader);
                lastPass = p;
            }
            if (bindings != nullptr)
                m_Batcher.Add(renderer, entry.subsetIndex, *bindings, node.transformInfo.worldMatrix,
                    node.transformInfo.transformType);
        }
    }
    // The last run has to go out before the conversion is switched off below, or it would be
    // written without it.
    m_Batcher.Flush();
    device.SetSRGBConversion(false);
}

// --- Depth textures after the pre-pass ------------------------------------------------------------

void RenderPrePassDepthTextures(Camera& camera, RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
    const dynamic_array<RenderQueueEntry>& entries, bool prePassFlag, bool skipDepth, bool restoreFlag)
{
    // Draws the given entries into the camera's depth textures with replacement shaders. The depth
    // texture is required even when just depth with normals is wanted, as it supplies the size
    // when the camera has no target texture.
    if (depthTexture == nullptr || entries.empty())
        return;
    CameraRenderLoop* context = camera.GetRenderLoop();
    if (context == nullptr)
        return;
    const int prepareFlags = restoreFlag ? Camera::kPrepareSetTarget : Camera::kPrepareSetTarget | 0x10;
    RenderTexture* target = camera.GetTargetTexture();
    const int width = target != nullptr ? target->GetWidth() : depthTexture->GetWidth();
    const int height = target != nullptr ? target->GetHeight() : depthTexture->GetHeight();
    GfxDevice& device = *GetGfxDevice();
    if (!skipDepth && GetGraphicsCaps().hasNativeDepthTexture && (camera.GetDepthTextureMode() & 1u) != 0)
    {
        Shader* shader = LookupMappedShader("Hidden/Camera-DepthTexture");
        if (shader != nullptr && shader->IsSupported())
        {
            if (!depthTexture->IsCreated())
                depthTexture->Create();
            RenderSurfaceHandle color = depthTexture->GetColorSurfaceHandle();
            // With prePassFlag the texture is activated by itself; otherwise its colour surface is
            // paired with the target's depth surface.
            if (prePassFlag)
                RenderTexture::SetActiveTexture(depthTexture);
            else
                RenderTexture::SetActive(1, &color, DepthSurfaceOf(target, device), depthTexture, width, height, -1, 0);
            RenderEntriesWithReplacement(*context, entries, *shader, "RenderType");
            // Replacement drawing leaves another target active, so the camera's targets and
            // matrices are set up again before anything else is drawn.
            camera.PrepareTargetsAndMatrices(prepareFlags);
        }
    }
    if (depthNormalsTexture != nullptr && (camera.GetDepthTextureMode() & 2u) != 0)
    {
        Shader* shader = LookupMappedShader("Hidden/Camera-DepthNormalTexture");
        if (shader != nullptr && shader->IsSupported())
        {
            if (!depthNormalsTexture->IsCreated())
                depthNormalsTexture->Create();
            // This part ignores prePassFlag and pairs the texture with the target's depth surface
            // in both cases.
            RenderSurfaceHandle color = depthNormalsTexture->GetColorSurfaceHandle();
            RenderTexture::SetActive(1, &color, DepthSurfaceOf(target, device), depthNormalsTexture, width, height, -1, 0);
            RenderEntriesWithReplacement(*context, entries, *shader, "RenderType");
            camera.PrepareTargetsAndMatrices(prepareFlags);
        }
    }
}
