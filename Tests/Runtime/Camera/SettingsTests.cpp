// Render settings (fog published to the device, the ambient the forward loop sets, the fog
// factor) and graphics settings (the always-included shader list).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "External/tintcraft/Library/ShaderState.h"
#include "Runtime/BaseClasses/ServiceSlots.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Runtime/Camera/SceneFixture.h"

using namespace scenetest;

class SettingsTest : public DeviceSceneTest
{
protected:
    void SetUp() override
    {
        DeviceSceneTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_Settings = static_cast<RenderSettings*>(Object::Produce(ClassID(RenderSettings), 0, kMemBaseObject,
            kCreateObjectDefault));
        m_Settings->Reset();
    }
    void TearDown() override
    {
        if (m_Settings != nullptr)
            DestroySingleObject(m_Settings);
        Tintcraft::SetSceneFogMode(0);
        DeviceSceneTest::TearDown();
    }
    const Vector4f& Vector(int index) { return m_Device->GetBuiltinParamValues().GetVectorParam(index); }

    RenderSettings* m_Settings = nullptr;
};

TEST_F(SettingsTest, FogOffPublishesTheFarValues)
{
    m_Settings->AwakeAfterLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(Tintcraft::GetSceneFogMode(), 0);
    EXPECT_FLOAT_EQ(Vector(kShaderVecFogStart).x, 10000.0f);
    EXPECT_FLOAT_EQ(Vector(kShaderVecFogEnd).w, 20000.0f);
    EXPECT_FLOAT_EQ(Vector(kShaderVecFogDensity).y, 0.0f);

    m_Settings->SetFog(true);
    m_Settings->SetFogMode(1);
    m_Settings->SetLinearFog(5.0f, 50.0f);
    m_Settings->SetFogColor(ColorRGBAf(0.5f, 0.04045f, 1.0f, 0.25f));
    m_Settings->ApplyFog();
    EXPECT_EQ(Tintcraft::GetSceneFogMode(), 1);
    EXPECT_FLOAT_EQ(Vector(kShaderVecFogStart).x, 5.0f);
    EXPECT_FLOAT_EQ(Vector(kShaderVecFogEnd).x, 50.0f);
    EXPECT_FLOAT_EQ(Vector(kShaderVecFogDensity).x, 0.01f);
    EXPECT_FLOAT_EQ(Vector(kShaderVecFogColor).w, 0.25f);
}

// Awaking publishes the light falloff and the halo texture (the scene's own, else the built-in
// one) to every shader through the global sheet.
TEST_F(SettingsTest, AwakePublishesTheFalloffAndHaloTextures)
{
    Tintcraft::InitializeTintcraft();
    BuiltinTextures::Init();
    ASSERT_NE(GetLightFalloffTexture(), nullptr);
    ASSERT_NE(GetHaloFalloffTexture(), nullptr);
    Tintcraft::PropertySheet* global = Tintcraft::GetGlobalProperties();
    ASSERT_NE(global, nullptr);
    const FastPropertyName falloff("_LightTextureB0");
    const FastPropertyName halo("_HaloFalloff");
    auto bound = [&](const FastPropertyName& name) -> Texture* {
        TexEnv* env = global->FindTexEnv(name.index);
        return env != nullptr ? env->GetTexture() : nullptr;
    };

    m_Settings->AwakeAfterLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(bound(falloff), GetLightFalloffTexture());
    EXPECT_EQ(bound(halo), GetHaloFalloffTexture());

    Texture2D* own = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject,
        kCreateObjectDefault));
    ASSERT_NE(own, nullptr);
    own->Reset();
    ASSERT_TRUE(own->InitTexture(8, 8, kTexFormatAlpha8, 0, 1));
    m_Settings->SetHaloTexture(PPtr<Texture2D>(own));
    m_Settings->AwakeAfterLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(bound(halo), own);
    EXPECT_EQ(bound(falloff), GetLightFalloffTexture());

    // A halo texture that no longer resolves falls back to the built-in one.
    DestroySingleObject(own);
    m_Settings->AwakeAfterLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(bound(halo), GetHaloFalloffTexture());
}

TEST_F(SettingsTest, AmbientReachesTheDeviceHalved)
{
    const ColorRGBAf ambient = m_Settings->GetDeviceAmbient();
    if (GetActiveColorSpace() != 1)
    {
        EXPECT_FLOAT_EQ(ambient.r, 0.1f);
        EXPECT_FLOAT_EQ(ambient.g, 0.1f);
        EXPECT_FLOAT_EQ(ambient.b, 0.1f);
    }
    EXPECT_FLOAT_EQ(ambient.a, 0.5f);
    m_Settings->SetupAmbient();
}

TEST_F(SettingsTest, FogFactorAndConsistency)
{
    EXPECT_FLOAT_EQ(m_Settings->CalcFogFactor(100.0f), 0.0f);
    m_Settings->SetFog(true);
    EXPECT_NEAR(m_Settings->CalcFogFactor(100.0f), 1.0f - std::exp(-1.0f), 1e-5f);
    m_Settings->SetFogDensity(3.0f);
    m_Settings->SetHaloStrength(-1.0f);
    m_Settings->CheckConsistency();
    EXPECT_FLOAT_EQ(m_Settings->GetFogDensity(), 1.0f);
    EXPECT_FLOAT_EQ(m_Settings->GetHaloStrength(), 0.0f);
}

TEST_F(SceneTest, GraphicsSettingsOwnsTheCameraRegistry)
{
    EXPECT_NE(GetCameraRegistryPtr(), nullptr);
    GraphicsSettings* settings = static_cast<GraphicsSettings*>(Object::Produce(ClassID(GraphicsSettings), 0,
        kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->GetAlwaysIncludedShaders().empty());
    DestroySingleObject(settings);
}
