/*
 * Resolves a property name ID to a value for program binding. The vector and matrix fetches write
 * the default first, then either copy from the device's built-in store or let an installed service
 * overwrite it, so an early return still leaves defined output. Texture stages go straight to
 * their service, whatever the name.
 */
#include "Runtime/GfxDevice/ShaderPropertyFetch.h"

#include "Runtime/GfxDevice/GfxDeviceUpperServices.h"
#include "Runtime/GfxDevice/PropertyNameIDs.h"

#include <cstring>

void FetchFloatProperty(const BuiltinShaderParamValues& builtins, const Tintcraft::PropertySheet* sheet,
    std::int32_t name, float* outValue)
{
    *outValue = 0.0f;
    if (name == PropertyNameID::kNoName)
        return;
    if (PropertyNameID::IsBuiltin(name))
    {
        // The vector fetch writes four floats, while outValue has room for one only.
        float v[4];
        FetchVectorProperty(builtins, sheet, name, v);
        *outValue = v[0];
        return;
    }
    if (auto getFloat = GFX_UPPER_SERVICE(getFloatProperty))
        getFloat(sheet, name, outValue);
}

bool FetchTextureStage(const Tintcraft::PropertySheet* sheet, std::int32_t name, std::int32_t dimension,
    TextureStageRecord& outRecord)
{
    // Clears what the caller's record held, so a false return leaves a zeroed stage.
    outRecord = TextureStageRecord();
    auto fill = GFX_UPPER_SERVICE(fillTextureStage);
    if (fill == nullptr)
        return false;
    fill(sheet, name, dimension, &outRecord);
    return true;
}

void FetchVectorProperty(const BuiltinShaderParamValues& builtins, const Tintcraft::PropertySheet* sheet,
    std::int32_t name, float* outValue)
{
    std::memset(outValue, 0, 4 * sizeof(float));
    if (name == PropertyNameID::kNoName)
        return;
    if (PropertyNameID::IsBuiltin(name))
    {
        const int index = PropertyNameID::GetBuiltinIndex(name);
        // The ID 0x40000005 has tag 1 and index 5, so it reads vectors[5]. A matrix or texture
        // tag, or an index past the store, leaves the zeros.
        if (PropertyNameID::GetBuiltinTag(name) == PropertyNameID::kBuiltinVectorTag && index < kShaderVecCount)
            std::memcpy(outValue, builtins.vectors[index].GetPtr(), 4 * sizeof(float));
        // Built-in names end here even when nothing was copied; the sheets are not asked for them.
        return;
    }
    if (auto getVector = GFX_UPPER_SERVICE(getVectorProperty))
        getVector(sheet, name, outValue);
}

void FetchMatrixProperty(const BuiltinShaderParamValues& builtins, const Tintcraft::PropertySheet* sheet,
    std::int32_t name, float* outValues)
{
    std::memcpy(outValues, Matrix4x4f::identity.GetPtr(), 16 * sizeof(float));
    if (name == PropertyNameID::kNoName)
        return;
    if (PropertyNameID::IsBuiltin(name))
    {
        const int index = PropertyNameID::GetBuiltinIndex(name);
        if (PropertyNameID::GetBuiltinTag(name) == PropertyNameID::kBuiltinMatrixTag && index < kShaderMatCount)
            std::memcpy(outValues, builtins.matrices[index].GetPtr(), 16 * sizeof(float));
        return;
    }
    if (auto find = GFX_UPPER_SERVICE(findPropertyValueForBinding))
    {
        // The count is not read afterwards; floats the service leaves untouched keep their
        // identity values.
        std::int32_t count = 0;
        find(sheet, name, 16, outValues, &count);
    }
}
