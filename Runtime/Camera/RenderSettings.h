#pragma once
// RenderSettings (class 104): the scene's fog, ambient light, skybox material and halo and flare
// parameters, loaded with each scene. When it is awoken it publishes the scene fog to the device's
// built-in values and to the shader passes (the scene fog mode); the forward loop asks it for the
// device ambient colour. Scripts cannot reach it: it changes only by loading a scene.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"

class Material;
class Texture2D;

class RenderSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(RenderSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit RenderSettings(MemLabelId label);
    ~RenderSettings() override;

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;

    // The scene fog on the device's built-in vectors and as the passes' scene fog mode.
    void ApplyFog() const;
    // The ambient colour (linear in linear colour space) halved on all four channels, to the device.
    void SetupAmbient() const;
    // The ambient value SetupAmbient hands the device.
    ColorRGBAf GetDeviceAmbient() const;
    // 1 - exp(-d^2 density^2) with fog on, else 0.
    float CalcFogFactor(float distance) const;
    // The mode passes without their own fog mode use: m_FogMode with fog on, else 0.
    int GetSceneFogMode() const { return m_Fog ? m_FogMode : 0; }

    const ColorRGBAf& GetAmbientLight() const { return m_AmbientLight; }
    void SetAmbientLight(const ColorRGBAf& color) { m_AmbientLight = color; }
    bool GetFog() const { return m_Fog; }
    void SetFog(bool on) { m_Fog = on; }
    int GetFogMode() const { return m_FogMode; }
    void SetFogMode(int mode) { m_FogMode = mode; }
    const ColorRGBAf& GetFogColor() const { return m_FogColor; }
    void SetFogColor(const ColorRGBAf& color) { m_FogColor = color; }
    float GetFogDensity() const { return m_FogDensity; }
    void SetFogDensity(float density) { m_FogDensity = density; }
    float GetLinearFogStart() const { return m_LinearFogStart; }
    float GetLinearFogEnd() const { return m_LinearFogEnd; }
    void SetLinearFog(float start, float end) { m_LinearFogStart = start; m_LinearFogEnd = end; }
    float GetHaloStrength() const { return m_HaloStrength; }
    void SetHaloStrength(float value) { m_HaloStrength = value; }
    float GetFlareStrength() const { return m_FlareStrength; }
    PPtr<Material> GetSkyboxMaterial() const { return m_SkyboxMaterial; }
    void SetSkyboxMaterial(PPtr<Material> material) { m_SkyboxMaterial = material; }
    void SetHaloTexture(PPtr<Texture2D> texture) { m_HaloTexture = texture; }
    // m_SpotCookie when it resolves, else the built-in "Soft.psd" texture (null when the
    // built-in resources have none).
    Texture2D* GetSpotCookie() const;

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();
    static void InitializeClass();
    // Generates the built-in textures once the device exists.
    static void PostInitializeClass();
    static void CleanupClass();

private:
    ColorRGBAf m_AmbientLight;
    float m_HaloStrength;
    float m_FlareStrength;
    bool m_Fog;
    SInt32 m_FogMode;
    ColorRGBAf m_FogColor;
    float m_LinearFogStart;
    float m_LinearFogEnd;
    float m_FogDensity;
    PPtr<Texture2D> m_SpotCookie;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Material> m_SkyboxMaterial;
};
