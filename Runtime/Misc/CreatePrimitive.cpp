#include "Runtime/Misc/CreatePrimitive.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Physics/CapsuleCollider.h"

// The mesh, physics, shader and rendering code owns the operations that set a primitive up.
// They are referenced weakly under their owners' names, each taking the component it works on
// (a static operation of the component's class links to the same symbol), so the runtime links
// without that code; a step whose owner is not part of the program is skipped. The capsule's
// height goes through the physics code's entry point (CapsuleCollider.h).
namespace MeshFilter
{
    // Stores the mesh reference and hands the mesh to the game object's renderers.
    void SetSharedMesh(Component& filter, SInt32 meshInstanceID) __attribute__((weak));
}
namespace Renderer
{
    // Stores a material at an existing index of the renderer's material list.
    void SetMaterialAt(Component& renderer, SInt32 materialInstanceID, int index) __attribute__((weak));
}
// The material made once for the "Diffuse" shader, or null.
Object* GetDefaultDiffuseMaterial() __attribute__((weak));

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
        if (&MeshFilter::SetSharedMesh != nullptr)
            MeshFilter::SetSharedMesh(*filter, mesh != nullptr ? mesh->GetInstanceID() : 0);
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
        Object* material = &GetDefaultDiffuseMaterial != nullptr ? GetDefaultDiffuseMaterial() : nullptr;
        if (&Renderer::SetMaterialAt != nullptr)
            Renderer::SetMaterialAt(*renderer, material != nullptr ? material->GetInstanceID() : 0, 0);
    }

    return gameObject;
}
