/*
 * Owns the kit shape behind a collider component and decides which actor carries it. Create
 * releases the old shape, asks the derived class for a descriptor and passes it to FinalizeCreate,
 * which attaches the shape to the nearest active Rigidbody or gives it a static actor of its own.
 * The actor's userData tells the two cases apart afterwards: it holds the Rigidbody, or null for a
 * static actor. A null m_Shape means that nothing exists in the kit, and the setters then only
 * store their values for the next creation. Messages about layers, transforms and forced
 * re-creation enter through the handlers registered in InitializeClass.
 */
#include "Runtime/Physics/Collider.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include <cmath>

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsConversions.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    const char* const kIllegalParameters =
        "This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it.";
    const char* const kCouldNotCreateActor =
        "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?";
    // Shape flags of trigger shapes: enter, leave and stay reports.
    const NxU32 kTriggerFlags = NX_TRIGGER_ENABLE;

    Collider& AsCollider(Object* receiver) { return *static_cast<Collider*>(receiver); }

    void OnLayersChanged(Object* receiver, int, MessagePayload&)
    {
        Collider& collider = AsCollider(receiver);
        // Without a shape there is nothing to update, since FinalizeCreate reads the layer itself.
        if (NxShape* shape = collider.GetShape())
            if (GameObject* gameObject = collider.GetGameObjectPtr())
                shape->setGroup((NxCollisionGroup)gameObject->GetLayer());
    }

    void OnForceRecreateCollider(Object* receiver, int, MessagePayload&)
    {
        Collider& collider = AsCollider(receiver);
        // Inactive or disabled colliders must stay without a shape, so the request is ignored for
        // them.
        if (collider.IsActive() && collider.GetEnabled())
            collider.Create(nullptr);
    }

    void OnTransformChangedMessage(Object* receiver, int, MessagePayload& data)
    {
        AsCollider(receiver).TransformChanged((int)data.data);
    }
}

Collider::Collider(MemLabelId label) : Component(label), m_Shape(nullptr), m_IsTrigger(false), m_Enabled(true) {}

// The derived part is already destroyed here, so the call names Collider's own Cleanup.
Collider::~Collider() { Collider::Cleanup(); }

void Collider::Reset()
{
    Super::Reset();
    m_Material = PPtr<PhysicMaterial>();
    m_IsTrigger = false;
    m_Enabled = true;
}

Rigidbody* Collider::GetRigidbody() const
{
    // A static actor has null userData, so its collider reports no body.
    return m_Shape != nullptr ? static_cast<Rigidbody*>(m_Shape->getActor().userData) : nullptr;
}

Vector3f Collider::GetLossyScale()
{
    Transform* transform = GetTransformOf(*this);
    return transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1, 1, 1);
}

Vector3f Collider::GetWorldCenter()
{
    Transform* transform = GetTransformOf(*this);
    return transform != nullptr ? transform->TransformPoint(GetCenter()) : GetCenter();
}

Quaternionf Collider::GetShapeWorldRotation()
{
    Transform* transform = GetTransformOf(*this);
    const Quaternionf world = transform != nullptr ? transform->GetRotation() : Quaternionf::identity();
    // The axis rotation is on the right, so it turns the shape in its own frame before the
    // transform's rotation applies.
    return world * GetAxisRotation();
}

// Looks on the collider's own object first and then up the parents, so the nearest body wins. The
// ignored body is skipped, which lets a caller find the body that would take over from it.
Rigidbody* Collider::FindAttachedRigidbody(const Rigidbody* ignore)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    if (gameObject->IsActive())
    {
        Rigidbody* own = gameObject->QueryComponent<Rigidbody>();
        if (own != nullptr && own != ignore)
            return own;
    }
    Transform* transform = GetTransformOf(gameObject);
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
    {
        GameObject* ancestor = parent->GetGameObjectPtr();
        // An inactive ancestor is stepped over, and the search goes on above it.
        if (ancestor == nullptr || !ancestor->IsActive())
            continue;
        Rigidbody* body = ancestor->QueryComponent<Rigidbody>();
        if (body != nullptr && body != ignore)
            return body;
    }
    return nullptr;
}

int Collider::GetKitMaterialIndex()
{
    PhysicMaterial* material = m_Material.GetObject();
    // No material means index 0. A negative index from a material is passed on, and the callers
    // handle it.
    return material != nullptr ? material->GetMaterialIndex() : 0;
}

bool Collider::GetRelativeToBodyPose(Transform& own, Transform& body, NxMat34& pose)
{
    (void)own;
    Vector3f bodyPosition;
    Quaternionf bodyRotation;
    body.GetPositionAndRotation(bodyPosition, bodyRotation);
    // For a unit quaternion the conjugate is the inverse, so it takes world directions into the
    // body's frame.
    const Quaternionf toBody = Conjugate(bodyRotation);
    // Body scale plays no part: with an unrotated body at (10, 0, 0), a collider centre at (12, 1,
    // 0) becomes (2, 1, 0).
    const Vector3f position = RotateVectorByQuat(toBody, GetWorldCenter() - bodyPosition);
    const Quaternionf rotation = NormalizeSafe(toBody * GetShapeWorldRotation());
    pose = MakePose(position, rotation);
    // Nine rotation entries and three of translation are checked together. On false the pose has
    // been written but must not be used.
    float entries[12];
    for (int i = 0; i < 3; ++i)
    {
        entries[i * 3 + 0] = pose.M.r[i].x;
        entries[i * 3 + 1] = pose.M.r[i].y;
        entries[i * 3 + 2] = pose.M.r[i].z;
        entries[9 + i] = pose.t[i];
    }
    return PhysicsValuesAreFinite(entries, 12, this);
}

void Collider::SetStaticPose()
{
    if (m_Shape == nullptr)
        return;
    const Vector3f center = GetWorldCenter();
    const Quaternionf rotation = GetShapeWorldRotation();
    if (!PhysicsVectorIsFinite(center, this) || !PhysicsQuaternionIsFinite(rotation, this))
        return;
    m_Shape->setGlobalPose(MakePose(center, rotation));
}

void Collider::Create(const Rigidbody* ignore)
{
    // The old shape goes first, even if no new one can be made, so a failed creation leaves
    // m_Shape null.
    Cleanup();
    if (PhysicsManager::GetMainScene() == nullptr)
        return;
    NxShapeDesc* desc = MakeShapeDesc();
    if (desc == nullptr)
        return;
    FinalizeCreate(*desc, ignore);
}

// Expects a main scene and a null m_Shape, both of which Create sees to. Each failing path leaves
// m_Shape null, so a collider that could not be built behaves like one without a shape.
void Collider::FinalizeCreate(NxShapeDesc& desc, const Rigidbody* ignore)
{
    PhysicsManager* manager = GetPhysicsManager();
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    // The descriptor starts with an identity pose. The body branch replaces it, and the static
    // branch places the finished shape with SetStaticPose.
    desc.localPose.id();
    desc.shapeFlags = NX_SF_DEFAULT_FLAGS;
    desc.skinWidth = -1.0f;
    desc.ccdSkeleton = nullptr;
    if (m_IsTrigger)
    {
        desc.shapeFlags |= kTriggerFlags;
        // With no manager present, triggers stay visible to raycasts; SetIsTrigger applies the
        // same rule.
        if (manager != nullptr && !manager->GetRaycastsHitTriggers())
            desc.shapeFlags |= NX_SF_DISABLE_RAYCASTING;
    }
    Rigidbody* body = FindAttachedRigidbody(ignore);
    // Links the kit shape back to this component.
    desc.userData = this;
    // A material gets its kit material on first use here, whatever the order of wake-ups.
    const int materialIndex = GetKitMaterialIndex();
    desc.materialIndex = (NxMaterialIndex)(materialIndex < 0 ? 0xFFFF : materialIndex);
    desc.group = (NxCollisionGroup)gameObject->GetLayer();
    NxScene* scene = PhysicsManager::GetMainScene();
    // The negative index is tested separately because the descriptor holds 0xFFFF in its place.
    // This check comes before a skeleton or an actor is made, so the early return has nothing to
    // release.
    if (!desc.isValid() || materialIndex < 0 || scene->getMaterialFromIndex(desc.materialIndex) == nullptr)
    {
        ErrorStringObject(kIllegalParameters, this);
        return;
    }

    if (body != nullptr)
    {
        NxCCDSkeleton* skeleton = nullptr;
        if (body->GetCollisionDetectionMode() == 1 || body->GetCollisionDetectionMode() == 2)
        {
            // Modes 1 and 2 both get a skeleton, shrunk to half size so that it lies inside the
            // shape; mode 2 also sets the dynamic flag below. The result can be null, hence the
            // tests before each release.
            skeleton = CreateCCDSkeleton(0.5f);
            desc.ccdSkeleton = skeleton;
            if (body->GetCollisionDetectionMode() == 2)
                desc.shapeFlags |= NX_SF_DYNAMIC_DYNAMIC_CCD;
        }
        // The actor must exist before the shape can be added, and the body may not have one yet.
        body->CreateActor(true);
        NxActor* actor = body->GetActor();
        Transform* own = GetTransformOf(*this);
        Transform* bodyTransform = GetTransformOf(*body);
        if (actor == nullptr || !body->IsInMainScene() || own == nullptr || bodyTransform == nullptr)
        {
            ErrorStringObject(kCouldNotCreateActor, this);
            // No shape took over the skeleton, so it has to be released here or it would leak.
            if (skeleton != nullptr)
                PhysicsManager::GetPhysicsSDK()->releaseCCDSkeleton(*skeleton);
            return;
        }
        NxMat34 pose;
        // A pose that is not finite skips createShape, and m_Shape stays null for the test below.
        if (GetRelativeToBodyPose(*own, *bodyTransform, pose))
        {
            desc.localPose = pose;
            m_Shape = actor->createShape(desc);
        }
        if (m_Shape == nullptr)
        {
            if (skeleton != nullptr)
                PhysicsManager::GetPhysicsSDK()->releaseCCDSkeleton(*skeleton);
            return;
        }
        // Passing density 0 and the current mass keeps the total mass and recomputes its
        // distribution with the new shape included. Triggers must not influence it.
        if (!m_IsTrigger)
            actor->updateMassFromShapes(0, actor->getMass());
        return;
    }

    // The actor gets no body description, which makes it static.
    NxActorDesc actorDesc;
    actorDesc.shapes.push_back(&desc);
    NxActor* actor = scene->createActor(actorDesc);
    if (actor == nullptr || actor->getNbShapes() == 0)
    {
        ErrorStringObject(kCouldNotCreateActor, this);
        if (actor != nullptr)
            scene->releaseActor(*actor);
        return;
    }
    m_Shape = actor->getShapes()[0];
    // The actor was created with an identity pose, so the shape is moved to its world place now.
    SetStaticPose();
    // The contact report group is set on the actor, so this has to wait until m_Shape is assigned.
    SupportedMessagesDidChange((int)gameObject->GetSupportedMessages());
}

void Collider::Cleanup()
{
    if (m_Shape == nullptr)
        return;
    NxShape* shape = m_Shape;
    // Cleared before anything is released, so the member never points to a dead shape.
    m_Shape = nullptr;
    // Skeleton and actor are fetched now because the shape cannot be asked once it is released.
    NxCCDSkeleton* skeleton = shape->getCCDSkeleton();
    NxActor& actor = shape->getActor();
    // A body's actor may carry shapes of other colliders, so only this shape is removed from it. A
    // static actor belongs to this collider alone and is released whole.
    if (actor.userData != nullptr)
        actor.releaseShape(*shape);
    else
        actor.getScene().releaseActor(actor);
    // The skeleton follows the shape that used it; the kit does not free it together with the
    // shape.
    if (skeleton != nullptr)
        if (NxPhysicsSDK* sdk = PhysicsManager::GetPhysicsSDK())
            sdk->releaseCCDSkeleton(*skeleton);
}

void Collider::ReCreate()
{
    // A collider without a shape is left alone, so an inactive one is not brought to life here.
    if (m_Shape != nullptr)
    {
        Cleanup();
        Create(nullptr);
    }
}

void Collider::Deactivate(DeactivateOperation operation)
{
    Cleanup();
    Super::Deactivate(operation);
}

void Collider::SupportedMessagesDidChange(int mask)
{
    // This group concerns static actors only; an actor with a Rigidbody is left untouched.
    if (m_Shape == nullptr || m_Shape->getActor().userData != nullptr)
        return;
    // Stay takes precedence: a mask with both bits gives group 2, one with only enter and exit
    // gives 1, and neither gives 0.
    const NxActorGroup group = (mask & GameObject::kSupportsCollisionStay) ? 2
                             : (mask & GameObject::kSupportsCollisionEnterExit) ? 1 : 0;
    m_Shape->getActor().setGroup(group);
}

void Collider::TransformChanged(int flags)
{
    // A new parent can put the collider under a different body, or under none. The shape then
    // belongs to the wrong actor and has to be built again.
    if ((flags & Transform::kParentingChanged) && m_Shape != nullptr && FindAttachedRigidbody(nullptr) != GetRigidbody())
    {
        ReCreate();
    }
    // Tested again because ReCreate may have failed and left no shape.
    if (m_Shape != nullptr)
    {
        if (Rigidbody* body = GetRigidbody())
        {
            Transform* own = GetTransformOf(*this);
            Transform* bodyTransform = GetTransformOf(*body);
            NxMat34 pose;
            if (own != nullptr && bodyTransform != nullptr && GetRelativeToBodyPose(*own, *bodyTransform, pose))
                m_Shape->setLocalPose(pose);
            // A collider on the body's own object keeps its place relative to the body when the
            // object moves, so the mass distribution is refreshed only for a scale change or the
            // top bit. On a child object any change may shift the shape against the body.
            if (body->GetGameObjectPtr() != GetGameObjectPtr() || (flags & Transform::kScaleChanged) ||
                (flags & (int)0x80000000u))
                body->UpdateMassDistribution();
        }
        else
        {
            SetStaticPose();
        }
    }
    // Comes after a possible ReCreate, so the new dimensions reach the current shape. Derived
    // classes handle a null shape themselves.
    if (flags & Transform::kScaleChanged)
        ScaleChanged();
}

void Collider::DimensionsChanged()
{
    if (m_Shape == nullptr)
        return;
    // The shape is resized first, since the mass distribution is computed from its new dimensions.
    ScaleChanged();
    if (Rigidbody* body = GetRigidbody())
        body->UpdateMassDistribution();
}

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    m_Enabled = enabled;
    Cleanup();
    if (enabled && IsActive() && m_Shape == nullptr)
        Create(nullptr);
}

void Collider::SetIsTrigger(bool trigger)
{
    // Stored even without a shape; FinalizeCreate turns it into shape flags later.
    m_IsTrigger = trigger;
    if (m_Shape == nullptr)
        return;
    PhysicsManager* manager = GetPhysicsManager();
    const bool hitTriggers = manager == nullptr || manager->GetRaycastsHitTriggers();
    m_Shape->setFlag(NX_TRIGGER_ENABLE, trigger);
    m_Shape->setFlag(NX_SF_DISABLE_RAYCASTING, trigger && !hitTriggers);
    // Triggers do not count towards the mass, so switching the flag changes the distribution.
    if (Rigidbody* body = GetRigidbody())
        body->UpdateMassDistribution();
}

void Collider::SetMaterial(PPtr<PhysicMaterial> material)
{
    m_Material = material;
    if (m_Shape == nullptr)
        return;
    const int index = GetKitMaterialIndex();
    // A live shape falls back to material 0 for a negative index, whereas FinalizeCreate refuses
    // to build one.
    m_Shape->setMaterial((NxMaterialIndex)(index < 0 ? 0 : index));
}

void Collider::ApplyMaterialAndTrigger()
{
    if (m_Shape == nullptr)
        return;
    SetMaterial(m_Material);
    SetIsTrigger(m_IsTrigger);
}

AABB Collider::GetBounds()
{
    if (m_Shape != nullptr)
    {
        NxBounds3 bounds;
        m_Shape->getWorldBounds(bounds);
        NxVec3 center, extents;
        bounds.getCenter(center);
        bounds.getExtents(extents);
        return AABB(FromNx(center), FromNx(extents));
    }
    // Without a shape the bounds are a point at the transform's position, with no regard to the
    // collider's centre.
    Transform* transform = GetTransformOf(*this);
    return AABB(transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

void Collider::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    // The base class wakes first; then the shape is brought in line with the active and enabled
    // state.
    Super::AwakeAfterLoad(mode);
    if (!IsActive() || !m_Enabled)
    {
        Cleanup();
        return;
    }
    // An existing shape is kept and only gets the loaded material and trigger flag. Derived
    // classes have already pushed their dimensions before calling this.
    if (m_Shape != nullptr)
        ApplyMaterialAndTrigger();
    else
        Create(nullptr);
}

NxCCDSkeleton* Collider::CreateCCDSkeleton(float scale)
{
    NxPhysicsSDK* sdk = PhysicsManager::GetPhysicsSDK();
    if (sdk == nullptr)
        return nullptr;
    std::vector<NxVec3> vertices;
    std::vector<NxU32> triangles;
    GetCCDSkeletonMesh(scale, vertices, triangles);
    // A derived class that supplies no vertices gets no skeleton.
    if (vertices.empty())
        return nullptr;
    NxSimpleTriangleMesh mesh;
    mesh.numVertices = (NxU32)vertices.size();
    // Three indices form a triangle, so the box's 36 indices count as 12.
    mesh.numTriangles = (NxU32)(triangles.size() / 3);
    mesh.pointStrideBytes = sizeof(NxVec3);
    mesh.triangleStrideBytes = 3 * sizeof(NxU32);
    // The mesh only points into the local vectors, so they must stay alive and unchanged until
    // createCCDSkeleton returns.
    mesh.points = vertices.data();
    mesh.triangles = triangles.data();
    return sdk->createCCDSkeleton(mesh);
}

template<class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material", kDebugOnlyField);
    transfer.Transfer(m_IsTrigger, "m_IsTrigger", kDebugOnlyField);
    transfer.Transfer(m_Enabled, "m_Enabled", kHiddenField | kShowAsCheckBox);
    // The flags are single bytes, so padding follows them before the derived class's fields. Field
    // order and alignment define the stored layout.
    transfer.Align();
}

// The primitives run the Collider part of their bodies through these.
template void Collider::Transfer<BinaryWriteTransfer>(BinaryWriteTransfer&);
template void Collider::Transfer<BinaryReadTransfer>(BinaryReadTransfer&);
template void Collider::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&);
template void Collider::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);

Object* Collider::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)label;
    (void)mode;
    // Collider has no shape of its own, so no instance of the bare class is made.
    return nullptr;
}

void Collider::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(Collider), sizeof(Collider), &Collider::CreateInstance);
}

void Collider::InitializeClass()
{
    RegisterMessageHandler(ClassID(Collider), kLayersChanged, &OnLayersChanged, 0);
    RegisterMessageHandler(ClassID(Collider), kForceRecreateCollider, &OnForceRecreateCollider, 0);
    // This handler reads its payload as an int, so it is registered with the int kind; the two
    // above ignore theirs.
    RegisterMessageHandler(ClassID(Collider), kTransformChanged, &OnTransformChangedMessage, kMessageKindInt);
}

void RegisterClass_Collider()
{
    RegisterClassCallbacks(ClassID(Collider), &Collider::RegisterClassRecord, &Collider::InitializeClass, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(Collider);
