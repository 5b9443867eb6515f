// Internal calls of OrvelEngine.Transform. Every call converts `this` first: a dead transform
// raises the empty NullReferenceException before anything happens. Value types arrive and
// leave by address; the placement operations are the engine transform's own.

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
    Transform& Self(MonoObject* self)
    {
        return *WrapperToNativeOrRaise<Transform>(self);
    }
}

static void Transform_CUSTOM_INTERNAL_get_position(MonoObject* self, Vector3f* value)
{
    *value = Self(self).GetPosition();
}

static void Transform_CUSTOM_INTERNAL_set_position(MonoObject* self, const Vector3f* value)
{
    Self(self).SetPosition(*value);
}

static void Transform_CUSTOM_INTERNAL_get_localPosition(MonoObject* self, Vector3f* value)
{
    *value = Self(self).GetLocalPosition();
}

static void Transform_CUSTOM_INTERNAL_set_localPosition(MonoObject* self, const Vector3f* value)
{
    Self(self).SetLocalPosition(*value);
}

static void Transform_CUSTOM_INTERNAL_get_localEulerAngles(MonoObject* self, Vector3f* value)
{
    *value = Self(self).GetLocalEulerAngles();
}

static void Transform_CUSTOM_INTERNAL_set_localEulerAngles(MonoObject* self, const Vector3f* value)
{
    Self(self).SetLocalEulerAngles(*value);
}

static void Transform_CUSTOM_INTERNAL_get_rotation(MonoObject* self, Quaternionf* value)
{
    *value = Self(self).GetRotation();
}

static void Transform_CUSTOM_INTERNAL_set_rotation(MonoObject* self, const Quaternionf* value)
{
    Self(self).SetRotation(*value);
}

static void Transform_CUSTOM_INTERNAL_get_localRotation(MonoObject* self, Quaternionf* value)
{
    *value = Self(self).GetLocalRotation();
}

static void Transform_CUSTOM_INTERNAL_set_localRotation(MonoObject* self, const Quaternionf* value)
{
    Self(self).SetLocalRotation(*value);
}

static void Transform_CUSTOM_INTERNAL_get_localScale(MonoObject* self, Vector3f* value)
{
    *value = Self(self).GetLocalScale();
}

static void Transform_CUSTOM_INTERNAL_set_localScale(MonoObject* self, const Vector3f* value)
{
    Self(self).SetLocalScale(*value);
}

static MonoObject* Transform_Get_Custom_PropParent(MonoObject* self)
{
    return GetManagedWrapper(Self(self).GetParent());
}

// A null or dead parent makes a root. World placement is kept; the engine logs its refusals
// (cycles, a parent being activated, prefabs) and changes nothing then.
static void Transform_Set_Custom_PropParent(MonoObject* self, MonoObject* value)
{
    Transform& transform = Self(self);
    transform.SetParent(WrapperToNative<Transform>(value), Transform::kWorldPositionStays);
}

static void Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix(MonoObject* self, Matrix4x4f* value)
{
    Self(self).GetWorldToLocalMatrix(*value);
}

static void Transform_CUSTOM_INTERNAL_get_localToWorldMatrix(MonoObject* self, Matrix4x4f* value)
{
    Self(self).GetLocalToWorldMatrix(*value);
}

// Radians about a world axis; an axis that is (nearly) zero in local space changes nothing.
static void Transform_CUSTOM_INTERNAL_CALL_RotateAroundInternal(MonoObject* self, const Vector3f* axis, float angle)
{
    Self(self).RotateAround(*axis, angle);
}

// The look rotation of the direction to the point; along the up vector the shortest turn of the
// z axis onto the direction; at the transform's own position nothing changes.
static void Transform_CUSTOM_INTERNAL_CALL_LookAt(MonoObject* self, const Vector3f* worldPosition, const Vector3f* worldUp)
{
    Transform& transform = Self(self);
    const Vector3f forward = *worldPosition - transform.GetPosition();
    Quaternionf rotation = Quaternionf::identity();
    if (LookRotationToQuaternion(forward, *worldUp, rotation))
    {
        transform.SetRotation(rotation);
        return;
    }
    const float length = Magnitude(forward);
    if (length > kVectorEpsilon)
        transform.SetRotation(FromToRotation(Vector3f::zAxis, forward / length));
}

static void Transform_CUSTOM_INTERNAL_CALL_TransformDirection(MonoObject* self, const Vector3f* direction, Vector3f* value)
{
    *value = Self(self).TransformDirection(*direction);
}

static void Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection(MonoObject* self, const Vector3f* direction, Vector3f* value)
{
    *value = Self(self).InverseTransformDirection(*direction);
}

static void Transform_CUSTOM_INTERNAL_CALL_TransformPoint(MonoObject* self, const Vector3f* position, Vector3f* value)
{
    *value = Self(self).TransformPoint(*position);
}

static void Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint(MonoObject* self, const Vector3f* position, Vector3f* value)
{
    *value = Self(self).InverseTransformPoint(*position);
}

static MonoObject* Transform_Get_Custom_PropRoot(MonoObject* self)
{
    return GetManagedWrapper(&Self(self).GetRoot());
}

static SInt32 Transform_Get_Custom_PropChildCount(MonoObject* self)
{
    return Self(self).GetChildrenCount();
}

// Each SetParent takes the first child out of the list. A move the engine refuses (logged by
// it: a child being destroyed, a parent being activated, a prefab) would leave the child first
// for ever, so the detaching stops there and the remaining children stay.
static void Transform_CUSTOM_DetachChildren(MonoObject* self)
{
    Transform& transform = Self(self);
    while (transform.GetChildrenCount() > 0)
    {
        Transform* child = transform.GetChild(0);
        if (child == nullptr || !child->SetParent(nullptr, Transform::kWorldPositionStays))
            break;
    }
}

static MonoObject* Transform_CUSTOM_Find(MonoObject* self, MonoString* name)
{
    Transform& transform = Self(self);
    return GetManagedWrapper(FindRelativeTransformWithPath(&transform, ManagedStringToStdString(name).c_str()));
}

static void Transform_CUSTOM_INTERNAL_get_lossyScale(MonoObject* self, Vector3f* value)
{
    *value = Self(self).GetWorldScaleLossy();
}

// True for the transform itself; a null or dead parent raises like `this`.
static ScriptingBool Transform_CUSTOM_IsChildOf(MonoObject* self, MonoObject* parent)
{
    Transform& transform = Self(self);
    Transform& candidate = *WrapperToNativeOrRaise<Transform>(parent);
    return IsChildOrSameTransform(transform, candidate) ? 1 : 0;
}

static ScriptingBool Transform_Get_Custom_PropHasChanged(MonoObject* self)
{
    return Self(self).GetHasChanged() ? 1 : 0;
}

static void Transform_Set_Custom_PropHasChanged(MonoObject* self, ScriptingBool value)
{
    Self(self).SetHasChanged(value != 0);
}

static void Transform_CUSTOM_INTERNAL_CALL_RotateAround(MonoObject* self, const Vector3f* axis, float angle)
{
    Self(self).RotateAround(*axis, angle);
}

// Radians about an axis of the transform's own frame: the local rotation is followed by the
// turn (local * r), as Rotate about an axis in local space does. The engine transform's
// RotateAroundLocal composes the other way round (r * local, a turn about the axis in the
// parent's frame), which is not what scripts ask for here.
static void Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal(MonoObject* self, const Vector3f* axis, float angle)
{
    Transform& transform = Self(self);
    if (!(SqrMagnitude(*axis) > kVectorEpsilon))
        return;
    const Quaternionf turn = AxisAngleToQuaternion(Normalize(*axis), angle);
    transform.SetLocalRotation(transform.GetLocalRotation() * turn);
}

static MonoObject* Transform_CUSTOM_GetChild(MonoObject* self, SInt32 index)
{
    Transform& transform = Self(self);
    if (index < 0 || index >= transform.GetChildrenCount())
        ThrowOrvelException("Transform child out of bounds");
    return GetManagedWrapper(transform.GetChild(index));
}

static SInt32 Transform_CUSTOM_GetChildCount(MonoObject* self)
{
    return Self(self).GetChildrenCount();
}

static const InternalCallEntry kOrvelEngineTransform_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::INTERNAL_get_position", Transform_CUSTOM_INTERNAL_get_position),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::INTERNAL_set_position", Transform_CUSTOM_INTERNAL_set_position),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::INTERNAL_get_localPosition", Transform_CUSTOM_INTERNAL_get_localPosition),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::INTERNAL_set_localPosition", Transform_CUSTOM_INTERNAL_set_localPosition),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::INTERNAL_get_localEulerAngles", Transform_CUSTOM_INTERNAL_get_localEulerAngles),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::INTERNAL_set_localEulerAngles", Transform_CUSTOM_INTERNAL_set_localEulerAngles),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::INTERNAL_get_rotation", Transform_CUSTOM_INTERNAL_get_rotation),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::INTERNAL_set_rotation", Transform_CUSTOM_INTERNAL_set_rotation),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::INTERNAL_get_localRotation", Transform_CUSTOM_INTERNAL_get_localRotation),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::INTERNAL_set_localRotation", Transform_CUSTOM_INTERNAL_set_localRotation),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::INTERNAL_get_localScale", Transform_CUSTOM_INTERNAL_get_localScale),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::INTERNAL_set_localScale", Transform_CUSTOM_INTERNAL_set_localScale),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::get_parent", Transform_Get_Custom_PropParent),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::set_parent", Transform_Set_Custom_PropParent),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::INTERNAL_get_worldToLocalMatrix", Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::INTERNAL_get_localToWorldMatrix", Transform_CUSTOM_INTERNAL_get_localToWorldMatrix),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::INTERNAL_CALL_RotateAroundInternal", Transform_CUSTOM_INTERNAL_CALL_RotateAroundInternal),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::INTERNAL_CALL_LookAt", Transform_CUSTOM_INTERNAL_CALL_LookAt),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::INTERNAL_CALL_TransformDirection", Transform_CUSTOM_INTERNAL_CALL_TransformDirection),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::INTERNAL_CALL_InverseTransformDirection", Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::INTERNAL_CALL_TransformPoint", Transform_CUSTOM_INTERNAL_CALL_TransformPoint),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::INTERNAL_CALL_InverseTransformPoint", Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::get_root", Transform_Get_Custom_PropRoot),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::get_childCount", Transform_Get_Custom_PropChildCount),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::DetachChildren", Transform_CUSTOM_DetachChildren),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::Find", Transform_CUSTOM_Find),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::INTERNAL_get_lossyScale", Transform_CUSTOM_INTERNAL_get_lossyScale),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::IsChildOf", Transform_CUSTOM_IsChildOf),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::get_hasChanged", Transform_Get_Custom_PropHasChanged),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::set_hasChanged", Transform_Set_Custom_PropHasChanged),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::INTERNAL_CALL_RotateAround", Transform_CUSTOM_INTERNAL_CALL_RotateAround),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::INTERNAL_CALL_RotateAroundLocal", Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::GetChild", Transform_CUSTOM_GetChild),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::GetChildCount", Transform_CUSTOM_GetChildCount),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineTransform, kOrvelEngineTransform_Calls);
