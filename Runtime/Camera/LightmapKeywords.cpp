/*
 * Puts an object's lightmap choice into the global shader keywords and the device's built-in
 * values, and offers two small helpers for the model transform and a quality switch.
 * GetRuntimeLightmapTable reads the scene's settings once, and SetupObjectLightmaps then picks an
 * entry from that table for an object. It has to run before the object's pass is applied, because
 * the pass reads what it sets.
 */
#include "Runtime/Camera/LightmapKeywords.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/BuiltinValueSlots.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Textures/BuiltinTextures.h"

LightmapTable GetRuntimeLightmapTable()
{
    // The table holds a bare pointer into the settings' storage, not a copy, so it must not be
    // kept past a change of those settings.
    LightmapTable table;
    if (const LightmapSettings* settings = GetLightmapSettings())
    {
        table.entries = settings->GetTextureIDTable().data();
        table.count = settings->GetTextureIDCount();
        table.mode = settings->GetLightmapsMode();
    }
    return table;
}

namespace
{
// Binds a lightmap texture ID to one of the built-in lightmap texture environments.
void BindLightmapTexture(const char* name, std::int32_t textureID)
{
    int index = -1;
    if (!FindBuiltinTexEnvParam(name, &index))
        return;
    TexEnv* env = GetGfxDevice()->GetBuiltinParamValues().texEnvs[index];
    if (env == nullptr)
        return;
    // Bound by ID: the environment only needs the device texture.
    env->SetTexture(textureID, 2, nullptr, nullptr);
}
} // namespace

bool SetupObjectLightmaps(const LightmapTable& table, int index, const Vector4f& scaleOffset, bool setMatrix)
{
    // The keywords come in on and off pairs, and both halves are written because the set is global
    // and still holds the previous object's choice.
    if (index < 0 || index >= table.count || table.entries == nullptr || table.entries[index].main == 0)
    {
        gShaderKeywords.Enable(kKeywordLightmapOff);
        gShaderKeywords.Enable(kKeywordDirLightmapOff);
        gShaderKeywords.Disable(kKeywordLightmapOn);
        gShaderKeywords.Disable(kKeywordDirLightmapOn);
        return false;
    }

    gShaderKeywords.Enable(kKeywordLightmapOn);
    gShaderKeywords.Disable(kKeywordLightmapOff);
    if (table.mode == 2)
    {
        gShaderKeywords.Enable(kKeywordDirLightmapOn);
        gShaderKeywords.Disable(kKeywordDirLightmapOff);
    }
    else
    {
        gShaderKeywords.Enable(kKeywordDirLightmapOff);
        gShaderKeywords.Disable(kKeywordDirLightmapOn);
    }

    const LightmapTextureIDs& ids = table.entries[index];
    const std::int32_t black = BuiltinTextures::GetBlackTextureID();
    BindLightmapTexture("orvel_Lightmap", ids.main);
    BindLightmapTexture("orvel_LightmapInd", ids.indirect != 0 ? ids.indirect : black);
    BindLightmapTexture("orvel_LightmapThird", ids.third != 0 ? ids.third : black);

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
            // Maps a coordinate to (u * x + z, v * y + w): with (0.5, 0.5, 0.25, 0), the corner
            // (1, 1) becomes (0.75, 0.5).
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
    // Without quality settings the switch counts as off.
    const QualitySettings* settings = GetQualitySettings();
    return settings != nullptr && settings->GetCurrent().softVegetation;
}
