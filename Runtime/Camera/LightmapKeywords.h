#pragma once
// Binding an object's lightmaps before a pass is applied, the model transform of a draw, and the
// quality level's soft-vegetation switch: small operations every render loop shares.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Textures/LightmapSettings.h"

#include <cstdint>

// The runtime lightmap table and mode (1 dual, 2 directional, other values single), read from the
// scene's LightmapSettings (empty without one).
struct LightmapTable
{
    const LightmapTextureIDs* entries = nullptr;
    int count = 0;
    int mode = 0;
};
LightmapTable GetRuntimeLightmapTable();

// Binds the lightmaps of lightmap index `index`: LIGHTMAP_ON and the matching DIRLIGHTMAP keyword,
// the three lightmaps to orvel_Lightmap, orvel_LightmapInd and orvel_LightmapThird (a missing
// indirect or third lightmap reads the built-in black texture), orvel_LightmapST = scaleOffset and, with `setMatrix`, orvel_LightmapMatrix; true when bound.
// Without an entry or its main lightmap LIGHTMAP_OFF and DIRLIGHTMAP_OFF are set, everything else
// keeps its value, and the answer is false.
bool SetupObjectLightmaps(const LightmapTable& table, int index, const Vector4f& scaleOffset, bool setMatrix);

// The device's model transform for one draw.
void SetModelTransform(const Matrix4x4f& matrix, std::int32_t transformType);

// The current quality level's "softVegetation".
bool GetSoftVegetationEnabled();
