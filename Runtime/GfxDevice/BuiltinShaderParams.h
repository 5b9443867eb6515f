#pragma once
// Engine-supplied shader values known by fixed names: the name tables, the per-program table of
// per-draw matrix locations and the store of current values kept by the device.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

class TexEnv;

enum BuiltinPerDrawMatrix
{
    kShaderMatMVP = 0,
    kShaderMatMV = 1,
    kShaderMatObject2World = 2,
    kShaderMatWorld2Object = 3,
    kShaderMatTransMV = 4,
    kShaderMatInvTransMV = 5,
    kShaderMatTexture0 = 6, // 6..13: texture matrices 0..7
    kShaderMatNormalMatrix = 14,
    kShaderInstanceMatCount = 15
};

// Entry 15 of BuiltinParamIndices is the object scale.
const int kShaderInstanceObjectScale = kShaderInstanceMatCount;
const int kShaderInstanceParamCount = kShaderInstanceMatCount + 1;

enum BuiltinVectorParam
{
    kShaderVecLightColor0 = 0,        // 0..7
    kShaderVecLightPosition0 = 8,     // 8..15
    kShaderVecLightSpotDirection0 = 16, // 16..23
    kShaderVecLightAtten0 = 24,       // 24..31
    kShaderVecLightModelAmbient = 32,
    kShaderVecWorldSpaceLightPos0 = 33,
    kShaderVecLightColor0Forward = 34,
    kShaderVecWorldSpaceCameraPos = 35,
    kShaderVecProjectionParams = 36,
    kShaderVecScreenParams = 37,
    kShaderVecZBufferParams = 38,
    kShaderVecLightPositionRange = 39,
    kShaderVecAmbient = 40,
    kShaderVecLightmapFade = 41,
    kShaderVecShadowOffsets0 = 42, // 42..45
    kShaderVecLightShadowData = 46,
    kShaderVecLightShadowBias = 47,
    kShaderVecLightSplitsNear = 48,
    kShaderVecLightSplitsFar = 49,
    kShaderVecShadowSplitSpheres0 = 50, // 50..53
    kShaderVecShadowSplitSqRadii = 54,
    kShaderVecShadowFadeCenterAndType = 55,
    kShaderVecTime = 63,
    kShaderVecFogStart = 73,
    kShaderVecFogEnd = 74,
    kShaderVecFogDensity = 75,
    kShaderVecFogColor = 76,
    kShaderVecFFColor = 101,
    kShaderVecFFTextureEnvColor0 = 102, // 102..109
    kShaderVecFFMatEmission = 110,
    kShaderVecFFMatAmbient = 111,
    kShaderVecFFMatDiffuse = 112,
    kShaderVecFFMatSpecular = 113,
    kShaderVecFFMatShininess = 114,
    kShaderVecFFAlphaTestRef = 115,
    kShaderVecFFFogColor = 116,
    kShaderVecFFFogParams = 117,
    kShaderVecCount = 118
};

enum BuiltinMatrixParam
{
    kShaderMatView = 0,
    kShaderMatProj = 1,
    kShaderMatViewProj = 2,
    kShaderMatWorldToCamera = 3,
    kShaderMatCameraToWorld = 4,
    kShaderMatWorld2Shadow = 5, // 5..8
    kShaderMatLightmapMatrix = 9,
    kShaderMatProjector = 10,
    kShaderMatProjectorDistance = 11,
    kShaderMatProjectorClip = 12,
    kShaderMatGUIClip = 13,
    kShaderMatLightMatrix = 14,
    kShaderMatCount = 15
};

const int kShaderTexEnvCount = 14;

// Per-program location of each per-draw matrix and of the object scale.
struct BuiltinParamIndices
{
    struct MatrixParamData
    {
        std::int32_t location; // -1: not used by the program
        std::int16_t rows;     // object scale: its component count
        std::int16_t columns;
    };
    MatrixParamData mat[kShaderInstanceParamCount];

    BuiltinParamIndices();
};

// The device's store of current built-in values.
struct BuiltinShaderParamValues
{
    Vector4f vectors[kShaderVecCount];
    Matrix4x4f matrices[kShaderMatCount];
    TexEnv* texEnvs[kShaderTexEnvCount]; // registered by the built-in textures, owned by them
    Vector4f objectScale;

    BuiltinShaderParamValues();

    Vector4f& GetVectorParam(int index) { return vectors[index]; }
    const Vector4f& GetVectorParam(int index) const { return vectors[index]; }
    Matrix4x4f& GetMatrixParam(int index) { return matrices[index]; }
    const Matrix4x4f& GetMatrixParam(int index) const { return matrices[index]; }
    void SetVectorParam(int index, const Vector4f& v) { vectors[index] = v; }
};

namespace BuiltinShaderParamNames
{
// Builds the sorted name tables (idempotent); Cleanup frees them.
void Init();
void Cleanup();
bool IsInitialized();
} // namespace BuiltinShaderParamNames

bool FindBuiltinPerDrawMatrixParam(const char* name, int* index);
bool FindBuiltinObjectScaleParam(const char* name, int* index);
bool FindBuiltinVectorParam(const char* name, int* index);
bool FindBuiltinMatrixParam(const char* name, int* index);
bool FindBuiltinTexEnvParam(const char* name, int* index);

const char* GetBuiltinPerDrawMatrixName(int index);
const char* GetBuiltinMatrixParamName(int index);
const char* GetBuiltinVectorParamName(int index);
const char* GetBuiltinTexEnvParamName(int index);

bool AddPerDrawMatrixParam(BuiltinParamIndices& indices, const char* name, int location, int rows, int columns);
bool AddObjectScaleParam(BuiltinParamIndices& indices, const char* name, int location, int componentCount);
