#include "Runtime/Misc/CreatePrimitive.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Physics/CapsuleColliderEntryPoints.h"
#include "Runtime/Shaders/Material.h"

// Owners that may be absent from the program; their steps are skipped while unbound.
ORVEL_ENTRY_POINT_WEAK_BINDING(CapsuleColliderSetHeight);
ORVEL_ENTRY_POINT_WEAK_BINDING(GetDefaultDiffuseMaterial);
ORVEL_ENTRY_POINT_WEAK_BINDING(MeshFilterSetSharedMesh);
ORVEL_ENTRY_POINT_WEAK_BINDING(RendererSetMaterialAt);

namespace
{
    enum ColliderAdjustment
    {
        kLeaveCollider,
        kCapsuleHeight,
        kRefitCollider
    };

    struct PrimitiveDescription
    {
        const char* name;
        const char* colliderClass;
        const char* meshName;
        ColliderAdjustment adjustment;
    };

    const PrimitiveDescription kPrimitives[kPrimitiveTypeCount] = {
        {"Sphere", "SphereCollider", "New-Sphere.fbx", kLeaveCollider},
        {"Capsule", "CapsuleCollider", "New-Capsule.fbx", kCapsuleHeight},
        {"Cylinder", "CapsuleCollider", "New-Cylinder.fbx", kCapsuleHeight},
        {"Cube", "BoxCollider", "Cube.fbx", kRefitCollider},
        {"Plane", "MeshCollider", "New-Plane.fbx", kRefitCollider},
        {"Quad", "MeshCollider", "Quad.fbx", kRefitCollider},
    };

    const float kPrimitiveCapsuleHeight = 2.0f;
}

GameObject* CreatePrimitive(int type)
{
    if (type < 0 || type >= kPrimitiveTypeCount)
        return nullptr;
    const PrimitiveDescription& primitive = kPrimitives[type];

    GameObject* gameObject = CreateGameObjectWithComponents(primitive.name, "MeshFilter", primitive.colliderClass,
        "MeshRenderer", static_cast<const char*>(nullptr));
    if (gameObject == nullptr)
        return nullptr;

    // The mesh first, so that a collider refitted below sees it.
    if (Component* filter = gameObject->QueryComponentDerivedFrom(ClassID(MeshFilter)))
    {
        Object* mesh = GetBuiltinResourceManager().GetResource(ClassID(Mesh), primitive.meshName);
        if (ORVEL_ENTRY_BOUND(MeshFilterSetSharedMesh))
            MeshFilterSetSharedMesh(*filter, mesh != nullptr ? mesh->GetInstanceID() : 0);
    }

    if (primitive.adjustment == kCapsuleHeight)
    {
        Component* capsule = gameObject->QueryComponentDerivedFrom(ClassID(CapsuleCollider));
        if (capsule != nullptr && ORVEL_ENTRY_BOUND(CapsuleColliderSetHeight))
            CapsuleColliderSetHeight(*capsule, kPrimitiveCapsuleHeight);
    }
    else if (primitive.adjustment == kRefitCollider)
    {
        if (Component* collider = gameObject->QueryComponentDerivedFrom(ClassID(Collider)))
            ResetAndAwakeObject(*collider);
    }

    if (Component* renderer = gameObject->QueryComponentDerivedFrom(ClassID(Renderer)))
    {
        Object* material = ORVEL_ENTRY_BOUND(GetDefaultDiffuseMaterial) ? GetDefaultDiffuseMaterial() : nullptr;
        if (ORVEL_ENTRY_BOUND(RendererSetMaterialAt))
            RendererSetMaterialAt(*renderer, material != nullptr ? material->GetInstanceID() : 0, 0);
    }

    return gameObject;
}
