#pragma once
// ParticleSystemRenderer (class 199): the renderer of the particle system on its game object and
// of every descendant system whose game object has no particle renderer of its own (a descendant
// with one, and its whole subtree, belong to that renderer). It holds the drawing settings, up to
// four meshes for the mesh mode and the bounds of the particles it draws, in the frame of its
// render transform (world position and rotation, no scale).
//
// Meshes are kept as references and resolved again whenever they are used, so a mesh destroyed or
// unloaded at run time is simply skipped. The cache holds the usable meshes packed to the front
// (a missing first mesh lets the second take position 0) with the triangle list of each.
//
// Main thread only.

#include <type_traits>
#include <vector>

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Math/AABB.h"

class Mesh;
class ParticleSystem;

enum ParticleRenderMode
{
    kRenderBillboard = 0,
    kRenderStretched = 1,
    kRenderHorizontal = 2,
    kRenderVertical = 3,
    kRenderMesh = 4,
    kRenderModeCount = 5
};

enum ParticleSortMode
{
    kSortNone = 0,
    kSortByDistance = 1,
    kSortYoungestFirst = 2,
    kSortOldestFirst = 3,
    kSortModeCount = 4
};

class ParticleSystemRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(ParticleSystemRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum { kMaxMeshes = 4 };
    // A mesh of more vertices than a 16-bit index reaches is never cached.
    enum { kMaxCachedMeshVertices = 65536 };

    explicit ParticleSystemRenderer(MemLabelId label);
    ~ParticleSystemRenderer() override;

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;

    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    void UpdateLocalAABB() override;
    void UpdateSceneRegistration() override;
    void Render(int subsetIndex, const VertexChannelBindings& bindings) override;
    float GetSortingFudge() const override { return m_SortingFudge; }

    const AABB& GetLocalAABB() const { return m_LocalBounds; }
    AABB GetWorldAABB();
    // Stores the bounds and queues the renderer for a scene refresh.
    void SetLocalBounds(const AABB& bounds);

    // The bounds of `system` and its renderer-less descendants, in this renderer's frame, merged
    // into `box` (replacing it when `top`). A system with its own renderer counts only as `top`.
    void AccumulateRenderedBounds(ParticleSystem& system, MinMaxAABB& box, bool top);
    // The particles of `system` plus those of its renderer-less descendants.
    static int CountRenderedParticles(ParticleSystem& system, bool top);
    // Switches the axis of rotation on in both particle stores of `system` and its renderer-less
    // descendants, so mesh particles carry an axis.
    static void EnableAxisOfRotation(ParticleSystem& system, bool top);

    // Rebuilds the packed mesh cache from the four mesh references.
    void UpdateCachedMeshes();
    int GetCachedMeshCount() const { return m_CachedMeshCount; }
    // The cached mesh at a packed position, resolved now; null when it is gone or out of range.
    Mesh* GetCachedMesh(int position) const;
    const dynamic_array<UInt16>& GetCachedMeshIndices(int position) const { return m_CachedMeshIndices[position]; }

    int GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int mode) { m_RenderMode = mode; }
    int GetSortMode() const { return m_SortMode; }
    void SetSortMode(int mode) { m_SortMode = mode; }
    float GetMaxParticleSize() const { return m_MaxParticleSize; }
    void SetMaxParticleSize(float value) { m_MaxParticleSize = value; }
    float GetCameraVelocityScale() const { return m_CameraVelocityScale; }
    void SetCameraVelocityScale(float value) { m_CameraVelocityScale = value; }
    float GetVelocityScale() const { return m_VelocityScale; }
    void SetVelocityScale(float value) { m_VelocityScale = value; }
    float GetLengthScale() const { return m_LengthScale; }
    void SetLengthScale(float value) { m_LengthScale = value; }
    void SetSortingFudge(float value) { m_SortingFudge = value; }
    float GetNormalDirection() const { return m_NormalDirection; }
    void SetNormalDirection(float value) { m_NormalDirection = value; }
    PPtr<Mesh> GetMesh(int slot) const { return m_Meshes[slot]; }
    void SetMesh(int slot, PPtr<Mesh> mesh) { m_Meshes[slot] = mesh; }

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

private:
    SInt32 m_RenderMode;
    SInt32 m_SortMode;
    float m_MaxParticleSize;
    float m_CameraVelocityScale;
    float m_VelocityScale;
    float m_LengthScale;
    float m_SortingFudge;
    float m_NormalDirection;
    PPtr<Mesh> m_CachedMeshes[kMaxMeshes];
    dynamic_array<UInt16> m_CachedMeshIndices[kMaxMeshes];
    int m_CachedMeshCount;
    PPtr<Mesh> m_Meshes[kMaxMeshes];
    AABB m_LocalBounds;
};

// Calls visit(child, context) for each particle system on the child transforms of `system`'s
// game object, in child order; nothing is allocated (the walk runs on every draw).
void VisitChildParticleSystems(ParticleSystem& system, void (*visit)(ParticleSystem& child, void* context), void* context);
template<class Visit>
void ForEachChildParticleSystem(ParticleSystem& system, Visit&& visit)
{
    typedef std::remove_reference_t<Visit> VisitType;
    VisitChildParticleSystems(system, [](ParticleSystem& child, void* context) { (*static_cast<VisitType*>(context))(child); },
        const_cast<void*>(static_cast<const void*>(&visit)));
}
// Whether `system`'s game object carries a particle renderer of its own.
bool HasOwnParticleRenderer(ParticleSystem& system);

// Fills `out` with the triangle list of a strip: every non-degenerate triangle, the winding of
// odd triangles flipped so all face the same way.
void ParticleStripToTriangles(const std::vector<std::int32_t>& strip, std::vector<std::int32_t>& out);
