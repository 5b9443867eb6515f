// Frames lit by the test kit's light component on the ES 2.0 device: a directional main light
// lights a base pass by N.L, and a point light's additive pass follows the light when it moves.

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Tests/Runtime/Camera/CameraSceneFixture.h"
#include "Tests/Runtime/Camera/TestLight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// The quad faces the camera: its normal is -z. The base pass writes _LightColor0 x N.L.
const char kLambertBaseShader[] =
    "Shader \"Test/LambertBase\" { SubShader { Pass { Tags { \"LightMode\"=\"ForwardBase\" }\n"
    "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n"
    "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
    "#ifdef FRAGMENT\nuniform mediump vec4 _WorldSpaceLightPos0;\nuniform lowp vec4 _LightColor0;\n"
    "void main() { mediump float nl = max(0.0, dot(vec3(0.0, 0.0, -1.0), normalize(_WorldSpaceLightPos0.xyz)));\n"
    "  gl_FragColor = vec4(_LightColor0.rgb * nl, 1.0); }\n#endif\n\" } }\n"
    "Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } } }";

const char kAdditiveShader[] = "Shader \"Test/LitAddMoving\" { SubShader { "
                               "Pass { Tags { \"LightMode\"=\"ForwardBase\" } Color (0,0,0,1) } "
                               "Pass { Tags { \"LightMode\"=\"ForwardAdd\" } Blend One One Color (0,1,0,1) } } }";

class LitPixelTest : public scenetest::CameraSceneFixture<>
{
protected:
    void SetUp() override
    {
        scenetest::CameraSceneFixture<>::SetUp();
        if (GetLightManager() == nullptr)
            InitializeLightManager();
    }
    scenetest::TestLight& AddLight(int kind, const Vector3f& position, const Vector3f& euler = Vector3f(0, 0, 0))
    {
        scenetest::TestLight& light = scenetest::NewTestLight(kind, position, euler);
        m_Objects.push_back(light.GetGameObjectPtr());
        return light;
    }
};
} // namespace

TEST_F(LitPixelTest, ADirectionalMainLightLightsTheBasePassByNDotL)
{
    MakeCamera(1);
    MakeQuad(*Material::CreateForShader(NewShader(kLambertBaseShader), 0));
    struct Case
    {
        float pitch; // degrees about x
        float yaw;   // degrees about y
        ColorRGBAf color;
        float intensity;
    };
    const Case cases[] = {
        { 0, 0, ColorRGBAf(0.5f, 0.25f, 0.125f, 1), 0.5f }, // head-on: N.L 1
        { 50, 0, ColorRGBAf(1, 1, 1, 1), 0.5f },
        { 0, 70, ColorRGBAf(1, 0.5f, 0, 1), 0.4f },
        { 0, 180, ColorRGBAf(1, 1, 1, 1), 0.5f }, // from behind: black
    };
    for (const Case& c : cases)
    {
        scenetest::TestLight& light = AddLight(kLightDirectional, Vector3f(0, 0, -5), Vector3f(c.pitch, c.yaw, 0));
        light.SetColor(c.color);
        light.SetIntensity(c.intensity);
        EXPECT_EQ(RenderFrame(), 1);

        // The light shines along its +z; the quad's normal is -z, so N.L is the forward's z.
        const Vector3f forward =
            light.GetGameObjectPtr()->QueryComponent<Transform>()->TransformDirection(Vector3f(0, 0, 1));
        const float nl = std::max(0.0f, forward.z);
        const float scale = 2.0f * c.intensity * nl;
        const auto pixel = Read(32, 24);
        EXPECT_NEAR(pixel[0], std::min(1.0f, c.color.r * scale) * 255.0f, 3) << c.pitch << "/" << c.yaw << Describe(pixel);
        EXPECT_NEAR(pixel[1], std::min(1.0f, c.color.g * scale) * 255.0f, 3) << c.pitch << "/" << c.yaw << Describe(pixel);
        EXPECT_NEAR(pixel[2], std::min(1.0f, c.color.b * scale) * 255.0f, 3) << c.pitch << "/" << c.yaw << Describe(pixel);

        // Disabled, the light leaves the list and the base pass goes dark.
        light.SetEnabled(false);
        RenderFrame();
        EXPECT_LT(Read(32, 24)[0], 3);
        DestroyGameObjectHierarchy(*light.GetGameObjectPtr());
        m_Objects.pop_back();
    }
}

TEST_F(LitPixelTest, APointLightsAdditivePassFollowsTheLightsTransform)
{
    MakeCamera(1);
    MakeQuad(*Material::CreateForShader(NewShader(kAdditiveShader), 0));
    scenetest::TestLight& light = AddLight(kLightPoint, Vector3f(6, 0, -1));
    light.SetRange(2.0f);
    light.SetRenderMode(kLightRenderImportant);
    EXPECT_EQ(light.keyword, 3);
    EXPECT_EQ(light.textureProjection, kLightProjectionRangeScaled);

    EXPECT_EQ(RenderFrame(), 2);
    EXPECT_GT(Read(32 + 6, 24)[1], 200);
    EXPECT_LT(Read(32 - 6, 24)[1], 5);

    // Moved to the other side, the derived position and rectangle follow the transform.
    Transform& transform = *light.GetGameObjectPtr()->QueryComponent<Transform>();
    light.fixedFunctionLightValid = true;
    transform.SetPosition(Vector3f(-6, 0, -1));
    EXPECT_FALSE(light.fixedFunctionLightValid);
    EXPECT_NEAR(light.worldPosition.x, -6.0f, 1e-5f);
    EXPECT_EQ(RenderFrame(), 2);
    EXPECT_LT(Read(32 + 6, 24)[1], 5);
    EXPECT_GT(Read(32 - 6, 24)[1], 200);

    // An inactive game object takes the light out of the list.
    light.GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    EXPECT_EQ(RenderFrame(), 1);
    EXPECT_LT(Read(32 - 6, 24)[1], 5);
}

TEST_F(LitPixelTest, DerivedFieldsOfTheTestLight)
{
    scenetest::TestLight& spot = AddLight(kLightSpot, Vector3f(1, 2, 3));
    spot.SetSpotAngle(90.0f);
    spot.SetRange(4.0f);
    EXPECT_NEAR(spot.spotCotangent, 1.0f, 1e-5f);
    // The far corners at (+-4, +-4, 4) lie on the sphere of radius 4 x factor.
    EXPECT_NEAR(spot.range * spot.spotRangeFactor, std::sqrt(48.0f), 1e-4f);
    EXPECT_EQ(spot.keyword, 0);
    EXPECT_EQ(spot.textureProjection, kLightProjectionPerspective);
    const Vector3f local = spot.worldToLight.MultiplyPoint3(Vector3f(1, 2, 3));
    EXPECT_NEAR(local.x * local.x + local.y * local.y + local.z * local.z, 0.0f, 1e-8f);

    spot.SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    spot.SetIntensity(1.0f);
    EXPECT_NEAR(spot.finalColor.r, 1.0f, 1e-6f);
    EXPECT_NEAR(spot.finalColor.a, 2.0f, 1e-6f);

    spot.SetType(kLightDirectional);
    EXPECT_EQ(spot.keyword, 1);
    EXPECT_EQ(spot.textureProjection, kLightProjectionTiled);
    spot.SetCookie(SolidTexture(255, 255, 255));
    EXPECT_EQ(spot.keyword, 2);
    spot.SetType(kLightPoint);
    EXPECT_EQ(spot.keyword, 4);
    EXPECT_EQ(spot.lightTexture, spot.cookie);
}
