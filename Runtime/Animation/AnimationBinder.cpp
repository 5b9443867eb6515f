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
#include <unordered_set>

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

namespace
{
bool StartsWith(const char* text, const char* prefix)
{
    return text != nullptr && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Depth first from root; a marked transform is listed and its descendants are not visited.
void CollectTopMostMarked(Transform& transform, const std::unordered_set<Transform*>& marked, std::vector<Transform*>& out)
{
    if (marked.count(&transform) != 0)
    {
        out.push_back(&transform);
        return;
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            CollectTopMostMarked(*child, marked, out);
}
}

void AnimationBinder::BindCurves(const std::vector<CurveID>& curves, Transform& root, dynamic_array<BoundCurve>& bound,
    std::vector<BoundMaterial>& materials, std::vector<Transform*>& affected, int& changeMask, std::vector<int>& remap)
{
    bound.clear();
    bound.resize_initialized(curves.size(), BoundCurve());
    affected.clear();
    changeMask = 0;
    remap.assign(curves.size(), -1);
    // The animated transforms of this binding (the marks live only as long as the call).
    std::unordered_set<Transform*> marked;

    bool removedAny = false;
    for (std::size_t i = 0; i < curves.size(); ++i)
    {
        const CurveID& curve = curves[i];
        BoundCurve& entry = bound[i];
        if (!BindCurve(curve, root, entry))
        {
            entry = BoundCurve();
            removedAny = true;
            continue;
        }
        if (curve.classID == ClassID(Transform))
        {
            marked.insert(static_cast<Transform*>(static_cast<Component*>(entry.targetObject)));
            if (StartsWith(curve.attribute, "m_LocalRotation"))
                changeMask |= 2;
            else if (StartsWith(curve.attribute, "m_LocalPosition"))
                changeMask |= 1;
            else if (StartsWith(curve.attribute, "m_LocalScale"))
                changeMask |= 8;
        }
        if (entry.GetKind() >= BoundCurve::kMaterialFloat)
        {
            const SInt32 materialIndex = SInt32(reinterpret_cast<std::intptr_t>(entry.target));
            Component* renderer = static_cast<Component*>(entry.targetObject);
            std::size_t slot = 0;
            while (slot < materials.size() && !(materials[slot].materialIndex == materialIndex && materials[slot].renderer == renderer))
                ++slot;
            if (slot == materials.size())
                materials.push_back(BoundMaterial{materialIndex, renderer});
            entry.target = reinterpret_cast<void*>(std::intptr_t(slot));
        }
    }

    int next = 0;
    for (std::size_t i = 0; i < bound.size(); ++i)
    {
        if (bound[i].GetKind() == BoundCurve::kUnbound)
            continue;
        remap[i] = next;
        if (std::size_t(next) != i)
            bound[std::size_t(next)] = bound[i];
        ++next;
    }
    if (removedAny)
        bound.resize_uninitialized(std::size_t(next));
    if (bound.empty())
        return;
    CollectTopMostMarked(root, marked, affected);
}
