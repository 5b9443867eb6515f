#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Mesh/MeshRendererClassRegistration.h"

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

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    const float kScaleMatrixTolerance = 0.00001f;
    // Transform type bit of a non-uniform scale.
    const int kNonUniformScaleBit = 2;
    // Change flag of "OnTransformChanged": the scale changed.
    const int kScaleChangedFlag = 8;

    bool MatricesEqual(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance)
    {
        for (int i = 0; i < 16; ++i)
        {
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
    if (mesh == m_CachedMesh)
        return;
    // Static-batch data belongs to the old mesh; a first assignment after loading keeps it.
    if (m_CachedMesh != nullptr)
        ClearSubsetIndices();
    m_ScaledMeshDirty = true;
    m_MeshWasModified = true;
    m_CachedMesh = mesh;
    TransformChanged();
    m_MeshUserNode.RemoveFromList();
    if (mesh != nullptr)
        mesh->AddObjectUser(m_MeshUserNode);
}

Mesh* MeshRenderer::GetScaledMesh() const
{
    return m_ScaledMesh != nullptr ? m_ScaledMesh->mesh : nullptr;
}

Mesh* MeshRenderer::GetMeshForRendering()
{
    if (m_CachedMesh == nullptr)
        return nullptr;
    if (!m_ScaledMeshDirty || IsPartOfStaticBatch())
        return m_ScaledMesh != nullptr ? m_ScaledMesh->mesh : m_CachedMesh;

    m_ScaledMeshDirty = false;
    Transform* transform = GetRenderTransform();
    Matrix4x4f renderMatrix, scaleMatrix;
    float uniformScale = 1.0f;
    const int type = transform != nullptr ? transform->CalculateRenderMatrices(renderMatrix, scaleMatrix, uniformScale) : 0;
    if ((type & kNonUniformScaleBit) == 0 || m_CachedMesh->GetVertexData().GetDataPointer() == nullptr)
    {
        FreeScaledMesh();
        m_MeshWasModified = false;
        return m_CachedMesh;
    }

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
    m_ScaledMesh->scaleMatrix = scaleMatrix;
    m_ScaledMesh->mesh->CopyTransformed(*m_CachedMesh, scaleMatrix);
    return m_ScaledMesh->mesh;
}

void MeshRenderer::FreeScaledMesh()
{
    if (m_ScaledMesh == nullptr)
        return;
    DestroySingleObject(m_ScaledMesh->mesh);
    ORVEL_DELETE(m_ScaledMesh, kMemRenderer);
    m_ScaledMesh = nullptr;
}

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
    if (materialCount == 1)
    {
        const SubMesh* subMesh = GetSubMeshClamped(*m_CachedMesh, GetSubsetIndex(0));
        local = subMesh != nullptr ? subMesh->localAABB : AABB::zero;
        return;
    }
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
    if (m_CustomProperties != nullptr)
        GetGfxDevice()->SetMaterialPropertyBlock(m_CustomProperties);
    DrawMesh(bindings, *mesh, subsetIndex);
}

int MeshRenderer::GetStaticBatchIndex() const
{
    return IsPartOfStaticBatch() && m_CachedMesh != nullptr ? m_CachedMesh->GetInstanceID() : 0;
}

int MeshRenderer::GetMeshID() const
{
    return m_CachedMesh != nullptr ? m_CachedMesh->GetMeshID() : 0;
}

void MeshRenderer::RenderMultiple(const BatchedDrawEntry* entries, int count, const VertexChannelBindings& bindings)
{
    GfxDevice& device = *GetGfxDevice();
    const float savedScale = device.GetBuiltinParamValues().objectScale.w;
    const std::uint32_t channels = bindings.GetSourceMask();
    for (int i = 0; i < count; ++i)
    {
        const BatchedDrawEntry& entry = entries[i];
        MeshRenderer& renderer = *static_cast<MeshRenderer*>(static_cast<Renderer*>(entry.renderer));
        Mesh* mesh = renderer.GetMeshForRendering();
        if (mesh == nullptr)
            continue;
        VBO* vbo = mesh->GetVBOForChannels(channels);
        if (vbo == nullptr)
            continue;
        device.SetObjectScaleParam(savedScale);
        SetModelTransform(entry.matrix, entry.transformType);
        DrawSubMesh(*vbo, *mesh, bindings, entry.subsetIndex);
    }
}

void MeshRenderer::OnTransformChanged(int changeFlags)
{
    if ((changeFlags & kScaleChangedFlag) != 0)
        m_ScaledMeshDirty = true;
    TransformChanged();
}

void MeshRenderer::OnMeshBoundsChanged()
{
    TransformChanged();
}

void MeshRenderer::OnMeshDeleted()
{
    // The dying mesh unlinks its users itself.
    m_CachedMesh = nullptr;
}

void MeshRenderer::OnMeshModified()
{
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
