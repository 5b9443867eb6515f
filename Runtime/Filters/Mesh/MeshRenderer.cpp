/*
 * Draws a game object's mesh, alone or batched with its neighbours in the draw queue.
 * UpdateCachedMesh resolves the mesh reference to a raw pointer, and GetMeshForRendering turns
 * that into the mesh to draw, which is a pre-scaled copy when the transform scales unevenly.
 * Messages about the mesh and the transform mark this copy stale through two flags, and the next
 * draw rebuilds it if needed. RenderMultiple splits a queue into runs that share their state, and
 * draws each as a static batch, a dynamic batch or single draws.
 */
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Mesh/MeshRendererClassRegistration.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/DrawCallBatcher.h"
#include "Runtime/Camera/LightmapKeywords.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Serialize/BuildSettings.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace
{
    // An absolute difference allowed for each matrix element, whatever the size of the scale.
    const float kScaleMatrixTolerance = 0.00001f;
    // Transform type bits of a uniform and a non-uniform scale.
    const int kUniformScaleBit = 1;
    const int kNonUniformScaleBit = 2;
    // Change flag of "OnTransformChanged": the scale changed.
    const int kScaleChangedFlag = 8;

    bool MatricesEqual(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance)
    {
        for (int i = 0; i < 16; ++i)
        {
            // Written as a negated "less than" so that a NaN in either matrix counts as a
            // difference and leads to a rebuild.
            if (!(std::fabs(a[i] - b[i]) < tolerance))
                return false;
        }
        return true;
    }

    MeshRenderer& AsMeshRenderer(Object* receiver) { return *static_cast<MeshRenderer*>(receiver); }

    void OnTransformChangedMessage(Object* receiver, int, MessagePayload& data)
    {
        AsMeshRenderer(receiver).OnTransformChanged(int(data.data));
    }
    void OnDidModifyBoundsMessage(Object* receiver, int, MessagePayload&) { AsMeshRenderer(receiver).OnMeshBoundsChanged(); }
    void OnDidDeleteMeshMessage(Object* receiver, int, MessagePayload&) { AsMeshRenderer(receiver).OnMeshDeleted(); }
    void OnDidModifyMeshMessage(Object* receiver, int, MessagePayload&) { AsMeshRenderer(receiver).OnMeshModified(); }
}

// With three sub-meshes, index 5 gives the last one (2) and index -1 gives the first (0). The
// result is nullptr only for a mesh with no sub-meshes.
const SubMesh* GetSubMeshClamped(const Mesh& mesh, int index)
{
    const dynamic_array<SubMesh>& subMeshes = mesh.GetSubMeshes();
    if (subMeshes.empty())
        return nullptr;
    const int last = int(subMeshes.size()) - 1;
    return &subMeshes[std::size_t(std::clamp(index, 0, last))];
}

MeshRenderer::MeshRenderer(MemLabelId label)
    : Renderer(label, kRendererMesh), m_MeshUserNode(this), m_CachedMesh(nullptr), m_ScaledMesh(nullptr),
      m_ScaledMeshDirty(true), m_MeshWasModified(false)
{
}

MeshRenderer::~MeshRenderer()
{
    // The scaled copy belongs to this renderer and goes with it. The node is a member, so it must
    // leave the mesh's user list before its memory does.
    FreeScaledMesh();
    m_MeshUserNode.RemoveFromList();
}

void MeshRenderer::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    UpdateCachedMesh();
}

void MeshRenderer::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // The copy is freed here without setting m_ScaledMeshDirty, so until something sets that flag
    // GetMeshForRendering answers the unscaled mesh.
    FreeScaledMesh();
}

void MeshRenderer::SetMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    UpdateCachedMesh();
}

void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh.GetObject();
    // Compares the resolved objects, so assigning the same mesh again keeps the scaled copy, the
    // static-batch subsets and the user link.
    if (mesh == m_CachedMesh)
        return;
    // Static-batch data belongs to the old mesh; a first assignment after loading keeps it.
    if (m_CachedMesh != nullptr)
        ClearSubsetIndices();
    // Both flags are needed: the first sends GetMeshForRendering past its early return, the second
    // stops it from keeping a copy of the old mesh whose scale happens to match.
    m_ScaledMeshDirty = true;
    m_MeshWasModified = true;
    // Set before TransformChanged, because UpdateLocalAABB takes the bounds from m_CachedMesh.
    m_CachedMesh = mesh;
    TransformChanged();
    // The single node can sit in one mesh's list at a time, so it leaves the old list before it
    // joins the new one. With no new mesh it stays unlinked.
    m_MeshUserNode.RemoveFromList();
    if (mesh != nullptr)
        mesh->AddObjectUser(m_MeshUserNode);
}

Mesh* MeshRenderer::GetScaledMesh() const
{
    return m_ScaledMesh != nullptr ? m_ScaledMesh->mesh : nullptr;
}

// Answers the mesh to draw, or nullptr without one. Uniform scale is left to the draw. Uneven
// scale is baked into a private copy of the vertices, which is kept until the scale or the mesh
// changes. The work is done at most once per change, so the batching code can call this several
// times for one entry.
Mesh* MeshRenderer::GetMeshForRendering()
{
    if (m_CachedMesh == nullptr)
        return nullptr;
    // Statically batched renderers never get past this line, so no copy is made of the combined
    // mesh on their behalf.
    if (!m_ScaledMeshDirty || IsPartOfStaticBatch())
        return m_ScaledMesh != nullptr ? m_ScaledMesh->mesh : m_CachedMesh;

    m_ScaledMeshDirty = false;
    Transform* transform = GetRenderTransform();
    Matrix4x4f renderMatrix, scaleMatrix;
    float uniformScale = 1.0f;
    // Without a transform the type is 0, which has no non-uniform bit, so the original mesh is
    // used.
    const int type = transform != nullptr ? transform->CalculateRenderMatrices(renderMatrix, scaleMatrix, uniformScale) : 0;
    // Baking reads the vertices on the CPU, so a mesh that keeps none is drawn as it is, even when
    // its scale is uneven.
    if ((type & kNonUniformScaleBit) == 0 || m_CachedMesh->GetVertexData().GetDataPointer() == nullptr)
    {
        FreeScaledMesh();
        m_MeshWasModified = false;
        return m_CachedMesh;
    }

    // A scale message can arrive although the matrix ends up the same. The copy then stays valid,
    // as long as the source mesh was not modified either.
    if (m_ScaledMesh != nullptr && !m_MeshWasModified && MatricesEqual(m_ScaledMesh->scaleMatrix, scaleMatrix, kScaleMatrixTolerance))
        return m_ScaledMesh->mesh;

    if (m_ScaledMesh == nullptr)
    {
        Mesh* copy = NewObjectWithLabel<Mesh>(kMemRenderer);
        if (copy == nullptr)
            return m_CachedMesh;
        AllocateAndRegisterInstanceID(copy);
        copy->Reset();
        copy->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        copy->SetHideFlags(13);
        m_ScaledMesh = ORVEL_NEW(ScaledMesh, kMemRenderer)();
        m_ScaledMesh->mesh = copy;
    }
    m_MeshWasModified = false;
    // Remembered for the comparison above at the next change. The existing copy is refilled, not
    // replaced, so its Mesh object stays the same from one rebuild to the next.
    m_ScaledMesh->scaleMatrix = scaleMatrix;
    m_ScaledMesh->mesh->CopyTransformed(*m_CachedMesh, scaleMatrix);
    return m_ScaledMesh->mesh;
}

void MeshRenderer::FreeScaledMesh()
{
    if (m_ScaledMesh == nullptr)
        return;
    // The mesh goes first, as the record deleted next holds the only pointer to it.
    DestroySingleObject(m_ScaledMesh->mesh);
    ORVEL_DELETE(m_ScaledMesh, kMemRenderer);
    m_ScaledMesh = nullptr;
}

// Writes the bounds in local space. A renderer without a mesh, or a batched one whose mesh has no
// sub-meshes, gets the zero box.
void MeshRenderer::UpdateLocalAABB()
{
    AABB& local = m_TransformInfo.localAABB;
    if (m_CachedMesh == nullptr)
    {
        local = AABB::zero;
        return;
    }
    if (!IsPartOfStaticBatch())
    {
        local = m_CachedMesh->GetLocalAABB();
        return;
    }
    // A statically batched renderer's bounds are those of its sub-meshes of the combined mesh.
    // Subset indices past the last sub-mesh are clamped as the draws clamp them.
    const int materialCount = GetMaterialCount();
    // With one material the sub-mesh's box is taken directly, which also avoids the rounding of
    // going through minimum and maximum.
    if (materialCount == 1)
    {
        const SubMesh* subMesh = GetSubMeshClamped(*m_CachedMesh, GetSubsetIndex(0));
        local = subMesh != nullptr ? subMesh->localAABB : AABB::zero;
        return;
    }
    // Starts from an inside-out box, so the first sub-mesh replaces both ends. Ranges of -1 to 2
    // and 4 to 6 on x give -1 to 6, stored as centre 2.5 and half-size 3.5.
    const float inf = std::numeric_limits<float>::infinity();
    Vector3f minimum(inf, inf, inf), maximum(-inf, -inf, -inf);
    for (int i = 0; i < materialCount; ++i)
    {
        const SubMesh* subMesh = GetSubMeshClamped(*m_CachedMesh, GetSubsetIndex(i));
        if (subMesh == nullptr)
            continue;
        minimum = Min(minimum, subMesh->localAABB.GetMin());
        maximum = Max(maximum, subMesh->localAABB.GetMax());
    }
    // Still inside out means that no sub-mesh was counted; computing a centre from the infinities
    // would give NaN.
    if (minimum.x > maximum.x)
        local = AABB::zero;
    else
        local = AABB((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f);
}

void MeshRenderer::Render(int subsetIndex, const VertexChannelBindings& bindings)
{
    Mesh* mesh = GetMeshForRendering();
    if (mesh == nullptr)
        return;
    // The per-renderer properties must reach the device before the draw that uses them.
    if (m_CustomProperties != nullptr)
        GetGfxDevice()->SetMaterialPropertyBlock(m_CustomProperties);
    DrawMesh(bindings, *mesh, subsetIndex);
}

int MeshRenderer::GetStaticBatchIndex() const
{
    // Renderers batched into the same combined mesh share this number, which is how RenderMultiple
    // finds them. A 0 means that the renderer is not statically batched.
    return IsPartOfStaticBatch() && m_CachedMesh != nullptr ? m_CachedMesh->GetInstanceID() : 0;
}

int MeshRenderer::GetMeshID() const
{
    return m_CachedMesh != nullptr ? m_CachedMesh->GetMeshID() : 0;
}

bool CanUseDynamicBatching(const Mesh& mesh, std::uint32_t channelMask, std::uint32_t vertexCount)
{
    if (mesh.GetStreamCompression() != 0 || mesh.GetIndexBuffer().empty())
        return false;
    // The cost of transforming on the CPU grows with vertices times channels, so both are limited.
    // For example, 200 vertices with three channels count as 600 elements.
    const std::uint32_t elements = vertexCount * std::uint32_t(std::popcount(channelMask));
    if (vertexCount > kDynamicBatchMaxMeshVertices || elements > kDynamicBatchMaxMeshElements)
        return false;
    // The stored channels must be in the layout the batch copies (channels the upload adds, a
    // white colour or a second texture coordinate read from the first, are).
    const VertexData& data = mesh.GetVertexData();
    // Requested channels that the mesh does not store are left out of the test, while the position
    // is tested even if the mask lacks it.
    return HasDynamicBatchLayout(data.GetChannels(), (channelMask & data.GetChannelMask()) | kVertexChannelMaskVertex);
}

namespace
{
    // What the batch walk needs of one queued draw.
    struct BatchCandidate
    {
        Mesh* mesh = nullptr;
        VBO* vbo = nullptr;
        const SubMesh* subMesh = nullptr;
        std::uint32_t runChannels = 0;
    };

    // The renderer of a queued draw of renderer kind 1.
    MeshRenderer& RendererOfEntry(const BatchedDrawEntry& entry)
    {
        return *static_cast<MeshRenderer*>(static_cast<Renderer*>(entry.renderer));
    }

    // False when the entry has nothing to draw (no mesh, no buffer for the pass's channels).
    bool Examine(const BatchedDrawEntry& entry, std::uint32_t channels, BatchCandidate& out)
    {
        out.mesh = RendererOfEntry(entry).GetMeshForRendering();
        if (out.mesh == nullptr)
            return false;
        out.vbo = out.mesh->GetVBOForChannels(channels);
        if (out.vbo == nullptr)
            return false;
        out.subMesh = GetSubMeshClamped(*out.mesh, entry.subsetIndex);
        // Only channels the mesh can hand over: its own, the white colour the upload adds and a
        // second texture coordinate read from the first (the buffer may describe wider layouts).
        std::uint32_t supplied = out.mesh->GetAvailableChannels() | kVertexChannelMaskColor;
        // The first texture coordinate can stand in for the second, so a mesh with only the first
        // still supplies both.
        if ((supplied & kVertexChannelMaskTexCoord0) != 0)
            supplied |= kVertexChannelMaskTexCoord1;
        // Entries may share a batch only when this mask is equal, since one vertex layout serves
        // the whole run.
        out.runChannels = out.mesh->GetVBOChannels() & channels & supplied;
        return true;
    }

    // Static batches must stay within the device's index store; a strip costs its join (two) and
    // a possible odd-count repeat on top of its own indices.
    std::uint32_t StaticIndexCost(const SubMesh& subMesh, bool first)
    {
        if (subMesh.topology != kPrimitiveTriangleStrip)
            return subMesh.indexCount;
        // A strip of 10 indices costs 11 as the first of a run and 13 after that: two for the join
        // and one for the possible repeat.
        return subMesh.indexCount + (first ? 1u : 3u);
    }

    void DrawSingly(const BatchedDrawEntry* entries, int begin, int end, const VertexChannelBindings& bindings,
        std::uint32_t channels, float savedScale)
    {
        GfxDevice& device = *GetGfxDevice();
        for (int i = begin; i < end; ++i)
        {
            const BatchedDrawEntry& entry = entries[i];
            Mesh* mesh = RendererOfEntry(entry).GetMeshForRendering();
            if (mesh == nullptr)
                continue;
            VBO* vbo = mesh->GetVBOForChannels(channels);
            if (vbo == nullptr)
                continue;
            // Set for every draw, because a dynamic batch drawn earlier leaves the object scale at
            // 1.
            device.SetObjectScaleParam(savedScale);
            SetModelTransform(entry.matrix, entry.transformType);
            DrawSubMesh(*vbo, *mesh, bindings, entry.subsetIndex);
        }
    }

    // Draws entries [begin, end) of one combined mesh as one static batch; false when the mesh
    // keeps no indices on the CPU (the caller then draws them singly).
    bool DrawStaticRun(const BatchedDrawEntry* entries, int begin, int end, const VertexChannelBindings& bindings,
        const BatchCandidate& first)
    {
        IndexBufferData indices;
        first.mesh->GetIndexBufferData(indices);
        // Checked before the batch is started, so the caller can still fall back to single draws.
        if (indices.indices == nullptr)
            return false;
        GfxDevice& device = *GetGfxDevice();
        device.StartStaticBatch(bindings, first.subMesh->topology);
        for (int i = begin; i < end; ++i)
        {
            // Dereferenced without a test: RenderMultiple ends a run at an entry whose sub-mesh is
            // null.
            const SubMesh& subMesh = *GetSubMeshClamped(*first.mesh, entries[i].subsetIndex);
            device.AppendStaticBatchMesh(subMesh.firstVertex, subMesh.vertexCount, indices, subMesh.firstByte,
                subMesh.indexCount);
        }
        // One matrix and one buffer serve the whole run, both taken from its first entry.
        device.DrawStaticBatch(first.vbo, entries[begin].matrix, entries[begin].transformType);
        first.mesh->SetRenderFence(device.AfterSkinJobs());
        return true;
    }

    void DrawDynamicRun(const BatchedDrawEntry* entries, int begin, int end, const VertexChannelBindings& bindings,
        std::uint32_t channels, std::uint32_t runChannels, std::uint32_t vertexTotal, std::uint32_t indexTotal,
        std::int32_t topology, float savedScale)
    {
        GfxDevice& device = *GetGfxDevice();
        // The totals must cover everything appended below, including the extra indices of strips.
        // If the device refuses the batch, the same entries are drawn singly.
        if (!device.StartDynamicBatch(bindings, runChannels, vertexTotal, indexTotal, topology))
        {
            DrawSingly(entries, begin, end, bindings, channels, savedScale);
            return;
        }
        // One fence is placed for the run, and each mesh whose data is copied into it is marked
        // with it.
        const std::uint32_t fence = device.PlaceFence();
        for (int i = begin; i < end; ++i)
        {
            const BatchedDrawEntry& entry = entries[i];
            Mesh* mesh = RendererOfEntry(entry).GetMeshForRendering();
            if (mesh == nullptr)
                continue;
            VertexBufferData vertices;
            IndexBufferData indices;
            // Asks for the run's common channels only, so each mesh delivers the layout that the
            // batch was started with.
            mesh->GetVertexBufferData(vertices, runChannels);
            mesh->GetIndexBufferData(indices);
            mesh->SetRenderFence(fence);
            const SubMesh& subMesh = *GetSubMeshClamped(*mesh, entry.subsetIndex);
            device.AppendDynamicBatchMesh(vertices, entry.matrix, subMesh.firstVertex, subMesh.vertexCount, indices,
                subMesh.firstByte, subMesh.indexCount);
        }
        // The vertices are in world space now: normals are normalised rather than rescaled, and
        // the object scale no longer applies. The mirror bit stays so that culling flips.
        std::int32_t transformType = entries[begin].transformType;
        // Type 1 becomes 2, and 5 becomes 6: the low two bits are replaced and the higher ones
        // kept. A type without the uniform bit passes unchanged.
        if ((transformType & kUniformScaleBit) != 0)
            transformType = (transformType & ~3) | kNonUniformScaleBit;
        device.SetObjectScaleParam(1.0f);
        device.DrawDynamicBatch(transformType);
        device.AfterSkinJobs();
    }
}

// Walks the queue once, in order. Each step takes the longest run starting at i that can share a
// batch, draws it and continues at its end, so entries are never reordered. An entry that cannot
// be batched is drawn alone, and one with nothing to draw is skipped.
void MeshRenderer::RenderMultiple(const BatchedDrawEntry* entries, int count, const VertexChannelBindings& bindings)
{
    GfxDevice& device = *GetGfxDevice();
    // Read before any draw, since dynamic batches overwrite the value and single draws have to put
    // it back.
    const float savedScale = device.GetBuiltinParamValues().objectScale.w;
    const std::uint32_t channels = bindings.GetSourceMask();
    const BuildSettings* buildSettings = GetBuildSettingsPtr();
    // Without build settings, dynamic batching counts as enabled.
    const bool dynamicBatching = buildSettings == nullptr || buildSettings->enableDynamicBatching;
    const std::uint32_t staticCapacity = std::uint32_t(GfxDevice::GetStaticBatchIndexCapacity());

    int i = 0;
    while (i < count)
    {
        const BatchedDrawEntry& entry = entries[i];
        BatchCandidate first;
        if (!Examine(entry, channels, first))
        {
            ++i;
            continue;
        }
        // Topology and index counts come from the sub-mesh, so a mesh without one cannot take part
        // in a run.
        if (first.subMesh == nullptr)
        {
            DrawSingly(entries, i, i + 1, bindings, channels, savedScale);
            ++i;
            continue;
        }
        const std::int32_t topology = first.subMesh->topology;
        const bool strip = topology == kPrimitiveTriangleStrip;
        const int staticIndex = RendererOfEntry(entry).GetStaticBatchIndex();
        int end = i + 1;

        if (staticIndex != 0)
        {
            std::uint32_t indexTotal = StaticIndexCost(*first.subMesh, true);
            for (; end < count; ++end)
            {
                const BatchedDrawEntry& next = entries[end];
                BatchCandidate candidate;
                // The order of these tests matters: Examine fills candidate, and the null test
                // comes before the topology is read.
                if (next.transformType != entry.transformType || RendererOfEntry(next).GetStaticBatchIndex() != staticIndex ||
                    !Examine(next, channels, candidate) || candidate.subMesh == nullptr ||
                    candidate.subMesh->topology != topology || candidate.vbo != first.vbo ||
                    candidate.runChannels != first.runChannels)
                    break;
                const std::uint32_t cost = StaticIndexCost(*candidate.subMesh, false);
                // With a capacity of 24, two strips of 10 indices fit exactly (11 + 13); a third
                // would make 37 and starts the next run.
                if (indexTotal + cost > staticCapacity)
                    break;
                indexTotal += cost;
            }
            // A single entry gains nothing from a batch. DrawStaticRun also answers false before
            // drawing anything, so no entry is drawn twice.
            if (end - i < 2 || !DrawStaticRun(entries, i, end, bindings, first))
                DrawSingly(entries, i, end, bindings, channels, savedScale);
            i = end;
            continue;
        }

        std::uint32_t vertexTotal = first.subMesh->vertexCount;
        // Counts strips as StaticIndexCost does: one extra index for the first, three for each
        // that follows.
        std::uint32_t indexTotal = first.subMesh->indexCount + (strip ? 1u : 0u);
        const bool batchable = dynamicBatching && CanUseDynamicBatching(*first.mesh, channels, first.subMesh->vertexCount) &&
            indexTotal < kDynamicBatchMaxIndices && (topology == kPrimitiveTriangles || strip);
        if (!batchable)
        {
            DrawSingly(entries, i, i + 1, bindings, channels, savedScale);
            ++i;
            continue;
        }
        for (; end < count; ++end)
        {
            const BatchedDrawEntry& next = entries[end];
            BatchCandidate candidate;
            // Unlike a static run, this one may mix different meshes and buffers, because their
            // vertices are copied into one shared batch. Statically batched entries end it, so
            // they can start a run of their own.
            if (next.transformType != entry.transformType || RendererOfEntry(next).GetStaticBatchIndex() != 0 ||
                !Examine(next, channels, candidate) || candidate.subMesh == nullptr ||
                candidate.subMesh->topology != topology ||
                !CanUseDynamicBatching(*candidate.mesh, channels, candidate.subMesh->vertexCount) ||
                candidate.runChannels != first.runChannels)
                break;
            const std::uint32_t vertices = vertexTotal + candidate.subMesh->vertexCount;
            const std::uint32_t indices = indexTotal + candidate.subMesh->indexCount + (strip ? 3u : 0u);
            // The vertex total must stay below its limit, while the index total may equal its own.
            // The entry that would go over is not lost: it starts the next run.
            if (vertices >= kDynamicBatchMaxVertices || indices > kDynamicBatchMaxIndices)
                break;
            vertexTotal = vertices;
            indexTotal = indices;
        }
        // A run of empty sub-meshes has nothing to draw and is passed over as a whole.
        if (vertexTotal == 0 || indexTotal == 0)
        {
            i = end;
            continue;
        }
        if (end - i < 2)
            DrawSingly(entries, i, end, bindings, channels, savedScale);
        else
            DrawDynamicRun(entries, i, end, bindings, channels, first.runChannels, vertexTotal, indexTotal, topology,
                savedScale);
        i = end;
    }
}

void MeshRenderer::OnTransformChanged(int changeFlags)
{
    // Moving or rotating leaves the baked copy valid, so only a scale change marks it. The bounds
    // are affected either way.
    if ((changeFlags & kScaleChangedFlag) != 0)
        m_ScaledMeshDirty = true;
    TransformChanged();
}

void MeshRenderer::OnMeshBoundsChanged()
{
    TransformChanged();
}

// Clears only the raw pointer, after which drawing and bounds treat the renderer as having no
// mesh. The m_Mesh reference stays, so a later UpdateCachedMesh resolves it again.
void MeshRenderer::OnMeshDeleted()
{
    // The dying mesh unlinks its users itself.
    m_CachedMesh = nullptr;
}

void MeshRenderer::OnMeshModified()
{
    // Set together with the dirty flag: with that alone, an unchanged scale matrix would let
    // GetMeshForRendering keep the copy made from the old vertices.
    m_MeshWasModified = true;
    m_ScaledMeshDirty = true;
    TransformChanged();
}

Object* MeshRenderer::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<MeshRenderer>(label);
}

void MeshRenderer::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(MeshRenderer), sizeof(MeshRenderer), &MeshRenderer::CreateInstance);
}

void MeshRenderer::InitializeClass()
{
    // The int kind matches the handler, which reads the change flags from the message's data. The
    // three mesh messages carry no value and their handlers ignore the payload.
    RegisterMessageHandler(ClassID(MeshRenderer), kTransformChanged, &OnTransformChangedMessage, kMessageKindInt);
    RegisterMessageHandler(ClassID(MeshRenderer), kDidModifyBounds, &OnDidModifyBoundsMessage, kMessageKindNone);
    RegisterMessageHandler(ClassID(MeshRenderer), kDidDeleteMesh, &OnDidDeleteMeshMessage, kMessageKindNone);
    RegisterMessageHandler(ClassID(MeshRenderer), kDidModifyMesh, &OnDidModifyMeshMessage, kMessageKindNone);
}

void RegisterClass_MeshRenderer()
{
    RegisterClassCallbacks(ClassID(MeshRenderer), &MeshRenderer::RegisterClassRecord, &MeshRenderer::InitializeClass,
        nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(MeshRenderer);
