#include "Runtime/Particles/Rendering/ParticleSystemRendererComponent.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemClassRegistration.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/ParticleUpperServices.h"
#include "Runtime/Particles/Rendering/ParticleDrawing.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    ParticleSystemRenderer* ParticleRendererOf(GameObject* gameObject)
    {
        if (gameObject == nullptr)
            return nullptr;
        return static_cast<ParticleSystemRenderer*>(gameObject->QueryComponentExactClassID(ClassID(ParticleSystemRenderer)));
    }

    ParticleSystem* ParticleSystemOf(GameObject* gameObject)
    {
        if (gameObject == nullptr)
            return nullptr;
        return static_cast<ParticleSystem*>(gameObject->QueryComponentExactClassID(ClassID(ParticleSystem)));
    }

    // A stored float that is not finite takes its default.
    void FiniteOr(float& value, float fallback, const char* name, const Object& owner)
    {
        if (std::isfinite(value))
            return;
        WarningStringObject(std::string("ParticleSystemRenderer: ") + name + " is not a finite number; using its default", &owner);
        value = fallback;
    }

    const float kDefaultMaxParticleSize = 0.5f;
    const float kDefaultLengthScale = 2.0f;
    const float kDefaultNormalDirection = 1.0f;
}

void VisitChildParticleSystems(ParticleSystem& system, void (*visit)(ParticleSystem& child, void* context), void* context)
{
    GameObject* gameObject = system.GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        if (child == nullptr)
            continue;
        if (ParticleSystem* childSystem = ParticleSystemOf(child->GetGameObjectPtr()))
            visit(*childSystem, context);
    }
}

bool HasOwnParticleRenderer(ParticleSystem& system)
{
    return ParticleRendererOf(system.GetGameObjectPtr()) != nullptr;
}

void ParticleStripToTriangles(const std::vector<std::int32_t>& strip, std::vector<std::int32_t>& out)
{
    out.clear();
    for (std::size_t i = 2; i < strip.size(); ++i)
    {
        std::int32_t a = strip[i - 2], b = strip[i - 1];
        const std::int32_t c = strip[i];
        if (a == b || b == c || a == c)
            continue;
        if ((i & 1) != 0)
            std::swap(a, b);
        out.push_back(a);
        out.push_back(b);
        out.push_back(c);
    }
}

// ---- Construction and stored form ----------------------------------------------------------------

ParticleSystemRenderer::ParticleSystemRenderer(MemLabelId label)
    : Renderer(label, kRendererParticle), m_RenderMode(kRenderBillboard), m_SortMode(kSortNone),
      m_MaxParticleSize(kDefaultMaxParticleSize), m_CameraVelocityScale(0.0f), m_VelocityScale(0.0f),
      m_LengthScale(kDefaultLengthScale), m_SortingFudge(0.0f), m_NormalDirection(kDefaultNormalDirection),
      m_CachedMeshIndices{ dynamic_array<UInt16>(kMemRenderer), dynamic_array<UInt16>(kMemRenderer),
                           dynamic_array<UInt16>(kMemRenderer), dynamic_array<UInt16>(kMemRenderer) },
      m_CachedMeshCount(0), m_LocalBounds(AABB::zero)
{
    SetSceneVisibleFlag(false);
}

ParticleSystemRenderer::~ParticleSystemRenderer() = default;

template<class TransferFunction>
void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.TransferWithTypeString(m_RenderMode, "m_RenderMode", "int");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_LengthScale, "m_LengthScale");
    transfer.Transfer(m_SortingFudge, "m_SortingFudge");
    transfer.Transfer(m_NormalDirection, "m_NormalDirection");
    transfer.TransferWithTypeString(m_SortMode, "m_SortMode", "int");
    transfer.Transfer(m_Meshes[0], "m_Mesh");
    transfer.Transfer(m_Meshes[1], "m_Mesh1");
    transfer.Transfer(m_Meshes[2], "m_Mesh2");
    transfer.Transfer(m_Meshes[3], "m_Mesh3");
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleSystemRenderer)

void ParticleSystemRenderer::Reset()
{
    Super::Reset();
    m_RenderMode = kRenderBillboard;
    m_SortMode = kSortNone;
    m_MaxParticleSize = kDefaultMaxParticleSize;
    m_CameraVelocityScale = 0.0f;
    m_VelocityScale = 0.0f;
    m_LengthScale = kDefaultLengthScale;
    m_SortingFudge = 0.0f;
    m_NormalDirection = kDefaultNormalDirection;
    for (PPtr<Mesh>& mesh : m_Meshes)
        mesh = PPtr<Mesh>();
    m_LocalBounds = AABB::zero;
}

void ParticleSystemRenderer::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    UpdateCachedMeshes();
}

void ParticleSystemRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // Stored forms come from files: a mode the drawing code does not know would obtain geometry
    // and write none, and a non-finite setting would make every vertex NaN.
    if (m_RenderMode < 0 || m_RenderMode >= kRenderModeCount)
    {
        WarningStringObject("ParticleSystemRenderer: unknown render mode " + std::to_string(m_RenderMode) + "; drawing billboards", this);
        m_RenderMode = kRenderBillboard;
    }
    if (m_SortMode < 0 || m_SortMode >= kSortModeCount)
    {
        WarningStringObject("ParticleSystemRenderer: unknown sort mode " + std::to_string(m_SortMode) + "; not sorting", this);
        m_SortMode = kSortNone;
    }
    FiniteOr(m_MaxParticleSize, kDefaultMaxParticleSize, "m_MaxParticleSize", *this);
    FiniteOr(m_CameraVelocityScale, 0.0f, "m_CameraVelocityScale", *this);
    FiniteOr(m_VelocityScale, 0.0f, "m_VelocityScale", *this);
    FiniteOr(m_LengthScale, kDefaultLengthScale, "m_LengthScale", *this);
    FiniteOr(m_SortingFudge, 0.0f, "m_SortingFudge", *this);
    FiniteOr(m_NormalDirection, kDefaultNormalDirection, "m_NormalDirection", *this);
    if (!(m_MaxParticleSize > 0.0f))
        m_MaxParticleSize = 0.0f;
    m_NormalDirection = std::min(std::max(m_NormalDirection, 0.0f), 1.0f);
}

// ---- Scene -------------------------------------------------------------------------------------------

void ParticleSystemRenderer::RendererBecameVisible()
{
    Super::RendererBecameVisible();
    if (ParticleSystem* system = ParticleSystemOf(GetGameObjectPtr()))
        system->BecameVisible();
}

void ParticleSystemRenderer::RendererBecameInvisible()
{
    Super::RendererBecameInvisible();
    if (ParticleSystem* system = ParticleSystemOf(GetGameObjectPtr()))
        system->BecameInvisible();
}

void ParticleSystemRenderer::UpdateLocalAABB()
{
    m_TransformInfo.localAABB = m_LocalBounds;
}

void ParticleSystemRenderer::UpdateSceneRegistration()
{
    if (ParticleSystemOf(GetGameObjectPtr()) != nullptr)
    {
        SetSceneVisibleFlag(true);
        BoundsChanged();
    }
    else
        SetPendingSceneUpdate(false);
    Super::UpdateSceneRegistration();
}

void ParticleSystemRenderer::Render(int subsetIndex, const VertexChannelBindings& bindings)
{
    (void)subsetIndex;
    ParticleSystem::SyncJobs();
    ParticleSystem* system = ParticleSystemOf(GetGameObjectPtr());
    if (system == nullptr)
        return;
    const int count = CountRenderedParticles(*system, true);
    if (count == 0)
        return;
    RenderParticleSystem(*system, *this, bindings, nullptr, count);
}

AABB ParticleSystemRenderer::GetWorldAABB()
{
    Transform* transform = GetRenderTransform();
    if (transform == nullptr)
        return m_LocalBounds;
    return TransformAABB(m_LocalBounds, transform->GetPosition(), transform->GetRotation());
}

void ParticleSystemRenderer::SetLocalBounds(const AABB& bounds)
{
    m_LocalBounds = bounds;
    SetPendingSceneUpdate(true);
}

// ---- The system subtree ------------------------------------------------------------------------------

void ParticleSystemRenderer::AccumulateRenderedBounds(ParticleSystem& system, MinMaxAABB& box, bool top)
{
    if (!top && ParticleRendererOf(system.GetGameObjectPtr()) != nullptr)
        return;
    AABB bounds = system.GetBounds();
    if (!system.GetReadOnlyState().moveWithTransform)
    {
        if (Transform* transform = GetRenderTransform())
            bounds = InverseTransformAABB(bounds, transform->GetPosition(), transform->GetRotation());
    }
    if (top)
        box = MinMaxAABB(bounds);
    else
    {
        box.Encapsulate(bounds.GetMin());
        box.Encapsulate(bounds.GetMax());
    }
    ForEachChildParticleSystem(system, [&](ParticleSystem& child) { AccumulateRenderedBounds(child, box, false); });
}

int ParticleSystemRenderer::CountRenderedParticles(ParticleSystem& system, bool top)
{
    if (!top && ParticleRendererOf(system.GetGameObjectPtr()) != nullptr)
        return 0;
    int count = system.GetParticleCount();
    ForEachChildParticleSystem(system, [&](ParticleSystem& child) { count += CountRenderedParticles(child, false); });
    return count;
}

void ParticleSystemRenderer::EnableAxisOfRotation(ParticleSystem& system, bool top)
{
    if (!top && ParticleRendererOf(system.GetGameObjectPtr()) != nullptr)
        return;
    system.GetParticlesStore().SetUsesAxisOfRotation();
    system.GetIntakeStore().SetUsesAxisOfRotation();
    ForEachChildParticleSystem(system, [&](ParticleSystem& child) { EnableAxisOfRotation(child, false); });
}

// ---- Mesh cache --------------------------------------------------------------------------------------

void ParticleSystemRenderer::UpdateCachedMeshes()
{
    for (int i = 0; i < kMaxMeshes; ++i)
    {
        m_CachedMeshes[i] = PPtr<Mesh>();
        m_CachedMeshIndices[i].clear_dealloc();
    }
    m_CachedMeshCount = 0;
    std::vector<std::int32_t> indices;
    std::vector<std::int32_t> triangles;
    for (int slot = 0; slot < kMaxMeshes; ++slot)
    {
        Mesh* mesh = m_Meshes[slot].GetObject();
        if (mesh == nullptr || mesh->GetSubMeshCount() != 1)
            continue;
        const std::uint32_t vertexCount = mesh->GetVertexCount();
        if (vertexCount > kMaxCachedMeshVertices)
        {
            WarningStringObject(std::string("ParticleSystemRenderer: mesh '") + mesh->GetName() + "' has " + std::to_string(vertexCount) +
                " vertices, more than a particle mesh may have; it is not drawn", this);
            continue;
        }
        const SubMesh& subMesh = mesh->GetSubMeshes()[0];
        mesh->GetIndices(0, indices);
        if (subMesh.topology == kPrimitiveTriangles)
            triangles.assign(indices.begin(), indices.end() - std::ptrdiff_t(indices.size() % 3));
        else if (subMesh.topology == kPrimitiveTriangleStrip)
            ParticleStripToTriangles(indices, triangles);
        else
            triangles.clear();
        bool inRange = true;
        for (std::int32_t index : triangles)
            if (index < 0 || std::uint32_t(index) >= vertexCount)
                inRange = false;
        if (!inRange)
        {
            WarningStringObject(std::string("ParticleSystemRenderer: mesh '") + mesh->GetName() +
                "' has indices past its vertex count; it is not drawn", this);
            continue;
        }
        const int position = m_CachedMeshCount++;
        m_CachedMeshes[position] = m_Meshes[slot];
        dynamic_array<UInt16>& out = m_CachedMeshIndices[position];
        out.resize_uninitialized(triangles.size());
        for (std::size_t i = 0; i < triangles.size(); ++i)
            out[i] = UInt16(triangles[i]);
    }
}

Mesh* ParticleSystemRenderer::GetCachedMesh(int position) const
{
    if (position < 0 || position >= m_CachedMeshCount)
        return nullptr;
    return m_CachedMeshes[position].GetObject();
}

// ---- Registration ------------------------------------------------------------------------------------

Object* ParticleSystemRenderer::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<ParticleSystemRenderer>(label);
}

void ParticleSystemRenderer::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(ParticleSystemRenderer), sizeof(ParticleSystemRenderer), &ParticleSystemRenderer::CreateInstance);
}

// ---- Entry points ------------------------------------------------------------------------------------

void RegisterClass_ParticleSystemRenderer()
{
    RegisterClassCallbacks(ClassID(ParticleSystemRenderer), &ParticleSystemRenderer::RegisterClassRecord, nullptr, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(ParticleSystemRenderer);

int ParticleSystemRendererGetRenderMode(Component& renderer)
{
    ParticleSystemRenderer* particles = DynamicCastByClassID<ParticleSystemRenderer>(&renderer);
    return particles != nullptr ? particles->GetRenderMode() : kRenderBillboard;
}

void ParticleSystemRendererGetStretchScales(Component& renderer, float* velocityScale, float* lengthScale)
{
    ParticleSystemRenderer* particles = DynamicCastByClassID<ParticleSystemRenderer>(&renderer);
    if (particles == nullptr)
        return;
    if (velocityScale != nullptr)
        *velocityScale = particles->GetVelocityScale();
    if (lengthScale != nullptr)
        *lengthScale = particles->GetLengthScale();
}

void ParticleSystemRendererSetLocalBounds(Component& renderer, const AABB& bounds)
{
    ParticleSystemRenderer* particles = DynamicCastByClassID<ParticleSystemRenderer>(&renderer);
    if (particles == nullptr)
        return;
    // The system hands its own box; the renderer draws its whole renderer-less subtree.
    ParticleSystem* system = ParticleSystemOf(particles->GetGameObjectPtr());
    if (system == nullptr)
    {
        particles->SetLocalBounds(bounds);
        return;
    }
    MinMaxAABB box;
    particles->AccumulateRenderedBounds(*system, box, true);
    particles->SetLocalBounds(AABB(box));
}

void ParticleSystemRendererRenderBatch(const BatchedDrawEntry* entries, int count, const VertexChannelBindings& bindings)
{
    RenderParticleBatch(entries, count, bindings);
}

void ParticleSystemRendererSetMaterialToNone(Component& renderer)
{
    if (ParticleSystemRenderer* particles = DynamicCastByClassID<ParticleSystemRenderer>(&renderer))
    {
        particles->SetMaterialCount(1);
        particles->SetMaterialAt(PPtr<Material>(), 0);
    }
}

namespace
{
    // The particle systems read their renderer's mode and stretch and set its bounds and material;
    // the cameras' batcher draws batched particle renderers as one group.
    const bool gParticleSystemRendererComponentParticleServicesFilled = [] {
        ParticleUpperServices& services = GetParticleUpperServices();
        services.getRenderMode = &ParticleSystemRendererGetRenderMode;
        services.getStretchScales = &ParticleSystemRendererGetStretchScales;
        services.setLocalBounds = &ParticleSystemRendererSetLocalBounds;
        services.setMaterialToNone = &ParticleSystemRendererSetMaterialToNone;
        services.renderBatch = &ParticleSystemRendererRenderBatch;
        return true;
    }();
}
