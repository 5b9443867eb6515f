// Internal calls of the rendering classes scripts hold (the graphics group): OrvelEngine.MeshFilter,
// Mesh, Material, Renderer, Texture, Texture2D, GL, Camera, Display, Gradient, Gizmos, the GUI
// elements and Screen (and the texture of a finished WWW). They convert and forward to the engine's
// objects; the rules themselves live there.
//
// Meshes, materials and renderers: every rule about what a mesh may hold, which messages a refusal
// logs or what a material copy is lives with the mesh, the material and the renderer. What is decided here is only how values cross:
// - Channel arrays are read through the mesh's own conversion (a half-float or byte channel comes
//   out as floats), into a native buffer first; the managed array is then allocated at exactly the
//   size that was copied, so a mesh whose streams hold fewer elements than its vertex count can
//   never make the copy run past either end.
// - Arrays handed in cross as (first element, length); null is an empty range.
// - A null property name is no property (ID -1): setters change nothing and getters answer black
//   or null without asking the material, so -1 never reaches a property table.
// The calls of SkinnedMeshRenderer and Mesh.CombineMeshes are declared by the engine API but bound
// by the skinning and combining code when it is built (they are on the waiting list until then).
//
// Textures, cameras, displays and gradients:
//
// Textures and cameras are engine objects (a dead wrapper raises the empty NullReferenceException).
// A Gradient is a value wrapper owning its native gradient: Init makes it and records it as made
// here, Cleanup (from the finaliser thread) takes the pointer out of the wrapper in one exchange and
// frees the gradient on the main thread's release queue, and only a gradient Init made, once.
//
// A display crosses as the pointer-sized handle the engine handed to OrvelEngine.Display; the
// display manager looks it up among its live connections before touching it, and a handle it does
// not know answers zeros with a logged error. The shell above owns the display manager and reaches
// it through the table it installs (ScriptingShellServices.h; a program without the shell has no
// display).
//
// Script numbers that size an allocation (a pixel block) or name a GL object (a native texture)
// are checked before anything is allocated or created (TextureBindingChecks.h).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/ScriptingShellServices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Meshes/MeshScriptInterface.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingValueTypeLayouts.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/TextureBindingChecks.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    // Booleans cross between Mono and native code as one byte. Incoming flags are therefore tested
    // against zero, and outgoing C++ bools are turned into 1 or 0.
    typedef std::uint8_t ScriptingBool;

    // The Self helpers turn a script's wrapper into a reference, raising instead of returning when
    // there is no live object behind it. Callers can use the result without a null test, and they
    // call the helper before other work so that a raise leaves nothing half done.
    Mesh& SelfMesh(MonoObject* self) { return *WrapperToNativeOrRaise<Mesh>(self); }
    // The owners test the class of what they are handed.
    Component& SelfFilter(MonoObject* self) { return *WrapperToNativeOrRaise<Component>(self); }
    Component& SelfRenderer(MonoObject* self) { return *WrapperToNativeOrRaise<Component>(self); }
    // A material is handled here as a plain Object. The Material functions called below take that
    // type.
    Object& SelfMaterial(MonoObject* self) { return *WrapperToNativeOrRaise<Object>(self); }

    // Answers null while no MonoManager exists. Callers have to test for that before they read a
    // class from it.
    const CommonScriptingClasses* Common()
    {
        MonoManager* manager = GetMonoManagerPtr();
        return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
    }

    // A new managed array of exactly the native elements, copied as blocks (the element records
    // have the engine's layout, checked when the assemblies load). Null only when the element
    // class is missing from the loaded engine API.
    template<class T>
    MonoArray* ArrayOf(MonoClass* elementClass, const T* elements, std::size_t count)
    {
        // The class is tested before allocating, since an array cannot be made without its element
        // class. The script then receives null, which is different from the empty array it gets
        // for zero elements.
        if (elementClass == nullptr)
            return nullptr;
        // A count of zero still allocates, so a script can read Length on the result without a
        // null test.
        MonoArray* array = NewManagedArray(elementClass, count);
        // With zero elements there may be no source pointer at all (an empty vector's data() may
        // be null) and no element 0 to address, so the copy is skipped. A raw block copy bypasses
        // the garbage collector's write barrier. T must therefore be a plain value record without
        // managed references; arrays of objects are filled with mono_array_setref, as in the
        // camera list below.
        if (array != nullptr && count > 0)
            std::memcpy(mono_array_addr_with_size(array, int(sizeof(T)), 0), elements, sizeof(T) * count);
        return array;
    }

    // The vector form used by the channel and index getters. The vector's size is the one source
    // of both the allocation and the copy length.
    template<class T>
    MonoArray* ArrayOf(MonoClass* elementClass, const std::vector<T>& elements)
    {
        return ArrayOf(elementClass, elements.data(), elements.size());
    }

    // A script array as a native range: its first element and its length; null is empty.
    template<class T>
    struct ArrayRange
    {
        // Points straight into the managed array and owns nothing, so a range is meant for the
        // duration of one call. It stays null for a null array and for an empty one.
        const T* data = nullptr;
        // Counts elements, not bytes or components: an array of three Vector3 values gives 3, not
        // 9.
        std::uint32_t count = 0;
    };

    // Null and zero-length arrays both come out as (null, 0), so the mesh setters cannot tell them
    // apart and need no separate null case.
    template<class T>
    ArrayRange<T> RangeOf(MonoArray* array)
    {
        ArrayRange<T> range;
        if (array == nullptr)
            return range;
        const std::uintptr_t length = mono_array_length(array);
        // Leaves before the address of element 0 is taken, because an empty array has no such
        // element.
        if (length == 0)
            return range;
        range.data = reinterpret_cast<const T*>(mono_array_addr_with_size(array, int(sizeof(T)), 0));
        // Limits the length before narrowing it. Where lengths are 64 bits wide, a length of
        // 4294967296 would otherwise narrow to 0; here it becomes 4294967295. Where uintptr_t is
        // 32 bits wide the limit changes nothing.
        range.count = std::uint32_t(std::min<std::uintptr_t>(length, UINT32_MAX));
        return range;
    }

    // The int class comes from Mono itself, not from the engine's common classes, so index arrays
    // can be made even when Common() answers null.
    MonoClass* Int32Class() { return mono_get_int32_class(); }

    // The shader property ID of a script's name; -1 for null.
    std::int32_t ManagedStringToPropertyID(MonoString* name)
    {
        // A null name must not reach the string conversion or the intern table. Callers compare
        // the answer with kNoName before they touch the material.
        if (name == nullptr)
            return FastPropertyName::kNoName;
        // The temporary string lives until the end of this statement, so the character pointer is
        // valid during the intern call and no longer.
        return FastPropertyNameIntern(ManagedStringToStdString(name).c_str());
    }

    // May be null. The Screen calls below fetch it on each call and test it, and nothing here
    // keeps the pointer.
    ScreenManager* Screen() { return GetScreenManagerPtr(); }
}

// --- MeshFilter ---------------------------------------------------------------------------------

static MonoObject* MeshFilter_Get_Custom_PropSharedMesh(MonoObject* self)
{
    // The filter is resolved first, so a dead wrapper raises before the mesh ID is looked up.
    Component& filter = SelfFilter(self);
    return ManagedWrapperForInstanceID(MeshFilterGetSharedMeshInstanceID(filter));
}

// The mesh crosses as an instance ID, not as a pointer, matching the getter, which turns the
// stored ID back into a wrapper.
static void MeshFilter_Set_Custom_PropSharedMesh(MonoObject* self, MonoObject* mesh)
{
    Component& filter = SelfFilter(self);
    MeshFilterSetSharedMesh(filter, WrapperInstanceID(mesh));
}

// --- Mesh ---------------------------------------------------------------------------------------

static void Mesh_CUSTOM_Internal_Create(MonoObject* mono)
{
    // The managed object already exists when this runs; the call gives it its native half. If no
    // mesh is created, nothing is attached and the managed object is left without one.
    if (Mesh* mesh = Mesh_Internal_Create())
        AttachManagedWrapper(mono, mesh);
}

// The flag passes through as a bool. What is kept of the vertex layout is decided by Mesh_Clear.
static void Mesh_CUSTOM_Clear(MonoObject* self, ScriptingBool keepVertexLayout)
{
    Mesh_Clear(SelfMesh(self), keepVertexLayout != 0);
}

// Both queries answer exactly 1 or 0, the form managed code expects in a one-byte boolean.
static ScriptingBool Mesh_Get_Custom_PropIsReadable(MonoObject* self) { return Mesh_get_isReadable(SelfMesh(self)) ? 1 : 0; }
static ScriptingBool Mesh_Get_Custom_PropCanAccess(MonoObject* self) { return Mesh_get_canAccess(SelfMesh(self)) ? 1 : 0; }

namespace
{
    // A channel getter: the element class is taken before the mesh is asked (an unreadable mesh
    // still answers an empty array of the right type).
    template<class T>
    MonoArray* GetChannelArray(MonoObject* self, MonoClass* CommonScriptingClasses::*slot,
        void (*get)(const Mesh&, std::vector<T>&))
    {
        // Resolved before the buffer exists, so a dead wrapper raises with nothing to release.
        Mesh& mesh = SelfMesh(self);
        const CommonScriptingClasses* common = Common();
        // The slot is a pointer to a member of CommonScriptingClasses, which lets one template
        // serve each channel: passing the vector3 slot picks the Vector3 class out of the shared
        // record. The result is null when there is no manager or the class was not found.
        MonoClass* elementClass = common != nullptr ? common->*slot : nullptr;
        // The getter fills this buffer first, and its final size decides the managed array's
        // length. A mesh that adds nothing to it gives an array of length 0.
        std::vector<T> values;
        get(mesh, values);
        // A missing element class ends here as a null array; the values already read are dropped
        // with the vector.
        return ArrayOf(elementClass, values);
    }

    // The write side of the channel template. T must match the managed element type of the array
    // the script passes, because the elements are read in place by size and are not converted.
    template<class T>
    void SetChannelArray(MonoObject* self, MonoArray* values, void (*set)(Mesh&, const T*, std::uint32_t))
    {
        Mesh& mesh = SelfMesh(self);
        // The range refers to the script's own array, so the setter is given the managed memory
        // directly and no intermediate copy is made.
        const ArrayRange<T> range = RangeOf<T>(values);
        set(mesh, range.data, range.count);
    }

    // Shared by the triangle, index and strip getters, which differ in how they fill the vector
    // and not in how it is returned.
    MonoArray* IndexArray(const std::vector<std::int32_t>& indices) { return ArrayOf(Int32Class(), indices); }
}

// The template argument, the class slot and the getter must describe the same record. Vector3f
// goes with the vector3 slot because ArrayOf copies sizeof(Vector3f) bytes per element into an
// array of that class.
static MonoArray* Mesh_Get_Custom_PropVertices(MonoObject* self)
{
    return GetChannelArray<Vector3f>(self, &CommonScriptingClasses::vector3, &Mesh_get_vertices);
}

static void Mesh_Set_Custom_PropVertices(MonoObject* self, MonoArray* value)
{
    SetChannelArray<Vector3f>(self, value, &Mesh_set_vertices);
}

static MonoArray* Mesh_Get_Custom_PropNormals(MonoObject* self)
{
    return GetChannelArray<Vector3f>(self, &CommonScriptingClasses::vector3, &Mesh_get_normals);
}

static void Mesh_Set_Custom_PropNormals(MonoObject* self, MonoArray* value)
{
    SetChannelArray<Vector3f>(self, value, &Mesh_set_normals);
}

// Tangents have four components, so they use Vector4f and the vector4 slot, unlike the normals.
static MonoArray* Mesh_Get_Custom_PropTangents(MonoObject* self)
{
    return GetChannelArray<Vector4f>(self, &CommonScriptingClasses::vector4, &Mesh_get_tangents);
}

static void Mesh_Set_Custom_PropTangents(MonoObject* self, MonoArray* value)
{
    SetChannelArray<Vector4f>(self, value, &Mesh_set_tangents);
}

static MonoArray* Mesh_Get_Custom_PropUv(MonoObject* self)
{
    return GetChannelArray<Vector2f>(self, &CommonScriptingClasses::vector2, &Mesh_get_uv);
}

static void Mesh_Set_Custom_PropUv(MonoObject* self, MonoArray* value)
{
    SetChannelArray<Vector2f>(self, value, &Mesh_set_uv);
}

static MonoArray* Mesh_Get_Custom_PropUv2(MonoObject* self)
{
    return GetChannelArray<Vector2f>(self, &CommonScriptingClasses::vector2, &Mesh_get_uv2);
}

static void Mesh_Set_Custom_PropUv2(MonoObject* self, MonoArray* value)
{
    SetChannelArray<Vector2f>(self, value, &Mesh_set_uv2);
}

// Structures such as bounds do not travel as return values in these bindings: the caller passes
// the address of its own record, and the result is written there.
static void Mesh_CUSTOM_INTERNAL_get_bounds(MonoObject* self, AABB* value)
{
    *value = Mesh_INTERNAL_get_bounds(SelfMesh(self));
}

// The pointer refers to the caller's record. It is dereferenced here, after the mesh has been
// resolved.
static void Mesh_CUSTOM_INTERNAL_set_bounds(MonoObject* self, AABB* value)
{
    Mesh_INTERNAL_set_bounds(SelfMesh(self), *value);
}

// The same vertex colours can be read in two forms: four floats per vertex here, and four bytes
// per vertex through colors32. Each form needs its own record type and class slot.
static MonoArray* Mesh_Get_Custom_PropColors(MonoObject* self)
{
    return GetChannelArray<ColorRGBAf>(self, &CommonScriptingClasses::color, &Mesh_get_colors);
}

static void Mesh_Set_Custom_PropColors(MonoObject* self, MonoArray* value)
{
    SetChannelArray<ColorRGBAf>(self, value, &Mesh_set_colors);
}

static MonoArray* Mesh_Get_Custom_PropColors32(MonoObject* self)
{
    return GetChannelArray<ColorRGBA>(self, &CommonScriptingClasses::color32, &Mesh_get_colors32);
}

static void Mesh_Set_Custom_PropColors32(MonoObject* self, MonoArray* value)
{
    SetChannelArray<ColorRGBA>(self, value, &Mesh_set_colors32);
}

// These three hand the whole operation to the mesh and give the script no result, so a dead
// wrapper is the one case handled on this side.
static void Mesh_CUSTOM_RecalculateBounds(MonoObject* self) { Mesh_RecalculateBounds(SelfMesh(self)); }
static void Mesh_CUSTOM_RecalculateNormals(MonoObject* self) { Mesh_RecalculateNormals(SelfMesh(self)); }
static void Mesh_CUSTOM_Optimize(MonoObject* self) { Mesh_Optimize(SelfMesh(self)); }

// Takes no submesh number, unlike GetTriangles below, which is bound separately and asks for one
// submesh.
static MonoArray* Mesh_Get_Custom_PropTriangles(MonoObject* self)
{
    std::vector<std::int32_t> indices;
    Mesh_get_triangles(SelfMesh(self), indices);
    return IndexArray(indices);
}

static void Mesh_Set_Custom_PropTriangles(MonoObject* self, MonoArray* value)
{
    // Indices are plain ints, so the channel template can serve them although they are not a
    // vertex channel.
    SetChannelArray<std::int32_t>(self, value, &Mesh_set_triangles);
}

// The submesh number is handed on untested. The mesh decides what an unknown one means, and
// whatever it leaves in the vector becomes the array's content and length.
static MonoArray* Mesh_CUSTOM_GetTriangles(MonoObject* self, std::int32_t submesh)
{
    std::vector<std::int32_t> indices;
    Mesh_GetTriangles(SelfMesh(self), submesh, indices);
    return IndexArray(indices);
}

static void Mesh_CUSTOM_SetTriangles(MonoObject* self, MonoArray* triangles, std::int32_t submesh)
{
    // Written out instead of using SetChannelArray, because that template's setter has no room for
    // the extra submesh argument. The order is the same: resolve the mesh, then form the range.
    Mesh& mesh = SelfMesh(self);
    const ArrayRange<std::int32_t> range = RangeOf<std::int32_t>(triangles);
    Mesh_SetTriangles(mesh, range.data, range.count, submesh);
}

static MonoArray* Mesh_CUSTOM_GetIndices(MonoObject* self, std::int32_t submesh)
{
    std::vector<std::int32_t> indices;
    Mesh_GetIndices(SelfMesh(self), submesh, indices);
    return IndexArray(indices);
}

// The topology crosses as a bare number and is interpreted by the mesh. The two integers after the
// array are easy to swap without a compile error: topology comes first, then submesh.
static void Mesh_CUSTOM_SetIndices(MonoObject* self, MonoArray* indices, std::int32_t topology, std::int32_t submesh)
{
    Mesh& mesh = SelfMesh(self);
    const ArrayRange<std::int32_t> range = RangeOf<std::int32_t>(indices);
    Mesh_SetIndices(mesh, range.data, range.count, topology, submesh);
}

static std::int32_t Mesh_CUSTOM_GetTopology(MonoObject* self, std::int32_t submesh)
{
    return Mesh_GetTopology(SelfMesh(self), submesh);
}

static std::int32_t Mesh_Get_Custom_PropVertexCount(MonoObject* self) { return Mesh_get_vertexCount(SelfMesh(self)); }
static std::int32_t Mesh_Get_Custom_PropSubMeshCount(MonoObject* self) { return Mesh_get_subMeshCount(SelfMesh(self)); }

// The count is passed on as given, including zero or a negative number; the mesh applies its own
// rule.
static void Mesh_Set_Custom_PropSubMeshCount(MonoObject* self, std::int32_t value)
{
    Mesh_set_subMeshCount(SelfMesh(self), value);
}

// Strips have their own native entry point, so the indices go over as the script wrote them and
// are not expanded into triangles here.
static void Mesh_CUSTOM_SetTriangleStrip(MonoObject* self, MonoArray* triangles, std::int32_t submesh)
{
    Mesh& mesh = SelfMesh(self);
    const ArrayRange<std::int32_t> range = RangeOf<std::int32_t>(triangles);
    Mesh_SetTriangleStrip(mesh, range.data, range.count, submesh);
}

static MonoArray* Mesh_CUSTOM_GetTriangleStrip(MonoObject* self, std::int32_t submesh)
{
    std::vector<std::int32_t> strip;
    Mesh_GetTriangleStrip(SelfMesh(self), submesh, strip);
    return IndexArray(strip);
}

static MonoArray* Mesh_Get_Custom_PropBoneWeights(MonoObject* self)
{
    // BoneInfluence is the native record behind the managed boneWeight class. The block copy
    // relies on the two having the same layout.
    return GetChannelArray<BoneInfluence>(self, &CommonScriptingClasses::boneWeight, &Mesh_get_boneWeights);
}

static void Mesh_Set_Custom_PropBoneWeights(MonoObject* self, MonoArray* value)
{
    SetChannelArray<BoneInfluence>(self, value, &Mesh_set_boneWeights);
}

static MonoArray* Mesh_Get_Custom_PropBindposes(MonoObject* self)
{
    // One whole matrix is one element, so the array's length is the number of bind poses.
    return GetChannelArray<Matrix4x4f>(self, &CommonScriptingClasses::matrix4x4, &Mesh_get_bindposes);
}

static void Mesh_Set_Custom_PropBindposes(MonoObject* self, MonoArray* value)
{
    SetChannelArray<Matrix4x4f>(self, value, &Mesh_set_bindposes);
}

static void Mesh_CUSTOM_MarkDynamic(MonoObject* self) { Mesh_MarkDynamic(SelfMesh(self)); }

// --- Material -----------------------------------------------------------------------------------

static void Material_CUSTOM_INTERNAL_CALL_SetColor(MonoObject* self, MonoString* propertyName, ColorRGBAf* color)
{
    // The material is resolved before the name is looked at, so a dead material raises even when
    // the property name is null.
    Object& material = SelfMaterial(self);
    const std::int32_t id = ManagedStringToPropertyID(propertyName);
    // A null name ends the call here, quietly: no exception and no log line.
    if (id != FastPropertyName::kNoName)
        MaterialSetColor(material, id, *color);
}

static void Material_CUSTOM_INTERNAL_CALL_GetColor(MonoObject* self, MonoString* propertyName, ColorRGBAf* color)
{
    Object& material = SelfMaterial(self);
    const std::int32_t id = ManagedStringToPropertyID(propertyName);
    *color = ColorRGBAf(0, 0, 0, 0);
    // The caller's record has already been given a value at this point, so it never comes back
    // unset when the material is not asked.
    if (id != FastPropertyName::kNoName)
        MaterialGetColor(material, id, *color);
}

static void Material_CUSTOM_SetTexture(MonoObject* self, MonoString* propertyName, MonoObject* texture)
{
    Object& material = SelfMaterial(self);
    Object* native = WrapperToObject(texture);
    // Interning the name is separate from asking whether this material has such a property. Any
    // non-null name gets an ID and goes on to the material.
    const std::int32_t id = ManagedStringToPropertyID(propertyName);
    if (id != FastPropertyName::kNoName)
        MaterialSetTexture(material, id, native);
}

static MonoObject* Material_CUSTOM_GetTexture(MonoObject* self, MonoString* propertyName)
{
    Object& material = SelfMaterial(self);
    const std::int32_t id = ManagedStringToPropertyID(propertyName);
    // Null is answered before the material is asked, the counterpart of the black colour above.
    if (id == FastPropertyName::kNoName)
        return nullptr;
    return GetManagedWrapper(MaterialGetTexture(material, id));
}

static void Material_CUSTOM_INTERNAL_CALL_SetTextureOffset(MonoObject* self, MonoString* propertyName, Vector2f* offset)
{
    Object& material = SelfMaterial(self);
    const std::int32_t id = ManagedStringToPropertyID(propertyName);
    if (id != FastPropertyName::kNoName)
        MaterialSetTextureOffset(material, id, *offset);
}

static void Material_CUSTOM_Internal_CreateWithMaterial(MonoObject* mono, MonoObject* source)
{
    // It is the source that must be alive, not the new wrapper, which has no native object yet. A
    // null source therefore raises, and no material is made.
    Object& original = SelfMaterial(source);
    // As with a new mesh, the wrapper is attached when a copy was really made.
    if (Object* copy = MaterialCreateCopy(original))
        AttachManagedWrapper(mono, copy);
}

// --- Renderer -----------------------------------------------------------------------------------

static ScriptingBool Renderer_Get_Custom_PropEnabled(MonoObject* self)
{
    Component& renderer = SelfRenderer(self);
    return RendererGetEnabled(renderer) ? 1 : 0;
}

static void Renderer_Set_Custom_PropEnabled(MonoObject* self, ScriptingBool value)
{
    Component& renderer = SelfRenderer(self);
    RendererSetEnabled(renderer, value != 0);
}

static MonoObject* Renderer_Get_Custom_PropMaterial(MonoObject* self)
{
    Component& renderer = SelfRenderer(self);
    // Asks the renderer for the material instance of slot 0, where get_sharedMaterial further down
    // reads the instance ID the slot holds. The two getters take different paths although their
    // setters share one.
    return GetManagedWrapper(RendererGetMaterialInstance(renderer, 0));
}

namespace
{
    // Both material setters: at least one slot (longer lists keep their length), the material
    // itself in the first; no copy is made.
    void SetFirstMaterial(Component& renderer, MonoObject* material)
    {
        // Slot 0 has to exist before it is written, so the list is first grown to at least one
        // entry. A renderer with 0 materials gets 1; one with 3 keeps 3, and its slots 1 and 2 are
        // left as they are.
        RendererSetMaterialCount(renderer, std::max(RendererGetMaterialCount(renderer), 1));
        // Stored by instance ID, the same form that the shared getter reads back.
        RendererSetMaterialAt(renderer, WrapperInstanceID(material), 0);
    }
}

static void Renderer_Set_Custom_PropMaterial(MonoObject* self, MonoObject* value)
{
    // Does the same as set_sharedMaterial. A change to SetFirstMaterial therefore affects both
    // script properties.
    SetFirstMaterial(SelfRenderer(self), value);
}

static MonoObject* Renderer_Get_Custom_PropSharedMaterial(MonoObject* self)
{
    Component& renderer = SelfRenderer(self);
    return ManagedWrapperForInstanceID(RendererGetMaterialInstanceID(renderer, 0));
}

static void Renderer_Set_Custom_PropSharedMaterial(MonoObject* self, MonoObject* value)
{
    SetFirstMaterial(SelfRenderer(self), value);
}

static void Renderer_CUSTOM_INTERNAL_get_bounds(MonoObject* self, AABB* value)
{
    Component& renderer = SelfRenderer(self);
    // The starting value is also the answer for a renderer without a game object, so the script
    // then reads a zero box instead of stale memory.
    AABB bounds = AABB::zero;
    GameObject* gameObject = renderer.GetGameObjectPtr();
    // The world bounds are asked of the game object, not of the component, which is why a
    // component attached to none cannot supply them.
    if (gameObject != nullptr)
        RendererGetWorldBounds(*gameObject, bounds);
    *value = bounds;
}

// --- Screen -------------------------------------------------------------------------------------
// Over the engine's screen manager (an entry point of the screen library; without a screen
// manager the size is 0 by 0 and the orientation unknown).

static std::int32_t Screen_Get_Custom_PropWidth()
{
    // Fetched once into a local, so the test and the call use the same pointer.
    ScreenManager* screen = Screen();
    return screen != nullptr ? screen->GetWidth() : 0;
}

static std::int32_t Screen_Get_Custom_PropHeight()
{
    ScreenManager* screen = Screen();
    return screen != nullptr ? screen->GetHeight() : 0;
}

static std::int32_t Screen_Get_Custom_PropOrientation()
{
    ScreenManager* screen = Screen();
    // Without a screen manager this is 0, a value the setter below does not accept back.
    return screen != nullptr ? screen->GetCurrentOrientation() : 0;
}

// Only a request: the shell applies it when a frame begins. Values other than the four
// orientations and automatic rotation would reach the platform as orientations it does not have.
static void Screen_Set_Custom_PropOrientation(std::int32_t value)
{
    // Accepts 1 to 5 inclusive: 0 and 6 are both logged and dropped. The test comes before the
    // screen manager is fetched, so a bad value is reported even when there is none.
    if (value < 1 || value > 5)
    {
        ErrorString("Screen.orientation: " + std::to_string(value) + " is not an orientation (1-5); the request is ignored");
        return;
    }
    // A valid request made without a screen manager is dropped without a message.
    if (ScreenManager* screen = Screen())
        screen->SetRequestedOrientation(value);
}

namespace
{
    // Used for both refusals in Texture2D creation, a bad native handle and bad size or format, so
    // a script cannot tell them apart by the text. It is passed as an argument to a "%s" format.
    const char kInvalidTextureParameters[] = "Failed to create texture because of invalid parameters.";
    // Unlike the text above, this one is itself a format string: its single %s takes the texture's
    // name.
    const char kTextureNotReadable[] = "Texture '%s' is not readable, the texture memory can not be accessed from scripts. "
                                       "You can make the texture readable in the Texture Import Settings.";

    // The same lookup as Common() above, null without a manager, used by the texture, camera and
    // gradient calls.
    const CommonScriptingClasses* GraphicsObjectClasses()
    {
        MonoManager* manager = GetMonoManagerPtr();
        return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
    }

    // --- Textures --------------------------------------------------------------------------

    // A new texture made from script: registered, reset, initialised, in its colour space (1 gamma,
    // 0 linear). Null, with the half-made object destroyed, when the texture refuses the parameters.
    Texture2D* NewScriptTexture2D(int width, int height, int format, bool mipChain, bool linear, std::uint32_t nativeTexture)
    {
        // The order matters: the object gets its instance ID and its default state before
        // InitTexture runs. AwakeAfterLoad is not called here; each caller does that once the
        // texture is complete.
        Texture2D* texture = NewObjectWithLabel<Texture2D>(kMemBaseObject);
        AllocateAndRegisterInstanceID(texture);
        texture->Reset();
        if (!texture->InitTexture(width, height, format, mipChain ? 1 : 0, 1, nativeTexture))
        {
            // The object is already registered under an instance ID by now, so it goes through the
            // engine's destroy function and not through a plain delete.
            DestroySingleObject(texture);
            return nullptr;
        }
        // Set after initialisation has succeeded. The script's flag is inverted on the way: linear
        // true stores 0, linear false stores 1.
        texture->SetColorSpace(linear ? 0 : 1);
        return texture;
    }

    // Null means the Color class is not available; a count of 0 gives a real empty array.
    // GetPixels depends on the difference.
    MonoArray* TextureColorArray(std::size_t count)
    {
        const CommonScriptingClasses* classes = GraphicsObjectClasses();
        return classes != nullptr && classes->color != nullptr ? NewManagedArray(classes->color, count) : nullptr;
    }

    // --- Gradients -------------------------------------------------------------------------

    // The gradients Init made and Cleanup has not taken yet. Cleanup runs on the finaliser
    // thread, hence the lock.
    std::mutex& ScriptGradientLock()
    {
        // A function-local static is built on first use, and the language makes that construction
        // thread-safe. The lock therefore exists whichever thread asks first.
        static std::mutex lock;
        return lock;
    }

    // Holds addresses for comparison and does not own the gradients. Callers must hold
    // ScriptGradientLock for as long as they use the returned set.
    std::unordered_set<const void*>& ScriptGradients()
    {
        static std::unordered_set<const void*> gradients;
        return gradients;
    }

    // The release queue takes a function and an untyped pointer. The cast back to GradientNEW is
    // needed so that delete runs the right destructor.
    void FreeScriptGradient(void* gradient) { delete static_cast<GradientNEW*>(gradient); }

    GradientNEW& GradientOrRaise(MonoObject* self)
    {
        // Reads the pointer stored by Init. A null self is tested first, because it has no field
        // to read.
        GradientNEW* gradient = self != nullptr ? static_cast<GradientNEW*>(NativeValuePointer(self)) : nullptr;
        // Reached for a null wrapper and for one whose gradient Cleanup has already taken. The
        // raise does not come back, so the dereference below is never made on null.
        if (gradient == nullptr)
            ThrowNullReferenceForWrapper();
        return *gradient;
    }

    // The messages that differ between colour and alpha keys, so that CopyGradientKeys can serve
    // both kinds.
    struct GradientKeyTexts
    {
        // Logged exactly as it stands, without formatting.
        const char* nullArray;
        // A format string taking two ints in this order: the limit, then the number given.
        // Replacement texts must keep both %d.
        const char* tooMany;
    };
    const GradientKeyTexts kColorKeyTexts = { "SetKeys: Invalid input ColorKey array", "Max number of color keys is %d (given %d)" };
    const GradientKeyTexts kAlphaKeyTexts = { "SetKeys: Invalid input AlphaKey array", "Max number of alpha keys is %d (given %d)" };

    // The keys of a script's array, copied in order (the managed keys have the native records'
    // layout, checked when the assemblies load); false after the logged refusal of a null array or
    // of more than eight keys.
    template<class Key>
    bool CopyGradientKeys(MonoArray* keys, const GradientKeyTexts& texts, std::vector<Key>& out)
    {
        // A null array is an error, but an empty one is accepted and gives zero keys. This differs
        // from the mesh setters, where the two mean the same.
        if (keys == nullptr)
        {
            ErrorString(texts.nullArray);
            return false;
        }
        const std::size_t count = mono_array_length(keys);
        // The limit itself is allowed: 8 keys pass, while 9 are refused with "Max number of color
        // keys is 8 (given 9)". The test comes before the resize, so a huge array allocates
        // nothing, and the output vector is left as it was.
        if (count > std::size_t(GradientNEW::kMaxKeys))
        {
            char message[128];
            // snprintf cuts the text to the buffer and terminates it, so a longer message would
            // lose its end and not overrun.
            std::snprintf(message, sizeof(message), texts.tooMany, int(GradientNEW::kMaxKeys), int(count));
            ErrorString(message);
            return false;
        }
        out.resize(count);
        // Skipped for an empty array, where there is no first element to take the address of.
        if (count != 0)
            std::memcpy(out.data(), mono_array_addr(keys, Key, 0), count * sizeof(Key));
        return true;
    }

    // Key times are stored as 16-bit fractions of the whole range: 0 reads as 0.0, 65535 as 1.0
    // and 32768 as about 0.50001. Scripts therefore see times in steps of 1/65535, and a time they
    // set may not read back exactly.
    float GradientTime(std::uint16_t time) { return float(time) / 65535.0f; }
    // Turns a stored colour byte into a float from 0 to 1: 255 gives 1.0, 128 gives about 0.502.
    float GradientByte(std::uint8_t value) { return float(value) / 255.0f; }

    // --- Displays --------------------------------------------------------------------------

    void ReportUnknownDisplay(const void* display)
    {
        // Prints the handle's value without following it, so it can be used on a handle that no
        // display stands behind.
        char message[128];
        std::snprintf(message, sizeof(message), "Display: %p is not a connected display", display);
        ErrorString(message);
    }

    // Writes a buffer handle into a RenderBuffer record by the offset of its handle field; the
    // rest of the record is zero.
    void WriteRenderBuffer(void* record, RenderSurfaceHandle handle)
    {
        // The class and the field's position come from the loaded engine API by name, so renaming
        // m_BufferPtr on the managed side would make this function write nothing.
        MonoClass* klass = EngineValueTypeClass("RenderBuffer");
        const int offset = ManagedRecordFieldOffset(klass, "m_BufferPtr");
        // With no record, no class or no such field, nothing is written at all, not even the
        // zeros.
        if (record == nullptr || klass == nullptr || offset < 0)
            return;
        std::uint32_t alignment = 0;
        // The length is the managed record's own size, so exactly the caller's structure is
        // cleared. Clearing has to come before the handle is written or it would erase it.
        std::memset(record, 0, std::size_t(mono_class_value_size(klass, &alignment)));
        // Copied as bytes because the field's offset is known only at run time. A null handle
        // leaves the record entirely zero.
        std::memcpy(static_cast<char*>(record) + offset, &handle, sizeof(handle));
    }

    // --- Cameras ---------------------------------------------------------------------------

    Camera& SelfCamera(MonoObject* self) { return *WrapperToNativeOrRaise<Camera>(self); }
}

// ---------------------------------------------------------------------------------------------
// OrvelEngine.Texture

static SInt32 Texture_CUSTOM_Internal_GetWidth(MonoObject* texture)
{
    // This is the same data size that GetPixels checks its block against, so a script can use the
    // answer to form a valid request.
    return WrapperToNativeOrRaise<Texture>(texture)->GetDataWidth();
}

static SInt32 Texture_CUSTOM_Internal_GetHeight(MonoObject* texture)
{
    return WrapperToNativeOrRaise<Texture>(texture)->GetDataHeight();
}

// ---------------------------------------------------------------------------------------------
// OrvelEngine.Texture2D

static void Texture2D_CUSTOM_Internal_Create(MonoObject* self, SInt32 width, SInt32 height, SInt32 format,
    ScriptingBool mipChain, ScriptingBool linear, void* nativeTexture)
{
    // Filled from the script's pointer by the check that follows. Zero is also what the WWW path
    // below passes for a texture with no native name.
    std::uint32_t glName = 0;
    // Checked before the texture object is made, so a refused handle leaves nothing to destroy.
    if (!NativeTextureNameFromHandle(reinterpret_cast<std::uintptr_t>(nativeTexture), &glName))
        ThrowOrvelException("%s", kInvalidTextureParameters);
    Texture2D* texture = NewScriptTexture2D(width, height, format, mipChain != 0, linear != 0, glName);
    // NewScriptTexture2D has already destroyed the half-made object by this point, so raising is
    // all that is left to do.
    if (texture == nullptr)
        ThrowOrvelException("%s", kInvalidTextureParameters);
    // The wrapper is attached before the texture is awakened, so by then its parameters, colour
    // space and managed half are all in place.
    AttachManagedWrapper(self, texture);
    texture->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

static SInt32 Texture2D_Get_Custom_PropFormat(MonoObject* self)
{
    return WrapperToNativeOrRaise<Texture2D>(self)->GetTextureFormat();
}

// Bytes no decoder takes leave the placeholder and answer false, with one line saying so, so that
// a script can tell a picture from the question mark; a texture that is left in a block-compressed
// format answers false too (its pixels were not uploaded from the decoded image).
static ScriptingBool Texture2D_CUSTOM_LoadImage(MonoObject* self, MonoArray* data)
{
    Texture2D& texture = *WrapperToNativeOrRaise<Texture2D>(self);
    // A range test over the format numbers: it counts DXT1, DXT5 and anything numbered between
    // them as block-compressed.
    auto compressed = [](int format) { return format >= kTexFormatDXT1 && format <= kTexFormatDXT5; };
    // Taken from the format the texture has before decoding, which the decoded image may change.
    // That is why the format is asked again at the end instead of reusing this answer.
    const int compression = compressed(texture.GetTextureFormat()) ? 2 : 0;
    const std::size_t size = data != nullptr ? mono_array_length(data) : 0;
    // Null data and an empty array both reach the decoder as (null, 0) and follow the same path as
    // undecodable bytes, including the logged line.
    const std::uint8_t* bytes = size > 0 ? mono_array_addr(data, std::uint8_t, 0) : nullptr;
    bool decodable = false;
    std::string failure;
    const bool decoded = DecodeImageIntoTextureTelling(texture, bytes, size, false, compression, decodable, &failure);
    // Tests whether the bytes could be decoded, not whether the whole call succeeded. The texture
    // is passed along as the object the message belongs to.
    if (!decodable)
        ErrorStringObject(("Texture2D.LoadImage: " + UndecodableImageText(size, failure)).c_str(), &texture);
    // True needs all three: the image was decoded, its bytes were of a usable kind, and the
    // texture did not end up block-compressed.
    return decoded && decodable && !compressed(texture.GetTextureFormat());
}

static MonoArray* Texture2D_CUSTOM_GetPixels(MonoObject* self, SInt32 x, SInt32 y, SInt32 blockWidth, SInt32 blockHeight,
    SInt32 mipLevel)
{
    Texture2D& texture = *WrapperToNativeOrRaise<Texture2D>(self);
    // Comes before the block is examined, so an unreadable texture raises even for an empty or
    // invalid request.
    if (!texture.IsReadable())
        ThrowOrvelException(kTextureNotReadable, texture.GetName());
    // Groups the script's numbers in the order the check expects: position, size, mip level.
    const PixelBlockRequest request{ x, y, blockWidth, blockHeight, mipLevel };
    // No memory is allocated for the pixels until the request has been judged against the data
    // size and the stored mip levels. For example, on level 0 of a 4x4 texture, x 2 with width 3
    // would need columns 2 to 4, and column 4 does not exist.
    switch (CheckPixelBlock(request, texture.GetDataWidth(), texture.GetDataHeight(), texture.CountStoredMipmaps()))
    {
        case PixelBlockCheck::kInvalidMipLevel:
            // A bad mip level is logged and answered with an empty array, while a block outside a
            // valid level raises.
            ErrorStringObject("Invalid mip level", &texture);
            return TextureColorArray(0);
        case PixelBlockCheck::kOutsideLevel:
            // Raises out of the function, so this case has no break and does not run on into the
            // next one.
            ThrowSystemException("ArgumentException",
                "Texture2D.GetPixels: the block (x %d, y %d, width %d, height %d) is not inside mip level %d of the %dx%d texture",
                x, y, blockWidth, blockHeight, mipLevel, texture.GetDataWidth(), texture.GetDataHeight());
        case PixelBlockCheck::kEmpty:
            // A request for no pixels is not an error: an empty array, without a message.
            return TextureColorArray(0);
        case PixelBlockCheck::kReadable:
            break;
    }
    // One colour per pixel, so a 16x8 block gives 128 elements. The factors are converted before
    // multiplying, so the product is not formed in signed int.
    MonoArray* colors = TextureColorArray(std::size_t(blockWidth) * std::size_t(blockHeight));
    if (colors == nullptr)
        return nullptr;
    // The texture writes straight into the managed array, with no buffer between. If it fails, the
    // partly filled array is dropped and an empty one is returned instead.
    if (!texture.GetPixels(x, y, blockWidth, blockHeight, mipLevel, mono_array_addr(colors, ColorRGBAf, 0)))
        return TextureColorArray(0);
    return colors;
}

// ---------------------------------------------------------------------------------------------
// OrvelEngine.GL

static void GL_CUSTOM_INTERNAL_CALL_Internal_Clear(ScriptingBool clearDepth, ScriptingBool clearColor,
    const ColorRGBAf* backgroundColor, float depth)
{
    // Without a device the clear is silently skipped.
    GfxDevice* device = GetGfxDevice();
    if (device == nullptr)
        return;
    std::uint32_t flags = 0;
    if (clearColor)
        flags |= kGfxClearColor;
    // The script has no separate stencil switch: clearing depth clears the stencil with it. With
    // depth alone the flags are depth and stencil; with both switches all three are set.
    if (clearDepth)
        flags |= kGfxClearDepth | kGfxClearStencil;
    // The colour is read even when only depth is cleared, so the pointer must be valid in every
    // call.
    const float color[4] = { backgroundColor->r, backgroundColor->g, backgroundColor->b, backgroundColor->a };
    device->Clear(flags, color, depth, 0);
}

// ---------------------------------------------------------------------------------------------
// OrvelEngine.Camera

static float Camera_Get_Custom_PropFarClipPlane(MonoObject* self) { return SelfCamera(self).GetFar(); }
// Masks are returned bit for bit as a signed int, so a mask with all 32 bits set reads as -1 in a
// script.
static SInt32 Camera_Get_Custom_PropCullingMask(MonoObject* self) { return SInt32(SelfCamera(self).GetCullingMask()); }
static SInt32 Camera_Get_Custom_PropEventMask(MonoObject* self) { return SInt32(SelfCamera(self).GetEventMask()); }

// The one source for pixelRect, pixelWidth and pixelHeight, so the three agree about which
// viewport they describe.
static Rectf CameraViewport(MonoObject* self)
{
    const Camera& camera = SelfCamera(self);
    return CameraPixelViewport(camera, true);
}

static void Camera_CUSTOM_INTERNAL_get_pixelRect(MonoObject* self, Rectf* value)
{
    *value = CameraViewport(self);
}

static MonoObject* Camera_Get_Custom_PropTargetTexture(MonoObject* self)
{
    const Camera& camera = SelfCamera(self);
    // The wrapper of whatever texture the camera reports, resolved anew on each call.
    return GetManagedWrapper(CameraTargetTexture(camera));
}

// Both sizes are whole pixels in the managed API: returned as ints, never as the float viewport.
static SInt32 Camera_Get_Custom_PropPixelWidth(MonoObject* self) { return SInt32(CameraViewport(self).width); }
// The conversion drops the fraction and does not round: a height of 767.9 reads as 767.
static SInt32 Camera_Get_Custom_PropPixelHeight(MonoObject* self) { return SInt32(CameraViewport(self).height); }
static SInt32 Camera_Get_Custom_PropClearFlags(MonoObject* self) { return SInt32(SelfCamera(self).GetClearFlags()); }

// The common body of the four point conversions. The constant passed as conversion picks the pair
// of spaces, and the result is stored after the input has been used.
static void ConvertCameraPoint(MonoObject* self, int conversion, const Vector3f* position, Vector3f* value)
{
    Camera& camera = SelfCamera(self);
    *value = CameraConvertPoint(camera, conversion, *position);
}

static void Camera_CUSTOM_INTERNAL_CALL_WorldToScreenPoint(MonoObject* self, const Vector3f* position, Vector3f* value)
{
    ConvertCameraPoint(self, kCameraWorldToScreen, position, value);
}

static void Camera_CUSTOM_INTERNAL_CALL_WorldToViewportPoint(MonoObject* self, const Vector3f* position, Vector3f* value)
{
    ConvertCameraPoint(self, kCameraWorldToViewport, position, value);
}

static void Camera_CUSTOM_INTERNAL_CALL_ViewportToWorldPoint(MonoObject* self, const Vector3f* position, Vector3f* value)
{
    ConvertCameraPoint(self, kCameraViewportToWorld, position, value);
}

static void Camera_CUSTOM_INTERNAL_CALL_ScreenToWorldPoint(MonoObject* self, const Vector3f* position, Vector3f* value)
{
    ConvertCameraPoint(self, kCameraScreenToWorld, position, value);
}

static void Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay(MonoObject* self, const Vector3f* position, Ray3f* value)
{
    // The ray needs a screen position, so x and y are used and z is ignored: (10, 20, 5) gives the
    // same ray as (10, 20, 0).
    Camera& camera = SelfCamera(self);
    *value = CameraScreenPointToRay(camera, Vector2f(position->x, position->y));
}

static MonoObject* Camera_Get_Custom_PropMain()
{
    // The main camera is searched for on each call and not remembered here.
    return GetManagedWrapper(FindMainCamera());
}

static MonoArray* Camera_Get_Custom_PropAllCameras()
{
    const CommonScriptingClasses* classes = GraphicsObjectClasses();
    // Without the Camera class no array can be typed, so the answer is null. A missing registry,
    // by contrast, gives an empty array below.
    if (classes == nullptr || classes->camera == nullptr)
        return nullptr;
    std::vector<SInt32> screen, offScreen;
    if (!CameraRegistryLists(&screen, &offScreen))
        return NewManagedArray(classes->camera, 0);
    // Sized for both lists before filling, on-screen cameras first. With 2 on screen and 1 off
    // screen, elements 0 and 1 come from the first list and element 2 from the second.
    MonoArray* cameras = NewManagedArray(classes->camera, screen.size() + offScreen.size());
    // Runs on across both lists and is not reset between them.
    std::size_t index = 0;
    for (const std::vector<SInt32>* list : { &screen, &offScreen })
        for (SInt32 instanceID : *list)
        {
            // A camera destroyed while still listed stores null.
            Object* camera = Object::IDToPointer(instanceID);
            // Elements are object references, so each is stored through Mono's setter, which tells
            // the garbage collector about it. The slot of a missing camera is kept, so the length
            // stays the number of listed cameras.
            mono_array_setref(cameras, index, camera != nullptr ? GetManagedWrapper(camera) : nullptr);
            ++index;
        }
    return cameras;
}

// ---------------------------------------------------------------------------------------------
// OrvelEngine.Display

// A size query of the display manager (null while the shell is absent): its answer, or zeros after
// the logged refusal of an unknown display.
static void QueryDisplaySize(bool (*query)(void*, int*, int*), void* display, SInt32* width, SInt32* height)
{
    // The query works on locals, so the script's two numbers are written once, at the end, with
    // the final answer.
    int w = 0, h = 0;
    if (query == nullptr || !query(display, &w, &h))
    {
        ReportUnknownDisplay(display);
        // A query that fails may already have written something, so both are set back to zero.
        w = h = 0;
    }
    *width = w;
    *height = h;
}

static void Display_CUSTOM_GetSystemExtImpl(void* display, SInt32* width, SInt32* height)
{
    // Differs from the rendering size call below in the query handed over; the handling of unknown
    // displays is shared.
    QueryDisplaySize(&ShellDisplaySystemSize, display, width, height);
}

// The size the display renders at: its surface's size unless a lower rendering resolution was
// applied to it.
static void Display_CUSTOM_GetRenderingExtImpl(void* display, SInt32* width, SInt32* height)
{
    QueryDisplaySize(&ShellDisplayRenderingSize, display, width, height);
}

static void Display_CUSTOM_GetRenderingBuffersImpl(void* display, void* colorBuffer, void* depthBuffer)
{
    RenderSurfaceHandle color = nullptr, depth = nullptr;
    if (!ShellDisplayRenderingBuffers(display, &color, &depth))
    {
        ReportUnknownDisplay(display);
        // Clears anything written before the failure. Both records are still written afterwards,
        // so a script with an unknown display gets zeroed buffers and not leftovers.
        color = depth = nullptr;
    }
    WriteRenderBuffer(colorBuffer, color);
    WriteRenderBuffer(depthBuffer, depth);
}

static void Display_CUSTOM_SetRenderingResolutionImpl(void* display, SInt32 width, SInt32 height)
{
    // Both sides must be positive: 0x720 is refused. The test runs before the display is looked
    // up, so a bad size is reported as such even when the handle is unknown too.
    if (width <= 0 || height <= 0)
    {
        char message[128];
        std::snprintf(message, sizeof(message), "Display.SetRenderingResolution: %dx%d is not a resolution", int(width), int(height));
        ErrorString(message);
        return;
    }
    // The single failure reported from here is an unknown display; success is silent.
    if (!ShellDisplaySetRenderingResolution(display, width, height))
        ReportUnknownDisplay(display);
}

// ---------------------------------------------------------------------------------------------
// OrvelEngine.Gradient

static void Gradient_CUSTOM_Init(MonoObject* self)
{
    // Owned from here on through the address stored in the wrapper, until Cleanup hands it to the
    // release queue.
    GradientNEW* gradient = new GradientNEW();
    {
        std::lock_guard<std::mutex> guard(ScriptGradientLock());
        // Recorded before the wrapper receives the pointer, so a gradient that can be taken out of
        // the wrapper is already in the set. In the other order Cleanup could find it unrecorded
        // and leave it unfreed.
        ScriptGradients().insert(gradient);
    }
    SetNativeValuePointer(self, gradient);
}

static void Gradient_CUSTOM_Cleanup(MonoObject* self)
{
    // A null wrapper is ignored here, while the other Gradient calls raise for it.
    if (self == nullptr)
        return;
    // Reading and clearing are one step, so of two Cleanup calls on the same wrapper the second
    // gets null and stops at the next test.
    void* gradient = TakeNativeValuePointer(self);
    if (gradient == nullptr)
        return;
    {
        std::lock_guard<std::mutex> guard(ScriptGradientLock());
        // A pointer Init did not record is left alone. Erasing and testing in one step under the
        // lock means that one caller at most goes on to free a given gradient.
        if (ScriptGradients().erase(gradient) == 0)
            return;
    }
    // Called after the lock is released. The gradient is no longer in the set, so nothing else
    // here will queue it again.
    ReleaseOnMainThread(&FreeScriptGradient, gradient);
}

static void Gradient_CUSTOM_INTERNAL_CALL_Evaluate(MonoObject* self, float time, ColorRGBAf* value)
{
    // Limits the time to the range 0 to 1: -0.5 becomes 0 and 3 becomes 1. A NaN fails both
    // comparisons and also becomes 1, so the gradient never sees it.
    const float clamped = time < 0.0f ? 0.0f : (time < 1.0f ? time : 1.0f);
    // The gradient answers in bytes, so the resulting floats move in steps of 1/255.
    const ColorRGBA color = GradientOrRaise(self).Evaluate(clamped);
    *value = ColorRGBAf(GradientByte(color.r), GradientByte(color.g), GradientByte(color.b), GradientByte(color.a));
}

static MonoArray* Gradient_Get_Custom_PropColorKeys(MonoObject* self)
{
    const GradientNEW& gradient = GradientOrRaise(self);
    const CommonScriptingClasses* classes = GraphicsObjectClasses();
    if (classes == nullptr || classes->gradientColorKey == nullptr)
        return nullptr;
    // Colour and alpha keys share the m_Keys array but have separate counts and times. Entry i
    // holds the colour of colour key i and the alpha of alpha key i, which may lie at different
    // times.
    const int count = gradient.GetColorKeyCount();
    MonoArray* keys = NewManagedArray(classes->gradientColorKey, std::size_t(count));
    for (int i = 0; i < count; ++i)
    {
        // The alpha of a colour key means nothing: it reads as opaque.
        const ColorRGBA& stored = gradient.m_Keys[i];
        // Time comes from m_ColorTimes; the time at the same index in m_AlphaTimes belongs to
        // another key.
        const GradientColorKey key{ ColorRGBAf(GradientByte(stored.r), GradientByte(stored.g), GradientByte(stored.b), 1.0f),
            GradientTime(gradient.m_ColorTimes[i]) };
        // The key is a plain value record, so it is copied into the array and needs no reference
        // setter.
        mono_array_set(keys, GradientColorKey, i, key);
    }
    return keys;
}

static void Gradient_Set_Custom_PropColorKeys(MonoObject* self, MonoArray* value)
{
    std::vector<GradientColorKey> keys;
    // A refused array has already been logged, and the gradient keeps the keys it had.
    if (!CopyGradientKeys(value, kColorKeyTexts, keys))
        return;
    // The gradient gets a pointer into the local vector, which is gone when this call returns.
    GradientOrRaise(self).SetColorKeys(keys.data(), int(keys.size()));
}

static MonoArray* Gradient_Get_Custom_PropAlphaKeys(MonoObject* self)
{
    const GradientNEW& gradient = GradientOrRaise(self);
    const CommonScriptingClasses* classes = GraphicsObjectClasses();
    if (classes == nullptr || classes->gradientAlphaKey == nullptr)
        return nullptr;
    const int count = gradient.GetAlphaKeyCount();
    MonoArray* keys = NewManagedArray(classes->gradientAlphaKey, std::size_t(count));
    for (int i = 0; i < count; ++i)
    {
        // Reads just the alpha of the shared entry; its red, green and blue belong to the colour
        // key with the same index.
        const GradientAlphaKey key{ GradientByte(gradient.m_Keys[i].a), GradientTime(gradient.m_AlphaTimes[i]) };
        mono_array_set(keys, GradientAlphaKey, i, key);
    }
    return keys;
}

static void Gradient_Set_Custom_PropAlphaKeys(MonoObject* self, MonoArray* value)
{
    std::vector<GradientAlphaKey> keys;
    // The same refusal rules as for colour keys, with the alpha texts in the log.
    if (!CopyGradientKeys(value, kAlphaKeyTexts, keys))
        return;
    GradientOrRaise(self).SetAlphaKeys(keys.data(), int(keys.size()));
}

static void Gradient_CUSTOM_SetKeys(MonoObject* self, MonoArray* colorKeys, MonoArray* alphaKeys)
{
    std::vector<GradientColorKey> colors;
    std::vector<GradientAlphaKey> alphas;
    // Both arrays are accepted before the gradient is touched, so a valid colour array with a null
    // alpha array changes nothing. The test stops at the first refusal: when both are bad, only
    // the colour message is logged.
    if (!CopyGradientKeys(colorKeys, kColorKeyTexts, colors) || !CopyGradientKeys(alphaKeys, kAlphaKeyTexts, alphas))
        return;
    GradientOrRaise(self).SetKeys(colors.data(), int(colors.size()), alphas.data(), int(alphas.size()));
}

// ---------------------------------------------------------------------------------------------
// OrvelEngine.Gizmos: the player draws no gizmos.

static void Gizmos_CUSTOM_INTERNAL_CALL_DrawLine(const Vector3f*, const Vector3f*) {}
// The bodies are empty but the functions are still bound, because Mono raises an exception when a
// script calls an internal method that has no native function.
static void Gizmos_CUSTOM_INTERNAL_CALL_DrawWireCube(const Vector3f*, const Vector3f*) {}
static void Gizmos_CUSTOM_INTERNAL_set_color(const ColorRGBAf*) {}

// ---------------------------------------------------------------------------------------------
// OrvelEngine.WWW: the downloaded image as a new texture.

static MonoObject* WWW_CUSTOM_GetTexture(MonoObject* self, ScriptingBool markNonReadable)
{
    WWW* www = self != nullptr ? static_cast<WWW*>(NativeValuePointer(self)) : nullptr;
    if (www == nullptr)
        ThrowNullReference("%s", "WWW class has already been disposed.");
    if (www->GetType() == WWW::kCachedDownload)
    {
        // A cached download is refused with a log line and null, before any texture is made.
        ErrorString("WWWCached data can only be accessed using the assetBundle property!");
        return nullptr;
    }
    // The placeholder's size and format; a decoded image replaces both.
    Texture2D* texture = NewScriptTexture2D(8, 8, kTexFormatARGB32, false, false, 0);
    if (texture == nullptr)
        return nullptr;
    // Asked once, so the choices below rest on the same answer even if the download ends in the
    // meantime.
    const bool finished = www->HasFinished();
    const std::uint8_t* data = finished ? www->GetData() : nullptr;
    // The size is read only when there is data. An unfinished or empty download thus reaches the
    // decoder as no bytes at all, and the script still gets a texture.
    const std::int32_t size = finished && data != nullptr ? www->GetSize() : 0;
    // A negative size counts as 0, since converting it directly to size_t would give a huge
    // length.
    DecodeImageIntoTexture(*texture, data, size > 0 ? std::size_t(size) : 0, markNonReadable != 0, 0);
    // Applied after decoding, so the image is in place first. GetPixels then raises for this
    // texture whatever markNonReadable was.
    if (finished && !www->HasCrossDomainAccess())
        texture->SetIsReadable(false);
    texture->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // Here the wrapper is obtained from the finished texture, whereas Internal_Create attaches one
    // the script had already constructed.
    return GetManagedWrapper(texture);
}

// Binds each managed method name to its function. The name must match the managed declaration
// exactly, and Mono passes arguments by the managed signature, so changing a parameter's type or
// order here needs the same change there. A new call needs both a function above and a row here.
static const InternalCallEntry kOrvelEngineGraphics_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.MeshFilter::get_sharedMesh", MeshFilter_Get_Custom_PropSharedMesh),
    ORVEL_INTERNAL_CALL("OrvelEngine.MeshFilter::set_sharedMesh", MeshFilter_Set_Custom_PropSharedMesh),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::Internal_Create", Mesh_CUSTOM_Internal_Create),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::Clear", Mesh_CUSTOM_Clear),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::get_isReadable", Mesh_Get_Custom_PropIsReadable),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::get_canAccess", Mesh_Get_Custom_PropCanAccess),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::get_vertices", Mesh_Get_Custom_PropVertices),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::set_vertices", Mesh_Set_Custom_PropVertices),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::get_normals", Mesh_Get_Custom_PropNormals),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::set_normals", Mesh_Set_Custom_PropNormals),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::get_tangents", Mesh_Get_Custom_PropTangents),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::set_tangents", Mesh_Set_Custom_PropTangents),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::get_uv", Mesh_Get_Custom_PropUv),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::set_uv", Mesh_Set_Custom_PropUv),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::get_uv2", Mesh_Get_Custom_PropUv2),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::set_uv2", Mesh_Set_Custom_PropUv2),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::INTERNAL_get_bounds", Mesh_CUSTOM_INTERNAL_get_bounds),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::INTERNAL_set_bounds", Mesh_CUSTOM_INTERNAL_set_bounds),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::get_colors", Mesh_Get_Custom_PropColors),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::set_colors", Mesh_Set_Custom_PropColors),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::get_colors32", Mesh_Get_Custom_PropColors32),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::set_colors32", Mesh_Set_Custom_PropColors32),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::RecalculateBounds", Mesh_CUSTOM_RecalculateBounds),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::RecalculateNormals", Mesh_CUSTOM_RecalculateNormals),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::Optimize", Mesh_CUSTOM_Optimize),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::get_triangles", Mesh_Get_Custom_PropTriangles),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::set_triangles", Mesh_Set_Custom_PropTriangles),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::GetTriangles", Mesh_CUSTOM_GetTriangles),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::SetTriangles", Mesh_CUSTOM_SetTriangles),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::GetIndices", Mesh_CUSTOM_GetIndices),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::SetIndices", Mesh_CUSTOM_SetIndices),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::GetTopology", Mesh_CUSTOM_GetTopology),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::get_vertexCount", Mesh_Get_Custom_PropVertexCount),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::get_subMeshCount", Mesh_Get_Custom_PropSubMeshCount),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::set_subMeshCount", Mesh_Set_Custom_PropSubMeshCount),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::SetTriangleStrip", Mesh_CUSTOM_SetTriangleStrip),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::GetTriangleStrip", Mesh_CUSTOM_GetTriangleStrip),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::get_boneWeights", Mesh_Get_Custom_PropBoneWeights),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::set_boneWeights", Mesh_Set_Custom_PropBoneWeights),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::get_bindposes", Mesh_Get_Custom_PropBindposes),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::set_bindposes", Mesh_Set_Custom_PropBindposes),
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::MarkDynamic", Mesh_CUSTOM_MarkDynamic),
    ORVEL_INTERNAL_CALL("OrvelEngine.Material::INTERNAL_CALL_SetColor", Material_CUSTOM_INTERNAL_CALL_SetColor),
    ORVEL_INTERNAL_CALL("OrvelEngine.Material::INTERNAL_CALL_GetColor", Material_CUSTOM_INTERNAL_CALL_GetColor),
    ORVEL_INTERNAL_CALL("OrvelEngine.Material::SetTexture", Material_CUSTOM_SetTexture),
    ORVEL_INTERNAL_CALL("OrvelEngine.Material::GetTexture", Material_CUSTOM_GetTexture),
    ORVEL_INTERNAL_CALL("OrvelEngine.Material::INTERNAL_CALL_SetTextureOffset", Material_CUSTOM_INTERNAL_CALL_SetTextureOffset),
    ORVEL_INTERNAL_CALL("OrvelEngine.Material::Internal_CreateWithMaterial", Material_CUSTOM_Internal_CreateWithMaterial),
    ORVEL_INTERNAL_CALL("OrvelEngine.Renderer::get_enabled", Renderer_Get_Custom_PropEnabled),
    ORVEL_INTERNAL_CALL("OrvelEngine.Renderer::set_enabled", Renderer_Set_Custom_PropEnabled),
    ORVEL_INTERNAL_CALL("OrvelEngine.Renderer::get_material", Renderer_Get_Custom_PropMaterial),
    ORVEL_INTERNAL_CALL("OrvelEngine.Renderer::set_material", Renderer_Set_Custom_PropMaterial),
    ORVEL_INTERNAL_CALL("OrvelEngine.Renderer::get_sharedMaterial", Renderer_Get_Custom_PropSharedMaterial),
    ORVEL_INTERNAL_CALL("OrvelEngine.Renderer::set_sharedMaterial", Renderer_Set_Custom_PropSharedMaterial),
    ORVEL_INTERNAL_CALL("OrvelEngine.Renderer::INTERNAL_get_bounds", Renderer_CUSTOM_INTERNAL_get_bounds),
    ORVEL_INTERNAL_CALL("OrvelEngine.Screen::get_width", Screen_Get_Custom_PropWidth),
    ORVEL_INTERNAL_CALL("OrvelEngine.Screen::get_height", Screen_Get_Custom_PropHeight),
    ORVEL_INTERNAL_CALL("OrvelEngine.Screen::get_orientation", Screen_Get_Custom_PropOrientation),
    ORVEL_INTERNAL_CALL("OrvelEngine.Screen::set_orientation", Screen_Set_Custom_PropOrientation),
    ORVEL_INTERNAL_CALL("OrvelEngine.Texture::Internal_GetWidth", Texture_CUSTOM_Internal_GetWidth),
    ORVEL_INTERNAL_CALL("OrvelEngine.Texture::Internal_GetHeight", Texture_CUSTOM_Internal_GetHeight),
    ORVEL_INTERNAL_CALL("OrvelEngine.Texture2D::Internal_Create", Texture2D_CUSTOM_Internal_Create),
    ORVEL_INTERNAL_CALL("OrvelEngine.Texture2D::get_format", Texture2D_Get_Custom_PropFormat),
    ORVEL_INTERNAL_CALL("OrvelEngine.Texture2D::LoadImage", Texture2D_CUSTOM_LoadImage),
    ORVEL_INTERNAL_CALL("OrvelEngine.Texture2D::GetPixels", Texture2D_CUSTOM_GetPixels),
    ORVEL_INTERNAL_CALL("OrvelEngine.GL::INTERNAL_CALL_Internal_Clear", GL_CUSTOM_INTERNAL_CALL_Internal_Clear),
    ORVEL_INTERNAL_CALL("OrvelEngine.Camera::get_farClipPlane", Camera_Get_Custom_PropFarClipPlane),
    ORVEL_INTERNAL_CALL("OrvelEngine.Camera::get_cullingMask", Camera_Get_Custom_PropCullingMask),
    ORVEL_INTERNAL_CALL("OrvelEngine.Camera::get_eventMask", Camera_Get_Custom_PropEventMask),
    ORVEL_INTERNAL_CALL("OrvelEngine.Camera::INTERNAL_get_pixelRect", Camera_CUSTOM_INTERNAL_get_pixelRect),
    ORVEL_INTERNAL_CALL("OrvelEngine.Camera::get_targetTexture", Camera_Get_Custom_PropTargetTexture),
    ORVEL_INTERNAL_CALL("OrvelEngine.Camera::get_pixelWidth", Camera_Get_Custom_PropPixelWidth),
    ORVEL_INTERNAL_CALL("OrvelEngine.Camera::get_pixelHeight", Camera_Get_Custom_PropPixelHeight),
    ORVEL_INTERNAL_CALL("OrvelEngine.Camera::get_clearFlags", Camera_Get_Custom_PropClearFlags),
    ORVEL_INTERNAL_CALL("OrvelEngine.Camera::INTERNAL_CALL_WorldToScreenPoint", Camera_CUSTOM_INTERNAL_CALL_WorldToScreenPoint),
    ORVEL_INTERNAL_CALL("OrvelEngine.Camera::INTERNAL_CALL_WorldToViewportPoint", Camera_CUSTOM_INTERNAL_CALL_WorldToViewportPoint),
    ORVEL_INTERNAL_CALL("OrvelEngine.Camera::INTERNAL_CALL_ViewportToWorldPoint", Camera_CUSTOM_INTERNAL_CALL_ViewportToWorldPoint),
    ORVEL_INTERNAL_CALL("OrvelEngine.Camera::INTERNAL_CALL_ScreenToWorldPoint", Camera_CUSTOM_INTERNAL_CALL_ScreenToWorldPoint),
    ORVEL_INTERNAL_CALL("OrvelEngine.Camera::INTERNAL_CALL_ScreenPointToRay", Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay),
    ORVEL_INTERNAL_CALL("OrvelEngine.Camera::get_main", Camera_Get_Custom_PropMain),
    ORVEL_INTERNAL_CALL("OrvelEngine.Camera::get_allCameras", Camera_Get_Custom_PropAllCameras),
    ORVEL_INTERNAL_CALL("OrvelEngine.Display::GetSystemExtImpl", Display_CUSTOM_GetSystemExtImpl),
    ORVEL_INTERNAL_CALL("OrvelEngine.Display::GetRenderingExtImpl", Display_CUSTOM_GetRenderingExtImpl),
    ORVEL_INTERNAL_CALL("OrvelEngine.Display::GetRenderingBuffersImpl", Display_CUSTOM_GetRenderingBuffersImpl),
    ORVEL_INTERNAL_CALL("OrvelEngine.Display::SetRenderingResolutionImpl", Display_CUSTOM_SetRenderingResolutionImpl),
    ORVEL_INTERNAL_CALL("OrvelEngine.Gradient::Init", Gradient_CUSTOM_Init),
    ORVEL_INTERNAL_CALL("OrvelEngine.Gradient::Cleanup", Gradient_CUSTOM_Cleanup),
    ORVEL_INTERNAL_CALL("OrvelEngine.Gradient::INTERNAL_CALL_Evaluate", Gradient_CUSTOM_INTERNAL_CALL_Evaluate),
    ORVEL_INTERNAL_CALL("OrvelEngine.Gradient::get_colorKeys", Gradient_Get_Custom_PropColorKeys),
    ORVEL_INTERNAL_CALL("OrvelEngine.Gradient::set_colorKeys", Gradient_Set_Custom_PropColorKeys),
    ORVEL_INTERNAL_CALL("OrvelEngine.Gradient::get_alphaKeys", Gradient_Get_Custom_PropAlphaKeys),
    ORVEL_INTERNAL_CALL("OrvelEngine.Gradient::set_alphaKeys", Gradient_Set_Custom_PropAlphaKeys),
    ORVEL_INTERNAL_CALL("OrvelEngine.Gradient::SetKeys", Gradient_CUSTOM_SetKeys),
    ORVEL_INTERNAL_CALL("OrvelEngine.Gizmos::INTERNAL_CALL_DrawLine", Gizmos_CUSTOM_INTERNAL_CALL_DrawLine),
    ORVEL_INTERNAL_CALL("OrvelEngine.Gizmos::INTERNAL_CALL_DrawWireCube", Gizmos_CUSTOM_INTERNAL_CALL_DrawWireCube),
    ORVEL_INTERNAL_CALL("OrvelEngine.Gizmos::INTERNAL_set_color", Gizmos_CUSTOM_INTERNAL_set_color),
    ORVEL_INTERNAL_CALL("OrvelEngine.WWW::GetTexture", WWW_CUSTOM_GetTexture),
};
// Publishes the table as one group under the name OrvelEngineGraphics. The functions above are
// static, so this table is how they are reached from outside.
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineGraphics, kOrvelEngineGraphics_Calls);
