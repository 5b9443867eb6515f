// Internal calls of OrvelEngine.SkinnedMeshRenderer: every call forwards to the renderer's
// functions. Objects cross as instance IDs: a destroyed bone reads back as null
// in its slot, and a wrapper that is not a transform or a mesh is none.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
    // Returns a reference because the lookup raises instead of yielding null, so callers need no
    // null test. It is typed as Component since that is what the SkinnedMeshRenderer functions
    // take. Callers resolve it first, before they touch other arguments.
    Component& Self(MonoObject* self) { return *WrapperToNativeOrRaise<Component>(self); }
}

static MonoArray* SkinnedMeshRenderer_Get_Custom_PropBones(MonoObject* self)
{
    Component& renderer = Self(self);
    MonoManager* manager = GetMonoManagerPtr();
    // Without a manager there is no managed class to type the array with, so the script gets null
    // here, not an empty array.
    if (manager == nullptr)
        return nullptr;
    // Read once: the same count sizes the array and bounds the loop, so no index can pass the
    // array's end.
    const int count = SkinnedMeshRendererGetBoneCount(renderer);
    MonoArray* bones = NewManagedArray(manager->GetManagedClassForClassID(ClassID(Transform)), std::size_t(count));
    if (bones == nullptr)
        return nullptr;
    // Bone i goes to slot i, and an empty slot is kept, not skipped, so indices still match the
    // renderer's. mono_array_setref stores through the collector's write barrier, which a plain
    // assignment would bypass.
    for (int i = 0; i < count; ++i)
        mono_array_setref(bones, i, ManagedWrapperForInstanceID(SkinnedMeshRendererGetBoneInstanceID(renderer, i)));
    return bones;
}

// Replaces the whole bone list. A null array counts as length 0 and so does the same as an empty
// one.
static void SkinnedMeshRenderer_Set_Custom_PropBones(MonoObject* self, MonoArray* value)
{
    Component& renderer = Self(self);
    const std::uintptr_t length = value != nullptr ? mono_array_length(value) : 0;
    std::vector<int> ids(length);
    // One ID per element, in order, with nothing dropped: an array of A, null, B passes three IDs,
    // and B stays at index 2.
    for (std::uintptr_t i = 0; i < length; ++i)
        ids[i] = WrapperInstanceID(mono_array_get(value, MonoObject*, i));
    // The IDs live in a local vector that is gone on return, so the pointer is good only during
    // this call. For an empty list data() may be null, and the count of 0 is what says so.
    SkinnedMeshRendererSetBones(renderer, ids.data(), int(ids.size()));
}

static MonoObject* SkinnedMeshRenderer_Get_Custom_PropRootBone(MonoObject* self)
{
    Component& renderer = Self(self);
    // The renderer holds an ID, not a pointer, so the wrapper is looked up anew on each read.
    return ManagedWrapperForInstanceID(SkinnedMeshRendererGetRootBone(renderer));
}

static void SkinnedMeshRenderer_Set_Custom_PropRootBone(MonoObject* self, MonoObject* value)
{
    Component& renderer = Self(self);
    // Only self raises when null; the new root bone is passed on as an ID without a check here.
    SkinnedMeshRendererSetRootBone(renderer, WrapperInstanceID(value));
}

static SInt32 SkinnedMeshRenderer_Get_Custom_PropQuality(MonoObject* self)
{
    Component& renderer = Self(self);
    return SkinnedMeshRendererGetQuality(renderer);
}

static void SkinnedMeshRenderer_Set_Custom_PropQuality(MonoObject* self, SInt32 value)
{
    Component& renderer = Self(self);
    // The number goes through as it came; no range is enforced at this level.
    SkinnedMeshRendererSetQuality(renderer, value);
}

static MonoObject* SkinnedMeshRenderer_Get_Custom_PropSharedMesh(MonoObject* self)
{
    Component& renderer = Self(self);
    return ManagedWrapperForInstanceID(SkinnedMeshRendererGetSharedMesh(renderer));
}

static void SkinnedMeshRenderer_Set_Custom_PropSharedMesh(MonoObject* self, MonoObject* value)
{
    Component& renderer = Self(self);
    // As with the root bone, the mesh is reduced to its ID, so no native pointer to it is passed
    // on.
    SkinnedMeshRendererSetSharedMesh(renderer, WrapperInstanceID(value));
}

static ScriptingBool SkinnedMeshRenderer_Get_Custom_PropUpdateWhenOffscreen(MonoObject* self)
{
    Component& renderer = Self(self);
    // Brings the answer down to exactly 1 or 0 for the managed side.
    return SkinnedMeshRendererGetUpdateWhenOffscreen(renderer) ? 1 : 0;
}

static void SkinnedMeshRenderer_Set_Custom_PropUpdateWhenOffscreen(MonoObject* self, ScriptingBool value)
{
    Component& renderer = Self(self);
    SkinnedMeshRendererSetUpdateWhenOffscreen(renderer, value != 0);
}

// The box is returned through a pointer supplied by the managed caller, not as a return value.
static void SkinnedMeshRenderer_CUSTOM_INTERNAL_get_localBounds(MonoObject* self, AABB* value)
{
    Component& renderer = Self(self);
    *value = AABB::zero;
    // The caller's box was zeroed just above, so it holds a defined value even where the getter
    // writes nothing.
    SkinnedMeshRendererGetLocalBounds(renderer, *value);
}

// The box is read through the pointer straight away, so value must point to a valid AABB.
static void SkinnedMeshRenderer_CUSTOM_INTERNAL_set_localBounds(MonoObject* self, AABB* value)
{
    Component& renderer = Self(self);
    SkinnedMeshRendererSetLocalBounds(renderer, *value);
}

static void SkinnedMeshRenderer_CUSTOM_BakeMesh(MonoObject* self, MonoObject* mesh)
{
    Component& renderer = Self(self);
    // The mesh argument is not tested here; a null one does not raise the way a null renderer
    // does.
    SkinnedMeshRendererBakeMesh(renderer, WrapperInstanceID(mesh));
}

// Mono finds an internal call by its full managed name, so each text must match the script
// declaration exactly; properties appear under their get_ and set_ accessor names.
static const InternalCallEntry kOrvelEngineSkinnedMeshRenderer_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.SkinnedMeshRenderer::get_bones", SkinnedMeshRenderer_Get_Custom_PropBones),
    ORVEL_INTERNAL_CALL("OrvelEngine.SkinnedMeshRenderer::set_bones", SkinnedMeshRenderer_Set_Custom_PropBones),
    ORVEL_INTERNAL_CALL("OrvelEngine.SkinnedMeshRenderer::get_rootBone", SkinnedMeshRenderer_Get_Custom_PropRootBone),
    ORVEL_INTERNAL_CALL("OrvelEngine.SkinnedMeshRenderer::set_rootBone", SkinnedMeshRenderer_Set_Custom_PropRootBone),
    ORVEL_INTERNAL_CALL("OrvelEngine.SkinnedMeshRenderer::get_quality", SkinnedMeshRenderer_Get_Custom_PropQuality),
    ORVEL_INTERNAL_CALL("OrvelEngine.SkinnedMeshRenderer::set_quality", SkinnedMeshRenderer_Set_Custom_PropQuality),
    ORVEL_INTERNAL_CALL("OrvelEngine.SkinnedMeshRenderer::get_sharedMesh", SkinnedMeshRenderer_Get_Custom_PropSharedMesh),
    ORVEL_INTERNAL_CALL("OrvelEngine.SkinnedMeshRenderer::set_sharedMesh", SkinnedMeshRenderer_Set_Custom_PropSharedMesh),
    ORVEL_INTERNAL_CALL("OrvelEngine.SkinnedMeshRenderer::get_updateWhenOffscreen", SkinnedMeshRenderer_Get_Custom_PropUpdateWhenOffscreen),
    ORVEL_INTERNAL_CALL("OrvelEngine.SkinnedMeshRenderer::set_updateWhenOffscreen", SkinnedMeshRenderer_Set_Custom_PropUpdateWhenOffscreen),
    ORVEL_INTERNAL_CALL("OrvelEngine.SkinnedMeshRenderer::INTERNAL_get_localBounds", SkinnedMeshRenderer_CUSTOM_INTERNAL_get_localBounds),
    ORVEL_INTERNAL_CALL("OrvelEngine.SkinnedMeshRenderer::INTERNAL_set_localBounds", SkinnedMeshRenderer_CUSTOM_INTERNAL_set_localBounds),
    ORVEL_INTERNAL_CALL("OrvelEngine.SkinnedMeshRenderer::BakeMesh", SkinnedMeshRenderer_CUSTOM_BakeMesh),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineSkinnedMeshRenderer, kOrvelEngineSkinnedMeshRenderer_Calls);
