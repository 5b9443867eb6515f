/*
 * Recycles render textures between short-lived uses, keyed by instance ID. Acquire first turns
 * default formats, viewport sizes and the colour-space mode into concrete values, then searches
 * the free list for an exact match and builds a new texture when there is none. An ID moves from
 * the free list to m_Taken on Acquire and back on Release, which stamps it with the frame counter
 * that NextFrame advances and ages against. The free functions forward to the one global pool and
 * are registered at the bottom as player-loop and start-up or shut-down steps.
 * DestroyTempRenderTexturePool frees bookkeeping, not textures, so ReleaseAll has to run before
 * it.
 */
#include "Runtime/Textures/RenderBufferManager.h"

#include "Runtime/BaseClasses/ServiceSlots.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/CurrentCameraView.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Misc/PlayerLoopSteps.h"
#include "Runtime/Misc/PlayerSteps.h"

#include <cstdio>
#include <vector>

// The current camera is the cameras' (above this library).

namespace
{
TempRenderTexturePool* gPool = nullptr;

// Null when the ID no longer resolves to a live RenderTexture; callers must test for that, since a
// texture can be destroyed while its ID is still listed here.
RenderTexture* RenderTextureOf(std::int32_t instanceID)
{
    return DynamicCastByClassID<RenderTexture>(Object::IDToPointer(instanceID));
}

bool IsValidAntiAliasing(int samples)
{
    // Accepts 1, 2, 4 and 8. A sample count of 0 wraps to a huge unsigned number and fails the
    // range test; 6 passes it but fails the bit test, since 6 & 5 is 4.
    return unsigned(samples - 1) <= 7u && (samples & (samples - 1)) == 0;
}

bool IsPowerOfTwoSize(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}
} // namespace

TempRenderTexturePool::TempRenderTexturePool()
{
    // An empty list is the head pointing at itself, so linking and unlinking need no null tests.
    m_Head.prev = m_Head.next = &m_Head;
    m_Head.frame = 0;
    m_Head.instanceID = 0;
}

TempRenderTexturePool::~TempRenderTexturePool()
{
    // Returns the nodes but leaves the textures alive. m_Nodes is still null if nothing was ever
    // released; the list is then empty and the delete does nothing.
    while (m_Head.next != &m_Head)
        Unlink(m_Head.next);
    delete m_Nodes;
}

void TempRenderTexturePool::Unlink(FreeEntry* entry)
{
    // The node goes back to the block pool here, so callers must read its next pointer and
    // instance ID before this call.
    entry->prev->next = entry->next;
    entry->next->prev = entry->prev;
    m_Nodes->Deallocate(entry);
}

int TempRenderTexturePool::GetFreeCount() const
{
    int count = 0;
    for (const FreeEntry* e = m_Head.next; e != &m_Head; e = e->next)
        ++count;
    return count;
}

bool TempRenderTexturePool::IsTaken(const RenderTexture& texture) const
{
    return m_Taken.count(texture.GetInstanceID()) != 0;
}

RenderTexture* TempRenderTexturePool::Acquire(int width, int height, int depthFormat, int colorFormat, int flags,
    int colorSpaceMode, int antiAliasing)
{
    GfxDevice* device = GetGfxDeviceOrOverride();
    // Resolved even when the request names another format, because the sRGB decision below
    // compares against it.
    const int hdrFormat = device != nullptr ? device->DefaultHdrTargetFormat() : kRTFormatARGBHalf;
    if (colorFormat == kRTFormatDefault)
        colorFormat = device != nullptr ? device->DefaultColorTargetFormat() : kRTFormatARGB32;
    if (colorFormat == kRTFormatDefaultHDR)
        colorFormat = hdrFormat;
    const bool cube = (flags & kFlagCube) != 0;
    const int dimension = cube ? 4 : 2;
    const bool discard = (flags & kFlagDiscardable) != 0;
    const bool depthSurface = (flags & kFlagDepthSurface) != 0;
    bool sRGB = false;
    if (colorSpaceMode == kSRGB || (colorSpaceMode == kFollowActiveColorSpace && GetActiveColorSpace() == 1))
        sRGB = colorFormat != hdrFormat;

    if (width < 1 || height < 1)
    {
        if (cube)
            return nullptr;
        // Only -1 stands for the viewport: other sizes below 1 are refused (see the header).
        if ((width < 1 && width != -1) || (height < 1 && height != -1))
            return nullptr;
        CurrentCameraView view;
        auto getView = CURRENT_CAMERA_SERVICE(getCurrentCameraView);
        if (getView == nullptr || !getView(view))
            return nullptr;
        // Rounds to the nearest pixel: a viewport 639.6 wide gives 640. One 0.3 wide gives 0 and
        // is refused below.
        if (width == -1)
            width = int(view.pixelViewport.width + 0.5f);
        if (height == -1)
            height = int(view.pixelViewport.height + 0.5f);
        if (width < 1 || height < 1)
            return nullptr;
    }
    if (cube && (!IsPowerOfTwoSize(width) || width != height))
        return nullptr;
    if (!IsValidAntiAliasing(antiAliasing))
        return nullptr;

    // Walks from the oldest release and takes the first match. Entries whose texture is gone are
    // skipped and stay until NextFrame ages them out.
    for (FreeEntry* e = m_Head.next; e != &m_Head; e = e->next)
    {
        RenderTexture* texture = RenderTextureOf(e->instanceID);
        if (texture == nullptr)
            continue;
        // The sRGB flag is compared in its stored form: an sRGB request outside the linear colour
        // space is stored as false, so comparing the raw request would never match and a new
        // texture would be made each time. The discardable flag is not compared, as it is simply
        // set on the texture found.
        if (texture->GetDepthFormat() != depthFormat || texture->GetColorFormat() != colorFormat ||
            texture->GetDimension() != dimension || texture->GetSRGB() != RenderTexture::StoredSRGB(sRGB, colorFormat) ||
            texture->GetAntiAliasing() != antiAliasing || texture->GetDepthSurfaceFlag() != depthSurface ||
            texture->GetWidth() != width || texture->GetHeight() != height)
            continue;
        // The ID is copied before Unlink gives the node's memory back.
        m_Taken.insert(e->instanceID);
        Unlink(e);
        // Drops the sampling settings of the previous user; wrap mode 1 is what the RenderTexture
        // constructor sets as well.
        texture->GetSettings().Reset();
        texture->GetSettings().m_WrapMode = 1;
        texture->SetDiscardable(discard);
        if (discard)
            texture->DiscardContents(true, true);
        return texture;
    }

    ++m_CreatedCount;
    RenderTexture* texture = RenderTexture::CreateFromCode();
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(4);
    char name[32];
    std::snprintf(name, sizeof(name), "TempBuffer %d", m_CreatedCount);
    texture->SetName(name);
    texture->SetWidth(width);
    texture->SetHeight(height);
    // The colour format has to be set before SetSRGB, which folds the request with the format the
    // texture has at that moment.
    texture->SetColorFormat(colorFormat);
    texture->SetDepthFormat(depthFormat);
    texture->SetDimension(dimension);
    texture->SetSRGB(sRGB);
    texture->SetAntiAliasing(antiAliasing);
    texture->SetDepthSurfaceFlag(depthSurface);
    // Awake derives the texel size and enters the texture in the global list. No surfaces are made
    // yet; they come with the first activation.
    texture->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    m_Taken.insert(texture->GetInstanceID());
    return texture;
}

void TempRenderTexturePool::Release(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    const std::int32_t id = texture->GetInstanceID();
    // Being in m_Taken is what makes a release valid. A second release of the same texture finds
    // its ID gone and is reported, so one texture cannot sit in the free list twice.
    auto taken = m_Taken.find(id);
    if (taken == m_Taken.end())
    {
        ErrorStringObject("Attempting to release RenderTexture that were not gotten as a temp buffer", texture);
        return;
    }
    m_Taken.erase(taken);
    if (m_Nodes == nullptr)
        m_Nodes = new MemoryPool(true, "mempoolalloc", sizeof(FreeEntry), 0x8000);
    FreeEntry* entry = static_cast<FreeEntry*>(m_Nodes->Allocate());
    if (entry == nullptr)
        return;
    // Appending at the tail with the current frame number keeps the list ordered by release time.
    entry->frame = m_Frame;
    entry->instanceID = id;
    entry->next = &m_Head;
    entry->prev = m_Head.prev;
    m_Head.prev->next = entry;
    m_Head.prev = entry;
}

void TempRenderTexturePool::NextFrame()
{
    ++m_Frame;
    for (FreeEntry* e = m_Head.next; e != &m_Head;)
    {
        FreeEntry* next = e->next;
        // A texture released in frame 10 survives frame 25 (difference 15) and is destroyed in
        // frame 26. An entry stamped later than the counter goes too.
        if (m_Frame - e->frame > 15 || m_Frame < e->frame)
        {
            if (Object* texture = RenderTextureOf(e->instanceID))
                DestroySingleObject(texture);
            Unlink(e);
        }
        e = next;
    }
}

void TempRenderTexturePool::ReleaseAll()
{
    // Works on a copy with the set already cleared, so destroying a texture never happens during a
    // walk over m_Taken.
    const std::vector<std::int32_t> taken(m_Taken.begin(), m_Taken.end());
    m_Taken.clear();
    for (std::int32_t id : taken)
        if (Object* texture = RenderTextureOf(id))
            DestroySingleObject(texture);
    while (m_Head.next != &m_Head)
    {
        // Restarts from the head each time, with the entry already unlinked before its texture is
        // destroyed, so no list pointer is held across the destruction.
        FreeEntry* e = m_Head.next;
        const std::int32_t id = e->instanceID;
        Unlink(e);
        if (Object* texture = RenderTextureOf(id))
            DestroySingleObject(texture);
    }
}

TempRenderTexturePool* GetTempRenderTexturePool()
{
    return gPool;
}

TempRenderTexturePool* GetTempRenderTexturePoolAlias()
{
    return gPool;
}

void CreateTempRenderTexturePool()
{
    // A second call keeps the existing pool and its textures.
    if (gPool == nullptr)
        gPool = new TempRenderTexturePool();
}

void DestroyTempRenderTexturePool()
{
    delete gPool;
    gPool = nullptr;
}

// --- Entry points -------------------------------------------------------------------------------

void InitializeTempRenderTexturePool()
{
    CreateTempRenderTexturePool();
}

void CleanupTempRenderTexturePool()
{
    DestroyTempRenderTexturePool();
}

void DestroyAllTempRenderTextures()
{
    if (gPool != nullptr)
        gPool->ReleaseAll();
}

void GarbageCollectTempRenderTextures()
{
    if (gPool != nullptr)
        gPool->NextFrame();
}

void ReleaseTempRenderTexture(Object& texture)
{
    // Release ignores null, so an object that the cast turns into null is passed over without a
    // message.
    if (gPool != nullptr)
        gPool->Release(DynamicCastByClassID<RenderTexture>(&texture));
}

namespace
{
    // Each frame advances the temporary render-texture pool by one frame.
    const bool gRenderBufferManagerPlayerLoopStepRegistered =
        RegisterPlayerLoopStep(kPlayerLoopAdvanceTempRenderTextures, &GarbageCollectTempRenderTextures);
}

namespace
{
    // The engine creates the pool at start-up, destroys its textures with the other objects and the
    // pool itself in its clean-up.
    const bool gRenderBufferManagerPlayerStepsRegistered =
        RegisterPlayerStep(kPlayerCreateTempRenderTexturePool, &InitializeTempRenderTexturePool) &&
        RegisterPlayerStep(kPlayerDestroyTempRenderTextures, &DestroyAllTempRenderTextures) &&
        RegisterPlayerStep(kPlayerDestroyTempRenderTexturePool, &CleanupTempRenderTexturePool);
}
