#include "Runtime/Camera/LightmapKeywords.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/BuiltinValueSlots.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/ShaderKeywords.h"

const LightmapTable& GetRuntimeLightmapTable()
{
    static const LightmapTable kEmpty;
    return kEmpty;
}

bool SetupObjectLightmaps(const LightmapTable& table, int index, const Vector4f& scaleOffset, bool setMatrix)
{
    if (index < 0 || index >= table.count || table.entries == nullptr || table.entries[index].main == 0)
    {
        g_ShaderKeywords.Enable(kKeywordLightmapOff);
        g_ShaderKeywords.Enable(kKeywordDirLightmapOff);
        g_ShaderKeywords.Disable(kKeywordLightmapOn);
        g_ShaderKeywords.Disable(kKeywordDirLightmapOn);
        return false;
    }

    g_ShaderKeywords.Enable(kKeywordLightmapOn);
    g_ShaderKeywords.Disable(kKeywordLightmapOff);
    if (table.mode == 2)
    {
        g_ShaderKeywords.Enable(kKeywordDirLightmapOn);
        g_ShaderKeywords.Disable(kKeywordDirLightmapOff);
    }
    else
    {
        g_ShaderKeywords.Enable(kKeywordDirLightmapOff);
        g_ShaderKeywords.Disable(kKeywordDirLightmapOn);
    }

    // The three lightmap textures are bound through the device's built-in texture environments
    // when lightmap settings are loaded; the table of this program has no entries to bind.
    BuiltinShaderParamValues& values = GetGfxDevice()->GetBuiltinParamValues();
    static const int stSlot = FindBuiltinVectorSlot("orvel_LightmapST");
    if (stSlot >= 0)
        values.SetVectorParam(stSlot, scaleOffset);
    if (setMatrix)
    {
        static const int matrixSlot = FindBuiltinMatrixSlot("orvel_LightmapMatrix");
        if (matrixSlot >= 0)
        {
            Matrix4x4f m;
            m.SetIdentity();
            m.Get(0, 0) = scaleOffset.x;
            m.Get(1, 1) = scaleOffset.y;
            m.Get(0, 3) = scaleOffset.z;
            m.Get(1, 3) = scaleOffset.w;
            values.GetMatrixParam(matrixSlot) = m;
        }
    }
    return true;
}

void SetModelTransform(const Matrix4x4f& matrix, std::int32_t transformType)
{
    GetGfxDevice()->SetModelTransform(matrix, transformType);
}

bool GetSoftVegetationEnabled()
{
    const QualitySettings* settings = GetQualitySettings();
    return settings != nullptr && settings->GetCurrent().softVegetation;
}
