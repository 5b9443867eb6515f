#pragma once
// RendererScene: the one table of every renderer that may be drawn. A renderer's handle is its
// index in three parallel arrays (nodes, world bounds, visibility bytes), so the frustum loop walks
// a flat array of boxes and touches a node only for the boxes that pass.
//
// Static occlusion objects (SceneSettings' blob) sit at fixed indices 0..staticCount-1, so the
// occlusion kit's object indices address nodes directly; dynamic nodes follow and move when a
// node before them leaves (the last node fills the hole and is told its new handle).
//
// Locking: while culling callbacks or visibility messages run (scripts may enable, disable or
// destroy renderers from them), the scene is locked: additions are refused (the renderer retries
// on its next scene update) and removals are deferred. A deferred node forgets its renderer at
// once, so nothing calls through a renderer destroyed meanwhile, and once any removal is pending
// every later removal is deferred too, so no node moves under a handle that is still to be
// removed. The deferred removals are applied after each camera of a pass and at the latest when
// the frame's camera passes end (ApplyPendingRemovals).
//
// Visibility bytes: bit 0 seen by a cull this frame, bit 1 seen in the previous frame, bit 2
// "became visible" already sent this frame. Main thread only.

#include <cstddef>
#include <cstdint>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/dynamic_array.h"

class Animation;
class IntermediateRenderer;
class OcclusionQuery;
namespace Umbra { class OcclusionData; class Query; class OcclusionBuffer; }

// 28 bytes: one slot of the table.
struct SceneNode
{
    BaseRenderer* renderer = nullptr;  // null for an empty or a removed slot
    std::int32_t layer = 0;
    std::int32_t occlusionIndex = -1;  // index in the occlusion data, -1 none
    std::int32_t lodGroupIndex = 0;    // 0 none
    std::uint32_t lodMask = 0;         // 0: not in a level-of-detail group
    bool wantsOnWillRenderObject = false;
    bool dirty = false;                // bounds must be refreshed
    bool pendingRemoval = false;
};

enum SceneVisibilityBits
{
    kVisibleThisFrame = 1,
    kVisiblePreviousFrame = 2,
    kBecameVisibleSent = 4
};

// A legacy animation that pauses while unseen; the animation owns the node and unlinks it.
struct AnimationCullingNode
{
    AnimationCullingNode* prev = nullptr;
    AnimationCullingNode* next = nullptr;
    Animation* animation = nullptr;
    std::uint8_t seen = 0;
    void Unlink()
    {
        if (next == nullptr)
            return;
        prev->next = next;
        next->prev = prev;
        prev = next = nullptr;
    }
};

// Callback of CullRenderers: keeps the node when it answers true.
typedef bool CullNodeCallback(void* context, const SceneNode& node, const AABB& bounds);

class RendererScene
{
public:
    RendererScene();
    ~RendererScene();
    RendererScene(const RendererScene&) = delete;
    RendererScene& operator=(const RendererScene&) = delete;

    // -1 while locked.
    int AddRenderer(BaseRenderer* renderer);
    // The removed renderer; null with the error "Invalid SceneHandle" for a handle out of range.
    BaseRenderer* RemoveRenderer(int handle);
    void SetRendererDirty(int handle);
    void UpdateDirtyBounds();
    void ApplyPendingRemovals();
    bool HasPendingRemovals() const { return !m_PendingRemovals.empty(); }
    // Renderers whose removal was deferred since the removals were last applied, for culls that
    // must drop them from their output (compared by address only, never called).
    std::size_t GetDeferredRemovalCount() const { return m_RemovedWhileDeferred.size(); }
    bool WasRemovedWhileDeferred(const BaseRenderer* renderer, std::size_t since) const;
    // A camera's render holds renderer pointers in its visible nodes and queues while script
    // callbacks run (pre-render, render-queue callbacks) and may destroy renderers. Every renderer
    // removed while any render runs is recorded until the outermost render ends, so the loops
    // step over it (compared by address only, never called).
    void BeginRender() { ++m_RenderDepth; }
    void EndRender();
    std::size_t GetRemovedDuringRenderCount() const { return m_RemovedDuringRender.size(); }
    bool WasRemovedDuringRender(const BaseRenderer* renderer, std::size_t since) const;
    void SetLocked(bool locked) { m_LockCount += locked ? 1 : -1; }
    bool IsLocked() const { return m_LockCount > 0; }

    void RegisterAnimationForCulling(AnimationCullingNode& node);

    void CullRenderers(CullingParameters& parameters, CullNodeCallback* callback, void* context,
        const dynamic_array<IntermediateRenderer*>* extraIntermediates);
    void SendVisibilityChanges();
    void ClearGlobalIntermediateRenderers() { m_GlobalIntermediateRenderers.clear(); }
    dynamic_array<IntermediateRenderer*>& GetGlobalIntermediateRenderers() { return m_GlobalIntermediateRenderers; }

    // Occlusion data (SceneSettings.cpp).
    void RequestOcclusionSetup();
    void SetupOcclusionDataIfDirty();
    void SetupOcclusionData();
    void CleanupOcclusionData();
    bool HasOcclusionQuery() const { return m_OcclusionQuery != nullptr; }
    int GetStaticCount() const;

    // Table access (tests, the loops, shadow culling).
    int GetNodeCount() const { return int(m_Nodes.size()); }
    SceneNode& GetNode(int handle) { return m_Nodes[handle]; }
    const SceneNode& GetNode(int handle) const { return m_Nodes[handle]; }
    const AABB& GetBounds(int handle) const { return m_Bounds[handle]; }
    AABB& GetBoundsForWrite(int handle) { return m_Bounds[handle]; }
    std::uint8_t GetVisibility(int handle) const { return m_Visibility[handle]; }
    const AABB* GetBoundsArray() const { return m_Bounds.data(); }

private:
    friend struct RendererSceneTestAccess;
    // The frustum (and occlusion) pass over the nodes; marks the kept nodes seen.
    void CullNodes(CullNodeCallback* callback, void* context, CullingParameters& parameters);
    // The culled animations this camera sees and no camera saw before this frame become visible.
    void CullAnimations(const CullingParameters& parameters);
    // After a frame's culling: the culled animations no camera saw become invisible; marks clear.
    void SendAnimationVisibility();
    void RemoveNodeNow(int handle);
    void SwapNodes(int a, int b);
    void AppendEmptyNode();

    dynamic_array<IntermediateRenderer*> m_GlobalIntermediateRenderers;
    dynamic_array<std::int32_t> m_PendingRemovals;
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
    dynamic_array<std::uint8_t> m_Visibility;
    dynamic_array<std::int32_t> m_DirtyHandles;
    dynamic_array<const BaseRenderer*> m_RemovedWhileDeferred;
    dynamic_array<const BaseRenderer*> m_RemovedDuringRender;
    int m_RenderDepth = 0;
    AnimationCullingNode m_AnimationCullingHead;
    Umbra::Query* m_OcclusionQuery;
    void* m_QueryMemory;
    std::uint32_t* m_GateStates;
    const Umbra::OcclusionData* m_OcclusionData;
    std::int32_t m_QueryMode;
    std::int32_t m_LockCount;
    bool m_OcclusionSetupRequested;
};

// The process-wide scene (created and destroyed with the SceneSettings class); null before.
RendererScene& GetRendererScene();
RendererScene* GetRendererScenePtr();
void CreateRendererScene();
void DestroyRendererScene();

// Camera culling into visible nodes.
bool IsLayerDistanceCulled(std::uint32_t layer, const AABB& bounds, const CullingParameters& parameters);
bool IsNodeVisible(const SceneNode& node, const AABB& bounds, const CullingParameters& parameters);
bool IsBoxVisible(const CullingParameters& parameters, const AABB& bounds);

// Links a culled animation's node into the process-wide scene's list; false while there is no
// scene (for the animation library, which sits below rendering).
bool RendererSceneRegisterAnimationForCulling(AnimationCullingNode& node);
