#pragma once
// The elements of an animation clip's curve lists and its event list: a rotation, position or
// scale curve keyed by transform path, a float curve keyed by (class, path, attribute, script),
// and the time-stamped events that call script functions.
//
// Each curve element carries one runtime word that is not stored, the channel hash the sampler
// caches (0 until it is first computed); it travels with copies of the element.

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/EngineString.h"

#include <cstdint>

class AnimationState;

// A stored reference held as its instance ID, under the type name of the referenced class.
template<const char* const& TypeName>
struct StoredReference
{
    SInt32 instanceID = 0;

    static const char* GetTypeString() { return TypeName; }
    static constexpr bool kMightContainPPtr = true;
    SInt32 GetInstanceID() const { return instanceID; }
    void SetInstanceID(SInt32 id) { instanceID = id; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.TransferPPtr(*this); }
};

namespace AnimationClipTypeNames
{
inline const char* const kMonoScriptReference = "PPtr<MonoScript>";
inline const char* const kObjectReference = "PPtr<Object>";

inline const char* const kQuaternionCurve = "QuaternionCurve";
inline const char* const kVector3Curve = "Vector3Curve";
}

// A rotation (QuaternionCurve) or position and scale (Vector3Curve) curve of the transform at
// `path`.
template<class Curve, const char* const& TypeName>
struct TransformCurve
{
    EngineString path;
    Curve curve;
    std::uint32_t hash = 0;

    static const char* GetTypeString() { return TypeName; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
};

typedef TransformCurve<AnimationCurveQuat, AnimationClipTypeNames::kQuaternionCurve> QuaternionCurve;
typedef TransformCurve<AnimationCurveVec3, AnimationClipTypeNames::kVector3Curve> Vector3Curve;

struct FloatCurve
{
    EngineString path;
    EngineString attribute;
    SInt32 classID = 0;
    StoredReference<AnimationClipTypeNames::kMonoScriptReference> script;
    AnimationCurve curve;
    std::uint32_t hash = 0;

    static const char* GetTypeString() { return "FloatCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(path, "path");
        transfer.TransferWithTypeString(classID, "classID", "int");
        transfer.Transfer(script, "script");
    }
};

struct AnimationEvent
{
    float time = 0.0f;
    EngineString functionName;
    EngineString data;
    StoredReference<AnimationClipTypeNames::kObjectReference> objectReferenceParameter;
    float floatParameter = 0.0f;
    SInt32 intParameter = 0;
    SInt32 messageOptions = 0;
    // The state firing the event, set only while its functions run.
    AnimationState* stateSender = nullptr;

    static const char* GetTypeString() { return "AnimationEvent"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(functionName, "functionName");
        transfer.Transfer(data, "data");
        transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
        transfer.Transfer(floatParameter, "floatParameter");
        transfer.TransferWithTypeString(intParameter, "intParameter", "int");
        transfer.TransferWithTypeString(messageOptions, "messageOptions", "int");
    }
};
