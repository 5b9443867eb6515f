// Lit frames on the ES 2.0 device: an important point light draws its additive pass inside its
// rectangle on screen only, and the scissor the frame started with comes back afterwards.

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Tests/Runtime/Camera/CameraSceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
class PlacedLight : public Light
{
public:
    PlacedLight(int kind, const Vector3f& position, float lightRange) : Light(kMemBaseObject)
    {
        type = kind;
        range = lightRange;
        worldPosition = position;
        worldToLight.SetTranslate(Vector3f(-position.x, -position.y, -position.z));
        finalColor = ColorRGBAf(2, 2, 2, 2);
        keyword = kind == kLightPoint ? 3 : 1;
        textureProjection = kind == kLightPoint ? 1 : 2;
    }
    int GetClassID() const override { return 108; }
};

const char kAdditiveShader[] = "Shader \"Test/LitAdd\" { SubShader { "
                               "Pass { Tags { \"LightMode\"=\"ForwardBase\" } Color (0.25,0,0,1) } "
                               "Pass { Tags { \"LightMode\"=\"ForwardAdd\" } Blend One One Color (0,1,0,1) } } }";

using LightRenderingTest = scenetest::CameraSceneFixture<>;
} // namespace

TEST_F(LightRenderingTest, APointLightsAdditivePassStaysInsideItsRectangle)
{
    if (GetLightManager() == nullptr)
        InitializeLightManager();
    MakeCamera(1);
    Material* material = Material::CreateForShader(NewShader(kAdditiveShader), 0);
    MakeQuad(*material);

    // The orthographic camera shows one unit per pixel, the centre at (32, 24).
    auto light = std::make_unique<PlacedLight>(kLightPoint, Vector3f(6, 0, -1), 2.0f);
    light->renderMode = kLightRenderImportant;
    light->AddToManager();
    Device().SetScissorRect(0, 0, 64, 48);
    Device().DisableScissor();

    const int drawCalls = RenderFrame();
    EXPECT_EQ(drawCalls, 2);
    const auto inside = Read(32 + 6, 24);
    const auto outside = Read(32 + 6 - 3, 24);
    const auto centre = Read(32, 24);
    EXPECT_GT(inside[1], 200) << Describe(inside);
    EXPECT_NEAR(inside[0], 64, 3) << Describe(inside);
    EXPECT_LT(outside[1], 5) << Describe(outside);
    EXPECT_LT(centre[1], 5) << Describe(centre);
    EXPECT_NEAR(centre[0], 64, 3) << Describe(centre);
    EXPECT_FALSE(Device().IsScissorEnabled());
    // Culling wrote the rectangle: 4 of 64 pixels wide, centred 6 to the right.
    EXPECT_NEAR(light->screenRect.width, 4.0f / 64.0f, 1e-3f);
    EXPECT_NEAR(light->screenRect.x + light->screenRect.width * 0.5f, (32.0f + 6.0f) / 64.0f, 1e-3f);

    // Without the light only the base pass draws.
    light->RemoveFromManager();
    EXPECT_EQ(RenderFrame(), 1);
    EXPECT_LT(Read(32 + 6, 24)[1], 5);
}

TEST_F(LightRenderingTest, ShadowFadeValues)
{
    Camera& camera = MakeCamera(1);
    const float range = GetShadowRange(camera);
    ASSERT_GT(range, 0.0f);

    Vector4f fade, center;
    CalculateShadowFadeValues(camera, 0.7f, fade, center);
    EXPECT_NEAR(fade.x, 0.3f, 1e-6f);
    EXPECT_NEAR(fade.y, camera.GetFar() / range, 1e-4f);
    EXPECT_NEAR(fade.z, 1.0f / (0.2f * range), 1e-5f);
    // Without the sphere fit the fade ends at the range itself: (range - 0.2 range) / (0.2 range) = 4.
    if (center.w == 0.0f)
    {
        EXPECT_NEAR(fade.w, -4.0f, 1e-4f);
    }

    // No shadow range (a far clip of 0 cuts it to 0): (1 - strength, +infinity, 0, 1).
    camera.SetFar(0.0f);
    ASSERT_EQ(GetShadowRange(camera), 0.0f);
    CalculateShadowFadeValues(camera, 0.7f, fade, center);
    EXPECT_NEAR(fade.x, 0.3f, 1e-6f);
    EXPECT_TRUE(std::isinf(fade.y) && fade.y > 0.0f);
    EXPECT_EQ(fade.z, 0.0f);
    EXPECT_EQ(fade.w, 1.0f);
}
