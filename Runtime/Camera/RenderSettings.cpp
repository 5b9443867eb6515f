#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include <cmath>

#include "External/tintcraft/Library/ShaderState.h"
#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/BaseClasses/ServiceSlots.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RenderingClassRegistrations.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
    // Instance ID of the built-in soft spot cookie: -1 until looked up, 0 when there is none.
    std::int32_t gDefaultSpotCookieID = -1;
}

RenderSettings::RenderSettings(MemLabelId label)
    : LevelGameManager(label), m_AmbientLight(0.2f, 0.2f, 0.2f, 1.0f), m_HaloStrength(0.5f), m_FlareStrength(1.0f),
      m_Fog(false), m_FogMode(3), m_FogColor(0.5f, 0.5f, 0.5f, 1.0f), m_LinearFogStart(0.0f), m_LinearFogEnd(300.0f),
      m_FogDensity(0.01f)
{
}

RenderSettings::~RenderSettings() = default;

void RenderSettings::Reset()
{
    Super::Reset();
    m_AmbientLight = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
}

template<class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Fog, "m_Fog", kDebugOnlyField);
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor", kDebugOnlyField);
    transfer.Transfer(m_FogMode, "m_FogMode", kDebugOnlyField);
    transfer.Transfer(m_FogDensity, "m_FogDensity", kDebugOnlyField);
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", kDebugOnlyField);
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", kDebugOnlyField);
    transfer.Transfer(m_AmbientLight, "m_AmbientLight", kDebugOnlyField);
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", kDebugOnlyField);
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(RenderSettings)

void RenderSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_FogDensity = m_FogDensity < 0.0f ? 0.0f : (m_FogDensity > 1.0f ? 1.0f : m_FogDensity);
    m_HaloStrength = m_HaloStrength < 0.0f ? 0.0f : (m_HaloStrength > 1.0f ? 1.0f : m_HaloStrength);
}

void RenderSettings::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    // Looked up at each awake: the name table can be rebuilt when the shader runtime restarts.
    Tintcraft::PropertySheet* global = Tintcraft::GetGlobalProperties();
    if (global != nullptr)
        global->SetTexture(FastPropertyName::Intern("_LightTextureB0"), GetLightFalloffTexture());
    ApplyFog();
    if (global != nullptr)
    {
        Texture2D* halo = m_HaloTexture.GetObject();
        global->SetTexture(FastPropertyName::Intern("_HaloFalloff"), halo != nullptr ? halo : GetHaloFalloffTexture());
    }
    if (GfxDevice* device = GetGfxDevice())
        device->DisableLightsFrom(0);
}

void RenderSettings::ApplyFog() const
{
    const int mode = GetSceneFogMode();
    Tintcraft::SetSceneFogMode(mode);
    GfxDevice* device = GetGfxDevice();
    if (device == nullptr)
        return;
    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    const float start = mode == 0 ? 10000.0f : m_LinearFogStart;
    const float end = mode == 0 ? 20000.0f : m_LinearFogEnd;
    const float density = mode == 0 ? 0.0f : m_FogDensity;
    values.SetVectorParam(kShaderVecFogStart, Vector4f(start, start, start, start));
    values.SetVectorParam(kShaderVecFogEnd, Vector4f(end, end, end, end));
    values.SetVectorParam(kShaderVecFogDensity, Vector4f(density, density, density, density));
    ColorRGBAf color = m_FogColor;
    if (GetActiveColorSpace() == 1)
    {
        color.r = GammaToLinearSpace(color.r);
        color.g = GammaToLinearSpace(color.g);
        color.b = GammaToLinearSpace(color.b);
    }
    values.SetVectorParam(kShaderVecFogColor, Vector4f(color.r, color.g, color.b, color.a));
}

ColorRGBAf RenderSettings::GetDeviceAmbient() const
{
    ColorRGBAf ambient = m_AmbientLight;
    if (GetActiveColorSpace() == 1)
    {
        ambient.r = GammaToLinearSpace(ambient.r);
        ambient.g = GammaToLinearSpace(ambient.g);
        ambient.b = GammaToLinearSpace(ambient.b);
    }
    return ColorRGBAf(ambient.r * 0.5f, ambient.g * 0.5f, ambient.b * 0.5f, ambient.a * 0.5f);
}

void RenderSettings::SetupAmbient() const
{
    GfxDevice* device = GetGfxDevice();
    if (device == nullptr)
        return;
    const ColorRGBAf ambient = GetDeviceAmbient();
    const float value[4] = { ambient.r, ambient.g, ambient.b, ambient.a };
    device->SetAmbient(value);
}

float RenderSettings::CalcFogFactor(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    return 1.0f - std::exp(-(distance * distance) * (m_FogDensity * m_FogDensity));
}

Texture2D* RenderSettings::GetSpotCookie() const
{
    if (Texture2D* cookie = m_SpotCookie.GetObject())
        return cookie;
    if (gDefaultSpotCookieID < 0)
    {
        Object* soft = GetBuiltinResourceManager().GetResource(ClassID(Texture2D), "Soft.psd");
        gDefaultSpotCookieID = soft != nullptr ? soft->GetInstanceID() : 0;
    }
    return gDefaultSpotCookieID != 0 ? dynamic_cast<Texture2D*>(Object::IDToPointer(gDefaultSpotCookieID)) : nullptr;
}

Object* RenderSettings::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<RenderSettings>(label);
}

void RenderSettings::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(RenderSettings), int(sizeof(RenderSettings)), &RenderSettings::CreateInstance);
}

void RenderSettings::InitializeClass()
{
    RegisterFieldRename("RenderSettings", "m_Ambient", "m_AmbientLight");
    InitializeLightManager();
}

void RenderSettings::PostInitializeClass()
{
    BuiltinTextures::Init();
}

void RenderSettings::CleanupClass()
{
    CleanupLightManager();
    gDefaultSpotCookieID = -1;
}

void RegisterClass_RenderSettings()
{
    RegisterClassCallbacks(ClassID(RenderSettings), &RenderSettings::RegisterClassRecord, &RenderSettings::InitializeClass,
        &RenderSettings::PostInitializeClass, &RenderSettings::CleanupClass);
}
ORVEL_CLASS_REGISTRATION(RenderSettings);
