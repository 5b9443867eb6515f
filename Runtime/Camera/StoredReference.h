#pragma once
// Stored references to classes whose code this library cannot see (render textures, occlusion
// portals, shaders): kept as the instance ID and written as "PPtr<Class>" with the engine's one
// StoredReference form, resolved to the live object only when that object is of the class.
//
// The alternative, PPtr<T> itself, needs T's definition wherever the reference is stored or
// resolved; these owners live in other libraries or are not built yet.

#include "Runtime/Animation/AnimationClipCurves.h"
#include "Runtime/BaseClasses/BaseObject.h"

namespace RenderingTypeNames
{
inline const char* const kRenderTextureReference = "PPtr<RenderTexture>";
inline const char* const kShaderReference = "PPtr<Shader>";
inline const char* const kOcclusionPortalReference = "PPtr<OcclusionPortal>";
}

typedef StoredReference<RenderingTypeNames::kRenderTextureReference> RenderTextureReference;
typedef StoredReference<RenderingTypeNames::kShaderReference> ShaderReference;
typedef StoredReference<RenderingTypeNames::kOcclusionPortalReference> OcclusionPortalReference;

// The live object of the instance ID when it is of the class (or derives from it), else null;
// never loads.
inline Object* ResolveLiveObjectOfClass(SInt32 instanceID, int classID)
{
    Object* object = Object::IDToPointerNoLock(instanceID);
    return object != nullptr && object->IsDerivedFrom(classID) ? object : nullptr;
}
