// Sampling a clip onto a game object: every curve of the clip with at least two keys evaluated
// once, clamped, at the time wrapped by the wrap mode, and written into the value it animates,
// without an animation component, blending or events.

#include "Runtime/Animation/SampleAnimation.h"

#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"

#include <cmath>
#include <cstring>

namespace
{
template<class Element, class Write>
void SampleTransformCurves(dynamic_array<Element>& curves, const char* attribute, Transform& root, float time, Write&& write)
{
    // Binds each curve by path below root and hands its value to write, which copies raw bytes
    // into the bound field. Binding happens anew for every curve and call, so nothing is cached
    // between samples.
    AnimationBinder& binder = GetAnimationBinder();
    for (Element& element : curves)
    {
        // A curve with fewer than two keys leaves its value as it is on the object, rather than
        // writing a constant.
        if (element.curve.GetKeyCount() < 2)
            continue;
        CurveID id;
        id.path = element.path.c_str();
        id.classID = ClassID(Transform);
        id.attribute = attribute;
        BoundCurve bound;
        if (!binder.BindCurve(id, root, bound))
            continue;
        write(bound.target, element.curve.EvaluateClamp(time));
        // The write bypassed the component's setters, so AwakeAfterLoad is what lets the component
        // react to the new value.
        bound.targetObject->AwakeAfterLoad(kDefaultAwakeFromLoad);
    }
}
}

void SampleAnimation(GameObject& gameObject, Object& clipObject, float time, int wrapMode)
{
    // A clip object of another class, or a game object without a Transform, ends the call with
    // nothing written.
    AnimationClip* clip = DynamicCastByClassID<AnimationClip>(&clipObject);
    Transform* root = gameObject.QueryComponent<Transform>();
    if (clip == nullptr || root == nullptr)
        return;
    // The time is wrapped once over the range of the whole clip, so short and long curves are
    // sampled at the same moment; a curve that ends earlier is clamped to its own keys.
    const float wrapped = WrapTimeByWrapMode(time, clip->GetRange(), wrapMode);

    SampleTransformCurves(clip->GetRotationCurves(), "m_LocalRotation", *root, wrapped, [](void* target, Quaternionf q) {
        // The evaluated quaternion is brought to unit length before it is stored. One of nearly
        // zero length has no usable direction and would blow up in the division, so the identity
        // is written instead.
        const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        q = length < 0.00001f ? Quaternionf(0, 0, 0, 1) : Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
        std::memcpy(target, &q, sizeof(q));
    });
    auto writeVector = [](void* target, const Vector3f& v) { std::memcpy(target, &v, sizeof(v)); };
    SampleTransformCurves(clip->GetPositionCurves(), "m_LocalPosition", *root, wrapped, writeVector);
    SampleTransformCurves(clip->GetScaleCurves(), "m_LocalScale", *root, wrapped, writeVector);

    AnimationBinder& binder = GetAnimationBinder();
    for (FloatCurve& element : clip->GetFloatCurves())
    {
        if (element.curve.GetKeyCount() < 2)
            continue;
        CurveID id;
        id.path = element.path.c_str();
        // Unlike the transform curves, a float curve brings its own class, attribute and script,
        // so it can reach other components.
        id.classID = element.classID;
        id.attribute = element.attribute.c_str();
        id.scriptInstanceID = element.script.instanceID;
        BoundCurve bound;
        if (!binder.BindCurve(id, *root, bound))
            continue;
        const float v = element.curve.EvaluateClamp(wrapped);
        // What bound.target means depends on the kind: the address of the field for bools and
        // floats, a material index for the material kinds, and the component itself for blend
        // shapes. Casting it before knowing the kind would misread it.
        switch (bound.GetKind())
        {
            // Values within 0.001 of zero count as false, so 0.0005 gives 0 and -0.5 gives 1.
            case BoundCurve::kBool:
                *static_cast<UInt8*>(bound.target) = (v > 0.001f || v < -0.001f) ? 1 : 0;
                bound.targetObject->AwakeAfterLoad(kDefaultAwakeFromLoad);
                break;
            case BoundCurve::kFloat:
                std::memcpy(bound.target, &v, sizeof(v));
                bound.targetObject->AwakeAfterLoad(kDefaultAwakeFromLoad);
                break;
            case BoundCurve::kMaterialFloat:
            case BoundCurve::kMaterialColor:
            case BoundCurve::kMaterialVector:
                // A single binding holds the material index itself.
                WriteMaterialChannel(*static_cast<Component*>(bound.targetObject),
                    SInt32(reinterpret_cast<std::intptr_t>(bound.target)), bound.type, v);
                break;
            case BoundCurve::kBlendShape:
                WriteBlendShapeChannel(*static_cast<Component*>(bound.target), bound.type, v);
                break;
            default:
                break;
        }
    }
}
