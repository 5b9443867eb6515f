/*
 * Runs a camera's image filters as a chain in which each callback reads one texture and writes the
 * next, and provides the full-screen blits such callbacks can use. PrepareTextures takes textureA
 * and textureB from the temporary pool. RunImageFilterStep copies the back buffer into one of them
 * if the camera drew there directly, then lets RenderImageFilters run the opaque or the final
 * list. The opaque step leaves its result for the final step, which hands both textures back to
 * the pool.
 */
#include "Runtime/Camera/ImageFilters.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ServiceSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoopTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <vector>

namespace
{
// The running chain's state, saved and restored around each run.
struct ChainState
{
    bool inFilter = false;
    RenderTexture* source = nullptr;
    RenderTexture* destination = nullptr;
};
ChainState gChain;

// Gives the component's position on its game object, or 0 when either cannot be found, so such
// filters sort among the first.
int ComponentIndex(Object* component)
{
    Component* c = DynamicCastByClassID<Component>(component);
    GameObject* go = c != nullptr ? c->GetGameObjectPtr() : nullptr;
    return go != nullptr ? go->GetComponentIndex(c) : 0;
}

void InsertOrdered(dynamic_array<ImageFilter>& filters, const ImageFilter& filter)
{
    const int index = ComponentIndex(filter.component);
    std::size_t at = 0;
    // Using <= puts a filter behind those with an equal index, so they keep the order they were
    // added in. With indices 1, 3, 3, a new 3 goes last and a new 2 goes to slot 1. Positions are
    // compared only on insertion; the list is not sorted again later.
    while (at < filters.size() && ComponentIndex(filters[at].component) <= index)
        ++at;
    filters.insert(filters.begin() + at, filter);
}

// Closes the gaps in place, keeping the order. An entry goes only if both component and callback
// match, and duplicates go together.
void RemoveFrom(dynamic_array<ImageFilter>& filters, Object* component, ImageFilterCallback callback)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < filters.size(); ++i)
        if (filters[i].component != component || filters[i].callback != callback)
            filters[kept++] = filters[i];
    filters.resize_uninitialized(kept);
}

bool FiltersCanRun()
{
    // Filter textures have the size of the viewport, which is rarely a power of two, hence the
    // second condition.
    return RenderTexture::IsSupported() && GetGraphicsCaps().npotRT != 0;
}

void ReleaseToPool(RenderTexture* texture)
{
    if (texture != nullptr)
        if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
            pool->Release(texture);
}

// The device's default colour format follows the current target, which inside an HDR chain is
// a half-float texture: a low-dynamic-range filter texture must not inherit that.
int LowDynamicRangeFormat()
{
    GfxDevice* device = GetGfxDevice();
    const int format = device != nullptr ? device->DefaultColorTargetFormat() : kRTFormatARGB32;
    return format == kRTFormatARGBHalf || format == kRTFormatRGHalf || format == kRTFormatRHalf ? kRTFormatARGB32 : format;
}

// A viewport-size filter texture, marked flipped.
RenderTexture* AcquireFilterTexture(bool depth, bool hdr, int antiAliasing)
{
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    if (pool == nullptr)
        return nullptr;
    // HDR textures hold linear values, while the others follow the active colour space.
    const int mode = hdr ? TempRenderTexturePool::kLinear : TempRenderTexturePool::kFollowActiveColorSpace;
    RenderTexture* texture = pool->Acquire(-1, -1, depth ? 2 : 0, hdr ? kRTFormatDefaultHDR : LowDynamicRangeFormat(), 0,
        mode, antiAliasing);
    if (texture != nullptr)
        texture->SetFlipped(true);
    return texture;
}

// Kept by instance ID: the material is an object that may be destroyed behind this code's back.
SInt32 gBlitCopyMaterial = 0;
bool gFiltersUnsupportedReported = false;
} // namespace

ImageFilters::ImageFilters() : opaqueFilters(kMemRenderer), finalFilters(kMemRenderer) {}

ImageFilters::~ImageFilters()
{
    ReleaseTextures();
}

void ImageFilters::Add(const ImageFilter& filter)
{
    InsertOrdered(filter.afterOpaque ? opaqueFilters : finalFilters, filter);
}

void ImageFilters::Remove(Object* component, ImageFilterCallback callback)
{
    // Both lists are searched because the caller does not say which one the filter was added to.
    RemoveFrom(opaqueFilters, component, callback);
    RemoveFrom(finalFilters, component, callback);
}

void ImageFilters::PrepareTextures(bool force, bool hdr, int samples)
{
    if (!HasFilters() && !force)
        return;
    if (!FiltersCanRun())
    {
        // Reported once per run of the program, not on each call.
        if (!gFiltersUnsupportedReported)
        {
            gFiltersUnsupportedReported = true;
            ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
        }
        return;
    }
    // Textures from an earlier call go back to the pool first; otherwise the assignments below
    // would lose them.
    ReleaseTextures();
    // Kept because RenderImageFilters takes further textures later, which need the same sample
    // count.
    antiAliasing = samples;
    textureA = AcquireFilterTexture(true, hdr, samples);
    bool ldrAfterOpaque = false;
    // textureB receives the opaque chain's result, so one opaque filter that converts to low
    // dynamic range is enough to make it a low-range texture. textureA holds the scene before any
    // filter and keeps the camera's range.
    for (const ImageFilter& filter : opaqueFilters)
        ldrAfterOpaque = ldrAfterOpaque || filter.transformsToLDR;
    textureB = AcquireFilterTexture(false, hdr && !ldrAfterOpaque, samples);
}

// Without opaque filters the answer is textureA. With them it is textureB if an intermediate
// texture is used, or if final filters follow and this is not a capture. The capture case must
// agree with useA in RenderImageFilters, or the final step would read a texture nothing was copied
// into.
RenderTexture* ImageFilters::GetTargetTexture(bool intermediate, bool forCapture) const
{
    if (!opaqueFilters.empty() && (!finalFilters.empty() || intermediate) && (intermediate || !forCapture))
        return textureB;
    return textureA;
}

void ImageFilters::ReleaseTextures()
{
    // Cleared before the release so that currentTarget does not point at a texture the pool may
    // hand to someone else.
    if (currentTarget == textureA || currentTarget == textureB)
        currentTarget = nullptr;
    ReleaseToPool(textureA);
    ReleaseToPool(textureB);
    textureA = textureB = nullptr;
}

void RenderImageFilters(ImageFilters& f, RenderTexture* destination, bool intermediate, bool opaqueStep,
    bool backBufferCopied, bool hdr)
{
    GfxDevice* device = GetGfxDevice();
    if (device == nullptr || !FiltersCanRun())
        return;
    f.currentTarget = device->GetActiveRenderTexture();
    // The chain state is global, so a chain started from inside a callback would overwrite it; the
    // copy is put back at the end.
    const ChainState saved = gChain;

    dynamic_array<ImageFilter>& filters = opaqueStep ? f.opaqueFilters : f.finalFilters;
    RenderTexture* source;
    if (opaqueStep)
    {
        source = f.textureA;
        // If final filters will read the result, or an intermediate texture is in use, the opaque
        // chain ends in textureB instead of the caller's destination.
        if ((!f.finalFilters.empty() && !backBufferCopied) || intermediate)
            destination = f.textureB;
    }
    else
    {
        // textureB is the source only if an opaque step wrote it or the back buffer was captured
        // into it.
        const bool useA = f.opaqueFilters.empty() || (f.finalFilters.empty() && !intermediate) ||
            (backBufferCopied && !intermediate);
        source = useA ? f.textureA : f.textureB;
    }

    bool chainHDR = hdr;
    RenderTexture* recycled = nullptr;
    std::vector<RenderTexture*> taken; // from the pool by this run
    // The filter list may change inside a callback: walk a copy.
    const std::vector<ImageFilter> run(filters.begin(), filters.end());
    // Source and target swap roles, so a plain chain needs one extra texture T: three filters run
    // A to T, T to A, then A to the destination.
    for (std::size_t k = 0; k < run.size(); ++k)
    {
        const ImageFilter& filter = run[k];
        const bool last = k + 1 == run.size();
        bool leftHDR = false;
        RenderTexture* target;
        if (last)
            target = destination;
        else if (filter.transformsToLDR && chainHDR)
        {
            target = AcquireFilterTexture(false, false, f.antiAliasing);
            taken.push_back(target);
            // The spare texture is still HDR and of no use after the switch. If it sat in the
            // textureA or textureB slot, the new target takes that slot, so the final release
            // returns the new one and not the old one twice. Example with three HDR filters, the
            // second converting: A to T1, A is released and its slot becomes T2, T1 to T2, T1 is
            // released, then T2 to the destination.
            if (recycled != nullptr)
            {
                if (recycled == f.textureA)
                    f.textureA = target;
                else if (recycled == f.textureB)
                    f.textureB = target;
                ReleaseToPool(recycled);
                std::erase(taken, recycled);
                recycled = nullptr;
            }
            chainHDR = false;
            leftHDR = true;
        }
        else if (recycled != nullptr)
        {
            target = recycled;
            recycled = nullptr;
        }
        else
        {
            target = AcquireFilterTexture(false, chainHDR, f.antiAliasing);
            taken.push_back(target);
        }
        // The last filter writes to the caller's destination, so no texture is taken, but its HDR
        // source still has to be given up below.
        if (last && filter.transformsToLDR && chainHDR)
        {
            chainHDR = false;
            leftHDR = true;
        }

        gChain.inFilter = true;
        gChain.source = source;
        gChain.destination = target;
        if (target != nullptr && target->IsCreated())
        {
            // The old colour of a reused target is not needed. Its depth is dropped too, unless it
            // has the source's size and no depth surface of its own.
            target->DiscardContents(true, false);
            const bool sharesDepth = source != nullptr && target->GetWidth() == source->GetWidth() &&
                target->GetHeight() == source->GetHeight() && target->GetDepthSurfaceHandle() == nullptr;
            if (!sharesDepth)
                target->DiscardContents(false, true);
        }
        if (filter.callback != nullptr)
            filter.callback(filter.component, source, target);
        gChain.inFilter = false;

        // A source left behind by the switch to low range is released at once. Its slot and its
        // entry in taken are cleared so that the cleanup after the loop cannot release it again.
        if (leftHDR)
        {
            if (source == f.textureA)
                f.textureA = nullptr;
            else if (source == f.textureB)
                f.textureB = nullptr;
            ReleaseToPool(source);
            std::erase(taken, source);
        }
        else if (source != nullptr)
        {
            // A back buffer capture is marked as not flipped. Once read, it becomes an ordinary
            // filter target and needs the usual mark back.
            source->SetFlipped(true);
            recycled = source;
        }
        source = target;
    }

    // With no final filters the image would stay in the intermediate texture, so it is copied to
    // the destination here.
    if (!run.empty())
        f.currentTarget = destination;
    else if (!opaqueStep && intermediate)
    {
        GraphicsBlit(source, destination);
        f.currentTarget = destination;
    }

    // Textures now held in a slot are skipped, as they are released through the slot, and so is
    // the destination, which the caller still uses.
    for (RenderTexture* texture : taken)
        if (texture != nullptr && texture != f.textureA && texture != f.textureB && texture != destination)
            ReleaseToPool(texture);
    // After the opaque step the slots must survive, because the final step reads from them. The
    // comparison with textureB has to happen before the slots are cleared.
    if (!opaqueStep)
    {
        const bool wasB = f.currentTarget != nullptr && f.currentTarget == f.textureB;
        ReleaseToPool(f.textureA);
        ReleaseToPool(f.textureB);
        f.textureA = f.textureB = nullptr;
        if (wasB)
            f.currentTarget = nullptr;
    }
    device->SetSRGBConversion(false);
    gChain = saved;
}

void RunImageFilterStep(CameraRenderLoop& loop, RenderTexture* destination, bool opaqueStep)
{
    Camera& camera = *loop.camera;
    ImageFilters& f = loop.imageFilters;
    const bool intermediate = camera.NeedsIntermediateTexture();
    const dynamic_array<ImageFilter>& filters = opaqueStep ? f.opaqueFilters : f.finalFilters;
    const bool direct = camera.UsesBackBufferDirectly(intermediate);
    const bool copied = !filters.empty() && direct;
    if (copied)
    {
        // The capture must land where RenderImageFilters will read: always textureA in the opaque
        // step, otherwise the texture chosen by the capture rule.
        RenderTexture* capture = opaqueStep ? f.textureA : f.GetTargetTexture(intermediate, true);
        if (capture != nullptr)
        {
            const RectInt r = RectfToRectInt(camera.GetPixelViewport(false));
            capture->CopyFromFramebuffer(r.x, r.y, r.width, r.height);
            capture->SetFlipped(false);
        }
    }
    RenderImageFilters(f, destination, intermediate, opaqueStep, copied, camera.IsHDRThisRender());
    // The camera goes on drawing over the opaque result, which is in textureB when final filters
    // or an intermediate texture follow. After a capture the camera's target is left as it was.
    if (opaqueStep && !copied && !filters.empty())
        camera.SetCurrentTargetTexture(f.GetTargetTexture(intermediate, false));
}

// --- Blits ------------------------------------------------------------------------------------------

void SetBlitTarget(RenderTexture* texture, int flags)
{
    // The surfaces are created on first use. If that fails, the null target is set, as for a null
    // texture, and sRGB writing gets null as well.
    if (texture != nullptr && !texture->IsCreated())
        texture->Create();
    if (texture != nullptr && texture->IsCreated())
    {
        RenderSurfaceHandle color = texture->GetColorSurfaceHandle();
        RenderTexture::SetActive(1, &color, texture->GetDepthSurfaceHandle(), texture, texture->GetWidth(),
            texture->GetHeight(), -1, flags);
    }
    else
        RenderTexture::SetActiveTexture(nullptr, -1, flags);
    RenderTexture::SetSRGBWrite(texture != nullptr && texture->IsCreated() ? texture : nullptr);
}

// The corners run from 0 to 1 and rely on the orthographic matrix loaded by the caller. Flipping
// swaps only v: with v = 1, the corner (0, 0) samples v 1 instead of 0.
void DrawFullScreenQuad(GfxDevice& device, bool flip, float u, float v)
{
    device.ImmBegin(2);
    device.ImmColor(1, 1, 1, 1);
    device.ImmTexCoordAll(0, flip ? v : 0, 0);
    device.ImmVertex(0, 0, 0.1f);
    device.ImmTexCoordAll(0, flip ? 0 : v, 0);
    device.ImmVertex(0, 1, 0.1f);
    device.ImmTexCoordAll(u, flip ? 0 : v, 0);
    device.ImmVertex(1, 1, 0.1f);
    device.ImmTexCoordAll(u, flip ? v : 0, 0);
    device.ImmVertex(1, 0, 0.1f);
    device.ImmEnd();
}

void BlitWithMaterial(Texture* source, RenderTexture* destination, Material* material, int pass, bool setTarget)
{
    GfxDevice* device = GetGfxDevice();
    if (device == nullptr || material == nullptr)
        return;
    RenderTexture* active = device->GetActiveRenderTexture();
    const bool multisampled = active != nullptr && active->GetAntiAliasing() > 1;
    // A multisampled active target forces the switch to the destination even if the caller passed
    // false for setTarget.
    if (multisampled || setTarget)
        SetBlitTarget(destination, multisampled ? 2 : 0);
    bool flip = false;
    if (source != nullptr)
    {
        const FastPropertyName kMainTex(FastPropertyName::Intern("_MainTex"));
        if (material->HasProperty(kMainTex))
            material->SetTexture(kMainTex, source);
        // A negative texel height marks a source stored upside down, so the quad reads it in
        // reverse.
        flip = source->GetTexelSize().y < 0.0f;
    }
    const int passCount = material->GetPassCount();
    // Pass -1 draws all passes in order. With three passes, -1 runs 0, 1 and 2, while 1 runs only
    // that one and 3 is an error.
    if (pass != -1 && (pass < 0 || pass >= passCount))
    {
        ErrorString("Invalid pass number for Graphics.Blit");
        return;
    }
    MatrixSaver saver;
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false);
    for (int p = pass == -1 ? 0 : pass; p < (pass == -1 ? passCount : pass + 1); ++p)
        if (material->ApplyPass(p) != nullptr)
            DrawFullScreenQuad(*device, flip, 1.0f, 1.0f);
}

void GraphicsBlit(Texture* source, RenderTexture* destination)
{
    // An ID of 0 or of a destroyed material gives null, and the material is then built again. One
    // that has lost its shader is replaced as well.
    Material* material = DynamicCastByClassID<Material>(Object::IDToPointer(gBlitCopyMaterial));
    if (material == nullptr || material->GetShader() == nullptr)
    {
        ScriptMapper* mapper = GetScriptMapper();
        Shader* shader = mapper != nullptr ? mapper->LookupShader("Hidden/BlitCopy") : nullptr;
        if (shader == nullptr)
        {
            ErrorString("Graphics.Blit: the shader \"Hidden/BlitCopy\" is missing; nothing is copied");
            return;
        }
        material = Material::CreateForShader(shader, 13);
        gBlitCopyMaterial = material != nullptr ? material->GetInstanceID() : 0;
    }
    BlitWithMaterial(source, destination, material, -1, true);
}
