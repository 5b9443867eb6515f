// Internal calls of the rendering classes scripts hold: OrvelEngine.MeshFilter, Mesh, Material,
// Renderer and Screen (the graphics group; its table keeps the classes in the order Texture,
// Texture2D, MeshFilter, Mesh, SkinnedMeshRenderer, Material, Renderer, Graphics, Screen, ...).
//
// The calls convert and forward: every rule about what a mesh may hold, which messages a refusal
// logs or what a material copy is lives with the mesh, the material and the renderer (the last two
// sit above the scripting host and are reached through their entry points, which the player binds;
// a program without them gets neutral answers). What is decided here is only how values cross:
// - Channel arrays are read through the mesh's own conversion (a half-float or byte channel comes
//   out as floats), into a native buffer first; the managed array is then allocated at exactly the
//   size that was copied, so a mesh whose streams hold fewer elements than its vertex count can
//   never make the copy run past either end.
// - Arrays handed in cross as (first element, length); null is an empty range.
// - A null property name is no property (ID -1): setters change nothing and getters answer black
//   or null without asking the material, so -1 never reaches a property table.
// The calls of SkinnedMeshRenderer and Mesh.CombineMeshes are declared by the engine API but bound
// by the skinning and combining code when it is built (they are on the waiting list until then).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Meshes/MeshScriptInterface.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"

// The renderers, materials and mesh filters sit above the scripting host: reached through their
// entry points (all bound in the player).
ORVEL_ENTRY_POINT_WEAK_BINDING(GetScreenManagerPtr);
ORVEL_ENTRY_POINT_WEAK_BINDING(FastPropertyNameIntern);
ORVEL_ENTRY_POINT_WEAK_BINDING(MeshFilterSetSharedMesh);
ORVEL_ENTRY_POINT_WEAK_BINDING(MeshFilterGetSharedMeshInstanceID);
ORVEL_ENTRY_POINT_WEAK_BINDING(RendererGetEnabled);
ORVEL_ENTRY_POINT_WEAK_BINDING(RendererSetEnabled);
ORVEL_ENTRY_POINT_WEAK_BINDING(RendererGetMaterialCount);
ORVEL_ENTRY_POINT_WEAK_BINDING(RendererSetMaterialCount);
ORVEL_ENTRY_POINT_WEAK_BINDING(RendererGetMaterialInstanceID);
ORVEL_ENTRY_POINT_WEAK_BINDING(RendererSetMaterialAt);
ORVEL_ENTRY_POINT_WEAK_BINDING(RendererGetMaterialInstance);
ORVEL_ENTRY_POINT_WEAK_BINDING(RendererGetWorldBounds);
ORVEL_ENTRY_POINT_WEAK_BINDING(MaterialSetColor);
ORVEL_ENTRY_POINT_WEAK_BINDING(MaterialGetColor);
ORVEL_ENTRY_POINT_WEAK_BINDING(MaterialSetTexture);
ORVEL_ENTRY_POINT_WEAK_BINDING(MaterialGetTexture);
ORVEL_ENTRY_POINT_WEAK_BINDING(MaterialSetTextureOffset);
ORVEL_ENTRY_POINT_WEAK_BINDING(MaterialCreateCopy);

namespace
{
    typedef std::uint8_t ScriptingBool;

    Mesh& SelfMesh(MonoObject* self) { return *WrapperToNativeOrRaise<Mesh>(self); }
    // The owners test the class of what they are handed.
    Component& SelfFilter(MonoObject* self) { return *WrapperToNativeOrRaise<Component>(self); }
    Component& SelfRenderer(MonoObject* self) { return *WrapperToNativeOrRaise<Component>(self); }
    Object& SelfMaterial(MonoObject* self) { return *WrapperToNativeOrRaise<Object>(self); }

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
        if (elementClass == nullptr)
            return nullptr;
        MonoArray* array = NewManagedArray(elementClass, count);
        if (array != nullptr && count > 0)
            std::memcpy(mono_array_addr_with_size(array, int(sizeof(T)), 0), elements, sizeof(T) * count);
        return array;
    }

    template<class T>
    MonoArray* ArrayOf(MonoClass* elementClass, const std::vector<T>& elements)
    {
        return ArrayOf(elementClass, elements.data(), elements.size());
    }

    // A script array as a native range: its first element and its length; null is empty.
    template<class T>
    struct ArrayRange
    {
        const T* data = nullptr;
        std::uint32_t count = 0;
    };

    template<class T>
    ArrayRange<T> RangeOf(MonoArray* array)
    {
        ArrayRange<T> range;
        if (array == nullptr)
            return range;
        const std::uintptr_t length = mono_array_length(array);
        if (length == 0)
            return range;
        range.data = reinterpret_cast<const T*>(mono_array_addr_with_size(array, int(sizeof(T)), 0));
        range.count = std::uint32_t(std::min<std::uintptr_t>(length, UINT32_MAX));
        return range;
    }

    MonoClass* Int32Class() { return mono_get_int32_class(); }

    // The shader property ID of a script's name; -1 for null.
    std::int32_t ManagedStringToPropertyID(MonoString* name)
    {
        if (name == nullptr || !ORVEL_ENTRY_BOUND(FastPropertyNameIntern))
            return FastPropertyName::kNoName;
        return FastPropertyNameIntern(ManagedStringToStdString(name).c_str());
    }

    ScreenManager* Screen() { return ORVEL_ENTRY_BOUND(GetScreenManagerPtr) ? GetScreenManagerPtr() : nullptr; }
}

// --- MeshFilter ---------------------------------------------------------------------------------

static MonoObject* MeshFilter_Get_Custom_PropSharedMesh(MonoObject* self)
{
    Component& filter = SelfFilter(self);
    if (!ORVEL_ENTRY_BOUND(MeshFilterGetSharedMeshInstanceID))
        return nullptr;
    return ManagedWrapperForInstanceID(MeshFilterGetSharedMeshInstanceID(filter));
}

static void MeshFilter_Set_Custom_PropSharedMesh(MonoObject* self, MonoObject* mesh)
{
    Component& filter = SelfFilter(self);
    if (ORVEL_ENTRY_BOUND(MeshFilterSetSharedMesh))
        MeshFilterSetSharedMesh(filter, WrapperInstanceID(mesh));
}

// --- Mesh ---------------------------------------------------------------------------------------

static void Mesh_CUSTOM_Internal_Create(MonoObject* mono)
{
    if (Mesh* mesh = Mesh_Internal_Create())
        AttachManagedWrapper(mono, mesh);
}

static void Mesh_CUSTOM_Clear(MonoObject* self, ScriptingBool keepVertexLayout)
{
    Mesh_Clear(SelfMesh(self), keepVertexLayout != 0);
}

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
        Mesh& mesh = SelfMesh(self);
        const CommonScriptingClasses* common = Common();
        MonoClass* elementClass = common != nullptr ? common->*slot : nullptr;
        std::vector<T> values;
        get(mesh, values);
        return ArrayOf(elementClass, values);
    }

    template<class T>
    void SetChannelArray(MonoObject* self, MonoArray* values, void (*set)(Mesh&, const T*, std::uint32_t))
    {
        Mesh& mesh = SelfMesh(self);
        const ArrayRange<T> range = RangeOf<T>(values);
        set(mesh, range.data, range.count);
    }

    MonoArray* IndexArray(const std::vector<std::int32_t>& indices) { return ArrayOf(Int32Class(), indices); }
}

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

static void Mesh_CUSTOM_INTERNAL_get_bounds(MonoObject* self, AABB* value)
{
    *value = Mesh_INTERNAL_get_bounds(SelfMesh(self));
}

static void Mesh_CUSTOM_INTERNAL_set_bounds(MonoObject* self, AABB* value)
{
    Mesh_INTERNAL_set_bounds(SelfMesh(self), *value);
}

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

static void Mesh_CUSTOM_RecalculateBounds(MonoObject* self) { Mesh_RecalculateBounds(SelfMesh(self)); }
static void Mesh_CUSTOM_RecalculateNormals(MonoObject* self) { Mesh_RecalculateNormals(SelfMesh(self)); }
static void Mesh_CUSTOM_Optimize(MonoObject* self) { Mesh_Optimize(SelfMesh(self)); }

static MonoArray* Mesh_Get_Custom_PropTriangles(MonoObject* self)
{
    std::vector<std::int32_t> indices;
    Mesh_get_triangles(SelfMesh(self), indices);
    return IndexArray(indices);
}

static void Mesh_Set_Custom_PropTriangles(MonoObject* self, MonoArray* value)
{
    SetChannelArray<std::int32_t>(self, value, &Mesh_set_triangles);
}

static MonoArray* Mesh_CUSTOM_GetTriangles(MonoObject* self, std::int32_t submesh)
{
    std::vector<std::int32_t> indices;
    Mesh_GetTriangles(SelfMesh(self), submesh, indices);
    return IndexArray(indices);
}

static void Mesh_CUSTOM_SetTriangles(MonoObject* self, MonoArray* triangles, std::int32_t submesh)
{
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

static void Mesh_Set_Custom_PropSubMeshCount(MonoObject* self, std::int32_t value)
{
    Mesh_set_subMeshCount(SelfMesh(self), value);
}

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
    return GetChannelArray<BoneInfluence>(self, &CommonScriptingClasses::boneWeight, &Mesh_get_boneWeights);
}

static void Mesh_Set_Custom_PropBoneWeights(MonoObject* self, MonoArray* value)
{
    SetChannelArray<BoneInfluence>(self, value, &Mesh_set_boneWeights);
}

static MonoArray* Mesh_Get_Custom_PropBindposes(MonoObject* self)
{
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
    Object& material = SelfMaterial(self);
    const std::int32_t id = ManagedStringToPropertyID(propertyName);
    if (id != FastPropertyName::kNoName && ORVEL_ENTRY_BOUND(MaterialSetColor))
        MaterialSetColor(material, id, *color);
}

static void Material_CUSTOM_INTERNAL_CALL_GetColor(MonoObject* self, MonoString* propertyName, ColorRGBAf* color)
{
    Object& material = SelfMaterial(self);
    const std::int32_t id = ManagedStringToPropertyID(propertyName);
    *color = ColorRGBAf(0, 0, 0, 0);
    if (id != FastPropertyName::kNoName && ORVEL_ENTRY_BOUND(MaterialGetColor))
        MaterialGetColor(material, id, *color);
}

static void Material_CUSTOM_SetTexture(MonoObject* self, MonoString* propertyName, MonoObject* texture)
{
    Object& material = SelfMaterial(self);
    Object* native = WrapperToObject(texture);
    const std::int32_t id = ManagedStringToPropertyID(propertyName);
    if (id != FastPropertyName::kNoName && ORVEL_ENTRY_BOUND(MaterialSetTexture))
        MaterialSetTexture(material, id, native);
}

static MonoObject* Material_CUSTOM_GetTexture(MonoObject* self, MonoString* propertyName)
{
    Object& material = SelfMaterial(self);
    const std::int32_t id = ManagedStringToPropertyID(propertyName);
    if (id == FastPropertyName::kNoName || !ORVEL_ENTRY_BOUND(MaterialGetTexture))
        return nullptr;
    return GetManagedWrapper(MaterialGetTexture(material, id));
}

static void Material_CUSTOM_INTERNAL_CALL_SetTextureOffset(MonoObject* self, MonoString* propertyName, Vector2f* offset)
{
    Object& material = SelfMaterial(self);
    const std::int32_t id = ManagedStringToPropertyID(propertyName);
    if (id != FastPropertyName::kNoName && ORVEL_ENTRY_BOUND(MaterialSetTextureOffset))
        MaterialSetTextureOffset(material, id, *offset);
}

static void Material_CUSTOM_Internal_CreateWithMaterial(MonoObject* mono, MonoObject* source)
{
    Object& original = SelfMaterial(source);
    if (!ORVEL_ENTRY_BOUND(MaterialCreateCopy))
        return;
    if (Object* copy = MaterialCreateCopy(original))
        AttachManagedWrapper(mono, copy);
}

// --- Renderer -----------------------------------------------------------------------------------

static ScriptingBool Renderer_Get_Custom_PropEnabled(MonoObject* self)
{
    Component& renderer = SelfRenderer(self);
    return ORVEL_ENTRY_BOUND(RendererGetEnabled) && RendererGetEnabled(renderer) ? 1 : 0;
}

static void Renderer_Set_Custom_PropEnabled(MonoObject* self, ScriptingBool value)
{
    Component& renderer = SelfRenderer(self);
    if (ORVEL_ENTRY_BOUND(RendererSetEnabled))
        RendererSetEnabled(renderer, value != 0);
}

static MonoObject* Renderer_Get_Custom_PropMaterial(MonoObject* self)
{
    Component& renderer = SelfRenderer(self);
    if (!ORVEL_ENTRY_BOUND(RendererGetMaterialInstance))
        return nullptr;
    return GetManagedWrapper(RendererGetMaterialInstance(renderer, 0));
}

namespace
{
    // Both material setters: at least one slot (longer lists keep their length), the material
    // itself in the first; no copy is made.
    void SetFirstMaterial(Component& renderer, MonoObject* material)
    {
        if (!ORVEL_ENTRY_BOUND(RendererGetMaterialCount) || !ORVEL_ENTRY_BOUND(RendererSetMaterialCount) ||
            !ORVEL_ENTRY_BOUND(RendererSetMaterialAt))
            return;
        RendererSetMaterialCount(renderer, std::max(RendererGetMaterialCount(renderer), 1));
        RendererSetMaterialAt(renderer, WrapperInstanceID(material), 0);
    }
}

static void Renderer_Set_Custom_PropMaterial(MonoObject* self, MonoObject* value)
{
    SetFirstMaterial(SelfRenderer(self), value);
}

static MonoObject* Renderer_Get_Custom_PropSharedMaterial(MonoObject* self)
{
    Component& renderer = SelfRenderer(self);
    if (!ORVEL_ENTRY_BOUND(RendererGetMaterialInstanceID))
        return nullptr;
    return ManagedWrapperForInstanceID(RendererGetMaterialInstanceID(renderer, 0));
}

static void Renderer_Set_Custom_PropSharedMaterial(MonoObject* self, MonoObject* value)
{
    SetFirstMaterial(SelfRenderer(self), value);
}

static void Renderer_CUSTOM_INTERNAL_get_bounds(MonoObject* self, AABB* value)
{
    Component& renderer = SelfRenderer(self);
    AABB bounds = AABB::zero;
    GameObject* gameObject = renderer.GetGameObjectPtr();
    if (gameObject != nullptr && ORVEL_ENTRY_BOUND(RendererGetWorldBounds))
        RendererGetWorldBounds(*gameObject, bounds);
    *value = bounds;
}

// --- Screen -------------------------------------------------------------------------------------
// Over the engine's screen manager (an entry point of the screen library; without a screen
// manager the size is 0 by 0 and the orientation unknown).

static std::int32_t Screen_Get_Custom_PropWidth()
{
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
    return screen != nullptr ? screen->GetCurrentOrientation() : 0;
}

// Only a request: the shell applies it when a frame begins. Values other than the four
// orientations and automatic rotation would reach the platform as orientations it does not have.
static void Screen_Set_Custom_PropOrientation(std::int32_t value)
{
    if (value < 1 || value > 5)
    {
        ErrorString("Screen.orientation: " + std::to_string(value) + " is not an orientation (1-5); the request is ignored");
        return;
    }
    if (ScreenManager* screen = Screen())
        screen->SetRequestedOrientation(value);
}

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
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineGraphics, kOrvelEngineGraphics_Calls);
