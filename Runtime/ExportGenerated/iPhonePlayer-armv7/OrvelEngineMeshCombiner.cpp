// The internal call behind OrvelEngine.Mesh::CombineMeshes: each managed CombineInstance becomes
// the native record (the mesh resolved from its instance ID, null for none or a destroyed one;
// the default lightmap tiling), and mesh combining decides the rest.

#include <cstring>
#include <vector>

#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshCombiner.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingValueTypeLayouts.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

static void Mesh_CUSTOM_CombineMeshes(MonoObject* self, MonoArray* combine, ScriptingBool mergeSubMeshes, ScriptingBool useMatrices)
{
    Mesh& destination = *WrapperToNativeOrRaise<Mesh>(self);
    const std::uintptr_t length = combine != nullptr ? mono_array_length(combine) : 0;
    std::vector<CombineInstance> instances(length);
    for (std::uintptr_t i = 0; i < length; ++i)
    {
        ScriptingCombineInstance managed;
        std::memcpy(&managed, mono_array_addr_with_size(combine, int(sizeof(ScriptingCombineInstance)), i), sizeof(managed));
        instances[i].mesh = DynamicCastByClassID<Mesh>(PPtrDereference(managed.meshInstanceID));
        instances[i].subMeshIndex = managed.subMeshIndex;
        std::memcpy(instances[i].transform.m_Data, managed.transform, sizeof(managed.transform));
    }
    CombineMeshes(instances.data(), instances.size(), destination, mergeSubMeshes != 0, useMatrices != 0);
}

static const InternalCallEntry kOrvelEngineMeshCombiner_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.Mesh::CombineMeshes", Mesh_CUSTOM_CombineMeshes),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineMeshCombiner, kOrvelEngineMeshCombiner_Calls);
