#include "Runtime/GfxDevice/ShaderPropertyFetch.h"

#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"

#include <cstring>

// Owners that may be absent from the program; their steps are skipped while unbound.
ORVEL_ENTRY_POINT_WEAK_BINDING(PropertySheetFindValueForBinding);
ORVEL_ENTRY_POINT_WEAK_BINDING(PropertySheetGetVectorValue);
ORVEL_ENTRY_POINT_WEAK_BINDING(PropertySheetGetFloatValue);
ORVEL_ENTRY_POINT_WEAK_BINDING(PropertySheetFillTextureStage);

void FetchFloatProperty(const BuiltinShaderParamValues& builtins, const Tintcraft::PropertySheet* sheet,
    std::int32_t name, float* outValue)
{
    *outValue = 0.0f;
    if (name == FastPropertyName::kNoName)
        return;
    if (FastPropertyName::IsBuiltinID(name))
    {
        float v[4];
        FetchVectorProperty(builtins, sheet, name, v);
        *outValue = v[0];
        return;
    }
    if (ORVEL_ENTRY_BOUND(PropertySheetGetFloatValue))
        PropertySheetGetFloatValue(sheet, name, outValue);
}

bool FetchTextureStage(const Tintcraft::PropertySheet* sheet, std::int32_t name, std::int32_t dimension,
    TextureStageRecord& outRecord)
{
    outRecord = TextureStageRecord();
    if (!ORVEL_ENTRY_BOUND(PropertySheetFillTextureStage))
        return false;
    PropertySheetFillTextureStage(sheet, name, dimension, &outRecord);
    return true;
}

void FetchVectorProperty(const BuiltinShaderParamValues& builtins, const Tintcraft::PropertySheet* sheet,
    std::int32_t name, float* outValue)
{
    std::memset(outValue, 0, 4 * sizeof(float));
    if (name == FastPropertyName::kNoName)
        return;
    if (FastPropertyName::IsBuiltinID(name))
    {
        const int index = FastPropertyName::GetBuiltinIndex(name);
        if (FastPropertyName::GetBuiltinTag(name) == FastPropertyName::kBuiltinVectorTag && index < kShaderVecCount)
            std::memcpy(outValue, builtins.vectors[index].GetPtr(), 4 * sizeof(float));
        return;
    }
    if (ORVEL_ENTRY_BOUND(PropertySheetGetVectorValue))
        PropertySheetGetVectorValue(sheet, name, outValue);
}

void FetchMatrixProperty(const BuiltinShaderParamValues& builtins, const Tintcraft::PropertySheet* sheet,
    std::int32_t name, float* outValues)
{
    std::memcpy(outValues, Matrix4x4f::identity.GetPtr(), 16 * sizeof(float));
    if (name == FastPropertyName::kNoName)
        return;
    if (FastPropertyName::IsBuiltinID(name))
    {
        const int index = FastPropertyName::GetBuiltinIndex(name);
        if (FastPropertyName::GetBuiltinTag(name) == FastPropertyName::kBuiltinMatrixTag && index < kShaderMatCount)
            std::memcpy(outValues, builtins.matrices[index].GetPtr(), 16 * sizeof(float));
        return;
    }
    if (ORVEL_ENTRY_BOUND(PropertySheetFindValueForBinding))
    {
        std::int32_t count = 0;
        PropertySheetFindValueForBinding(sheet, name, 16, outValues, &count);
    }
}
