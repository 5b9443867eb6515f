#pragma once

// MeshCollider (class 64): a Mesh asset as the collision shape, its triangles (static actors only)
// or its vertices' convex hull. Unscaled colliders share the kit mesh the mesh keeps per kind
// (cooked once, on first use or while loading); a collider whose transform carries scale
// (mirroring included) or whose mesh changed after its shared cooking cooks its own copy,
// transformed by the scale, and releases it with its shape. Re-creating the shape (a new parent,
// a new body) keeps the kit mesh it has. Deleting the mesh leaves the collider without a shape.

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsClassRegistrations.h"

class Mesh;

class MeshCollider : public Collider
{
    DECLARE_OBJECT_CLASS(MeshCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit MeshCollider(MemLabelId label);
    ~MeshCollider() override;

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void Reset() override;

    // A different mesh is stored and, on an active game object, the shape built (whatever the
    // enabled state).
    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    void SetConvex(bool convex);
    bool GetConvex() const { return m_Convex; }
    void SetSmoothSphereCollisions(bool smooth);
    bool GetSmoothSphereCollisions() const { return m_SmoothSphereCollisions; }
    // Whether the shape uses the mesh's shared kit mesh (false: its own, or none).
    bool UsesSharedKitMesh() const { return m_SharedKitMesh; }
    SInt32 GetBuiltFromMesh() const { return m_BuiltFromMesh; }

    void Cleanup() override;
    void ReCreate() override;
    void TransformChanged(int flags) override;

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();
    static void InitializeClass();

protected:
    NxShapeDesc* MakeShapeDesc() override;
    // A new scale cooks anew.
    void ScaleChanged() override;
    Vector3f GetCenter() const override { return Vector3f(0, 0, 0); }
    // A mesh collider gets no continuous-collision proxy.
    void GetCCDSkeletonMesh(float, std::vector<NxVec3>&, std::vector<NxU32>&) override {}

private:
    // The descriptor over the kit mesh the collider holds.
    NxShapeDesc* DescForKitMesh();

    bool m_SmoothSphereCollisions;
    bool m_Convex;
    bool m_SharedKitMesh;
    PPtr<Mesh> m_Mesh;
    SInt32 m_BuiltFromMesh;
    ListNode<Object> m_MeshUser;
    NxTriangleMesh* m_TriangleMesh;  // the kit mesh of the shape (shared or own), or null
    NxConvexMesh* m_ConvexMesh;
    NxTriangleMeshShapeDesc m_TriangleDesc;
    NxConvexShapeDesc m_ConvexDesc;
};

// A new kit mesh cooked from the mesh's welded positions and triangles, the positions through
// the scale matrix when scaleType is not 0 (mirroring, bit 4, flips the triangles); null when the
// mesh cannot be cooked (reported through the kit's error stream).
NxTriangleMesh* CreateCollisionTriangleMesh(Mesh& mesh, const Matrix4x4f& scale, int scaleType);
NxConvexMesh* CreateCollisionConvexMesh(Mesh& mesh, const Matrix4x4f& scale, int scaleType);
// The mesh's shared unscaled kit meshes, cooked on first use (null when it cannot be cooked).
NxTriangleMesh* GetSharedCollisionTriangleMesh(Mesh& mesh);
NxConvexMesh* GetSharedCollisionConvexMesh(Mesh& mesh);
// Whether the mesh changed after one of its shared kit meshes was made.
bool SharedCollisionDataChanged(const Mesh& mesh);
