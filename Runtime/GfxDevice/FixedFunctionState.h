#pragma once
// The fixed-function state of one draw as the ES 2.0 device's generated programs see it: the key
// of the generated-program cache. Filled by draw preparation from the device state; the program
// text generators read nothing else.
//
// Three orderings key the three maps of the cache: the whole state (programs), its vertex part
// (vertex shaders) and its fragment part (fragment shaders), so that two states that differ only
// in fragment fields share one vertex shader and the other way round. Only the stages below
// texUnitCount take part in the orderings. Comparing field by field costs a little more than one
// memcmp of a packed key, but keeps the per-stage fields of unused stages out of the key.

#include "Runtime/GfxDevice/TextureCombiners.h"

#include <cstdint>

const int kFixedFunctionMaxStages = 8;

struct FixedFunctionState
{
    FixedFunctionState();

    TextureCombiner texUnitColorCombiner[kFixedFunctionMaxStages];
    TextureCombiner texUnitAlphaCombiner[kFixedFunctionMaxStages];
    bool texUnitCube[kFixedFunctionMaxStages];
    std::int32_t texUnitTexGen[kFixedFunctionMaxStages]; // TexGenMode
    std::int32_t texUnitCount;
    std::uint32_t lightType;     // 4 bits per light: 0 spot, 1 directional, 2 point
    std::uint32_t texUnitMatrix; // bit 2i: stage i uses its texture matrix; bit 2i+1: projective
    bool lightingEnabled;
    bool specularEnabled;
    bool onlyDirectionalLights;
    std::uint8_t lightCount;
    std::int8_t fogMode;   // 0 none, 1 linear, 2 exp, 3 exp2
    std::int8_t alphaTest; // CompareFunction of an alpha test done in the shader, 0 none
    bool useUniformColor;
    bool colorMaterialAmbientDiffuse;
    bool colorMaterialEmission;

    std::int32_t GetLightType(int light) const { return std::int32_t((lightType >> (light * 4)) & 0xFu); }
    void SetLightType(int light, std::int32_t type)
    {
        lightType = (lightType & ~(0xFu << (light * 4))) | ((std::uint32_t(type) & 0xFu) << (light * 4));
    }
    bool StageUsesMatrix(int stage) const { return (texUnitMatrix >> (2 * stage)) & 1u; }
    bool StageIsProjective(int stage) const { return (texUnitMatrix >> (2 * stage + 1)) & 1u; }
};

struct FixedFunctionStateLess
{
    bool operator()(const FixedFunctionState& a, const FixedFunctionState& b) const;
};
struct FixedFunctionVertexLess
{
    bool operator()(const FixedFunctionState& a, const FixedFunctionState& b) const;
};
struct FixedFunctionFragmentLess
{
    bool operator()(const FixedFunctionState& a, const FixedFunctionState& b) const;
};
