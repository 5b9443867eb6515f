#pragma once
// AnimationBinder: turns an animated channel (a path below the animated object, a class ID, an
// attribute and, for scripts, a script) into an address that sampling writes to: the local
// position, rotation or scale of a transform, or a float or bool field of any component found
// through the serialized layout (type tree) of its class.
//
// The binder caches one type tree per class ID, generated on first use from an object of the
// class and kept until shutdown. A channel that cannot be bound (no transform at the path, no
// component of the class, no field of that name, a field of another type) is not an error: the
// result is false and the channel is simply not animated.
//
// BindCurve binds one channel (clip sampling onto a game object); BindCurves binds the whole
// channel set of an animation component at once, dropping what cannot be bound, sharing one
// bound-material entry per animated material slot and listing the top-most animated transforms.
//
// Material channels (class Material) bind to the game object's renderer: the attribute names a
// shader property, optionally after a material index ("[1]._MainTex.offset.y") and before a
// component ("_Color.a"); sampling writes the renderer's own instance of the material.
//
// Blend-shape channels ("blendShapeWeights[N]" of a skinned mesh renderer) go through the skinned
// mesh renderer's entry points and stay unbound while it is not in the program. Script channels
// bind to the script behaviour running the channel's script, and a float or bool field to its
// address inside the behaviour's managed instance (the script component's entry points; unbound
// without the scripting host).
//
// Main thread only.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class Component;
class GameObject;
class Transform;
class TypeTree;

struct CurveID
{
    const char* path = "";
    SInt32 classID = 0;
    const char* attribute = "";
    SInt32 scriptInstanceID = 0;
    SInt32 hash = 0;
};

struct BoundCurve
{
    enum Kind : UInt32
    {
        kUnbound = 0,
        kFloat = 1,
        kRotation = 2,
        kPosition = 3,
        kScale = 4,
        kBool = 5,
        kBlendShape = 6,
        kMaterialFloat = 7,
        kMaterialColor = 8,
        kMaterialVector = 10
    };

    SInt32 targetInstanceID = 0;
    void* target = nullptr;
    UInt32 type = 0;
    UInt32 activeStateMask = 0;
    Object* targetObject = nullptr;

    UInt32 GetKind() const { return type & 0xF; }
};

// One animated material slot: the material index on a renderer.
struct BoundMaterial
{
    SInt32 materialIndex = 0;
    Component* renderer = nullptr;
};

class AnimationBinder
{
public:
    AnimationBinder();
    ~AnimationBinder();

    // One attribute of one component; false (target and type 0) when no rule applies.
    bool ResolveTarget(int classID, Component& component, const char* attribute, void*& target, UInt32& type);
    // The channel below root; false when it cannot be bound.
    bool BindCurve(const CurveID& curve, Transform& root, BoundCurve& bound);
    // Every channel of `curves` (index i is channel i) below root. Channels that cannot be bound
    // are dropped and the rest renumbered in order: remap[i] is the new index of channel i, or -1.
    // Material channels share one bound-material entry per (renderer, material index); `affected`
    // receives the top-most animated transforms and `changeMask` their animated parts (1
    // position, 2 rotation, 8 scale).
    void BindCurves(const std::vector<CurveID>& curves, Transform& root, dynamic_array<BoundCurve>& bound,
        std::vector<BoundMaterial>& materials, std::vector<Transform*>& affected, int& changeMask, std::vector<int>& remap);

private:
    const TypeTree* GetTypeTree(int classID, Object& object);
    bool ResolveScriptField(Component& component, const char* attribute, void*& target, UInt32& type);
    Component* FindCurveComponent(const CurveID& curve, Transform& transform, GameObject& gameObject);

    std::map<int, std::unique_ptr<TypeTree>> m_TypeTrees;
};

AnimationBinder& GetAnimationBinder();

// Writes one material channel (type word of kind 7, 8 or 10) into the renderer's own instance of
// the material at materialIndex; nothing for an index outside the renderer's materials.
void WriteMaterialChannel(Component& renderer, SInt32 materialIndex, UInt32 type, float value);
// Writes one blend-shape channel (kind 6, the weight index in bits 4-27) of a skinned renderer.
void WriteBlendShapeChannel(Component& renderer, UInt32 type, float value);
