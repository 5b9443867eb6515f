#include "Runtime/Animation/AnimationBinder.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Serialize/ObjectDataUtility.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"

#include <cstring>
#include <string_view>

AnimationBinder::AnimationBinder() = default;
AnimationBinder::~AnimationBinder() = default;

AnimationBinder& GetAnimationBinder()
{
    static AnimationBinder binder;
    return binder;
}

const TypeTree* AnimationBinder::GetTypeTree(int classID, Object& object)
{
    std::unique_ptr<TypeTree>& cached = m_TypeTrees[classID];
    if (!cached)
    {
        cached = std::make_unique<TypeTree>();
        BuildTypeTree(object, *cached);
    }
    return cached.get();
}

bool AnimationBinder::ResolveTarget(int classID, Component& component, const char* attribute, void*& target, UInt32& type)
{
    target = nullptr;
    type = BoundCurve::kUnbound;
    if (attribute == nullptr)
        return false;
    // Blend shapes, materials and script fields wait for their owners (see the header).
    if (classID == ClassID(SkinnedMeshRenderer) || classID == ClassID(Material) || classID == ClassID(MonoBehaviour))
        return false;

    if (classID == ClassID(Transform))
    {
        Transform& transform = static_cast<Transform&>(component);
        const std::string_view name(attribute);
        if (name == "m_LocalPosition")
        {
            target = &transform.GetLocalPositionRef();
            type = BoundCurve::kPosition;
            return true;
        }
        if (name == "m_LocalScale")
        {
            target = &transform.GetLocalScaleRef();
            type = BoundCurve::kScale;
            return true;
        }
        if (name == "m_LocalRotation")
        {
            target = &transform.GetLocalRotationRef();
            type = BoundCurve::kRotation;
            return true;
        }
    }

    const TypeTree* tree = GetTypeTree(classID, component);
    const TypeTree* node = tree != nullptr ? FindTypeTreeChild(*tree, attribute) : nullptr;
    if (node == nullptr || node->m_ByteOffset < 0)
        return false;
    const std::string_view nodeType(node->m_Type.View());
    if (nodeType == "float")
        type = BoundCurve::kFloat;
    else if (nodeType == "bool" || (nodeType == "UInt8" && (node->m_MetaFlag & kShowAsCheckBox) != 0))
        type = BoundCurve::kBool;
    else
        return false;
    target = reinterpret_cast<char*>(&component) + node->m_ByteOffset;
    return true;
}

bool AnimationBinder::BindCurve(const CurveID& curve, Transform& root, BoundCurve& bound)
{
    bound = BoundCurve();
    Transform* transform = curve.path != nullptr && curve.path[0] != '\0' ? FindRelativeTransformWithPath(&root, curve.path) : &root;
    if (transform == nullptr)
        return false;
    GameObject* gameObject = transform->GetGameObjectPtr();
    if (gameObject == nullptr)
        return false;
    Component* component = curve.classID == ClassID(Transform) ? transform : gameObject->QueryComponentDerivedFrom(curve.classID);
    if (component == nullptr)
        return false;
    void* target = nullptr;
    UInt32 type = 0;
    if (!ResolveTarget(curve.classID, *component, curve.attribute, target, type))
        return false;
    bound.target = target;
    bound.type = type;
    bound.targetObject = component;
    bound.targetInstanceID = component->GetInstanceID();
    return true;
}
