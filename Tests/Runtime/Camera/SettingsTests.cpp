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
