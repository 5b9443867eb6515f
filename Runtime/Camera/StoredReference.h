#pragma once
// A stored object reference to a class whose code this library cannot see (render textures,
// occlusion portals, shaders): kept as the instance ID, written as "PPtr<Class>" with its
// m_FileID and m_PathID, and resolved to the live object only when that object is of the class.
//
// The alternative, PPtr<T> itself, needs T's definition wherever the reference is stored or
// resolved; these owners live in other libraries or are not built yet.

#include "Runtime/BaseClasses/BaseObject.h"

template<int kClassID>
struct StoredReference
{
    SInt32 instanceID = 0;

    SInt32 GetInstanceID() const { return instanceID; }
    void SetInstanceID(SInt32 id) { instanceID = id; }
    // The live object of that ID when it is of the class (or derives from it), else null; never loads.
    Object* Resolve() const
    {
        Object* object = Object::IDToPointerNoLock(instanceID);
        return object != nullptr && object->IsDerivedFrom(kClassID) ? object : nullptr;
    }
    static const char* GetTypeString();
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.TransferPPtr(*this); }
};

template<> inline const char* StoredReference<ClassID(RenderTexture)>::GetTypeString() { return "PPtr<RenderTexture>"; }
template<> inline const char* StoredReference<ClassID(Shader)>::GetTypeString() { return "PPtr<Shader>"; }
template<> inline const char* StoredReference<41>::GetTypeString() { return "PPtr<OcclusionPortal>"; }

typedef StoredReference<ClassID(RenderTexture)> RenderTextureReference;
typedef StoredReference<ClassID(Shader)> ShaderReference;
typedef StoredReference<41> OcclusionPortalReference;
