/*
 * Turns particle systems into draw calls, either one system at a time or several sharing one
 * vertex chunk. The batch entry waits for the particle jobs, counts each system's particles and
 * groups neighbours until a chunk would overflow. Each system then passes through gathering (when
 * descendants contribute), sorting and the render-data pass before its quads or meshes are
 * written. Quad vertices leave here in view space, so each quad draw runs under an identity view
 * matrix and puts the old one back. The counts taken at the start size the stores and chunks used
 * later, so particle stores must not change in between.
 */
#include "Runtime/Particles/Rendering/ParticleDrawing.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/DrawCallBatcher.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Particles/ParticleRenderData.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/Rendering/ParticleMeshGeometry.h"
#include "Runtime/Particles/Rendering/ParticleQuadGeometry.h"
#include "Runtime/Particles/Rendering/ParticleSorting.h"
#include "Runtime/Particles/Rendering/ParticleSystemRendererComponent.h"

namespace
{
    // The lookup is by exact class ID, which is what the unchecked downcast relies on. The result
    // can be null, and RenderParticleBatch skips such entries.
    ParticleSystem* SystemOf(GameObject* gameObject)
    {
        if (gameObject == nullptr)
            return nullptr;
        return static_cast<ParticleSystem*>(gameObject->QueryComponentExactClassID(ClassID(ParticleSystem)));
    }

    // Null without a registry. ComputeParticleQuadSetup accepts that: sizes then go unclamped and
    // the camera velocity counts as zero.
    Camera* CurrentCamera()
    {
        CameraRegistry* registry = GetCameraRegistryPtr();
        return registry != nullptr ? registry->GetCurrentCamera() : nullptr;
    }

    // Draws quads [0, n) of `ps` in chunks of at most kParticleQuadsPerChunk; stops when the
    // device has no chunk to give.
    void DrawQuadChunks(GfxDevice& device, const ParticleQuadSetup& setup, const ParticleSystemParticles& ps,
        const ParticleRenderData& renderData, std::size_t n, const VertexChannelBindings& bindings)
    {
        DynamicVBO& vbo = device.GetDynamicVBO();
        for (std::size_t first = 0; first < n; first += kParticleQuadsPerChunk)
        {
            // With 12000 particles and 5333 to a chunk, the passes take 5333, 5333 and 1334.
            const std::size_t count = std::min<std::size_t>(n - first, kParticleQuadsPerChunk);
            void* vertices = nullptr;
            void* indices = nullptr;
            // Quads need four vertices and no indices, hence the zero.
            if (!vbo.GetChunk(kParticleQuadChannelMask, std::uint32_t(count * 4), 0, kDrawQuads, &vertices, &indices))
                return;
            WriteParticleQuads(setup, ps, renderData, static_cast<ParticleVertex*>(vertices), first, count);
            vbo.ReleaseChunk(std::uint32_t(count * 4), 0);
            // The setup's model-view matrix has already been applied to the positions, so the
            // device must not apply the view a second time. The real matrix returns after each
            // draw, which also leaves it in place for the caller.
            device.SetViewMatrix(Matrix4x4f::identity);
            vbo.DrawChunk(bindings);
            device.SetViewMatrix(setup.viewMatrix);
        }
    }
}

// Walks the tree depth first. The fill count returned by one child is the offset of the next, so
// the systems occupy consecutive ranges of the destination.
std::size_t GatherRenderedParticles(ParticleSystemParticles& destination, ParticleRenderData& renderData, std::size_t offset,
    ParticleSystem& system, bool top, bool meshMode)
{
    // Returning here leaves out the system's descendants too, since the child walk below is never
    // reached.
    if (!top && HasOwnParticleRenderer(system))
        return offset;
    ParticleSystemParticles& source = system.GetParticlesStore();
    // Clamped to the room left, so a tree that outgrew the destination is cut short. The
    // subtraction cannot wrap as long as the first offset lies within the destination, because the
    // fill count grows by no more than this room.
    const std::size_t count = std::min(source.array_size(), destination.array_size() - offset);
    // Stores that move with their transform hold local values. Points take the full matrix, while
    // velocities and axes go through MultiplyVector3, which leaves out the translation.
    const bool toWorld = system.GetReadOnlyState().moveWithTransform;
    const Matrix4x4f& localToWorld = system.GetState().localToWorld;
    const bool withAxis = meshMode && destination.usesAxisOfRotation && source.usesAxisOfRotation;
    const bool withSpin = destination.usesRotationalSpeed && source.usesRotationalSpeed;
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::size_t d = offset + i;
        destination.position[d] = toWorld ? localToWorld.MultiplyPoint3(source.position[i]) : source.position[i];
        destination.velocity[d] = toWorld ? localToWorld.MultiplyVector3(source.velocity[i]) : source.velocity[i];
        destination.animatedVelocity[d] =
            toWorld ? localToWorld.MultiplyVector3(source.animatedVelocity[i]) : source.animatedVelocity[i];
        destination.rotation[d] = source.rotation[i];
        destination.size[d] = source.size[i];
        destination.color[d] = source.color[i];
        destination.randomSeed[d] = source.randomSeed[i];
        destination.lifetime[d] = source.lifetime[i];
        destination.startLifetime[d] = source.startLifetime[i];
        // The spin and axis arrays are optional on both sides. Where the destination has one and
        // the source does not, a default is written (zero spin, the y axis) so that no slot keeps
        // an unset value.
        if (withSpin)
            destination.rotationalSpeed[d] = source.rotationalSpeed[i];
        else if (destination.usesRotationalSpeed)
            destination.rotationalSpeed[d] = 0.0f;
        if (withAxis)
            destination.axisOfRotation[d] = toWorld ? localToWorld.MultiplyVector3(source.axisOfRotation[i]) : source.axisOfRotation[i];
        else if (destination.usesAxisOfRotation)
            destination.axisOfRotation[d] = Vector3f(0.0f, 1.0f, 0.0f);
    }
    // Done per system, before the children append theirs, so each range is computed by the system
    // its particles came from.
    system.ComputeRenderData(destination, renderData, offset, offset + count);
    std::size_t filled = offset + count;
    ForEachChildParticleSystem(system, [&](ParticleSystem& child) {
        filled = GatherRenderedParticles(destination, renderData, filled, child, false, meshMode);
    });
    return filled;
}

// Works in place on the system's own store when `count` does not exceed it, and on a temporary
// world-space copy otherwise. A failed resize or an empty store draws nothing and returns 0.
std::size_t RenderParticleSystem(ParticleSystem& system, ParticleSystemRenderer& renderer, const VertexChannelBindings& bindings,
    ParticleVertex* batchChunk, int count)
{
    GfxDevice& device = *GetGfxDevice();
    // A copy, since the device's view matrix changes while quads are drawn.
    const Matrix4x4f viewMatrix = device.GetViewMatrix();
    const int mode = renderer.GetRenderMode();
    const bool meshMode = mode == kRenderMesh;
    // Mesh copies cannot go into a quad chunk, so this combination writes nothing.
    if (meshMode && batchChunk != nullptr)
        return 0;

    ParticleSystemParticles& own = system.GetParticlesStore();
    // `count` covers the whole tree, so exceeding the own store means that descendants contribute:
    // 100 own particles and a count of 140 gather 140. The max keeps a negative count from
    // becoming a huge unsigned one.
    const bool gather = std::size_t(std::max(count, 0)) > own.array_size();
    ParticleSystemParticles gathered;
    // Has to come before gathering, which copies axes only from a source that has them.
    if (meshMode)
        ParticleSystemRenderer::EnableAxisOfRotation(system, true);
    if (gather)
    {
        if (meshMode)
            gathered.SetUsesAxisOfRotation();
        if (!gathered.array_resize(std::size_t(count)))
            return 0;
    }
    ParticleSystemParticles& ps = gather ? gathered : own;
    const std::size_t n = gather ? std::size_t(count) : ps.array_size();
    if (n == 0)
        return 0;

    const ParticleSystemReadOnlyState& settings = system.GetReadOnlyState();
    // Gathered particles are already in world space; applying the system's matrix again would move
    // them twice.
    const Matrix4x4f model = settings.moveWithTransform && !gather ? system.GetState().localToWorld : Matrix4x4f::identity;
    Matrix4x4f modelView;
    MultiplyMatrices3x4(viewMatrix, model, modelView);

    ParticleRenderData renderData;
    renderData.colors.resize_uninitialized(n);
    renderData.sizes.resize_uninitialized(n);
    std::size_t drawn = n;
    if (gather)
    {
        // Can be less than `n`, and only the first `drawn` slots have been filled.
        drawn = GatherRenderedParticles(ps, renderData, 0, system, true, meshMode);
        // Render data already exists at this point, so it is handed to the sort to stay matched
        // with its particles. The in-place branch sorts first and computes the render data in the
        // final order, so it has nothing to carry along. It also sorts by the model-view matrix,
        // as its positions may be local.
        if (renderer.GetSortMode() != kSortNone)
            SortParticles(ps, renderer.GetSortMode(), viewMatrix, &renderData);
    }
    else
    {
        if (renderer.GetSortMode() != kSortNone)
            SortParticles(ps, renderer.GetSortMode(), modelView);
        system.ComputeRenderData(ps, renderData, 0, n);
    }
    drawn = std::min(drawn, n);

    if (meshMode)
    {
        RenderParticleMeshes(device, renderer, ps, renderData, drawn, viewMatrix, model, bindings);
        return 0;
    }

    int tilesX, tilesY;
    system.GetNumTiles(tilesX, tilesY);
    ParticleQuadSetup setup;
    ComputeParticleQuadSetup(setup, renderer, CurrentCamera(), viewMatrix, modelView, tilesX, tilesY);
    if (batchChunk != nullptr)
        WriteParticleQuads(setup, ps, renderData, batchChunk, 0, drawn);
    else
        DrawQuadChunks(device, setup, ps, renderData, drawn, bindings);
    return drawn;
}

namespace
{
    // Pointers are borrowed for the length of one batch; `count` is the number of quads reserved
    // for the member in the shared chunk.
    struct BatchMember
    {
        ParticleSystem* system;
        ParticleSystemRenderer* renderer;
        int count;
    };

    void RenderBatchChunk(const BatchMember* members, int n, int total, const VertexChannelBindings& bindings)
    {
        if (n == 0 || total == 0)
            return;
        // A lone member needs no shared chunk and takes the ordinary path, which gets its own.
        if (n == 1)
        {
            RenderParticleSystem(*members[0].system, *members[0].renderer, bindings, nullptr, members[0].count);
            return;
        }
        GfxDevice& device = *GetGfxDevice();
        const Matrix4x4f kept = device.GetViewMatrix();
        DynamicVBO& vbo = device.GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        if (!vbo.GetChunk(kParticleQuadChannelMask, std::uint32_t(total * 4), 0, kDrawQuads, &vertices, &indices))
            return;
        ParticleVertex* next = static_cast<ParticleVertex*>(vertices);
        for (int i = 0; i < n; ++i)
        {
            const std::size_t quads = std::size_t(members[i].count);
            // Members read the view matrix from the device, so it must still be the real one
            // throughout this loop.
            const std::size_t written = std::min(RenderParticleSystem(*members[i].system, *members[i].renderer, bindings, next, members[i].count), quads);
            // Room a member did not fill is drawn as collapsed quads, never as stale memory.
            std::memset(static_cast<void*>(next + written * 4), 0, (quads - written) * 4 * sizeof(ParticleVertex));
            // Advances by the reserved room, not by what was written. Members of 100 and 50 quads
            // share 600 vertices, and the second starts at vertex 400 even if the first came up
            // short.
            next += quads * 4;
        }
        vbo.ReleaseChunk(std::uint32_t(total * 4), 0);
        device.SetViewMatrix(Matrix4x4f::identity);
        vbo.DrawChunk(bindings);
        // Two triangles and four vertices for each quad, with `n` systems merged into one draw.
        device.CountBatchedDraws(2 * total, 4 * total, n);
        device.SetViewMatrix(kept);
    }
}

void RenderParticleBatch(const BatchedDrawEntry* entries, int count, const VertexChannelBindings& bindings)
{
    // Counts and stores are read from here on, so the jobs must have finished.
    ParticleSystem::SyncJobs();
    dynamic_array<BatchMember> group(kMemTempAlloc);
    int total = 0;
    for (int i = 0; i < count; ++i)
    {
        // Unchecked downcast: every entry must belong to a particle system renderer.
        ParticleSystemRenderer* renderer = static_cast<ParticleSystemRenderer*>(static_cast<Renderer*>(entries[i].renderer));
        ParticleSystem* system = SystemOf(renderer->GetGameObjectPtr());
        if (system == nullptr)
            continue;
        const int particles = ParticleSystemRenderer::CountRenderedParticles(*system, true);
        if (particles == 0)
            continue;
        if (renderer->GetRenderMode() == kRenderMesh)
        {
            // Mesh particles draw their own indexed chunks and take no room of the shared one.
            RenderParticleSystem(*system, *renderer, bindings, nullptr, particles);
            continue;
        }
        if (particles > kParticleQuadsPerChunk)
        {
            // Too many for a shared chunk: drawn alone, after what was queued before it.
            RenderBatchChunk(group.data(), int(group.size()), total, bindings);
            group.clear();
            total = 0;
            RenderParticleSystem(*system, *renderer, bindings, nullptr, particles);
            continue;
        }
        // Counts of 3000, 2000 and 1000 draw the first two together as 5000, since 6000 would pass
        // 5333; the third opens a new group.
        if (total + particles > kParticleQuadsPerChunk)
        {
            RenderBatchChunk(group.data(), int(group.size()), total, bindings);
            group.clear();
            total = 0;
        }
        group.push_back(BatchMember{ system, renderer, particles });
        total += particles;
    }
    // Draws the last open group, and returns at once when it is empty.
    RenderBatchChunk(group.data(), int(group.size()), total, bindings);
}
