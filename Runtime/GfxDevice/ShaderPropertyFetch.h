#pragma once
// Values of shader properties for program binding, by property name ID: no name gives the zero
// default, a built-in (tagged) name reads the device's store of built-in values, and a user name
// asks the property sheets (the sheet, then the global sheet), which the shaders' library installs
// (Runtime/GfxDevice/GfxDeviceUpperServices.h). Without them user names read their defaults, after
// the error naming the missing service.

#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include <cstdint>

namespace Tintcraft
{
class PropertySheet;
}

// Four floats; (0, 0, 0, 0) by default.
void FetchVectorProperty(const BuiltinShaderParamValues& builtins, const Tintcraft::PropertySheet* sheet,
    std::int32_t name, float* outValue);
// A float property (the first component of a vector one): 0 by default.
void FetchFloatProperty(const BuiltinShaderParamValues& builtins, const Tintcraft::PropertySheet* sheet,
    std::int32_t name, float* outValue);
// Sixteen floats of a matrix; the identity by default.
void FetchMatrixProperty(const BuiltinShaderParamValues& builtins, const Tintcraft::PropertySheet* sheet,
    std::int32_t name, float* outValues);

// What a texture stage binds: the texture of a property's texture environment with its
// transform, as the texture-environment code fills it (80 bytes).
struct TextureStageRecord
{
    std::int32_t textureID = 0;
    std::int32_t binding = 0;   // the stage's texture property, passed through
    float mipBias = 0.0f;
    std::uint32_t flags = 0;    // bits 0-3 dimension, bits 4-7 texture generation, bit 8 identity matrix
    float matrix[16] = {};      // column-major

    std::int32_t GetDimension() const { return std::int32_t(flags & 0xFu); }
    std::int32_t GetTexGen() const { return std::int32_t((flags >> 4) & 0xFu); }
    bool IsIdentity() const { return (flags & 0x100u) != 0; }
};
static_assert(sizeof(TextureStageRecord) == 80, "texture stage record layout");

// The stage record of a texture property asked for with a dimension: the sheet's environment,
// else the global sheet's, else the device's built-in one, else the default texture of the
// dimension. False while the property sheets are not part of the program.
bool FetchTextureStage(const Tintcraft::PropertySheet* sheet, std::int32_t name, std::int32_t dimension,
    TextureStageRecord& outRecord);
