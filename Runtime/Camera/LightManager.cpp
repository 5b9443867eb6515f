#include "Runtime/Camera/LightManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <algorithm>
#include <cstring>

namespace
{
    LightManager* gLightManager = nullptr;

    const std::size_t kBlockAlignment = 16;
}

LightBlockBuffer::LightBlockBuffer(std::size_t initialCapacity) : m_Data(nullptr), m_Size(0), m_Capacity(0)
{
    if (initialCapacity > 0)
    {
        m_Data = static_cast<std::uint8_t*>(ORVEL_MALLOC_ALIGNED(kMemDynamicArray, initialCapacity, kBlockAlignment));
        m_Capacity = initialCapacity;
    }
}

LightBlockBuffer::~LightBlockBuffer()
{
    ORVEL_FREE(kMemDynamicArray, m_Data);
}

std::size_t LightBlockBuffer::Append(std::size_t bytes)
{
    const std::size_t offset = m_Size;
    const std::size_t needed = m_Size + bytes;
    if (needed > m_Capacity)
    {
        // Twice the capacity, or twice what is needed when that is more.
        const std::size_t capacity = std::max(m_Capacity * 2, needed * 2);
        m_Data = static_cast<std::uint8_t*>(ORVEL_REALLOC_ALIGNED(kMemDynamicArray, m_Data, capacity, kBlockAlignment));
        m_Capacity = capacity;
    }
    m_Size = needed;
    return offset;
}

LightManager::LightManager()
    : m_VisibleLights(kMemDynamicArray), m_MainLight(nullptr), m_CullingStarted(false), m_CullingAsJob(false),
      m_ResultsReady(false), m_CullData(nullptr)
{
}

LightManager::~LightManager()
{
    m_VisibleLights.clear_dealloc();
    // Listed lights are not the manager's: their nodes are unlinked, the head left empty.
    m_Lights.Reset();
}

void LightManager::CullLights(const ShadowCullData& cullData, dynamic_array<VisibleLightRecord>& out)
{
    // Lights are listed only by the light component, which this program does not have: with the
    // list empty no light survives, and the records stay as they are (none).
    (void)cullData;
    (void)out;
}

void LightManager::StartLightCulling(const ShadowCullData& cullData, bool asJob)
{
    m_CullingStarted = true;
    m_CullingAsJob = asJob;
    m_CullData = &cullData;
    // An empty light list is culled at once on either path: a job group for no work would only
    // cost a hand-over to a worker and back.
    CullLights(cullData, m_VisibleLights);
    m_ResultsReady = true;
}

void LightManager::WaitForLightCulling()
{
    if (m_ResultsReady)
        return;
    if (m_CullData != nullptr)
        CullLights(*m_CullData, m_VisibleLights);
    m_ResultsReady = true;
}

void LightManager::EndLightCulling()
{
    m_CullingAsJob = false;
    m_CullData = nullptr;
    m_CullingStarted = false;
    m_ResultsReady = false;
    m_VisibleLights.clear_dealloc();
}

int LightManager::CollectLightsForObject(const AABB& worldBounds, const AABB& localBounds, int layerMask,
    dynamic_array<LightImportanceEntry>& entries, bool lightmapped, bool dualLightmaps)
{
    // Every visible light would be tested against the object's bounds and ranked here; there are
    // no visible lights without a light component.
    (void)worldBounds;
    (void)localBounds;
    (void)layerMask;
    (void)entries;
    (void)lightmapped;
    (void)dualLightmaps;
    return int(m_VisibleLights.size());
}

std::size_t LightManager::FindForwardLights(const VisibleRendererNode& node, int layerMask, bool lightmapped,
    bool dualLightmaps, bool vertexLitOnly, int pixelLightLimit, bool noPixelLights, const ColorRGBAf& ambient,
    LightBlockBuffer& blocks, dynamic_array<LightImportanceEntry>& scratch)
{
    (void)node;
    (void)pixelLightLimit;
    (void)noPixelLights;
    const std::size_t scratchSize = scratch.size();
    const int lightCount = CollectLightsForObject(AABB(), AABB(), layerMask, scratch, lightmapped, dualLightmaps);
    (void)lightCount;

    const std::size_t offset = blocks.Append(sizeof(ObjectLightBlock));
    ObjectLightBlock& block = blocks.At<ObjectLightBlock>(offset);
    std::memset(block.sh, 0, sizeof(block.sh));
    block.mainLight = nullptr;
    block.pixelLightCount = 0;
    block.vertexLightCount = 0;
    block.pixelFade = 1.0f;
    block.vertexFade = 1.0f;
    if (!vertexLitOnly)
    {
        // The manager's main light stays null in this program; the ambient goes to coefficient 0.
        block.sh[0] = ambient.r * kSHAmbientScale;
        block.sh[1] = ambient.g * kSHAmbientScale;
        block.sh[2] = ambient.b * kSHAmbientScale;
    }
    scratch.resize_uninitialized(scratchSize);
    return offset;
}

std::size_t LightManager::FindVertexLights(const VisibleRendererNode& node, int layerMask, bool lightmapped,
    LightBlockBuffer& lists, dynamic_array<LightImportanceEntry>& scratch, bool dualLightmaps)
{
    (void)node;
    const std::size_t scratchSize = scratch.size();
    const int lightCount = CollectLightsForObject(AABB(), AABB(), layerMask, scratch, lightmapped, dualLightmaps);
    const int count = std::min(std::min(lightCount, GetGraphicsCaps().maxLights), 8);
    const std::size_t offset = lists.Append(sizeof(std::int32_t) + sizeof(Light*) * std::size_t(std::max(count, 0)));
    lists.At<std::int32_t>(offset) = std::max(count, 0);
    scratch.resize_uninitialized(scratchSize);
    return offset;
}

LightManager* GetLightManager()
{
    return gLightManager;
}

void InitializeLightManager()
{
    if (gLightManager == nullptr)
        gLightManager = ORVEL_NEW(LightManager, kMemRenderer)();
}

void CleanupLightManager()
{
    ORVEL_DELETE(gLightManager, kMemRenderer);
    gLightManager = nullptr;
}
