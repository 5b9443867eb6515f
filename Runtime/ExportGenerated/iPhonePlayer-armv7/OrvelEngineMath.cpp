// Internal calls of the math value types: OrvelEngine.Vector3, Quaternion, Matrix4x4 and Bounds.
//
// Static functions on value records passed by address (results through the address of the
// managed caller's local). Each forwards to the engine's math; what is added here is only what
// the managed API promises beyond it: the [0, 1] clamp of the interpolation parameter, the
// normalised Euler input, angle-axis from degrees, the look-rotation fallback with its log line,
// the normalised linear blend and the plain conjugate as inverse. They touch no engine objects
// and never raise; NaN and infinities follow the float rules.

#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    // Below 0 gives 0, otherwise at most 1 (NaN stays NaN).
    float ClampInterpolation(float t)
    {
        return t < 0.0f ? 0.0f : (t < 1.0f ? t : 1.0f);
    }
}

static void Vector3_CUSTOM_INTERNAL_CALL_RotateTowards(const Vector3f* current, const Vector3f* target, float maxRadiansDelta,
    float maxMagnitudeDelta, Vector3f* value)
{
    *value = RotateTowards(*current, *target, maxRadiansDelta, maxMagnitudeDelta);
}

// Degrees about any axis; a zero axis (not longer than 1e-6) gives the identity.
static void Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis(float angle, const Vector3f* axis, Quaternionf* value)
{
    const float length = Magnitude(*axis);
    if (!(length > 0.000001f))
    {
        *value = Quaternionf::identity();
        return;
    }
    const float radians = ((angle / 360.0f) * 2.0f) * kPI;
    *value = AxisAngleToQuaternion(*axis / length, radians);
}

static void Quaternion_CUSTOM_INTERNAL_CALL_FromToRotation(const Vector3f* fromDirection, const Vector3f* toDirection, Quaternionf* value)
{
    *value = FromToRotation(*fromDirection, *toDirection);
}

// Forward parallel to up turns the z axis onto forward; a zero forward is logged and gives the
// identity.
static void Quaternion_CUSTOM_INTERNAL_CALL_LookRotation(const Vector3f* forward, const Vector3f* upwards, Quaternionf* value)
{
    Quaternionf result = Quaternionf::identity();
    if (!LookRotationToQuaternion(*forward, *upwards, result))
    {
        const float length = Magnitude(*forward);
        if (length > kVectorEpsilon)
            result = FromToRotation(Vector3f::zAxis, *forward / length);
        else
            LogString("Look rotation viewing vector is zero");
    }
    *value = result;
}

static void Quaternion_CUSTOM_INTERNAL_CALL_Slerp(const Quaternionf* a, const Quaternionf* b, float t, Quaternionf* value)
{
    *value = Slerp(*a, *b, ClampInterpolation(t));
}

// Normalised linear blend along the shorter arc. Two quaternions that cancel (or two zero ones)
// have no direction to normalise: they give the identity instead of NaN.
static void Quaternion_CUSTOM_INTERNAL_CALL_Lerp(const Quaternionf* a, const Quaternionf* b, float t, Quaternionf* value)
{
    t = ClampInterpolation(t);
    Quaternionf to = *b;
    if (Dot(*a, to) < 0.0f)
        to = -to;
    const Quaternionf blend = *a + (to - *a) * t;
    const float length = Magnitude(blend);
    *value = length > 0.0f ? blend / length : Quaternionf::identity();
}

// The conjugate, also of a quaternion that is not of unit length.
static void Quaternion_CUSTOM_INTERNAL_CALL_Inverse(const Quaternionf* rotation, Quaternionf* value)
{
    *value = Conjugate(*rotation);
}

static void Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf* rotation, Vector3f* value)
{
    *value = QuaternionToEuler(NormalizeSafe(*rotation));
}

static void Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad(const Vector3f* euler, Quaternionf* value)
{
    *value = EulerToQuaternion(*euler);
}

static void Matrix4x4_CUSTOM_INTERNAL_CALL_TRS(const Vector3f* pos, const Quaternionf* q, const Vector3f* s, Matrix4x4f* value)
{
    value->SetTRS(*pos, *q, *s);
}

static float Bounds_CUSTOM_INTERNAL_CALL_Internal_SqrDistance(const AABB* bounds, const Vector3f* point)
{
    return SqrDistancePointAABB(*point, *bounds);
}

static const InternalCallEntry kOrvelEngineMath_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.Vector3::INTERNAL_CALL_RotateTowards", Vector3_CUSTOM_INTERNAL_CALL_RotateTowards),
    ORVEL_INTERNAL_CALL("OrvelEngine.Quaternion::INTERNAL_CALL_AngleAxis", Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis),
    ORVEL_INTERNAL_CALL("OrvelEngine.Quaternion::INTERNAL_CALL_FromToRotation", Quaternion_CUSTOM_INTERNAL_CALL_FromToRotation),
    ORVEL_INTERNAL_CALL("OrvelEngine.Quaternion::INTERNAL_CALL_LookRotation", Quaternion_CUSTOM_INTERNAL_CALL_LookRotation),
    ORVEL_INTERNAL_CALL("OrvelEngine.Quaternion::INTERNAL_CALL_Slerp", Quaternion_CUSTOM_INTERNAL_CALL_Slerp),
    ORVEL_INTERNAL_CALL("OrvelEngine.Quaternion::INTERNAL_CALL_Lerp", Quaternion_CUSTOM_INTERNAL_CALL_Lerp),
    ORVEL_INTERNAL_CALL("OrvelEngine.Quaternion::INTERNAL_CALL_Inverse", Quaternion_CUSTOM_INTERNAL_CALL_Inverse),
    ORVEL_INTERNAL_CALL("OrvelEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad", Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad),
    ORVEL_INTERNAL_CALL("OrvelEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad", Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad),
    ORVEL_INTERNAL_CALL("OrvelEngine.Matrix4x4::INTERNAL_CALL_TRS", Matrix4x4_CUSTOM_INTERNAL_CALL_TRS),
    ORVEL_INTERNAL_CALL("OrvelEngine.Bounds::INTERNAL_CALL_Internal_SqrDistance", Bounds_CUSTOM_INTERNAL_CALL_Internal_SqrDistance),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineMath, kOrvelEngineMath_Calls);
