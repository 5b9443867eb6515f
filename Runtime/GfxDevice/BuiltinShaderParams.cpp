/*
 * Translates the fixed names of engine-supplied shader values into slot numbers and back, and sets
 * the starting contents of the structures those numbers index. Init turns the constant name arrays
 * and aliases into one heap table per kind; the Find functions search those tables, so they fail
 * until Init has run and again after Cleanup. The reverse lookups read the constant arrays
 * directly and need no Init. The two Add functions combine a lookup with recording a program's
 * location, and report false for a name of another kind.
 */
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// The position in the array is the slot number, so the order must match BuiltinPerDrawMatrix:
// "_Object2World" is third and gives kShaderMatObject2World, 2. A missing initializer would leave
// a null pointer at the end, which the sort in BuildTable would pass to strcmp.
const char* const kPerDrawMatrixNames[kShaderInstanceMatCount] = {
    "glstate_matrix_mvp", "glstate_matrix_modelview0", "_Object2World", "_World2Object",
    "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0",
    "glstate_matrix_texture0", "glstate_matrix_texture1", "glstate_matrix_texture2", "glstate_matrix_texture3",
    "glstate_matrix_texture4", "glstate_matrix_texture5", "glstate_matrix_texture6", "glstate_matrix_texture7",
    "_glesNormalMatrix",
};

const char* const kObjectScaleNames[1] = { "orvel_Scale" };

// Indexed by BuiltinVectorParam; the trailing numbers give the slots of each row. Inserting a name
// in the middle shifts all later slots, so the enum and the numbers in kVectorAliases have to move
// with it.
const char* const kVectorNames[kShaderVecCount] = {
    "orvel_LightColor0", "orvel_LightColor1", "orvel_LightColor2", "orvel_LightColor3",
    "orvel_LightColor4", "orvel_LightColor5", "orvel_LightColor6", "orvel_LightColor7",
    "orvel_LightPosition0", "orvel_LightPosition1", "orvel_LightPosition2", "orvel_LightPosition3",
    "orvel_LightPosition4", "orvel_LightPosition5", "orvel_LightPosition6", "orvel_LightPosition7",
    "glstate_light0_spotDirection", "glstate_light1_spotDirection", "glstate_light2_spotDirection", "glstate_light3_spotDirection",
    "glstate_light4_spotDirection", "glstate_light5_spotDirection", "glstate_light6_spotDirection", "glstate_light7_spotDirection",
    "orvel_LightAtten0", "orvel_LightAtten1", "orvel_LightAtten2", "orvel_LightAtten3",
    "orvel_LightAtten4", "orvel_LightAtten5", "orvel_LightAtten6", "orvel_LightAtten7",
    "glstate_lightmodel_ambient", // 32
    "_WorldSpaceLightPos0", "_LightColor0", "_WorldSpaceCameraPos", "_ProjectionParams", "_ScreenParams",
    "_ZBufferParams", "_LightPositionRange", "orvel_Ambient", "orvel_LightmapFade", // 33..41
    "_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2", "_ShadowOffsets3", // 42..45
    "_LightShadowData", "orvel_LightShadowBias", "_LightSplitsNear", "_LightSplitsFar", // 46..49
    "orvel_ShadowSplitSpheres0", "orvel_ShadowSplitSpheres1", "orvel_ShadowSplitSpheres2", "orvel_ShadowSplitSpheres3", // 50..53
    "orvel_ShadowSplitSqRadii", "orvel_ShadowFadeCenterAndType", // 54, 55
    "orvel_SHAr", "orvel_SHAg", "orvel_SHAb", "orvel_SHBr", "orvel_SHBg", "orvel_SHBb", "orvel_SHC", // 56..62
    "_Time", "_SinTime", "_CosTime", "_PiTime", "orvel_DeltaTime", // 63..67
    "orvel_4LightPosX0", "orvel_4LightPosY0", "orvel_4LightPosZ0", "orvel_4LightAtten0", // 68..71
    "orvel_LightmapST", "orvel_FogStart", "orvel_FogEnd", "orvel_FogDensity", "orvel_FogColor", // 72..76
    "orvel_ColorSpaceGrey", "orvel_NPOTScale", // 77, 78
    "orvel_CameraWorldClipPlanes0", "orvel_CameraWorldClipPlanes1", "orvel_CameraWorldClipPlanes2",
    "orvel_CameraWorldClipPlanes3", "orvel_CameraWorldClipPlanes4", "orvel_CameraWorldClipPlanes5", // 79..84
    "white_TexelSize", "black_TexelSize", "red_TexelSize", "gray_TexelSize", "grey_TexelSize", // 85..89
    "grayscaleRamp_TexelSize", "greyscaleRamp_TexelSize", "bump_TexelSize", "lightmap_TexelSize", // 90..93
    "orvel_Lightmap_TexelSize", "orvel_LightmapInd_TexelSize", "orvel_LightmapThird_TexelSize", // 94..96
    "_LightTextureB0_TexelSize", "_GUIClipTexture_TexelSize", "_DitherMaskLOD_TexelSize", // 97..99
    "orvel_RandomRotation16_TexelSize", // 100
    "_glesFFColor", // 101
    "_glesTextureEnvColor0", "_glesTextureEnvColor1", "_glesTextureEnvColor2", "_glesTextureEnvColor3",
    "_glesTextureEnvColor4", "_glesTextureEnvColor5", "_glesTextureEnvColor6", "_glesTextureEnvColor7", // 102..109
    "_glesFrontMaterial.emission", "_glesFrontMaterial.ambient", "_glesFrontMaterial.diffuse",
    "_glesFrontMaterial.specular", "_glesFrontMaterial.shininess", // 110..114
    "_glesAlphaTestReference", "_glesFogColor", "_glesFogParams", // 115..117
};

// Indexed by BuiltinMatrixParam. The four shadow matrices take slots 5 to 8, which kMatrixAliases
// repeats as plain numbers.
const char* const kMatrixNames[kShaderMatCount] = {
    "orvel_MatrixV", "glstate_matrix_projection", "orvel_MatrixVP", "_WorldToCamera", "_CameraToWorld",
    "_World2Shadow", "_World2Shadow1", "_World2Shadow2", "_World2Shadow3", "orvel_LightmapMatrix",
    "_Projector", "_ProjectorDistance", "_ProjectorClip", "_GUIClipTextureMatrix", "_LightMatrix0",
};

const char* const kTexEnvNames[kShaderTexEnvCount] = {
    "white", "black", "red", "gray", "grey", "grayscaleRamp", "greyscaleRamp", "bump", "lightmap",
    "orvel_Lightmap", "orvel_LightmapInd", "orvel_LightmapThird", "_DitherMaskLOD", "orvel_RandomRotation16",
};

struct NameIndex
{
    const char* name;
    int index;
};

// Second names for slots that kVectorNames already fills. "glstate_light1_position" gives 9, the
// same slot as "orvel_LightPosition1", so one stored value serves both spellings. Only lights 0 to
// 3 have such names.
const NameIndex kVectorAliases[] = {
    { "glstate_light0_diffuse", 0 }, { "glstate_light1_diffuse", 1 }, { "glstate_light2_diffuse", 2 }, { "glstate_light3_diffuse", 3 },
    { "glstate_light0_position", 8 }, { "glstate_light1_position", 9 }, { "glstate_light2_position", 10 }, { "glstate_light3_position", 11 },
    { "glstate_light0_attenuation", 24 }, { "glstate_light1_attenuation", 25 }, { "glstate_light2_attenuation", 26 }, { "glstate_light3_attenuation", 27 },
};

// Both "orvel_World2Shadow" and "orvel_World2Shadow0" lead to slot 5, the slot of "_World2Shadow".
const NameIndex kMatrixAliases[] = {
    { "orvel_World2Shadow", 5 }, { "orvel_World2Shadow0", 5 }, { "orvel_World2Shadow1", 6 },
    { "orvel_World2Shadow2", 7 }, { "orvel_World2Shadow3", 8 },
};

enum Table
{
    kTablePerDraw,
    kTableObjectScale,
    kTableVector,
    kTableMatrix,
    kTableTexEnv,
    kTableCount
};

// Owned here from Init to Cleanup. A null entry means not built, and the per-draw entry doubles as
// the initialized flag for the whole set.
std::vector<NameIndex>* gTables[kTableCount] = {};

// Returns a new table that the caller owns. Each entry carries its slot number, so sorting by name
// does not lose it. Names are kept as pointers, not copied, which works because they are string
// literals. With aliasCount 0, aliases may be null.
std::vector<NameIndex>* BuildTable(const char* const* names, int count, const NameIndex* aliases, int aliasCount)
{
    auto* table = new std::vector<NameIndex>();
    table->reserve(count + aliasCount);
    for (int i = 0; i < count; ++i)
        table->push_back({ names[i], i });
    for (int i = 0; i < aliasCount; ++i)
        table->push_back(aliases[i]);
    // The sort is stable, so if a name occurred twice, the entry from the main array would stay
    // ahead of the alias and Find would return it.
    std::stable_sort(table->begin(), table->end(),
        [](const NameIndex& a, const NameIndex& b) { return std::strcmp(a.name, b.name) < 0; });
    return table;
}

// Walks the table from the front and stops at the first exact, case-sensitive match. On failure,
// including a null name or a table not yet built, *index keeps its old value, so callers must test
// the result.
bool Find(Table which, const char* name, int* index)
{
    const std::vector<NameIndex>* table = gTables[which];
    if (table == nullptr || name == nullptr)
        return false;
    for (const NameIndex& entry : *table)
    {
        if (std::strcmp(entry.name, name) == 0)
        {
            *index = entry.index;
            return true;
        }
    }
    return false;
}

// Gives null for an index outside 0 to count - 1. Since it reads the main arrays, a slot found
// through an alias comes back under its main name: "glstate_light0_diffuse" finds 0, and 0 names
// "orvel_LightColor0".
const char* NameOf(const char* const* names, int count, int index)
{
    return index >= 0 && index < count ? names[index] : nullptr;
}
} // namespace

BuiltinParamIndices::BuiltinParamIndices()
{
    // Covers all 16 entries, the object scale included, so whatever a program does not declare
    // stays at location -1.
    for (MatrixParamData& entry : mat)
    {
        entry.location = -1;
        entry.rows = 0;
        entry.columns = 0;
    }
}

BuiltinShaderParamValues::BuiltinShaderParamValues()
{
    std::memset(vectors, 0, sizeof(vectors));
    // Matrices start as all zeros, not as identity. The cast to void* tells the compiler that
    // clearing a class type bytewise is intended.
    std::memset(static_cast<void*>(matrices), 0, sizeof(matrices));
    for (TexEnv*& texEnv : texEnvs)
        texEnv = nullptr;
    objectScale = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    // Light positions 0 to 3 (slots 8 to 11) start as (1, 0, 0, 0); slots 12 to 15 keep the zeros
    // from above.
    for (int i = 0; i < 4; ++i)
        vectors[kShaderVecLightPosition0 + i].x = 1.0f;
}

namespace BuiltinShaderParamNames
{
void Init()
{
    // A second call returns here; building again would leak the tables already held.
    if (gTables[kTablePerDraw] != nullptr)
        return;
    gTables[kTablePerDraw] = BuildTable(kPerDrawMatrixNames, kShaderInstanceMatCount, nullptr, 0);
    gTables[kTableObjectScale] = BuildTable(kObjectScaleNames, 1, nullptr, 0);
    gTables[kTableVector] = BuildTable(kVectorNames, kShaderVecCount, kVectorAliases, int(std::size(kVectorAliases)));
    gTables[kTableMatrix] = BuildTable(kMatrixNames, kShaderMatCount, kMatrixAliases, int(std::size(kMatrixAliases)));
    gTables[kTableTexEnv] = BuildTable(kTexEnvNames, kShaderTexEnvCount, nullptr, 0);
}

void Cleanup()
{
    for (std::vector<NameIndex>*& table : gTables)
    {
        delete table;
        // Resetting to null makes a second Cleanup harmless, since deleting null does nothing, and
        // lets Init build the tables again.
        table = nullptr;
    }
}

bool IsInitialized()
{
    return gTables[kTablePerDraw] != nullptr;
}
} // namespace BuiltinShaderParamNames

bool FindBuiltinPerDrawMatrixParam(const char* name, int* index) { return Find(kTablePerDraw, name, index); }
bool FindBuiltinObjectScaleParam(const char* name, int* index) { return Find(kTableObjectScale, name, index); }
bool FindBuiltinVectorParam(const char* name, int* index) { return Find(kTableVector, name, index); }
bool FindBuiltinMatrixParam(const char* name, int* index) { return Find(kTableMatrix, name, index); }
bool FindBuiltinTexEnvParam(const char* name, int* index) { return Find(kTableTexEnv, name, index); }

const char* GetBuiltinPerDrawMatrixName(int index) { return NameOf(kPerDrawMatrixNames, kShaderInstanceMatCount, index); }
const char* GetBuiltinMatrixParamName(int index) { return NameOf(kMatrixNames, kShaderMatCount, index); }
const char* GetBuiltinVectorParamName(int index) { return NameOf(kVectorNames, kShaderVecCount, index); }
const char* GetBuiltinTexEnvParamName(int index) { return NameOf(kTexEnvNames, kShaderTexEnvCount, index); }

// Records where a program keeps one per-draw matrix. For any other name it returns false and
// leaves indices unchanged, so the caller can try another kind. Adding the same name again
// overwrites the earlier entry. Rows and columns are narrowed to 16 bits.
bool AddPerDrawMatrixParam(BuiltinParamIndices& indices, const char* name, int location, int rows, int columns)
{
    int index = -1;
    if (!FindBuiltinPerDrawMatrixParam(name, &index))
        return false;
    indices.mat[index].location = location;
    indices.mat[index].rows = static_cast<std::int16_t>(rows);
    indices.mat[index].columns = static_cast<std::int16_t>(columns);
    return true;
}

bool AddObjectScaleParam(BuiltinParamIndices& indices, const char* name, int location, int componentCount)
{
    int index = -1;
    if (!FindBuiltinObjectScaleParam(name, &index))
        return false;
    // The lookup only confirms the name: its table has one entry, so index is 0, which in mat is
    // the MVP matrix. The scale goes to its own entry 15, after the matrices.
    BuiltinParamIndices::MatrixParamData& entry = indices.mat[kShaderInstanceObjectScale];
    entry.location = location;
    entry.rows = static_cast<std::int16_t>(componentCount);
    entry.columns = 1;
    return true;
}
