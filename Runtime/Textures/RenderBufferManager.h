#pragma once
// The pool of temporary render textures. Rendering code needs short-lived targets every frame
// (image filters, grab passes, depth textures, intermediate camera targets); instead of creating
// and destroying RenderTexture objects each time it asks the pool for a description and gives the
// texture back when done. Given-back textures wait in a free list (oldest release first) and are
// handed out again when a later request matches exactly; textures nobody asked for during 16
// frames are destroyed.
//
// The pool holds textures by instance ID, not by pointer: an ID is never reused, so a texture
// destroyed behind the pool's back (a level unload destroying every object) is simply not found
// again and its entry ages out, instead of the pool touching freed memory. The alternative, a
// pointer with a destruction callback, lost because the callback would run inside object
// destruction, where the pool's lists may be in the middle of a walk.
//
// A request for a size below 1 other than -1 (the current camera's viewport) is refused with
// null: such a texture would be made 1 wide by its awake and never match its own request again,
// so every frame would create another.
//
// One pool per process; main thread only. The free-list nodes come from a block pool of their own.

#include <cstdint>
#include <set>

class MemoryPool;
class RenderTexture;

class TempRenderTexturePool
{
public:
    enum Flags
    {
        kFlagCube = 1,
        kFlagDiscardable = 2,
        kFlagDepthSurface = 4
    };
    enum ColorSpaceMode
    {
        kFollowActiveColorSpace = 0,
        kLinear = 1,
        kSRGB = 2
    };

    TempRenderTexturePool();
    ~TempRenderTexturePool();
    TempRenderTexturePool(const TempRenderTexturePool&) = delete;
    TempRenderTexturePool& operator=(const TempRenderTexturePool&) = delete;

    // width or height -1: the current camera's pixel viewport (null without a current camera).
    RenderTexture* Acquire(int width, int height, int depthFormat, int colorFormat, int flags = 0,
        int colorSpaceMode = kFollowActiveColorSpace, int antiAliasing = 1);
    void Release(RenderTexture* texture);
    // Once per frame: ages the free textures and destroys those free for more than 15 frames.
    void NextFrame();
    // Destroys every texture the pool knows of, taken or free.
    void ReleaseAll();

    int GetCreatedCount() const { return m_CreatedCount; }
    int GetFrame() const { return m_Frame; }
    int GetFreeCount() const;
    int GetTakenCount() const { return int(m_Taken.size()); }
    bool IsTaken(const RenderTexture& texture) const;

private:
    struct FreeEntry
    {
        FreeEntry* prev;
        FreeEntry* next;
        std::int32_t frame;
        std::int32_t instanceID;
    };

    void Unlink(FreeEntry* entry);

    FreeEntry m_Head; // of the circular free list
    MemoryPool* m_Nodes = nullptr;
    std::set<std::int32_t> m_Taken;
    int m_CreatedCount = 0;
    int m_Frame = 0;
};

// Engine initialisation creates the pool, shutdown destroys it; null outside that span.
TempRenderTexturePool* GetTempRenderTexturePool();
TempRenderTexturePool* GetTempRenderTexturePoolAlias();
void CreateTempRenderTexturePool();
void DestroyTempRenderTexturePool();

void InitializeTempRenderTexturePool();
void CleanupTempRenderTexturePool();
void DestroyAllTempRenderTextures();
// Once per frame: frees the temporary render textures unused for a while.
void GarbageCollectTempRenderTextures();

class Object;
// Hands a temporary render texture back to the pool.
void ReleaseTempRenderTexture(Object& texture);
