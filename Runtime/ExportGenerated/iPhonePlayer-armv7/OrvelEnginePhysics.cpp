// Internal calls of OrvelEngine.Physics, Rigidbody, Collider and its four shapes and RaycastHit,
// then the managed records physics hands to scripts. Everything physical is the physics
// manager's and the components'; here directions are normalised, hits converted and simple
// fields read. Instance calls convert `this` first: a dead or foreign wrapper raises the empty
// NullReferenceException before anything happens.
//
// The managed RaycastHit, ContactPoint and Collision are written field by field at the offsets
// the runtime gives for their fields (on this 64-bit runtime a hit is 48 bytes with its collider
// at 40, a contact point 40). A native pointer never reaches a managed reference field: the
// collider slot receives the wrapper itself.

#include "Runtime/ExportGenerated/iPhonePlayer-armv7/OrvelEnginePhysics.h"

#include <cmath>
#include <cstring>

#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
    // Offsets of a managed value type's fields inside an unboxed value.
    struct FieldOffsets
    {
        // The class the offsets were worked out for, which is also the cache key. Null until the
        // first fill.
        MonoClass* klass = nullptr;
        // Offsets in the order of the caller's name list, so an index means something only
        // together with that list. A field the class doesn't have is marked -1. The room for six
        // is what WriteHit uses in full, and a longer list needs a larger array.
        int offsets[6] = {};
        // Size of one unboxed value. The contact loop in ConvertCollisionToManaged uses it as the
        // step between array elements.
        int size = 0;
    };

    // Looks the fields up by name once and answers from the cache afterwards. Each caller owns a
    // static cache, because the key is the class alone: two name lists for the same class sharing
    // one cache would read each other's offsets.
    const FieldOffsets& OffsetsOf(MonoClass* klass, const char* const* names, int count, FieldOffsets& cache)
    {
        // A different class pointer forces a full refill, so offsets found for one loaded class
        // aren't used for another.
        if (cache.klass != klass)
        {
            cache.klass = klass;
            for (int i = 0; i < count; ++i)
            {
                // The names must match the managed fields letter for letter. A field renamed on
                // the managed side doesn't fail here; it comes out as -1 and the Put helpers then
                // skip it.
                MonoClassField* field = klass != nullptr ? mono_class_get_field_from_name(klass, names[i]) : nullptr;
                // Mono counts a field's offset from the start of the boxed object, header
                // included, while the values written here have no header. With a 16-byte header, a
                // field Mono places at 56 sits at 40 in the unboxed value.
                cache.offsets[i] = field != nullptr ? (int)mono_field_get_offset(field) - (int)sizeof(MonoObject) : -1;
            }
            cache.size = klass != nullptr ? (int)mono_class_value_size(klass, nullptr) : 0;
        }
        return cache;
    }

    // Null while there is no Mono manager, so callers test it before use. The pointer leads into
    // the manager, which keeps ownership.
    const CommonScriptingClasses* Common()
    {
        MonoManager* manager = GetMonoManagerPtr();
        return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
    }

    // Finds the managed class that stands for a native class ID; OverlapSphere uses it for its
    // array's element type.
    MonoClass* ClassForClassID(int classID)
    {
        MonoManager* manager = GetMonoManagerPtr();
        return manager != nullptr ? manager->GetManagedClassForClassID(classID) : nullptr;
    }

    // Copies sizeof(T) bytes, so T must be exactly as wide as the managed field, or the copy
    // spills into the next one. It is for plain data only: object references go through
    // PutReference. A negative offset, meaning the field wasn't found, writes nothing.
    template<class T>
    void Put(void* base, int offset, const T& value)
    {
        if (offset >= 0)
            std::memcpy(static_cast<char*>(base) + offset, &value, sizeof(T));
    }

    // Stores an object reference through the collector's write barrier. A plain copy could leave
    // the collector unaware of the new reference.
    void PutReference(void* base, int offset, MonoObject* value)
    {
        // The generic form of the barrier fits here because the target may be a script's local
        // hit, an array element or a field of an object.
        if (offset >= 0)
            mono_gc_wbarrier_generic_store(static_cast<char*>(base) + offset, value);
    }

    // A hit record into a managed RaycastHit value at address.
    void WriteHit(void* address, const RaycastHitRecord& hit, MonoObject* collider)
    {
        // The order is tied to the indices used below: offsets[0] is m_Point and offsets[5] is
        // m_Collider. Change both together.
        static const char* const kNames[6] = {"m_Point", "m_Normal", "m_FaceID", "m_Distance", "m_UV", "m_Collider"};
        static FieldOffsets cache;
        const CommonScriptingClasses* common = Common();
        const FieldOffsets& o = OffsetsOf(common != nullptr ? common->raycastHit : nullptr, kNames, 6, cache);
        // Without the class there are no offsets to trust, so the value keeps what it held.
        if (o.klass == nullptr)
            return;
        Put(address, o.offsets[0], hit.point);
        Put(address, o.offsets[1], hit.normal);
        // The cast also sets the width Put copies, four bytes.
        Put(address, o.offsets[2], (SInt32)hit.faceID);
        Put(address, o.offsets[3], hit.distance);
        // What lands in m_UV is the barycentric position on the face, not a texture coordinate.
        // Turning such a position into a texture coordinate is a separate step, done by
        // CalculateRaycastTexCoord from a face and a channel.
        Put(address, o.offsets[4], hit.barycentric);
        // The caller supplies the wrapper, which lets a cast against a single collider pass the
        // one it already holds.
        PutReference(address, o.offsets[5], collider);
    }

    // Resets only the collider of a hit; point, normal and the rest stay as they were. The
    // single-hit casts run it first, so that a miss leaves no collider from an earlier use of the
    // same variable.
    void ClearHitCollider(void* address)
    {
        // A list of its own, and so a cache of its own: index 0 is m_Collider here but m_Point in
        // WriteHit.
        static const char* const kNames[1] = {"m_Collider"};
        static FieldOffsets cache;
        const CommonScriptingClasses* common = Common();
        const FieldOffsets& o = OffsetsOf(common != nullptr ? common->raycastHit : nullptr, kNames, 1, cache);
        PutReference(address, o.offsets[0], nullptr);
    }

    // Builds a managed RaycastHit array in the order of the vector, with no sorting. No hits means
    // a zero-length array; null comes back only when the class or the array can't be had.
    MonoArray* HitsToArray(const std::vector<RaycastHitRecord>& hits)
    {
        const CommonScriptingClasses* common = Common();
        MonoClass* klass = common != nullptr ? common->raycastHit : nullptr;
        if (klass == nullptr)
            return nullptr;
        MonoArray* array = NewManagedArray(klass, hits.size());
        if (array == nullptr)
            return nullptr;
        // The elements are values laid end to end, not references, so each is filled in place at a
        // multiple of this size. At 48 bytes, element 2 starts 96 bytes into the data.
        const int size = (int)mono_class_value_size(klass, nullptr);
        for (size_t i = 0; i < hits.size(); ++i)
            WriteHit(mono_array_addr_with_size(array, size, i), hits[i], GetManagedWrapper(hits[i].collider));
        return array;
    }

    // The unit direction, or false when it is 1e-5 long or shorter.
    bool Normalize(const Vector3f& direction, Vector3f& unit)
    {
        // For (0, 3, 4) the length is 5 and the unit vector becomes (0, 0.6, 0.8).
        const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
        // Written as a negated "greater than" so that a NaN length fails too; a "less or equal"
        // test would let it through. On failure unit is left unset, so callers must not read it.
        if (!(length > 0.00001f))
            return false;
        unit = direction / length;
        return true;
    }

    // Can be null, and the Physics calls below each have an answer for that: zero gravity, no hit,
    // or an array without elements.
    PhysicsManager* Manager() { return GetPhysicsManager(); }

    // The template argument is the type check: it names the native type the wrapper must stand
    // for. Each accessor therefore has to name the class it is registered under.
    template<class T>
    T& Self(MonoObject* self)
    {
        return *WrapperToNativeOrRaise<T>(self);
    }
}

// Opens HitsToArray to code outside this file, since the helper itself has internal linkage.
MonoArray* RaycastHitsToScriptArray(const std::vector<RaycastHitRecord>& hits) { return HitsToArray(hits); }

// ---- OrvelEngine.Physics ----------------------------------------------------------------------------

static void Physics_CUSTOM_INTERNAL_get_gravity(Vector3f* value)
{
    // With no manager the script reads zero gravity instead of getting an exception.
    PhysicsManager* manager = Manager();
    *value = manager != nullptr ? manager->GetGravity() : Vector3f(0, 0, 0);
}

static ScriptingBool Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector3f* origin, const Vector3f* direction, void* hit,
    float distance, SInt32 layerMask)
{
    // Comes before every early return, so a direction that is too short, an absent manager and a
    // plain miss all leave the hit without a collider.
    ClearHitCollider(hit);
    Vector3f unit;
    PhysicsManager* manager = Manager();
    // A direction too short to normalise counts as a miss, not as an error.
    if (!Normalize(*direction, unit) || manager == nullptr)
        return false;
    RaycastHitRecord record;
    // The ray carries the unit direction, so the length of the script's vector doesn't stretch the
    // cast: (0, 0, 10) with distance 5 goes to the manager as (0, 0, 1) with distance 5.
    if (!manager->Raycast(Ray(*origin, unit), distance, record, layerMask))
        return false;
    WriteHit(hit, record, GetManagedWrapper(record.collider));
    return true;
}

static MonoArray* Physics_CUSTOM_INTERNAL_CALL_RaycastAll(const Vector3f* origin, const Vector3f* direction, float distance,
    SInt32 layerMask)
{
    Vector3f unit;
    PhysicsManager* manager = Manager();
    // An unusable direction gives an array without elements, which a script can loop over without
    // a null test.
    if (!Normalize(*direction, unit) || manager == nullptr)
        return HitsToArray({});
    return HitsToArray(manager->RaycastAll(Ray(*origin, unit), distance, layerMask));
}

static MonoArray* Physics_CUSTOM_INTERNAL_CALL_OverlapSphere(const Vector3f* position, float radius, SInt32 layerMask)
{
    PhysicsManager* manager = Manager();
    // Gives the reference below something to bind to when there is no manager, so the code after
    // it needs no separate case.
    static const std::vector<Collider*> kNone;
    const std::vector<Collider*>& colliders = manager != nullptr ? manager->OverlapSphere(*position, radius, layerMask) : kNone;
    // The element type is the base Collider, so that boxes, spheres, capsules and meshes fit in
    // one array.
    MonoArray* array = NewManagedArray(ClassForClassID(ClassID(Collider)), colliders.size());
    if (array == nullptr)
        return nullptr;
    // These elements are references, unlike the hit arrays' in-place values, so each is stored
    // with mono_array_setref.
    for (size_t i = 0; i < colliders.size(); ++i)
        mono_array_setref(array, i, GetManagedWrapper(colliders[i]));
    return array;
}

static MonoArray* Physics_CUSTOM_INTERNAL_CALL_CapsuleCastAll(const Vector3f* point1, const Vector3f* point2, float radius,
    const Vector3f* direction, float distance, SInt32 layerMask)
{
    Vector3f unit;
    PhysicsManager* manager = Manager();
    // Only the direction is normalised; the two points and the radius go to the manager as given.
    if (!Normalize(*direction, unit) || manager == nullptr)
        return HitsToArray({});
    return HitsToArray(manager->CapsuleCastAll(*point1, *point2, radius, unit, distance, layerMask));
}

// ---- OrvelEngine.Rigidbody --------------------------------------------------------------------------

static void Rigidbody_CUSTOM_INTERNAL_get_velocity(MonoObject* self, Vector3f* value) { *value = Self<Rigidbody>(self).GetVelocity(); }
// Vectors cross the boundary by pointer and simple values directly, here and in the calls below.
static void Rigidbody_CUSTOM_INTERNAL_set_velocity(MonoObject* self, const Vector3f* value) { Self<Rigidbody>(self).SetVelocity(*value); }
static void Rigidbody_Set_Custom_PropMass(MonoObject* self, float value) { Self<Rigidbody>(self).SetMass(value); }
// Comparing with 0 makes a true bool of any nonzero value a script boundary may deliver, 2 as well
// as 1.
static void Rigidbody_Set_Custom_PropUseGravity(MonoObject* self, ScriptingBool value) { Self<Rigidbody>(self).SetUseGravity(value != 0); }
static void Rigidbody_Set_Custom_PropIsKinematic(MonoObject* self, ScriptingBool value) { Self<Rigidbody>(self).SetIsKinematic(value != 0); }
// The constraints travel as a plain integer both ways; no bits are masked or checked here.
static void Rigidbody_Set_Custom_PropConstraints(MonoObject* self, SInt32 value) { Self<Rigidbody>(self).SetConstraints(value); }
// The mode is an unchecked integer whose meaning is left to the component, as with AddTorque.
static void Rigidbody_CUSTOM_INTERNAL_CALL_AddForce(MonoObject* self, const Vector3f* force, SInt32 mode)
{
    Self<Rigidbody>(self).AddForce(*force, mode);
}
static void Rigidbody_CUSTOM_INTERNAL_CALL_AddTorque(MonoObject* self, const Vector3f* torque, SInt32 mode)
{
    Self<Rigidbody>(self).AddTorque(*torque, mode);
}
static void Rigidbody_Set_Custom_PropInterpolation(MonoObject* self, SInt32 value) { Self<Rigidbody>(self).SetInterpolation(value); }
static float Rigidbody_Get_Custom_PropMass(MonoObject* self) { return Self<Rigidbody>(self).GetMass(); }
static ScriptingBool Rigidbody_Get_Custom_PropUseGravity(MonoObject* self) { return Self<Rigidbody>(self).GetUseGravity(); }
static ScriptingBool Rigidbody_Get_Custom_PropIsKinematic(MonoObject* self) { return Self<Rigidbody>(self).GetIsKinematic(); }
static SInt32 Rigidbody_Get_Custom_PropConstraints(MonoObject* self) { return Self<Rigidbody>(self).GetConstraints(); }
static SInt32 Rigidbody_Get_Custom_PropInterpolation(MonoObject* self) { return Self<Rigidbody>(self).GetInterpolation(); }
static ScriptingBool Rigidbody_CUSTOM_IsSleeping(MonoObject* self) { return Self<Rigidbody>(self).IsSleeping(); }

// ---- OrvelEngine.Collider ---------------------------------------------------------------------------

static void Collider_Set_Custom_PropEnabled(MonoObject* self, ScriptingBool value) { Self<Collider>(self).SetEnabled(value != 0); }
static MonoObject* Collider_Get_Custom_PropAttachedRigidbody(MonoObject* self)
{
    return GetManagedWrapper(Self<Collider>(self).GetRigidbody());
}
static ScriptingBool Collider_Get_Custom_PropIsTrigger(MonoObject* self) { return Self<Collider>(self).GetIsTrigger(); }
static void Collider_Set_Custom_PropIsTrigger(MonoObject* self, ScriptingBool value) { Self<Collider>(self).SetIsTrigger(value != 0); }
// The box is zeroed before `this` is converted, so the caller's value is defined even when the
// conversion raises.
static void Collider_CUSTOM_INTERNAL_get_bounds(MonoObject* self, AABB* value)
{
    *value = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    *value = Self<Collider>(self).GetBounds();
}
static ScriptingBool Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast(MonoObject* self, const Ray* ray, void* hit, float distance)
{
    // Also comes ahead of the conversion of `this`, so the old collider is gone even if that
    // raises.
    ClearHitCollider(hit);
    Collider& collider = Self<Collider>(self);
    RaycastHitRecord record;
    // The ray is passed on as it comes, without the Normalize step of the Physics casts. There is
    // no layer mask either, since just this one collider is tested.
    if (!collider.Raycast(*ray, distance, record))
        return false;
    // `self` is already the wrapper of the collider that was hit, so no lookup is needed.
    WriteHit(hit, record, self);
    return true;
}

// ---- The shapes ------------------------------------------------------------------------------------

static void BoxCollider_CUSTOM_INTERNAL_get_center(MonoObject* self, Vector3f* value) { *value = Self<BoxCollider>(self).GetCenter(); }
static void BoxCollider_CUSTOM_INTERNAL_set_center(MonoObject* self, const Vector3f* value) { Self<BoxCollider>(self).SetCenter(*value); }
static void BoxCollider_CUSTOM_INTERNAL_get_size(MonoObject* self, Vector3f* value) { *value = Self<BoxCollider>(self).GetSize(); }
static void BoxCollider_CUSTOM_INTERNAL_set_size(MonoObject* self, const Vector3f* value) { Self<BoxCollider>(self).SetSize(*value); }

// The sphere and capsule accessors look like copies of the box ones but can't share them, because
// each converts `this` to its own type.
static void SphereCollider_CUSTOM_INTERNAL_get_center(MonoObject* self, Vector3f* value) { *value = Self<SphereCollider>(self).GetCenter(); }
static void SphereCollider_CUSTOM_INTERNAL_set_center(MonoObject* self, const Vector3f* value) { Self<SphereCollider>(self).SetCenter(*value); }
static float SphereCollider_Get_Custom_PropRadius(MonoObject* self) { return Self<SphereCollider>(self).GetRadius(); }
static void SphereCollider_Set_Custom_PropRadius(MonoObject* self, float value) { Self<SphereCollider>(self).SetRadius(value); }

// The mesh travels by instance ID both ways: a destroyed mesh resolves to none.
static MonoObject* MeshCollider_Get_Custom_PropSharedMesh(MonoObject* self)
{
    return ManagedWrapperForInstanceID(Self<MeshCollider>(self).GetSharedMesh().GetInstanceID());
}
static void MeshCollider_Set_Custom_PropSharedMesh(MonoObject* self, MonoObject* mesh)
{
    // Resolved before the mesh is looked at, so a dead collider raises whatever the mesh argument
    // is.
    MeshCollider& collider = Self<MeshCollider>(self);
    // A null argument becomes instance ID 0, the reference to no object, which is how a script
    // takes the mesh away. The mesh isn't converted to a native object here; its ID is enough.
    collider.SetSharedMesh(PPtr<Mesh>(mesh != nullptr ? WrapperInstanceID(mesh) : 0, 0));
}
static ScriptingBool MeshCollider_Get_Custom_PropConvex(MonoObject* self) { return Self<MeshCollider>(self).GetConvex(); }
static void MeshCollider_Set_Custom_PropConvex(MonoObject* self, ScriptingBool value) { Self<MeshCollider>(self).SetConvex(value != 0); }
static ScriptingBool MeshCollider_Get_Custom_PropSmoothSphereCollisions(MonoObject* self)
{
    return Self<MeshCollider>(self).GetSmoothSphereCollisions();
}
static void MeshCollider_Set_Custom_PropSmoothSphereCollisions(MonoObject* self, ScriptingBool value)
{
    Self<MeshCollider>(self).SetSmoothSphereCollisions(value != 0);
}

static void CapsuleCollider_CUSTOM_INTERNAL_get_center(MonoObject* self, Vector3f* value) { *value = Self<CapsuleCollider>(self).GetCenter(); }
static void CapsuleCollider_CUSTOM_INTERNAL_set_center(MonoObject* self, const Vector3f* value) { Self<CapsuleCollider>(self).SetCenter(*value); }
static float CapsuleCollider_Get_Custom_PropRadius(MonoObject* self) { return Self<CapsuleCollider>(self).GetRadius(); }
static void CapsuleCollider_Set_Custom_PropRadius(MonoObject* self, float value) { Self<CapsuleCollider>(self).SetRadius(value); }
static float CapsuleCollider_Get_Custom_PropHeight(MonoObject* self) { return Self<CapsuleCollider>(self).GetHeight(); }
static void CapsuleCollider_Set_Custom_PropHeight(MonoObject* self, float value) { Self<CapsuleCollider>(self).SetHeight(value); }
static SInt32 CapsuleCollider_Get_Custom_PropDirection(MonoObject* self) { return Self<CapsuleCollider>(self).GetDirection(); }
// The axis is a plain integer and isn't range-checked here.
static void CapsuleCollider_Set_Custom_PropDirection(MonoObject* self, SInt32 value) { Self<CapsuleCollider>(self).SetDirection(value); }

// ---- OrvelEngine.RaycastHit -------------------------------------------------------------------------

static void RaycastHit_CUSTOM_INTERNAL_CALL_CalculateRaycastTexCoord(MonoObject* collider, const Vector2f* uv, const Vector3f* point,
    SInt32 face, SInt32 channel, Vector2f* result)
{
    *result = CalculateRaycastTexCoord(WrapperToNative<Collider>(collider), *uv, *point, (UInt32)face, channel);
}

// ---- Collisions for scripts --------------------------------------------------------------------------

MonoObject* ConvertCollisionToManaged(const ContactRecord& record)
{
    // Both classes are checked before anything is allocated, so a missing one gives null and not a
    // half-filled collision.
    const CommonScriptingClasses* common = Common();
    if (common == nullptr || common->collision == nullptr || common->contactPoint == nullptr)
        return nullptr;
    MonoObject* collision = mono_object_new(mono_domain_get(), common->collision);
    if (collision == nullptr)
        return nullptr;
    // One contact record serves both sides. With flip 0 the receiver is side 0 and hears about
    // side 1; with any other flip the receiver is side 1 and hears about side 0.
    const int receiver = record.flip != 0 ? 1 : 0;
    const int other = 1 - receiver;

    // The order matches c.offsets below: 0 velocity, 1 body, 2 collider, 3 contacts.
    static const char* const kCollisionNames[4] = {"m_RelativeVelocity", "m_Rigidbody", "m_Collider", "m_Contacts"};
    static FieldOffsets collisionCache;
    const FieldOffsets& c = OffsetsOf(common->collision, kCollisionNames, 4, collisionCache);
    // The fields of a class instance sit after its header.
    void* base = reinterpret_cast<char*>(collision) + sizeof(MonoObject);
    // The recorded velocity suits side 1 and is negated for side 0: (2, 0, 0) stays so for
    // receiver 1 and becomes (-2, 0, 0) for receiver 0. The contact normals further down follow
    // the opposite rule, so the two tests must not be merged.
    const Vector3f relative = receiver == 1 ? record.relativeVelocity : -record.relativeVelocity;
    Put(base, c.offsets[0], relative);
    // The body and the collider are the other side's: the receiver is told what it touched, not
    // what it is.
    PutReference(base, c.offsets[1], GetManagedWrapper(record.body[other]));
    PutReference(base, c.offsets[2], GetManagedWrapper(record.collider[other]));

    static const char* const kPointNames[4] = {"m_Point", "m_Normal", "m_OwnCollider", "m_PartnerCollider"};
    static FieldOffsets pointCache;
    // Collision and contact point each keep their own cache, as their classes and name lists
    // differ.
    const FieldOffsets& p = OffsetsOf(common->contactPoint, kPointNames, 4, pointCache);
    MonoArray* contacts = NewManagedArray(common->contactPoint, record.pointCount);
    // The null test sits in the loop condition, so a failed array allocation skips the points but
    // still delivers the collision.
    for (UInt32 i = 0; contacts != nullptr && i < record.pointCount; ++i)
    {
        const ContactPointRecord& point = record.points[i];
        // Contact points are values stored end to end; at 40 bytes each, point 3 starts 120 bytes
        // in.
        void* element = mono_array_addr_with_size(contacts, p.size, i);
        Put(element, p.offsets[0], point.point);
        // The recorded normal suits side 0 and is turned round for side 1: (0, 1, 0) reaches
        // receiver 1 as (0, -1, 0).
        Put(element, p.offsets[1], receiver == 0 ? point.normal : -point.normal);
        // The receiver's own collider goes first and its partner second, so the pair swaps along
        // with the normal.
        PutReference(element, p.offsets[2], GetManagedWrapper(receiver == 0 ? point.collider0 : point.collider1));
        PutReference(element, p.offsets[3], GetManagedWrapper(receiver == 0 ? point.collider1 : point.collider0));
    }
    // A managed array begins with an object header, which is what allows the cast to MonoObject.
    // If the array couldn't be made, the field is set to null.
    PutReference(base, c.offsets[3], reinterpret_cast<MonoObject*>(contacts));
    return collision;
}

// The strings must equal the managed class and method names, with properties under their get_ and
// set_ names. Every function above is static and reached through this table alone, so a new call
// needs both a function and an entry.
static const InternalCallEntry kOrvelEnginePhysics_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.Physics::INTERNAL_get_gravity", Physics_CUSTOM_INTERNAL_get_gravity),
    ORVEL_INTERNAL_CALL("OrvelEngine.Physics::INTERNAL_CALL_Internal_Raycast", Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast),
    ORVEL_INTERNAL_CALL("OrvelEngine.Physics::INTERNAL_CALL_RaycastAll", Physics_CUSTOM_INTERNAL_CALL_RaycastAll),
    ORVEL_INTERNAL_CALL("OrvelEngine.Physics::INTERNAL_CALL_OverlapSphere", Physics_CUSTOM_INTERNAL_CALL_OverlapSphere),
    ORVEL_INTERNAL_CALL("OrvelEngine.Physics::INTERNAL_CALL_CapsuleCastAll", Physics_CUSTOM_INTERNAL_CALL_CapsuleCastAll),
    ORVEL_INTERNAL_CALL("OrvelEngine.Rigidbody::INTERNAL_get_velocity", Rigidbody_CUSTOM_INTERNAL_get_velocity),
    ORVEL_INTERNAL_CALL("OrvelEngine.Rigidbody::INTERNAL_set_velocity", Rigidbody_CUSTOM_INTERNAL_set_velocity),
    ORVEL_INTERNAL_CALL("OrvelEngine.Rigidbody::set_mass", Rigidbody_Set_Custom_PropMass),
    ORVEL_INTERNAL_CALL("OrvelEngine.Rigidbody::set_useGravity", Rigidbody_Set_Custom_PropUseGravity),
    ORVEL_INTERNAL_CALL("OrvelEngine.Rigidbody::set_isKinematic", Rigidbody_Set_Custom_PropIsKinematic),
    ORVEL_INTERNAL_CALL("OrvelEngine.Rigidbody::set_constraints", Rigidbody_Set_Custom_PropConstraints),
    ORVEL_INTERNAL_CALL("OrvelEngine.Rigidbody::INTERNAL_CALL_AddForce", Rigidbody_CUSTOM_INTERNAL_CALL_AddForce),
    ORVEL_INTERNAL_CALL("OrvelEngine.Rigidbody::INTERNAL_CALL_AddTorque", Rigidbody_CUSTOM_INTERNAL_CALL_AddTorque),
    ORVEL_INTERNAL_CALL("OrvelEngine.Rigidbody::set_interpolation", Rigidbody_Set_Custom_PropInterpolation),
    ORVEL_INTERNAL_CALL("OrvelEngine.Rigidbody::get_mass", Rigidbody_Get_Custom_PropMass),
    ORVEL_INTERNAL_CALL("OrvelEngine.Rigidbody::get_useGravity", Rigidbody_Get_Custom_PropUseGravity),
    ORVEL_INTERNAL_CALL("OrvelEngine.Rigidbody::get_isKinematic", Rigidbody_Get_Custom_PropIsKinematic),
    ORVEL_INTERNAL_CALL("OrvelEngine.Rigidbody::get_constraints", Rigidbody_Get_Custom_PropConstraints),
    ORVEL_INTERNAL_CALL("OrvelEngine.Rigidbody::get_interpolation", Rigidbody_Get_Custom_PropInterpolation),
    ORVEL_INTERNAL_CALL("OrvelEngine.Rigidbody::IsSleeping", Rigidbody_CUSTOM_IsSleeping),
    ORVEL_INTERNAL_CALL("OrvelEngine.Collider::set_enabled", Collider_Set_Custom_PropEnabled),
    ORVEL_INTERNAL_CALL("OrvelEngine.Collider::get_attachedRigidbody", Collider_Get_Custom_PropAttachedRigidbody),
    ORVEL_INTERNAL_CALL("OrvelEngine.Collider::get_isTrigger", Collider_Get_Custom_PropIsTrigger),
    ORVEL_INTERNAL_CALL("OrvelEngine.Collider::set_isTrigger", Collider_Set_Custom_PropIsTrigger),
    ORVEL_INTERNAL_CALL("OrvelEngine.Collider::INTERNAL_get_bounds", Collider_CUSTOM_INTERNAL_get_bounds),
    ORVEL_INTERNAL_CALL("OrvelEngine.Collider::INTERNAL_CALL_Internal_Raycast", Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast),
    ORVEL_INTERNAL_CALL("OrvelEngine.BoxCollider::INTERNAL_get_center", BoxCollider_CUSTOM_INTERNAL_get_center),
    ORVEL_INTERNAL_CALL("OrvelEngine.BoxCollider::INTERNAL_set_center", BoxCollider_CUSTOM_INTERNAL_set_center),
    ORVEL_INTERNAL_CALL("OrvelEngine.BoxCollider::INTERNAL_get_size", BoxCollider_CUSTOM_INTERNAL_get_size),
    ORVEL_INTERNAL_CALL("OrvelEngine.BoxCollider::INTERNAL_set_size", BoxCollider_CUSTOM_INTERNAL_set_size),
    ORVEL_INTERNAL_CALL("OrvelEngine.SphereCollider::INTERNAL_get_center", SphereCollider_CUSTOM_INTERNAL_get_center),
    ORVEL_INTERNAL_CALL("OrvelEngine.SphereCollider::INTERNAL_set_center", SphereCollider_CUSTOM_INTERNAL_set_center),
    ORVEL_INTERNAL_CALL("OrvelEngine.SphereCollider::get_radius", SphereCollider_Get_Custom_PropRadius),
    ORVEL_INTERNAL_CALL("OrvelEngine.SphereCollider::set_radius", SphereCollider_Set_Custom_PropRadius),
    ORVEL_INTERNAL_CALL("OrvelEngine.MeshCollider::get_sharedMesh", MeshCollider_Get_Custom_PropSharedMesh),
    ORVEL_INTERNAL_CALL("OrvelEngine.MeshCollider::set_sharedMesh", MeshCollider_Set_Custom_PropSharedMesh),
    ORVEL_INTERNAL_CALL("OrvelEngine.MeshCollider::get_convex", MeshCollider_Get_Custom_PropConvex),
    ORVEL_INTERNAL_CALL("OrvelEngine.MeshCollider::set_convex", MeshCollider_Set_Custom_PropConvex),
    ORVEL_INTERNAL_CALL("OrvelEngine.MeshCollider::get_smoothSphereCollisions", MeshCollider_Get_Custom_PropSmoothSphereCollisions),
    ORVEL_INTERNAL_CALL("OrvelEngine.MeshCollider::set_smoothSphereCollisions", MeshCollider_Set_Custom_PropSmoothSphereCollisions),
    ORVEL_INTERNAL_CALL("OrvelEngine.CapsuleCollider::INTERNAL_get_center", CapsuleCollider_CUSTOM_INTERNAL_get_center),
    ORVEL_INTERNAL_CALL("OrvelEngine.CapsuleCollider::INTERNAL_set_center", CapsuleCollider_CUSTOM_INTERNAL_set_center),
    ORVEL_INTERNAL_CALL("OrvelEngine.CapsuleCollider::get_radius", CapsuleCollider_Get_Custom_PropRadius),
    ORVEL_INTERNAL_CALL("OrvelEngine.CapsuleCollider::set_radius", CapsuleCollider_Set_Custom_PropRadius),
    ORVEL_INTERNAL_CALL("OrvelEngine.CapsuleCollider::get_height", CapsuleCollider_Get_Custom_PropHeight),
    ORVEL_INTERNAL_CALL("OrvelEngine.CapsuleCollider::set_height", CapsuleCollider_Set_Custom_PropHeight),
    ORVEL_INTERNAL_CALL("OrvelEngine.CapsuleCollider::get_direction", CapsuleCollider_Get_Custom_PropDirection),
    ORVEL_INTERNAL_CALL("OrvelEngine.CapsuleCollider::set_direction", CapsuleCollider_Set_Custom_PropDirection),
    ORVEL_INTERNAL_CALL("OrvelEngine.RaycastHit::INTERNAL_CALL_CalculateRaycastTexCoord", RaycastHit_CUSTOM_INTERNAL_CALL_CalculateRaycastTexCoord),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEnginePhysics, kOrvelEnginePhysics_Calls);
