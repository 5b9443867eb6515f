/*
 * Culls the listed lights once per camera render and then picks, for each queried object, the
 * lights that light it. StartLightCulling fills a list of records, directly or through a worker
 * job, and WaitForLightCulling publishes the job's list. Per-object queries filter and rank those
 * records into a scratch array, then pack the chosen lights into a byte buffer addressed by
 * offset. EndLightCulling empties the results, which has to happen before the next start because
 * culling appends. Lights are listed by pointer and not owned, so changes to the list are deferred
 * or made to wait while a job reads it.
 */
#include "Runtime/Camera/LightManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightConstants.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Math/MatrixKernels.h"
#include "Runtime/Math/Sphere.h"
#include "Runtime/Threads/JobScheduler.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
    // Null until InitializeLightManager runs and again after CleanupLightManager.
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

// Returns an offset because a later append may reallocate: references from At() and pointers from
// data() are good only until the next Append. The new bytes are not initialised. With capacity
// 8192, size 8000 and 400 more bytes, 8400 are needed, so the capacity becomes max(16384, 16800) =
// 16800.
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
      m_ResultsReady(false), m_CullData(nullptr), m_JobLights(kMemDynamicArray), m_JobGroup(-1)
{
}

LightManager::~LightManager()
{
    WaitForLightCulling();
    m_VisibleLights.clear_dealloc();
    m_JobLights.clear_dealloc();
    // Listed lights are not the manager's: their nodes are unlinked, the head left empty.
    m_Lights.Reset();
}

// The group index is non-negative only from submission until the wait resets it, so culling done
// directly on the calling thread never counts as a running job.
bool LightManager::IsCullingJobRunning() const
{
    return m_CullingStarted && !m_ResultsReady && m_JobGroup >= 0;
}

void LightManager::AddLight(Light& light)
{
    // A light disabled and enabled again while the job runs simply stays listed.
    auto pending = std::find(m_PendingRemovals.begin(), m_PendingRemovals.end(), &light);
    // A pending removal means the node was never unlinked, so cancelling the removal is enough.
    // Pushing the light again would touch the list under the job.
    if (pending != m_PendingRemovals.end())
    {
        m_PendingRemovals.erase(pending);
        return;
    }
    // A job reading the list must not see it change under it.
    if (m_CullingStarted && !m_ResultsReady)
        WaitForLightCulling();
    if (!light.GetListNode().IsInList())
        m_Lights.push_back(light.GetListNode());
}

void LightManager::RemoveLight(Light& light)
{
    // While the job reads the list the light stays in it, untouched, until the wait.
    if (IsCullingJobRunning())
    {
        // Queued at most once, so a light disabled repeatedly during one job is still unlisted by
        // a single pass at the wait.
        if (light.GetListNode().IsInList() &&
            std::find(m_PendingRemovals.begin(), m_PendingRemovals.end(), &light) == m_PendingRemovals.end())
            m_PendingRemovals.push_back(&light);
        return;
    }
    Unlist(light);
}

void LightManager::ForgetLight(Light& light)
{
    // The light's memory goes: the job must be done with it first.
    if (IsCullingJobRunning())
        WaitForLightCulling();
    auto pending = std::find(m_PendingRemovals.begin(), m_PendingRemovals.end(), &light);
    if (pending != m_PendingRemovals.end())
        m_PendingRemovals.erase(pending);
    Unlist(light);
}

// Must not run while a job is reading the list. Besides the list node, it clears the main light
// pointer and the current records, since each of them would otherwise keep naming the light.
void LightManager::Unlist(Light& light)
{
    light.GetListNode().RemoveFromList();
    if (m_MainLight == &light)
        m_MainLight = nullptr;
    // The results of this render no longer name the light.
    std::size_t kept = 0;
    // Compacts in place and keeps the order: with records A, B, C and B removed, C moves to index
    // 1 and the size becomes 2.
    for (std::size_t i = 0; i < m_VisibleLights.size(); ++i)
        if (m_VisibleLights[i].light != &light)
            m_VisibleLights[kept++] = m_VisibleLights[i];
    m_VisibleLights.resize_uninitialized(kept);
}

// Appends to `out` without clearing it, and also writes each surviving light's screenRect, so the
// lights are modified from whichever thread runs this. A light that fails the visibility tests
// still gets a record, with visible = 0, because it may light objects as a vertex or
// spherical-harmonics light.
void LightManager::CullLights(const ShadowCullData& d, dynamic_array<VisibleLightRecord>& out)
{
    // Subtracting w from a point's projection on the view direction gives its signed depth in
    // front of the camera position.
    const float w = Dot(d.viewDirection, d.cameraPosition);
    const float farClip = d.camera != nullptr ? d.camera->GetFar() : d.projectionFar;
    const float shadowRange = d.camera != nullptr ? GetShadowRange(*d.camera) : d.shadowRange;
    const float inf = std::numeric_limits<float>::infinity();

    for (List<Light>::Node* node = m_Lights.front(); node != m_Lights.end(); node = node->GetNext())
    {
        Light& light = *node->GetData();
        if (light.type == kLightArea)
            continue;
        if (light.actuallyLightmapped && light.lightmapping == kLightBakeBakedOnly)
            continue;
        if (light.cullingMask == 0 || light.intensity < 0.01f)
            continue;

        // A directional light has no position or range: it covers the whole screen, has unbounded
        // bounds, and skips all tests below.
        if (light.type == kLightDirectional)
        {
            light.screenRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
            VisibleLightRecord& record = *out.emplace_back_checked();
            record.light = &light;
            record.shadowsPossible = 1;
            record.visible = 1;
            record.viewDepth = -inf;
            record.bounds = AABB(Vector3f(0, 0, 0), Vector3f(inf, inf, inf));
            continue;
        }

        const Matrix4x4f lightToWorld = light.GetLightToWorldMatrix();
        const Vector3f p = lightToWorld.GetPosition();
        // For a spot the radius is scaled by spotRangeFactor before the sphere tests; a point
        // light uses its range as it is.
        const float r = light.type == kLightSpot ? light.range * light.spotRangeFactor : light.range;
        const float viewDepth = Dot(d.viewDirection, p) - w;
        bool visible = IntersectSphereFrustum(p, r, d.cameraPlanes);

        float nearDepth;
        AABB bounds;
        if (light.type == kLightSpot)
        {
            Vector3f corners[5];
            CalculateSpotLightCorners(light, lightToWorld, corners);
            Vector3f lo = corners[0], hi = corners[0];
            float least = Dot(d.viewDirection, corners[0]) - w;
            for (int i = 1; i < 5; ++i)
            {
                lo = Vector3f(std::min(lo.x, corners[i].x), std::min(lo.y, corners[i].y), std::min(lo.z, corners[i].z));
                hi = Vector3f(std::max(hi.x, corners[i].x), std::max(hi.y, corners[i].y), std::max(hi.z, corners[i].z));
                least = std::min(least, Dot(d.viewDirection, corners[i]) - w);
            }
            // Both values bound the nearest depth from below, so the larger one is the tighter. A
            // spot at depth 10 with r = 12 pointing away from the camera has a least corner depth
            // of 10, against -2 from the sphere, and 10 is kept.
            nearDepth = std::max(least, viewDepth - r);
            bounds = AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
            if (nearDepth > farClip)
                visible = false;
        }
        else
        {
            nearDepth = viewDepth - r;
            bounds = AABB(p, Vector3f(r, r, r));
        }

        // Shadows need some of the light nearer than the shadow range; a range of zero turns them
        // off even for a light that reaches behind the camera.
        bool shadowsPossible = nearDepth < shadowRange && shadowRange > 0.0f;
        if (shadowsPossible && d.useSphere)
        {
            const Vector3f toSphere = p - d.sphereCenter;
            // Cheap sphere-against-sphere rejection on squared distances, before the closer test
            // of the bounds.
            if (Dot(toSphere, toSphere) > (d.sphereRadius + r) * (d.sphereRadius + r))
                shadowsPossible = false;
            else
                shadowsPossible = IsInShadowRange(d, bounds);
        }
        // An auto-mode light that is already in the lightmaps counts as visible only where it
        // could still cast realtime shadows.
        if (light.actuallyLightmapped && light.lightmapping == kLightBakeAuto && !shadowsPossible)
            visible = false;

        Rectf rect;
        if (visible)
        {
            rect = CalculateLightScreenRect(d, light, lightToWorld);
            // Written as a negated comparison so that a NaN size is also treated as invisible.
            if (!(rect.width > 1e-5f) || !(rect.height > 1e-5f))
                visible = false;
        }
        if (!visible)
            rect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
        light.screenRect = rect;

        VisibleLightRecord& record = *out.emplace_back_checked();
        record.light = &light;
        record.shadowsPossible = shadowsPossible ? 1 : 0;
        record.visible = visible ? 1 : 0;
        record.viewDepth = viewDepth;
        record.bounds = bounds;
        if (light.type == kLightSpot)
        {
            Matrix4x4f projection;
            // The near plane grows with the range but never drops below 0.0001: a range of 50
            // gives 0.0005, a range of 5 gives 0.0001.
            projection.SetPerspectiveCotangent(light.spotCotangent, std::max(0.0001f, light.range * 0.00001f), light.range);
            Matrix4x4f flip;
            flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
            Matrix4x4f projectionFlipped;
            MultiplyMatrices4x4(&projection, &flip, &projectionFlipped);
            // World space goes to light space first, then z is negated, then the projection
            // applies. The per-object test multiplies its own world matrix on the right of this
            // product.
            MultiplyMatrices4x4(&projectionFlipped, &light.worldToLight, &record.spotWorldToClip);
        }
    }
}

// Runs on a worker and fills m_JobLights rather than m_VisibleLights, so the published results
// stay untouched until the wait swaps the two.
void* LightManager::CullLightsJob(void* userData)
{
    LightManager& manager = *static_cast<LightManager*>(userData);
    manager.m_JobLights.resize_uninitialized(0);
    manager.CullLights(*manager.m_CullData, manager.m_JobLights);
    return nullptr;
}

// Only the address of `cullData` is kept, so the caller has to keep it alive until the culling has
// been waited for. The direct path appends to m_VisibleLights, which must be empty at this point.
void LightManager::StartLightCulling(const ShadowCullData& cullData, bool asJob)
{
    m_CullingStarted = true;
    m_CullingAsJob = asJob;
    m_CullData = &cullData;
    JobScheduler* scheduler = asJob ? GetJobScheduler() : nullptr;
    if (scheduler != nullptr && !m_Lights.empty())
    {
        // Cleared before the job is submitted, so that a query made afterwards waits instead of
        // reading an unfinished list.
        m_ResultsReady = false;
        m_JobGroup = scheduler->BeginGroup(1);
        if (scheduler->SubmitJob(m_JobGroup, &CullLightsJob, this, nullptr))
            return;
        // A job that could not be queued runs here.
        scheduler->WaitForGroup(m_JobGroup);
        m_JobGroup = -1;
    }
    // An empty list is culled at once on either path: a job for no work would only cost a
    // hand-over to a worker and back.
    CullLights(cullData, m_VisibleLights);
    m_ResultsReady = true;
}

// Cheap to call repeatedly: it returns at once when the results are ready or no culling was
// started. The object queries rely on this and call it first.
void LightManager::WaitForLightCulling()
{
    if (m_ResultsReady || !m_CullingStarted)
        return;
    if (m_JobGroup >= 0)
    {
        GetJobScheduler()->WaitForGroup(m_JobGroup);
        m_JobGroup = -1;
        // The swap is only valid after the group has finished, since until then the worker writes
        // m_JobLights.
        m_VisibleLights.swap(m_JobLights);
    }
    else if (m_CullData != nullptr)
        CullLights(*m_CullData, m_VisibleLights);
    m_ResultsReady = true;
    // Lights disabled while the job ran leave the list and the results now.
    std::vector<Light*> pending;
    // Handled after the swap, because Unlist filters m_VisibleLights, which must already hold the
    // job's records for the disabled lights to be dropped from them.
    pending.swap(m_PendingRemovals);
    for (Light* light : pending)
        Unlist(*light);
}

// Waits first, so no worker is still using the cull data or m_JobLights when they are dropped.
// Afterwards queries find no lights until the next start.
void LightManager::EndLightCulling()
{
    WaitForLightCulling();
    m_CullingAsJob = false;
    m_CullData = nullptr;
    m_JobLights.clear_dealloc();
    m_CullingStarted = false;
    m_ResultsReady = false;
    m_VisibleLights.clear_dealloc();
}

namespace
{
    // Descending order. Lights of equal importance come out in no particular order, as std::sort
    // is not stable.
    void SortByImportance(LightImportanceEntry* first, LightImportanceEntry* last)
    {
        std::sort(first, last, [](const LightImportanceEntry& a, const LightImportanceEntry& b) {
            return a.importance > b.importance;
        });
    }

    // True for a light whose contribution is not in the lightmaps, so a lightmapped object still
    // needs it drawn in realtime.
    bool LightsLightmappedObjectsInRealtime(const Light& light)
    {
        return light.type != kLightArea && (!light.actuallyLightmapped || light.lightmapping == kLightBakeRealtimeOnly);
    }
}

// Entries already in the array are left alone and only the appended tail is sorted. Invisible
// records are ranked too, with their flag passed on for the caller to decide.
int LightManager::CollectLightsForObject(const TransformInfo& transform, int layerMask,
    dynamic_array<LightImportanceEntry>& entries, bool lightmapped, bool dualLightmaps)
{
    WaitForLightCulling();
    const std::size_t first = entries.size();
    for (std::size_t i = 0; i < m_VisibleLights.size(); ++i)
    {
        const VisibleLightRecord& record = m_VisibleLights[i];
        const Light& light = *record.light;
        // The lightmap already holds such a light's contribution, so adding it again would light
        // the object twice.
        if (light.type != kLightArea && light.actuallyLightmapped && light.lightmapping == kLightBakeAuto && lightmapped
            && !dualLightmaps)
            continue;
        if ((light.cullingMask & std::uint32_t(layerMask)) == 0 || !light.IsValidForLighting())
            continue;

        const Vector3f lightPosition = light.worldPosition;
        if (light.type == kLightSpot)
        {
            if (!IntersectAABBAABBStrict(record.bounds, transform.worldAABB))
                continue;
            Matrix4x4f planesMatrix;
            // The product maps object space to the spot's clip space, so the extracted planes are
            // in object space and test the local box. That is tighter than the world box for a
            // rotated object.
            MultiplyMatrices4x4(&record.spotWorldToClip, &transform.worldMatrix, &planesMatrix);
            Plane planes[6];
            ExtractProjectionPlanes(planesMatrix, planes);
            if (!IntersectAABBFrustum(transform.localAABB, planes))
                continue;
        }
        else if (light.type == kLightPoint)
        {
            if (!IntersectAABBAABBStrict(record.bounds, transform.worldAABB))
                continue;
            const Matrix4x4f& o = transform.worldMatrix;
            const Vector3f delta = lightPosition - o.GetPosition();
            const float s = transform.invScale;
            // Brings the light into object space without inverting the matrix. The axes have
            // length 1/s, so a dot product needs s twice: with scale 2, s = 0.5 and an offset of 4
            // along x, the dot is 8 and the local coordinate 2. This needs all three axes to have
            // the same length.
            const Vector3f local(Dot(delta, o.GetAxisX()) * s * s, Dot(delta, o.GetAxisY()) * s * s,
                Dot(delta, o.GetAxisZ()) * s * s);
            if (!IntersectAABBSphere(transform.localAABB, Sphere(local, light.range * s)))
                continue;
        }

        // Perceived brightness of the colour times intensity; for lights with a position it is
        // then attenuated by the distance to the centre of the object's world box.
        float importance = (0.3f * light.color.r + 0.59f * light.color.g + 0.11f * light.color.b) * light.intensity;
        if (light.type == kLightDirectional)
        {
            if (light.shadowType != 0)
                importance *= 16.0f;
        }
        else
        {
            const Vector3f toLight = transform.worldAABB.GetCenter() - lightPosition;
            importance *= light.GetAttenuationAtSquaredDistance(Dot(toLight, toLight));
        }
        // The offset of 1000 separates the render modes: a dim important light at 0.2 ranks as
        // 1000.2, ahead of an automatic one at 5. The fades in FindForwardLights also recognise a
        // mode boundary by a gap this large.
        if (light.renderMode == kLightRenderImportant)
            importance += 1000.0f;
        else if (light.renderMode == kLightRenderNotImportant)
            importance -= 1000.0f;

        LightImportanceEntry& entry = *entries.emplace_back_checked();
        entry.light = record.light;
        entry.importance = importance;
        entry.visible = record.visible;
    }
    SortByImportance(entries.data() + first, entries.data() + entries.size());
    return int(entries.size() - first);
}

// Shares the collected lights out over the main light, pixel lights, up to four vertex lights and
// spherical harmonics, in order of importance. Only offsets survive: the block pointer used here
// is valid because nothing else is appended to `blocks` before the return.
std::size_t LightManager::FindForwardLights(const VisibleRendererNode& node, int layerMask, bool lightmapped,
    bool dualLightmaps, bool vertexLitOnly, int pixelLightLimit, bool noPixelLights, const ColorRGBAf& ambient,
    LightBlockBuffer& blocks, dynamic_array<LightImportanceEntry>& scratch)
{
    // A renderer component that uses light probes, while the scene has a probe set with cells.
    Renderer* probeRenderer = nullptr;
    const LightProbes* probes = GetLightProbes();
    if (probes != nullptr && !probes->tetrahedra.empty() && node.renderer != nullptr)
    {
        Renderer* component = dynamic_cast<Renderer*>(node.renderer);
        if (component != nullptr && component->GetUseLightProbes())
            probeRenderer = component;
    }
    // Lit by probes, the object is collected as if lightmapped, so baked auto-mode lights are left
    // out of its realtime lights.
    const bool probeLit = probeRenderer != nullptr && !dualLightmaps;
    const std::size_t scratchSize = scratch.size();
    const int n = CollectLightsForObject(node.transformInfo, layerMask, scratch, lightmapped || probeLit, dualLightmaps);
    const LightImportanceEntry* e = scratch.data() + scratchSize;

    // At most every entry as a pixel light plus four vertex lights (and one re-inserted).
    const std::size_t maxLights = std::size_t(n) + 5;
    const std::size_t offset = blocks.Append(sizeof(ObjectLightBlock) + sizeof(Light*) * maxLights);
    ObjectLightBlock* block = &blocks.At<ObjectLightBlock>(offset);
    std::memset(block->sh, 0, sizeof(block->sh));
    block->mainLight = nullptr;
    block->pixelLightCount = 0;
    block->vertexLightCount = 0;
    block->pixelFade = 1.0f;
    block->vertexFade = 1.0f;
    Light** lights = reinterpret_cast<Light**>(block + 1);

    if (vertexLitOnly)
    {
        // The list is already ranked, so the cut at the device limit, and at eight, drops the
        // least important lights. This path adds no ambient term to the block.
        const int count = std::max(0, std::min(std::min(n, GetGraphicsCaps().maxLights), 8));
        for (int i = 0; i < count; ++i)
            lights[i] = e[i].light;
        block->vertexLightCount = count;
    }
    else
    {
        // The preset main light is taken without checking this object's ranked list, but it must
        // pass the layer mask, have no cookie, and not be a baked auto-mode light on a probe-lit
        // object.
        if (m_MainLight != nullptr && (m_MainLight->cullingMask & std::uint32_t(layerMask)) != 0
            && !m_MainLight->HasCookie()
            && !(probeLit && m_MainLight->type != kLightArea && m_MainLight->actuallyLightmapped
                && m_MainLight->lightmapping == kLightBakeAuto))
            block->mainLight = m_MainLight;

        block->sh[0] = ambient.r * kSHAmbientScale;
        block->sh[1] = ambient.g * kSHAmbientScale;
        block->sh[2] = ambient.b * kSHAmbientScale;

        // Pixel lights first, vertex lights collected apart and placed after them.
        Light* vertexLights[5];
        int vertexCount = 0;
        // Index in the ranked list of the automatic light that took the last pixel slot; -1 when
        // the limit was not reached that way, and then no pixel fade is computed.
        int cutoff = -1;
        const bool canDrawPixelLights = !noPixelLights;
        for (int i = 0; i < n; ++i)
        {
            Light* light = e[i].light;
            const int mode = light->renderMode;
            const bool rt = LightsLightmappedObjectsInRealtime(*light);
            if (light == block->mainLight && !(rt && lightmapped))
                continue;
            // Without a preset main light, the first suitable directional light in ranked order
            // takes the role, which makes it the most important one.
            if (block->mainLight == nullptr && light->type == kLightDirectional && mode != kLightRenderNotImportant)
            {
                if (!light->HasCookie() && !(rt && lightmapped))
                {
                    block->mainLight = light;
                    continue;
                }
            }
            // Important lights ignore the limit yet still count towards it, so they leave fewer
            // slots for automatic ones.
            if ((mode == kLightRenderImportant || (mode != kLightRenderNotImportant && block->pixelLightCount < pixelLightLimit))
                && canDrawPixelLights)
            {
                // An invisible light is dropped here without using a slot, and it does not fall
                // back to a vertex light either.
                if (e[i].visible)
                {
                    lights[block->pixelLightCount++] = light;
                    if (block->pixelLightCount == pixelLightLimit && mode != kLightRenderImportant)
                        cutoff = i;
                }
                continue;
            }
            if (lightmapped)
                continue;
            // Directional lights, and others once four vertex lights are taken, are folded into
            // the harmonics at full weight rather than lost.
            if (light->type == kLightDirectional || vertexCount >= 4)
                AddLightToSH(node, *light, block->sh, 1.0f);
            else
                vertexLights[vertexCount++] = light;
        }

        // Taken before the faded pixel light is inserted below, so that light is not counted both
        // as a pixel and as a vertex light in the vertex fade's rank.
        const int countedVertexLights = vertexCount;
        bool insertionCapped = false;
        if (cutoff > 0 && cutoff < n - 1)
        {
            // Fades the last pixel light by how far it stands above its successor, so it reaches
            // zero just as the two would swap places. Importances 5, 4, 3 with a limit of 2 give
            // cutoff 1, g = 2 and q = 1 / 2.001, about 0.5. Both neighbours must exist, hence the
            // range check.
            const float g = e[cutoff - 1].importance - e[cutoff + 1].importance;
            if (g < 1000.0f)
            {
                // The small addend avoids dividing by zero when all three importances are equal;
                // the fade is then 0.
                const float q = (e[cutoff].importance - e[cutoff + 1].importance) / (g + 0.001f);
                block->pixelFade = std::min(std::max(q, 0.0f), 1.0f);
                if (!lightmapped)
                {
                    Light* faded = e[cutoff].light;
                    // What the pixel pass loses through the fade is made up here: a directional
                    // light puts the remaining share into the harmonics, another light also joins
                    // the vertex lights.
                    if (faded->type == kLightDirectional)
                        AddLightToSH(node, *faded, block->sh, 1.0f - block->pixelFade);
                    else if (block->pixelLightCount > 0)
                    {
                        insertionCapped = vertexCount >= 4;
                        // Keeps at most three existing lights, so with four present the last one
                        // falls out and the faded light takes index 0. Shifting from the end
                        // prevents overwriting lights not yet moved.
                        const int moved = std::min(vertexCount, 3);
                        for (int k = moved; k > 0; --k)
                            vertexLights[k] = vertexLights[k - 1];
                        vertexLights[0] = lights[block->pixelLightCount - 1];
                        vertexCount = std::min(vertexCount + 1, 4);
                    }
                }
            }
        }

        if (vertexCount > 0)
        {
            const int k = block->pixelLightCount + countedVertexLights - 1 - (insertionCapped ? 1 : 0);
            if (k > 0 && k < n - 1)
            {
                const float g = e[k - 1].importance - e[k + 1].importance;
                if (g < 1000.0f)
                {
                    const float q = (e[k].importance - e[k + 1].importance) / (g + 0.001f);
                    block->vertexFade = std::min(std::max(q, 0.0f), 1.0f);
                }
            }
        }
        for (int i = 0; i < vertexCount; ++i)
            lights[block->pixelLightCount + i] = vertexLights[i];
        block->vertexLightCount = vertexCount;
    }

    if (probeRenderer != nullptr)
    {
        float coefficients[kLightProbeCoefficientCount];
        float weights[4];
        float extrusion = 0.0f;
        int cell = -1;
        InterpolateLightProbes(*probes, probeRenderer->GetLightProbeInterpolationPosition(&node), probeRenderer,
            coefficients, cell, weights, extrusion);
        // Added on top of the ambient and folded-in lights, so it has to follow the branches
        // above. In the vertex-lit case the probes are the only contribution to sh.
        for (int i = 0; i < kLightProbeCoefficientCount; ++i)
            block->sh[i] += coefficients[i];
    }

    // Give back the room the block did not use.
    blocks.Truncate(offset + block->GetByteSize());
    // Restores the caller's scratch size, so one array can serve many objects; `e` must not be
    // used past this point.
    scratch.resize_uninitialized(scratchSize);
    return offset;
}

// Writes a count followed directly by that many pointers. An object with no lights still gets an
// entry, holding a count of zero, so the returned offset can be read in every case.
std::size_t LightManager::FindVertexLights(const VisibleRendererNode& node, int layerMask, bool lightmapped,
    LightBlockBuffer& lists, dynamic_array<LightImportanceEntry>& scratch, bool dualLightmaps)
{
    const std::size_t scratchSize = scratch.size();
    const int lightCount = CollectLightsForObject(node.transformInfo, layerMask, scratch, lightmapped, dualLightmaps);
    const int count = std::max(0, std::min(std::min(lightCount, GetGraphicsCaps().maxLights), 8));
    const std::size_t offset = lists.Append(sizeof(std::int32_t) + sizeof(Light*) * std::size_t(count));
    lists.At<std::int32_t>(offset) = count;
    Light** lights = reinterpret_cast<Light**>(lists.data() + offset + sizeof(std::int32_t));
    for (int i = 0; i < count; ++i)
        lights[i] = scratch[scratchSize + std::size_t(i)].light;
    scratch.resize_uninitialized(scratchSize);
    return offset;
}

LightManager* GetLightManager()
{
    return gLightManager;
}

// Repeated calls keep the existing manager and its listed lights.
void InitializeLightManager()
{
    if (gLightManager == nullptr)
        gLightManager = ORVEL_NEW(LightManager, kMemRenderer)();
}

void CleanupLightManager()
{
    ORVEL_DELETE(gLightManager, kMemRenderer);
    // Reset so that later lookups answer null rather than a deleted manager, and so that
    // initialisation can create a new one.
    gLightManager = nullptr;
}
