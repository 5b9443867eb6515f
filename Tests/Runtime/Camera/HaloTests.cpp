// Halos: the manager's handles, one draw call for every visible halo of a camera, the fade within
// two sizes of the camera, the layer mask, a missing built-in shader, and a test light's halo
// upkeep, on the 64 x 48 ES 2.0 surface with the halo shader written into a resource file.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Tests/Runtime/Camera/BuiltinResourceFile.h"
#include "Tests/Runtime/Camera/CameraSceneFixture.h"
#include "Tests/Runtime/Camera/TestLight.h"
#include "Tests/Runtime/Utilities/ConsoleCapture.h"

#include <gtest/gtest.h>

namespace
{
const SInt32 kHaloShaderLocalID = 105;

class HaloTest : public scenetest::CameraSceneFixture<>
{
protected:
    void SetUp() override
    {
        scenetest::CameraSceneFixture<>::SetUp();
        if (HasFatalFailure())
            return;
        HaloManager::ResetHaloMaterial();
        m_Halos = static_cast<HaloManager*>(Object::Produce(ClassID(HaloManager), 0, kMemManager, kCreateObjectDefault));
        m_Halos->AwakeAfterLoad(kDefaultAwakeFromLoad);
        SetManagerInContext(ManagerContext::kHaloManager, m_Halos);
        // A white falloff: each halo is a flat octagon of its colour times its alpha.
        Tintcraft::GetGlobalProperties()->SetTexture(FastPropertyName::Intern("_HaloFalloff"), SolidTexture(255, 255, 255));
    }
    void TearDown() override
    {
        scenetest::CameraSceneFixture<>::TearDown();
        SetManagerInContext(ManagerContext::kHaloManager, nullptr);
        DestroySingleObject(m_Halos);
        m_Resources.Close();
        HaloManager::ResetHaloMaterial();
    }

    // The built-in resource file, with or without the halo shader.
    void WriteResources(bool withShader)
    {
        std::vector<scenetest::BuiltinShaderEntry> shaders;
        if (withShader)
            shaders.push_back({ kHaloShaderLocalID, GetHaloShaderSource() });
        ASSERT_TRUE(m_Resources.Write(shaders));
    }
    std::int32_t AddHalo(const Vector3f& position, const ColorRGBA& color, float size, std::uint32_t layers = 1)
    {
        const std::int32_t handle = m_Halos->AddHalo();
        m_Halos->UpdateHalo(handle, position, color, size, layers);
        return handle;
    }

    HaloManager* m_Halos = nullptr;
    scenetest::BuiltinResourceFile m_Resources;
};
} // namespace

TEST_F(HaloTest, HandlesFollowTheLastHalo)
{
    EXPECT_EQ(m_Halos->AddHalo(), 1);
    EXPECT_EQ(m_Halos->AddHalo(), 2);
    EXPECT_EQ(m_Halos->AddHalo(), 3);
    const Halo& fresh = m_Halos->GetHalos().back();
    EXPECT_EQ(fresh.size, 1.0f);
    EXPECT_EQ(fresh.layerMask, 1u);
    EXPECT_EQ(fresh.color.a, 255);
    EXPECT_EQ(fresh.color.r, 0);
    m_Halos->DeleteHalo(3);
    EXPECT_EQ(m_Halos->AddHalo(), 3);
    // Deleting from the middle keeps the order; the next handle follows the last halo.
    m_Halos->DeleteHalo(2);
    ASSERT_EQ(m_Halos->GetHalos().size(), 2u);
    EXPECT_EQ(m_Halos->GetHalos()[0].handle, 1);
    EXPECT_EQ(m_Halos->GetHalos()[1].handle, 3);
    EXPECT_EQ(m_Halos->AddHalo(), 4);
    // Unknown handles change nothing.
    m_Halos->DeleteHalo(17);
    m_Halos->UpdateHalo(17, Vector3f(1, 2, 3), ColorRGBA(1, 2, 3, 4), 9.0f, 8);
    EXPECT_EQ(m_Halos->GetHalos().size(), 3u);
    for (const Halo& halo : m_Halos->GetHalos())
        EXPECT_NE(halo.size, 9.0f);
}

TEST_F(HaloTest, VisibleHalosDrawInOneCallFadedWithinTwoSizes)
{
    WriteResources(true);
    Camera& camera = MakeCamera(1);
    camera.SetCullingMask(1u | 4u);
    // The camera sits at z = -10: every halo here is 10 in front of it.
    AddHalo(Vector3f(-20, 0, 0), ColorRGBA(200, 100, 50, 255), 4.0f);   // two sizes and more: full
    AddHalo(Vector3f(0, 0, 0), ColorRGBA(200, 100, 50, 255), 6.0f);     // between: k = 170
    AddHalo(Vector3f(20, 10, 0), ColorRGBA(200, 100, 50, 255), 10.0f);  // one size: 1/256
    AddHalo(Vector3f(20, -12, 0), ColorRGBA(0, 255, 0, 255), 11.0f);    // closer than one size: skipped
    AddHalo(Vector3f(-20, 14, 0), ColorRGBA(0, 0, 255, 255), 3.0f, 2u); // layer 1 not culled in
    AddHalo(Vector3f(-20, -14, 0), ColorRGBA(0, 255, 0, 255), 3.0f, 4u); // layer 2 is

    EXPECT_EQ(RenderFrame(), 1);
    const auto full = Read(32 - 20, 24);
    EXPECT_NEAR(full[0], 200, 3) << Describe(full);
    EXPECT_NEAR(full[1], 100, 3) << Describe(full);
    EXPECT_NEAR(full[2], 50, 3) << Describe(full);
    // Colour and alpha are both scaled by 171 / 256 and the alpha weighs the colour once more.
    const float fade = 171.0f / 256.0f;
    const auto between = Read(32, 24);
    EXPECT_NEAR(between[0], int(200 * fade) * fade, 4) << Describe(between);
    EXPECT_NEAR(between[1], int(100 * fade) * fade, 4) << Describe(between);
    const auto edge = Read(32 + 20, 24 + 10);
    EXPECT_LT(edge[0], 3) << Describe(edge);
    const auto skipped = Read(32 + 20, 24 - 12);
    EXPECT_LT(skipped[1], 3) << Describe(skipped);
    EXPECT_LT(Read(32 - 20, 24 + 14)[2], 3);
    EXPECT_GT(Read(32 - 20, 24 - 14)[1], 250);
    // A halo covers its size around the centre and no farther.
    EXPECT_GT(Read(32 - 20 + 3, 24)[0], 190);
    EXPECT_LT(Read(32 - 20 + 5, 24)[0], 3);
}

TEST_F(HaloTest, AMissingShaderDrawsNothingSilently)
{
    WriteResources(false);
    MakeCamera(1);
    AddHalo(Vector3f(0, 0, 0), ColorRGBA(255, 255, 255, 255), 4.0f);
    // The resource table reports the listed shader its file lacks once; halos add nothing to it,
    // and later frames do not look again.
    EXPECT_EQ(RenderFrame(), 0);
    EXPECT_LT(Read(32, 24)[0], 3);
    ConsoleCapture console;
    EXPECT_EQ(RenderFrame(), 0);
    EXPECT_EQ(console.GetText(), "");
}

TEST_F(HaloTest, ALightKeepsItsHaloInStep)
{
    WriteResources(true);
    SetAmbient(ColorRGBAf(0, 0, 0, 1));
    m_Ambient->SetHaloStrength(0.5f);
    MakeCamera(1);
    if (GetLightManager() == nullptr)
        InitializeLightManager();
    scenetest::TestLight& light = scenetest::NewTestLight(kLightPoint, Vector3f(4, 2, 0));
    m_Objects.push_back(light.GetGameObjectPtr());
    light.SetColor(ColorRGBAf(1, 0.5f, 0, 1));
    light.SetRange(8.0f);
    EXPECT_TRUE(m_Halos->GetHalos().empty());
    light.SetDrawHalo(true);
    ASSERT_EQ(m_Halos->GetHalos().size(), 1u);
    const Halo& halo = m_Halos->GetHalos()[0];
    EXPECT_EQ(halo.handle, light.haloHandle);
    EXPECT_FLOAT_EQ(halo.size, 4.0f);
    EXPECT_EQ(halo.color.r, 128);
    EXPECT_EQ(halo.color.g, 64);
    EXPECT_EQ(halo.color.b, 0);
    EXPECT_EQ(halo.color.a, 128);
    EXPECT_EQ(halo.layerMask, 1u);
    EXPECT_FLOAT_EQ(halo.position.x, 4.0f);

    // Moved, the halo follows; inactive, it goes; active again, it comes back.
    light.GetGameObjectPtr()->QueryComponent<Transform>()->SetPosition(Vector3f(-3, 0, 0));
    EXPECT_FLOAT_EQ(m_Halos->GetHalos()[0].position.x, -3.0f);
    light.GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    EXPECT_TRUE(m_Halos->GetHalos().empty());
    EXPECT_EQ(light.haloHandle, 0);
    light.GetGameObjectPtr()->Activate();
    EXPECT_EQ(m_Halos->GetHalos().size(), 1u);
    EXPECT_EQ(RenderFrame(), 1);
    EXPECT_GT(Read(32 - 3, 24)[0], 50);
    light.SetDrawHalo(false);
    EXPECT_TRUE(m_Halos->GetHalos().empty());
}
