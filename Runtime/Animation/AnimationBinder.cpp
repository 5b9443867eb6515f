/*
 * Resolves animated channels to write targets in three steps: BindCurve walks the path to a
 * transform, FindCurveComponent picks a component there, and ResolveTarget turns the attribute
 * into a target and a packed type word. The word holds the kind in bits 0-3, a property ID or
 * weight index in bits 4-27 and a component in bits 28-31; the two Write functions unpack it, so
 * packing and unpacking must change together. BindCurves runs BindCurve per channel, then swaps
 * material indices for shared slots and closes the gaps left by failures. Type trees are cached
 * per class, script layouts never.
 */
#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationUpperServices.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Serialize/ObjectDataUtility.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>


// Defaulted here and not in the header, because destroying the map of unique_ptr<TypeTree> needs
// the complete TypeTree and the header only declares it.
AnimationBinder::AnimationBinder() = default;
AnimationBinder::~AnimationBinder() = default;

AnimationBinder& GetAnimationBinder()
{
    static AnimationBinder binder;
    return binder;
}

const TypeTree* AnimationBinder::GetTypeTree(int classID, Object& object)
{
    // operator[] adds an empty slot for a new class ID, and the reference lets the block below
    // fill it in place. The tree itself is on the heap, so the returned pointer stays good when
    // other classes are added later.
    std::unique_ptr<TypeTree>& cached = m_TypeTrees[classID];
    if (!cached)
    {
        cached = std::make_unique<TypeTree>();
        // The first object seen supplies the layout for its whole class. ResolveTarget therefore
        // reads only names, types and byte offsets from a cached tree; a direct pointer in it
        // would belong to that first object.
        BuildTypeTree(object, *cached);
    }
    return cached.get();
}

namespace
{
// The digits of a decimal int (an optional '-' first) up to `end`; false for no digits, another
// character or a value that does not fit an int.
bool ParseBoundedInt(const char* text, const char* end, int& value)
{
    const bool negative = text < end && *text == '-';
    const char* p = negative ? text + 1 : text;
    // Refuses both an empty range, as in "[]", and a lone minus sign.
    if (p == end)
        return false;
    long long magnitude = 0;
    for (; p < end; ++p)
    {
        if (*p < '0' || *p > '9')
            return false;
        magnitude = magnitude * 10 + (*p - '0');
        // Testing after every digit keeps the magnitude at INT_MAX or less before the next
        // multiplication, so the long long cannot overflow however long the digit string is.
        if (magnitude > INT_MAX)
            return false;
    }
    value = int(negative ? -magnitude : magnitude);
    return true;
}

// "blendShapeWeights[N]" of a skinned mesh renderer: kind 6 with N in bits 4-27. False (after a
// message for an index beyond the renderer's weights) when the attribute does not name one.
bool ResolveBlendShape(Component& renderer, const char* attribute, void*& target, UInt32& type)
{
    static const char kPrefix[] = "blendShapeWeights[";
    if (std::strncmp(attribute, kPrefix, sizeof(kPrefix) - 1) != 0)
        return false;
    const char* open = std::strchr(attribute, '[');
    const char* close = std::strchr(attribute, ']');
    int index = 0;
    if (close == nullptr || close < open || !ParseBoundedInt(open + 1, close, index))
        return false;
    // Blend shapes belong to the skinned mesh renderer.
    auto getWeightCount = ANIMATION_UPPER_SERVICE(getBlendShapeWeightCount);
    if (getWeightCount == nullptr)
        return false;
    const int count = getWeightCount(renderer);
    GameObject* gameObject = renderer.GetGameObjectPtr();
    const char* rendererName = gameObject != nullptr ? gameObject->GetName() : "";
    // Valid indices run from 0 to count - 1, so an index equal to count is refused too.
    if (index >= count)
    {
        ErrorStringObject(FormatString("BlendShape curve index (%d) on AnimationClip is higher than total BlendShape count (%d) on renderer '%s'",
                              index, count, rendererName).c_str(), &renderer);
        return false;
    }
    // The unsigned cast turns a negative index into a huge value, so "blendShapeWeights[-1]"
    // passes the test above but stops here.
    if (UInt32(index) >= 0x10000000u)
    {
        ErrorStringObject(FormatString("BlendShape curve index (%d) on AnimationClip is higher than total supported BlendShape count (%d) on renderer '%s'",
                              index, 0x10000000, rendererName).c_str(), &renderer);
        return false;
    }
    // Both outputs are written only on success, so after a false result ResolveTarget can go on to
    // its other rules with clean values. "blendShapeWeights[12]" gives type 6 | 12 << 4 = 0xC6.
    target = &renderer;
    type = BoundCurve::kBlendShape | (UInt32(index) << 4);
    return true;
}

// A material attribute: "<property>", "<property>.<component>", "[<index>].<property>..." with
// the component r/g/b/a or x/y/z/w of a colour, or the scale (x, y) or offset (x, y) of a
// texture. False for anything else, an index that does not fit an int among them.
bool ParseMaterialAttribute(const char* attribute, SInt32& materialIndex, UInt32& type)
{
    const char* name = attribute;
    // Without a "[index]." prefix the channel addresses material 0.
    materialIndex = 0;
    if (attribute[0] == '[')
    {
        const char* close = std::strchr(attribute, ']');
        const char* dot = close != nullptr ? std::strchr(close, '.') : nullptr;
        if (dot == nullptr || !ParseBoundedInt(attribute + 1, close, materialIndex))
            return false;
        name = dot + 1;
    }
    // The search starts after the index prefix, so this dot separates property from component. In
    // "[1]._MainTex.offset.y" the name is "_MainTex" and the suffix is "offset.y".
    const char* dot = std::strchr(name, '.');
    const std::size_t nameLength = dot != nullptr ? std::size_t(dot - name) : std::strlen(name);
    if (nameLength == 0)
        return false;
    UInt32 kind = BoundCurve::kMaterialFloat;
    UInt32 component = 0;
    if (dot != nullptr)
    {
        const char* suffix = dot + 1;
        const char last = attribute[std::strlen(attribute) - 1];
        kind = BoundCurve::kMaterialColor;
        switch (suffix[0])
        {
            case 'r':
                // Here 'r' has to stand alone, so a longer suffix that merely begins with r is not
                // taken for the red component.
                if (suffix[1] != '\0')
                    return false;
                component = 0;
                break;
            case 'x': component = 0; break;
            case 'g': case 'y': component = 1; break;
            case 'b': case 'z': component = 2; break;
            case 'a': case 'w': component = 3; break;
            // Scale and offset share one four-component vector: scale x and y are components 0 and
            // 1, offset x and y are 2 and 3. The last character of the attribute picks the axis,
            // so "_MainTex.offset.y" gives 3.
            case 's':
                kind = BoundCurve::kMaterialVector;
                component = last == 'x' ? 0 : 1;
                break;
            case 'o':
                kind = BoundCurve::kMaterialVector;
                component = last == 'x' ? 2 : 3;
                break;
            default: return false;
        }
    }
    // Property names belong to the shaders: without them no material channel binds.
    auto intern = ANIMATION_UPPER_SERVICE(internPropertyName);
    if (intern == nullptr)
        return false;
    // The name is copied because the property is only a slice of the attribute, and the call needs
    // a terminated string.
    const std::int32_t id = intern(std::string(name, nameLength).c_str());
    // The type word holds 24 bits of property ID: tagged built-in names do not fit.
    if (id < 0 || UInt32(id) > 0x00FFFFFFu)
        return false;
    // For "_Color.g" with a property ID of 5 this gives 8 | 5 << 4 | 1 << 28 = 0x10000058. The
    // material index has no room in the word and travels separately.
    type = kind | (UInt32(id) << 4) | (component << 28);
    return true;
}
}

void WriteBlendShapeChannel(Component& renderer, UInt32 type, float value)
{
    if (auto setWeight = ANIMATION_UPPER_SERVICE(setBlendShapeWeight))
        setWeight(renderer, int((type >> 4) & 0x00FFFFFFu), value);
}

void WriteMaterialChannel(Component& renderer, SInt32 materialIndex, UInt32 type, float value)
{
    auto setMaterialValue = ANIMATION_UPPER_SERVICE(setMaterialInstanceValue);
    if (setMaterialValue == nullptr)
        return;
    int valueKind = -1;
    switch (type & 0xF)
    {
        case BoundCurve::kMaterialFloat: valueKind = kAnimatedMaterialFloat; break;
        case BoundCurve::kMaterialColor: valueKind = kAnimatedMaterialColorComponent; break;
        case BoundCurve::kMaterialVector: valueKind = kAnimatedMaterialVectorComponent; break;
        default: return;
    }
    // Undoes the packing of ParseMaterialAttribute: 0x10000058 gives property ID 5 and component
    // 1. The type is unsigned, so the shift by 28 brings in no sign bits.
    setMaterialValue(renderer, materialIndex, valueKind, std::int32_t((type >> 4) & 0x00FFFFFFu), int(type >> 28), value);
}

namespace
{
// The kind of a field node that sampling can write: float, or bool (also a checkbox byte).
UInt32 FieldKindOfNode(const TypeTree& node)
{
    const std::string_view nodeType(node.m_Type.View());
    if (nodeType == "float")
        return BoundCurve::kFloat;
    // A byte counts as a bool only when it is flagged as a checkbox; a plain UInt8 field holds a
    // number and stays unbound.
    if (nodeType == "bool" || (nodeType == "UInt8" && (node.m_MetaFlag & kShowAsCheckBox) != 0))
        return BoundCurve::kBool;
    return BoundCurve::kUnbound;
}
}

bool AnimationBinder::ResolveTarget(int classID, Component& component, const char* attribute, void*& target, UInt32& type)
{
    target = nullptr;
    type = BoundCurve::kUnbound;
    if (attribute == nullptr)
        return false;
    // Must come before the component rules: for this class ID the component passed in is a
    // renderer, not an object of the class named by classID.
    if (classID == ClassID(Material))
    {
        SInt32 materialIndex = 0;
        if (!ParseMaterialAttribute(attribute, materialIndex, type))
            return false;
        // The target carries the material index itself, not an address. Index 0 makes it null on a
        // successful bind, so callers must judge by the result or the kind, never by a null
        // target.
        target = reinterpret_cast<void*>(std::intptr_t(materialIndex));
        return true;
    }
    // A false result does not end the search: the renderer's ordinary float and bool fields are
    // still looked up in the type tree below.
    if (classID == ClassID(SkinnedMeshRenderer) && ResolveBlendShape(component, attribute, target, type))
        return true;
    if (classID == ClassID(MonoBehaviour))
        return ResolveScriptField(component, attribute, target, type);

    // These three are handled by name because they are whole vectors or a quaternion, which
    // FieldKindOfNode does not accept. Another transform attribute falls through to the type tree.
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
    // A negative offset gives no position inside the object, so there would be no address to write
    // to.
    if (node == nullptr || node->m_ByteOffset < 0)
        return false;
    type = FieldKindOfNode(*node);
    if (type == BoundCurve::kUnbound)
        return false;
    // The offset comes from the class layout, so it is added to this component and not to the
    // object the tree was built from.
    target = reinterpret_cast<char*>(&component) + node->m_ByteOffset;
    return true;
}

// A script's fields live in its managed instance: the layout is generated from the instance each
// time (its fields depend on the script, not the class ID), and a field binds to its address
// inside that instance.
bool AnimationBinder::ResolveScriptField(Component& component, const char* attribute, void*& target, UInt32& type)
{
    const char* instance = nullptr;
    std::size_t instanceSize = 0;
    if (!MonoBehaviourGetInstanceMemory(component, &instance, &instanceSize))
        return false;
    TypeTree tree;
    BuildTypeTree(component, tree);
    const TypeTree* node = FindTypeTreeChild(tree, attribute);
    if (node == nullptr)
        return false;
    const char* address = static_cast<const char*>(node->m_DirectPtr);
    // Accepts only addresses inside the managed instance, from its first byte up to but not
    // including its end. A field found elsewhere is taken as part of the component itself and
    // located by its byte offset.
    if (address == nullptr || address < instance || std::size_t(address - instance) >= instanceSize)
    {
        if (node->m_ByteOffset < 0)
            return false;
        address = reinterpret_cast<const char*>(&component) + node->m_ByteOffset;
    }
    const UInt32 kind = FieldKindOfNode(*node);
    if (kind == BoundCurve::kUnbound)
        return false;
    // Points into the instance or the component, not into the local tree, so it remains usable
    // after the tree is destroyed on return.
    target = const_cast<char*>(address);
    type = kind;
    return true;
}

// The game object's component for the curve: its transform, its renderer for material channels,
// the script behaviour running the curve's script for script channels, else the first of the
// curve's class.
Component* AnimationBinder::FindCurveComponent(const CurveID& curve, Transform& transform, GameObject& gameObject)
{
    if (curve.classID == ClassID(Transform))
        return &transform;
    if (curve.classID == ClassID(MonoBehaviour))
    {
        // A channel without a script matches nothing, rather than a behaviour that happens to
        // report script ID 0.
        if (curve.scriptInstanceID == 0)
            return nullptr;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            if (gameObject.GetComponentClassIDAtIndex(i) != ClassID(MonoBehaviour))
                continue;
            Component* script = gameObject.GetComponentPtrAtIndex(i);
            if (script != nullptr && MonoBehaviourGetScriptInstanceID(*script) == curve.scriptInstanceID)
                return script;
        }
        return nullptr;
    }
    // A material is not a component, so the channel looks for any component derived from Renderer;
    // ResolveTarget still receives the material class ID.
    const int componentClass = curve.classID == ClassID(Material) ? ClassID(Renderer) : curve.classID;
    return gameObject.QueryComponentDerivedFrom(componentClass);
}

bool AnimationBinder::BindCurve(const CurveID& curve, Transform& root, BoundCurve& bound)
{
    // Reset first, so a false result leaves an unbound entry and nothing from an earlier binding.
    bound = BoundCurve();
    Transform* transform = curve.path != nullptr && curve.path[0] != '\0' ? FindRelativeTransformWithPath(&root, curve.path) : &root;
    if (transform == nullptr)
        return false;
    GameObject* gameObject = transform->GetGameObjectPtr();
    if (gameObject == nullptr)
        return false;
    Component* component = FindCurveComponent(curve, *transform, *gameObject);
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
        // Stopping here keeps the list free of nested entries: if a parent and its child are both
        // animated, only the parent is listed.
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
            // The downcast holds because FindCurveComponent returns the transform itself for this
            // class ID. Several channels of one transform collapse into a single mark.
            marked.insert(static_cast<Transform*>(static_cast<Component*>(entry.targetObject)));
            if (StartsWith(curve.attribute, "m_LocalRotation"))
                changeMask |= 2;
            else if (StartsWith(curve.attribute, "m_LocalPosition"))
                changeMask |= 1;
            else if (StartsWith(curve.attribute, "m_LocalScale"))
                changeMask |= 8;
        }
        // Relies on the enum order: the material kinds are the highest values, so blend shapes (6)
        // keep their renderer as target.
        if (entry.GetKind() >= BoundCurve::kMaterialFloat)
        {
            const SInt32 materialIndex = SInt32(reinterpret_cast<std::intptr_t>(entry.target));
            Component* renderer = static_cast<Component*>(entry.targetObject);
            std::size_t slot = 0;
            while (slot < materials.size() && !(materials[slot].materialIndex == materialIndex && materials[slot].renderer == renderer))
                ++slot;
            if (slot == materials.size())
                materials.push_back(BoundMaterial{materialIndex, renderer});
            // From here on the target of a material channel is an index into materials instead of
            // a material index. Channels such as "_Color.r" and "_Color.g" on the same renderer
            // and material get the same slot.
            entry.target = reinterpret_cast<void*>(std::intptr_t(slot));
        }
    }

    int next = 0;
    for (std::size_t i = 0; i < bound.size(); ++i)
    {
        if (bound[i].GetKind() == BoundCurve::kUnbound)
            continue;
        // If channel 1 of four fails, remap becomes 0, -1, 1, 2. Because next never exceeds i,
        // moving an entry down cannot overwrite one that has not been read yet.
        remap[i] = next;
        if (std::size_t(next) != i)
            bound[std::size_t(next)] = bound[i];
        ++next;
    }
    // This only ever shrinks the array, so no uninitialised entry becomes visible.
    if (removedAny)
        bound.resize_uninitialized(std::size_t(next));
    if (bound.empty())
        return;
    CollectTopMostMarked(root, marked, affected);
}
