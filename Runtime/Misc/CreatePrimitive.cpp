/*
 * Builds a game object for one of six shapes from a table row naming its collider class, mesh and
 * collider adjustment. The mesh comes from the built-in resource table, while the steps that need
 * other subsystems go through function slots filled by the Register functions. CreatePrimitive
 * adds the components first, then sets mesh, collider and material in that order, passing over a
 * step whose component or function is absent.
 */
#include "Runtime/Misc/CreatePrimitive.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/SubsystemSteps.h"

namespace
{
    // One name per slot, saying what is left out when the slot is empty. The slots are constinit,
    // so they are ready before any dynamic initialiser runs and other files can register from
    // theirs in any order.
    constexpr const char* kSetMeshName[1] = { "give the primitive its mesh" };
    constinit SubsystemSteps<PrimitiveSetMeshFunction*, 1> gSetMesh("primitive set-up", kSetMeshName);
    constexpr const char* kSetCapsuleHeightName[1] = { "set the capsule's height" };
    constinit SubsystemSteps<PrimitiveSetCapsuleHeightFunction*, 1> gSetCapsuleHeight("primitive set-up",
        kSetCapsuleHeightName);
    constexpr const char* kDefaultMaterialName[1] = { "find the default diffuse material" };
    constinit SubsystemSteps<PrimitiveDefaultMaterialFunction*, 1> gDefaultMaterial("primitive set-up",
        kDefaultMaterialName);
    constexpr const char* kSetMaterialName[1] = { "give the renderer its material" };
    constinit SubsystemSteps<PrimitiveSetMaterialFunction*, 1> gSetMaterial("primitive set-up", kSetMaterialName);

    // What happens to the collider after the mesh is set: nothing, a fixed height, or a reset that
    // makes it fit again.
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

    // Indexed directly by PrimitiveType, so the rows must keep the enum's order: type 3 picks
    // "Cube". The cylinder shares the capsule's collider class and height.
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

bool RegisterPrimitiveSetMesh(PrimitiveSetMeshFunction* function) { return gSetMesh.Register(0, function); }

bool RegisterPrimitiveSetCapsuleHeight(PrimitiveSetCapsuleHeightFunction* function)
{
    return gSetCapsuleHeight.Register(0, function);
}

bool RegisterPrimitiveDefaultMaterial(PrimitiveDefaultMaterialFunction* function)
{
    return gDefaultMaterial.Register(0, function);
}

bool RegisterPrimitiveSetMaterial(PrimitiveSetMaterialFunction* function) { return gSetMaterial.Register(0, function); }

GameObject* CreatePrimitive(int type)
{
    if (type < 0 || type >= kPrimitiveTypeCount)
        return nullptr;
    const PrimitiveDescription& primitive = kPrimitives[type];

    // The class names form a list closed by the null pointer. The cast gives the end marker the
    // same type as the names.
    GameObject* gameObject = CreateGameObjectWithComponents(primitive.name, "MeshFilter", primitive.colliderClass,
        "MeshRenderer", static_cast<const char*>(nullptr));
    if (gameObject == nullptr)
        return nullptr;

    // The mesh first, so that a collider refitted below sees it.
    if (Component* filter = gameObject->QueryComponentDerivedFrom(ClassID(MeshFilter)))
    {
        // A mesh that cannot be found, for example because the resource table is not filled yet,
        // is passed on as instance ID 0; the object is still created.
        Object* mesh = GetBuiltinResourceManager().GetResource(ClassID(Mesh), primitive.meshName);
        if (PrimitiveSetMeshFunction* setMesh = gSetMesh.Get(0))
            setMesh(*filter, mesh != nullptr ? mesh->GetInstanceID() : 0);
    }

    if (primitive.adjustment == kCapsuleHeight)
    {
        Component* capsule = gameObject->QueryComponentDerivedFrom(ClassID(CapsuleCollider));
        if (capsule != nullptr)
            if (PrimitiveSetCapsuleHeightFunction* setHeight = gSetCapsuleHeight.Get(0))
                setHeight(*capsule, kPrimitiveCapsuleHeight);
    }
    else if (primitive.adjustment == kRefitCollider)
    {
        // Asks for the base class, so one branch serves both the cube's BoxCollider and the
        // MeshCollider of plane and quad.
        if (Component* collider = gameObject->QueryComponentDerivedFrom(ClassID(Collider)))
            ResetAndAwakeObject(*collider);
    }

    if (Component* renderer = gameObject->QueryComponentDerivedFrom(ClassID(Renderer)))
    {
        PrimitiveDefaultMaterialFunction* defaultMaterial = gDefaultMaterial.Get(0);
        // With no registered function or no material found, the renderer gets instance ID 0 at
        // material index 0.
        Object* material = defaultMaterial != nullptr ? defaultMaterial() : nullptr;
        if (PrimitiveSetMaterialFunction* setMaterial = gSetMaterial.Get(0))
            setMaterial(*renderer, material != nullptr ? material->GetInstanceID() : 0, 0);
    }

    return gameObject;
}
