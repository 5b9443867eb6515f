#pragma once
// Where a new particle starts and which way it leaves: a point of one of ten shapes (sphere,
// hemisphere and cone families, a box, a mesh) and the shape's direction there, keeping the
// speed the initial module gave. Runs inside the system's update job for every emitted particle,
// so it allocates nothing; its own generator makes a system with a fixed seed draw the same
// sequence on every playback.
//
// The mesh shape samples caches built from its mesh when bound and whenever the mesh changes
// (never during emission). The module joins the mesh's user list through its node, so the owning
// system receives the mesh's change and delete messages and the pointer never outlives the mesh.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Particles/ParticleSystemModule.h"
#include "Runtime/Particles/XorShiftRandom.h"
#include "Runtime/Utilities/dynamic_array.h"

class Mesh;
class Object;
class ParticleSystemParticles;

enum ParticleShapeType
{
    kShapeSphere = 0,
    kShapeSphereShell = 1,
    kShapeHemisphere = 2,
    kShapeHemisphereShell = 3,
    kShapeCone = 4,
    kShapeBox = 5,
    kShapeMesh = 6,
    kShapeConeShell = 7,
    kShapeConeVolume = 8,
    kShapeConeVolumeShell = 9,
    kShapeTypeCount = 10
};

enum MeshPlacementMode
{
    kMeshPlacementVertex = 0,
    kMeshPlacementEdge = 1,
    kMeshPlacementTriangle = 2
};

struct MeshVertexSample
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA color;
};

struct MeshTriangleSample
{
    float area;
    std::uint16_t indices[3];
};

class ShapeModule : public ParticleSystemModule
{
public:
    ShapeModule();
    // A copy takes the settings and the caches but not the mesh binding (it is rebound on load).
    ShapeModule(const ShapeModule& other);
    ShapeModule& operator=(const ShapeModule& other);
    ~ShapeModule();

    void CheckConsistency();
    // Non-finite stored values take their defaults; true when one did.
    bool Sanitize();
    // Seeds the generator with seed, or the shared counter's next value for 0.
    void ResetSeed(std::uint32_t seed);
    // Binds the mesh reference for `system` (which receives the mesh's messages), builds the
    // caches, then reseeds.
    void AwakeFromLoad(Object& system, std::uint32_t seed);
    // The mesh is being deleted: emission from it stops; the caches stay until rebound.
    void DidDeleteMesh();
    // Rebuilds the vertex and triangle caches from the bound mesh's first sub-mesh.
    void BuildMeshCache();

    // Places particles fromIndex .. end of the store: offsets them by a point of the shape
    // (scaled by the emitter scale, turned by the emission matrix) and turns their velocity into
    // the shape's direction there, keeping its length.
    void Start(ParticleSystemParticles& ps, const Matrix4x4f& emissionMatrix, const Vector3f& emitterScale, std::size_t fromIndex);
    // The region new particles of this shape can reach, given the two travel distances.
    void CalculateProceduralBounds(Vector3f& outMin, Vector3f& outMax, const Vector3f& scale, float nearDistance, float farDistance) const;

    int GetType() const { return m_Type; }
    void SetType(int type) { m_Type = type; }
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius) { m_Radius = radius; }
    float GetAngle() const { return m_Angle; }
    void SetAngle(float angle) { m_Angle = angle; }
    float GetLength() const { return m_Length; }
    void SetLength(float length) { m_Length = length; }
    Vector3f GetBoxSize() const { return Vector3f(m_BoxX, m_BoxY, m_BoxZ); }
    void SetBoxSize(const Vector3f& size)
    {
        m_BoxX = size.x;
        m_BoxY = size.y;
        m_BoxZ = size.z;
    }
    int GetPlacementMode() const { return m_PlacementMode; }
    void SetPlacementMode(int mode) { m_PlacementMode = mode; }
    bool GetRandomDirection() const { return m_RandomDirection; }
    void SetRandomDirection(bool random) { m_RandomDirection = random; }
    PPtr<Mesh> GetMesh() const { return m_Mesh; }
    void SetMesh(PPtr<Mesh> mesh) { m_Mesh = mesh; }
    const Mesh* GetResolvedMesh() const { return m_ResolvedMesh; }
    const dynamic_array<MeshVertexSample>& GetVertexCache() const { return m_VertexCache; }
    const dynamic_array<MeshTriangleSample>& GetTriangleCache() const { return m_TriangleCache; }
    float GetTotalArea() const { return m_TotalArea; }
    bool IsBoundToMesh() const { return m_MeshUserNode.IsInList(); }
    XorShiftRandom& GetRandom() { return m_Random; }

    static const char* GetTypeString() { return "ShapeModule"; }
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(m_Type, "type");
        transfer.Transfer(m_Radius, "radius");
        transfer.Transfer(m_Angle, "angle");
        transfer.Transfer(m_Length, "length");
        transfer.Transfer(m_BoxX, "boxX");
        transfer.Transfer(m_BoxY, "boxY");
        transfer.Transfer(m_BoxZ, "boxZ");
        transfer.Transfer(m_PlacementMode, "placementMode");
        transfer.Transfer(m_Mesh, "m_Mesh");
        transfer.Transfer(m_RandomDirection, "randomDirection");
        transfer.Align();
    }

private:
    // One mesh sample: position, direction (not normalised) and colour in the mesh's space.
    void GetPositionMeshVertex(Vector3f& p, Vector3f& d, ColorRGBA& c);
    void GetPositionMeshTriangle(Vector3f& p, Vector3f& d, ColorRGBA& c);
    void ClearMeshCache();
    void UnbindMesh();

    std::int32_t m_Type;
    float m_Radius;
    float m_Angle;
    float m_Length;
    float m_BoxX, m_BoxY, m_BoxZ;
    std::int32_t m_PlacementMode;
    PPtr<Mesh> m_Mesh;
    bool m_RandomDirection;
    Mesh* m_ResolvedMesh;
    dynamic_array<MeshVertexSample> m_VertexCache;
    dynamic_array<MeshTriangleSample> m_TriangleCache;  // largest area first
    float m_TotalArea;
    ListNode<Object> m_MeshUserNode;
    XorShiftRandom m_Random;
};
