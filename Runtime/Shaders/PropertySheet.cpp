#include "Runtime/Shaders/PropertySheet.h"

#include "External/tintcraft/Library/TintcraftParse.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Math/Vector4.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace Tintcraft
{
namespace
{
PropertySheet* s_GlobalProperties = nullptr;
std::int32_t s_GlobalMaximumLOD = INT_MAX;
bool s_Started = false;

const float kIdentity[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };

// The device's built-in values, or null while no device is installed.
const BuiltinShaderParamValues* GetBuiltins()
{
    GfxDevice* device = GetGfxDevice();
    return device ? &device->GetBuiltinParamValues() : nullptr;
}

bool ReadBuiltinVector(std::int32_t name, float* out)
{
    const BuiltinShaderParamValues* builtins = GetBuiltins();
    const int index = FastPropertyName::GetBuiltinIndex(name);
    if (builtins == nullptr || FastPropertyName::GetBuiltinTag(name) != FastPropertyName::kBuiltinVectorTag ||
        index >= kShaderVecCount)
        return false;
    std::memcpy(out, builtins->GetVectorParam(index).GetPtr(), 4 * sizeof(float));
    return true;
}
} // namespace

PropertySheet::PropertySheet(const PropertySheet& source)
    : ThreadSharedObject(),
      m_Floats(source.m_Floats),
      m_Vectors(source.m_Vectors),
      m_Arrays(source.m_Arrays),
      m_ArrayData(source.m_ArrayData),
      m_ColorNames(source.m_ColorNames)
{
}

bool PropertySheet::SetVector(std::int32_t name, const float value[4])
{
    return SetVectorComponents(name, value[0], value[1], value[2], value[3]);
}

bool PropertySheet::SetVectorComponents(std::int32_t name, float x, float y, float z, float w)
{
    auto result = m_Vectors.insert(std::make_pair(name, Vector{ { x, y, z, w } }));
    if (!result.second)
        result.first->second = Vector{ { x, y, z, w } };
    return result.second;
}

void PropertySheet::SetVectorComponent(std::int32_t name, int index, float value)
{
    if (index < 0 || index > 3)
        return;
    Vector& v = m_Vectors.insert(std::make_pair(name, Vector{ { 0, 0, 0, 0 } })).first->second;
    v.v[index] = value;
}

void PropertySheet::SetFloatArray(std::int32_t name, std::int32_t count, const float* values)
{
    if (count < 0 || (count > 0 && values == nullptr))
        return;
    auto it = m_Arrays.find(name);
    if (it == m_Arrays.end() || it->second.second < count)
    {
        const std::int32_t offset = std::int32_t(m_ArrayData.size());
        m_ArrayData.resize(m_ArrayData.size() + std::size_t(count));
        if (it == m_Arrays.end())
            it = m_Arrays.insert(std::make_pair(name, std::make_pair(offset, count))).first;
        else
            it->second.first = offset;
    }
    std::copy(values, values + count, m_ArrayData.begin() + it->second.first);
    it->second.second = count;
}

bool PropertySheet::HasProperty(std::int32_t name) const
{
    return m_Floats.count(name) || m_Vectors.count(name) || m_Arrays.count(name);
}

const float* PropertySheet::FindFloat(std::int32_t name) const
{
    auto it = m_Floats.find(name);
    return it == m_Floats.end() ? nullptr : &it->second;
}

const float* PropertySheet::FindVector(std::int32_t name) const
{
    auto it = m_Vectors.find(name);
    return it == m_Vectors.end() ? nullptr : it->second.v;
}

const float* PropertySheet::FindFloatArray(std::int32_t name, std::int32_t* outCount) const
{
    auto it = m_Arrays.find(name);
    if (it == m_Arrays.end())
        return nullptr;
    if (outCount)
        *outCount = it->second.second;
    return m_ArrayData.data() + it->second.first;
}

std::int32_t PropertySheet::GetFloatValue(const PropertySheet* sheet, std::int32_t name, float* outValue)
{
    *outValue = 0.0f;
    if (name == FastPropertyName::kNoName)
        return kPropertySourceNoName;
    if (FastPropertyName::IsBuiltinID(name))
    {
        float v[4] = { 0, 0, 0, 0 };
        ReadBuiltinVector(name, v);
        *outValue = v[0];
        return kPropertySourceBuiltin;
    }
    if (sheet)
        if (const float* f = sheet->FindFloat(name))
        {
            *outValue = *f;
            return kPropertySourceSheet;
        }
    if (s_GlobalProperties)
        if (const float* f = s_GlobalProperties->FindFloat(name))
        {
            *outValue = *f;
            return kPropertySourceGlobalSheet;
        }
    return kPropertySourceDefault;
}

std::int32_t PropertySheet::GetVectorValue(const PropertySheet* sheet, std::int32_t name, float* outValue)
{
    std::fill(outValue, outValue + 4, 0.0f);
    if (name == FastPropertyName::kNoName)
        return kPropertySourceNoName;
    if (FastPropertyName::IsBuiltinID(name))
    {
        ReadBuiltinVector(name, outValue);
        return kPropertySourceBuiltin;
    }
    if (sheet)
        if (const float* v = sheet->FindVector(name))
        {
            std::copy(v, v + 4, outValue);
            return kPropertySourceSheet;
        }
    if (s_GlobalProperties)
        if (const float* v = s_GlobalProperties->FindVector(name))
        {
            std::copy(v, v + 4, outValue);
            return kPropertySourceGlobalSheet;
        }
    return kPropertySourceDefault;
}

std::int32_t PropertySheet::FindValueForBinding(const PropertySheet* sheet, std::int32_t name,
    std::int32_t wantedCount, float* outValues, std::int32_t* outCount)
{
    const std::int32_t defaultCount = std::max(0, std::min(wantedCount, 16));
    auto writeDefault = [&](const float* values) {
        std::copy(values, values + defaultCount, outValues);
        *outCount = defaultCount;
    };
    if (name == FastPropertyName::kNoName)
    {
        writeDefault(kIdentity);
        return kPropertySourceNoName;
    }
    if (FastPropertyName::IsBuiltinID(name))
    {
        const BuiltinShaderParamValues* builtins = GetBuiltins();
        const int index = FastPropertyName::GetBuiltinIndex(name);
        if (builtins && FastPropertyName::GetBuiltinTag(name) == FastPropertyName::kBuiltinMatrixTag &&
            index < kShaderMatCount)
            writeDefault(builtins->GetMatrixParam(index).GetPtr());
        else
            writeDefault(kIdentity);
        return kPropertySourceBuiltin;
    }
    const PropertySheet* sheets[2] = { sheet, s_GlobalProperties };
    for (int i = 0; i < 2; ++i)
    {
        if (sheets[i] == nullptr)
            continue;
        std::int32_t stored = 0;
        const float* values = sheets[i]->FindFloatArray(name, &stored);
        if (values && (stored >= wantedCount || wantedCount > 16))
        {
            const std::int32_t count = std::max(0, std::min(stored, wantedCount));
            std::copy(values, values + count, outValues);
            *outCount = count;
            return i == 0 ? kPropertySourceSheet : kPropertySourceGlobalSheet;
        }
    }
    writeDefault(kIdentity);
    return kPropertySourceDefault;
}

std::int32_t PropertySheet::GetMemoryUsage() const
{
    return std::int32_t(172 + 8 * (m_Floats.size() + m_ColorNames.size()) + 20 * m_Vectors.size() +
        12 * m_Arrays.size() + m_ArrayData.size());
}

PropertySheet* GetGlobalProperties()
{
    return s_GlobalProperties;
}

std::int32_t GetGlobalMaximumLOD()
{
    return s_GlobalMaximumLOD;
}

void SetGlobalMaximumLOD(std::int32_t lod)
{
    s_GlobalMaximumLOD = lod;
}

void InitializeTintcraft()
{
    if (s_Started)
        return;
    s_Started = true;
    s_GlobalMaximumLOD = INT_MAX;
    s_GlobalProperties = new PropertySheet();
}

void CleanupTintcraft()
{
    if (s_GlobalProperties)
        s_GlobalProperties->Release();
    s_GlobalProperties = nullptr;
    s_Started = false;
    FastPropertyName::Cleanup();
    ClearShaderTags();
    ShaderKeywords::Cleanup();
    ResetCurrentShaderName();
}
} // namespace Tintcraft

extern "C" std::int32_t PropertySheetGetVectorValue(const Tintcraft::PropertySheet* sheet, std::int32_t name,
    float* outValue)
{
    return Tintcraft::PropertySheet::GetVectorValue(sheet, name, outValue);
}

extern "C" std::int32_t PropertySheetFindValueForBinding(const Tintcraft::PropertySheet* sheet, std::int32_t name,
    std::int32_t wantedCount, float* outValues, std::int32_t* outCount)
{
    return Tintcraft::PropertySheet::FindValueForBinding(sheet, name, wantedCount, outValues, outCount);
}

extern "C" std::int32_t PropertySheetGetFloatValue(const Tintcraft::PropertySheet* sheet, std::int32_t name,
    float* outValue)
{
    return Tintcraft::PropertySheet::GetFloatValue(sheet, name, outValue);
}
