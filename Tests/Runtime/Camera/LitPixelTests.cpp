// Frames lit by the test kit's light component on the ES 2.0 device: a directional main light
// lights a base pass by N.L, a point light's additive pass follows the light when it moves, and a
// vertex-lit material under two point lights reads the device's fixed-function lighting.

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Tests/Runtime/Camera/CameraSceneFixture.h"
#include "Tests/Runtime/Camera/TestLight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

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

const char kLitAdditiveShader[] = "Shader \"Test/LitAddMoving\" { SubShader { "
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
    MakeQuad(*Material::CreateForShader(NewShader(kLitAdditiveShader), 0));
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

TEST_F(LitPixelTest, AVertexMaterialUnderTwoPointLightsReadsTheFixedFunctionResult)
{
    // The quad with normals towards the camera (-z): the device's fixed-function program lights
    // its corners and interpolates.
    meshtest::SetGeometry(*m_Quad, meshtest::ColoredQuad(10.0f), { { 0, 2, 1, 0, 3, 2 } },
        kVertexChannelMaskVertex | kVertexChannelMaskNormal | kVertexChannelMaskColor | kVertexChannelMaskTexCoord0);
    VertexData& data = m_Quad->GetVertexData();
    for (int i = 0; i < 4; ++i)
    {
        const float normal[3] = { 0.0f, 0.0f, -1.0f };
        std::memcpy(data.GetChannelPointer(kVertexChannelNormal) + i * data.GetChannelStride(kVertexChannelNormal), normal,
            sizeof(normal));
    }
    m_Quad->SetChannelsDirty(data.GetChannelMask(), true);

    MakeCamera(0);
    MakeQuad(*Material::CreateForShader(NewShader("Shader \"Test/VertexLitTwo\" { SubShader { Pass { "
        "Tags { \"LightMode\"=\"Vertex\" } Material { Diffuse (1,1,1,1) } Lighting On } } }"), 0));
    struct Placed
    {
        Vector3f position;
        ColorRGBAf color;
        float range;
    };
    const Placed placed[] = { { Vector3f(-8, -8, -6), ColorRGBAf(0.5f, 0, 0, 1), 30.0f },
        { Vector3f(5, 4, -5), ColorRGBAf(0, 0.25f, 0.5f, 1), 25.0f } };
    scenetest::TestLight* lights[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        lights[i] = &AddLight(kLightPoint, placed[i].position);
        lights[i]->SetColor(placed[i].color);
        lights[i]->SetRange(placed[i].range);
    }
    EXPECT_EQ(RenderFrame(), 1);

    // Per corner: the sum over the lights of clamp(attenuation x N.L x light colour); the pixel
    // centre (0.5, 0.5) lies on the diagonal from corner (-10, -10) to corner (10, 10).
    const auto corner = [&lights](const Vector3f& v) {
        float c[3] = { 0, 0, 0 };
        for (scenetest::TestLight* light : lights)
        {
            const FixedFunctionLight& record = light->fixedFunctionLight;
            const Vector3f toLight = light->worldPosition - v;
            const float d2 = SqrMagnitude(toLight);
            const float nl = std::max(0.0f, -toLight.z / std::sqrt(d2));
            const float att = 1.0f / (1.0f + record.quadAtten * d2);
            const float rgb[3] = { record.color.r, record.color.g, record.color.b };
            for (int k = 0; k < 3; ++k)
                c[k] += std::clamp(att * nl * rgb[k], 0.0f, 1.0f);
        }
        return std::array<float, 3>{ c[0], c[1], c[2] };
    };
    const std::array<float, 3> low = corner(Vector3f(-10, -10, 0));
    const std::array<float, 3> high = corner(Vector3f(10, 10, 0));
    const float t = 10.5f / 20.0f;
    const auto pixel = Read(32, 24);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(pixel[k], std::min(1.0f, low[k] + (high[k] - low[k]) * t) * 255.0f, 3) << k << Describe(pixel);
    EXPECT_GT(pixel[0], 10);
    EXPECT_GT(pixel[2], 10);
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
