#pragma once

// Between the engine's math types and the kit's, and the transform a physics component works on.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include "External/PhysX/NxPhysics.h"

inline NxVec3 ToNx(const Vector3f& v) { return NxVec3(v.x, v.y, v.z); }
inline Vector3f FromNx(const NxVec3& v) { return Vector3f(v.x, v.y, v.z); }
inline NxQuat ToNx(const Quaternionf& q) { return NxQuat(q.x, q.y, q.z, q.w); }
inline Quaternionf FromNx(const NxQuat& q) { return Quaternionf(q.x, q.y, q.z, q.w); }

inline NxMat34 MakePose(const Vector3f& position, const Quaternionf& rotation)
{
    NxMat34 pose;
    pose.M.fromQuat(ToNx(rotation));
    pose.t = ToNx(position);
    return pose;
}

inline Transform* GetTransformOf(GameObject* gameObject)
{
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryComponentExactClassID(ClassID(Transform))) : nullptr;
}

inline Transform* GetTransformOf(const Component& component) { return GetTransformOf(component.GetGameObjectPtr()); }
