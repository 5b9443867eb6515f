#pragma once
// The light manager: the lights that take part in rendering, the lights visible to the camera
// being rendered, and the per-object answer of which lights light an object.
//
// One manager exists per process, created with the render settings' class and destroyed with
// it. Lights enter its list through the light component while enabled and active; with no light
// listed every answer below is the zero-light one: no visible lights, a forward block holding only
// the ambient term, an empty vertex-lit list.
//
// Per camera render: StartLightCulling, (light pre-pass only) WaitForLightCulling, any number of
// per-object queries, EndLightCulling. Culling as a job reads the list and the lights on a worker:
// a light a script disables meanwhile stays listed until the wait, which then drops it and its
// records; a light being destroyed first waits for the job. Nothing reads a light that is gone.

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

struct TransformInfo;

#include <cstdint>
#include <vector>

class Light;
struct ShadowCullData;
struct VisibleRendererNode;

// One light that survived culling for the current camera.
struct VisibleLightRecord
{
    Light* light;
    std::uint8_t shadowsPossible;
    std::uint8_t visible;
    float viewDepth;
    AABB bounds;
    // Spot lights: the cone's projection, depth flipped, times world-to-light, made once per cull
    // for the per-object cone tests.
    Matrix4x4f spotWorldToClip;
};

// A light ranked for one object.
struct LightImportanceEntry
{
    Light* light;
    float importance;
    std::uint8_t visible;
};

// The forward lights of one object, followed directly by its light pointers (the per-pixel lights,
// then the per-vertex lights).
struct ObjectLightBlock
{
    enum { kSHFloats = 27 };

    float sh[kSHFloats]; // nine coefficients, coefficient k's rgb at 3k, 3k+1, 3k+2
    Light* mainLight;
    std::int32_t pixelLightCount;
    std::int32_t vertexLightCount;
    float pixelFade;
    float vertexFade;

    Light* const* GetLights() const { return reinterpret_cast<Light* const*>(this + 1); }
    std::size_t GetByteSize() const
    {
        return sizeof(ObjectLightBlock) + sizeof(Light*) * std::size_t(pixelLightCount + vertexLightCount);
    }
};

// A growable, 16-byte aligned byte buffer the per-object queries append to; it keeps its storage
// when emptied.
class LightBlockBuffer
{
public:
    explicit LightBlockBuffer(std::size_t initialCapacity = 8192);
    ~LightBlockBuffer();
    LightBlockBuffer(const LightBlockBuffer&) = delete;
    LightBlockBuffer& operator=(const LightBlockBuffer&) = delete;

    // Reserves `bytes` at the end and answers their offset (the storage may move).
    std::size_t Append(std::size_t bytes);
    void Clear() { m_Size = 0; }
    // Drops everything past `size` (the storage stays).
    void Truncate(std::size_t size) { if (size < m_Size) m_Size = size; }
    std::size_t size() const { return m_Size; }
    std::size_t capacity() const { return m_Capacity; }
    std::uint8_t* data() { return m_Data; }
    const std::uint8_t* data() const { return m_Data; }
    template<class T> T& At(std::size_t offset) { return *reinterpret_cast<T*>(m_Data + offset); }
    template<class T> const T& At(std::size_t offset) const { return *reinterpret_cast<const T*>(m_Data + offset); }

private:
    std::uint8_t* m_Data;
    std::size_t m_Size;
    std::size_t m_Capacity;
};

class LightManager
{
public:
    LightManager();
    ~LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    void StartLightCulling(const ShadowCullData& cullData, bool asJob);
    void WaitForLightCulling();
    void EndLightCulling();

    // Appends the object's ranked lights to `entries` and answers how many were appended.
    int CollectLightsForObject(const TransformInfo& transform, int layerMask,
        dynamic_array<LightImportanceEntry>& entries, bool lightmapped, bool dualLightmaps);

    // List membership: the light component's enable, disable and destruction. A light disabled
    // while culling runs as a job stays listed until WaitForLightCulling; a light being destroyed
    // waits for the job instead, since the job may still read it.
    void AddLight(Light& light);
    void RemoveLight(Light& light);
    void ForgetLight(Light& light);
    void SetMainLight(Light* light) { m_MainLight = light; }

    // Appends the object's forward block to `blocks`; answers its offset there.
    std::size_t FindForwardLights(const VisibleRendererNode& node, int layerMask, bool lightmapped,
        bool dualLightmaps, bool vertexLitOnly, int pixelLightLimit, bool noPixelLights,
        const ColorRGBAf& ambient, LightBlockBuffer& blocks, dynamic_array<LightImportanceEntry>& scratch);
    // Appends the object's vertex-lit list (an SInt32 count, then the lights) to `lists`; answers
    // its offset there.
    std::size_t FindVertexLights(const VisibleRendererNode& node, int layerMask, bool lightmapped,
        LightBlockBuffer& lists, dynamic_array<LightImportanceEntry>& scratch, bool dualLightmaps);

    const dynamic_array<VisibleLightRecord>& GetVisibleLights() const { return m_VisibleLights; }
    List<Light>& GetLights() { return m_Lights; }
    Light* GetMainLight() const { return m_MainLight; }
    bool IsCullingStarted() const { return m_CullingStarted; }
    bool AreResultsReady() const { return m_ResultsReady; }

private:
    static void* CullLightsJob(void* userData);
    bool IsCullingJobRunning() const;
    void Unlist(Light& light);
    void CullLights(const ShadowCullData& cullData, dynamic_array<VisibleLightRecord>& out);

    List<Light> m_Lights;
    dynamic_array<VisibleLightRecord> m_VisibleLights;
    Light* m_MainLight;
    bool m_CullingStarted;
    bool m_CullingAsJob;
    bool m_ResultsReady;
    const ShadowCullData* m_CullData;
    dynamic_array<VisibleLightRecord> m_JobLights;
    int m_JobGroup;
    std::vector<Light*> m_PendingRemovals;
};

LightManager* GetLightManager();
// Created by the render settings' class initialiser, destroyed by its cleanup.
void InitializeLightManager();
void CleanupLightManager();

// 2 sqrt(pi): the ambient colour times this in coefficient 0 reads back as the ambient colour.
const float kSHAmbientScale = 3.5449077f;
