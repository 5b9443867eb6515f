/*
 * Keeps the flat table of drawable renderers and runs each camera's cull over it. Adding a
 * renderer appends to the node, bounds and visibility arrays together; removing one moves the last
 * entry into the hole or, when deferred, marks the node for ApplyPendingRemovals. A cull refreshes
 * dirty bounds, gathers candidates by frustum planes or occlusion query, filters them by layer,
 * level of detail and distance, and offers the rest to the caller's callback. The visibility bytes
 * set there are what SendVisibilityChanges later shifts to find renderers that dropped out of
 * view. Legacy animations wait in a separate linked list, tested with the same camera parameters.
 */
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Animation/AnimationUpperServices.h"
#include "Runtime/Camera/LODGroupManager.h"

#include <algorithm>

#include "External/Umbra/Umbra.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    RendererScene* gRendererScene = nullptr;

    // Index arrays of a cull come from the stack up to this many entries (the array plus its
    // alignment slack stays below 2000 bytes), from temporary memory above.
    const int kStackIndexCapacity = (2000 - 15 - 1) / 4;

    // An index array for one cull: on the stack when small, in temporary memory otherwise.
    class CullIndexArray
    {
    public:
        explicit CullIndexArray(int count) : m_Heap(nullptr), m_Data(m_Stack)
        {
            // The capacity works out to (2000 - 16) / 4 = 496 entries, or 1984 bytes: a table of
            // 496 nodes stays on the stack, one of 497 allocates.
            if (count > kStackIndexCapacity)
            {
                m_Heap = static_cast<std::int32_t*>(ORVEL_MALLOC(kMemTempAlloc, std::size_t(count) * sizeof(std::int32_t)));
                m_Data = m_Heap;
            }
        }
        ~CullIndexArray()
        {
            if (m_Heap != nullptr)
                ORVEL_FREE(kMemTempAlloc, m_Heap);
        }
        // m_Data may point into the object's own m_Stack and m_Heap is freed by the destructor, so
        // a member-wise copy would alias the first and free the second twice.
        CullIndexArray(const CullIndexArray&) = delete;
        CullIndexArray& operator=(const CullIndexArray&) = delete;
        std::int32_t* data() { return m_Data; }
        bool OnHeap() const { return m_Heap != nullptr; }

    private:
        std::int32_t m_Stack[kStackIndexCapacity];
        std::int32_t* m_Heap;
        std::int32_t* m_Data;
    };
}

RendererScene& GetRendererScene()
{
    // No null check: callers must run between CreateRendererScene and DestroyRendererScene. Code
    // that may run outside that span uses GetRendererScenePtr and tests the result.
    return *gRendererScene;
}

RendererScene* GetRendererScenePtr()
{
    return gRendererScene;
}

void CreateRendererScene()
{
    if (gRendererScene == nullptr)
        gRendererScene = new RendererScene();
}

void DestroyRendererScene()
{
    delete gRendererScene;
    gRendererScene = nullptr;
}


RendererScene::RendererScene()
    : m_GlobalIntermediateRenderers(kMemRenderer), m_PendingRemovals(kMemRenderer), m_Nodes(kMemRenderer),
      m_Bounds(kMemRenderer), m_Visibility(kMemRenderer), m_DirtyHandles(kMemRenderer),
      m_RemovedWhileDeferred(kMemRenderer), m_RemovedDuringRender(kMemRenderer), m_OcclusionQuery(nullptr), m_QueryMemory(nullptr),
      m_GateStates(nullptr), m_OcclusionData(nullptr), m_QueryMode(1), m_LockCount(0),
      m_OcclusionSetupRequested(false)
{
    // An empty list is the head linked to itself, so linking and unlinking need no end cases, and
    // a null next can mean "not in the list".
    m_AnimationCullingHead.prev = m_AnimationCullingHead.next = &m_AnimationCullingHead;
}

RendererScene::~RendererScene()
{
    CleanupOcclusionData();
    // Detach the animations still listed (their nodes are theirs).
    AnimationCullingNode* node = m_AnimationCullingHead.next;
    while (node != &m_AnimationCullingHead)
    {
        // Read before the links are cleared. With null links, a later Unlink by the owning
        // animation does nothing instead of writing through the destroyed head.
        AnimationCullingNode* next = node->next;
        node->prev = node->next = nullptr;
        node = next;
    }
}

int RendererScene::AddRenderer(BaseRenderer* renderer)
{
    // Only the lock refuses an add. With removals pending but the scene unlocked, the new node
    // goes to the end and may move down when they are applied, which reports its new handle
    // through SetSceneHandle.
    if (IsLocked() || renderer == nullptr)
        return -1;
    AABB bounds;
    renderer->GetWorldBounds(bounds);
    SceneNode node;
    node.renderer = renderer;
    node.layer = renderer->GetLayer();
    m_Nodes.push_back(node);
    m_Bounds.push_back(bounds);
    m_Visibility.push_back(0);
    return int(m_Nodes.size()) - 1;
}

BaseRenderer* RendererScene::RemoveRenderer(int handle)
{
    if (handle < 0 || handle >= GetNodeCount())
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    SceneNode& node = m_Nodes[handle];
    BaseRenderer* renderer = node.renderer;
    // Recorded ahead of the branch below because BeginRender does not lock the scene: a node
    // removed at once can still be referenced by a running render's lists.
    if (m_RenderDepth > 0 && renderer != nullptr)
        m_RemovedDuringRender.push_back(renderer);
    // While locked, and while any removal is still pending (so that no node moves under a handle
    // that is yet to be removed), the node stays in place until ApplyPendingRemovals. It forgets
    // its renderer at once: the renderer may be destroyed before the removals are applied.
    if (IsLocked() || !m_PendingRemovals.empty())
    {
        // A second removal of the same handle neither queues it twice nor finds a renderer; it
        // returns null.
        if (!node.pendingRemoval)
        {
            node.pendingRemoval = true;
            m_PendingRemovals.push_back(handle);
        }
        if (renderer != nullptr)
            m_RemovedWhileDeferred.push_back(renderer);
        node.renderer = nullptr;
        node.dirty = false;
        m_Visibility[handle] = 0;
        return renderer;
    }
    RemoveNodeNow(handle);
    return renderer;
}

void RendererScene::RemoveNodeNow(int handle)
{
    if (handle < GetStaticCount())
    {
        // Static occlusion objects keep their index: the slot is emptied.
        SceneNode& node = m_Nodes[handle];
        node.renderer = nullptr;
        node.dirty = false;
        node.pendingRemoval = false;
        m_Visibility[handle] = 0;
        return;
    }
    const int last = GetNodeCount() - 1;
    if (handle != last)
    {
        // With ten nodes and no static ones, removing 3 copies node 9 into slot 3, tells its
        // renderer the handle is 3 and shrinks the arrays to nine. All three arrays must move
        // together, since they share the index.
        m_Nodes[handle] = m_Nodes[last];
        m_Bounds[handle] = m_Bounds[last];
        m_Visibility[handle] = m_Visibility[last];
        // The dirty list still names the old last index, which is about to disappear. Without
        // queueing the new one, the moved node would keep its dirty flag and stale bounds, and
        // SetRendererDirty would refuse to queue it again.
        if (m_Nodes[handle].dirty)
            m_DirtyHandles.push_back(handle);
        if (BaseRenderer* moved = m_Nodes[handle].renderer)
            moved->SetSceneHandle(handle);
    }
    m_Nodes.resize_uninitialized(std::size_t(last));
    m_Bounds.resize_uninitialized(std::size_t(last));
    m_Visibility.resize_uninitialized(std::size_t(last));
}

void RendererScene::ApplyPendingRemovals()
{
    if (m_PendingRemovals.empty() || IsLocked())
        return;
    // Take seven nodes with 2 and 6 to be removed. Going upward would move the doomed node 6 into
    // slot 2 and then find no slot 6; going downward drops 6 first and then moves node 5 into slot
    // 2.
    std::sort(m_PendingRemovals.begin(), m_PendingRemovals.end());
    // Descending: each move fills a hole from the end, which never disturbs a handle still to be
    // removed (those are all lower).
    dynamic_array<std::int32_t> removals(kMemTempAlloc);
    removals.swap(m_PendingRemovals);
    for (std::size_t i = removals.size(); i-- > 0;)
    {
        const int handle = removals[i];
        if (handle < GetNodeCount() && m_Nodes[handle].pendingRemoval)
            RemoveNodeNow(handle);
    }
    // This restarts the count that GetDeferredRemovalCount reports, so a `since` value taken
    // earlier must not be used after the removals are applied.
    m_RemovedWhileDeferred.clear();
}

void RendererScene::EndRender()
{
    // Renders can nest: an inner end keeps the records, because the outer loops still hold
    // pointers to compare. An end without a begin is ignored.
    if (m_RenderDepth > 0 && --m_RenderDepth == 0)
        m_RemovedDuringRender.clear();
}

bool RendererScene::WasRemovedDuringRender(const BaseRenderer* renderer, std::size_t since) const
{
    // `since` is the record count noted earlier by the caller, so just the removals after that
    // moment are searched: with five records and since 2, entries 2 to 4.
    for (std::size_t i = since; i < m_RemovedDuringRender.size(); ++i)
        if (m_RemovedDuringRender[i] == renderer)
            return true;
    return false;
}

bool RendererScene::WasRemovedWhileDeferred(const BaseRenderer* renderer, std::size_t since) const
{
    for (std::size_t i = since; i < m_RemovedWhileDeferred.size(); ++i)
        if (m_RemovedWhileDeferred[i] == renderer)
            return true;
    return false;
}

void RendererScene::SetRendererDirty(int handle)
{
    // Covers the -1 of a renderer that is not in the scene.
    if (handle < 0 || handle >= GetNodeCount())
        return;
    SceneNode& node = m_Nodes[handle];
    // The flag keeps a handle from being queued again however often its renderer moves between two
    // culls.
    if (node.dirty)
        return;
    node.dirty = true;
    m_DirtyHandles.push_back(handle);
}

void RendererScene::UpdateDirtyBounds()
{
    for (std::int32_t handle : m_DirtyHandles)
    {
        if (handle >= GetNodeCount())
            continue;
        SceneNode& node = m_Nodes[handle];
        // Handles in the list can be stale, since nodes are removed or moved after being queued.
        // The range check and this flag decide, not the list, so a duplicate or reused handle
        // costs nothing.
        if (!node.dirty)
            continue;
        if (node.renderer != nullptr)
            node.renderer->GetWorldBounds(m_Bounds[handle]);
        node.dirty = false;
    }
    m_DirtyHandles.clear();
}

void RendererScene::RegisterAnimationForCulling(AnimationCullingNode& node)
{
    // Registering a node that is already linked moves it to the tail; linking it twice would
    // corrupt the list.
    node.Unlink();
    node.seen = 0;
    node.prev = m_AnimationCullingHead.prev;
    node.next = &m_AnimationCullingHead;
    node.prev->next = &node;
    m_AnimationCullingHead.prev = &node;
}

int RendererScene::GetStaticCount() const
{
    return m_OcclusionData != nullptr ? m_OcclusionData->GetObjectCount() : 0;
}

// --- Culling ------------------------------------------------------------------------------------

bool IsLayerDistanceCulled(std::uint32_t layer, const AABB& bounds, const CullingParameters& parameters)
{
    // Guards the array index below; a negative layer arrives here as a huge unsigned value and is
    // also turned away.
    if (layer >= std::uint32_t(kLayerCount))
        return false;
    const float distance = parameters.layerCullDistances[layer];
    if (parameters.layerCullType == kLayerCullSpherical)
    {
        // Zero means no limit for the spherical kind. The distance is measured to the box's
        // centre: with a limit of 50, a centre 60 away is culled (3600 > 2500) even if the box
        // reaches nearer.
        if (distance == 0.0f)
            return false;
        return SqrMagnitude(bounds.GetCenter() - parameters.cameraPosition) > distance * distance;
    }
    if (parameters.layerCullType == kLayerCullPlanar)
    {
        // Here the entry is used directly as the distance term of a plane with the far plane's
        // normal, so it is not a radius around the camera, and zero is not exempt.
        const Plane farPlane(parameters.planes[5].normal, distance);
        return !IntersectAABBPlanes(bounds, &farPlane, 1);
    }
    return false;
}

bool IsNodeVisible(const SceneNode& node, const AABB& bounds, const CullingParameters& parameters)
{
    if ((parameters.cullingMask & (1u << (std::uint32_t(node.layer) & 31))) == 0)
        return false;
    if (node.renderer == nullptr || node.pendingRemoval)
        return false;
    // A node outside any group passes. A grouped one needs a shared bit: lodMask 2 passes against
    // a group mask of 3 but not against 4. Without a mask array, grouped nodes are all rejected.
    if (node.lodMask != 0 && (parameters.lodMasks == nullptr || (parameters.lodMasks[node.lodGroupIndex] & node.lodMask) == 0))
        return false;
    return !IsLayerDistanceCulled(std::uint32_t(node.layer), bounds, parameters);
}

bool IsBoxVisible(const CullingParameters& parameters, const AABB& bounds)
{
    // The buffer is set only from the occlusion branch of CullNodes until CullRenderers frees it;
    // while it is set, the planes are not tested here.
    if (parameters.occlusionBuffer == nullptr)
        return IntersectAABBPlanes(bounds, parameters.planes, parameters.planeCount);
    return Umbra::TestBox(*static_cast<const Umbra::OcclusionBuffer*>(parameters.occlusionBuffer), bounds.GetMin(),
        bounds.GetMax());
}

void RendererScene::CullNodes(CullNodeCallback* callback, void* context, CullingParameters& parameters)
{
    const int count = GetNodeCount();
    const int staticCount = GetStaticCount();
    CullIndexArray candidates(count);
    std::int32_t* indices = candidates.data();
    int candidateCount = 0;

    // Must precede the box tests, or a renderer that moved since the last cull would be tested at
    // its old place.
    UpdateDirtyBounds();
    const AABB* bounds = m_Bounds.data();

    if (m_OcclusionQuery != nullptr && parameters.useOcclusionCulling)
    {
        CullIndexArray listed(count);
        Umbra::IndexList list;
        Umbra::InitIndexList(list, listed.data(), staticCount);
        Umbra::Camera camera;
        Umbra::InitCamera(camera);
        // Planes past the standard camera set go to the query as extra clip planes; two more than
        // the standard count gives 2, starting right after that set.
        const int extraPlanes = parameters.planeCount > kCameraCullingPlaneCount ? parameters.planeCount - kCameraCullingPlaneCount : 0;
        Umbra::SetCamera(camera, parameters.planes + kCameraCullingPlaneCount, extraPlanes, parameters.worldToClip,
            parameters.cameraPosition);
        // Not freed here: the dynamic nodes below and then CullAnimations test against this
        // buffer, and CullRenderers releases it afterwards.
        void* bufferMemory = ORVEL_MALLOC_ALIGNED(kMemTempAlloc, Umbra::kOcclusionBufferSize, 16);
        Umbra::OcclusionBuffer* buffer = Umbra::InitOcclusionBuffer(bufferMemory);
        Umbra::AttachOcclusionBuffer(*m_OcclusionQuery, buffer);
        parameters.occlusionBuffer = buffer;
        Umbra::QueryVisibility(*m_OcclusionQuery, m_QueryMode, list, camera);
        // Detached because the query outlives the buffer, which is freed at the end of this
        // camera's cull.
        Umbra::AttachOcclusionBuffer(*m_OcclusionQuery, nullptr);
        const bool needsNoFrustumTest = Umbra::GetQueryStatus(*m_OcclusionQuery) == 1;
        for (int i = 0; i < list.size; ++i)
        {
            const int index = list.indices[i];
            // The kit's indices are checked against the table before they address it.
            if (index < 0 || index >= staticCount || index >= count)
                continue;
            if (needsNoFrustumTest || IntersectAABBPlanes(bounds[index], parameters.planes, parameters.planeCount))
                indices[candidateCount++] = index;
        }
        for (int i = staticCount; i < count; ++i)
            if (IsBoxVisible(parameters, bounds[i]))
                indices[candidateCount++] = i;
    }
    else
    {
        for (int i = 0; i < count; ++i)
            if (IntersectAABBPlanes(bounds[i], parameters.planes, parameters.planeCount))
                indices[candidateCount++] = i;
    }

    int kept = 0;
    for (int i = 0; i < candidateCount; ++i)
    {
        const int index = indices[i];
        // Compacts in place: kept never passes i, so no unread index is overwritten.
        if (IsNodeVisible(m_Nodes[index], bounds[index], parameters))
            indices[kept++] = index;
    }
    for (int i = 0; i < kept; ++i)
    {
        const int index = indices[i];
        // A node the callback turns down does not count as seen. The bit is or-ed in so that the
        // previous-frame and already-sent bits survive a second camera.
        if (callback(context, m_Nodes[index], bounds[index]))
            m_Visibility[index] |= kVisibleThisFrame;
    }
}

void RendererScene::CullRenderers(CullingParameters& parameters, CullNodeCallback* callback, void* context,
    const dynamic_array<IntermediateRenderer*>* extraIntermediates)
{
    LODGroupManager* lodGroups = GetLODGroupManager();
    // The masks belong to this camera's parameters, so they are computed before CullNodes reads
    // them and cleared again below.
    parameters.lodMasks = lodGroups != nullptr ? lodGroups->CalculateLODMasks(parameters) : nullptr;
    CullNodes(callback, context, parameters);

    (void)extraIntermediates;
    // Has to run before the occlusion buffer is released, since IsBoxVisible reads it.
    CullAnimations(parameters);

    parameters.lodMasks = nullptr;
    if (parameters.occlusionBuffer != nullptr)
    {
        ORVEL_FREE(kMemTempAlloc, parameters.occlusionBuffer);
        parameters.occlusionBuffer = nullptr;
    }

    SetLocked(true);
    for (int i = 0; i < GetNodeCount(); ++i)
    {
        // Exactly 1 means newly seen. A 3 was also seen in the previous frame, and a 5 was already
        // told by an earlier camera this frame; both are skipped.
        if (m_Visibility[i] != kVisibleThisFrame)
            continue;
        BaseRenderer* renderer = m_Nodes[i].renderer;
        // Set before the call: a handler that removes its renderer zeroes this byte, and setting
        // the bit afterwards would mark the emptied slot again.
        m_Visibility[i] |= kBecameVisibleSent;
        if (renderer != nullptr)
            renderer->RendererBecameVisible();
    }
    SetLocked(false);
}

bool RendererSceneRegisterAnimationForCulling(AnimationCullingNode& node)
{
    RendererScene* scene = GetRendererScenePtr();
    if (scene == nullptr)
        return false;
    scene->RegisterAnimationForCulling(node);
    return true;
}

void RendererScene::CullAnimations(const CullingParameters& parameters)
{
    // The components this camera sees first are collected, then told: becoming visible catches
    // a component up at once, and its events may add, remove or destroy listed components.
    dynamic_array<std::int32_t> seen(kMemTempAlloc);
    for (AnimationCullingNode* node = m_AnimationCullingHead.next; node != &m_AnimationCullingHead; node = node->next)
    {
        // An animation already seen by another camera this frame is not tested again.
        if (node->seen != 0 || node->animation == nullptr)
            continue;
        GameObject* gameObject = node->animation->GetGameObjectPtr();
        if (gameObject == nullptr || (parameters.cullingMask & gameObject->GetLayerMask()) == 0)
            continue;
        const AABB bounds = node->animation->GetWorldCullingAABB();
        if (IsLayerDistanceCulled(gameObject->GetLayer(), bounds, parameters) || !IsBoxVisible(parameters, bounds))
            continue;
        node->seen = 1;
        // Instance IDs are kept instead of pointers, so an animation destroyed by an earlier one's
        // events fails the lookup below and is skipped.
        seen.push_back(node->animation->GetInstanceID());
    }
    for (std::int32_t instanceID : seen)
        if (Animation* animation = DynamicCastByClassID<Animation>(Object::IDToPointer(instanceID)))
            animation->SetVisible(true);
}

void RendererScene::SendAnimationVisibility()
{
    dynamic_array<std::int32_t> unseen(kMemTempAlloc);
    for (AnimationCullingNode* node = m_AnimationCullingHead.next; node != &m_AnimationCullingHead; node = node->next)
    {
        if (node->seen == 0 && node->animation != nullptr)
            unseen.push_back(node->animation->GetInstanceID());
        // Marks are cleared before any animation is told, so the next frame's culls start from
        // zero whatever the messages do to the list.
        node->seen = 0;
    }
    for (std::int32_t instanceID : unseen)
        if (Animation* animation = DynamicCastByClassID<Animation>(Object::IDToPointer(instanceID)))
            animation->SetVisible(false);
}

void RendererScene::SendVisibilityChanges()
{
    // The previous frame's cull is over: the culled animations no camera saw stop animating.
    SendAnimationVisibility();
    // Handlers of "OnBecameInvisible" may disable or destroy renderers: removals wait until the
    // walk is over, so no node moves under it.
    SetLocked(true);
    for (int i = 0; i < GetNodeCount(); ++i)
    {
        // The reference stays valid across the message because the lock keeps the arrays from
        // growing or shrinking.
        std::uint8_t& visibility = m_Visibility[i];
        // Exactly 2 means seen in the previous frame and by no camera since.
        if (visibility == kVisiblePreviousFrame)
        {
            if (BaseRenderer* renderer = m_Nodes[i].renderer)
                renderer->RendererBecameInvisible();
        }
        // Ages the byte by one frame: 1, 3, 5 and 7 become 2, while 2 becomes 0. The sent bit is
        // dropped, so a renderer that returns later is told again.
        visibility = std::uint8_t((visibility << 1) & kVisiblePreviousFrame);
    }
    SetLocked(false);
    // Must follow the unlock, since ApplyPendingRemovals returns without doing anything while a
    // lock is held.
    ApplyPendingRemovals();
}

namespace
{
    // Animations culled by their bounds wait in the scene's list for its visibility test.
    const bool gRendererSceneAnimationServicesFilled = [] {
        // Runs during static initialization, giving the lower animation library a function pointer
        // to call instead of a dependency on this one.
        GetAnimationUpperServices().registerAnimationForCulling = &RendererSceneRegisterAnimationForCulling;
        return true;
    }();
}
